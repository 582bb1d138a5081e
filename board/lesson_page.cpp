#include "board/lesson_page.h"

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"

Gdiplus::Status ReadLessonPage(const std::string& file, int width, int height, COLORREF background, QImage memory,
                               gdi::Bitmap* page) {
  if (memory.size() != QSize(width, height) || memory.format() != QImage::Format_RGB32 || !memory.isDetached())
    memory = QImage();
  Gdiplus::Image picture(file, &memory);
  const QImage& pixels = picture.Pixels();
  if (pixels.size() == QSize(width, height) && !pixels.hasAlphaChannel()) {
    page->SetImage(pixels);
    return Gdiplus::Ok;
  }
  // The plain page, in the memory given when there is some (a picture that
  // failed to decode there may have left anything in it).
  if (memory.isNull()) {
    *page = gdi::Bitmap();
    page->SetSize(width, height, background);
  } else {
    memory.fill(gdi::ToPixel(background));
    page->SetImage(memory);
    memory = QImage();  // the page's alone, so that drawing does not copy it
  }
  gdi::DC dc(page);
  Gdiplus::Graphics(&dc).DrawImage(&picture, 0, 0);
  return picture.GetLastStatus();
}
