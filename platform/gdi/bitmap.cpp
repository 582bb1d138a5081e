/*
 * Bitmap wraps a QImage that is always null or RGB32, guarded by mutex_. Constructors and SetImage
 * convert their input through Rgb32, and NewImage allocates new pixels within a size bound. Every
 * method locks only for its own access to image_. changed_ is called with the affected rectangle
 * after the lock is released. Whole images are handed out as shared QImages and are copied only
 * when written.
 */
#include "platform/gdi/bitmap.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "platform/gdi/colour.h"

namespace gdi {
namespace {

QImage Rgb32(const QImage& image) {
  // A null or already RGB32 image is returned as it is, sharing its data.
  if (image.isNull() || image.format() == QImage::Format_RGB32) return image;
  // Straight conversion keeps the colour bytes of every pixel whatever its
  // alpha (ARGB32 to RGB32 only sets the fourth byte).
  QImage straight = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32) : image;
  return straight.convertToFormat(QImage::Format_RGB32);
}

// Far beyond the system's largest pictures (a 3840 x 2160 page, the
// 100 x 105000 strip); larger requests are refused rather than left to
// exhaust memory.
constexpr int64_t kMaxPixels = int64_t(1) << 27;

QImage NewImage(int width, int height, COLORREF fill) {
  // The product is computed in 64 bits so large dimensions cannot overflow int. The limit is 2^27
  // = 134,217,728 pixels, or 512 MiB at 4 bytes each.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return QImage();
  QImage image(width, height, QImage::Format_RGB32);
  // A failed allocation leaves the image null, and callers test for that.
  if (!image.isNull()) image.fill(ToPixel(fill));
  return image;
}

}  // namespace

Bitmap::Bitmap(int width, int height) : image_(NewImage(width, height, RGB(0, 0, 0))) {}

Bitmap::Bitmap(const QImage& image) : image_(Rgb32(image)) {}

// The source is locked while image_ is read. This bitmap gets a fresh mutex and no change handler.
Bitmap::Bitmap(const Bitmap& other) : Surface() {
  std::lock_guard<std::mutex> lock(other.mutex_);
  image_ = other.image_;
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this == &other) return *this;
  // The source is read under its own lock before this one is taken, so two bitmaps assigned to
  // each other never hold both locks at once.
  QImage copy = other.Image();
  std::lock_guard<std::mutex> lock(mutex_);
  image_ = copy;
  return *this;
}

int Bitmap::Width() const { return Size().width(); }
int Bitmap::Height() const { return Size().height(); }

QSize Bitmap::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return image_.isNull() ? QSize(0, 0) : image_.size();
}

bool Bitmap::SetSize(int width, int height, COLORREF fill) {
  if (width < 0 || height < 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (width == image_.width() && height == image_.height()) return true;
  if (width == 0 || height == 0) {
    image_ = QImage();
    return true;
  }
  QImage resized = NewImage(width, height, fill);
  if (resized.isNull()) return false;
  // The top-left overlap is kept. For example, 100x50 resized to 80x60 copies 50 rows of 320
  // bytes, and rows 50 to 59 keep the fill colour.
  const int rows = std::min(height, image_.height());
  const size_t bytes = size_t(std::min(width, image_.width())) * 4;
  for (int y = 0; y < rows; ++y) std::copy_n(image_.constScanLine(y), bytes, resized.scanLine(y));
  image_ = resized;
  return true;
}

void Bitmap::SetImage(const QImage& image) {
  // The conversion runs before the lock is taken, so the lock covers only the assignment.
  QImage converted = Rgb32(image);
  std::lock_guard<std::mutex> lock(mutex_);
  image_ = converted;
}

void Bitmap::CopyPixels(const Bitmap& from) {
  if (this == &from) return;
  const QImage source = from.Image();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // When the buffer is unshared and has the same layout, the bytes are copied into it. Otherwise
    // image_ shares the source's data.
    if (image_.isDetached() && image_.size() == source.size() && image_.format() == source.format() &&
        image_.bytesPerLine() == source.bytesPerLine())
      std::copy_n(source.constBits(), size_t(source.sizeInBytes()), image_.bits());
    else
      image_ = source;
  }
  // The handler runs outside the lock, so it may call back into this bitmap.
  if (changed_ && !source.isNull()) changed_(source.rect());
}

COLORREF Bitmap::GetPixel(int x, int y) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!image_.valid(x, y)) return CLR_INVALID;
  return FromPixel(reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]);
}

void Bitmap::SetPixel(int x, int y, COLORREF colour) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A write outside the image is dropped without notifying the handler.
    if (!image_.valid(x, y)) return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = ToPixel(colour);
  }
  if (changed_) changed_(QRect(x, y, 1, 1));
}

QImage Bitmap::Image() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return image_;
}

void Bitmap::SetChangeHandler(std::function<void(const QRect&)> handler) { changed_ = std::move(handler); }

void Bitmap::Draw(const std::function<QRect(QImage&)>& draw) {
  QRect changed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (image_.isNull()) return;
    // draw runs under the non-recursive lock, so it must not call this bitmap's methods. Its
    // returned rectangle is clipped to the image, and an empty result notifies nothing.
    changed = draw(image_) & image_.rect();
  }
  if (changed_ && !changed.isEmpty()) changed_(changed);
}

QImage Bitmap::Read(const QRect& area) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The whole picture is shared, not copied (a page drawn on the screen);
  // it is copied only if the bitmap changes while the reader holds it.
  if (area == image_.rect()) return image_;
  return image_.copy(area);
}

}  // namespace gdi
