// The quarvel program's main flows as a teacher meets them on a desktop:
// under the window manager QUARVEL_TEST_WM names (openbox, xfwm4, metacity,
// icewm: one that is missing fails the test) or, without it, on a bare X
// server. Driven from outside with real pointer and key input, another
// program's window beside it; what a person sees is read back from the
// screen and from the window stacking.
#include <QDir>

#include <sys/stat.h>

#include <sstream>

#include "tests/board/quarvel_run.h"

#include <gtest/gtest.h>

// Last: X11 names macros (Above, None) that other headers use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Above

using namespace e2e;

namespace {

constexpr int kLeft = 1024 - 436;  // the toolbar's place at start
int ToolbarButton(int left) { return kLeft + left + 19; }
// The board's command strip ends one pixel short of the screen's right.
int BoardButton(int left) { return 1023 - 722 + left + 19; }
int CollapsedButton(int i) { return kLeft + 1 + 38 * i + 19; }
int FullButton(int left) { return 1024 - 589 + left + 19; }

// Where the key face of the keyboard shows (Tappel at the bottom centre),
// in the button face colour.
constexpr int kKeyX = 370, kKeyY = 667;
constexpr long kKeyFace = 0xF0F0F0;

constexpr long kSkyBlue = 0xF0CAA6, kBackground = 8421504, kBlack = 0, kWhite = 0xFFFFFF, kPen = 33023;

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

std::string Wm() {
  const char* wm = getenv("QUARVEL_TEST_WM");
  return wm ? wm : "";
}

void Drag(int x0, int y0, int x1, int y1) {
  Shell("xdotool mousemove " + std::to_string(x0) + " " + std::to_string(y0) + " mousedown 1 mousemove " +
        std::to_string((x0 + x1) / 2) + " " + std::to_string((y0 + y1) / 2) + " mousemove " + std::to_string(x1) +
        " " + std::to_string(y1) + " mouseup 1");
}

// The program's windows and the other program's, bottom first, as the
// window manager stacks them (without one: the root's children). Read
// straight from the server: fast enough to catch a stacking that holds only
// for a moment.
std::vector<unsigned long> Stacking() {
  static Display* d = XOpenDisplay(nullptr);
  std::vector<unsigned long> ids;
  if (!d) return ids;
  const Window root = DefaultRootWindow(d);
  if (!Wm().empty()) {
    Atom type;
    int format;
    unsigned long n = 0, left;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, root, XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False), 0, 4096, False, XA_WINDOW,
                           &type, &format, &n, &left, &data) == Success && data && format == 32)
      ids.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + n);
    if (data) XFree(data);
    return ids;
  }
  Window r, p, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, root, &r, &p, &children, &n) && children) ids.assign(children, children + n);
  if (children) XFree(children);
  return ids;
}

// True when the X server puts screen point (x, y) on window `w` or one of its
// children: input sent there now reaches it. A window manager maps, places
// and raises a window in its own time.
bool Reaches(unsigned long w, int x, int y) {
  static Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  Window in = DefaultRootWindow(d), child = 0;
  int cx, cy;
  while (XTranslateCoordinates(d, DefaultRootWindow(d), in, x, y, &cx, &cy, &child) && child) {
    if (child == w) return true;
    in = child;
  }
  return false;
}

// True when `upper` is stacked above `lower`.
bool Above(unsigned long upper, unsigned long lower) {
  const std::vector<unsigned long> s = Stacking();
  auto u = std::find(s.begin(), s.end(), upper), l = std::find(s.begin(), s.end(), lower);
  return u != s.end() && l != s.end() && u > l;
}

// True when `upper` stays above each of `lower` for the whole time, looked at
// as often as the server answers (a raise in steps shows its steps).
bool StaysAbove(unsigned long upper, std::initializer_list<unsigned long> lower, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end)
    for (unsigned long l : lower)
      if (!Above(upper, l)) return false;
  return true;
}

