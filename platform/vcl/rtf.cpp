#include "platform/vcl/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <iconv.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/text/gbk.h"

namespace vcl::rtf {
namespace {

constexpr int kGbkCodePage = 936;
constexpr int kDefaultHalfPoints = 24;  // the size of text that names none
// Beyond this depth OpenGroup only counts in flat_, so words in deeper groups change the state of
// the group at depth 1000, and the stack stays bounded however deep a stream nests.
constexpr int kMaxDepth = 1000;         // deeper groups are read flat

// ---- sizes: half points at 96 pixels per inch ----

int PixelsOfHalfPoints(int halfPoints) { return std::max(1, int(std::lround(halfPoints * 2.0 / 3.0))); }
int HalfPointsOfPixels(int pixels) { return std::max(1, int(std::lround(pixels * 1.5))); }

// ---- code pages ----

// The code page of a font character set; 0 for "the document's".
int CodePageOfCharset(int charset) {
  // Charsets missing from the table, including 1 (the default), give 0, and FontCodePage then
  // falls back to \ansicpg.
  static const std::map<int, int> pages = {
      {0, 1252},  {2, 1252},  {77, 10000}, {128, 932}, {129, 949},  {130, 1361}, {134, 936}, {136, 950},
      {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},
      {238, 1250}, {254, 437}, {255, 850},
  };
  auto it = pages.find(charset);
  return it == pages.end() ? 0 : it->second;
}

// Text bytes in a code page. The converters are opened once a stream:
// opening one loads its module, which a stream switching fonts would
// otherwise do for each run.
class Decoder {
 public:
  Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() {
    for (const auto& [page, cd] : converters_)
      if (cd != iconv_t(-1)) iconv_close(cd);
  }

  // Empty input gives an empty string. All-ASCII bytes pass through Latin-1 without opening any
  // converter, page 936 goes to gbk::ToQString, and other pages go through iconv. A page iconv
  // cannot open falls back to Latin-1, one character per byte.
  QString operator()(const std::string& bytes, int codePage) {
    if (bytes.empty()) return QString();
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; }))
      return QString::fromLatin1(bytes.data(), int(bytes.size()));
    if (codePage == kGbkCodePage) return gbk::ToQString(bytes);
    iconv_t cd = Converter(codePage);
    if (cd == iconv_t(-1)) return QString::fromLatin1(bytes.data(), int(bytes.size()));
    // The converter is reused across calls, so its shift state is reset before each conversion.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start
    QString out;
    // A copy, since iconv advances a non-const char pointer through its input.
    std::string in = bytes;
    char* src = in.data();
    size_t left = in.size();
    // This room is enough for every input byte to become a surrogate pair. Each iconv call
    // converts what it can and leaves src at the first byte it rejects.
    std::vector<char> buffer(4 * in.size() + 8);
    while (left > 0) {
      char* dst = buffer.data();
      size_t room = buffer.size();
      // The call failed and wrote nothing, so the byte at src cannot be read. It is replaced and
      // skipped. If a call fails after converting a prefix, the prefix is appended below and the
      // next pass stops at the bad byte.
      if (iconv(cd, &src, &left, &dst, &room) == size_t(-1) && room == buffer.size()) {
        // A byte the code page lacks: one replacement character for it.
        out += QChar(0xFFFD);
        ++src, --left;
        continue;
      }
      // Bytes written divided by two gives the UTF-16 units.
      out += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), int((buffer.size() - room) / 2));
    }
    return out;
  }

 private:
  // Failures are cached as iconv_t(-1) too, so a page that cannot be opened is tried once per
  // stream. The destructor closes only the converters that opened.
  iconv_t Converter(int codePage) {
    auto [it, added] = converters_.try_emplace(codePage, iconv_t(-1));
    if (added) {
      // Page 10000 is asked for as MACINTOSH; any other page is asked for as CP and its number,
      // for example 1252 as CP1252.
      const std::string name = codePage == 10000 ? "MACINTOSH" : "CP" + std::to_string(codePage);
      it->second = iconv_open("UTF-16LE", name.c_str());
    }
    return it->second;
  }

  std::map<int, iconv_t> converters_;
};

// ---- the reader ----

