#include "platform/gdiplus/picture_structure.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/bmp.h"

namespace Gdiplus {
namespace {

bool Fits(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width * height <= uint64_t(gdi::kMaxPicturePixels);
}

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16; }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

const uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A GIF colour table after a packed field that announces one.
size_t GifTable(uint8_t packed) { return packed & 0x80 ? size_t(3) << ((packed & 7) + 1) : 0; }

// A classic TIFF file's numbers, in the byte order its header gives.
class Tiff {
 public:
  Tiff(const uint8_t* bytes, size_t size) : p_(bytes), size_(size), little_(size >= 2 && bytes[0] == 'I') {}
  size_t Size() const { return size_; }
  uint32_t U16(size_t at) const { return little_ ? Le16(p_ + at) : uint32_t(p_[at]) << 8 | p_[at + 1]; }
  uint32_t U32(size_t at) const { return little_ ? Le32(p_ + at) : Be32(p_ + at); }

  // One directory entry (12 bytes at `at`): where its values lie, false when
  // they lie past the end.
  struct Entry {
    uint32_t tag = 0, type = 0, count = 0;
    size_t values = 0;  // offset of the first value
  };
  bool ReadEntry(size_t at, Entry* e) const {
    // Bytes of one value by type; a type not known here is skipped by
    // libtiff as well.
    static const uint8_t kBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    e->tag = U16(at), e->type = U16(at + 2), e->count = U32(at + 4);
    const uint64_t bytes = uint64_t(e->type < sizeof kBytes ? kBytes[e->type] : 0) * e->count;
    e->values = bytes <= 4 ? at + 8 : U32(at + 8);
    return e->values <= size_ && bytes <= size_ - e->values;
  }
  // Value i of a SHORT or LONG entry (0 for another type).
  uint32_t Value(const Entry& e, uint32_t i) const {
    if (e.type == 3) return U16(e.values + 2 * size_t(i));
    if (e.type == 4) return U32(e.values + 4 * size_t(i));
    return 0;
  }

 private:
  const uint8_t* p_;
  size_t size_;
  bool little_;
};

// A directory: its entries inside the file, the image's size within the
// bound and every strip or tile (offset and byte count) inside the file.
// *next is the next directory's offset.
bool TiffDirectoryIsWhole(const Tiff& t, size_t at, uint32_t* next) {
  if (at > t.Size() || t.Size() - at < 2) return false;
  const size_t count = t.U16(at);
  if ((t.Size() - at - 2) / 12 < count || t.Size() - at - 2 - 12 * count < 4) return false;
  Tiff::Entry width, height, offsets, lengths;
  for (size_t i = 0; i < count; ++i) {
    Tiff::Entry e;
    if (!t.ReadEntry(at + 2 + 12 * i, &e)) return false;
    switch (e.tag) {
      case 256: width = e; break;
      case 257: height = e; break;
      case 273: case 324: offsets = e; break;   // strip or tile offsets
      case 279: case 325: lengths = e; break;   // their byte counts
    }
  }
  *next = t.U32(at + 2 + 12 * count);
  if (width.count != 1 || height.count != 1 || !Fits(t.Value(width, 0), t.Value(height, 0))) return false;
  if (offsets.count == 0 || offsets.count != lengths.count || offsets.type < 3 || offsets.type > 4 ||
      lengths.type < 3 || lengths.type > 4)
    return false;
  for (uint32_t i = 0; i < offsets.count; ++i) {
    const uint32_t offset = t.Value(offsets, i), length = t.Value(lengths, i);
    if (offset > t.Size() || length > t.Size() - offset) return false;
  }
  return true;
}

}  // namespace

bool PngIsWhole(const uint8_t* p, size_t size) {
  if (size < sizeof kPngSignature || memcmp(p, kPngSignature, sizeof kPngSignature) != 0) return false;
  for (size_t at = sizeof kPngSignature; size - at >= 12;) {
    const uint32_t length = Be32(p + at);
    if (length > size - at - 12) return false;
    const uint8_t* type = p + at + 4;
    if (at == sizeof kPngSignature &&
        (memcmp(type, "IHDR", 4) != 0 || length != 13 || !Fits(Be32(type + 4), Be32(type + 8))))
      return false;
    if (memcmp(type, "IEND", 4) == 0) return true;
    at += 12 + size_t(length);
  }
  return false;
}

