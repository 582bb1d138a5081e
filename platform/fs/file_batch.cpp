#include "platform/fs/file_batch.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/fs/path.h"
#include "platform/fs/plain_file.h"

namespace {

using rewrite::FolderOf;
using rewrite::SyncFolder;

// The journal: a first line, then fields each ending in a zero byte, and
// "E" last, so that a journal cut short is never taken for a whole one.
// Each step names entries of the journal's folder and how it found them:
//   "R", temporary name, name, identities of both: rename over the file;
//   "C", the same: copy over the file in place (it has other names);
//   "D", name, its identity: remove.
// An identity is "<inode>.<modification time in ns>", "-" for no file.
// Journals of earlier programs ("batch 1") held "R", temporary path, path
// and "D", name, and nothing of how they found them.
const char kHead[] = "quarvel file batch 2\n";
const char kEarlierHead[] = "quarvel file batch 1\n";
// Far more than the journal of a save of 99 pages of three files each.
constexpr uint64_t kMaxJournalBytes = uint64_t(1) << 20;

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

struct Id {
  uint64_t ino = 0;  // 0: no file
  int64_t mtime = 0;
  bool operator==(const Id& o) const { return ino == o.ino && mtime == o.mtime; }
};

Id IdOf(const struct stat& st) {
  return {uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::string Text(const Id& id) { return id.ino ? std::to_string(id.ino) + "." + std::to_string(id.mtime) : "-"; }

std::optional<Id> ParseId(const std::string& s) {
  if (s == "-") return Id{};
  const size_t dot = s.find('.');
  if (dot == 0 || dot == std::string::npos || s.find_first_not_of("0123456789") != dot ||
      s.find_first_not_of("0123456789", dot + 1) != std::string::npos || dot + 1 == s.size())
    return std::nullopt;
  Id id{strtoull(s.c_str(), nullptr, 10), strtoll(s.c_str() + dot + 1, nullptr, 10)};
  if (!id.ino) return std::nullopt;
  return id;
}

struct Step {
  Step(char kind, std::string temp, std::string name) : kind(kind), temp(std::move(temp)), name(std::move(name)) {}
  char kind;               // 'R' rename, 'C' copy in place, 'D' remove
  std::string temp, name;  // in the journal's folder; no temporary file for 'D'
  Id tempId, nameId;       // as the journal found them
};

struct Journal {
  bool earlier = false;  // by an earlier program: no identities
  std::vector<Step> steps;
};

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The name of an entry of `folder`, empty for a path anywhere else.
std::string InFolder(const std::string& path, const std::string& folder) {
  return FolderOf(path) == folder ? NameOf(path) : "";
}

bool Bare(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string Write(const Journal& j) {
  std::string out = kHead;
  auto field = [&](const std::string& s) {
    out += s;
    out += '\0';
  };
  for (const Step& s : j.steps) {
    field(std::string(1, s.kind));
    if (s.kind == 'D')
      field(s.name), field(Text(s.nameId));
    else
      field(s.temp), field(s.name), field(Text(s.tempId)), field(Text(s.nameId));
  }
  field("E");
  return out;
}

// Only what a batch writes: renames and copies of its temporary files onto
// entries of the journal's own folder, removals of entries there.
std::optional<Journal> Parse(const std::string& bytes, const std::string& folder) {
  Journal j;
  size_t at = sizeof kHead - 1;
  if (bytes.compare(0, at, kHead) != 0) {
    if (bytes.compare(0, at, kEarlierHead) != 0) return std::nullopt;
    j.earlier = true;
  }
  std::vector<std::string> fields;
  for (size_t end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
    fields.push_back(bytes.substr(at, end - at));
  if (at != bytes.size() || fields.empty() || fields.back() != "E") return std::nullopt;
  for (size_t i = 0; i + 1 < fields.size();) {
    const std::string& kind = fields[i];
    const bool removal = kind == "D";
    size_t n = 0;  // fields after the kind
    if (removal) n = j.earlier ? 1 : 2;
    if (kind == "R" || (kind == "C" && !j.earlier)) n = j.earlier ? 2 : 4;
    if (n == 0 || i + n + 1 >= fields.size()) return std::nullopt;
    const std::string* f = &fields[i + 1];
    Step s(kind[0], "", "");
    std::optional<Id> tempId = Id{}, nameId = Id{};
    if (j.earlier && !removal) {
      s.temp = InFolder(f[0], folder), s.name = InFolder(f[1], folder);
    } else if (removal) {
      s.name = f[0];
      if (!j.earlier) nameId = ParseId(f[1]);
    } else {
      s.temp = f[0], s.name = f[1], tempId = ParseId(f[2]), nameId = ParseId(f[3]);
    }
    if (!Bare(s.name) || (!removal && !(Bare(s.temp) && rewrite::TemporaryMaker(s.temp, ".tmp"))) || !tempId ||
        !nameId)
      return std::nullopt;
    s.tempId = *tempId, s.nameId = *nameId;
    j.steps.push_back(s);
    i += n + 1;
  }
  return j;
}

// Whether every entry is as the journal found it, its step done or still to
// do: a journal carried out over anything else would undo what was written
// since. An earlier program's journal recorded nothing of its entries, so
// there an entry changed after the journal was written counts as changed.
bool AsFound(const Journal& j, const std::string& folder, const struct stat& journal) {
  for (const Step& s : j.steps) {
    struct stat t, n;
    const bool pending = !s.temp.empty() && lstat((folder + s.temp).c_str(), &t) == 0;
    const bool there = lstat((folder + s.name).c_str(), &n) == 0;
    if (j.earlier) {
      if (there && IdOf(n).mtime > IdOf(journal).mtime) return false;
      continue;
    }
    if (pending && !(IdOf(t) == s.tempId)) return false;
    const Id now = there ? IdOf(n) : Id{};
    switch (s.kind) {
      case 'R':
        if (!(now == (pending ? s.nameId : s.tempId))) return false;
        break;
      case 'C':
        if (!there || !S_ISREG(n.st_mode) || now.ino != s.nameId.ino) return false;
        break;
      default:
        if (there && !(now == s.nameId)) return false;
    }
  }
  return true;
}

// Copies a temporary file over the file of the folder with the given inode
// (never through a link), then removes it: done when it is gone already.
bool CopyIn(const std::string& temp, const std::string& name, uint64_t ino) {
  const Fd from{plainfile::Open(temp, O_RDONLY | O_NOFOLLOW, plainfile::kAnySize)};
  if (from.fd < 0) return errno == ENOENT;
  const Fd to{open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  struct stat content, file;
  if (to.fd < 0 || fstat(to.fd, &file) != 0 || !S_ISREG(file.st_mode) || uint64_t(file.st_ino) != ino ||
      fstat(from.fd, &content) != 0)
    return false;
  flock(to.fd, LOCK_EX);  // not while it is read (ReadWholeFile)
  return rewrite::CopyOver(from.fd, content.st_size, to.fd) && unlink(temp.c_str()) == 0;
}

// Whether nothing but a failing disk stops the file at `path` from being
// replaced by a rename, or (`inPlace`) overwritten: it may be written then,
// and no flag of the file system (immutable, append only) keeps it.
bool Changeable(const std::string& path, bool inPlace) {
  const Fd f{open(path.c_str(), (inPlace ? O_WRONLY : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (f.fd < 0) return !inPlace && errno == EACCES;  // a rename needs no right to the file
  int flags = 0;
  return ioctl(f.fd, FS_IOC_GETFLAGS, &flags) != 0 || !(flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
}

// Every step that can be done (one done already has no temporary file
// left), on disk, and then the journal gone. A step that cannot be done is
// given up with its temporary file: it would fail again at every try, and
// the others still make the files what the batch meant.
bool CarryOut(const Journal& j, const std::string& folder, const std::string& journal) {
  bool whole = true;
  for (const Step& s : j.steps) {
    const std::string temp = folder + s.temp, name = folder + s.name;
    const bool done = s.kind == 'R'   ? rename(temp.c_str(), name.c_str()) == 0 || errno == ENOENT
                      : s.kind == 'C' ? CopyIn(temp, name, s.nameId.ino)
                                      : unlink(name.c_str()) == 0 || errno == ENOENT;
    if (!done && !s.temp.empty()) unlink(temp.c_str());
    whole = whole && done;
  }
  if (!SyncFolder(folder)) return false;
  return unlink(journal.c_str()) == 0 && SyncFolder(folder) && whole;
}


}  // namespace

BatchFile::BatchFile(std::string_view name)
    : out_(winpath::ToLinux(name), rewrite::Existing::kReplace, rewrite::Way::kByRename) {}

FileBatch::FileBatch(std::string_view folder) : folder_(folder) {}

void FileBatch::Replace(BatchFile* file) { replaced_.push_back(file); }

void FileBatch::Remove(std::string_view name) { removed_.push_back(winpath::ToLinux(name)); }

bool FileBatch::Commit() {
  const std::string folder = winpath::ToLinuxFolder(folder_);
  if (folder.empty()) return false;
  // Every entry checked before the journal, so that one that cannot be
  // replaced or removed changes nothing: only files can be, and only those
  // this folder's journal reaches (not a link leading out of the folder).
  Journal j;
  for (BatchFile* f : replaced_) {
    rewrite::Rewrite& out = f->out_;
    if (!out.Finish()) return false;
    Step s('R', InFolder(out.TemporaryPath(), folder), InFolder(out.TargetPath(), folder));
    struct stat t, n;
    if (s.temp.empty() || s.name.empty() || lstat(out.TemporaryPath().c_str(), &t) != 0) return false;
    s.tempId = IdOf(t);
    if (lstat(out.TargetPath().c_str(), &n) == 0) {
      // A file of more names keeps them: it is overwritten in place.
      if (n.st_nlink > 1) s.kind = 'C';
      if (!S_ISREG(n.st_mode) || !Changeable(out.TargetPath(), s.kind == 'C')) return false;
      s.nameId = IdOf(n);
    } else if (errno != ENOENT) {
      return false;
    }
    j.steps.push_back(s);
  }
  for (const std::string& path : removed_) {
    Step s('D', "", InFolder(path, folder));
    struct stat n;
    if (s.name.empty()) return false;
    if (lstat(path.c_str(), &n) != 0) {
      if (errno == ENOENT) continue;
      return false;
    }
    if (S_ISDIR(n.st_mode) || (S_ISREG(n.st_mode) && !Changeable(path, false))) return false;
    s.nameId = IdOf(n);
    j.steps.push_back(s);
  }

  static std::atomic<unsigned> serial{0};
  const std::string name = folder + ".quarvel-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".journal";
  const std::string bytes = Write(j);
  // Locked as this program's until it is carried out.
  rewrite::Rewrite journal(name, rewrite::Existing::kKeep, rewrite::Way::kByRename);
  if (!journal.Write(bytes.data(), bytes.size()) || !journal.Finish() ||
      !rewrite::PutInPlace(journal.TemporaryPath(), name, false))
    return false;
  // Once in the folder it is carried out, even if the folder's entries may
  // not be on disk yet: what it names is complete.
  SyncFolder(folder);
  for (BatchFile* f : replaced_) f->out_.Release();
  const bool whole = CarryOut(j, folder, name);
  journal.Release();
  return whole;
}

bool RecoverFileBatches(std::string_view folder) {
  const std::string dir = winpath::ToLinuxFolder(folder);
  if (dir.empty()) return true;
  bool whole = true;
  for (const std::string& name : rewrite::NamesIn(dir)) {
    const pid_t maker = rewrite::TemporaryMaker(name, ".journal");
    if (!maker) continue;
    const std::string path = dir + name;
    // Not while its program still carries it out.
    const Fd taken{rewrite::TakeLeftBehind(path, maker)};
    if (taken.fd < 0) continue;
    struct stat st {};
    std::string bytes;
    // Only a plain file of no more than a batch writes can be a journal.
    const bool plain = plainfile::Check(taken.fd, kMaxJournalBytes) && fstat(taken.fd, &st) == 0;
    // Unread, it keeps its program's temporary files for the next try.
    if (plain && !plainfile::ReadAll(taken.fd, kMaxJournalBytes, [&](size_t size) {
          bytes.resize(size);
          return bytes.data();
        })) {
      whole = false;
      continue;
    }
    const std::optional<Journal> j = plain ? Parse(bytes, dir) : std::nullopt;
    // Not a batch's journal (a damaged one), or one out of date: nothing of
    // it is done.
    if (!j || !AsFound(*j, dir, st)) {
      unlink(path.c_str());
      continue;
    }
    whole = CarryOut(*j, dir, path) && whole;
  }
  rewrite::RemoveLeftBehindTemporaries(dir);
  return whole;
}
