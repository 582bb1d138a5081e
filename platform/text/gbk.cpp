#include "platform/text/gbk.h"

#include <QChar>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace gbk {
namespace {

// One converter per thread and direction: iconv_t is not thread-safe.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != (iconv_t)-1) iconv_close(cd_);
  }
  // Converts `in`; on a byte that cannot be converted appends `bad` and
  // skips `skip(in)` bytes.
  template <class Skip>
  std::string Run(std::string_view in, std::string_view bad, Skip skip) {
    std::string out;
    if (cd_ == (iconv_t)-1) return std::string(in);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (r != (size_t)-1) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
      size_t n = skip(std::string_view(src, srcLeft));
      src += n;
      srcLeft -= n;
      out.replace(used, 0, bad);
      used += bad.size();
      if (out.size() < used + srcLeft * 2 + 8) out.resize(used + srcLeft * 2 + 8);
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }
  // The whole of `in` converted into UCS-4 (at most four bytes for each
  // one in), or nothing when a byte cannot be.
  std::optional<std::string> Strict(std::string_view in) {
    if (cd_ == (iconv_t)-1) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1 ||
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == (size_t)-1)
      return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

size_t Utf8SeqLength(std::string_view s) {
  unsigned char c = (unsigned char)s[0];
  size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // Skip the whole malformed sequence only as far as its continuation bytes go.
  size_t i = 1;
  while (i < n && i < s.size() && ((unsigned char)s[i] & 0xC0) == 0x80) ++i;
  return i;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

char32_t FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? char32_t(c + 32) : char32_t(c); }

// The characters of a text, each case-folded; nothing when `chars` (UCS-4,
// little-endian, as iconv gives it) could not be had.
std::optional<std::u32string> Folded(const std::optional<std::string>& chars) {
  if (!chars) return std::nullopt;
  std::u32string key(chars->size() / 4, U'\0');
  const auto* b = reinterpret_cast<const unsigned char*>(chars->data());
  for (size_t i = 0; i < key.size(); ++i, b += 4)
    key[i] = QChar::toCaseFolded(char32_t(b[0]) | char32_t(b[1]) << 8 | char32_t(b[2]) << 16 | char32_t(b[3]) << 24);
  return key;
}

// Bytes that are no text stand for themselves above every character, so
// that no text has their key and names that differ in them stay apart.
constexpr char32_t kByte = 0x110000;

// The key of a name that is no text: its single-byte characters (as
// `length` walks it) ASCII-folded, every other byte as it is.
template <class Length>
std::u32string BytesKey(std::string_view s, Length length) {
  std::u32string key;
  for (size_t i = 0; i < s.size();) {
    const size_t n = length(s.substr(i));
    for (size_t j = i; j < i + n; ++j) {
      const unsigned char c = static_cast<unsigned char>(s[j]);
      key += n == 1 && c < 0x80 ? FoldAscii(c) : kByte + c;
    }
    i += n;
  }
  return key;
}

std::u32string AsciiKey(std::string_view s) {
  std::u32string key(s.size(), U'\0');
  for (size_t i = 0; i < s.size(); ++i) key[i] = FoldAscii(static_cast<unsigned char>(s[i]));
  return key;
}

}  // namespace

std::string ToUtf8(std::string_view in) {
  if (IsAscii(in)) return std::string(in);
  thread_local Converter c("UTF-8", "CP936");
  return c.Run(in, "\xEF\xBF\xBD", [](std::string_view) { return size_t(1); });
}

std::string FromUtf8(std::string_view in) {
  if (IsAscii(in)) return std::string(in);
  thread_local Converter c("CP936", "UTF-8");
  return c.Run(in, "?", Utf8SeqLength);
}

std::u32string NameKey(std::string_view s) {
  if (IsAscii(s)) return AsciiKey(s);
  thread_local Converter c("UCS-4LE", "CP936");
  if (std::optional<std::u32string> key = Folded(c.Strict(s))) return *key;
  return BytesKey(s, CharLength);
}

std::u32string NameKeyUtf8(std::string_view s) {
  if (IsAscii(s)) return AsciiKey(s);
  thread_local Converter c("UCS-4LE", "UTF-8");
  if (std::optional<std::u32string> key = Folded(c.Strict(s))) return *key;
  return BytesKey(s, [](std::string_view) { return size_t(1); });
}

QString ToQString(std::string_view s) {
  if (IsAscii(s)) return QString::fromLatin1(s.data(), qsizetype(s.size()));
  std::string u = ToUtf8(s);
  return QString::fromUtf8(u.data(), qsizetype(u.size()));
}

std::string FromQString(const QString& s) {
  QByteArray u = s.toUtf8();
  return FromUtf8(std::string_view(u.constData(), size_t(u.size())));
}

}  // namespace gbk