bool GifIsWhole(const uint8_t* p, size_t size) {
  if (size < 13 || (memcmp(p, "GIF87a", 6) != 0 && memcmp(p, "GIF89a", 6) != 0)) return false;
  const uint32_t screenWidth = Le16(p + 6), screenHeight = Le16(p + 8);
  if (uint64_t(screenWidth) * screenHeight > uint64_t(gdi::kMaxPicturePixels)) return false;
  size_t at = 13 + GifTable(p[10]);
  bool image = false;
  while (at < size) {
    switch (p[at]) {
      case 0x3B:  // trailer
        return image;
      case 0x21:  // extension: its label, then its sub-blocks
        at += 2;
        break;
      case 0x2C: {  // image: descriptor, colour table, LZW code size, sub-blocks
        if (size - at < 11) return false;
        const uint8_t* d = p + at + 1;
        if (!Fits(uint32_t(Le16(d)) + Le16(d + 4), uint32_t(Le16(d + 2)) + Le16(d + 6))) return false;
        at += 11 + GifTable(d[8]);
        image = true;
        break;
      }
      default:
        return false;
    }
    // Sub-blocks, each its length and its bytes, up to one of length 0.
    for (;;) {
      if (at >= size) return false;
      const uint8_t length = p[at++];
      if (length == 0) break;
      at += length;
    }
  }
  return false;
}

bool TiffIsWhole(const uint8_t* p, size_t size) {
  if (size < 8 || !(memcmp(p, "II*\0", 4) == 0 || memcmp(p, "MM\0*", 4) == 0)) return false;
  const Tiff t(p, size);
  std::vector<uint32_t> seen;
  for (uint32_t at = t.U32(4); at != 0;) {
    // A chain that comes back to a directory is no picture.
    if (std::find(seen.begin(), seen.end(), at) != seen.end() || seen.size() == 256) return false;
    seen.push_back(at);
    if (!TiffDirectoryIsWhole(t, at, &at)) return false;
  }
  return !seen.empty();
}

bool IcoIsWhole(const uint8_t* p, size_t size) {
  if (size < 6 || Le16(p) != 0 || (Le16(p + 2) != 1 && Le16(p + 2) != 2)) return false;
  const size_t count = Le16(p + 4);
  if (count == 0 || (size - 6) / 16 < count) return false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = p + 6 + 16 * i;
    const uint32_t bytes = Le32(entry + 8), offset = Le32(entry + 12);
    if (offset > size || bytes > size - offset) return false;
    const uint8_t* image = p + offset;
    if (bytes >= sizeof kPngSignature && memcmp(image, kPngSignature, sizeof kPngSignature) == 0) {
      if (!PngIsWhole(image, bytes)) return false;
      continue;
    }
    // A DIB whose height counts its rows and its mask's rows.
    if (bytes < 40) return false;
    const uint32_t header = Le32(image);
    const int64_t width = int32_t(Le32(image + 4)), height = int32_t(Le32(image + 8)) / 2;
    const int bits = Le16(image + 14);
    uint64_t colours = Le32(image + 32);
    if ((header != 40 && header != 108 && header != 124) || header > bytes || width <= 0 || height <= 0 ||
        !Fits(uint64_t(width), uint64_t(height)) || Le32(image + 16) != 0 || !(bits >= 1 && bits <= 32))
      return false;
    if (bits <= 8 && colours == 0) colours = uint64_t(1) << bits;
    const uint64_t need = header + colours * 4 + uint64_t(gdi::DibStride(width, bits) + gdi::DibStride(width, 1)) *
                                                      uint64_t(height);
    if (need > bytes) return false;
  }
  return true;
}

}  // namespace Gdiplus
