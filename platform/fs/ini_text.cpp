/*
 * Parses INI bytes into Line records that keep their original text and line end, and classifies
 * each as a section header, a key line or other; Bytes joins them back unchanged. sections_ maps
 * each section's match key to the index of its first header. Insert and Erase shift or rebuild
 * that map whenever lines move. Lookups go from FindSection to FindKey, which scans only up to
 * SectionEnd. Set, DeleteKey and EraseSection edit only through Insert and Erase, and text going
 * into a UTF-8 file passes through Encode.
 */
#include "platform/fs/ini_text.h"

#include "platform/text/gbk.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The UTF-8 byte order mark.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr size_t npos = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// GBK trail bytes are never blanks, so trimming bytes is safe.
std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsBlankLine(std::string_view s) { return Trim(s).empty(); }

// Where the single-byte character c stands in GBK text: GBK trail bytes
// include '[', '\' and ']', so the text is walked character by character.
size_t FindGbkChar(std::string_view s, char c, size_t from = 0) {
  // Steps whole characters, so a trail byte equal to c is never taken for it.
  for (size_t i = from; i < s.size(); i += gbk::CharLength(s.substr(i)))
    if (s[i] == c) return i;
  return npos;
}

// The explicit length 3 puts the zero byte into the set; a plain literal would end before it.
bool HasLineBreakOrZero(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != npos; }

}  // namespace

IniText::IniText(std::string_view bytes) {
  if (bytes.substr(0, kBom.size()) == kBom) {
    utf8_ = true;
    bytes.remove_prefix(kBom.size());
  }
  // One more than the number of LFs bounds the line count.
  lines_.reserve(size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  size_t i = 0;
  // Empty input gives no lines, and a final LF does not add an empty line: "a\nb\n" and "a\nb"
  // both give two lines, with the second line's end being "\n" and "" respectively.
  while (i < bytes.size()) {
    const size_t j = bytes.find('\n', i);
    std::string_view text = bytes.substr(i, j == npos ? npos : j - i);
    std::string end = j != npos ? "\n" : "";
    // A last line may end in a CR alone: the file was cut before its LF.
    if (!text.empty() && text.back() == '\r') {
      text.remove_suffix(1);
      end = "\r" + end;
    }
    lines_.push_back(MakeLine(std::string(text), end));
    i = j == npos ? bytes.size() : j + 1;
  }
  // Only a first line ending in LF sets the style of new lines; otherwise the default CR LF stays.
  if (!lines_.empty() && !lines_[0].end.empty() && lines_[0].end.back() == '\n') newline_ = lines_[0].end;
  IndexSections();
}

void IniText::IndexSections() {
  sections_.clear();
  // try_emplace keeps the first header when a section name repeats.
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::kSection) sections_.try_emplace(lines_[i].key, i);
}

std::string IniText::Bytes() const {
  std::string out = utf8_ ? std::string(kBom) : std::string();
  for (const Line& l : lines_) out += l.text + l.end;
  return out;
}

IniText::Line IniText::MakeLine(std::string text, std::string end) const {
  Line l;
  l.text = std::move(text);
  l.end = std::move(end);
  auto decode = [this](std::string_view s) { return utf8_ ? gbk::FromUtf8(s) : std::string(s); };
  const std::string_view t = TrimLeft(l.text);
  // A header needs '[' after leading blanks and a closing ']'; text after ']' is ignored, and a
  // line without ']' stays kOther.
  if (!t.empty() && t[0] == '[') {
    // UTF-8 never hides an ASCII byte inside a character; GBK does.
    const size_t close = utf8_ ? t.find(']', 1) : FindGbkChar(t, ']', 1);
    if (close != npos) {
      l.kind = Kind::kSection;
      l.name = decode(Trim(t.substr(1, close - 1)));
      l.key = gbk::NameKey(l.name);
    }
  } else if (!t.empty() && t[0] != ';') {
    const size_t eq = t.find('=');  // '=' is never a GBK trail byte
    const std::string_view key = eq == npos ? std::string_view() : Trim(t.substr(0, eq));
    if (!key.empty()) {
      l.kind = Kind::kKey;
      l.name = decode(key);
      l.key = gbk::NameKey(l.name);
      // The value is everything after the first '=', so "a=b=c" has key "a" and value "b=c".
      l.value = decode(Trim(t.substr(eq + 1)));
    }
  }
  return l;
}

std::string IniText::Encode(std::string_view gbkText) const {
  return utf8_ ? gbk::ToUtf8(gbkText) : std::string(gbkText);
}

size_t IniText::FindSection(std::string_view name) const {
  const auto found = sections_.find(gbk::NameKey(Trim(name)));
  return found == sections_.end() ? npos : found->second;
}

size_t IniText::SectionEnd(size_t header) const {
  // The index of the next header, or lines_.size() for the last section.
  size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kSection) ++i;
  return i;
}