// The window with the keyboard focus (the client window, under a
// reparenting window manager too).
unsigned long Focus() {
  const std::string out = Shell("xdotool getwindowfocus 2>/dev/null");
  return out.empty() ? 0 : std::stoul(out);
}

std::string State(unsigned long id) { return Shell("xprop -id " + Hex(id) + " _NET_WM_STATE"); }

// The screen is the board's, the whole of it: full screen for the window
// manager, panels and taskbars under it.
void ExpectCoversTheScreen(unsigned long id) {
  EXPECT_TRUE(WaitFor([&] { return GeometryOf(id) == (Geometry{0, 0, 1024, 768}); }))
      << GeometryOf(id).width << "x" << GeometryOf(id).height;
  if (!Wm().empty()) EXPECT_TRUE(Has(State(id), "_NET_WM_STATE_FULLSCREEN")) << State(id);
}

// The keyboard's own top-level window (its key windows carry the same text).
unsigned long Keyboard() {
  const std::vector<unsigned long> stacking = Stacking();
  std::istringstream ids(Shell("xdotool search --onlyvisible --name '^%\\*Y$' 2>/dev/null"));
  for (unsigned long id; ids >> id;)
    if (std::find(stacking.begin(), stacking.end(), id) != stacking.end()) return id;
  return 0;
}

// Neither a panel nor a taskbar shows over the board: its tool strip at the
// top, its page at the bottom.
bool PanelsUnderTheBoard() { return ScreenPixel(100, 10) == kBackground && ScreenPixel(512, 760) == kBackground; }

class QuarvelUnderWm : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    App();
    if (Wm().empty()) return;
    wm_ = new test::WindowManager(
        [] {
          Peer probe({"--top", "probe", "--geom", "10", "10", "50", "50"});
          return !probe.ids.empty() &&
                 WaitFor([&] { return Has(Shell("xwininfo -id " + Hex(probe.ids[0])), "IsViewable"); }, 1000);
        },
        Wm());
    // The desktop's panels, as XFCE has them (icewm has its taskbar): a top
    // panel holding a strut and a bottom dock.
    if (Wm() == "xfwm4") {
      panel_ = new QProcess;
      panel_->setProcessChannelMode(QProcess::ForwardedChannels);
      panel_->start("xfce4-panel", {});
      panel_->waitForStarted(10000);
      WaitFor([] { return Has(Shell("xprop -root _NET_WORKAREA"), "= 0, 2"); });
    }
  }
  static void TearDownTestSuite() {
    if (panel_) {
      panel_->kill();
      panel_->waitForFinished(5000);
    }
    delete panel_;
    panel_ = nullptr;
    delete wm_;
    wm_ = nullptr;
  }

 protected:
  void SetUp() override {
    if (!Wm().empty()) ASSERT_TRUE(wm_->Running()) << Wm() << " is not installed (scripts/install-deps)";
    if (panel_) ASSERT_EQ(panel_->state(), QProcess::Running) << "xfce4-panel is not installed (scripts/install-deps)";
  }
  // The toolbar up, then another program's window over its place and
  // focused, as a teacher's desktop has it.
  void StartWithAWindowOverTheToolbar() {
    q_ = std::make_unique<Quarvel>();
    bar_ = Toolbar();
    ASSERT_NE(bar_, 0u);
    other_ = std::make_unique<Peer>(std::vector<std::string>{"--top", "other", "--geom", "450", "0", "500", "100"});
    ASSERT_EQ(other_->ids.size(), 1u);
    const unsigned long other = other_->ids[0];
    ASSERT_TRUE(WaitFor([&] { return Has(Shell("xwininfo -id " + Hex(other)), "IsViewable"); }));
    if (Wm().empty())
      Shell("xdotool windowraise " + std::to_string(other) + " windowfocus --sync " + std::to_string(other));
    else
      Shell("xdotool windowactivate --sync " + std::to_string(other));
    // The toolbar comes back over it (at once or on its next second).
    ASSERT_TRUE(WaitFor([&] { return Above(bar_, other) && ScreenPixel(kLeft + 200, BarY() - 20) == kSkyBlue; }));
  }
  unsigned long OpenBoard() {
    Click(ToolbarButton(0), BarY());  // 书写板
    unsigned long board = 0;
    EXPECT_TRUE(WaitFor([&] { return (board = VisibleWindow(u8"白板")) != 0; }));
    EXPECT_TRUE(WaitFor([] { return ScreenPixel(512, 400) == kBackground && ScreenPixel(0, 767) == kBackground; }));
    return board;
  }

  // The toolbar's buttons, where the window manager put it (below a top panel).
  int BarY() const { return GeometryOf(bar_).y + 20; }

  static test::WindowManager* wm_;
  static QProcess* panel_;
  std::unique_ptr<Quarvel> q_;
  std::unique_ptr<Peer> other_;
  unsigned long bar_ = 0;
};
test::WindowManager* QuarvelUnderWm::wm_ = nullptr;
QProcess* QuarvelUnderWm::panel_ = nullptr;

}  // namespace

