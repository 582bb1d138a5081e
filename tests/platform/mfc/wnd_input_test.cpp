// Windows of the class library under real pointer input (xdotool on Xvfb):
// window regions shape what is shown and what is clicked, hit tests decide
// client or non-client messages, capture, window-move drags, double clicks,
// context menus, and the geometry calls the messages carry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QRubberBand>
#include <QWindow>

#include "platform/win/capture.h"
#include "tests/platform/mfc/wnd_support.h"

namespace {

using test::At;
using test::Recorder;
using test::WaitFor;
using test::Xdo;

// kWhite is the colour of an unpainted window, which the tests wait for before they trust the
// screen.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);

// A child that its body drags: it answers HTCAPTION everywhere.
struct Handle : Recorder<> {
  // Any press on this child is therefore a non-client caption press: the library starts a
  // window-move drag instead of sending client button messages.
  LRESULT OnNcHitTest(CPoint) override { return HTCAPTION; }
};

// Each test gets a fresh 300x240 popup as parent. Where a window manager puts it, origin records
// its actual screen rectangle, and expected screen points are computed from that.
class WndInput : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 240}, nullptr, 0));
    // A window manager maps windows in its own time, so the test waits until input at (5,5) really
    // reaches the parent and the screen shows its white there.
    ASSERT_TRUE(WaitFor([&] { return test::InputReaches(parent, 5, 5) && test::ScreenPixel(5, 5) == kWhite; }));
    parent.GetWindowRect(&origin);
  }
  // Parks the pointer away from the parent's area, so the next test doesn't start with the pointer
  // over its new windows.
  void TearDown() override { Xdo("mousemove 900 700"); }

  // Paints the whole client rectangle through a window DC. Called after UpdateWindow, so a pending
  // paint can't erase the colour afterwards.
  void Fill(CWnd& w, COLORREF c) {
    CDC* dc = w.GetDC();
    RECT r;
    w.GetClientRect(&r);
    dc->FillSolidRect(r, c);
    w.ReleaseDC(dc);
  }

  Recorder<> parent;
  RECT origin{};
};

