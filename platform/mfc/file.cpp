/*
 * CFile over a POSIX file descriptor kept in m_fd, which is -1 whenever no file is open. Open
 * turns the class library's mode bits into open(2) flags, opens the system name through
 * plainfile::Open and reports failure only through its result and *pError. Every later call checks
 * m_fd and throws through ThrowOsError with the stored name. Close reports a failing close, while
 * Abort and the destructor drop it. The static members stat, unlink or rename the converted name
 * without any open file.
 */
#include "platform/mfc/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs/plain_file.h"
#include "platform/mfc/os_file_name.h"

namespace {

// The low two bits choose the access; the value 3 matches no case and opens read-only. Example:
// modeCreate|modeReadWrite (0x1002) gives O_RDWR|O_CREAT|O_TRUNC, and adding modeNoTruncate drops
// O_TRUNC.
int OpenFlagsToOs(UINT flags) {
  int os = 0;
  switch (flags & 3) {
    case CFile::modeWrite: os |= O_WRONLY; break;
    case CFile::modeReadWrite: os |= O_RDWR; break;
    default: os |= O_RDONLY; break;
  }
  if (flags & CFile::modeCreate) os |= O_CREAT | ((flags & CFile::modeNoTruncate) ? 0 : O_TRUNC);
  return os;
}

// Uses statx for the birth time where the headers define STATX_BTIME and the file system fills it
// in; otherwise the modification time stands in.
CTime BirthTime(const std::string& osName, const struct stat& st) {
#ifdef STATX_BTIME
  struct statx sx;
  if (statx(AT_FDCWD, osName.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
    return CTime(time_t(sx.stx_btime.tv_sec));
#endif
  return CTime(st.st_mtime);
}

}  // namespace

// The exception is thrown as a new heap object, so the catcher owns it and must delete it.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) {
  CFileException error;
  if (!Open(lpszFileName, nOpenFlags, &error))
    throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile() { Abort(); }

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // Closes any file already open, so reopening the same object never leaks the old descriptor.
  Abort();
  m_strFileName = lpszFileName;
  // Only a plain file, never waiting for a FIFO's other end, and never the
  // half of an in-place rewrite a crash cut short.
  const int fd = plainfile::Open(mfc::OsFileName(lpszFileName), OpenFlagsToOs(nOpenFlags), plainfile::kAnySize);
  // errno is saved at once, before anything else can change it.
  const int err = errno;
  if (fd < 0) {
    if (pError) {
      pError->m_cause = CFileException::OsErrorToException(err);
      pError->m_lOsError = err;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_fd = fd;
  return TRUE;
}

void CFile::ThrowOsError(int err) const { CFileException::ThrowOsError(err, m_strFileName); }

void CFile::Close() {
  if (m_fd < 0) return;
  int fd = m_fd;
  // m_fd is cleared before close, so a throwing close still leaves the object closed and the
  // destructor does not close the number again.
  m_fd = -1;
  if (::close(fd) != 0) ThrowOsError(errno);
}

void CFile::Abort() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void CFile::Flush() {
  if (m_fd < 0) ThrowOsError(EBADF);
  if (fsync(m_fd) != 0) ThrowOsError(errno);
}

ULONGLONG CFile::GetLength() const {
  struct stat st;
  if (m_fd < 0) ThrowOsError(EBADF);
  if (fstat(m_fd, &st) != 0) ThrowOsError(errno);
  return ULONGLONG(st.st_size);
}

ULONGLONG CFile::GetPosition() const {
  off_t pos = m_fd < 0 ? -1 : lseek(m_fd, 0, SEEK_CUR);
  if (pos < 0) ThrowOsError(m_fd < 0 ? EBADF : errno);
  return ULONGLONG(pos);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (m_fd < 0) ThrowOsError(EBADF);
  // Checked before kWhence is indexed, so nFrom may only be 0 to 2.
  if (nFrom > end) ThrowOsError(EINVAL);
  off_t pos = lseek(m_fd, off_t(lOff), kWhence[nFrom]);
  if (pos < 0) ThrowOsError(errno);
  return ULONGLONG(pos);
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (m_fd < 0) ThrowOsError(EBADF);
  UINT done = 0;
  // Retries reads cut off by a signal and stops at 0 bytes, so a short count means the end of the
  // file.
  while (done < nCount) {
    ssize_t n = ::read(m_fd, static_cast<char*>(lpBuf) + done, nCount - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowOsError(errno);
    if (n == 0) break;
    done += UINT(n);
  }
  return done;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (m_fd < 0) ThrowOsError(EBADF);
  UINT done = 0;
  while (done < nCount) {
    ssize_t n = ::write(m_fd, static_cast<const char*>(lpBuf) + done, nCount - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowOsError(errno);
    // A write that takes no bytes would loop forever, so it is reported as ENOSPC.
    if (n == 0) ThrowOsError(ENOSPC);
    done += UINT(n);
  }
}

CString CFile::GetFileName() const {
  // Each ReverseFind gives -1 when the character is absent, so a bare name yields Mid(0), the
  // whole name. Example: "C:\a\b.txt" has its last separator at 4 and gives "b.txt".
  int last = std::max({m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'),
                       m_strFileName.ReverseFind(':')});
  return m_strFileName.Mid(last + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // dot > 0 keeps a name that starts with its only dot, such as ".cfg", whole.
  return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus) {
  std::string os = mfc::OsFileName(lpszFileName);
  struct stat st;
  if (stat(os.c_str(), &st) != 0) return FALSE;
  rStatus.m_ctime = BirthTime(os, st);
  rStatus.m_mtime = CTime(st.st_mtime);
  rStatus.m_atime = CTime(st.st_atime);
  rStatus.m_size = S_ISDIR(st.st_mode) ? 0 : ULONGLONG(st.st_size);  // a folder has no size of its own
  // The file is readOnly when its owner write bit is clear.
  rStatus.m_attribute = BYTE((S_ISDIR(st.st_mode) ? directory : normal) | ((st.st_mode & S_IWUSR) ? 0 : readOnly));
  // Truncated to fit the buffer; a null name gives an empty one.
  snprintf(rStatus.m_szFullName, sizeof rStatus.m_szFullName, "%s", lpszFileName ? lpszFileName : "");
  return TRUE;
}

void CFile::Remove(LPCTSTR lpszFileName) {
  if (unlink(mfc::OsFileName(lpszFileName).c_str()) != 0) CFileException::ThrowOsError(errno, lpszFileName);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
  if (rename(mfc::OsFileName(lpszOldName).c_str(), mfc::OsFileName(lpszNewName).c_str()) != 0)
    CFileException::ThrowOsError(errno, lpszOldName);
}