struct CharState {
  int font = -1;  // -1: the document's default font
  int halfPoints = kDefaultHalfPoints;
  bool bold = false, italic = false, underline = false;
  // An index into colours_. Current ignores 0 and any index past the table.
  int colour = 0;  // 0: automatic
  // The associated font of double-byte runs, when the stream names one.
  int assocFont = -1, assocHalfPoints = 0;
  // -1 means the stream named none, and the plain bold or italic value applies.
  int assocBold = -1, assocItalic = -1;
  // Set by \dbch and cleared by \loch or \hich. When it is set, EffectiveFont and Current use the
  // associated values.
  bool doubleByte = false;
};

// Where a group's bytes go. New groups copy it, so a skipped group hides all its subgroups.
enum class Dest { kText, kSkip, kFontTable, kColourTable };

struct Group {
  CharState chr;
  Dest dest = Dest::kText;
  int uc = 1;  // fallback characters after \uN
  Qt::Alignment align = Qt::AlignLeft;
};

struct FontEntry {
  std::string nameBytes;
  QString name;
  // CodePageOfCharset(1) is 0, so such a font takes the document's \ansicpg.
  int charset = 1;  // 1: default
  // Set by \cpg; when positive it wins over the charset.
  int codePage = 0;
};

// The resolved look of a run. Append compares it to merge runs, and CharFormats hashes it as a
// key.
struct Format {
  QString face;
  int pixels = 16;
  bool bold = false, italic = false, underline = false;
  // nullopt leaves the character's colour unset, so the document's default colour shows.
  std::optional<QRgb> colour;
  bool operator==(const Format& o) const {
    return face == o.face && pixels == o.pixels && bold == o.bold && italic == o.italic && underline == o.underline &&
           colour == o.colour;
  }
};

struct Run {
  QString text;
  Format format;
};

struct Paragraph {
  Qt::Alignment align = Qt::AlignLeft;
  std::vector<Run> runs;
  Format end;  // the format at its paragraph mark (the height of an empty line)
};

// Words that open a destination whose content a note does not show.
bool IsSkippedDestination(std::string_view w) {
  // Searched one by one for each control word. A hit sets the group to kSkip until it closes.
  static constexpr std::string_view words[] = {
      "stylesheet", "info",      "pict",       "object",     "header",     "headerl",        "headerr",
      "headerf",    "footer",    "footerl",    "footerr",    "footerf",    "footnote",       "listtable",
      "listoverridetable", "revtbl", "rsidtbl", "xmlnstbl",  "generator",  "fldinst",        "themedata",
      "colorschememapping", "latentstyles", "datastore", "pgdsctbl", "mmathPr", "pnseclvl", "pntext",
      "pntxta",     "pntxtb",    "listtext",   "filetbl",    "private",    "userprops",      "bkmkstart",
      "bkmkend",    "annotation", "atnid",     "atnauthor",  "comment",    "docvar",         "template",
      "operator",   "author",    "title",      "subject",    "keywords",   "nonshppict",     "shppict",
      "shp",        "xe",        "tc",         "txe",        "ftnsep",     "ftnsepc",        "aftnsep",
      "aftnsepc",   "ftncn",     "aftncn",     "falt",       "panose",     "fontemb",        "fontfile",
  };
  return std::find(std::begin(words), std::end(words), w) != std::end(words);
}

// Words that stand for one character.
std::optional<char16_t> CharacterOf(std::string_view w) {
  // \tab and \cell both become a tab. \line becomes U+2028, a line break kept within the
  // paragraph.
  static const struct {
    std::string_view word;
    char16_t c;
  } chars[] = {
      {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018}, {"rquote", 0x2019},
      {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},
      {"tab", u'\t'},      {"cell", u'\t'},       {"line", 0x2028},
  };
  for (const auto& c : chars)
    if (w == c.word) return c.c;
  return std::nullopt;
}

