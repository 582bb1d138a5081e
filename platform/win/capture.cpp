#include "platform/win/capture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include "platform/win/messages.h"

namespace {

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
}

HWND HandleOf(const QWidget* w) { return w && w->internalWinId() ? HWND(w->internalWinId()) : 0; }

QPointer<QWidget> g_holder;  // GUI thread only

bool IsMouse(QEvent::Type t) {
  return t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
         t == QEvent::MouseButtonDblClick;
}

// The capture is decided when the program handles an event, not when the X
// server sends it: mouse events that reach another window of the program
// go to the holder instead, in its coordinates. A grab of the X pointer
// would have the server decide, and then the press that a pen or a touch
// board sends together with its move would reach the holder even when that
// move ends the capture, while it belongs to the window under the pointer.
// Over other programs' windows the holder gets input only while a button
// pressed on the program's windows is down (the server keeps a pressed
// window's input), as captured input is. Input for a menu or a modal window
// stays theirs.
class Redirect : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!g_holder || o == g_holder || !IsMouse(e->type()) || !e->spontaneous() || !o->isWidgetType()) return false;
    const QWidget* top = static_cast<QWidget*>(o)->window();
    if (top->windowType() == Qt::Popup || top->isModal()) return false;
    const auto* m = static_cast<QMouseEvent*>(e);
    const QPointF global = m->globalPosition();
    QMouseEvent captured(m->type(), g_holder->mapFromGlobal(global), g_holder->window()->mapFromGlobal(global),
                         global, m->button(), m->buttons(), m->modifiers(), m->pointingDevice());
    captured.setTimestamp(m->timestamp());
    QCoreApplication::sendEvent(g_holder, &captured);
    return true;
  }
};

void Redirecting() {
  static QPointer<Redirect> redirect;
  if (redirect) return;
  QCoreApplication* app = QCoreApplication::instance();
  redirect = new Redirect(app);
  app->installEventFilter(redirect);
}

}  // namespace

HWND GetCapture() { return OnGuiThread() ? HandleOf(g_holder) : 0; }

HWND SetCapture(HWND h) {
  if (!h || !OnGuiThread()) return 0;
  QWidget* w = QWidget::find(WId(h));
  if (!w || !w->isVisible()) return 0;
  const HWND old = GetCapture();
  if (old == h) return old;
  Redirecting();
  g_holder = w;
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(h));
  return old;
}

BOOL ReleaseCapture() {
  if (!OnGuiThread() || !g_holder) return FALSE;
  const HWND old = HandleOf(g_holder);
  g_holder = nullptr;
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}