TEST_F(QuarvelUnderWm, TheToolbarStaysOverAnotherProgramAndStartsAndClosesTheKeyboard) {
  StartWithAWindowOverTheToolbar();

  Click(ToolbarButton(114), BarY());  // 键盘
  EXPECT_TRUE(WaitFor([&] { return Keyboard() != 0 && Above(Keyboard(), other_->ids[0]); }));
  // The toolbar still takes the press that closes it.
  Click(ToolbarButton(114), BarY());
  EXPECT_TRUE(WaitFor([] { return VisibleWindow("%\\*Y") == 0; }));
  EXPECT_TRUE(q_->Running());
}

TEST_F(QuarvelUnderWm, TheBoardAndItsCurtainCoverTheWholeScreenAndTheCurtainLiftsOnAClick) {
  StartWithAWindowOverTheToolbar();
  const unsigned long board = OpenBoard();
  ASSERT_NE(board, 0u);
  ExpectCoversTheScreen(board);
  EXPECT_EQ(ScreenPixel(1023, 767), kBackground);
  EXPECT_TRUE(WaitFor([&] { return Focus() == board; })) << "focus " << Hex(Focus()) << ", board " << Hex(board);
  Drag(200, 300, 400, 300);
  EXPECT_TRUE(WaitFor([] { return ScreenPixel(300, 300) != kBackground; }));
  const long stroke = ScreenPixel(300, 300);

  Click(BoardButton(646), 20);  // 消隐投影
  unsigned long curtain = 0;
  ASSERT_TRUE(WaitFor([&] { return (curtain = VisibleWindow("Form5")) != 0; }));
  EXPECT_TRUE(WaitFor([] {
    return ScreenPixel(512, 400) == kBlack && ScreenPixel(0, 767) == kBlack && ScreenPixel(300, 300) == kBlack &&
           ScreenPixel(BoardButton(608), 20) == kBlack;
  }));
  ExpectCoversTheScreen(curtain);
  EXPECT_TRUE(Above(curtain, board));
  Click(500, 500);
  EXPECT_TRUE(WaitFor([] { return VisibleWindow("Form5") == 0; }));
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(300, 300) == stroke && ScreenPixel(512, 400) == kBackground; }));
  EXPECT_TRUE(WaitFor([&] { return Focus() == board; })) << "focus " << Hex(Focus()) << ", board " << Hex(board);
}

