/*
 * Loads and saves cursors as PNG pictures that carry their hot spot as "x,y" in a PNG text entry
 * named hotspot. LoadCursorFromFile allocates a handle holding the built QCursor and the hot spot,
 * and DestroyCursor frees it. CursorOf and CursorHotSpot read a handle back, giving the arrow
 * cursor and (0,0) for a null one.
 */
#include "platform/win/cursor.h"

#include <QPixmap>
#include <QSaveFile>
#include <QStringList>

#include "platform/fs/files.h"
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <string_view>

// Allocated with new by LoadCursorFromFile; DestroyCursor deletes it, so each loaded handle must
// be destroyed exactly once.
struct HCURSOR__ {
  QCursor cursor;
  POINT hotSpot;
};

namespace {
const char kHotSpotKey[] = "hotspot";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";
}

HCURSOR LoadCursorFromFile(LPCSTR name) {
  if (!name || !*name) return nullptr;
  // A cursor file is a PNG, read as any picture is: only whole, within the
  // picture bound, never trusting the lengths it claims.
  const std::optional<std::string> bytes = ReadWholeFile(name, gdi::kMaxPictureFileBytes);
  if (!bytes || bytes->compare(0, kPngSignature.size(), kPngSignature) != 0) return nullptr;
  const Gdiplus::Image picture(bytes->data(), bytes->size());
  const QImage& image = picture.Pixels();
  if (image.isNull()) return nullptr;
  POINT hot{0, 0};
  // A missing or malformed entry leaves the hot spot at (0,0).
  QStringList xy = image.text(kHotSpotKey).split(',');
  bool okX = false, okY = false;
  if (xy.size() == 2) {
    int x = xy[0].trimmed().toInt(&okX), y = xy[1].trimmed().toInt(&okY);
    // Clamped into the picture: "40,-3" on a 32x32 image gives (31,0).
    if (okX && okY) hot = {std::clamp(x, 0, image.width() - 1), std::clamp(y, 0, image.height() - 1)};
  }
  return new HCURSOR__{QCursor(QPixmap::fromImage(image), int(hot.x), int(hot.y)), hot};
}

BOOL DestroyCursor(HCURSOR cursor) {
  if (!cursor) return FALSE;
  delete cursor;
  return TRUE;
}

namespace win {

QCursor CursorOf(HCURSOR cursor) { return cursor ? cursor->cursor : QCursor(Qt::ArrowCursor); }

POINT CursorHotSpot(HCURSOR cursor) { return cursor ? cursor->hotSpot : POINT{0, 0}; }

bool WriteCursorFile(const std::string& path, const QImage& image, POINT hotSpot) {
  if (image.isNull()) return false;
  QImage copy = image.convertToFormat(QImage::Format_ARGB32);
  // Written under the same key LoadCursorFromFile reads, so a saved cursor loads back with this
  // hot spot.
  copy.setText(kHotSpotKey, QString("%1,%2").arg(hotSpot.x).arg(hotSpot.y));
  QSaveFile f(QString::fromUtf8(path.data(), qsizetype(path.size())));
  if (!f.open(QIODevice::WriteOnly) || !copy.save(&f, "PNG")) return false;
  // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as it
  // was.
  return f.commit();
}

}  // namespace win