TEST_F(WndInput, ARegionShapesWhatIsShownAndWhatIsClicked) {
  Recorder<> child;
  // The child covers parent client points (40,30) to (100,90), a 60x60 square.
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{40, 30, 100, 90}, &parent, 1));
  const POINT triangle[] = {{0, 0}, {60, 0}, {0, 60}};
  CRgn shape;
  ASSERT_TRUE(shape.CreatePolygonRgn(triangle, 3, ALTERNATE));
  CRgn expected;
  // A copy of the triangle kept for comparisons, since shape passes to the window below. RGN_COPY
  // needs an existing region object, hence the empty rectangle first.
  expected.CreateRectRgn(0, 0, 0, 0);
  expected.CombineRgn(&shape, nullptr, RGN_COPY);
  // Detach keeps the CRgn from deleting the handle; 1 means the call succeeded.
  ASSERT_EQ(child.SetWindowRgn(HRGN(shape.Detach()), TRUE), 1);  // the window owns it now
  child.UpdateWindow();                                          // its paint erases it
  Fill(child, kRed);

  // On the screen and in what the parent's DC reads: red exactly on the
  // region, the parent's white elsewhere in the child's rectangle.
  RECT box;
  child.GetWindowRect(&box);
  // Compares a 60x60 row-by-row pixel list with the region: red where the region holds the point,
  // white elsewhere. Example: (5,5) has 5 + 5 < 60 and lies in the triangle, so red; (45,45) has
  // 90 > 60, so white.
  auto shows = [&](const std::vector<COLORREF>& pixels) {
    if (pixels.size() != 60u * 60u) return false;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        if (pixels[size_t(y * 60 + x)] != (expected.PtInRegion(x, y) ? kRed : kWhite)) return false;
    return true;
  };
  // Waits, because the screen shows the region only after the server has drawn it.
  EXPECT_TRUE(WaitFor([&] { return shows(test::ScreenPixels(box)); }));
  CDC* pdc = parent.GetDC();
  std::vector<COLORREF> read;
  // Parent client (40,30)..(99,89) is child client (0,0)..(59,59), so the parent's DC must read
  // the same pattern.
  for (int y = 30; y < 90; ++y)
    for (int x = 40; x < 100; ++x) read.push_back(pdc->GetPixel(x, y));
  parent.ReleaseDC(pdc);
  EXPECT_TRUE(shows(read));

  CRgn copy;
  copy.CreateRectRgn(0, 0, 0, 0);
  // A triangle isn't a rectangle, so the copy is a COMPLEXREGION.
  EXPECT_EQ(child.GetWindowRgn(copy), COMPLEXREGION);
  EXPECT_TRUE(copy.Region()->Equals(*expected.Region()));

  // Inside the rectangle but outside the region: the click is the parent's.
  ASSERT_TRUE(Xdo(At(child, 45, 45) + " click 1"));
  ASSERT_TRUE(WaitFor([&] { return parent.Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 0u);
  EXPECT_EQ(CPoint(parent.Last(WM_LBUTTONDOWN)->lParam), CPoint(85, 75));
  // Child point (10,12) lies inside the triangle, so the child gets this click in its own client
  // coordinates.
  ASSERT_TRUE(Xdo(At(child, 10, 12) + " click 1"));
  ASSERT_TRUE(WaitFor([&] { return child.Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(CPoint(child.Last(WM_LBUTTONDOWN)->lParam), CPoint(10, 12));
  EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 1u);

  // Without a region the whole rectangle is the child's again.
  child.SetWindowRgn(nullptr, FALSE);
  // With no region set, GetWindowRgn returns ERROR and leaves copy as it was.
  EXPECT_EQ(child.GetWindowRgn(copy), ERROR);
  ASSERT_TRUE(Xdo(At(child, 45, 45) + " click 1"));
  ASSERT_TRUE(WaitFor([&] { return child.Count(WM_LBUTTONUP) == 2; }));
  EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 1u);
  // The earlier fill painted the whole client rectangle, so once the region is gone the corner
  // outside the triangle shows red too.
  EXPECT_TRUE(WaitFor([&] { return test::ScreenPixel(box.left + 45, box.top + 45) == kRed; }));
}

TEST_F(WndInput, MoveWindowReportsAChangedPositionFromInsideTheCall) {
  Recorder<> child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, &parent, 1));
  // Drops the creation messages, so the counts below cover only the MoveWindow calls.
  child.got.clear();
  child.MoveWindow(20, 30, 40, 45, TRUE);
  // Checked right after the call, with no event loop run in between, so the WM_MOVE must have been
  // sent during MoveWindow.
  ASSERT_EQ(child.Count(WM_MOVE), 1u) << "sent, not posted";
  EXPECT_EQ(CPoint(child.Last(WM_MOVE)->lParam), CPoint(20, 30));
  RECT r;
  child.GetWindowRect(&r);
  // Screen rectangle: origin + (20,30) to origin + (20+40, 30+45) = origin + (60,75).
  EXPECT_EQ(CRect(r), CRect(origin.left + 20, origin.top + 30, origin.left + 60, origin.top + 75));
  child.GetClientRect(&r);
  EXPECT_EQ(CRect(r), CRect(0, 0, 40, 45));
  // Only the size changes here and in the next call (both leave the position at 20,30), so the
  // count of WM_MOVE stays at 1.
  child.MoveWindow(20, 30, 50, 50, FALSE);
  child.MoveWindow(CRect(20, 30, 70, 80), TRUE);
  EXPECT_EQ(child.Count(WM_MOVE), 1u) << "same place: no WM_MOVE";
  child.MoveWindow(-5, 7, 50, 50, FALSE);
  // lParam packs two 16-bit halves, and -5 must come back negative, not as 65531.
  EXPECT_EQ(CPoint(child.Last(WM_MOVE)->lParam), CPoint(-5, 7)) << "signed coordinates";

  POINT p{3, 4};
  child.ClientToScreen(&p);
  // The child now sits at parent (-5,7), so client (3,4) is parent (-2,11), shifted by the
  // parent's screen origin.
  EXPECT_EQ(CPoint(p), CPoint(origin.left - 2, origin.top + 11));
  parent.ScreenToClient(&p);
  EXPECT_EQ(CPoint(p), CPoint(-2, 11));
  RECT rc{0, 0, 10, 10};
  child.ClientToScreen(&rc);
  child.ScreenToClient(&rc);
  // Converting a rectangle to screen and back restores it unchanged.
  EXPECT_EQ(CRect(rc), CRect(0, 0, 10, 10));
}

