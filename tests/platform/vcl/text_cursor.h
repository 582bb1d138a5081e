// A focused text control blinks its cursor: its viewport's look with the
// cursor off, and the moment the cursor is on.
#pragma once
#include <QAbstractScrollArea>
#include <QImage>

#include "tests/platform/x_test.h"

namespace test {

// With `cursor` the cursor's rectangle on the viewport (it stands after the
// text, so its column differs from the background beside it only while it
// is shown): waits for the off phase and keeps the viewport's look then in
// `off`, then waits for the on phase. No event runs after it returns, so
// the cursor stays on until the caller runs events again.
inline bool WaitForCursorOn(QAbstractScrollArea* edit, const QRect& cursor, QImage* off) {
  const QPoint at(cursor.left(), cursor.center().y()), beside(cursor.left() + 4, cursor.center().y());
  auto shown = [&](QImage* look) {
    *look = edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return look->pixel(at) != look->pixel(beside);
  };
  QImage on;
  return WaitFor([&] { return !shown(off); }) && WaitFor([&] { return shown(&on); });
}

}  // namespace test
