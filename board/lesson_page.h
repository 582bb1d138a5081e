// A lesson page as the open makes it from the page's picture file: a page
// of the screen's size in the background colour with the picture drawn on
// it at its natural size. The open's workers call it: it touches no form.
#pragma once
#include <QImage>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/gdiplus/gdiplus.h"

// The page of width x height that the picture in `file` makes, in *page.
// An opaque picture of the page's size is the page itself; any other is
// drawn on the background. A picture that is missing or does not decode
// completely leaves the plain page. `memory` is the pixels of the page this
// one replaces (null when there is none): a picture of the page's size is
// decoded into them and any other page is made in them, so that opening
// onto pages of this size takes no new memory. Pixels that something else
// still shares are left alone. Returns the picture's status, Ok when it
// was drawn.
Gdiplus::Status ReadLessonPage(const std::string& file, int width, int height, COLORREF background, QImage memory,
                               gdi::Bitmap* page);