TEST_F(WndInput, ACaptionDragMovesTheWindowOnceAtTheDrop) {
  Handle child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{50, 50, 90, 90}, &parent, 1));
  RECT before;
  child.GetWindowRect(&before);
  // Press at child (10,10), then moves to (30,20) and (70,50): +60,+40 in total. The sleeps let
  // each step arrive as its own event.
  ASSERT_TRUE(Xdo(At(child, 10, 10) + " mousedown 1 sleep 0.1 " + At(child, 30, 20) + " sleep 0.1 " +
                  At(child, 70, 50) + " sleep 0.1"));
  // While the button is down only an outline follows the pointer.
  QPointer<QRubberBand> band;
  // The outline is a top-level Qt rubber band, so the test looks for a visible one among the
  // top-level widgets on every poll.
  ASSERT_TRUE(WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QRubberBand*>(w); b && b->isVisible()) band = b;
    // The outline follows the pointer's total offset: before + (60,40).
    return band && band->geometry().topLeft() == QPoint(before.left + 60, before.top + 40);
  }));
  EXPECT_EQ(child.Count(WM_MOVE), 0u);
  RECT now;
  child.GetWindowRect(&now);
  // The window itself stays in place until the button is released.
  EXPECT_EQ(CRect(now), CRect(before));
  ASSERT_TRUE(Xdo("mouseup 1"));
  ASSERT_TRUE(WaitFor([&] { return child.Count(WM_MOVE) == 1; }));
  // The child was at parent (50,50), and (50+60, 50+40) = (110,90).
  EXPECT_EQ(CPoint(child.Last(WM_MOVE)->lParam), CPoint(110, 90));
  EXPECT_EQ(child.Count(WM_NCLBUTTONDOWN), 1u);
  EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 0u) << "a caption press is non-client";
  EXPECT_EQ(LRESULT(child.Last(WM_NCLBUTTONDOWN)->wParam), HTCAPTION);
  // QPointer turns null if the band was deleted, so either outcome counts as gone.
  EXPECT_TRUE(!band || !band->isVisible());

  // The pointer stays inside the parent's client area; a press without a
  // move moves nothing.
  ASSERT_TRUE(Xdo(At(child, 5, 5) + " mousedown 1 sleep 0.1 mousemove 700 600 sleep 0.1 mouseup 1"));
  ASSERT_TRUE(WaitFor([&] { return child.Count(WM_MOVE) == 2; }));
  // The press at child (5,5) is parent (115,95). The pointer leaves for screen (700,600) and is
  // held at the last client point (299,239). The move is therefore (299-115, 239-95), added to the
  // earlier (110,90).
  EXPECT_EQ(CPoint(child.Last(WM_MOVE)->lParam), CPoint(110 + 299 - 115, 90 + 239 - 95));
  ASSERT_TRUE(Xdo(At(child, 5, 5) + " mousedown 1 sleep 0.1 mouseup 1"));
  // The third press arrived as a non-client press. RunFor then gives any wrong WM_MOVE time to
  // show before the count is checked.
  ASSERT_TRUE(WaitFor([&] { return child.Count(WM_NCLBUTTONDOWN) == 3; }));
  test::RunFor(200);
  EXPECT_EQ(child.Count(WM_MOVE), 2u);
}

