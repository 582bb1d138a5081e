/*
 * Maps GBK Windows names to Linux paths with winpath::ToLinux, then runs stat, unlink, read or
 * rewrite calls on the result. Every write goes through rewrite::Rewrite, which collects bytes and
 * puts them in place at Commit. FileReplacement wraps one Rewrite behind an Impl so callers can
 * write in pieces. CopyFile reads through plainfile::Open, writes through Rewrite, then carries
 * the permission bits and modification time over to the copy.
 */
#include "platform/fs/files.h"

#include "platform/fs/path.h"
#include "platform/fs/plain_file.h"
#include "platform/fs/rewrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns a descriptor and closes it when it leaves scope, so each early return in CopyFile releases
// the source; a negative value means there is nothing to close.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

bool FileExists(std::string_view name) {
  struct stat st;
  // stat follows symbolic links, so a link to a file counts as existing, while a link to a folder
  // or a dangling link does not.
  return stat(winpath::ToLinux(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

BOOL DeleteFile(std::string_view name) { return unlink(winpath::ToLinux(name).c_str()) == 0; }

BOOL CopyFile(std::string_view existingName, std::string_view newName, BOOL failIfExists) {
  const std::string dst = winpath::ToLinux(newName);
  Fd in{plainfile::Open(winpath::ToLinux(existingName), O_RDONLY, plainfile::kAnySize)};
  struct stat st;
  // An empty target path fails here, before anything is created.
  if (in.fd < 0 || fstat(in.fd, &st) != 0 || dst.empty()) return FALSE;
  struct stat existing;
  // lstat rather than stat, so even a dangling symbolic link at the target counts as taken.
  if (failIfExists && lstat(dst.c_str(), &existing) == 0) return FALSE;

  rewrite::Rewrite out(dst, failIfExists ? rewrite::Existing::kKeep : rewrite::Existing::kReplace);
  char buf[65536];
  for (;;) {
    const ssize_t n = read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // At end of file n is 0, and Write is called once with zero bytes before the loop breaks; a
    // read or write error returns before Commit.
    if (n < 0 || !out.Write(buf, size_t(n))) return FALSE;
    if (n == 0) break;
  }
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
  if (!out.Commit(mode_t(st.st_mode & 07777))) return FALSE;
  // The access time becomes now and the modification time is the source's; a failure here is
  // ignored and the copy still counts as done.
  const timespec times[2] = {{0, UTIME_NOW}, st.st_mtim};
  utimensat(AT_FDCWD, dst.c_str(), times, 0);
  return TRUE;
}

bool RenameFile(std::string_view oldName, std::string_view newName) {
  const std::string from = winpath::ToLinux(oldName);
  // The target is spelt as given, so a rename that only changes case keeps the new case. For
  // example, with a.txt on disk, "A.TXT" resolves with kMatch to a.txt, the same inode, and the
  // rename goes ahead.
  const std::string to = winpath::ToLinux(newName, winpath::Last::kAsGiven);
  struct stat a, b;
  if (lstat(from.c_str(), &a) != 0 || to.empty()) return false;
  // Both names map to the same path, so there is nothing to move.
  if (from == to) return true;
  // The new name may only be taken by the file itself, in another case.
  if (lstat(winpath::ToLinux(newName).c_str(), &b) == 0 && (a.st_dev != b.st_dev || a.st_ino != b.st_ino))
    return false;
  return rewrite::PutInPlace(from, to, false);
}

int64_t FileSize(std::string_view name) {
  struct stat st;
  if (stat(winpath::ToLinux(name).c_str(), &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
}

std::optional<std::string> ReadWholeFile(std::string_view name, uint64_t maxBytes) {
  std::string data;
  // ReadWhole asks for a buffer of the file's size and fills it; the string owns that memory.
  if (!plainfile::ReadWhole(winpath::ToLinux(name), maxBytes, [&](size_t size) {
        data.resize(size);
        return data.data();
      }))
    return std::nullopt;
  return data;
}

bool WriteWholeFile(std::string_view name, std::string_view data) {
  rewrite::Rewrite out(winpath::ToLinux(name));
  return out.Write(data.data(), data.size()) && out.Commit();
}

void RemoveLeftBehindTemporaries(std::string_view folder) {
  const std::string dir = winpath::ToLinuxFolder(folder);
  if (!dir.empty()) rewrite::RemoveLeftBehindTemporaries(dir);
}

// Holding the Rewrite here keeps rewrite.h out of files.h.
struct FileReplacement::Impl {
  explicit Impl(const std::string& target) : out(target) {}
  rewrite::Rewrite out;
};

FileReplacement::FileReplacement(std::string_view name) : impl_(std::make_unique<Impl>(winpath::ToLinux(name))) {}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::IsOpen() const { return impl_->out.IsOpen(); }

bool FileReplacement::Write(const void* data, size_t n) { return impl_->out.Write(data, n); }

bool FileReplacement::Commit() { return impl_->out.Commit(); }