bool IsUnderlineOn(std::string_view w) {
  static constexpr std::string_view words[] = {"ul", "uld", "uldb", "ulw", "ulwave", "uldash", "uldashd", "uldashdd",
                                              "ulth", "ulthd", "ulthdash", "ulhwave", "ulldash", "ululdbwave"};
  return std::find(std::begin(words), std::end(words), w) != std::end(words);
}

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  // A single pass: each branch moves i past its token. CR, LF and NUL bytes between tokens are
  // dropped, and the pass stops once the outermost group closes.
  std::vector<Paragraph> Parse() {
    // Starts with one paragraph, so paragraphs_.back() always exists.
    paragraphs_.emplace_back();
    size_t i = 0;
    while (i < in_.size() && !done_) {
      const char c = in_[i];
      if (c == '{') {
        ++i;
        OpenGroup();
      } else if (c == '}') {
        ++i;
        CloseGroup();
      } else if (c == '\\') {
        i = Control(i + 1);
      } else {
        ++i;
        if (c != '\r' && c != '\n' && c != '\0') Byte(c);
      }
    }
    Flush();
    // The last paragraph mark closes the last paragraph: no empty one after it.
    if (paragraphs_.size() > 1 && endedByMark_ && paragraphs_.back().runs.empty()) paragraphs_.pop_back();
    return std::move(paragraphs_);
  }

 private:
  // Before the first '{', words and text act on outside_.
  Group& Top() { return stack_.empty() ? outside_ : stack_.back(); }
  const Group& Top() const { return stack_.empty() ? outside_ : stack_.back(); }

  // Pending text is decoded before the state changes, and fallback skipping does not cross a group
  // boundary. The new group starts as a copy of its parent.
  void OpenGroup() {
    Flush();
    skip_ = 0;
    ignorable_ = false;
    if (int(stack_.size()) >= kMaxDepth) {
      ++flat_;
      return;
    }
    Group g = Top();
    stack_.push_back(g);
    // This lets "\*" count only as the group's first token.
    fresh_ = true;
  }

  // Counted flat groups close first, without popping. A font table that closes finishes a name
  // that has no ';'.
  void CloseGroup() {
    Flush();
    skip_ = 0;
    fresh_ = false;
    ignorable_ = false;
    if (flat_ > 0) {
      --flat_;
      return;
    }
    // A '}' with no group open is ignored.
    if (stack_.empty()) return;
    if (Top().dest == Dest::kFontTable) EndFontName();
    stack_.pop_back();
    // Closing the outermost group ends Parse; any bytes after it are not read.
    if (stack_.empty()) done_ = true;
  }

  // Reads a control word or symbol after its backslash; returns where the
  // next token starts.
  size_t Control(size_t i) {
    // A backslash at the very end of the input reads as nothing.
    if (i >= in_.size()) return i;
    const char c = in_[i];
    // A non-letter after the backslash is a one-character control symbol.
    if (!IsLetter(c)) return Symbol(i);
    size_t j = i;
    while (j < in_.size() && IsLetter(in_[j])) ++j;
    // No word is longer; a longer one is none of them.
    const std::string_view word = in_.substr(i, std::min<size_t>(j - i, 32));
    std::optional<int> param;
    if (j < in_.size() && (in_[j] == '-' || IsDigit(in_[j]))) {
      const bool negative = in_[j] == '-';
      if (negative) ++j;
      long long v = 0;
      while (j < in_.size() && IsDigit(in_[j])) {
        // The value stops growing once it reaches 1000000000; later digits are still consumed.
        if (v < 1000000000) v = v * 10 + (in_[j] - '0');
        ++j;
      }
      param = int(negative ? -v : v);
    }
    // One space after a word is its delimiter, not text.
    if (j < in_.size() && in_[j] == ' ') ++j;
    // \bin N skips N raw bytes, clamped to the input left, before fallback skipping is checked.
    // Its data is never read as text or words.
    if (word == "bin") return j + size_t(std::clamp<long long>(param.value_or(0), 0, in_.size() - j));
    fresh_ = false;
    if (skip_ > 0) {
      --skip_;
      return j;
    }
    Word(word, param);
    return j;
  }

  size_t Symbol(size_t i) {
    const char c = in_[i];
    const bool first = fresh_;
    fresh_ = false;
    if (c == '\'') {
      // \' is handled before the fallback check, because Byte does its own skipping in text. With
      // fewer than two characters left, or no hex digits, the quote is dropped.
      const int value = i + 2 < in_.size() ? Hex(in_.substr(i + 1, 2)) : -1;
      if (value < 0) return i + 1;  // no byte: what follows is text
      Byte(char(value));
      return i + 3;
    }
    if (c == '*') {
      // "\*" marks a skippable destination only as a group's first token; anywhere else it is
      // dropped.
      if (first) ignorable_ = true;
      return i + 1;
    }
    if (skip_ > 0) {
      --skip_;
      return i + 1;
    }
    switch (c) {
      case '\\': case '{': case '}': Byte(c); break;
      case '~': Text(QChar(0x00A0)); break;
      case '_': Text(QChar(0x2011)); break;
      // A backslash followed by CR or LF ends a paragraph, as \par does.
      case '\r': case '\n': EndParagraph(); break;
      default: break;  // optional hyphens, index marks ...
    }
    return i + 1;
  }

  // Switches to the group's destination first, then handles destination table words, then text and
  // look words. Words it does not know are ignored.
  void Word(std::string_view w, std::optional<int> param) {
    // Text before a word is in the look it had.
    Flush();
    Group& g = Top();
    const int n = param.value_or(0);
    // Examples: "\b" turns bold on, "\b0" turns it off, and "\b1" turns it on.
    const bool on = !param || *param != 0;
    if (ignorable_) {
      // "{\*\word": a destination to skip unless it is one of the known ones.
      ignorable_ = false;
      // Only \*\fldrslt is kept, so a field's shown result reads as text.
      if (w != "fldrslt") return void(g.dest = Dest::kSkip);
    }
    if (g.dest == Dest::kSkip) return;
    if (w == "fonttbl") return void(g.dest = Dest::kFontTable);
    if (w == "colortbl") return void(g.dest = Dest::kColourTable);
    if (IsSkippedDestination(w)) return void(g.dest = Dest::kSkip);
    // Words inside a table reach here only after the destination checks, so a nested \fonttbl or
    // skip word still switches.
    if (g.dest == Dest::kFontTable) return FontTableWord(w, n);
    if (g.dest == Dest::kColourTable) return ColourTableWord(w, n);

    CharState& s = g.chr;
    if (w == "par" || w == "row") return EndParagraph();
    if (auto ch = CharacterOf(w)) return Text(QChar(*ch));
    if (w == "u") return Unicode(n);
    if (w == "uc") return void(g.uc = std::clamp(n, 0, 10));
    if (w == "ansicpg") return void(ansiCodePage_ = n);
    if (w == "deff") return void(defaultFont_ = n);
    if (w == "pard") return void(g.align = Qt::AlignLeft);
    if (w == "ql") return void(g.align = Qt::AlignLeft);
    if (w == "qc") return void(g.align = Qt::AlignHCenter);
    if (w == "qr") return void(g.align = Qt::AlignRight);
    if (w == "qj") return void(g.align = Qt::AlignJustify);
    // Resets the character state, including font -1, which means the \deff font.
    if (w == "plain") return void(s = CharState{});
    if (w == "f") return void(s.font = n);
    // A size of zero or less falls back to 24 half points; sizes above 3200 are capped.
    if (w == "fs") return void(s.halfPoints = n > 0 ? std::min(n, 3200) : kDefaultHalfPoints);
    if (w == "b") return void(s.bold = on);
    if (w == "i") return void(s.italic = on);
    if (IsUnderlineOn(w)) return void(s.underline = on);
    if (w == "ulnone") return void(s.underline = false);
    if (w == "cf") return void(s.colour = std::max(0, n));
    if (w == "af") return void(s.assocFont = n);
    if (w == "afs") return void(s.assocHalfPoints = std::clamp(n, 0, 3200));
    if (w == "ab") return void(s.assocBold = on);
    if (w == "ai") return void(s.assocItalic = on);
    if (w == "dbch") return void(s.doubleByte = true);
    if (w == "loch" || w == "hich") return void(s.doubleByte = false);
  }

  // \f finishes the previous entry's name and opens entry n; fonts_[n] creates it. \fcharset and
  // \cpg apply only while an entry is open.
  void FontTableWord(std::string_view w, int n) {
    if (w == "f") {
      EndFontName();
      font_ = n;
      fonts_[n];
    } else if (w == "fcharset" && font_) {
      fonts_[*font_].charset = n;
    } else if (w == "cpg" && font_) {
      fonts_[*font_].codePage = n;
    }
  }

  // Components are clamped to 0..255; the entry is stored when Byte sees ';'.
  void ColourTableWord(std::string_view w, int n) {
    const int v = std::clamp(n, 0, 255);
    if (w == "red") colour_.r = v, colour_.any = true;
    if (w == "green") colour_.g = v, colour_.any = true;
    if (w == "blue") colour_.b = v, colour_.any = true;
  }

  // Decodes the name in the entry's own code page, then clears the bytes, so a second call does
  // nothing.
  void EndFontName() {
    if (!font_) return;
    FontEntry& f = fonts_[*font_];
    if (!f.nameBytes.empty()) {
      f.name = decode_(f.nameBytes, FontCodePage(f)).trimmed();
      f.nameBytes.clear();
    }
  }

  // Order of choice: \cpg, then the charset's page, then \ansicpg. For example, \fcharset134 with
  // no \cpg gives 936, decoded by gbk::ToQString.
  int FontCodePage(const FontEntry& f) const {
    if (f.codePage > 0) return f.codePage;
    const int page = CodePageOfCharset(f.charset);
    return page ? page : ansiCodePage_;
  }

  // The font the next text is in: a double-byte run takes the associated
  // one when the stream names it.
  int EffectiveFont(const CharState& s) const {
    // A font number not in fonts_ is handled by the callers: CodePageOfText falls back to \ansicpg
    // and Current leaves the face empty.
    if (s.doubleByte && s.assocFont >= 0) return s.assocFont;
    return s.font >= 0 ? s.font : defaultFont_;
  }

  void Byte(char c) {
    Group& g = Top();
    switch (g.dest) {
      case Dest::kSkip: return;
      case Dest::kFontTable:
        if (!font_) return;
        // ';' ends the name and closes the entry, so bytes until the next \f are dropped.
        if (c == ';') return EndFontName(), void(font_.reset());
        fonts_[*font_].nameBytes += c;
        return;
      case Dest::kColourTable:
        if (c != ';') return;
        // A ';' with no colour words stores nullopt, as the table's leading empty entry does.
        colours_.push_back(colour_.any ? std::optional<QRgb>(qRgb(colour_.r, colour_.g, colour_.b)) : std::nullopt);
        colour_ = {};
        return;
      case Dest::kText:
        if (skip_ > 0) return void(--skip_);
        const int page = CodePageOfText();
        // Bytes of different code pages are decoded apart, so a two-byte character never mixes
        // pages.
        if (page != pendingPage_) Flush();
        pendingPage_ = page;
        pending_ += c;
        return;
    }
  }

  int CodePageOfText() const {
    auto it = fonts_.find(EffectiveFont(Top().chr));
    return it == fonts_.end() ? ansiCodePage_ : FontCodePage(it->second);
  }

  // The next Top().uc characters are taken as this character's fallback and skipped, even when the
  // value is out of range.
  void Unicode(int n) {
    Flush();
    skip_ = Top().uc;
    if (n < -32768 || n > 65535) return;
    const char16_t c = char16_t(n < 0 ? n + 65536 : n);
    if (QChar::isHighSurrogate(c)) {
      highSurrogate_ = c;
    } else if (QChar::isLowSurrogate(c) && highSurrogate_) {
      const QChar pair[2] = {QChar(highSurrogate_), QChar(c)};
      Append(QString(pair, 2));
    } else if (!QChar::isSurrogate(c)) {
      Append(QString(QChar(c)));
    }
  }

  // Used for characters named by words or symbols. It flushes first, so the bytes before it keep
  // their order.
  void Text(QChar c) {
    if (Top().dest != Dest::kText) return;
    Flush();
    Append(QString(c));
  }

  void Flush() {
    if (pending_.empty()) return;
    const std::string bytes = std::move(pending_);
    // The moved-from string is cleared so that pending_ is surely empty.
    pending_.clear();
    Append(decode_(bytes, pendingPage_));
  }

  // The closing paragraph takes the current alignment and look as its mark.
  void EndParagraph() {
    if (Top().dest != Dest::kText) return;
    Flush();
    paragraphs_.back().align = Top().align;
    paragraphs_.back().end = Current();
    paragraphs_.emplace_back();
    // The new paragraph's mark starts with the current look, so an empty line keeps its height.
    paragraphs_.back().end = Current();
    endedByMark_ = true;
  }

  Format Current() const {
    const CharState& s = Top().chr;
    Format f;
    auto font = fonts_.find(EffectiveFont(s));
    if (font != fonts_.end()) f.face = font->second.name;
    const bool assoc = s.doubleByte;
    // In a double-byte run, a positive \afs wins over \fs; \ab and \ai win when they are named.
    f.pixels = PixelsOfHalfPoints(assoc && s.assocHalfPoints > 0 ? s.assocHalfPoints : s.halfPoints);
    f.bold = assoc && s.assocBold >= 0 ? s.assocBold != 0 : s.bold;
    f.italic = assoc && s.assocItalic >= 0 ? s.assocItalic != 0 : s.italic;
    f.underline = s.underline;
    // Index 0 and any index past the table leave the colour unset.
    if (s.colour > 0 && s.colour < int(colours_.size())) f.colour = colours_[size_t(s.colour)];
    return f;
  }

  // Merges into the last run when the look is the same, so runs change only where the look does.
  void Append(const QString& text) {
    highSurrogate_ = 0;  // a high surrogate pairs only with the very next character
    if (text.isEmpty() || Top().dest != Dest::kText) return;
    auto& p = paragraphs_.back();
    p.align = Top().align;
    const Format f = Current();
    if (!p.runs.empty() && p.runs.back().format == f)
      p.runs.back().text += text;
    else
      p.runs.push_back({text, f});
    p.end = f;
    endedByMark_ = false;
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  // Two hex digits of either case give 0..255; anything else gives -1.
  static int Hex(std::string_view two) {
    if (two.size() != 2) return -1;
    int v = 0;
    for (char c : two) {
      v <<= 4;
      if (c >= '0' && c <= '9') v |= c - '0';
      else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
      else return -1;
    }
    return v;
  }

  std::string_view in_;
  Decoder decode_;
  std::vector<Group> stack_;
  Group outside_;  // before the first group (never in a good stream)
  // The count of groups opened past kMaxDepth and not yet closed.
  int flat_ = 0;
  bool done_ = false;
  bool fresh_ = false;      // the next token is the group's first
  bool ignorable_ = false;  // "\*" opened the group
  int skip_ = 0;            // fallback characters still to skip
  char16_t highSurrogate_ = 0;
  int ansiCodePage_ = 1252;
  int defaultFont_ = 0;
  std::map<int, FontEntry> fonts_;
  std::optional<int> font_;  // the font table entry being read
  struct {
    int r = 0, g = 0, b = 0;
    bool any = false;
  } colour_;
  std::vector<std::optional<QRgb>> colours_;
  std::string pending_;  // text bytes not yet decoded
  int pendingPage_ = 0;
  std::vector<Paragraph> paragraphs_;
  bool endedByMark_ = false;
};