TEST_F(QuarvelUnderWm, TheToolbarsCurtainCoversTheToolbarToo) {
  StartWithAWindowOverTheToolbar();
  Click(ToolbarButton(191), BarY());  // 消隐投影
  unsigned long curtain = 0;
  ASSERT_TRUE(WaitFor([&] { return (curtain = VisibleWindow("Form5")) != 0; }));
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(kLeft + 200, BarY() - 20) == kBlack && ScreenPixel(0, 767) == kBlack; }));
  ExpectCoversTheScreen(curtain);
  EXPECT_TRUE(Above(curtain, bar_));
  Click(500, 500);
  EXPECT_TRUE(WaitFor([&] { return VisibleWindow("Form5") == 0 && ScreenPixel(kLeft + 200, BarY() - 20) == kSkyBlue; }));
}

TEST_F(QuarvelUnderWm, TheBoardsSettingsComeUpOverItTakeTypingAndGiveTheBoardBackItsFocus) {
  StartWithAWindowOverTheToolbar();
  const unsigned long board = OpenBoard();
  ASSERT_NE(board, 0u);
  Click(BoardButton(608), 20);  // 设置
  unsigned long manager = 0;
  ASSERT_TRUE(WaitFor([&] { return (manager = VisibleWindow("Form6")) != 0; }));
  EXPECT_TRUE(WaitFor([&] { return Above(manager, board) && Focus() == manager; }));
  const Geometry g = GeometryOf(manager);
  ASSERT_EQ(g, (Geometry{232, 202, 560, 364}));
  // Its own face where the board would show, and the board over the panels.
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(g.x + 280, g.y + 4) != kBackground; }));
  EXPECT_TRUE(WaitFor(PanelsUnderTheBoard));
  Click(g.x + 8 + 10 + 90, g.y + 8 + 198 + 10);  // the teacher's name
  Shell("xdotool type --delay 20 Wang");
  Click(g.x + 8 + 10 + 28, g.y + 8 + 228 + 10);  // 添加
  Click(g.x + 464 + 44, g.y + 322 + 16);          // 确定
  ASSERT_TRUE(WaitFor([] { return VisibleWindow("Form6") == 0; }));
  const std::string settings =
      ReadAll(std::string(getenv("QUARVEL_DRIVES")) + "/C/Program files/Common files/system/datb.sec");
  EXPECT_TRUE(Has(settings, "=Wang\r\n")) << settings;
  EXPECT_TRUE(WaitFor([&] { return Focus() == board; })) << "focus " << Hex(Focus()) << ", board " << Hex(board);
  EXPECT_TRUE(WaitFor([&] { return Above(board, other_->ids[0]); }));
}

TEST_F(QuarvelUnderWm, TheColourDialogComesUpOverTheBoardAndGivesItBackItsFocus) {
  StartWithAWindowOverTheToolbar();
  const unsigned long board = OpenBoard();
  ASSERT_NE(board, 0u);
  Click(320, 10);  // the pen colour swatch
  unsigned long dialog = 0;
  ASSERT_TRUE(WaitFor([&] {
    const unsigned long f = Focus();
    return f != board && f != 0 && Above(dialog = f, board);
  }));
  EXPECT_TRUE(WaitFor(PanelsUnderTheBoard));
  Shell("xdotool key Escape");
  EXPECT_TRUE(WaitFor([&] { return Focus() == board; })) << Hex(Focus()) << " board " << Hex(board) << " dialog " << Hex(dialog) << " other " << Hex(other_->ids[0]) << Shell("xprop -root _NET_ACTIVE_WINDOW");
  // Nothing else came over the board.
  EXPECT_TRUE(WaitFor([&] { return Above(board, other_->ids[0]); }));
  EXPECT_EQ(ScreenPixel(1023, 767), kBackground);
  EXPECT_TRUE(WaitFor(PanelsUnderTheBoard));
}