TEST_F(WndInput, TheSecondPressOfADoubleClickIsADoubleClickMessage) {
  Recorder<> plain;
  Handle handle;
  ASSERT_TRUE(plain.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, &parent, 1));
  ASSERT_TRUE(handle.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{100, 10, 150, 60}, &parent, 2));
  // Two clicks 60 ms apart, at the same point on the same window.
  ASSERT_TRUE(Xdo(At(plain, 20, 20) + " click --repeat 2 --delay 60 1"));
  ASSERT_TRUE(WaitFor([&] { return plain.Count(WM_LBUTTONUP) == 2; }));
  // Filtered to button messages: the second press arrives as WM_LBUTTONDBLCLK instead of a second
  // WM_LBUTTONDOWN.
  EXPECT_EQ(plain.Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  EXPECT_EQ(CPoint(plain.Last(WM_LBUTTONDBLCLK)->lParam), CPoint(20, 20));
  // The double-click message carries MK_LBUTTON in wParam, as the press did.
  EXPECT_EQ(plain.Last(WM_LBUTTONDBLCLK)->wParam & MK_LBUTTON, WPARAM(MK_LBUTTON));

  // Both clicks of a double click are on one window.
  Recorder<> left, right;
  ASSERT_TRUE(left.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{10, 100, 60, 150}, &parent, 3));
  ASSERT_TRUE(right.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{60, 100, 110, 150}, &parent, 4));
  // left's column 49 and right's column 0 are neighbouring screen pixels. The two quick clicks
  // still fall on two windows, so no double click results.
  ASSERT_TRUE(Xdo(At(left, 49, 20) + " click 1 sleep 0.05 " + At(right, 0, 20) + " click 1"));
  ASSERT_TRUE(WaitFor([&] { return right.Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(right.Sequence({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), (std::vector<UINT>{WM_LBUTTONDOWN}));

  ASSERT_TRUE(Xdo(At(handle, 20, 20) + " click --repeat 2 --delay 60 1"));
  ASSERT_TRUE(WaitFor([&] { return handle.Count(WM_NCLBUTTONUP) == 1; }));
  // On the caption child the second press becomes WM_NCLBUTTONDBLCLK, with no client double click
  // and no WM_MOVE, since the pointer never moved.
  EXPECT_EQ(handle.Sequence({WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP, WM_LBUTTONDBLCLK, WM_MOVE}),
            (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP}))
      << "the first release ends the move drag";
}

TEST_F(WndInput, TheCaptureTakesEveryMouseMessage) {
  Recorder<> child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{100, 100, 140, 140}, &parent, 1));
  // The pointer rests at parent (20,20), outside the child, before the capture is taken.
  ASSERT_TRUE(Xdo(At(origin.left + 20, origin.top + 20)));
  // SetCapture returns the window that held the capture before, none here.
  EXPECT_EQ(child.SetCapture(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), &child);
  // The library's CWnd and the raw HWND answer agree on the holder.
  EXPECT_EQ(::GetCapture(), child.m_hWnd);
  child.got.clear();
  parent.got.clear();
  ASSERT_TRUE(Xdo(At(origin.left + 30, origin.top + 25)));
  ASSERT_TRUE(WaitFor([&] { return child.Count(WM_MOUSEMOVE) > 0; }));
  // Pointer at parent (30,25), child at (100,100): (30-100, 25-100) = (-70,-75).
  EXPECT_EQ(CPoint(child.Last(WM_MOUSEMOVE)->lParam), CPoint(-70, -75)) << "client coordinates, outside";
  EXPECT_EQ(child.Count(WM_NCHITTEST), 0u) << "captured input is not hit-tested";
  EXPECT_EQ(parent.Count(WM_MOUSEMOVE), 0u);
  // Presses too, and over any window of the program, one of Qt's own as well.
  ASSERT_TRUE(Xdo(At(origin.left + 50, origin.top + 60) + " click 1"));
  ASSERT_TRUE(WaitFor([&] { return child.Count(WM_LBUTTONUP) == 1; }));
  // Parent (50,60) less the child's (100,100) gives (-50,-40).
  EXPECT_EQ(CPoint(child.Last(WM_LBUTTONDOWN)->lParam), CPoint(-50, -40));
  // A plain Qt widget outside the library. Even a click on it goes to the capturing child.
  QWidget plain;
  plain.setGeometry(500, 300, 60, 60);
  plain.show();
  ASSERT_TRUE(WaitFor([&] { return plain.windowHandle() && plain.windowHandle()->isExposed(); }));
  const QPoint onPlain = plain.mapToGlobal(QPoint(30, 30));
  ASSERT_TRUE(Xdo(At(onPlain.x(), onPlain.y()) + " click 1"));
  ASSERT_TRUE(WaitFor([&] { return child.Count(WM_LBUTTONUP) == 2; }));
  const POINT childOrigin = test::OnScreen(child, 0, 0);
  EXPECT_EQ(CPoint(child.Last(WM_LBUTTONDOWN)->lParam),
            CPoint(onPlain.x() - childOrigin.x, onPlain.y() - childOrigin.y));
  EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 0u);

  EXPECT_TRUE(::ReleaseCapture());
  // Releasing sends WM_CAPTURECHANGED to the window that held the capture.
  EXPECT_EQ(child.Count(WM_CAPTURECHANGED), 1u);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // With no holder left, a second release reports failure.
  EXPECT_FALSE(::ReleaseCapture());
  ASSERT_TRUE(Xdo(At(origin.left + 40, origin.top + 30)));
  ASSERT_TRUE(WaitFor([&] { return parent.Count(WM_MOUSEMOVE) > 0; }));
  // Without the capture, a move over the parent is the parent's again, in its own coordinates.
  EXPECT_EQ(CPoint(parent.Last(WM_MOUSEMOVE)->lParam), CPoint(40, 30));

  // Another window taking it tells the one that had it.
  Recorder<> other;
  ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &parent, 2));
  child.SetCapture();
  // Taking the capture returns the previous holder and tells it, naming the new holder in lParam.
  EXPECT_EQ(other.SetCapture(), &child);
  EXPECT_EQ(child.Count(WM_CAPTURECHANGED), 2u);
  EXPECT_EQ(HWND(child.Last(WM_CAPTURECHANGED)->lParam), other.m_hWnd);
  other.DestroyWindow();
  // Destroying the holder releases the capture.
  EXPECT_EQ(::GetCapture(), 0u) << "a window that goes lets go";
}

