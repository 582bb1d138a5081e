#include "platform/vcl/form_surface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>

#include <optional>

#include "platform/vcl/input_method.h"

namespace vcl {
namespace {
bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}
}  // namespace

QSize FormSurface::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return image_.isNull() ? QSize(0, 0) : image_.size();
}

void FormSurface::Draw(const std::function<QRect(QImage&)>& draw) {
  QRect changed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (image_.isNull()) return;
    changed = draw(image_) & image_.rect();
  }
  if (!changed.isEmpty()) Show(changed);
}

void FormSurface::Show(const QRect& r) {
  if (!OnGuiThread()) {
    QPointer<QWidget> form = form_;
    if (form)
      QMetaObject::invokeMethod(form, [form, r] { if (form) form->update(r); }, Qt::QueuedConnection);
    return;
  }
  if (batch_ > 0) {
    batched_ += r;
    return;
  }
  if (!form_ || !form_->isVisible()) return;
  const auto now = std::chrono::steady_clock::now();
  if (unshown_.isEmpty()) unshownSince_ = now;
  unshown_ |= r;
  if (now - unshownSince_ < kLateShow) {
    form_->update(r);
    return;
  }
  const QRect late = unshown_;
  unshown_ = QRect();
  form_->repaint(late);
}

namespace {

// A focused text control paints its blinking cursor in the cursor's on
// phase, and a word an input method is composing in it with the method's
// decoration; neither is part of what the control holds. The word is put
// into the text (input_method.h) when the control is to be rendered over
// `area`, and the cursor is left out of the controls rendered while this
// lives.
class FocusedTextAsHeld {
 public:
  FocusedTextAsHeld(const QWidget* form, const QRect& area) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !form->isAncestorOf(focus)) return;
    // The focus may rest on a control's viewport.
    for (QWidget* w = focus; w && w != form && !text_ && !plain_; w = w->parentWidget()) {
      text_ = qobject_cast<QTextEdit*>(w);
      plain_ = qobject_cast<QPlainTextEdit*>(w);
    }
    if (text_ && QRect(text_->mapTo(form, QPoint()), text_->size()).intersects(area))
      vcl::CommitComposition(text_);
    if (text_) width_ = text_->cursorWidth(), text_->setCursorWidth(0);
    if (plain_) width_ = plain_->cursorWidth(), plain_->setCursorWidth(0);
  }
  ~FocusedTextAsHeld() {
    if (text_) text_->setCursorWidth(width_);
    if (plain_) plain_->setCursorWidth(width_);
  }

 private:
  QPointer<QTextEdit> text_;
  QPointer<QPlainTextEdit> plain_;
  int width_ = 0;
};

}  // namespace

QImage FormSurface::Read(const QRect& area) const {
  QImage out;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    out = image_.copy(area);
  }
  if (out.isNull() || !form_ || !OnGuiThread()) return out;
  std::optional<FocusedTextAsHeld> focusedText;
  QPainter* painter = nullptr;
  for (QObject* o : form_->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || !w->isVisible()) continue;
    const QRect part = w->geometry() & area;
    if (part.isEmpty()) continue;
    if (!painter) {
      painter = new QPainter(&out);
      focusedText.emplace(form_, area);
    }
    // Each child paints its own background; graphic controls that paint
    // none (flat buttons) let the surface and lower siblings show.
    w->render(painter, part.topLeft() - area.topLeft(), QRegion(part.translated(-w->pos())),
              QWidget::DrawChildren);
  }
  delete painter;
  return out;
}

void FormSurface::Resize(QSize size, QRgb fill) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!image_.isNull() && image_.size() == size) return;
  if (size.isEmpty()) {
    image_ = QImage();
    return;
  }
  QImage resized(size, QImage::Format_RGB32);
  if (resized.isNull()) return;
  resized.fill(fill);
  if (!image_.isNull()) {
    const int rows = std::min(size.height(), image_.height());
    const size_t bytes = size_t(std::min(size.width(), image_.width())) * 4;
    for (int y = 0; y < rows; ++y) memcpy(resized.scanLine(y), image_.constScanLine(y), bytes);
  }
  image_ = resized;
}

void FormSurface::Fill(const QRegion& region, QRgb fill) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (image_.isNull()) return;
  for (QRect r : region) {
    r &= image_.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
      std::fill_n(reinterpret_cast<QRgb*>(image_.scanLine(y)) + r.left(), r.width(), fill);
  }
}

void FormSurface::PaintOn(QPainter& painter, const QRegion& region) {
  unshown_ = (QRegion(unshown_) - region).boundingRect();
  std::lock_guard<std::mutex> lock(mutex_);
  if (image_.isNull()) return;
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // Each part clipped to itself: under a clip of one rectangle the picture
  // is copied line by line, under the paint's whole region (the form less
  // its opaque controls) it is blended span by span.
  for (const QRect& r : region) {
    painter.setClipRect(r);
    painter.drawImage(r.topLeft(), image_, r);
  }
  painter.setClipping(false);
}

void FormSurface::BeginBatch() { ++batch_; }

QRegion FormSurface::EndBatch() {
  if (--batch_ > 0) return QRegion();
  QRegion r = batched_;
  batched_ = QRegion();
  return r;
}

}  // namespace vcl
