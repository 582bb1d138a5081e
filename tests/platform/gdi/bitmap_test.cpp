/*
 * Exercises gdi::Bitmap, a pixel grid whose pixels are read and written as COLORREF values and
 * exposed as a QImage. The tests cover out-of-range coordinates, resizing, how copies and
 * CopyPixels share or separate pixel memory, dropping alpha from a source image, very large sizes,
 * the change handler that drawing reports to, and one bitmap used from two threads. Drawing goes
 * through gdi::DC objects bound to a bitmap pointer, and the results are checked through GetPixel.
 */
#include "platform/gdi/bitmap.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/gdi/dc.h"
#include "pixels.h"

using gdi::Bitmap;
using gdi_test::Filled;

TEST(Bitmap, NewBitmapIsBlackAndPixelsAreColorrefs) {
  Bitmap b(4, 3);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.GetPixel(3, 2), RGB(0, 0, 0));
  b.SetPixel(1, 2, RGB(0x11, 0x22, 0x33));
  // GetPixel returns exactly the packed value that was set, with red in the low byte.
  EXPECT_EQ(b.GetPixel(1, 2), COLORREF(0x332211));
  // $BBGGRR lands as red 0x11, green 0x22, blue 0x33 in the image.
  const QRgb p = b.Image().pixel(1, 2);
  EXPECT_EQ(qRed(p), 0x11);
  EXPECT_EQ(qGreen(p), 0x22);
  EXPECT_EQ(qBlue(p), 0x33);
}

TEST(Bitmap, OutsidePixelsAreInvalidAndIgnored) {
  Bitmap b = Filled(3, 3, RGB(9, 9, 9));
  // Each pair lies just past one edge, and the last pair uses the int limits to test the bounds
  // check at its extremes.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {INT32_MIN, INT32_MAX}}) {
    EXPECT_EQ(b.GetPixel(x, y), CLR_INVALID);
    b.SetPixel(x, y, RGB(1, 1, 1));
  }
  // All nine pixels still hold the fill, so none of the outside SetPixel calls wrote anything.
  EXPECT_EQ(gdi_test::PixelsOf(b, RGB(9, 9, 9)).size(), 9u);
  Bitmap empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetPixel(0, 0), CLR_INVALID);
}

TEST(Bitmap, SetSizeKeepsTheOverlapAndFillsTheRest) {
  Bitmap b = Filled(4, 4, RGB(10, 20, 30));
  b.SetPixel(3, 3, RGB(1, 2, 3));
  ASSERT_TRUE(b.SetSize(6, 2, RGB(255, 255, 255)));
  EXPECT_EQ(b.Width(), 6);
  EXPECT_EQ(b.Height(), 2);
  // (3,1) lies in the old 4x4 area and keeps its colour, while (4,0) is a new column and takes the
  // fill given; (3,3) is cut off by the new height of 2.
  EXPECT_EQ(b.GetPixel(3, 1), RGB(10, 20, 30));
  EXPECT_EQ(b.GetPixel(4, 0), RGB(255, 255, 255));
  // Without a fill colour, the new rows come in black.
  ASSERT_TRUE(b.SetSize(6, 5));
  EXPECT_EQ(b.GetPixel(0, 4), RGB(0, 0, 0));
  // A refused size leaves the bitmap unchanged, as the width check below confirms.
  EXPECT_FALSE(b.SetSize(-1, 5));
  EXPECT_FALSE(b.SetSize(100000, 100000));  // 40 GB: refused, not attempted
  EXPECT_EQ(b.Width(), 6);
  // An impossible size given to the constructor yields an empty bitmap instead of an error.
  EXPECT_TRUE(Bitmap(INT32_MAX, INT32_MAX).IsEmpty());
  ASSERT_TRUE(b.SetSize(0, 5));
  EXPECT_TRUE(b.IsEmpty());
}

TEST(Bitmap, CopiesAreIndependent) {
  Bitmap a = Filled(5, 5, RGB(1, 1, 1));
  Bitmap b = a;
  Bitmap c;
  c = a;
  // Drawing on b through a DC must reach neither a nor c.
  gdi::DC dc(&b);
  dc.FillRect(RECT{0, 0, 5, 5}, gdi::SolidBrush(RGB(2, 2, 2)));
  c.SetPixel(0, 0, RGB(3, 3, 3));
  EXPECT_EQ(a.GetPixel(0, 0), RGB(1, 1, 1));
  EXPECT_EQ(a.GetPixel(4, 4), RGB(1, 1, 1));
  EXPECT_EQ(b.GetPixel(0, 0), RGB(2, 2, 2));
  EXPECT_EQ(c.GetPixel(0, 0), RGB(3, 3, 3));
  // Assigning back restores the old picture (the page backup pattern).
  b = a;
  EXPECT_EQ(b.GetPixel(4, 4), RGB(1, 1, 1));
}