// A window that holds the capture while the pointer is over it and lets go
// at the first move outside (hover tracking).
struct Tracking : Recorder<> {
  // Takes the capture on the first move inside and releases it on a move outside. While it holds
  // the capture, moves outside still come to it, so the first such move ends the capture.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MOUSEMOVE) {
      RECT client;
      GetClientRect(&client);
      // Under capture lParam may hold negative client coordinates, which fall outside the
      // rectangle as they should.
      if (!CRect(client).PtInRect(CPoint(lParam)))
        ::ReleaseCapture();
      else if (CWnd::GetCapture() != this)
        SetCapture();
    }
    // Recording happens after the capture decision, so the capture is already changed when the
    // message is counted.
    return Recorder<>::WindowProc(message, wParam, lParam);
  }
};

// A press that arrives together with the move ending a hover capture, as
// pens and touch boards send it, belongs to the window under the pointer, in
// this window or another of the program.
TEST_F(WndInput, APressThatComesWithTheMoveEndingTheCaptureIsTheWindowsUnderThePointer) {
  Tracking tracking;
  Recorder<> other, elsewhere;
  ASSERT_TRUE(tracking.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{20, 20, 60, 60}, &parent, 1));
  ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{100, 20, 140, 60}, &parent, 2));
  ASSERT_TRUE(elsewhere.Create(nullptr, "", WS_POPUP | WS_VISIBLE, RECT{500, 100, 560, 160}, nullptr, 0));
  // The separate popup must take input and be drawn before it can serve as a click target.
  ASSERT_TRUE(WaitFor([&] { return test::InputReaches(elsewhere, 7, 8) && test::ScreenPixel(530, 130) == kWhite; }));
  struct Case {
    const char* name;
    Recorder<>* target;
    POINT at;  // client point of the target
  } cases[] = {
      {"a sibling", &other, {5, 6}}, {"the parent", &parent, {80, 100}}, {"another top-level", &elsewhere, {7, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Moving into tracking makes it take the capture before each case.
    ASSERT_TRUE(Xdo(At(tracking, 10, 10)));
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetCapture() == &tracking; }));
    tracking.got.clear();
    c.target->got.clear();
    // One xdotool run sends the move onto the target and the click together: tracking sees the
    // move outside and releases the capture, and the press must then be hit-tested afresh.
    ASSERT_TRUE(Xdo(At(*c.target, c.at.x, c.at.y) + " click 1"));
    ASSERT_TRUE(WaitFor([&] { return c.target->Count(WM_LBUTTONUP) == 1; }));
    ASSERT_EQ(c.target->Count(WM_LBUTTONDOWN), 1u);
    // The press arrives in the target's own client coordinates, not in tracking's.
    EXPECT_EQ(CPoint(c.target->Last(WM_LBUTTONDOWN)->lParam), CPoint(c.at));
    EXPECT_EQ(tracking.Count(WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(tracking.Count(WM_CAPTURECHANGED), 1u) << "the move outside ended the capture";
  }
}

