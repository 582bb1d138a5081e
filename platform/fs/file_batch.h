// Files of one folder replaced and removed together, so that a program
// killed at any moment leaves either all of them as they were or all as the
// batch makes them.
//
// Each new file is complete and on disk under its temporary name
// (BatchFile::Finish) before a journal naming every step is put into the
// folder; the journal is then carried out and removed. A file with one name
// is replaced by renaming its temporary file over it; a file with more
// than one name (hard links) keeps them: its new content is copied over it
// in place. A journal whose program was killed is carried out by the next
// RecoverFileBatches on the folder, which also removes the temporary files
// that killed programs left behind. Journals and temporary files carry the
// process id of the program that made them (".quarvel-<pid>-<n>.journal",
// ".quarvel-<pid>-<n>.tmp"), and that program holds a lock on each while it
// runs the batch, so that a running program is told from a killed one
// whatever process has its id now.
//
// A journal only ever changes files of its own folder, and each entry as
// the journal found it: when an entry has changed since (a later save
// replaced it), the journal is given up as out of date and nothing of it is
// done.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/rewrite.h"

// One file of a batch: its new content goes to a temporary file beside it.
class BatchFile {
 public:
  // `name`: a GBK Windows path in the batch's folder.
  explicit BatchFile(std::string_view name);

  // False when the temporary file could not be made (no folder, no right).
  bool IsOpen() const { return out_.IsOpen(); }
  bool Write(const void* data, size_t n) { return out_.Write(data, n); }
  // The content complete and on disk under the temporary name; writing
  // ends. Until its batch is committed, dropping it removes the temporary
  // file.
  bool Finish() { return out_.Finish(); }

 private:
  friend class FileBatch;
  rewrite::Rewrite out_;
};

class FileBatch {
 public:
  // `folder`: a GBK Windows path; the journal goes there.
  explicit FileBatch(std::string_view folder);

  // A file of the folder written in full; it must outlive Commit.
  void Replace(BatchFile* file);
  // A file (GBK Windows path) to be gone afterwards; nothing when missing.
  void Remove(std::string_view name);

  // False, with nothing changed, when a file cannot be finished, when an
  // entry cannot be replaced or removed (a folder, say, or a link leading
  // out of the folder), or when the journal cannot be written. False too
  // when a step fails after the journal is written: that step is given up
  // and every other one done.
  bool Commit();

 private:
  std::string folder_;
  std::vector<BatchFile*> replaced_;
  std::vector<std::string> removed_;  // Linux paths
};

// Carries out the journals that killed programs (and this one's failed
// commits) left in `folder` (a GBK Windows path), as far as each can be
// carried out, and removes the temporary files killed programs left behind.
// False when a journal could not be read or carried out whole.
bool RecoverFileBatches(std::string_view folder);