// Height is negative pixels, the character height convention TTextAttributes uses.
QTextCharFormat CharFormatOf(const Format& f) {
  gdi::Font font;
  // An empty face (no font table entry) takes a fixed default face; names are passed on in GBK.
  font.face = f.face.isEmpty() ? std::string("宋体") : gbk::FromQString(f.face);
  font.height = -f.pixels;
  font.weight = f.bold ? FW_BOLD : FW_NORMAL;
  font.italic = f.italic;
  font.underline = f.underline;
  QTextCharFormat c;
  c.setFont(font.ToQFont());
  if (f.colour) c.setForeground(QColor(*f.colour));
  return c;
}

struct FormatHash {
  size_t operator()(const Format& f) const {
    // has_value is hashed as well, so an unset colour and black (0) hash apart.
    return qHashMulti(0, f.face, f.pixels, f.bold, f.italic, f.underline, f.colour.value_or(0), f.colour.has_value());
  }
};

// The character formats of a stream, each made once: a note repeats a few
// looks over many runs.
class CharFormats {
 public:
  // unordered_map keeps references to its elements across insertions, so Read may hold one
  // reference while asking for the next.
  const QTextCharFormat& Of(const Format& f) {
    auto [it, added] = made_.try_emplace(f);
    if (added) it->second = CharFormatOf(f);
    return it->second;
  }

