// Whole-file reads and writes for the picture files (paths are local file
// system paths; the caller maps the system's Windows paths).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/windef.h"

namespace gdi {

// The whole of a plain file of at most maxBytes (platform/fs/plain_file.h);
// false, with *out untouched, when it is missing, no plain file, larger or
// cannot be read.
bool ReadFileBytes(const std::string& path, uint64_t maxBytes, std::vector<BYTE>* out);
// Replaces the file whole, as platform/fs/rewrite.h describes: a failure
// leaves any old file whole, links are kept.
bool WriteFileBytes(const std::string& path, const std::vector<BYTE>& bytes);
// The same for a file made piece by piece: `next` fills up to `capacity`
// bytes of `buffer` and tells how many it wrote, 0 at the end, -1 for a
// failure (the old file is then left as it was).
bool WriteFileBytes(const std::string& path, const std::function<long(BYTE* buffer, size_t capacity)>& next);

}  // namespace gdi
