// Drawing on the board: a 2000-point pen stroke and a rectangle's rubber
// band replayed through the board's mouse handlers, per move and per
// release (the commit), on a 1024 x 768 and a 3840 x 2160 screen. A move
// must cost what its segment and the stroke box touch, never the page: the
// 4K figures should stay within 1.5 times the small ones; and it must not
// wait for the X server: its wall time within 2 times its CPU time. A
// release takes the whole page as the undo snapshot, so a commit is held to
// BM_PageMemcpy, a memcpy of the page into memory already there: at 4K
// within 1.5 times it (at 1024 x 768, where the stroke box weighs more than
// the page, the ratio is shown without a goal).
//
// The board takes the screen's size, so each size runs on an X server of its
// own: started without QUARVEL_BENCH_SCREEN, the program runs itself once
// per size under scripts/test-env with an Xvfb of that size.
#include <benchmark/benchmark.h>

#include "bench/screens.h"

#include <QCoreApplication>
#include <QWindow>


#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/startup.h"
#include "board/toolbar.h"

namespace {

const TShiftState kLeftHeld = TShiftState() << ssLeft;

void Settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The board up as its toolbar button shows it, with the tool of the button.
void Board(TSpeedButton* TForm3::*tool) {
  static bool up = [] {
    QuarvelStartUp();
    Form1->SpeedButton4Click(nullptr);
    for (int i = 0; i < 400 && !(Form3->isVisible() && Form3->windowHandle()->isExposed()); ++i) Settle();
    Settle();
    return true;
  }();
  (void)up;
  (Form3->*tool)->Click();
}

// A pen stroke of 2000 points: a wave across the middle of the page.
std::vector<TPoint> PenPath() {
  std::vector<TPoint> path;
  for (int i = 0; i < 2000; ++i)
    path.push_back(Point(150 + i / 3, 300 + int(std::lround(120 * std::sin(i / 40.0)))));
  return path;
}

// A rectangle dragged out to 500 x 400 and back, 2000 moves.
std::vector<TPoint> RubberPath() {
  std::vector<TPoint> path;
  for (int i = 0; i < 2000; ++i) {
    const int t = i < 1000 ? i : 2000 - i;
    path.push_back(Point(200 + t / 2, 150 + t * 2 / 5));
  }
  return path;
}

void Moves(benchmark::State& state, TSpeedButton* TForm3::*tool, const std::vector<TPoint>& path) {
  Board(tool);
  size_t i = 0;
  Form3->FormMouseDown(Form3, mbLeft, kLeftHeld, path[0].X, path[0].Y);
  for (auto _ : state) {
    if (++i == path.size()) {
      state.PauseTiming();
      Form3->FormMouseUp(Form3, mbLeft, TShiftState(), path.back().X, path.back().Y);
      Form3->SpeedButton5Click(nullptr);  // a clean page for the next stroke
      Settle();
      Form3->FormMouseDown(Form3, mbLeft, kLeftHeld, path[0].X, path[0].Y);
      i = 1;
      state.ResumeTiming();
    }
    Form3->FormMouseMove(Form3, kLeftHeld, path[i].X, path[i].Y);
  }
  Form3->FormMouseUp(Form3, mbLeft, TShiftState(), path[i].X, path[i].Y);
  Settle();
}

// The release of a whole stroke: undo snapshot and commit. Each release is
// followed by a memcpy of a page-size buffer into another already there,
// timed on its own, so that both meet the same load and the same state of
// the caches; their medians are compared (counters commit_s and
// page_memcpy_s).
void Commits(benchmark::State& state, TSpeedButton* TForm3::*tool, const std::vector<TPoint>& path) {
  Board(tool);
  const size_t bytes = size_t(Screen->Width) * Screen->Height * 4;
  std::vector<char> from(bytes, 1), to(bytes, 2);
  typedef std::chrono::steady_clock Clock;
  std::vector<double> commits, copies;
  for (auto _ : state) {
    Form3->FormMouseDown(Form3, mbLeft, kLeftHeld, path[0].X, path[0].Y);
    for (size_t i = 1; i < path.size(); i += 50) Form3->FormMouseMove(Form3, kLeftHeld, path[i].X, path[i].Y);
    Form3->FormMouseMove(Form3, kLeftHeld, path[999].X, path[999].Y);
    QCoreApplication::processEvents();  // the moves painted, as the events between them have it
    const auto released = Clock::now();
    Form3->FormMouseUp(Form3, mbLeft, TShiftState(), path[999].X, path[999].Y);
    const auto committed = Clock::now();
    memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    copies.push_back(std::chrono::duration<double>(Clock::now() - committed).count());
    commits.push_back(std::chrono::duration<double>(committed - released).count());
    state.SetIterationTime(commits.back());
  }
  state.counters["commit_s"] = bench::Median(commits);
  state.counters["page_memcpy_s"] = bench::Median(copies);
  Settle();
}

void Label(benchmark::State& state) { state.SetLabel(getenv("QUARVEL_BENCH_SCREEN")); }

void BM_PenMove(benchmark::State& state) {
  Moves(state, &TForm3::SpeedButton3, PenPath());
  Label(state);
}
void BM_PenCommit(benchmark::State& state) {
  Commits(state, &TForm3::SpeedButton3, PenPath());
  Label(state);
}
void BM_RectangleMove(benchmark::State& state) {
  Moves(state, &TForm3::SpeedButton15, RubberPath());
  Label(state);
}
void BM_RectangleCommit(benchmark::State& state) {
  Commits(state, &TForm3::SpeedButton15, RubberPath());
  Label(state);
}

// The moves each a few times, kept by their median, and the commits
// compared by their medians: one pause of the machine moves a mean by half.
// The two screens are measured by turns, three rounds (main).
BENCHMARK(BM_PenMove)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_PenCommit)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_RectangleMove)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_RectangleCommit)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  for (const std::string b : {"BM_PenMove", "BM_RectangleMove"}) {
    ratios.push_back({b + " 3840x2160 / 1024x768", b + "@3840x2160", {b + "@1024x768"}, 1.5});
    for (const std::string size : {"1024x768", "3840x2160"})
      ratios.push_back({b + " " + size + " wall / CPU", b + "@" + size, {b + "@" + size + "#cpu"}, 2});
  }
  for (const std::string b : {"BM_PenCommit", "BM_RectangleCommit"})
    for (const std::string size : {"1024x768", "3840x2160"}) {
      const std::string name = b + "/manual_time@" + size;
      ratios.push_back({b + " " + size + " / memcpy of the page", name + "#commit_s", {name + "#page_memcpy_s"},
                        size == "3840x2160" ? 1.5 : 0.0});
    }
  return bench::RunOnScreens(argc, argv, {"1024x768", "3840x2160"}, QUARVEL_TEST_ENV, ratios, 3);
}
