// The names of a teacher's lessons: the data folder of a drive, the lesson
// key and the page files' base names it gives, the check that those stay in
// the data folder, and whose lesson a key of the index is.
//
// The key is the teacher's name, the volume and the lesson joined without
// separators, as the lessons the Windows program stored have them, so that
// those open unchanged. Keys and page files of one teacher's lessons can
// coincide (volume 1 lesson 12 and volume 11 lesson 2; lesson 1 page 12
// and lesson 11 page 2): the later save overwrites the other's files. Those
// of two teachers coincide when one name is the other followed by digits
// ("Wang" 1/11 and "Wang1" 1/1 are both "Wang111"). The manager gives no
// teacher such a name, but older lists, a teacher deleted or renamed, or a
// drive brought from another computer can bring them together, so each
// lesson's section of the index names the teacher who saved it (key
// "owner", which older programs pass over), and a teacher opens or saves
// no lesson whose files another teacher's lesson has.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/ini_text.h"

// The index key naming the teacher who saved a lesson.
extern const char kLessonOwnerKey[];  // "owner"

// D + ":\Program files\Quarvel\data\".
std::string LessonDataFolder(char drive);
// Teacher, volume and lesson joined without separators.
std::string LessonKey(const std::string& teacher, const std::string& volume, const std::string& lesson);
// Page n's files without their extension: folder + key + n.
std::string PageBase(const std::string& folder, const std::string& key, int page);

// Whether the files of a lesson lie in the data folder itself, each under
// a name of its own: a key that leads out of the folder, or that the disk
// cannot hold as it is (bytes GBK has no character for become '?'), gives
// false.
bool InDataFolder(const std::string& folder, const std::string& key);

// Whether `digits` are a volume and a lesson number joined: two numbers
// from 1, neither with a leading zero ("111" is 1/11 or 11/1; "101" is
// 10/1; "10" is none).
bool LessonNumbers(const std::string& digits);

// A teacher of the manager's list, or a name kept by a password (a teacher
// deleted or renamed away, whose lessons are still found by it), as the
// owner check sees it.
struct KnownTeacher {
  std::string name;
  bool password = false;  // a code other than "0"
};

// Whose lesson other than `teacher`'s a lesson of `pages` pages under `key`
// has files of: nothing when none, else the other teacher's name, or an
// empty name for one the index names (or a teacher nobody knows).
//
// A section of the index that is this lesson or shares a page file with it
// is another teacher's when it names another owner. One that names none
// (or an empty one: it was saved by the Windows program, or before owners
// were recorded) is the lesson of the teacher whose name and two numbers
// make its key, as it always was; when two teachers of `known` could have
// made it, it is neither's, unless `teacher` is the only one of them with
// a password (the one unlocked by it), so that a save never takes it from
// the teacher who made it.
std::optional<std::string> OthersLesson(const IniText& index, const std::string& teacher,
                                        const std::vector<KnownTeacher>& known, const std::string& key, int pages);