TEST(Bitmap, CopiedPixelsGoIntoTheBitmapsOwnMemoryWhenNothingSharesIt) {
  Bitmap page = Filled(5, 4, RGB(1, 1, 1)), snapshot(5, 4);
  // The address is kept to confirm that CopyPixels writes into the existing memory rather than
  // replacing it.
  const uchar* own = snapshot.Image().constBits();
  snapshot.CopyPixels(page);
  page.SetPixel(0, 0, RGB(2, 2, 2));
  EXPECT_EQ(snapshot.GetPixel(0, 0), RGB(1, 1, 1));
  EXPECT_EQ(gdi_test::PixelsOf(snapshot, RGB(1, 1, 1)).size(), 20u);
  EXPECT_EQ(snapshot.Image().constBits(), own);
  // Memory shared with another bitmap, or of another size, is not written:
  // the pixels are shared and each side copies them when it changes.
  const Bitmap holder = snapshot;
  // Here holder shares snapshot's pixels, so the copy takes page's pixels instead, and holder
  // keeps the old colour.
  snapshot.CopyPixels(page);
  EXPECT_EQ(snapshot.GetPixel(0, 0), RGB(2, 2, 2));
  EXPECT_EQ(holder.GetPixel(0, 0), RGB(1, 1, 1));
  Bitmap other(3, 3);
  // other is 3x3, so it takes page's size of 5x4.
  other.CopyPixels(page);
  EXPECT_EQ(other.Width(), 5);
  EXPECT_EQ(other.GetPixel(0, 0), RGB(2, 2, 2));
  page.SetPixel(1, 1, RGB(3, 3, 3));
  EXPECT_EQ(other.GetPixel(1, 1), RGB(1, 1, 1));
}

TEST(Bitmap, AlphaOfAnImageIsDropped) {
  QImage argb(2, 1, QImage::Format_ARGB32);
  // Full transparency and half transparency both read back as the plain colour.
  argb.setPixel(0, 0, qRgba(200, 100, 50, 0));
  argb.setPixel(1, 0, qRgba(10, 20, 30, 128));
  Bitmap b(argb);
  EXPECT_EQ(b.GetPixel(0, 0), RGB(200, 100, 50));
  EXPECT_EQ(b.GetPixel(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(b.Image().format(), QImage::Format_RGB32);
}

TEST(Bitmap, SizesTheSystemUses) {
  // The picture strip (taller than an X pixmap may be) and a 4K page.
  Bitmap strip(100, 105000);
  // At four bytes a pixel this is 42,000,000 bytes in one image.
  ASSERT_EQ(strip.Height(), 105000);
  gdi::DC dc(&strip);
  EXPECT_TRUE(dc.FillRect(RECT{0, 0, 100, 105000}, gdi::SolidBrush(RGB(255, 255, 255))));
  // A pen 9 wide centred on row 104990 colours that row but not row 104980, ten rows away.
  dc.SelectPen(gdi::SolidPen(RGB(255, 0, 0), 9));
  dc.MoveTo(10, 104990);
  dc.LineTo(90, 104990);
  EXPECT_EQ(strip.GetPixel(50, 104990), RGB(255, 0, 0));
  EXPECT_EQ(strip.GetPixel(50, 104980), RGB(255, 255, 255));
  EXPECT_EQ(strip.GetPixel(99, 104999), RGB(255, 255, 255));
  Bitmap page(3840, 2160);
  EXPECT_EQ(page.Width(), 3840);
  EXPECT_EQ(page.GetPixel(3839, 2159), RGB(0, 0, 0));
}

TEST(Bitmap, ChangeHandlerHearsEachDrawing) {
  Bitmap b(20, 20);
  std::vector<QRect> changes;
  b.SetChangeHandler([&](const QRect& r) { changes.push_back(r); });
  gdi::DC dc(&b);
  // The rectangle is clipped to the 20x20 bitmap, so it is reported as QRect(15,15,5,5).
  dc.FillRect(RECT{15, 15, 40, 40}, gdi::SolidBrush(RGB(1, 2, 3)));
  dc.FillRect(RECT{30, 30, 40, 40}, gdi::SolidBrush(RGB(1, 2, 3)));  // off the bitmap: nothing changes
  // A single pixel is reported as a 1x1 rectangle.
  b.SetPixel(2, 3, RGB(1, 1, 1));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], QRect(15, 15, 5, 5));
  EXPECT_EQ(changes[1], QRect(2, 3, 1, 1));
}

TEST(Bitmap, DrawingAndCopyingFromTwoThreads) {
  // A fill thread draws while the interface thread copies the picture out.
  Bitmap b(64, 64);
  std::thread painter([&] {
    gdi::DC dc(&b);
    // i=1 sets (1,0) to red 1. Positions repeat only every 4096 steps, so nothing later overwrites
    // it, and that is what the final check relies on.
    for (int i = 0; i < 2000; ++i) dc.SetPixel(i % 64, (i / 64) % 64, RGB(i % 256, 0, 0));
  });
  Bitmap target(64, 64);
  gdi::DC from(&b), to(&target);
  for (int i = 0; i < 200; ++i) {
    // Copying runs while the painter writes, so only success and size are checked, not pixel
    // values.
    EXPECT_TRUE(to.BitBlt(0, 0, 64, 64, &from, 0, 0, SRCCOPY));
    Bitmap copy = b;
    EXPECT_EQ(copy.Width(), 64);
  }
  painter.join();
  EXPECT_EQ(b.GetPixel(1, 0), RGB(1, 0, 0));
}
