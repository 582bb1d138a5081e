#include "platform/win/stay_on_top.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "platform/win/detail/x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <map>

namespace {

using namespace win::x11;

std::vector<Window> WindowList(Window w, const char* name) {
  Property p;
  if (!GetProperty(w, AtomOf(name), &p) || p.format != 32) return {};
  const long* v = reinterpret_cast<const long*>(p.bytes.data());
  return std::vector<Window>(v, v + p.items);
}

bool HasState(Window w, const char* state) {
  const std::vector<Window> atoms = WindowList(w, "_NET_WM_STATE");
  return std::find(atoms.begin(), atoms.end(), Window(AtomOf(state))) != atoms.end();
}

bool Viewable(Window w) {
  XWindowAttributes a;
  return GetAttributes(w, &a) && a.map_state == IsViewable;
}

Window TransientFor(Window w) {
  Window owner = 0;
  return XGetTransientForHint(Dpy(), w, &owner) ? owner : 0;
}

// Another program's window that the system would keep below a top-most one.
bool NotTopMostOfAnother(Window w) { return Viewable(w) && !OwnWindow(w) && !HasState(w, "_NET_WM_STATE_ABOVE"); }

class KeepAbove : public QObject, public QAbstractNativeEventFilter {
 public:
  KeepAbove() {
    Display* d = Dpy();
    XWindowAttributes a;
    if (GetAttributes(Root(), &a))
      XSelectInput(d, Root(), a.your_event_mask | SubstructureNotifyMask | PropertyChangeMask);
    XFlush(d);
    Later();
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    switch (ev->response_type & 0x7F) {
      case XCB_PROPERTY_NOTIFY: {
        auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
        if (p->window == Root() &&
            (p->atom == AtomOf("_NET_CLIENT_LIST_STACKING") || p->atom == AtomOf("_NET_ACTIVE_WINDOW")))
          Later();
        break;
      }
      // Without a window manager: a window of the root's came up or moved in the stacking.
      case XCB_MAP_NOTIFY:
        if (reinterpret_cast<xcb_map_notify_event_t*>(ev)->event == Root()) Later();
        break;
      case XCB_CONFIGURE_NOTIFY:
        if (reinterpret_cast<xcb_configure_notify_event_t*>(ev)->event == Root()) Later();
        break;
      default: break;
    }
    return false;
  }

 private:
  // Once the events of a burst are in.
  void Later() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      const bool wm = EwmhWm();
      const std::vector<Window> active = WindowList(Root(), "_NET_ACTIVE_WINDOW");
      const Window now = active.empty() ? 0 : active[0];
      activated_ = now != active_ ? now : 0;
      active_ = now;
      for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->handle() && (w->flags() & Qt::WindowStaysOnTopHint) && !w->transientParent() &&
            w->type() != Qt::Popup && w->type() != Qt::ToolTip)
          wm ? OwnTo(w->winId()) : Lift(w->winId());
      XFlush(Dpy());
    });
  }

  // The highest full-screen window of another program that is not top-most
  // owns `self` while it is up. Some window managers raise an owner that
  // becomes active without the windows of other programs that it owns.
  void OwnTo(Window self) {
    Window owner = 0;
    for (Window w : WindowList(Root(), "_NET_CLIENT_LIST_STACKING"))
      if (w != self && NotTopMostOfAnother(w) && HasState(w, "_NET_WM_STATE_FULLSCREEN")) owner = w;
    Display* d = Dpy();
    if (TransientFor(self) == owner) {
      if (owner && owner == activated_) XRaiseWindow(d, self);
      return;
    }
    const Atom type = AtomOf("_NET_WM_WINDOW_TYPE");
    ErrorTrap trap;
    if (owner) {
      if (!types_.count(self)) types_[self] = WindowList(self, "_NET_WM_WINDOW_TYPE");
      long utility = long(AtomOf("_NET_WM_WINDOW_TYPE_UTILITY"));
      XChangeProperty(d, self, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&utility), 1);
      XSetTransientForHint(d, self, owner);
    } else {
      XDeleteProperty(d, self, XA_WM_TRANSIENT_FOR);
      // Some drop the ABOVE state of a window while it is owned.
      ChangeNetWmState(self, true, AtomOf("_NET_WM_STATE_ABOVE"));
      auto it = types_.find(self);
      if (it != types_.end()) {
        std::vector<long> atoms(it->second.begin(), it->second.end());
        XChangeProperty(d, self, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(atoms.data()),
                        int(atoms.size()));
        types_.erase(it);
      }
    }
  }

  // Back above the highest window over it that should be below it.
  void Lift(Window self) {
    const std::vector<Window> stack = Children(Root());
    auto at = std::find(stack.begin(), stack.end(), self);
    if (at == stack.end()) return;
    Window over = 0;
    for (auto it = at + 1; it != stack.end(); ++it)
      if (NotTopMostOfAnother(*it) && TransientFor(*it) != self) over = *it;
    if (!over) return;
    XWindowChanges c{};
    c.sibling = over;
    c.stack_mode = Above;
    ErrorTrap trap;
    XConfigureWindow(Dpy(), self, CWSibling | CWStackMode, &c);
  }

  bool pending_ = false;
  Window active_ = 0, activated_ = 0;  // the active window, and it again when it just became so
  std::map<Window, std::vector<Window>> types_;  // each owned window's own type, to give back
};

}  // namespace

namespace win {

void KeepStayOnTopWindowsAbove() {
  static QPointer<KeepAbove> keeper;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (keeper || !app || !x11::Dpy()) return;
  keeper = new KeepAbove;
  keeper->setParent(app);
  app->installNativeEventFilter(keeper);
}

}  // namespace win
