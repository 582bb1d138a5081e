// Cursor files: written, read back by us and by ImageMagick, loaded by name
// from the current folder.
#include <QDir>
#include <QPixmap>

#include "platform/text/gbk.h"
#include "platform/win/cursor.h"
#include "tests/peak_memory.h"
#include "tests/platform/win/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// A 32x32 picture, transparent but for a black diagonal from (0,0) to (19,19) and a white left
// column over rows 0 to 19; (0,0) ends white because the column is drawn second. So (10,10) is
// black, (0,15) white and (20,5) is never touched.
QImage Arrow() {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  for (int i = 0; i < 20; ++i) {
    img.setPixel(i, i, 0xFF000000);
    img.setPixel(0, i, 0xFFFFFFFF);
  }
  return img;
}

}  // namespace

TEST(Cursor, FileRoundTrip) {
  test::App();
  ASSERT_TRUE(win::WriteCursorFile("Text_Hnd.cut", Arrow(), {5, 7}));
  // ImageMagick reads the written file on its own: a 32x32 PNG that carries the hotspot 5,7.
  EXPECT_EQ(test::Shell("identify -format '%m %wx%h %[hotspot]' Text_Hnd.cut"), "PNG 32x32 5,7");
  HCURSOR c = LoadCursorFromFile("Text_Hnd.cut");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(win::CursorHotSpot(c).x, 5);
  EXPECT_EQ(win::CursorHotSpot(c).y, 7);
  // The same cursor handed to Qt must keep both the hotspot and the picture, transparency
  // included.
  QCursor q = win::CursorOf(c);
  EXPECT_EQ(q.hotSpot(), QPoint(5, 7));
  QImage back = q.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(back.pixel(10, 10), 0xFF000000u);
  EXPECT_EQ(back.pixel(0, 15), 0xFFFFFFFFu);
  EXPECT_EQ(qAlpha(back.pixel(20, 5)), 0);
  EXPECT_TRUE(DestroyCursor(c));
}

TEST(Cursor, NamesWithBlanksFoldersAndChineseLetters) {
  test::App();
  QDir().mkpath("sub");
  ASSERT_TRUE(win::WriteCursorFile("Sonic cross2.cut", Arrow(), {16, 16}));
  ASSERT_TRUE(win::WriteCursorFile(gbk::ToUtf8("sub/光标.cut"), Arrow(), {1, 2}));
  HCURSOR a = LoadCursorFromFile("Sonic cross2.cut");
  // Written with a slash, loaded with a backslash as the system names paths; the hotspot y of 2
  // shows the right file was read.
  HCURSOR b = LoadCursorFromFile("sub\\光标.cut");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(win::CursorHotSpot(b).y, 2);
  DestroyCursor(a);
  DestroyCursor(b);
}

TEST(Cursor, WhatIsNoCursorFileGivesZero) {
  test::App();
  std::ofstream("garbage.cut") << "not a picture";
  ASSERT_TRUE(Arrow().save("picture.bmp", "BMP"));
  QImage empty;
  EXPECT_EQ(LoadCursorFromFile("missing.cut"), nullptr);
  EXPECT_EQ(LoadCursorFromFile("garbage.cut"), nullptr);
  EXPECT_EQ(LoadCursorFromFile("picture.bmp"), nullptr);
  EXPECT_EQ(LoadCursorFromFile(""), nullptr);
  // Each of these gives a null cursor rather than failing.
  EXPECT_EQ(LoadCursorFromFile(nullptr), nullptr);
  // An empty image writes nothing: the call fails and no file is left behind.
  EXPECT_FALSE(win::WriteCursorFile("empty.cut", empty, {0, 0}));
  EXPECT_FALSE(QFile::exists("empty.cut"));
  EXPECT_FALSE(DestroyCursor(nullptr));
  // A null handle turns into Qt's plain arrow.
  EXPECT_EQ(win::CursorOf(nullptr).shape(), Qt::ArrowCursor);
}

TEST(Cursor, HotSpotsOutsideOrMissingAreMadeSafe) {
  test::App();
  // A hotspot of (100,-4) on a 32x32 picture comes back clamped into 0..31 on each axis: x 31, y
  // 0.
  ASSERT_TRUE(win::WriteCursorFile("far.cut", Arrow(), {100, -4}));
  HCURSOR far = LoadCursorFromFile("far.cut");
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(win::CursorHotSpot(far).x, 31);
  EXPECT_EQ(win::CursorHotSpot(far).y, 0);
  ASSERT_TRUE(Arrow().save("plain.cut", "PNG"));  // a PNG without the text chunk
  HCURSOR plain = LoadCursorFromFile("plain.cut");
  ASSERT_NE(plain, nullptr);
  // A PNG without the hotspot still loads, with its hotspot at 0.
  EXPECT_EQ(win::CursorHotSpot(plain).x, 0);
  DestroyCursor(far);
  DestroyCursor(plain);
}

// A cursor file is a PNG and is read with the same care as any picture: the
// 276-byte one whose text chunk claims 1.1 GB, or one cut short, is no cursor.
TEST(Cursor, ACraftedOrCutShortFileIsNoCursor) {
  test::App();
  // The crafted picture comes from the fuzz corpus under the source folder named by
  // QUARVEL_SOURCE.
  const std::string crafted = std::string(getenv("QUARVEL_SOURCE")) + "/fuzz/corpus/page/text-chunk-of-1.1GB.png";
  ASSERT_TRUE(QFile::copy(QString::fromStdString(crafted), "crafted.cut"));
  ASSERT_TRUE(win::WriteCursorFile("whole.cut", Arrow(), {5, 7}));
  QFile whole("whole.cut");
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  QFile cut("cut.cut");
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // A PNG's end chunk is 12 bytes (4 of length, 4 of type, 4 of CRC), so this removes exactly that
  // chunk.
  cut.write(bytes.left(bytes.size() - 12));  // all but the end chunk
  cut.close();
  for (const char* name : {"crafted.cut", "cut.cut"}) {
    HCURSOR c = nullptr;
    const long peak = test::PeakMegabytes([&] { c = LoadCursorFromFile(name); });
    EXPECT_EQ(c, nullptr) << name;
    // A negative peak means it could not be measured, so the 64 MB bound is checked only when a
    // peak is known.
    if (peak >= 0) EXPECT_LT(peak, 64) << name << ": " << peak << " MB";
    DestroyCursor(c);
  }
}
