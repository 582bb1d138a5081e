/*
 * Implements the multimedia file I/O calls over a POSIX descriptor: opening, reading, writing,
 * seeking, buffer access, and RIFF chunk descent, ascent and creation. Each handle is an HMMIO__
 * holding a descriptor and an optional buffer window. Reads and writes pass through that window,
 * and it is written back with pwrite whenever it moves; an unbuffered handle reads and writes
 * directly at bufOffset. A handle can read an existing plain file or write a new one through
 * rewrite::Rewrite, which names the file only when mmioClose commits it. The chunk calls use
 * mmioRead, mmioWrite and mmioSeek, so they share one position with them.
 */
#include "platform/mm/mmio.h"

#include "platform/fs/path.h"
#include "platform/fs/plain_file.h"
#include "platform/fs/rewrite.h"

#include <algorithm>
#include <limits>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The I/O buffer mirrors the file from bufOffset: `valid` bytes hold the
// file's content (as changed here), `next` is the current position within.
// An unbuffered file is the same with a buffer of size 0.
struct HMMIO__ {
  // Comes from the Rewrite when creating, and mmioClose then commits instead of closing it;
  // otherwise it comes from plainfile::Open and is closed by mmioClose.
  int fd = -1;
  bool canRead = false;
  bool canWrite = false;
  std::string path;  // the name the file takes when closed
  // A created file, while written: it takes the name only when closed
  // complete (through links, as rewrite.h describes).
  std::unique_ptr<rewrite::Rewrite> out;
  // Backing store only when MMIO_ALLOCBUF allocated the buffer; mmioGetInfo reports MMIO_ALLOCBUF
  // exactly when this is non-empty.
  std::vector<char> own;
  // Points into `own`, into the caller's pchBuffer (which must then outlive the handle), or is
  // null with size 0 when unbuffered.
  char* buffer = nullptr;
  LONG size = 0;
  // For an unbuffered handle this is the file position itself, advanced by each read and write.
  int64_t bufOffset = 0;
  LONG next = 0;
  // Also the limit for seeking inside the buffer; writes raise it to `next` so that Flush covers
  // every written byte.
  LONG valid = 0;
  bool dirty = false;

  int64_t Position() const { return bufOffset + next; }

