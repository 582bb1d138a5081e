#include "platform/win/full_screen.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QWindow>

#include "platform/win/detail/x11.h"

namespace {

using namespace win::x11;

// The layer of the _WIN_LAYER hint above the docks.
constexpr long kAboveDockLayer = 10;

bool FullScreen(const QWindow* w) {
  return w->isVisible() && (w->windowStates() & Qt::WindowFullScreen) && !(w->flags() & Qt::WindowStaysOnTopHint);
}

bool OwnedBy(const QWindow* w, const QWindow* owner) {
  for (const QWindow* o = w->transientParent(); o; o = o->transientParent())
    if (o == owner) return true;
  return false;
}

class OverPanels : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    // Every event of the program passes here: the cheap test first.
    if (ev->type() != QEvent::Show && ev->type() != QEvent::Hide) return false;
    auto* w = qobject_cast<QWindow*>(obj);
    if (!w || !w->isTopLevel()) return false;
    if (ev->type() == QEvent::Hide) {
      held_.remove(w);  // shown again, it starts without the state
    } else if (w->handle() && EwmhWm()) {
      for (QWindow* f : QGuiApplication::topLevelWindows())
        if (f != w && !held_.contains(f) && f->handle() && FullScreen(f) && OwnedBy(w, f) &&
            !(w->windowStates() & Qt::WindowFullScreen))
          Hold(f);
    }
    return false;
  }

 private:
  // Until it hides: given up while it is up, the state moves it out of its
  // full-screen layer (xfwm4 puts it under the panels then, focused or not).
  void Hold(QWindow* f) {
    held_.insert(f);
    const Window h = f->winId();
    // icewm puts a window given ABOVE in its ABOVE layer: the layer after it.
    ChangeNetWmState(h, true, AtomOf("_NET_WM_STATE_ABOVE"));
    SendRootMessage(h, AtomOf("_WIN_LAYER"), kAboveDockLayer);
    XFlush(Dpy());
  }

  QSet<QWindow*> held_;
};

}  // namespace

namespace win {

void KeepFullScreenWindowsOverPanels() {
  static QPointer<OverPanels> filter;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (filter || !app || !x11::Dpy()) return;
  filter = new OverPanels;
  filter->setParent(app);
  app->installEventFilter(filter);
}

}  // namespace win
