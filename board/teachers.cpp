#include "board/teachers.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/fs/ini_text.h"
#include "platform/text/gbk.h"

const char kTeacherListSection[] = "tec";
const char kDefaultTeacherEntry[] = "默认";
const char kDefaultTeacherSection[] = "教师0";

namespace {

std::string TeacherKey(int i) { return "te" + std::to_string(i); }

// i for a key te<i> (i from 1, in decimal as the list writes it), else 0.
long long ListPosition(const std::string& key) {
  if (key.size() < 3 || key.size() > 12 || (key[0] | 0x20) != 't' || (key[1] | 0x20) != 'e' || key[2] < '1' ||
      key[2] > '9')
    return 0;
  for (size_t i = 3; i < key.size(); ++i)
    if (key[i] < '0' || key[i] > '9') return 0;
  return std::stoll(key.substr(2));
}

int Count(const TIniFile& ini, const std::string& section, const char* key, int def) {
  return std::min(ini.ReadInteger(section, key, def), kMaxListed);
}

// A teacher's name starts the names of the lesson files, so it must stay
// within what a file name holds once the numbers are added.
constexpr size_t kMaxNameBytes = 64;

// What a name is refused for, in the order it is checked.
struct NameRule {
  bool (*fails)(const std::string& name);
  const char* message;
};

// The single-byte characters of a GBK text (a trail byte that happens to
// equal '\' or '[' belongs to its character).
template <class F>
bool AnySingleByte(const std::string& s, F f) {
  for (size_t i = 0; i < s.size();) {
    const size_t len = gbk::CharLength(std::string_view(s).substr(i));
    if (len == 1 && f(static_cast<unsigned char>(s[i]))) return true;
    i += len;
  }
  return false;
}

bool Empty(const std::string& name) { return name.empty(); }
bool Padded(const std::string& name) { return name.front() == ' ' || name.back() == ' '; }
bool Unholdable(const std::string& name) {
  // The INI file's own marks, and what a file name cannot hold.
  return AnySingleByte(name, [](unsigned char c) { return c < 0x20 || c == 0x7F || strchr("[]=\\/:*?\"<>|", c); }) ||
         !IniText::CanHoldSection(name) || !IniText::CanHoldValue(name);
}
bool NotGbk(const std::string& name) {
  // Bytes GBK has no character for would reach the disk as '?'.
  return gbk::FromQString(gbk::ToQString(name)) != name;
}
bool Reserved(const std::string& name) { return ReservedTeacherName(name); }
bool TooLong(const std::string& name) { return name.size() > kMaxNameBytes; }

const NameRule kNameRules[] = {
    {Empty, "请输入教师姓名！"},
    {Padded, "教师姓名的首尾不能有空格！"},
    {NotGbk, "教师姓名中有无法识别的字符！"},
    {Unholdable, "教师姓名中不能有[ ] = \\ / : * ? \" < > |和换行等字符！"},
    {Reserved, "该名称为系统保留，请输入其它教师姓名！"},
    {TooLong, "教师姓名太长！"},
};

// Whether `b` is `a` followed by digits that can start a lesson's numbers
// (which have no leading zero), so that some of their lesson files have
// one name.
bool NumbersAfter(const std::string& a, const std::string& b) {
  const std::optional<std::string> digits = DigitsAfter(a, b);
  return digits && !digits->empty() && (*digits)[0] != '0';
}

}  // namespace

TeacherSettings ReadTeacher(const TIniFile& ini, const std::string& section) {
  TeacherSettings s;
  s.volumes = Count(ini, section, "ce", 1);
  s.lessons = Count(ini, section, "ke", 1);
  s.pen = ini.ReadInteger(section, "frn", 255);
  s.background = ini.ReadInteger(section, "blk", 8421504);
  const std::string width = ini.ReadString(section, "bh", "2");
  if (width.size() == 1 && width[0] >= '1' && width[0] <= '9') s.width = width;
  s.password = ini.ReadString(section, "ma", "0");
  return s;
}