 private:
  std::unordered_map<Format, QTextCharFormat, FormatHash> made_;
};

// ---- the writer ----

struct WriteFormat {
  QString face;
  int halfPoints = kDefaultHalfPoints;
  bool bold = false, italic = false, underline = false;
  std::optional<QRgb> colour;
};

WriteFormat FormatOf(const QTextCharFormat& c, const QFont& base) {
  // Properties the fragment leaves unset take the document's default font.
  const QFont f = c.font().resolve(base);
  WriteFormat w;
  const QStringList families = f.families();
  w.face = families.isEmpty() ? f.family() : families.first();
  // A point size converts at 96 pixels per inch. For example, 12 pt gives 16 px, then 24 half
  // points.
  const int pixels = f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF() * 96.0 / 72.0));
  w.halfPoints = HalfPointsOfPixels(std::max(1, pixels));
  // Weights above Medium write \b, so DemiBold and heavier all read back as bold.
  w.bold = f.weight() > QFont::Medium;
  w.italic = f.italic();
  w.underline = f.underline();
  // Only an explicitly set colour is written. Alpha is forced opaque, so the same colour with any
  // alpha shares one table entry.
  if (c.hasProperty(QTextFormat::ForegroundBrush)) w.colour = c.foreground().color().rgb() | 0xFF000000u;
  return w;
}

