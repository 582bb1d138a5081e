#include "board/lesson_keys.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "board/teachers.h"
#include "platform/fs/path.h"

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

// Whether `section` is a lesson of `teacher`'s: its owner, or without one
// (an empty owner is one cut short) a key that the name and two numbers
// give.
bool Teachers(const IniText& index, const std::string& section, const std::string& teacher) {
  const std::string owner = index.Value(section, kLessonOwnerKey).value_or(std::string());
  if (!owner.empty()) return SameTeacherName(owner, teacher);
  const std::optional<std::string> numbers = DigitsAfter(teacher, section);
  return numbers && numbers->size() >= 2;
}

struct Lesson {
  const std::string* key;
  int pages;
};

// Whether the two lessons are one or have a page file of one name: the
// shorter key, its page number m, is the longer key, its page number n.
bool ShareFiles(Lesson a, Lesson b) {
  std::optional<std::string> between = DigitsAfter(*a.key, *b.key);
  if (!between) {
    std::swap(a, b);
    between = DigitsAfter(*a.key, *b.key);
  }
  if (!between) return false;
  if (between->empty()) return true;
  for (int n = 1; n <= b.pages; ++n) {
    const std::string m = *between + std::to_string(n);
    int page = 0;
    if (m[0] != '0' && m.size() <= 2 && std::from_chars(m.data(), m.data() + m.size(), page).ec == std::errc() &&
        page <= a.pages)
      return true;
  }
  return false;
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

bool OthersLesson(const IniText& index, const std::string& teacher, const std::string& key, int pages) {
  for (const std::string& section : index.Sections())
    if (!Teachers(index, section, teacher) && ShareFiles({&section, Pages(index, section)}, {&key, pages})) return true;
  return false;
}
