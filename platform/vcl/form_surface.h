// The picture a form shows: an RGB32 image of the client size that the
// form's paint event copies to the window. Drawing on it shows the changed
// rectangle at the next pass of the event loop, together with whatever else
// was drawn until then, so a drawing never waits for the X server; a handler
// that keeps the event loop from running (a long save showing its pages) has
// what it drew shown at once once its oldest drawing not yet shown is
// kLateShow old. Reading answers with what the window shows there, the child
// controls included, from the image, never from the X server: what was drawn
// reads back at once, shown or not.
#pragma once
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <chrono>
#include <mutex>

#include "platform/gdi/surface.h"

namespace vcl {

class FormSurface : public gdi::Surface {
 public:
  static constexpr std::chrono::milliseconds kLateShow{100};

  explicit FormSurface(QWidget* form) : form_(form) {}

  QSize Size() const override;
  // From another thread the change is shown through the GUI thread.
  void Draw(const std::function<QRect(QImage&)>& draw) override;
  // Only the children over `area` are rendered, and none when no visible
  // child lies there (then it is a copy of the surface's own pixels); a
  // focused text control is rendered without its blinking cursor, and with
  // the word an input method was composing in it put into its text.
  QImage Read(const QRect& area) const override;

  // New size; kept top-left, new pixels get `fill` (RGB32).
  void Resize(QSize size, QRgb fill);
  void Fill(const QRegion& region, QRgb fill);
  // Copies the region of the surface to the painter (the paint event); the
  // region is shown from then on.
  void PaintOn(QPainter& painter, const QRegion& region);
  // Between Begin and End, changes are collected instead of shown; End
  // returns them.
  void BeginBatch();
  QRegion EndBatch();

 private:
  void Show(const QRect& r);

  QPointer<QWidget> form_;
  mutable std::mutex mutex_;
  QImage image_;
  int batch_ = 0;
  QRegion batched_;
  // The box of what was drawn on the GUI thread and not painted yet, since
  // `unshownSince_` (a box: a stroke adds many small rectangles).
  QRect unshown_;
  std::chrono::steady_clock::time_point unshownSince_;
};

}  // namespace vcl