// The keyboard is for a teacher who works the board with a pen: it stays
// above the board and the annotation overlay, and only the curtain covers it.
TEST_F(QuarvelUnderWm, TheKeyboardStaysAboveTheBoardAndTheOverlayButNotTheCurtain) {
  StartWithAWindowOverTheToolbar();
  Click(ToolbarButton(114), BarY());  // 键盘
  unsigned long keyboard = 0;
  ASSERT_TRUE(WaitFor([&] { return (keyboard = Keyboard()) != 0; }));
  // The key's face once the keyboard has drawn itself (before, the pixel
  // is the desktop's).
  const long key = kKeyFace;
  ASSERT_TRUE(WaitFor([&] { return ScreenPixel(kKeyX, kKeyY) == key; }));
  const unsigned long board = OpenBoard();
  ASSERT_NE(board, 0u);
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(kKeyX, kKeyY) == key; }));
  EXPECT_TRUE(WaitFor([&] { return Focus() == board; })) << "focus " << Hex(Focus()) << ", board " << Hex(board);
  // Its dialogs leave it above the board as well.
  Click(320, 10);  // the pen colour swatch
  ASSERT_TRUE(WaitFor([&] { return Focus() != board && Focus() != 0; }));
  Shell("xdotool key Escape");
  EXPECT_TRUE(WaitFor([&] { return Focus() == board; }));
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(kKeyX, kKeyY) == key; }));

  Click(BoardButton(646), 20);  // 消隐投影
  unsigned long curtain = 0;
  ASSERT_TRUE(WaitFor([&] { return (curtain = VisibleWindow("Form5")) != 0; }));
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(kKeyX, kKeyY) == kBlack; }));
  Click(500, 300);
  EXPECT_TRUE(WaitFor([] { return VisibleWindow("Form5") == 0; }));
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(kKeyX, kKeyY) == key; }));

  Click(BoardButton(684), 20);  // 操作演示
  ASSERT_TRUE(WaitFor([&] { return VisibleWindow("Form1") != 0 && ScreenPixel(kLeft + 200, BarY() - 20) == kSkyBlue; }));
  Click(ToolbarButton(38), BarY());  // 标注
  unsigned long overlay = 0;
  ASSERT_TRUE(WaitFor([&] { return (overlay = VisibleWindow("Form2")) != 0; }));
  ExpectCoversTheScreen(overlay);
  // A stroke drawn up to the keyboard lies under it.
  Drag(200, kKeyY, kKeyX, kKeyY);
  EXPECT_TRUE(WaitFor([] { return ScreenPixel(250, kKeyY) == kPen; }));
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(kKeyX, kKeyY) == key; }));
}

// A dialog of a stay-on-top form comes up above it and the toolbar, also
// without a window manager, and opens on a drive.
TEST_F(QuarvelUnderWm, TheWritingPanelsOpenDialogIsAboveThePanelAndTheToolbarOnADrive) {
  StartWithAWindowOverTheToolbar();
  Click(ToolbarButton(153), BarY());  // 书写练习
  unsigned long panel = 0;
  ASSERT_TRUE(WaitFor([&] { return (panel = VisibleWindow("Form14")) != 0; }));
  const Geometry g = GeometryOf(panel);
  Click(g.x + 517 + 15, g.y + 42 + 15);  // open a text file
  unsigned long dialog = 0;
  ASSERT_TRUE(WaitFor([&] { return (dialog = VisibleWindow(u8"打开")) != 0; }));
  const auto onTop = [&] { return Above(dialog, panel) && Above(dialog, bar_) && Focus() == dialog; };
  EXPECT_TRUE(WaitFor(onTop)) << Above(dialog, panel) << Above(dialog, bar_) << " focus " << Hex(Focus());
  // Still so, at every moment of the toolbar's every-second trips to the top.
  EXPECT_TRUE(StaysAbove(dialog, {panel, bar_}, 2500));
  EXPECT_EQ(Focus(), dialog);
  EXPECT_TRUE(Has(Boxes(), std::string(u8"打开\tOPEN\t") + getenv("QUARVEL_DRIVES") + "/C\t")) << Boxes();
  Shell("xdotool key Escape");
  EXPECT_TRUE(WaitFor([] { return VisibleWindow(u8"打开") == 0; }));
  EXPECT_TRUE(WaitFor([&] { return Focus() == panel; })) << "focus " << Hex(Focus()) << ", panel " << Hex(panel);
  Click(g.x + 517 + 15, g.y + 7 + 15);  // 退出
  EXPECT_TRUE(WaitFor([] { return VisibleWindow("Form14") == 0; }));
}