// Input that comes while the program is busy waits for it, and is then
// handed out whole, each event as the capture stands when the program gets
// to it: a pen's stroke on a window that takes the capture at its press,
// the release coming with the last move, outside; then a tap that comes
// with the move ending a hover capture.
TEST_F(WndInput, InputThatComesWhileTheProgramIsBusyIsHandedOutWhole) {
  // Takes the capture at a press and lets go at the release, as a drag handle does.
  struct Dragging : Recorder<> {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_LBUTTONDOWN) SetCapture();
      if (message == WM_LBUTTONUP) ::ReleaseCapture();
      return Recorder<>::WindowProc(message, wParam, lParam);
    }
  } dragging;
  Tracking tracking;
  Recorder<> other;
  ASSERT_TRUE(dragging.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{20, 20, 60, 60}, &parent, 1));
  ASSERT_TRUE(tracking.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{100, 20, 140, 60}, &parent, 2));
  ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{180, 20, 220, 60}, &parent, 3));
  // The siblings share a parent that is already up, so waiting on the last one is enough.
  ASSERT_TRUE(WaitFor([&] { return test::InputReaches(other, 5, 5); }));
  // xdotool on the GUI thread itself: nothing is handled until it is done.
  auto whileBusy = [](const std::string& args) { return system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; };

  // Press at (10,10) and release at (150,160), well outside the 40x40 window. All of it is queued
  // before the GUI thread handles anything.
  ASSERT_TRUE(whileBusy(At(dragging, 10, 10) + " mousedown 1 " + At(dragging, 30, 100) + " " + At(dragging, 150, 160) +
                        " mouseup 1"));
  ASSERT_TRUE(WaitFor([&] { return dragging.Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(dragging.Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(CPoint(dragging.Last(WM_LBUTTONDOWN)->lParam), CPoint(10, 10));
  EXPECT_EQ(CPoint(dragging.Last(WM_LBUTTONUP)->lParam), CPoint(150, 160)) << "captured: client coordinates, outside";
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // The release lies over the parent, at (170,180), yet the parent gets neither button, since the
  // capture held when that event was handed out.
  EXPECT_EQ(parent.Count(WM_LBUTTONDOWN) + parent.Count(WM_LBUTTONUP), 0u);

  ASSERT_TRUE(Xdo(At(tracking, 10, 10)));
  ASSERT_TRUE(WaitFor([&] { return CWnd::GetCapture() == &tracking; }));
  // tracking holds the capture when the busy tap arrives; its move ends the capture first, and the
  // tap then goes to other.
  ASSERT_TRUE(whileBusy(At(other, 5, 6) + " click 1"));
  ASSERT_TRUE(WaitFor([&] { return other.Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(other.Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(CPoint(other.Last(WM_LBUTTONDOWN)->lParam), CPoint(5, 6));
  EXPECT_EQ(tracking.Count(WM_LBUTTONDOWN) + tracking.Count(WM_LBUTTONUP), 0u);
  EXPECT_EQ(tracking.Count(WM_CAPTURECHANGED), 1u) << "the move outside ended the capture";
}

TEST_F(WndInput, RightClicksRaiseContextMenusClientSideOnly) {
  Recorder<> child;
  Handle handle;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, &parent, 1));
  ASSERT_TRUE(handle.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{100, 10, 150, 60}, &parent, 2));
  // Button 3 is the right button.
  ASSERT_TRUE(Xdo(At(child, 5, 6) + " click 3"));
  ASSERT_TRUE(WaitFor([&] { return parent.Count(WM_CONTEXTMENU) == 1; }));
  ASSERT_EQ(child.Count(WM_CONTEXTMENU), 1u);
  EXPECT_EQ(HWND(child.Last(WM_CONTEXTMENU)->wParam), child.m_hWnd);
  // The child sits at parent (10,10), so client (5,6) is origin + (15,16).
  EXPECT_EQ(CPoint(child.Last(WM_CONTEXTMENU)->lParam), CPoint(origin.left + 15, origin.top + 16)) << "screen";
  // The child's default handling passes the message to the parent, which still names the child in
  // wParam.
  EXPECT_EQ(HWND(parent.Last(WM_CONTEXTMENU)->wParam), child.m_hWnd) << "passed on by the default handling";
  // The context menu follows the button release, not the press.
  EXPECT_EQ(child.Sequence({WM_RBUTTONUP, WM_CONTEXTMENU}), (std::vector<UINT>{WM_RBUTTONUP, WM_CONTEXTMENU}));

  ASSERT_TRUE(Xdo(At(handle, 5, 6) + " click 3"));
  ASSERT_TRUE(WaitFor([&] { return handle.Count(WM_NCRBUTTONUP) == 1; }));
  // Non-client messages carry screen points: handle at (100,10) plus (5,6) gives origin +
  // (105,16).
  EXPECT_EQ(CPoint(handle.Last(WM_NCRBUTTONUP)->lParam), CPoint(origin.left + 105, origin.top + 16));
  // Time for a late WM_CONTEXTMENU. None comes for a non-client right click, and the parent keeps
  // its one from before.
  test::RunFor(100);
  EXPECT_EQ(handle.Count(WM_CONTEXTMENU), 0u);
  EXPECT_EQ(parent.Count(WM_CONTEXTMENU), 1u);
}

TEST_F(WndInput, InputPassesPreTranslateMessageOfTheWindowAndItsParents) {
  struct Filter : Recorder<> {
    std::vector<MSG> seen;
    // Records every message that passes this filter and returns TRUE only for WM_LBUTTONDOWN,
    // which stops that message from being dispatched.
    BOOL PreTranslateMessage(MSG* m) override {
      seen.push_back(*m);
      return m->message == WM_LBUTTONDOWN;
    }
  };
  Filter filtering;
  // A top-level window of its own, so its filter is the only parent on the child's chain.
  ASSERT_TRUE(filtering.Create(nullptr, "", WS_POPUP | WS_VISIBLE, RECT{400, 0, 500, 100}, nullptr, 0));
  Recorder<> child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, &filtering, 1));
  ASSERT_TRUE(WaitFor([&] { return test::InputReaches(child, 7, 8) && test::ScreenPixel(420, 20) == kWhite; }));
  ASSERT_TRUE(Xdo(At(child, 7, 8) + " click 1"));
  ASSERT_TRUE(WaitFor([&] { return child.Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 0u) << "swallowed by the parent's filter";
  auto down = std::find_if(filtering.seen.begin(), filtering.seen.end(),
                           [](const MSG& m) { return m.message == WM_LBUTTONDOWN; });
  ASSERT_NE(down, filtering.seen.end());
  // The parent's filter sees the message still addressed to the child, with the child's client
  // point in lParam.
  EXPECT_EQ(down->hwnd, child.m_hWnd);
  EXPECT_EQ(CPoint(down->lParam), CPoint(7, 8));
  RECT r;
  child.GetWindowRect(&r);
  // The MSG's pt field holds the screen point of the press.
  EXPECT_EQ(CPoint(down->pt), CPoint(r.left + 7, r.top + 8));
}

TEST_F(WndInput, ADisabledWindowLeavesItsClicksToItsParent) {
  Recorder<> child;
  // Created disabled, so hit testing passes over it.
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_DISABLED, RECT{10, 10, 60, 60}, &parent, 1));
  EXPECT_FALSE(child.IsWindowEnabled());
  EXPECT_TRUE(child.GetStyle() & WS_DISABLED);
  ASSERT_TRUE(Xdo(At(child, 5, 5) + " click 1"));
  ASSERT_TRUE(WaitFor([&] { return parent.Count(WM_LBUTTONUP) == 1; }));
  // Child point (5,5) is parent (10+5, 10+5) = (15,15).
  EXPECT_EQ(CPoint(parent.Last(WM_LBUTTONDOWN)->lParam), CPoint(15, 15));
  EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 0u);
  // EnableWindow returns nonzero when the window was disabled before the call.
  EXPECT_TRUE(child.EnableWindow(TRUE)) << "it was disabled";
  // Enabling sends WM_ENABLE with TRUE in wParam.
  EXPECT_EQ(child.Last(WM_ENABLE)->wParam, WPARAM(TRUE));
  ASSERT_TRUE(Xdo(At(child, 5, 5) + " click 1"));
  ASSERT_TRUE(WaitFor([&] { return child.Count(WM_LBUTTONUP) == 1; }));
}

}  // namespace
