// Arbitrary bytes as the lesson manager's settings file "datb.sec": the
// teacher list and every teacher's settings read within their bounds; each
// listed teacher's lessons become paths in the data folder of the drive the
// file names, under names the disk holds as they are; two teachers whose
// lessons would share a file are told apart by the owner check, exactly
// when they do, also for a lesson without an owner that two of them could
// have made; and what was read, written back, reads as itself while
// nothing else of the file changes. (The lesson index and the pages'
// ".sec" files are read by TIniFile alone, which fuzz_ini covers.)
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "board/lesson_keys.h"
#include "board/teachers.h"
#include "fuzz_input.h"
#include "platform/fs/ini_text.h"
#include "platform/fs/path.h"
#include "platform/text/gbk.h"

namespace {

// Page numbers enough for one and two digits.
constexpr int kPages = 12;

bool Same(const TeacherSettings& a, const TeacherSettings& b) {
  return a.volumes == b.volumes && a.lessons == b.lessons && a.pen == b.pen && a.background == b.background &&
         a.width == b.width && a.password == b.password;
}

std::vector<std::string> Sections(const TIniFile& ini) {
  std::vector<std::string> s = ini.ReadSections();
  s.push_back(kDefaultTeacherSection);
  return s;
}

// The drives the paths are made on: a folder of this process, never the
// user's own drives.
void PrivateDrives() {
  static const bool set = [] {
    const char* tmp = getenv("TMPDIR");
    setenv("QUARVEL_DRIVES", ((tmp && *tmp ? tmp : "/tmp") + std::string("/quarvel-fuzz-drives")).c_str(), 1);
    return true;
  }();
  (void)set;
}

// The lesson a teacher's settings give: its last volume and lesson.
std::string KeyOf(const TIniFile& ini, const std::string& teacher) {
  const TeacherSettings s = ReadTeacher(ini, teacher);
  return LessonKey(teacher, std::to_string(std::max(s.volumes, 1)), std::to_string(std::max(s.lessons, 1)));
}

// Whether a page file's path, seen without the layer's own check, lies in
// the folder itself and names the file it was meant to.
bool InFolder(const std::string& folder, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(winpath::ToLinux(folder)).lexically_normal().parent_path();
  const std::filesystem::path file = std::filesystem::path(winpath::ToLinux(folder + name)).lexically_normal();
  return file.parent_path() == dir && winpath::FromLinux(file.filename().string()) == name;
}

// The page files of a lesson of kPages pages, as the disk tells names
// apart (path.h: case ignored as every name's).
std::vector<std::u32string> PageFiles(const std::string& key) {
  std::vector<std::u32string> files;
  for (int n = 1; n <= kPages; ++n) files.push_back(gbk::NameKey(key + std::to_string(n)));
  return files;
}

// Whether two lessons have a file of one name, by trying every pair of
// pages.
bool ShareAFile(const std::vector<std::u32string>& a, const std::vector<std::u32string>& b) {
  for (const std::u32string& m : a)
    for (const std::u32string& n : b)
      if (m == n) return true;
  return false;
}

// Whether a teacher's name (its key) and two numbers give a key.
bool CouldMake(const std::u32string& teacher, const std::u32string& key) {
  const std::optional<std::string> numbers = DigitsAfter(teacher, key);
  return numbers && LessonNumbers(*numbers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrivateDrives();
  FuzzFiles files;
  TIniFile ini(files.Write("datb.sec", data, size));
  const std::vector<std::string> names = ReadTeacherList(ini);
  FUZZ_CHECK(names.size() <= size_t(kMaxListed));
  std::set<std::u32string> teachers;
  for (size_t i = 0; i < names.size(); ++i) {
    // Only names the manager itself would give, each teacher once.
    FUZZ_CHECK(NameProblem(names[i]).empty());
    FUZZ_CHECK(teachers.insert(gbk::NameKey(names[i])).second);
    if (i < 64) (void)TeacherNameProblem(names[i], names, int(i));
  }

  // Every listed teacher's lesson files lie in the data folder of the drive
  // the file names, as the layer and a plain reading of the path both say.
  const std::string drive = ini.ReadString(kTeacherListSection, "drive", "C");
  const char letter = !drive.empty() && std::isalpha(static_cast<unsigned char>(drive[0])) ? drive[0] & ~0x20 : 'C';
  const std::string folder = LessonDataFolder(letter);
  std::vector<std::string> keys;
  for (const std::string& name : names) {
    keys.push_back(KeyOf(ini, name));
    FUZZ_CHECK(InDataFolder(folder, keys.back()));
    for (int page : {1, kPages}) FUZZ_CHECK(InFolder(folder, keys.back() + std::to_string(page)));
  }
  // The layer's check never lets out a name the plain reading keeps out,
  // whatever name the file holds.
  for (const std::string& section : ini.ReadSections()) {
    const std::string key = section + "11";
    if (InDataFolder(folder, key)) FUZZ_CHECK(InFolder(folder, key + "1"));
  }

  // Two teachers whose lessons share a file: each lesson, saved by its
  // teacher, is refused to the other, and only then; without an owner it is
  // the other's when its key is the other's name and two numbers, and no
  // other listed teacher's could be, or the other alone of those who could
  // make it has a password.
  std::vector<KnownTeacher> listed;
  std::vector<std::u32string> nameKeys;
  for (const std::string& name : names) {
    listed.push_back({name, ReadTeacher(ini, name).password != "0"});
    nameKeys.push_back(gbk::NameKey(name));
  }
  const size_t checked = std::min(names.size(), size_t(12));
  std::vector<std::vector<std::u32string>> pageFiles;
  for (size_t i = 0; i < checked; ++i) pageFiles.push_back(PageFiles(keys[i]));
  for (size_t i = 0; i < checked; ++i)
    for (size_t j = 0; j < checked; ++j) {
      if (i == j) continue;
      const bool share = ShareAFile(pageFiles[i], pageFiles[j]);
      IniText owned("[" + keys[i] + "]\r\npag=" + std::to_string(kPages) + "\r\nowner=" + names[i] + "\r\n");
      FUZZ_CHECK(OthersLesson(owned, names[j], listed, keys[j], kPages).has_value() == share);
      FUZZ_CHECK(!OthersLesson(owned, names[i], listed, keys[i], kPages));
      IniText ownerless("[" + keys[i] + "]\r\npag=" + std::to_string(kPages) + "\r\n");
      const std::u32string section = gbk::NameKey(keys[i]);
      bool othersCould = false, otherProtected = false;
      for (size_t k = 0; k < names.size(); ++k)
        if (k != j && CouldMake(nameKeys[k], section)) {
          othersCould = true;
          otherProtected = otherProtected || listed[k].password;
        }
      const bool js = CouldMake(nameKeys[j], section) && (!othersCould || (listed[j].password && !otherProtected));
      FUZZ_CHECK(OthersLesson(ownerless, names[j], listed, keys[j], kPages).has_value() == (share && !js));
    }

  const std::vector<std::string> sections = Sections(ini);
  std::vector<TeacherSettings> settings;
  for (const std::string& section : sections) {
    const TeacherSettings s = ReadTeacher(ini, section);
    FUZZ_CHECK(s.volumes <= kMaxListed && s.lessons <= kMaxListed);
    FUZZ_CHECK(s.width.size() == 1 && s.width[0] >= '1' && s.width[0] <= '9');
    settings.push_back(s);
  }

  // Each section is a file write of its own: long lists are only read, and
  // only the first sections are written.
  if (names.size() > 64) return 0;
  FUZZ_CHECK(WriteTeacherList(ini, names) && ReadTeacherList(ini) == names);
  const size_t written = std::min(sections.size(), size_t(16));
  for (size_t i = 0; i < written; ++i) {
    if (!IniText::CanHoldSection(sections[i])) continue;
    FUZZ_CHECK(WriteTeacher(ini, sections[i], settings[i], true) == IniText::CanHoldValue(settings[i].password));
    FUZZ_CHECK(Same(ReadTeacher(ini, sections[i]), settings[i]));
  }
  // Each teacher's settings are his own: writing one changed no other.
  for (size_t i = 0; i < sections.size(); ++i) FUZZ_CHECK(Same(ReadTeacher(ini, sections[i]), settings[i]));
  return 0;
}