// Each byte becomes \'xx in lowercase hex; the reader reads these through its GBK font.
void AppendGbkBytes(std::string& out, const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  for (unsigned char b : bytes) {
    out += "\\'";
    out += digits[b >> 4];
    out += digits[b & 15];
  }
}

// Printable ASCII is written as is. Braces and backslashes are escaped, tabs and line breaks
// become words, and control characters and U+FFFC are dropped.
void AppendText(std::string& out, const QString& text) {
  for (QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += char(c);
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c == 0x2028 || c == 0x2029 || c == '\n') {
      out += "\\line ";
    } else if (c >= 0x20 && c < 0x80) {
      out += char(c);
    } else if (c < 0x20 || c == QChar::ObjectReplacementCharacter) {
      // control characters and embedded objects are not text
    } else {
      const std::string bytes = ch.isSurrogate() ? std::string() : gbk::FromQString(QString(ch));
      // A lone "?" from the conversion counts as not encodable. The ASCII '?' itself never reaches
      // here.
      if (!bytes.empty() && bytes != "?") {
        AppendGbkBytes(out, bytes);
      } else {
        out += "\\u" + std::to_string(int(int16_t(c))) + "?";
      }
    }
  }
}

class Writer {
 public:
  explicit Writer(const QTextDocument& doc) : doc_(doc) {}

