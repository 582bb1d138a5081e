#include "platform/win/full_screen.h"

#include <QGuiApplication>
#include <QPointer>
#include <QHash>
#include <QWindow>

#include "platform/win/detail/x11.h"

namespace {

using namespace win::x11;

// The layers of the _WIN_LAYER hint.
constexpr long kNormalLayer = 4, kAboveDockLayer = 10;

// The layer the window manager gives it, as it tells.
long Layer(Window w) {
  Property p;
  if (!GetProperty(w, AtomOf("_WIN_LAYER"), &p) || p.format != 32 || p.items != 1) return kNormalLayer;
  return *reinterpret_cast<const long*>(p.bytes.data());
}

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
  OverPanels() {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { Update(nullptr); });
  }
  bool eventFilter(QObject* obj, QEvent* ev) override {
    // Every event of the program passes here: the cheap test first.
    if (ev->type() != QEvent::Show && ev->type() != QEvent::Hide) return false;
    auto* w = qobject_cast<QWindow*>(obj);
    if (w && w->isTopLevel() && w->handle()) Update(ev->type() == QEvent::Hide ? w : nullptr);
    return false;
  }

 private:
  // `hiding` is still visible while its hide is told.
  void Update(const QWindow* hiding) {
    if (!EwmhWm()) return;  // no panels to be kept under
    const QWindowList all = QGuiApplication::topLevelWindows();
    for (QWindow* f : all) {
      bool owns = false;
      if (f != hiding && f->handle() && FullScreen(f))
        for (const QWindow* w : all)
          if (w != hiding && w->isVisible() && !(w->windowStates() & Qt::WindowFullScreen) && OwnedBy(w, f)) owns = true;
      // Let go once it has the focus again, which puts it back in its
      // full-screen layer at once.
      if (owns == held_.contains(f) || (!owns && f->isVisible() && QGuiApplication::focusWindow() != f)) continue;
      const Window h = f->winId();
      // Back to the layer it had: icewm keeps a layer asked for, the
      // full-screen one included.
      if (owns) held_.insert(f, Layer(h));
      const long layer = owns ? kAboveDockLayer : held_.take(f);
      const Atom above = AtomOf("_NET_WM_STATE_ABOVE"), full = AtomOf("_NET_WM_STATE_FULLSCREEN");
      if (owns) {
        // icewm puts a window given ABOVE in its ABOVE layer: the layer after it.
        ChangeNetWmState(h, true, above);
        SendRootMessage(h, AtomOf("_WIN_LAYER"), layer);
      } else {
        SendRootMessage(h, AtomOf("_WIN_LAYER"), layer);
        // Full screen asked anew: xfwm4 leaves a window that loses ABOVE in
        // the normal layer, under the panels, full screen and focused or not.
        ChangeNetWmState(h, false, above, full);
        ChangeNetWmState(h, true, full);
      }
      XFlush(Dpy());
    }
  }

  QHash<QWindow*, long> held_;  // each held window's layer before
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
