// TGraphic, TBitmap and TPicture.
#include <QBuffer>
#include <QImageReader>
#include <cstdint>

#include "platform/fs/path.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/file_bytes.h"
#include "platform/gdi/jpeg.h"
#include "platform/gdiplus/picture_structure.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/jpeg.h"

namespace {

// A picture file whole; one that is no plain file, or larger than any
// picture read, is refused unread.
std::vector<BYTE> ReadFileOrThrow(const AnsiString& fileName) {
  std::vector<BYTE> bytes;
  // The name is turned into a Linux path for reading, but the error carries the name as the caller
  // gave it.
  if (!gdi::ReadFileBytes(winpath::ToLinux(fileName), gdi::kMaxPictureFileBytes, &bytes)) throw EFOpenError(fileName);
  return bytes;
}

void WriteFileOrThrow(const AnsiString& fileName, const std::vector<BYTE>& bytes) {
  // The bytes go to WriteWholeFile as a view over the vector, without a copy into a string.
  if (!WriteWholeFile(fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    throw EFCreateError(fileName);
}

// Reads from the current position to the end: Size 100 and Position 30 give 70 bytes. A null
// stream, or a position at or past the end, gives an empty vector; a short read throws EReadError.
std::vector<BYTE> RestOf(TStream* stream) {
  std::vector<BYTE> bytes;
  if (!stream) return bytes;
  int64_t n = stream->Size - stream->Position;
  if (n <= 0) return bytes;
  bytes.resize(size_t(n));
  stream->ReadBuffer(bytes.data(), n);
  return bytes;
}

// False when there are fewer bytes than the magic, so an empty file never matches. Each magic
// value is cut to a byte, so 0xFF compares with 255.
bool StartsWith(const std::vector<BYTE>& b, std::initializer_list<int> magic) {
  if (b.size() < magic.size()) return false;
  size_t i = 0;
  for (int m : magic)
    if (b[i++] != BYTE(m)) return false;
  return true;
}

}  // namespace

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

// ---- TBitmap ----

TBitmap::TBitmap() {
  // Each change reported by the pixel store, whatever its rectangle, fires Changed, so drawing on
  // the canvas reaches OnChange and, through TPicture::Take, the picture's OnChange.
  bitmap_.SetChangeHandler([this](const QRect&) { Changed(); });
}

TBitmap::~TBitmap() = default;

void TBitmap::Assign(TPersistent* source) {
  if (source == this) return;
  // The size fields stay zero for every source except a TBitmap.
  width_ = height_ = 0;
  if (!source) {
    bitmap_ = gdi::Bitmap();
  } else if (auto* b = dynamic_cast<TBitmap*>(source)) {
    bitmap_ = b->bitmap_;
    width_ = b->width_, height_ = b->height_;
    pixelFormat_ = b->pixelFormat_;
  } else if (auto* j = dynamic_cast<TJPEGImage*>(source)) {
    bitmap_ = j->Decoded();
  } else if (auto* p = dynamic_cast<TPicture*>(source)) {
    TGraphic* g = p->GetGraphic();
    // A picture holding this very bitmap changes nothing. This branch returns before the Changed
    // below; a graphic it holds is copied by a recursive Assign, which fires its own.
    if (g == this) return;
    if (g)
      Assign(g);
    else
      bitmap_ = gdi::Bitmap();
    return;
  } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
    bitmap_.SetImage(g->ToImage());
  } else {
    // The source is asked to AssignTo this bitmap, which by default raises EConvertError.
    return TPersistent::Assign(source);
  }
  Changed();
}

void TBitmap::SetSize(int w, int h) {
  // Negative sizes become 0, so SetSize(-5, 10) asks for 0×10. An unchanged size touches no pixels
  // and fires no Changed.
  w = std::max(0, w), h = std::max(0, h);
  if (w == GetWidth() && h == GetHeight()) return;
  // The new area is white. On failure EOutOfResources is raised and the stored size is left as it
  // was.
  if (!bitmap_.SetSize(w, h, RGB(255, 255, 255))) throw EOutOfResources("Out of system resources");
  width_ = w, height_ = h;
  Changed();
}
void TBitmap::SetWidth(int w) { SetSize(w, GetHeight()); }
void TBitmap::SetHeight(int h) { SetSize(GetWidth(), h); }

void TBitmap::SetImage(const QImage& image) {
  bitmap_.SetImage(image);
  Changed();
}

TCanvas* TBitmap::GetCanvas() const {
  // The canvas is made on first use, over this bitmap's own pixels, so drawing on it changes the
  // image; it lives as long as the bitmap.
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(const_cast<gdi::Bitmap*>(&bitmap_));
  return canvas_.get();
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
  // The whole bitmap is copied into rect on the target; a null canvas draws nothing.
  if (canvas) canvas->CopyRect(rect, GetCanvas(), TRect(0, 0, GetWidth(), GetHeight()));
}

void TBitmap::LoadFromFile(const AnsiString& fileName) {
  gdi::Bitmap read;
  // A file the BMP reader takes goes straight into the bitmap; any other is
  // read whole to tell why it is refused.
  if (!gdi::LoadBmpFile(winpath::ToLinux(fileName), &read)) {
    // An unreadable file raises EFOpenError, while a readable one that is not BMP raises
    // EInvalidGraphic.
    std::vector<BYTE> bytes = ReadFileOrThrow(fileName);
    if (!gdi::ReadBmp(bytes.data(), bytes.size(), &read)) throw EInvalidGraphic("Bitmap image is not valid");
  }
  // The pixels are replaced only after a read succeeds, so a failed load keeps the old image.
  bitmap_ = read;
  width_ = height_ = 0;
  Changed();
}

void TBitmap::SaveToFile(const AnsiString& fileName) {
  std::vector<BYTE> bytes;
  // An encoding failure raises EFCreateError before the file is touched.
  if (!gdi::WriteBmp(bitmap_, BitsPerPixel(), &bytes)) throw EFCreateError(fileName);
  WriteFileOrThrow(fileName, bytes);
}

void TBitmap::LoadFromStream(TStream* stream) {
  // The start is kept so a failed read can put the position back.
  int64_t start = stream ? stream->Position() : 0;
  std::vector<BYTE> bytes = RestOf(stream);
  gdi::Bitmap read;
  if (!gdi::ReadBmp(bytes.data(), bytes.size(), &read)) {
    if (stream) stream->Position = start;
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  // The stream moves past this file image only (its size is in its header).
  if (stream && bytes.size() >= 6) {
    // Bytes 2 to 5 hold the BMP file size, low byte first: 36 00 01 00 gives 0x10036 = 65590. A
    // size under 54, the two BMP headers together, or larger than what was read leaves the stream
    // at its end.
    uint32_t size = uint32_t(bytes[2]) | uint32_t(bytes[3]) << 8 | uint32_t(bytes[4]) << 16 | uint32_t(bytes[5]) << 24;
    if (size >= 54 && size <= bytes.size()) stream->Position = start + size;
  }
  bitmap_ = read;
  width_ = height_ = 0;
  Changed();
}

void TBitmap::SaveToStream(TStream* stream) {
  std::vector<BYTE> bytes;
  // A null stream or an encoding failure writes nothing and raises nothing.
  if (!stream || !gdi::WriteBmp(bitmap_, BitsPerPixel(), &bytes)) return;
  stream->WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

// ---- TJPEGImage ----

bool TJPEGImage::SetBytes(std::vector<BYTE> bytes) {
  // The bytes are decoded first and kept only when decoding succeeds; on false, the old bytes and
  // pixels stay.
  gdi::Bitmap decoded;
  if (!gdi::DecodeJpeg(bytes.data(), bytes.size(), &decoded)) return false;
  bytes_ = std::move(bytes);
  decoded_ = decoded;
  Changed();
  return true;
}

void TJPEGImage::Assign(TPersistent* source) {
  auto* j = dynamic_cast<TJPEGImage*>(source);
  if (!j) return TPersistent::Assign(source);
  if (j == this) return;
  // The encoded bytes are copied along with the pixels, so SaveToFile writes the same file.
  bytes_ = j->bytes_;
  decoded_ = j->decoded_;
  Changed();
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) {
  // A temporary bitmap holding a copy of the decoded pixels does the drawing.
  TBitmap b;
  b.Pixels() = decoded_;
  b.Draw(canvas, rect);
}

void TJPEGImage::LoadFromFile(const AnsiString& fileName) {
  if (!SetBytes(ReadFileOrThrow(fileName))) throw EInvalidGraphic("JPEG image is not valid");
}

// The stored encoded bytes are written as they are, with no re-encoding.
void TJPEGImage::SaveToFile(const AnsiString& fileName) { WriteFileOrThrow(fileName, bytes_); }

void TJPEGImage::LoadFromStream(TStream* stream) {
  // The rest of the stream is consumed; on failure the position is not put back.
  if (!SetBytes(RestOf(stream))) throw EInvalidGraphic("JPEG image is not valid");
}

void TJPEGImage::SaveToStream(TStream* stream) {
  if (stream) stream->WriteBuffer(bytes_.data(), int64_t(bytes_.size()));
}

// ---- TPicture ----

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() const {
  if (OnChange) OnChange(const_cast<TPicture*>(this));
}

// The previous graphic is destroyed. The new one's OnChange is pointed at the picture, which then
// fires once; Take is const because GetBitmap calls it.
void TPicture::Take(std::unique_ptr<TGraphic> g) const {
  graphic_ = std::move(g);
  if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

void TPicture::SetGraphic(TGraphic* g) {
  // The picture owns a copy: a JPEG source becomes a new TJPEGImage, and every other kind becomes
  // a TBitmap through Assign. The caller keeps g.
  if (g == graphic_.get()) return;
  if (!g) return Take(nullptr);
  std::unique_ptr<TGraphic> copy;
  if (dynamic_cast<TJPEGImage*>(g))
    copy = std::make_unique<TJPEGImage>();
  else
    copy = std::make_unique<TBitmap>();
  copy->Assign(g);
  Take(std::move(copy));
}

TBitmap* TPicture::GetBitmap() const {
  // Any graphic that is not a TBitmap, a JPEG included, is replaced by an empty bitmap, which
  // fires OnChange.
  if (auto* b = dynamic_cast<TBitmap*>(graphic_.get())) return b;
  Take(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(graphic_.get());
}

void TPicture::Assign(TPersistent* source) {
  if (!source) return SetGraphic(nullptr);
  // An empty picture clears this one.
  if (auto* p = dynamic_cast<TPicture*>(source)) return SetGraphic(p->GetGraphic());
  if (auto* g = dynamic_cast<TGraphic*>(source)) return SetGraphic(g);
  TPersistent::Assign(source);
}

void TPicture::LoadFromFile(const AnsiString& fileName) {
  std::vector<BYTE> bytes = ReadFileOrThrow(fileName);
  // The reader is chosen by the first bytes: "BM" for BMP, FF D8 for JPEG, and the rest go to the
  // PNG and GIF checks.
  if (StartsWith(bytes, {'B', 'M'})) {
    auto b = std::make_unique<TBitmap>();
    // The pixels are read into the new bitmap, and the throw comes before Take, so a bad file
    // leaves the current graphic in place.
    if (!gdi::ReadBmp(bytes.data(), bytes.size(), &b->Pixels())) throw EInvalidGraphic("Bitmap image is not valid");
    return Take(std::move(b));
  }
  if (StartsWith(bytes, {0xFF, 0xD8})) {
    auto j = std::make_unique<TJPEGImage>();
    if (!j->SetBytes(std::move(bytes))) throw EInvalidGraphic("JPEG image is not valid");
    return Take(std::move(j));
  }
  // A PNG or GIF as it is stored (its alpha straight, for the glyphs), once
  // its structure is found whole.
  const char* format = Gdiplus::PngIsWhole(bytes.data(), bytes.size())   ? "png"
                       : Gdiplus::GifIsWhole(bytes.data(), bytes.size()) ? "gif"
                                                                         : nullptr;
  // Qt reads from a buffer over a copy of the bytes with the format named, so its own format
  // guessing plays no part.
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, format);
  QImage image;
  // Without a recognised format the reader is never asked, and the load fails.
  if (format && reader.read(&image)) {
    auto b = std::make_unique<TBitmap>();
    b->SetImage(image);
    return Take(std::move(b));
  }
  throw EInvalidGraphic("Unknown picture format in " + fileName);
}

void TPicture::SaveToFile(const AnsiString& fileName) {
  // An empty picture writes no file and raises nothing.
  if (graphic_) graphic_->SaveToFile(fileName);
}