  // The body is built first because the font and colour tables are known only once every fragment
  // has been seen. Each block becomes \pard, its alignment, its runs and \par followed by CR LF.
  std::string Run() {
    WriteFormat state;
    bool first = true;
    const QFont base = doc_.defaultFont();
    for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
      Word("\\pard");
      // Left alignment writes no word, since \pard already means left.
      const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
      if (a & Qt::AlignHCenter) Word("\\qc");
      else if (a & Qt::AlignRight) Word("\\qr");
      else if (a & Qt::AlignJustify) Word("\\qj");
      bool any = false;
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid() || frag.text().isEmpty()) continue;
        Change(state, FormatOf(frag.charFormat(), base), first);
        first = false;
        Text(frag.text());
        any = true;
      }
      // An empty block still writes its block character format, so Read gives the empty line its
      // height back.
      if (!any) {
        Change(state, FormatOf(block.charFormat(), base), first);
        first = false;
      }
      Word("\\par");
      body_ += "\r\n";
      // The CR LF ends the \par word, and the reader drops CR and LF between tokens.
      afterWord_ = false;
    }
    // Declares code page 936 and font 0 as the default; the text is written in GBK to match.
    std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
    for (size_t i = 0; i < faces_.size(); ++i) {
      // Every face is declared as charset 134, which the reader maps to page 936 when it decodes
      // the names written by AppendText.
      out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset134 ";
      AppendText(out, faces_[i]);
      out += ";}";
    }
    out += "}\r\n";
    if (!colours_.empty()) {
      // The leading empty entry keeps \cf0 meaning unset; ColourIndex numbers colours from 1.
      out += "{\\colortbl ;";
      for (QRgb c : colours_)
        out += "\\red" + std::to_string(qRed(c)) + "\\green" + std::to_string(qGreen(c)) + "\\blue" +
               std::to_string(qBlue(c)) + ";";
      out += "}\r\n";
    }
    out += "\\viewkind4\\uc1" + body_ + "}\r\n";
    return out;
  }

 private:
  void Word(const std::string& w) {
    body_ += w;
    afterWord_ = true;
  }
  // Text after a control word needs the space that ends the word.
  void Text(const QString& text) {
    if (afterWord_) body_ += ' ';
    afterWord_ = false;
    AppendText(body_, text);
  }

  // Tables in the order of first use, looked up by hash: a note may name
  // thousands of fonts and colours.
  int FontIndex(const QString& face) {
    auto [it, added] = fontIndex_.try_emplace(face, int(faces_.size()));
    if (added) faces_.push_back(face);
    return it->second;
  }
  int ColourIndex(std::optional<QRgb> c) {
    if (!c) return 0;
    auto [it, added] = colourIndex_.try_emplace(*c, int(colours_.size()) + 1);
    if (added) colours_.push_back(*c);
    return it->second;
  }

  // The control words that take the text from `state` to `next`.
  void Change(WriteFormat& state, const WriteFormat& next, bool first) {
    // On the first change \f and \fs are always written, since state starts with no face and the
    // reader's default size need not match. The first FontIndex call registers the face, so fonts
    // are numbered in order of first use.
    const int font = FontIndex(next.face);
    if (first || FontIndex(state.face) != font) Word("\\f" + std::to_string(font));
    if (first || state.halfPoints != next.halfPoints) Word("\\fs" + std::to_string(next.halfPoints));
    // Bold, italic and underline start false in both state and the reader, so only changes are
    // written.
    if (state.bold != next.bold) Word(next.bold ? "\\b" : "\\b0");
    if (state.italic != next.italic) Word(next.italic ? "\\i" : "\\i0");
    if (state.underline != next.underline) Word(next.underline ? "\\ul" : "\\ulnone");
    // An unset colour is index 0 and adds no table entry.
    const int colour = ColourIndex(next.colour);
    if (ColourIndex(state.colour) != colour) Word("\\cf" + std::to_string(colour));
    state = next;
  }

  const QTextDocument& doc_;
  std::string body_;
  bool afterWord_ = false;
  std::vector<QString> faces_;
  std::unordered_map<QString, int> fontIndex_;
  std::vector<QRgb> colours_;
  std::unordered_map<QRgb, int> colourIndex_;
};

}  // namespace

