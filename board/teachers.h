// The teachers in the settings file "datb.sec": section "tec" holds the
// list (mum, te1..te<mum>, te0, drive), one section per teacher its
// volumes, lessons, colours, pen width, password code (ma) and picture
// folder (dcu). The default teacher is list entry "默认", section "教师0".
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/ini_text.h"
#include "platform/fs/inifile.h"
#include "platform/vcl/graphics.h"

extern const char kTeacherListSection[];  // "tec"
extern const char kDefaultTeacherEntry[];  // "默认"
extern const char kDefaultTeacherSection[];  // "教师0"

// Counts of volumes, lessons and teachers read from the file are kept to
// this, so that a damaged file cannot fill a list without end.
constexpr int kMaxListed = 999;

struct TeacherSettings {
  int volumes = 1;
  int lessons = 1;
  TColor pen = 255;
  TColor background = 8421504;
  std::string width = "2";     // "1".."9"
  std::string password = "0";  // EncodePassword's code; "0" for none
};

// A section's settings, with the defaults for what is missing; a pen width
// other than "1".."9" reads as "2", counts beyond kMaxListed as kMaxListed.
TeacherSettings ReadTeacher(const TIniFile& ini, const std::string& section);
// ce, ke, frn, blk, bh, and ma too when asked; false, and nothing changed,
// when the section or a value cannot be held.
bool SetTeacher(IniText& text, const std::string& section, const TeacherSettings& s, bool withPassword);
// The same, in one rewrite of the file.
bool WriteTeacher(TIniFile& ini, const std::string& section, const TeacherSettings& s, bool withPassword);

// The named teachers in list order (te1..te<mum>; "教师" + i for a missing
// name). A name the manager would not take (NameProblem), or a second entry
// of one teacher, is left out: it is nobody's.
std::vector<std::string> ReadTeacherList(const TIniFile& ini);
// mum and te1..te<mum> from the names, and no te key beyond them, so the
// list reads back as written; false, and nothing changed, when a name
// cannot be held.
bool SetTeacherList(IniText& text, const std::vector<std::string>& names);
// The same, in one rewrite of the file: the list changes whole or not.
bool WriteTeacherList(TIniFile& ini, const std::vector<std::string>& names);

// Whether two names name one teacher: the names of its section, its
// lessons and their files, which are all matched without regard to case
// as Windows matches names (gbk::NameKey), so case is ignored here in the
// same way.
bool SameTeacherName(const std::string& a, const std::string& b);
// The digits that follow `name` at the start of `text`, in the way names
// match: "11" for "wang11" after "Wang"; nothing when `text` does not start
// with the name, or goes on with anything but digits.
std::optional<std::string> DigitsAfter(const std::string& name, const std::string& text);
// The same for names' keys (gbk::NameKey).
std::optional<std::string> DigitsAfter(const std::u32string& name, const std::u32string& text);
// "tec" and "教师0", in any case: sections of their own.
bool ReservedTeacherName(const std::string& name);
// Why a name cannot be a teacher's at all (the message to show), or empty:
// it must be a section name, a key value and the start of file names that
// hold it as it is.
std::string NameProblem(const std::string& name);
// Why a name cannot be given to a teacher of the list (the message), or
// empty: NameProblem, and no other entry (but `except`) may have it or
// share lesson files with it, being it followed by digits or it being
// theirs ("默认" has no lessons); digits starting with 0 share nothing,
// as lesson numbers have no leading zero. The message of a name that
// shares files names the teacher it shares them with.
std::string TeacherNameProblem(const std::string& name, const std::vector<std::string>& list, int except = -1);