  // Loops until every byte is out and retries on EINTR; an error or a zero-byte write gives false,
  // possibly after part was written.
  bool WriteAt(const char* data, size_t count, int64_t at) {
    while (count > 0) {
      const ssize_t n = pwrite(fd, data, count, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      count -= size_t(n);
      at += n;
    }
    return true;
  }
  // Bytes read, up to `count`; -1 on an error.
  ssize_t ReadAt(char* data, size_t count, int64_t at) {
    size_t total = 0;
    while (total < count) {
      const ssize_t n = pread(fd, data + total, count - total, at + int64_t(total));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      total += size_t(n);
    }
    return ssize_t(total);
  }

  bool Flush() {
    if (!dirty) return true;
    // The whole valid range goes back, including bytes unchanged since Fill, which only rewrites
    // what the file already holds.
    if (!WriteAt(buffer, size_t(valid), bufOffset)) return false;
    dirty = false;
    return true;
  }
  // An empty buffer at file offset `at`.
  bool MoveTo(int64_t at) {
    // Flushing before bufOffset changes makes the changed bytes go to their old place; on failure
    // the window stays where it was.
    if (!Flush()) return false;
    bufOffset = at;
    next = valid = 0;
    return true;
  }
  bool Fill() {
    const ssize_t n = ReadAt(buffer, size_t(size), bufOffset);
    if (n < 0) return false;
    valid = LONG(n);
    return true;
  }
  int64_t FileSize() {
    struct stat st;
    const int64_t onDisk = fstat(fd, &st) == 0 ? st.st_size : 0;
    // Counts unflushed bytes. Example: 100 bytes on disk and a dirty window at 96 with 10 valid
    // gives 106. An fstat failure counts the disk as 0.
    return std::max(onDisk, dirty ? bufOffset + valid : 0);
  }
};

namespace {

constexpr DWORD kAccessMask = MMIO_WRITE | MMIO_READWRITE;

// Least significant byte first, so 0x12345678 is stored as 78 56 34 12.
void PutLE32(char* at, DWORD v) {
  for (int i = 0; i < 4; ++i) at[i] = char((v >> (8 * i)) & 0xFF);
}
DWORD GetLE32(const char* at) {
  DWORD v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | BYTE(at[i]);
  return v;
}

MMRESULT OpenError(int error) {
  switch (error) {
    case ENOENT:
      return MMIOERR_FILENOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return MMIOERR_ACCESSDENIED;
    default:
      return MMIOERR_CANNOTOPEN;
  }
}

// LONG is 32 bits: a place beyond it cannot be reached, not even wrapped
// round (a chunk size near 4 GiB would lead back onto its own header).
constexpr int64_t kLongMax = std::numeric_limits<LONG>::max();

// Rejects targets outside 0..LONG max before narrowing, and succeeds only when mmioSeek lands
// exactly there.
bool SeekTo(HMMIO h, int64_t at) {
  return at >= 0 && at <= kLongMax && mmioSeek(h, LONG(at), SEEK_SET) == LONG(at);
}

// Publishes the window into MMIOINFO: pchEndRead is the end of the valid bytes, and MMIO_DIRTY is
// the only caller flag changed.
void ShowBuffer(const HMMIO__& f, MMIOINFO* info) {
  info->cchBuffer = f.size;
  info->pchBuffer = f.buffer;
  info->pchNext = f.buffer + f.next;
  info->pchEndRead = f.buffer + f.valid;
  info->pchEndWrite = f.buffer + f.size;
  info->lBufOffset = LONG(f.bufOffset);
  info->lDiskOffset = LONG(f.bufOffset + f.valid);
  info->dwFlags = (info->dwFlags & ~DWORD(MMIO_DIRTY)) | (f.dirty ? DWORD(MMIO_DIRTY) : 0);
}

}  // namespace

HMMIO mmioOpen(LPCSTR name, LPMMIOINFO info, DWORD flags) {
  auto fail = [info](MMRESULT error) -> HMMIO {
    if (info) info->wErrorRet = error;
    return nullptr;
  };
  if (!name || !*name) return fail(MMIOERR_CANNOTOPEN);
  // Custom I/O procedures are refused.
  if (info && (info->pIOProc || info->fccIOProc)) return fail(MMSYSERR_NOTSUPPORTED);
  const DWORD access = flags & kAccessMask;
  const bool create = flags & MMIO_CREATE;
  // Reading an existing file, or writing a new one: nothing else is needed.
  if (access == MMIO_READ ? create : !create) return fail(MMSYSERR_NOTSUPPORTED);

  auto f = std::make_unique<HMMIO__>();
  f->path = winpath::ToLinux(name);
  if (create) {
    f->out = std::make_unique<rewrite::Rewrite>(f->path);
    // errno is saved right after the Rewrite constructor, before anything else can change it.
    const int error = errno;
    // ENOENT while creating is reported as a missing path rather than a missing file.
    if (!f->out->IsOpen()) return fail(error == ENOENT ? MMIOERR_PATHNOTFOUND : OpenError(error));
    f->fd = f->out->fd();
    f->canRead = access == MMIO_READWRITE;
    f->canWrite = true;
  } else {
    // A plain file only, read piece by piece as far as the reader asks.
    f->fd = plainfile::Open(f->path, O_RDONLY, plainfile::kAnySize);
    if (f->fd < 0) return fail(OpenError(errno));
    f->canRead = true;
  }

  // A caller buffer takes precedence over MMIO_ALLOCBUF; with neither, size stays 0 and the handle
  // is unbuffered.
  if (info && info->pchBuffer && info->cchBuffer > 0) {
    f->buffer = info->pchBuffer;
    f->size = info->cchBuffer;
  } else if (flags & MMIO_ALLOCBUF) {
    const LONG size = info && info->cchBuffer > 0 ? info->cchBuffer : LONG(MMIO_DEFAULTBUFFER);
    try {
      f->own.resize(size_t(size));
    } catch (const std::bad_alloc&) {
      // A Rewrite's descriptor is left to the Rewrite as `f` is destroyed; only a plain descriptor
      // is closed here.
      if (!f->out) close(f->fd);
      return fail(MMIOERR_OUTOFMEMORY);
    }
    f->buffer = f->own.data();
    f->size = size;
  }
  // From here the caller owns the handle, and only mmioClose frees it.
  HMMIO h = f.release();
  if (info) {
    info->wErrorRet = 0;
    info->hmmio = h;
  }
  return h;
}

MMRESULT mmioClose(HMMIO h, UINT) {
  if (!h) return MMSYSERR_INVALHANDLE;
  MMRESULT result = MMSYSERR_NOERROR;
  // Commit is attempted only when this flush succeeded; the handle is deleted on every path.
  if (!h->Flush()) result = MMIOERR_CANNOTWRITE;
  if (h->out) {
    if (result == MMSYSERR_NOERROR && !h->out->Commit()) result = MMIOERR_CANNOTWRITE;
  } else if (close(h->fd) != 0 && result == MMSYSERR_NOERROR) {
    result = MMIOERR_CANNOTCLOSE;
  }
  delete h;
  return result;
}

LONG mmioRead(HMMIO h, HPSTR data, LONG count) {
  if (!h || count < 0 || (!data && count > 0) || !h->canRead) return -1;
  // Unbuffered: reads straight from the file at bufOffset.
  if (h->size == 0) {
    const ssize_t n = h->ReadAt(data, size_t(count), h->bufOffset);
    if (n > 0) h->bufOffset += n;
    return LONG(n);
  }
  LONG total = 0;
  while (total < count) {
    // The window is used up: move it to the current position (flushing if dirty) and refill. A
    // fully read 8192-byte window at 0 becomes one at 8192.
    if (h->next == h->valid) {
      if (!h->MoveTo(h->Position()) || !h->Fill()) return -1;
      // At end of file the bytes gathered so far are returned.
      if (h->valid == 0) break;  // end of file
    }
    const LONG n = std::min(count - total, h->valid - h->next);
    memcpy(data + total, h->buffer + h->next, size_t(n));
    h->next += n;
    total += n;
  }
  // A failure after some bytes were copied still returns -1.
  return total;
}

LONG mmioWrite(HMMIO h, const char* data, LONG count) {
  if (!h || count < 0 || (!data && count > 0) || !h->canWrite) return -1;
  if (h->size == 0) {
    if (!h->WriteAt(data, size_t(count), h->bufOffset)) return -1;
    h->bufOffset += count;
    return count;
  }
  LONG total = 0;
  while (total < count) {
    // A new window is started only when `next` reaches size. File bytes are not read in first, so
    // an empty window counts only what is written.
    if (h->next == h->size && !h->MoveTo(h->Position())) return -1;
    const LONG n = std::min(count - total, h->size - h->next);
    memcpy(h->buffer + h->next, data + total, size_t(n));
    h->next += n;
    // Writing inside bytes already read leaves valid unchanged.
    h->valid = std::max(h->valid, h->next);
    h->dirty = true;
    total += n;
  }
  return total;
}

LONG mmioSeek(HMMIO h, LONG offset, int origin) {
  if (!h) return -1;
  int64_t base;
  switch (origin) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = h->Position();
      break;
    case SEEK_END:
      // The size includes bytes still waiting in a dirty buffer.
      base = h->FileSize();
      break;
    default:
      return -1;
  }
  const int64_t at = base + offset;
  if (at < 0 || at > kLongMax) return -1;
  // A target from bufOffset up to and including bufOffset+valid only moves `next`, keeping the
  // buffer and its dirty state. Example: bufOffset 4096, valid 100, target 4150 gives next 54. Any
  // other target flushes and empties the window.
  if (at >= h->bufOffset && at <= h->bufOffset + h->valid && h->size > 0)
    h->next = LONG(at - h->bufOffset);
  else if (!h->MoveTo(at))
    return -1;
  return LONG(at);
}