// Only the first five bytes are checked.
bool IsRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

// Returns false, leaving doc untouched, when the bytes are not rich text; otherwise it replaces
// the content and returns true.
bool Read(std::string_view bytes, QTextDocument* doc) {
  if (!IsRtf(bytes)) return false;
  const std::vector<Paragraph> paragraphs = Reader(bytes).Parse();
  // What was read is no edit to undo; the undo stack would take each run.
  const bool undo = doc->isUndoRedoEnabled();
  // The caller's undo setting is restored once the stream is in.
  doc->setUndoRedoEnabled(false);
  doc->clear();
  CharFormats formats;
  QTextCursor cursor(doc);
  // One edit for the whole stream: outside an edit, each insertion lays out
  // its whole paragraph again to place the cursor, the square of the runs.
  cursor.beginEditBlock();
  bool first = true;
  for (const Paragraph& p : paragraphs) {
    QTextBlockFormat block;
    block.setAlignment(p.align);
    const QTextCharFormat& end = formats.Of(p.end);
    // The first paragraph reuses the block left by clear(). Each later one is inserted with its
    // mark's format, so empty lines keep their height.
    if (first)
      cursor.setBlockFormat(block), cursor.setBlockCharFormat(end);
    else
      cursor.insertBlock(block, end);
    first = false;
    for (const Run& r : p.runs) cursor.insertText(r.text, formats.Of(r.format));
  }
  cursor.endEditBlock();
  doc->setUndoRedoEnabled(undo);
  return true;
}

// The whole document, from its first block to its last, as one GBK rich text stream.
std::string Write(const QTextDocument& doc) { return Writer(doc).Run(); }

}  // namespace vcl::rtf