bool SetTeacher(IniText& text, const std::string& section, const TeacherSettings& s, bool withPassword) {
  if (!IniText::CanHoldSection(section) || !IniText::CanHoldValue(s.width) || !IniText::CanHoldValue(s.password))
    return false;
  text.Set(section, "ce", std::to_string(s.volumes));
  text.Set(section, "ke", std::to_string(s.lessons));
  text.Set(section, "frn", std::to_string(s.pen));
  text.Set(section, "blk", std::to_string(s.background));
  text.Set(section, "bh", s.width);
  if (withPassword) text.Set(section, "ma", s.password);
  return true;
}

bool WriteTeacher(TIniFile& ini, const std::string& section, const TeacherSettings& s, bool withPassword) {
  return ini.Update([&](IniText& t) { return SetTeacher(t, section, s, withPassword); });
}

std::vector<std::string> ReadTeacherList(const TIniFile& ini) {
  std::vector<std::string> names;
  std::set<std::u32string> listed;
  const int n = Count(ini, kTeacherListSection, "mum", 1);
  for (int i = 1; i <= n; ++i) {
    const std::string name = ini.ReadString(kTeacherListSection, TeacherKey(i), "教师" + std::to_string(i));
    if (NameProblem(name).empty() && listed.insert(gbk::NameKey(name)).second) names.push_back(name);
  }
  return names;
}

bool SetTeacherList(IniText& text, const std::vector<std::string>& names) {
  if (!std::all_of(names.begin(), names.end(), IniText::CanHoldValue)) return false;
  const int n = int(names.size());
  text.Set(kTeacherListSection, "mum", std::to_string(n));
  for (int i = 1; i <= n; ++i) text.Set(kTeacherListSection, TeacherKey(i), names[size_t(i - 1)]);
  // The keys of teachers no longer in the list, however many there were.
  for (const std::string& key : text.Keys(kTeacherListSection).value_or(std::vector<std::string>()))
    if (ListPosition(key) > n) text.DeleteKey(kTeacherListSection, key);
  return true;
}

bool WriteTeacherList(TIniFile& ini, const std::vector<std::string>& names) {
  return ini.Update([&](IniText& t) { return SetTeacherList(t, names); });
}

bool SameTeacherName(const std::string& a, const std::string& b) { return a == b || gbk::NameKey(a) == gbk::NameKey(b); }

std::optional<std::string> DigitsAfter(const std::u32string& name, const std::u32string& text) {
  if (text.compare(0, name.size(), name) != 0) return std::nullopt;
  std::string digits;
  for (size_t i = name.size(); i < text.size(); ++i) {
    if (text[i] < U'0' || text[i] > U'9') return std::nullopt;
    digits += char(text[i]);
  }
  return digits;
}

std::optional<std::string> DigitsAfter(const std::string& name, const std::string& text) {
  return DigitsAfter(gbk::NameKey(name), gbk::NameKey(text));
}

bool ReservedTeacherName(const std::string& name) {
  return SameTeacherName(name, kTeacherListSection) || SameTeacherName(name, kDefaultTeacherSection);
}

std::string NameProblem(const std::string& name) {
  for (const NameRule& rule : kNameRules)
    if (rule.fails(name)) return rule.message;
  return "";
}

std::string TeacherNameProblem(const std::string& name, const std::vector<std::string>& list, int except) {
  if (std::string problem = NameProblem(name); !problem.empty()) return problem;
  for (size_t i = 0; i < list.size(); ++i)
    if (int(i) != except && SameTeacherName(list[i], name)) return "教师名列表中已存在！";
  for (size_t i = 0; i < list.size(); ++i) {
    if (int(i) == except || list[i] == kDefaultTeacherEntry) continue;
    if (NumbersAfter(list[i], name) || NumbersAfter(name, list[i]))
      return "教师名与教师“" + list[i] + "”的课程文件名冲突，请换一个名字！";
  }
  return "";
}