TEST_F(QuarvelUnderWm, TheExitQuestionIsReadableAboveTheToolbar) {
  StartWithAWindowOverTheToolbar();
  Click(ToolbarButton(267), BarY());  // 退出
  unsigned long box = 0;
  ASSERT_TRUE(WaitFor([&] { return (box = VisibleWindow(u8"提示信息")) != 0; }));
  EXPECT_TRUE(Has(Boxes(), u8"提示信息\t确实要退出系统吗？"));
  EXPECT_TRUE(WaitFor([&] { return Above(box, bar_) && Focus() == box; }))
      << Above(box, bar_) << " focus " << Hex(Focus()) << " box " << Hex(box);
  // Still so, at every moment of the toolbar's every-second trips to the top.
  EXPECT_TRUE(StaysAbove(box, {bar_}, 2500));
  const Geometry g = GeometryOf(box);
  EXPECT_NE(ScreenPixel(g.x + g.width / 2, g.y + 10), kSkyBlue);
  Shell("xdotool key Escape");  // 否
  EXPECT_TRUE(WaitFor([] { return VisibleWindow(u8"提示信息") == 0; }));
  EXPECT_TRUE(q_->Running());
  Click(ToolbarButton(267), BarY());
  ASSERT_TRUE(WaitFor([&] { return (box = VisibleWindow(u8"提示信息")) != 0 && Focus() == box; }));
  Shell("xdotool key Return");  // 是, the default
  EXPECT_TRUE(q_->Ended());
}

TEST_F(QuarvelUnderWm, TheAnnotatedScreenIsCapturedIntoTheBoard) {
  Peer desk({"--top", "desk", "--geom", "100", "150", "400", "300"});
  ASSERT_EQ(desk.ids.size(), 1u);
  Quarvel q;
  ASSERT_NE(bar_ = Toolbar(), 0u);
  // Where the window manager put it.
  Geometry d;
  ASSERT_TRUE(WaitFor([&] { return (d = GeometryOf(desk.ids[0])).width == 400; }));
  const int y = d.y + 100, x0 = d.x + 50, x1 = d.x + 250;
  ASSERT_TRUE(WaitFor([&] { return ScreenPixel(x0 + 100, y) == kWhite; }));
  Click(ToolbarButton(38), BarY());  // 标注
  unsigned long overlay = 0;
  ASSERT_TRUE(WaitFor([&] { return (overlay = VisibleWindow("Form2")) != 0; }));
  ExpectCoversTheScreen(overlay);
  EXPECT_TRUE(WaitFor([&] { return Focus() == overlay; }));
  ASSERT_TRUE(WaitFor([&] { return Reaches(overlay, x0, y); }));
  Drag(x0, y, x1, y);
  ASSERT_TRUE(WaitFor([&] { return ScreenPixel(x0 + 100, y) == kPen; }));
  Click(CollapsedButton(5), 20);                                         // 展开
  ASSERT_TRUE(WaitFor([] { return ScreenPixel(1023, 30) != kBlack; }));  // the full bar
  Click(FullButton(329), 9);                                             // 截取画面到书写板当前页
  Click(FullButton(405), 20);                                            // 书写板
  unsigned long board = 0;
  ASSERT_TRUE(WaitFor([&] { return (board = VisibleWindow(u8"白板")) != 0 && VisibleWindow("Form2") == 0; }));
  ExpectCoversTheScreen(board);
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(x0 + 100, y) == kPen; }));
  EXPECT_EQ(ScreenPixel(x0 + 100, y + 50), kWhite);
}
