/*
 * Opens files only once they are shown to be what a reader can take. Open finishes any interrupted
 * in-place rewrite of the path, opens it without blocking, and runs Check on it. Check uses fstat
 * to require a regular file of at most maxBytes, but a write-only character device is let through.
 * Open then turns blocking back on. ReadWhole chains Open, a shared flock and ReadAll, which takes
 * its buffer size from Check and reads until that many bytes have arrived.
 */
#include "platform/fs/plain_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/rewrite.h"

namespace plainfile {

bool Check(int fd, uint64_t maxBytes, uint64_t* size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    // A FIFO, socket or device gets EACCES.
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return false;
  }
  if (uint64_t(st.st_size) > maxBytes) {
    errno = EFBIG;
    return false;
  }
  if (size) *size = uint64_t(st.st_size);
  return true;
}

int Open(const std::string& path, int flags, uint64_t maxBytes, mode_t mode) {
  if (!rewrite::FinishInterruptedRewrite(path)) {
    errno = EIO;
    return -1;
  }
  // Without waiting: the open of a FIFO waits for its other end.
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  // A write-only open of a character device skips Check, which would refuse it for not being a
  // regular file.
  const bool written = (flags & O_ACCMODE) == O_WRONLY && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
  const int now = fcntl(fd, F_GETFL);
  // O_NONBLOCK is cleared only after the checks pass, so later reads and writes on the descriptor
  // block as usual.
  if (!(written || Check(fd, maxBytes)) || now < 0 || fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
    // close may change errno, so it is saved and restored for the caller.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool ReadAll(int fd, uint64_t maxBytes, const std::function<char*(size_t size)>& into) {
  uint64_t size = 0;
  if (!Check(fd, maxBytes, &size)) return false;
  char* p = into(size_t(size));
  // A null buffer is accepted only for an empty file.
  if (!p && size > 0) return false;
  for (uint64_t done = 0; done < size;) {
    // pread works from absolute offsets, so the descriptor's current position does not matter and
    // is left unchanged.
    const ssize_t n = pread(fd, p + done, size_t(size - done), off_t(done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before the size fstat reported, for example because it shrank
    // meanwhile.
    if (n <= 0) return false;
    done += uint64_t(n);
  }
  return true;
}

bool ReadWhole(const std::string& path, uint64_t maxBytes, const std::function<char*(size_t size)>& into) {
  const int fd = Open(path, O_RDONLY, maxBytes);
  if (fd < 0) return false;
  flock(fd, LOCK_SH);  // not while another program overwrites it in place
  const bool read = ReadAll(fd, maxBytes, into);
  close(fd);
  return read;
}

}  // namespace plainfile
