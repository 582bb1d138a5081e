#include "board/lesson_keys.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "board/teachers.h"
#include "platform/fs/path.h"
#include "platform/text/gbk.h"

const char kLessonOwnerKey[] = "owner";

namespace {

// The page store holds 99 pages: no lesson has files of more.
constexpr int kPagesAtMost = 99;

// A section's page count as the program writes it (decimal), within what a
// lesson can have.
int Pages(const IniText& index, const std::string& section) {
  const std::optional<std::string> pag = index.Value(section, "pag");
  int n = 0;
  if (!pag || std::from_chars(pag->data(), pag->data() + pag->size(), n).ec != std::errc()) return 0;
  return std::clamp(n, 0, kPagesAtMost);
}

// Whether two lessons are one or have a page file of one name, the second
// key being the first followed by `between`: the first key and its page
// number m are the second key and its page number n.
bool ShareFiles(int shorterPages, const std::string& between, int longerPages) {
  if (between.empty()) return true;
  for (int n = 1; n <= longerPages; ++n) {
    const std::string m = between + std::to_string(n);
    int page = 0;
    if (m[0] != '0' && m.size() <= 2 && std::from_chars(m.data(), m.data() + m.size(), page).ec == std::errc() &&
        page <= shorterPages)
      return true;
  }
  return false;
}

// Whether a teacher's name and two numbers make a key (both keys).
bool CouldMake(const std::u32string& teacher, const std::u32string& key) {
  const std::optional<std::string> numbers = DigitsAfter(teacher, key);
  return numbers && LessonNumbers(*numbers);
}

// Whose lesson other than `self`'s a section of the index is (as
// OthersLesson answers), the section's name and key given.
std::optional<std::string> OtherTeacher(const IniText& index, const std::string& section, const std::u32string& key,
                                        const std::u32string& self, const std::vector<KnownTeacher>& known,
                                        const std::vector<std::u32string>& knownKeys) {
  const std::string owner = index.Value(section, kLessonOwnerKey).value_or(std::string());
  if (!owner.empty()) return gbk::NameKey(owner) == self ? std::nullopt : std::optional<std::string>("");
  // Without an owner: the known teachers who could have made it, a
  // protected one first.
  bool selfProtected = false;
  const KnownTeacher* other = nullptr;
  for (size_t i = 0; i < known.size(); ++i) {
    if (knownKeys[i] == self) {
      selfProtected = known[i].password;
    } else if (CouldMake(knownKeys[i], key) && (!other || (known[i].password && !other->password))) {
      other = &known[i];
    }
  }
  if (!CouldMake(self, key)) return other ? other->name : std::string();
  if (!other || (selfProtected && !other->password)) return std::nullopt;
  return other->name;
}

}  // namespace

std::string LessonDataFolder(char drive) { return std::string(1, drive) + ":\\Program files\\Quarvel\\data\\"; }

std::string LessonKey(const std::string& teacher, const std::string& volume, const std::string& lesson) {
  return teacher + volume + lesson;
}

std::string PageBase(const std::string& folder, const std::string& key, int page) {
  return folder + key + std::to_string(page);
}

bool InDataFolder(const std::string& folder, const std::string& key) {
  // Page numbers add digits only: the first page's name stands for all.
  const std::string name = key + "1";
  const std::string inside = winpath::ToLinux(folder);
  const std::string path = winpath::ToLinux(folder + name, winpath::Last::kAsGiven);
  return !inside.empty() && inside.back() == '/' && path.compare(0, inside.size(), inside) == 0 &&
         path.find('/', inside.size()) == std::string::npos && winpath::FromLinux(path.substr(inside.size())) == name;
}

bool LessonNumbers(const std::string& digits) {
  if (digits.size() < 2 || digits[0] == '0') return false;
  return digits.find_first_not_of('0', 1) != std::string::npos;
}

std::optional<std::string> OthersLesson(const IniText& index, const std::string& teacher,
                                        const std::vector<KnownTeacher>& known, const std::string& key, int pages) {
  // Every name is folded once: an index may hold thousands of sections.
  const std::u32string self = gbk::NameKey(teacher), lesson = gbk::NameKey(key);
  std::vector<std::u32string> knownKeys;
  for (const KnownTeacher& t : known) knownKeys.push_back(gbk::NameKey(t.name));
  for (const std::string& section : index.Sections()) {
    const std::u32string s = gbk::NameKey(section);
    bool share;
    if (const std::optional<std::string> after = DigitsAfter(s, lesson))
      share = ShareFiles(Pages(index, section), *after, pages);
    else if (const std::optional<std::string> before = DigitsAfter(lesson, s))
      share = ShareFiles(pages, *before, Pages(index, section));
    else
      continue;
    if (!share) continue;
    if (std::optional<std::string> other = OtherTeacher(index, section, s, self, known, knownKeys)) return other;
  }
  return std::nullopt;
}
