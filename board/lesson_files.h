// A teacher's lessons on disk: the board's pages saved under a teacher, a
// volume and a lesson, and opened again into the page store. The lesson
// manager's open and save buttons (TForm6::SpeedButton1Click,
// SpeedButton2Click) run them.
//
// The data folder of a drive D is D + ":\Program files\Quarvel\data\". It
// holds the index "datb.sec", an INI file with one section per lesson key
// and in it pag = the lesson's number of pages and owner = the teacher who
// saved it (lesson_keys.h says why), and three files per page
// named by the page's base name, data folder + lesson key + page number:
//   ".pte"  the page's picture, a PNG of the screen's size;
//   ".sec"  INI, section "edit": vis = the page's panel kind, left, top,
//           width, height = its panel's rectangle;
//   ".te"   a copy of the page's note (the program folder's file named by
//           the page number), when the page has one.
// The lesson key is the teacher's name, the volume and the lesson joined
// without separators (lesson_keys.h). A teacher opens and saves only
// lessons whose files lie in the data folder and belong to no other
// teacher's lesson.
//
// A save writes every file of every page and the index under temporary
// names first, and puts them in place all together (file_batch.h) only when
// all are complete: a save that fails or is killed before that leaves the
// lesson as it was (an entry that cannot be replaced, a folder say, fails
// it so); one killed later has the new lesson put in place at the next
// start or the next open or save in that folder, unless its files were
// saved again meanwhile. A file with hard links keeps them. The
// pictures are encoded and decoded on worker threads, one page each at a
// time. A picture that does not decode completely leaves its page plain, a
// note that is neither rich text nor GBK text is not taken, and the open
// names those pages.
#pragma once
#include <string>

#include "board/lesson_keys.h"

// Finishes or clears what saves killed half way left in the data folders of
// all drives (at start-up).
void RecoverLessonFolders();