MMRESULT mmioGetInfo(HMMIO h, LPMMIOINFO info, UINT) {
  if (!h) return MMSYSERR_INVALHANDLE;
  if (!info) return MMSYSERR_INVALPARAM;
  // Fields not set below stay zero.
  memset(info, 0, sizeof *info);
  const DWORD access = h->canWrite ? (h->canRead ? DWORD(MMIO_READWRITE) : DWORD(MMIO_WRITE)) : DWORD(MMIO_READ);
  info->dwFlags = access | (h->own.empty() ? 0 : DWORD(MMIO_ALLOCBUF));
  info->hmmio = h;
  ShowBuffer(*h, info);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO h, const MMIOINFO* info, UINT) {
  if (!h) return MMSYSERR_INVALHANDLE;
  // Only pchNext, which may equal the buffer's end, and MMIO_DIRTY are taken back; other fields
  // are ignored.
  if (!info || info->pchNext < h->buffer || info->pchNext > h->buffer + h->size) return MMSYSERR_INVALPARAM;
  h->next = LONG(info->pchNext - h->buffer);
  if (info->dwFlags & MMIO_DIRTY) {
    if (!h->canWrite) return MMSYSERR_INVALPARAM;
    h->dirty = true;
    h->valid = std::max(h->valid, h->next);
  }
  return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO h, LPMMIOINFO info, UINT flags) {
  if (!h) return MMSYSERR_INVALHANDLE;
  if (h->size == 0) return MMIOERR_UNBUFFERED;
  if (info)
    if (MMRESULT r = mmioSetInfo(h, info, 0)) return r;
  const bool reading = (flags & kAccessMask) == MMIO_READ;
  if (reading && !h->canRead) return MMIOERR_CANNOTREAD;
  // The window moves to the current position, flushing first. When reading it is refilled; when
  // writing it starts empty there.
  if (!h->MoveTo(h->Position())) return MMIOERR_CANNOTWRITE;
  if (reading && !h->Fill()) return MMIOERR_CANNOTREAD;
  if (info) ShowBuffer(*h, info);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioDescend(HMMIO h, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags) {
  if (!h) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  // End of the parent's data; with no parent the search is bounded only by the file.
  const int64_t end = parent ? int64_t(parent->dwDataOffset) + parent->cksize : INT64_MAX;
  for (;;) {
    const int64_t at = h->Position();
    char head[12];
    if (at + 8 > end || mmioRead(h, head, 8) != 8) return MMIOERR_CHUNKNOTFOUND;
    // dwDataOffset follows the 8-byte id and size; for RIFF and LIST the form type is the first 4
    // data bytes. On a match the position is just past the 8 or 12 header bytes.
    MMCKINFO found{GetLE32(head), GetLE32(head + 4), 0, DWORD(at + 8), 0};
    const bool hasType = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
    if (hasType) {
      if (at + 12 > end || mmioRead(h, head + 8, 4) != 4) return MMIOERR_CHUNKNOTFOUND;
      found.fccType = GetLE32(head + 8);
    }
    bool match;
    if (flags & MMIO_FINDCHUNK)
      match = found.ckid == chunk->ckid;
    else if (flags & MMIO_FINDRIFF)
      match = found.ckid == FOURCC_RIFF && found.fccType == chunk->fccType;
    else if (flags & MMIO_FINDLIST)
      match = found.ckid == FOURCC_LIST && found.fccType == chunk->fccType;
    else
      match = true;
    if (match) {
      *chunk = found;
      return MMSYSERR_NOERROR;
    }
    // Skips data plus pad byte: data at 20 with cksize 5 gives 26.
    const int64_t after = int64_t(found.dwDataOffset) + found.cksize + (found.cksize & 1);
    if (after > end || !SeekTo(h, after)) return MMIOERR_CHUNKNOTFOUND;
  }
}

MMRESULT mmioAscend(HMMIO h, LPMMCKINFO chunk, UINT) {
  if (!h) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  if (chunk->dwFlags & MMIO_DIRTY) {
    const int64_t end = h->Position();
    // dwDataOffset below 4 would put the size field before the start of the file.
    if (chunk->dwDataOffset < 4 || end < chunk->dwDataOffset || end - chunk->dwDataOffset > UINT32_MAX)
      return MMIOERR_CANNOTSEEK;
    // Example: data at 12 and position 19 give size 7. The pad byte then goes at 19, the size
    // field at 8 is rewritten, and the pad is not counted in the size.
    const DWORD size = DWORD(end - chunk->dwDataOffset);
    if (size & 1) {
      const char pad = 0;
      if (mmioWrite(h, &pad, 1) != 1) return MMIOERR_CANNOTWRITE;
    }
    if (size != chunk->cksize) {
      char bytes[4];
      PutLE32(bytes, size);
      if (!SeekTo(h, chunk->dwDataOffset - 4)) return MMIOERR_CANNOTSEEK;
      if (mmioWrite(h, bytes, 4) != 4) return MMIOERR_CANNOTWRITE;
      chunk->cksize = size;
    }
    chunk->dwFlags &= ~DWORD(MMIO_DIRTY);
  }
  // With the numbers above, 12 + 7 + 1 = 20.
  const int64_t after = int64_t(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
  return SeekTo(h, after) ? MMRESULT(MMSYSERR_NOERROR) : MMRESULT(MMIOERR_CANNOTSEEK);
}

MMRESULT mmioCreateChunk(HMMIO h, LPMMCKINFO chunk, UINT flags) {
  if (!h) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  if (flags & MMIO_CREATERIFF) chunk->ckid = FOURCC_RIFF;
  // If both flags are given, LIST wins.
  if (flags & MMIO_CREATELIST) chunk->ckid = FOURCC_LIST;
  const bool hasType = chunk->ckid == FOURCC_RIFF || chunk->ckid == FOURCC_LIST;
  const int64_t at = h->Position();
  // dwDataOffset must fit in a DWORD.
  if (at + 8 > UINT32_MAX) return MMIOERR_CANNOTSEEK;
  char head[12];
  PutLE32(head, chunk->ckid);
  PutLE32(head + 4, chunk->cksize);
  // The form type is always filled in but written only for RIFF and LIST.
  PutLE32(head + 8, chunk->fccType);
  const LONG length = hasType ? 12 : 8;  // with the form type
  if (mmioWrite(h, head, length) != length) return MMIOERR_CANNOTWRITE;
  chunk->dwDataOffset = DWORD(at + 8);
  // Marks the chunk so that mmioAscend writes its true size over the cksize given here.
  chunk->dwFlags = MMIO_DIRTY;
  return MMSYSERR_NOERROR;
}
