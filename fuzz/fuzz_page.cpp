// Arbitrary bytes as a lesson page's picture file, made into a page as the
// lesson open makes it (decoded, drawn on the background at its natural
// size). The page always has the page's size; a picture refused leaves it
// all background; one read shows its own pixels where it lies (opaque) and
// the background beyond; the file and the same bytes in memory give the
// same picture; and a page made in the memory of another page is the same
// as one made afresh, nothing of the other left in it.
#include <QImage>

#include "board/lesson_page.h"
#include "fuzz_input.h"
#include "platform/gdi/colour.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr COLORREF kBackground = RGB(40, 90, 140);
// Pages made twice (afresh and in old memory) only up to this many pixels
// of picture, so that a picture of the largest size read stays within the
// time one input may take.
constexpr int64_t kTwiceUpTo = int64_t(1) << 20;

bool IsBackground(const QImage& page, int x, int y) { return page.pixel(x, y) == gdi::ToPixel(kBackground); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFiles files;
  const std::string file = files.Write("page.pte", data, size);
  gdi::Bitmap fresh;
  const Gdiplus::Status status = ReadLessonPage(file, kWidth, kHeight, kBackground, QImage(), &fresh);
  FUZZ_CHECK(fresh.Width() == kWidth && fresh.Height() == kHeight);
  const QImage page = fresh.Image();

  const Gdiplus::Image picture(data, size);
  FUZZ_CHECK((status == Gdiplus::Ok) == (picture.GetLastStatus() == Gdiplus::Ok));
  const QImage& pixels = picture.Pixels();
  FUZZ_CHECK(status != Gdiplus::Ok || (!pixels.isNull() && int64_t(pixels.width()) * pixels.height() <=
                                                               gdi::kMaxPicturePixels));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool covered = status == Gdiplus::Ok && x < pixels.width() && y < pixels.height();
      if (!covered)
        FUZZ_CHECK(IsBackground(page, x, y));
      else if (!pixels.hasAlphaChannel())
        FUZZ_CHECK(page.pixel(x, y) == pixels.pixel(x, y));
    }

  if (status != Gdiplus::Ok || int64_t(pixels.width()) * pixels.height() <= kTwiceUpTo) {
    QImage old(kWidth, kHeight, QImage::Format_RGB32);
    old.fill(qRgb(1, 2, 3));
    gdi::Bitmap reused;
    FUZZ_CHECK(ReadLessonPage(file, kWidth, kHeight, kBackground, std::move(old), &reused) == status);
    FUZZ_CHECK(reused.Image() == page);
  }
  return 0;
}
