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

// Another program's full-screen window of its own: a board or an overlay to
// work on, stay-on-top or not. One transient for another window came up over
// that one (a curtain blanking it) and stays above what that one owns.
bool Surface(Window w) {
  return Viewable(w) && !OwnWindow(w) && HasState(w, "_NET_WM_STATE_FULLSCREEN") && !TransientFor(w);
}

class KeepAbove : public QObject, public QAbstractNativeEventFilter {
 public:
  KeepAbove() {
    AddRootEvents(PropertyChangeMask | (EwmhWm() ? 0 : SubstructureNotifyMask));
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
      // Without a window manager: a child of the root came up or was restacked.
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

  // The highest full-screen surface of another program owns `self` while it
  // is up. Some window managers raise an owner without the windows of other
  // programs it owns: `self` goes back over it when the owner becomes active
  // and while the stacking reported shows it under the owner, a few times
  // for one same stacking (some report a stacking that is not what shows,
  // and raising it again would not change it; on a busy PC the stacking
  // after a raise can be raised over again before it is read).
  void OwnTo(Window self) {
    const std::vector<Window> stack = WindowList(Root(), "_NET_CLIENT_LIST_STACKING");
    Window owner = 0;
    for (Window w : stack)
      if (w != self && Surface(w)) owner = w;
    if (TransientFor(self) != owner) {
      Retarget(self, owner);
      seen_.clear();
    }
    if (!owner) return;
    // A window manager need not restack a window that became transient: the
    // first raise is not left to a later event, which may never come.
    if (stack != seen_) raises_ = 0;
    seen_ = stack;
    if (std::find(stack.begin(), stack.end(), owner) < std::find(stack.begin(), stack.end(), self)) {
      raises_ = 0;
    } else if (raises_ < kRaises || owner == activated_) {
      XRaiseWindow(Dpy(), self);
      ++raises_;
    }
  }

  void Retarget(Window self, Window owner) {
    Display* d = Dpy();
    ErrorTrap trap;
    if (owner) {
      if (!saved_.count(self)) saved_[self] = Save(self);
      long utility = long(AtomOf("_NET_WM_WINDOW_TYPE_UTILITY"));
      XChangeProperty(d, self, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&utility), 1);
      SetInput(self, false);
      XSetTransientForHint(d, self, owner);
    } else {
      XDeleteProperty(d, self, XA_WM_TRANSIENT_FOR);
      // Some drop the ABOVE state of a window while it is owned.
      ChangeNetWmState(self, true, AtomOf("_NET_WM_STATE_ABOVE"));
      auto it = saved_.find(self);
      if (it != saved_.end()) {
        std::vector<long> atoms(it->second.types.begin(), it->second.types.end());
        XChangeProperty(d, self, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(atoms.data()), int(atoms.size()));
        SetInput(self, it->second.input);
        saved_.erase(it);
      }
    }
  }

  // What owning changes, to give back.
  struct Saved {
    std::vector<Window> types;
    bool input = true;
  };
  static Saved Save(Window w) {
    Saved s{WindowList(w, "_NET_WM_WINDOW_TYPE"), true};
    if (XWMHints* h = XGetWMHints(Dpy(), w)) {
      if (h->flags & InputHint) s.input = h->input;
      XFree(h);
    }
    return s;
  }
  // An owned window takes no focus from its owner, which would leave its
  // full-screen layer (and the panels would come over it) to a window of
  // another program. Clicks reach it all the same.
  static void SetInput(Window w, bool input) {
    XWMHints hints{};
    if (XWMHints* h = XGetWMHints(Dpy(), w)) {
      hints = *h;
      XFree(h);
    }
    hints.flags |= InputHint;
    hints.input = input;
    XSetWMHints(Dpy(), w, &hints);
  }

  // Back above the highest window over it that should be below it.
  void Lift(Window self) {
    const std::vector<Window> stack = Children(Root());
    auto at = std::find(stack.begin(), stack.end(), self);
    if (at == stack.end()) return;
    Window over = 0;
    for (auto it = at + 1; it != stack.end(); ++it)
      if ((NotTopMostOfAnother(*it) || Surface(*it)) && TransientFor(*it) != self) over = *it;
    if (!over) return;
    XWindowChanges c{};
    c.sibling = over;
    c.stack_mode = Above;
    ErrorTrap trap;
    XConfigureWindow(Dpy(), self, CWSibling | CWStackMode, &c);
  }

  static constexpr int kRaises = 3;
  bool pending_ = false;
  std::vector<Window> seen_;  // the stacking last seen with the owner up
  int raises_ = 0;            // raises since it last showed `self` over the owner
  Window active_ = 0, activated_ = 0;  // the active window; it again when it just became so
  std::map<Window, Saved> saved_;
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
