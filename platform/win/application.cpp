#include "platform/win/application.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QWindow>

#include "platform/text/gbk.h"
#include "platform/win/detail/x11.h"
#include "platform/win/full_screen.h"
#include "platform/win/hidden_window.h"
#include "platform/win/stay_on_top.h"
#include "platform/win/window_pos.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>

#include <cstdlib>

namespace win {
namespace {
Application* g_instance = nullptr;

// QApplication keeps references to argc and argv for its whole life.
int g_argc = 1;
std::string g_argv0;
char* g_argv[2] = {nullptr, nullptr};
}  // namespace

Application::Application() {
  if (!g_instance) g_instance = this;
}

Application::~Application() {
  if (handle_) DestroyWindow(handle_);
  if (ownsQApp_) delete qApp;
  if (g_instance == this) g_instance = nullptr;
}

Application* Application::Instance() { return g_instance; }

namespace {

// A window going away hands the input back to the window it is transient
// for (the form or dialog it came up over), as the system's owned windows
// do: left alone, a window manager may focus another program's window,
// which then covers the program's own. Both of Qt's notices of a hide come
// before the window is unmapped, when a window manager may still refuse the
// owner (it does not activate the owner of a modal window that is up), and
// a busy one takes the unmapping in only later and then passes the focus
// on, even some time after it has given the owner the focus (xfwm4). So the
// owner is asked at once, and again each time the active window changes
// once the window manager has let the hidden window go (it is off its
// client list): until the owner is active, and for a while after that
// whenever another program's window becomes active.
class FocusReturn : public QObject, public QAbstractNativeEventFilter {
 public:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    // Every event of the program passes here: the cheap test first.
    if (ev->type() != QEvent::Show && ev->type() != QEvent::Hide) return false;
    auto* w = qobject_cast<QWindow*>(obj);
    if (!w || !w->isTopLevel()) return false;
    if (ev->type() == QEvent::Show && !watched_.contains(w)) {
      watched_.insert(w);
      connect(w, &QWindow::visibleChanged, this, [this, w](bool visible) {
        if (!visible) Return(w);
      });
      connect(w, &QObject::destroyed, this, [this, w] { watched_.remove(w); });
    } else if (ev->type() == QEvent::Hide) {
      Return(w);
    }
    // A window shown since takes the focus itself: the hand-back is over.
    if (ev->type() == QEvent::Show) owner_ = nullptr;
    return false;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (!owner_ || type != "xcb_generic_event_t") return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
    if (p->window == x11::Root() &&
        (p->atom == x11::AtomOf("_NET_ACTIVE_WINDOW") || p->atom == x11::AtomOf("_NET_CLIENT_LIST")))
      Check();
    return false;
  }

 private:
  // A window manager that keeps refusing is not fought for long.
  static constexpr int kMaxAsks = 8;
  static constexpr int kSettleMs = 2000;

  // Only from a window that has the focus (another program's stays).
  void Return(QWindow* w) {
    QWindow* over = w->transientParent();
    if (!over || !over->isVisible() || QGuiApplication::focusWindow() != w || owner_ == over) return;
    Ask(over);
    // Without a window manager nobody passes the focus on: once is enough.
    if (!x11::EwmhWm()) return;
    x11::AddRootEvents(PropertyChangeMask);
    owner_ = over;
    hidden_ = w->winId();
    asks_ = 1;
    settling_.invalidate();
  }
  void Check() {
    if (!owner_ || !owner_->isVisible()) return void(owner_ = nullptr);
    const std::vector<Window> clients = x11::WindowList(x11::Root(), "_NET_CLIENT_LIST");
    if (std::find(clients.begin(), clients.end(), hidden_) != clients.end()) return;
    const std::vector<Window> active = x11::WindowList(x11::Root(), "_NET_ACTIVE_WINDOW");
    const Window now = active.empty() ? 0 : active[0];
    if (now == owner_->winId()) {
      if (!settling_.isValid()) settling_.start();
      return;
    }
    if ((settling_.isValid() && (settling_.hasExpired(kSettleMs) || x11::OwnWindow(now))) || asks_++ >= kMaxAsks)
      return void(owner_ = nullptr);
    Ask(owner_);
  }
  // As a pager asks: no timestamp to lose against the window manager's own
  // choice.
  static void Ask(QWindow* owner) {
    if (owner && owner->isVisible()) SetForegroundWindow(HWND(owner->winId()));
  }

  QSet<QWindow*> watched_;
  QPointer<QWindow> owner_;  // whose focus is being handed back
  Window hidden_ = 0;        // the window that went
  int asks_ = 0;
  QElapsedTimer settling_;   // since the owner was active again
};

}  // namespace

void Application::Initialize() {
  if (!QCoreApplication::instance()) {
    // The cross-process window contract is X11's.
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    g_argv0 = n > 0 ? std::string(buf, size_t(n)) : "quarvel";
    g_argv[0] = g_argv0.data();
    new QApplication(g_argc, g_argv);
    ownsQApp_ = true;
  }
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    gui->setQuitOnLastWindowClosed(false);
    static QPointer<FocusReturn> filter;
    if (!filter) {
      filter = new FocusReturn;
      filter->setParent(gui);
      gui->installEventFilter(filter);
      gui->installNativeEventFilter(filter);
    }
    KeepStayOnTopWindowsAbove();
    KeepFullScreenWindowsOverPanels();
  }
  if (!handle_) handle_ = CreateHiddenWindow(title_);
}

void Application::SetTitle(std::string_view gbk) {
  title_ = std::string(gbk);
  if (handle_) x11::WriteName(handle_, gbk::ToUtf8(title_));
}

bool Application::FirstOfTitle() {
  Display* d = x11::Dpy();
  if (first_ >= 0) return first_ == 1;
  if (!d || !handle_ || title_.empty()) return true;
  const Atom selection = x11::AtomOf(("_WIN_APPLICATION " + gbk::ToUtf8(title_)).c_str());
  // Taken only while nobody holds it, with no other client in between.
  XGrabServer(d);
  if (XGetSelectionOwner(d, selection) == None) XSetSelectionOwner(d, selection, handle_, CurrentTime);
  first_ = XGetSelectionOwner(d, selection) == handle_ ? 1 : 0;
  XUngrabServer(d);
  XFlush(d);
  return first_ == 1;
}

void Application::Terminate() {
  terminated_ = true;
  if (running_) QCoreApplication::exit(0);
}

int Application::Run() {
  if (terminated_ || !QCoreApplication::instance()) return 0;
  running_ = true;
  int r = QCoreApplication::exec();
  running_ = false;
  return r;
}

}  // namespace win
