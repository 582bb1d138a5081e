// Pictures written by ImageMagick, read by content and drawn into a bitmap
// through a device context.
#include "platform/gdiplus/gdiplus.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/jpeg.h"
#include "tests/peak_memory.h"
#include "tests/platform/x_test.h"

namespace {

using test::Shell;

bool Sh(const std::string& cmd) { return system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// A 10 x 8 bitmap in one colour, with a DC on it.
struct Target {
  gdi::Bitmap bitmap{10, 8};
  gdi::DC dc{&bitmap};
  explicit Target(COLORREF ground = RGB(0, 0, 255)) { dc.FillRect(RECT{0, 0, 10, 8}, gdi::SolidBrush(ground)); }
};

}  // namespace

TEST(GdiplusImage, ReadsPicturesByContentAndDrawsThemPixelForPixel) {
  // Red, green / white, half-transparent black; a PNG stored as ".pte", at 300 dpi.
  ASSERT_TRUE(Sh("convert -size 2x2 xc:red -fill lime -draw 'point 1,0' -fill white -draw 'point 0,1' "
                 "-alpha set -fill 'rgba(0,0,0,0.5)' -draw 'color 1,1 point' -units PixelsPerInch -density 300 "
                 "PNG32:page.pte"));
  Gdiplus::Image png("page.pte");
  ASSERT_EQ(png.GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(png.GetWidth(), 2u);
  EXPECT_EQ(png.GetHeight(), 2u);

  Target t(RGB(0, 0, 200));
  Gdiplus::Graphics g(&t.dc);
  EXPECT_EQ(g.DrawImage(&png, 3, 4), Gdiplus::Ok);
  EXPECT_EQ(t.bitmap.GetPixel(3, 4), RGB(255, 0, 0));
  EXPECT_EQ(t.bitmap.GetPixel(4, 4), RGB(0, 255, 0));
  EXPECT_EQ(t.bitmap.GetPixel(3, 5), RGB(255, 255, 255));
  // Half of the ground shows through the half-transparent pixel.
  const COLORREF mixed = t.bitmap.GetPixel(4, 5);
  EXPECT_NEAR(GetBValue(mixed), 100, 2);
  EXPECT_EQ(GetRValue(mixed), 0);
  // Nothing beyond the picture's own pixels, whatever its resolution.
  EXPECT_EQ(t.bitmap.GetPixel(5, 4), RGB(0, 0, 200));
  EXPECT_EQ(t.bitmap.GetPixel(3, 6), RGB(0, 0, 200));

  // A BMP under another name, and a JPEG through libjpeg.
  ASSERT_TRUE(Sh("convert -size 3x1 xc:yellow BMP3:tmp.bmt && convert -size 4x4 xc:'rgb(0,0,255)' -quality 100 JPEG:pic.jt"));
  Gdiplus::Image bmp("tmp.bmt"), jpeg("pic.jt");
  ASSERT_EQ(bmp.GetLastStatus(), Gdiplus::Ok);
  ASSERT_EQ(jpeg.GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(bmp.GetWidth(), 3u);
  EXPECT_EQ(jpeg.GetHeight(), 4u);
  g.DrawImage(&bmp, 0, 0);
  g.DrawImage(&jpeg, 6, 0);
  EXPECT_EQ(t.bitmap.GetPixel(2, 0), RGB(255, 255, 0));
  EXPECT_GT(GetBValue(t.bitmap.GetPixel(7, 1)), 240);
  EXPECT_LT(GetRValue(t.bitmap.GetPixel(7, 1)), 16);
}

TEST(GdiplusGraphics, DrawsOnlyInsideTheClipRegionAndTheSurface) {
  ASSERT_TRUE(Sh("convert -size 6x6 xc:red clip.png"));
  Gdiplus::Image red("clip.png");
  Target t;
  gdi::Region clip;
  clip.SetRect(2, 2, 4, 4);
  t.dc.SelectClipRgn(&clip);
  Gdiplus::Graphics g(&t.dc);
  // Partly off the surface too: no crash, only what lies inside is drawn.
  EXPECT_EQ(g.DrawImage(&red, -1, -1), Gdiplus::Ok);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(t.bitmap.GetPixel(x, y), clip.Contains(x, y) ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x << "," << y;
  // The clip region is read at each call.
  t.dc.SelectClipRgn(nullptr);
  g.DrawImage(&red, 8, 6);
  EXPECT_EQ(t.bitmap.GetPixel(9, 7), RGB(255, 0, 0));
}

TEST(GdiplusImage, MissingOrForeignFilesGiveAStatusAndDrawNothing) {
  Gdiplus::Image missing("no such picture.png");
  EXPECT_EQ(missing.GetLastStatus(), Gdiplus::FileNotFound);
  EXPECT_EQ(missing.GetWidth(), 0u);
  FILE* f = fopen("notes.txt", "w");
  ASSERT_TRUE(f);
  fputs("not a picture\n", f);
  fclose(f);
  Gdiplus::Image text("notes.txt");
  EXPECT_EQ(text.GetLastStatus(), Gdiplus::UnknownImageFormat);
  // A JPEG cut short is refused too.
  ASSERT_TRUE(Sh("convert -size 64x64 plasma:fractal cut.jpg && head -c 300 cut.jpg > short.jpg"));
  EXPECT_EQ(Gdiplus::Image("short.jpg").GetLastStatus(), Gdiplus::UnknownImageFormat);

  Target t;
  Gdiplus::Graphics g(&t.dc);
  EXPECT_EQ(g.DrawImage(&missing, 0, 0), Gdiplus::InvalidParameter);
  EXPECT_EQ(g.DrawImage(&text, 0, 0), Gdiplus::InvalidParameter);
  EXPECT_EQ(g.DrawImage(nullptr, 0, 0), Gdiplus::InvalidParameter);
  gdi::DC nowhere;
  EXPECT_EQ(Gdiplus::Graphics(&nowhere).DrawImage(&missing, 0, 0), Gdiplus::InvalidParameter);
  EXPECT_EQ(t.bitmap.GetPixel(0, 0), RGB(0, 0, 255));
}

// ---- pictures that are not whole ----

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The picture's colours, R, G, B bytes row by row, as ImageMagick gives
// them with "rgb:-".
std::string Rgb(const Gdiplus::Image& image) {
  const QImage pixels = image.Pixels().convertToFormat(QImage::Format_RGB888);
  std::string out;
  for (int y = 0; y < pixels.height(); ++y)
    out.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), size_t(pixels.width()) * 3);
  return out;
}

void Put16(std::string& b, size_t at, uint32_t v) { b[at] = char(v), b[at + 1] = char(v >> 8); }
void Put32(std::string& b, size_t at, uint32_t v) { Put16(b, at, v), Put16(b, at + 2, v >> 16); }

// A run-length 4-bpp BMP of the picture's colours (16 at most), which
// ImageMagick reads but does not write: runs of one colour, and pixels as
// they are where colours change, each row ended, the bitmap ended.
bool WriteRle4(const std::string& rgbOf, int w, int h, const std::string& path) {
  const std::string rgb = Shell("convert '" + rgbOf + "' -depth 8 rgb:-");
  if (rgb.size() != size_t(w) * size_t(h) * 3) return false;
  std::vector<std::string> colours;
  std::vector<int> index(size_t(w) * size_t(h));
  for (size_t i = 0; i < index.size(); ++i) {
    const std::string c = rgb.substr(i * 3, 3);
    auto at = std::find(colours.begin(), colours.end(), c);
    if (at == colours.end()) at = colours.insert(colours.end(), c);
    index[i] = int(at - colours.begin());
  }
  if (colours.size() > 16) return false;
  std::string rows;
  for (int y = h - 1; y >= 0; --y) {
    const int* row = &index[size_t(y) * size_t(w)];
    for (int x = 0; x < w;) {
      auto runAt = [&](int from) {
        int n = 1;
        while (from + n < w && n < 255 && row[from + n] == row[from]) ++n;
        return n;
      };
      if (const int run = runAt(x); run >= 2 || w - x < 3) {
        rows += char(run), rows += char(row[x] << 4 | row[x]);
        x += run;
        continue;
      }
      int n = 0;  // pixels as they are, up to the next run
      while (x + n < w && n < 255 && runAt(x + n) < 2) ++n;
      if (n < 3) n = std::min(3, w - x);
      rows += '\0', rows += char(n);
      std::string packed;
      for (int i = 0; i < n; i += 2) packed += char(row[x + i] << 4 | (i + 1 < n ? row[x + i + 1] : 0));
      if (packed.size() % 2) packed += '\0';
      rows += packed;
      x += n;
    }
    rows += std::string(y == 0 ? "\0\1" : "\0\0", 2);
  }
  std::string file(54 + 64, '\0');
  file[0] = 'B', file[1] = 'M';
  Put32(file, 2, uint32_t(file.size() + rows.size()));
  Put32(file, 10, uint32_t(file.size()));
  Put32(file, 14, 40), Put32(file, 18, uint32_t(w)), Put32(file, 22, uint32_t(h));
  Put16(file, 26, 1), Put16(file, 28, 4), Put32(file, 30, 2 /* BI_RLE4 */), Put32(file, 34, uint32_t(rows.size()));
  Put32(file, 46, 16);
  for (size_t c = 0; c < colours.size(); ++c)
    for (int k = 0; k < 3; ++k) file[54 + c * 4 + size_t(k)] = colours[c][size_t(2 - k)];  // B, G, R
  Write(path, file + rows);
  return true;
}

// Where a picture of `size` bytes is cut: every place near its beginning
// and its end (a header, a trailer byte, the last pixels) and places spread
// in between.
std::vector<size_t> Cuts(size_t size) {
  std::vector<size_t> cuts;
  for (size_t n = 0; n < size; ++n)
    if (n < 64 || size - n <= 64 || n % std::max<size_t>(size / 150, 1) == 0) cuts.push_back(n);
  return cuts;
}

}  // namespace

// Every format read, written by ImageMagick (the 4-bpp run-length BMP by the
// test, read back by ImageMagick), reads whole as ImageMagick reads it; cut
// short at any of some 280 places it is refused as a whole, from memory and
// from a file alike: nothing of it, and nothing of what the memory held
// before, can be drawn.
TEST(GdiplusImage, APictureCutShortAnywhereIsRefusedInEveryFormat) {
  ASSERT_TRUE(Sh("convert -size 160x120 plasma:fractal -depth 8 PNG24:src.png"));
  const struct {
    const char* name;
    const char* convert;  // options and output of `convert src.png`; nullptr: made here
    bool opaque;          // compared with ImageMagick's colours
  } kinds[] = {
      {"rgb.png", "PNG24:rgb.png", true},
      {"alpha.png", "-alpha set -channel A -fx 'i/w' +channel PNG32:alpha.png", false},
      {"palette.png", "PNG8:palette.png", true},
      {"grey.png", "-colorspace Gray PNG:grey.png", true},
      {"interlaced.png", "-interlace PNG PNG24:interlaced.png", true},
      {"rgb.bmp", "BMP3:rgb.bmp", true},
      {"rle8.bmp", "-colors 200 -compress RLE BMP3:rle8.bmp", true},
      {"rle4.bmp", nullptr, true},
      {"one.gif", "one.gif", true},
      {"two.gif", "'(' +clone -negate ')' -delay 10 two.gif", true},
      {"baseline.jpg", "-quality 90 baseline.jpg", false},
      {"progressive.jpg", "-interlace JPEG -quality 90 progressive.jpg", false},
      {"lzw.tif", "-compress LZW lzw.tif", true},
      {"msb.tif", "-compress None -endian MSB msb.tif", true},
      {"dib.ico", "-resize 48x36 dib.ico", true},
      {"png.ico", "-resize 256x256! png.ico", true},
  };
  for (const auto& k : kinds) {
    if (k.convert)
      ASSERT_TRUE(Sh(std::string("convert src.png ") + k.convert)) << k.name;
    else
      ASSERT_TRUE(Sh("convert src.png -colors 16 PNG24:sixteen.png") && WriteRle4("sixteen.png", 160, 120, k.name));
    const std::string bytes = Bytes(k.name);
    Gdiplus::Image whole(bytes.data(), bytes.size());
    ASSERT_EQ(whole.GetLastStatus(), Gdiplus::Ok) << k.name;
    const std::string first = std::string(k.name) + "[0]";
    EXPECT_EQ(std::to_string(whole.GetWidth()) + " " + std::to_string(whole.GetHeight()),
              Shell("identify -format '%w %h' '" + first + "'"))
        << k.name;
    if (k.opaque) {
      EXPECT_TRUE(Rgb(whole) == Shell("convert '" + first + "' -depth 8 rgb:-")) << k.name;
    }

    int decoded = 0;
    for (size_t cut : Cuts(bytes.size())) {
      const std::string part = bytes.substr(0, cut);
      Gdiplus::Image memory(part.data(), part.size());
      if (memory.GetLastStatus() == Gdiplus::Ok || memory.GetWidth() != 0) {
        ++decoded;
        ADD_FAILURE() << k.name << " cut at " << cut << " of " << bytes.size() << " decodes";
      }
      if (decoded > 3) break;  // enough to tell which
    }
    // From a file, and drawn: nothing.
    Write("cut.pte", bytes.substr(0, bytes.size() / 2));
    Gdiplus::Image file("cut.pte");
    EXPECT_EQ(file.GetLastStatus(), Gdiplus::UnknownImageFormat) << k.name;
    Target t;
    EXPECT_EQ(Gdiplus::Graphics(&t.dc).DrawImage(&file, 0, 0), Gdiplus::InvalidParameter);
    EXPECT_EQ(t.bitmap.GetPixel(0, 0), RGB(0, 0, 255));
  }
  // A PNG whose picture data is random: its header still reads.
  ASSERT_TRUE(Sh("cp rgb.png noise.png && head -c 5000 /dev/urandom | dd of=noise.png bs=1 seek=200 conv=notrunc"));
  EXPECT_EQ(Gdiplus::Image("noise.png").GetLastStatus(), Gdiplus::UnknownImageFormat);
}

namespace {

// A grey TIFF of width x height whose one strip claims `stripBytes` bytes;
// 4096 bytes of pixels follow the directory.
std::string GreyTiff(uint32_t width, uint32_t height, uint32_t stripBytes) {
  const uint32_t pixels = 8 + 2 + 8 * 12 + 4;
  // Tag, type (3 short, 4 long), value: size, 8 bits of grey uncompressed,
  // the strip where, how many rows, how long.
  const uint32_t entries[][3] = {{256, 3, width}, {257, 3, height}, {258, 3, 8},      {259, 3, 1},
                                 {262, 3, 1},     {273, 4, pixels}, {278, 3, height}, {279, 4, stripBytes}};
  std::string t = std::string("II*\0", 4) + std::string(4, '\0');
  Put32(t, 4, 8);
  t += std::string(2 + 8 * 12 + 4, '\0');
  Put16(t, 8, 8);
  for (size_t i = 0; i < 8; ++i) {
    const size_t at = 10 + 12 * i;
    Put16(t, at, entries[i][0]), Put16(t, at + 2, entries[i][1]), Put32(t, at + 4, 1), Put32(t, at + 8, entries[i][2]);
  }
  for (int i = 0; i < 4096; ++i) t += char(i & 255);
  return t;
}

}  // namespace

// Files that claim more than they hold: a chunk, a strip or an image far
// longer than the file, pictures beyond 2^26 pixels. Each is refused before
// a decoder allocates what it claims; the 276-byte PNG whose text chunk
// claims 1.1 GB once took a gigabyte. Where the bound lies, a picture just
// inside it still reads.
TEST(GdiplusImage, AFileThatClaimsMoreThanItHoldsIsRefusedWithoutTheMemoryItClaims) {
  ASSERT_TRUE(Sh("convert -size 8x8 xc:red -strip PNG24:small.png && convert -size 8x8 xc:red -strip small.gif && "
                 "convert -size 8x8 xc:red small.jpg"));
  const std::string png = Bytes("small.png"), gif = Bytes("small.gif"), jpeg = Bytes("small.jpg");
  // An 8 x 8 PNG without its end, then a text chunk of 1,107,296,293 bytes
  // (one of the page fuzzer's seeds).
  const std::string seeds = std::string(getenv("QUARVEL_SOURCE")) + "/fuzz/corpus/page/";
  const std::string text = Bytes(seeds + "text-chunk-of-1.1GB.png");
  ASSERT_EQ(text.size(), 276u);
  // The same as the only picture of an icon.
  std::string icon = std::string("\0\0\1\0\1\0\x08\x08\0\0\1\0\x20\0", 14) + std::string(8, '\0') + text;
  Put32(icon, 14, uint32_t(text.size())), Put32(icon, 18, 22);
  std::string bigGif = gif, bigJpeg = jpeg, bigPng = png;
  Put16(bigGif, 6, 0xFFFF), Put16(bigGif, 8, 0xFFFF);
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  bigJpeg[sof + 5] = bigJpeg[sof + 7] = '\xFF';  // 65xxx x 65xxx
  bigPng[16] = bigPng[20] = '\x01';              // 16 M x 16 M, its CRC no longer right

  const std::string tiff = GreyTiff(64, 64, 4096);
  ASSERT_EQ(Gdiplus::Image(tiff.data(), tiff.size()).GetLastStatus(), Gdiplus::Ok);
  const struct {
    const char* what;
    std::string bytes;
  } claims[] = {
      {"PNG text chunk of 1.1 GB", text},          {"icon of that PNG", icon},
      {"PNG of 2^48 pixels", bigPng},              {"GIF screen of 65535 x 65535", bigGif},
      {"JPEG of 65535 x 65535", bigJpeg},          {"TIFF strip of 1 GB", GreyTiff(64, 64, 1u << 30)},
      {"TIFF of 65535 x 65535", GreyTiff(0xFFFF, 0xFFFF, 4096)},
      // RGB of 16 bits a sample and no sample count: libtiff's rows hold
      // less than the picture's, and Qt took what the memory held for the rest.
      {"TIFF whose rows hold less than its pixels", Bytes(seeds + "tiff-rows-shorter-than-its-pixels.tif")},
  };
  for (const auto& c : claims) {
    ASSERT_LT(c.bytes.size(), 5000u) << c.what;
    Gdiplus::Status status = Gdiplus::Ok;
    const long peak =
        test::PeakMegabytes([&] { status = Gdiplus::Image(c.bytes.data(), c.bytes.size()).GetLastStatus(); });
    EXPECT_EQ(status, Gdiplus::UnknownImageFormat) << c.what;
    if (peak >= 0) {
      EXPECT_LT(peak, 64) << c.what << ": " << peak << " MB";
    }
  }
  // 8192 x 8192 is the largest picture read; one pixel more is refused.
  ASSERT_TRUE(Sh("convert -size 8192x8192 xc:white -strip PNG24:largest.png && "
                 "convert -size 8193x8192 xc:white -strip PNG24:larger.png"));
  EXPECT_EQ(Gdiplus::Image("largest.png").GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(Gdiplus::Image("larger.png").GetLastStatus(), Gdiplus::UnknownImageFormat);
}

// What a gallery, an import or a lesson may hold in a picture's place: a
// FIFO, whose open would wait for a writer for good, a link to /dev/zero,
// which never ends, a picture followed by zero bytes up to 1 GB (sparse),
// more than any picture within the pixel bound takes. Every picture reader
// refuses each at once, unread.
TEST(GdiplusImage, AFileThatIsNoPlainFileOrLargerThanAnyPictureIsRefusedUnread) {
  const struct {
    const char* what;
    const char* make;  // a shell command that makes "x" of each format
  } cases[] = {
      {"a FIFO", "mkfifo x.png x.bmp x.jpg"},
      {"a link to /dev/zero", "ln -s /dev/zero x.png && ln -s /dev/zero x.bmp && ln -s /dev/zero x.jpg"},
      {"a gigabyte", "convert -size 8x8 xc:red x.png && convert -size 8x8 xc:red BMP3:x.bmp && "
                     "convert -size 8x8 xc:red x.jpg && truncate -s 1G x.png x.bmp x.jpg"},
  };
  ASSERT_LT(gdi::kMaxPictureFileBytes, uint64_t(1) << 30);
  for (const auto& c : cases) {
    ASSERT_TRUE(Sh("rm -f x.png x.bmp x.jpg && " + std::string(c.make))) << c.what;
    Gdiplus::Status png = Gdiplus::Ok, bmp = Gdiplus::Ok, jpeg = Gdiplus::Ok;
    gdi::Bitmap bitmap;
    bool loaded = true;
    const long peak = test::GuardedPeakMegabytes(c.what, [&] {
      png = Gdiplus::Image("x.png").GetLastStatus();
      bmp = Gdiplus::Image("x.bmp").GetLastStatus();
      jpeg = Gdiplus::Image("x.jpg").GetLastStatus();
      loaded = gdi::LoadBmpFile("x.bmp", &bitmap) || gdi::LoadJpegFile("x.jpg", &bitmap);
    });
    EXPECT_EQ(png, Gdiplus::UnknownImageFormat) << c.what;
    EXPECT_EQ(bmp, Gdiplus::UnknownImageFormat) << c.what;
    EXPECT_EQ(jpeg, Gdiplus::UnknownImageFormat) << c.what;
    EXPECT_FALSE(loaded) << c.what;
    if (peak >= 0) {
      EXPECT_LT(peak, 64) << c.what << ": MB at the peak";
    }
  }
}
