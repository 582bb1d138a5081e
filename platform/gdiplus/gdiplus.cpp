#include "platform/gdiplus/gdiplus.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "platform/fs/files.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/jpeg.h"
#include "platform/gdiplus/picture_structure.h"

#include <cstring>
#include <string_view>

namespace Gdiplus {

using namespace std::string_view_literals;

Image::Image(const std::string& fileName) : Image(fileName, nullptr) {}

Image::Image(const std::string& fileName, QImage* memory) {
  const std::optional<std::string> bytes = ReadWholeFile(fileName, gdi::kMaxPictureFileBytes);
  if (!bytes) {
    status_ = FileExists(fileName) ? UnknownImageFormat : FileNotFound;
    return;
  }
  Decode(bytes->data(), bytes->size(), memory);
}

Image::Image(const void* data, size_t size) {
  Decode(static_cast<const char*>(data), data ? size : 0, nullptr);
}

namespace {

constexpr qsizetype kMaxPictureBytes = qsizetype(gdi::kMaxPicturePixels) * 4;

// Qt's reader of `format`, told the bound on pixels. It decodes into
// *memory when that has the picture's size and format, or, with a fill of
// 0 to 255, into new memory of the picture's size whose bytes all hold it.
QImage ReadWithQt(const char* bytes, size_t size, const char* format, QImage* memory, int fill = -1) {
  QByteArray data = QByteArray::fromRawData(bytes, qsizetype(size));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, format);
  reader.setAllocationLimit(int(kMaxPictureBytes / (1024 * 1024)) + 1);
  // The pixels as stored, not turned by an orientation tag.
  reader.setAutoTransform(false);
  QImage read;
  QImage* into = &read;
  if (memory && !memory->isNull() && reader.size() == memory->size() && reader.imageFormat() == memory->format()) {
    into = memory;
  } else if (fill >= 0) {
    // Memory given to the reader is not held to its bound.
    if (qint64(reader.size().width()) * reader.size().height() > gdi::kMaxPicturePixels) return QImage();
    read = QImage(reader.size(), reader.imageFormat());
    if (read.isNull() || read.sizeInBytes() > kMaxPictureBytes) return QImage();
    memset(read.bits(), fill, size_t(read.sizeInBytes()));
  }
  // A reader that fails may still leave an image of the full size, with
  // whatever the memory held where the data ended.
  return reader.read(into) ? *into : QImage();
}

// Qt's TIFF reader takes the rows libtiff gives for whole rows even when a
// damaged file makes them shorter, leaving the rest as the memory was: a
// TIFF is read twice, into memory of all 0 bits and of all 1 bits, and
// taken only when every pixel came out the same.
QImage ReadEveryPixelWithQt(const char* bytes, size_t size, const char* format) {
  const QImage zeros = ReadWithQt(bytes, size, format, nullptr, 0x00);
  return !zeros.isNull() && zeros == ReadWithQt(bytes, size, format, nullptr, 0xFF) ? zeros : QImage();
}

// The formats read, by their first bytes: JPEG and BMP by the gdi
// facility's strict readers, the others by Qt's once their structure is
// found whole (picture_structure.h). Any other file is no picture here, as
// for GDI+ (which reads metafiles too, and nothing that Qt alone knows).
const struct Format {
  std::string_view magic;
  bool (*read)(const void* data, size_t size, gdi::Bitmap* out);  // or:
  bool (*whole)(const uint8_t* bytes, size_t size);
  const char* qtFormat;
  bool readTwice;  // ReadEveryPixelWithQt
} kFormats[] = {
    {"\xFF\xD8"sv, gdi::DecodeJpeg, nullptr, nullptr, false},
    {"BM"sv, gdi::ReadBmp, nullptr, nullptr, false},
    {"\x89PNG\r\n\x1A\n"sv, nullptr, PngIsWhole, "png", false},
    {"GIF8"sv, nullptr, GifIsWhole, "gif", false},
    {"II*\0"sv, nullptr, TiffIsWhole, "tiff", true},
    {"MM\0*"sv, nullptr, TiffIsWhole, "tiff", true},
    {"\0\0\1\0"sv, nullptr, IcoIsWhole, "ico", false},
    {"\0\0\2\0"sv, nullptr, IcoIsWhole, "ico", false},
};

// The picture, or a null image when it is of no format read here or does
// not decode completely.
QImage Decoded(const char* bytes, size_t size, QImage* memory) {
  for (const Format& f : kFormats) {
    if (size < f.magic.size() || memcmp(bytes, f.magic.data(), f.magic.size()) != 0) continue;
    if (f.read) {
      gdi::Bitmap decoded;
      return f.read(bytes, size, &decoded) ? decoded.Image() : QImage();
    }
    if (!f.whole(reinterpret_cast<const uint8_t*>(bytes), size)) return QImage();
    return f.readTwice ? ReadEveryPixelWithQt(bytes, size, f.qtFormat) : ReadWithQt(bytes, size, f.qtFormat, memory);
  }
  return QImage();
}

}  // namespace

void Image::Decode(const char* bytes, size_t size, QImage* memory) {
  QImage read = Decoded(bytes, size, memory);
  if (read.isNull()) {
    status_ = UnknownImageFormat;
    return;
  }
  // Only a picture with alpha is converted, to what drawing it takes; an
  // opaque one keeps its RGB32 pixels, which are the same bytes.
  if (read.hasAlphaChannel())
    pixels_ = std::move(read).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  else if (read.format() != QImage::Format_RGB32)
    pixels_ = std::move(read).convertToFormat(QImage::Format_RGB32);
  else
    pixels_ = std::move(read);
  if (pixels_.isNull()) status_ = OutOfMemory;
}

Status Graphics::DrawImage(Image* image, int x, int y) {
  if (!image || image->Pixels().isNull() || !dc_ || !dc_->GetSurface()) return InvalidParameter;
  gdi::Region clip;
  const bool clipped = dc_->GetClipRgn(&clip);
  const QImage& pixels = image->Pixels();
  const QRect placed(x, y, pixels.width(), pixels.height());
  dc_->GetSurface()->Draw([&](QImage& target) {
    QRect changed = placed & target.rect();
    if (clipped) changed &= clip.Pixels().boundingRect();
    if (changed.isEmpty()) return QRect();
    QPainter painter(&target);
    if (clipped) painter.setClipRegion(clip.Pixels());
    painter.drawImage(placed.topLeft(), pixels);
    return changed;
  });
  return Ok;
}

}  // namespace Gdiplus