size_t IniText::FindKey(size_t header, std::string_view key) const {
  const std::u32string wanted = gbk::NameKey(Trim(key));
  // Only the first key of that name in the section is returned.
  for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (lines_[i].kind == Kind::kKey && lines_[i].key == wanted) return i;
  return npos;
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
  const size_t h = FindSection(section);
  const size_t i = h == npos ? npos : FindKey(h, key);
  if (i == npos) return std::nullopt;
  return lines_[i].value;
}

std::vector<std::string> IniText::Sections() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::kSection && sections_.at(lines_[i].key) == i) names.push_back(lines_[i].name);
  return names;
}

std::optional<std::vector<std::string>> IniText::Keys(std::string_view section) const {
  const size_t h = FindSection(section);
  if (h == npos) return std::nullopt;
  std::vector<std::string> keys;
  std::unordered_set<std::u32string> seen;
  for (size_t i = h + 1, end = SectionEnd(h); i < end; ++i)
    if (lines_[i].kind == Kind::kKey && seen.insert(lines_[i].key).second) keys.push_back(lines_[i].name);
  return keys;
}

bool IniText::CanHoldSection(std::string_view name) {
  // Appending ']' makes the check work: for "ab" the appended bracket is found at index 2, which
  // equals t.size(); an earlier ']' or a trailing lead byte makes the found index differ.
  const std::string t(Trim(name));
  // A last lead byte would swallow the closing bracket.
  return !t.empty() && !HasLineBreakOrZero(t) && FindGbkChar(t + ']', ']') == t.size();
}

bool IniText::CanHoldKey(std::string_view name) {
  const std::string_view t = Trim(name);
  return !t.empty() && !HasLineBreakOrZero(t) && t.find('=') == npos && t[0] != '[' && t[0] != ';';
}

bool IniText::CanHoldValue(std::string_view value) { return !HasLineBreakOrZero(value); }

void IniText::Insert(size_t at, std::string text) {
  // Completes the previous line's end: an empty end takes newline_, and a lone "\r" becomes
  // "\r\n", so "a\r" followed by a new line reads "a\r\n".
  if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = newline_;
  if (at > 0 && lines_[at - 1].end == "\r") lines_[at - 1].end = "\r\n";
  lines_.insert(lines_.begin() + std::ptrdiff_t(at), MakeLine(std::move(text), newline_));
  // Headers at or after the insertion point move down one line; a new header placed before an
  // existing header of the same name then becomes the first one.
  for (auto& [key, header] : sections_)
    if (header >= at) ++header;
  if (lines_[at].kind == Kind::kSection) {
    const auto [found, added] = sections_.try_emplace(lines_[at].key, at);
    if (!added && found->second > at) found->second = at;
  }
}

void IniText::Erase(size_t first, size_t last) {
  bool headers = false;
  for (size_t i = first; i < last; ++i) headers = headers || lines_[i].kind == Kind::kSection;
  lines_.erase(lines_.begin() + std::ptrdiff_t(first), lines_.begin() + std::ptrdiff_t(last));
  // Removing a header can make a later duplicate the first one, so the table is rebuilt; otherwise
  // the indices after the range only shift.
  if (headers) return IndexSections();
  for (auto& [key, header] : sections_)
    if (header >= last) header -= last - first;
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  const size_t h = FindSection(section);
  if (h == npos) {
    // A new section and its key go to the end of the file; Insert completes a missing last line
    // end first.
    Insert(lines_.size(), "[" + Encode(section) + "]");
    Insert(lines_.size(), Encode(key) + "=" + Encode(value));
    return;
  }
  if (const size_t i = FindKey(h, key); i != npos) {
    const std::string_view t = lines_[i].text;
    // The key keeps its spelling and the blanks before '='; only the value is rewritten, and the
    // line keeps its line end.
    const std::string spelling(Trim(t.substr(0, t.find('='))));
    lines_[i] = MakeLine(spelling + "=" + Encode(value), lines_[i].end);
    return;
  }
  // After the section's last line that is not blank: blank lines between
  // sections stay between them.
  size_t at = SectionEnd(h);
  while (at > h + 1 && IsBlankLine(lines_[at - 1].text)) --at;
  Insert(at, Encode(key) + "=" + Encode(value));
}

void IniText::DeleteKey(std::string_view section, std::string_view key) {
  const size_t h = FindSection(section);
  if (h == npos) return;
  // Every copy of the key, so that none shows up in its place.
  for (size_t i; (i = FindKey(h, key)) != npos;) Erase(i, i + 1);
}

void IniText::EraseSection(std::string_view section) {
  // After an Erase that removes a header, the table is rebuilt, so a repeated section is found
  // next until none is left.
  for (size_t h; (h = FindSection(section)) != npos;) Erase(h, SectionEnd(h));
}
