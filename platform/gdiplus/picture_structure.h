// The structure of the picture files that Qt's readers decode here (PNG,
// GIF, TIFF, icons), walked before a reader sees them. Those readers take a
// file cut short for a whole one and fill the rest, and they trust the
// lengths a file claims: a PNG chunk saying 1 GB makes libpng try to read
// 1 GB. So a file is decoded only when every part it names lies inside it,
// it reaches its end mark, and its pixels stay within
// gdi::kMaxPicturePixels. Each walk reads nothing but the bytes it is given.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Gdiplus {

// Signature, then chunks (length, type, data, CRC), IHDR first, up to a
// complete IEND; what follows IEND is not read.
bool PngIsWhole(const uint8_t* bytes, size_t size);
// Header, screen and colour table, then extensions and images, each a
// chain of sub-blocks, up to the trailer; at least one image.
bool GifIsWhole(const uint8_t* bytes, size_t size);
// Every directory of the chain, the values its entries keep elsewhere, and
// the strips or tiles of each image.
bool TiffIsWhole(const uint8_t* bytes, size_t size);
// An icon or cursor directory and every image it names: a PNG (as above)
// or a DIB with its colours, rows and mask.
bool IcoIsWhole(const uint8_t* bytes, size_t size);

}  // namespace Gdiplus
