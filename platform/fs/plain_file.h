// Opening files to read them. A name may lead to a FIFO, whose open waits
// for a writer that may never come, to a device such as /dev/zero, which
// never ends, or to a file far larger than anything of its kind holds (a
// sparse one takes no disk). So every reader of the programs opens its
// files here: without waiting, and only a regular file (links followed) of
// at most the bytes that its kind can hold, which the reader gives.
// Paths are Linux paths (path.h maps Windows ones).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace plainfile {

// For a reader that takes a file piece by piece, as far as it asks.
constexpr uint64_t kAnySize = UINT64_MAX;

// The descriptor of the file at `path`, opened with `flags` (and `mode`
// when it is created), blocking as any, once it is found to be a regular
// file of at most maxBytes, or, opened only to be written, a device
// (/dev/null, /dev/full: nothing is read from it); -1 otherwise, with
// errno: what open(2) gives (ENXIO for a FIFO without a reader opened to be
// written), EISDIR for a folder, EACCES for any other kind of file, EFBIG
// for a larger one. An in-place rewrite of it that a crash cut short is
// finished first (rewrite.h).
int Open(const std::string& path, int flags, uint64_t maxBytes, mode_t mode = 0666);

// Whether an open file is a regular file of at most maxBytes (its size in
// *size); errno as for Open when it is not.
bool Check(int fd, uint64_t maxBytes, uint64_t* size = nullptr);

// Reads the whole of an open file from its start into memory that `into`
// gives for its size (null: none to be had); false when the file is no
// regular file of at most maxBytes, or ends before that size.
bool ReadAll(int fd, uint64_t maxBytes, const std::function<char*(size_t size)>& into);

// The whole of the file at `path` as ReadAll reads it, once it is opened
// as Open opens it, and not while another program overwrites it in place.
bool ReadWhole(const std::string& path, uint64_t maxBytes, const std::function<char*(size_t size)>& into);

}  // namespace plainfile
