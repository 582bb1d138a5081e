// A pen move on a form (LineTo on the form canvas, which the form shows at
// the next event), the same move with the pass of the event loop that
// paints it (as the next mouse event gives it), and a 220 x 40 CopyRect
// read back from the form canvas, on a 1024 x 768 and a 3840 x 2160 form.
// Each must cost what it touches, not the form (goal: the big form's
// figures within 1.5 times the small one's), and a move must not wait for
// the X server (goal: its wall time within 2 times its CPU time). The wall
// time of a move painted at once is shown beside its CPU time without a
// goal: each of those paints waits until the X server has taken the last
// one, which a stroke drawn at a pen's pace never meets.
// Started without QUARVEL_BENCH_SCREEN, the program runs itself under
// scripts/test-env with an Xvfb large enough for the big form.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWindow>

#include "bench/screens.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

namespace {

// Each nine times in short runs, in random order with the others, kept by
// its median: a row takes microseconds, which a drift of the machine moves
// by half.
void FormSizes(benchmark::internal::Benchmark* b) {
  b->Args({1024, 768})->Args({3840, 2160})->Repetitions(9);
}

// A borderless form of the size with a panel in its top strip, as the board has.
struct Board {
  TForm* form;
  explicit Board(const benchmark::State& state) {
    static bool init = [] {
      Application->Initialize();
      return true;
    }();
    (void)init;
    form = new TForm(Application);
    form->BorderStyle = bsNone;
    form->SetBounds(0, 0, int(state.range(0)), int(state.range(1)));
    form->Color = clGray;
    TPanel* strip = new TPanel(form);
    strip->Parent = form;
    strip->SetBounds(0, 0, int(state.range(0)) - 1, 40);
    form->Show();
    for (int i = 0; i < 200 && !(form->isVisible() && form->windowHandle()->isExposed()); ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
  }
  ~Board() { delete form; }
};

void PenMoves(benchmark::State& state, bool painted) {
  Board b(state);
  TCanvas* c = b.form->Canvas;
  c->Pen->Color = clRed;
  c->Pen->Width = 2;
  int i = 0;
  for (auto _ : state) {
    const int x = 100 + (i % 300), y = 100 + (i % 200);
    c->MoveTo(x, y);
    c->LineTo(x + 6, y + 4);  // one pointer move of a pen stroke
    if (painted) QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    ++i;
  }
}

void BM_FormLineTo(benchmark::State& state) { PenMoves(state, false); }
void BM_FormLineToPainted(benchmark::State& state) { PenMoves(state, true); }

void BM_FormCopyRectReadBack(benchmark::State& state) {
  Board b(state);
  TBitmap page;
  page.Width = 220;
  page.Height = 40;
  int i = 0;
  for (auto _ : state) {
    const int y = 20 + (i % 40);  // crosses the panel's strip for some rows
    page.Canvas->CopyRect(Rect(0, 0, 220, 40), b.form->Canvas, Rect(300, y, 520, y + 40));
    ++i;
  }
}

BENCHMARK(BM_FormLineTo)->Apply(FormSizes);
BENCHMARK(BM_FormLineToPainted)->Apply(FormSizes);
BENCHMARK(BM_FormCopyRectReadBack)->Apply(FormSizes);

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  for (const std::string b : {"BM_FormLineTo", "BM_FormLineToPainted", "BM_FormCopyRectReadBack"})
    ratios.push_back({b + " 3840x2160 / 1024x768", b + "/3840/2160@3840x2160", {b + "/1024/768@3840x2160"}, 1.5});
  for (const std::string b : {"BM_FormLineTo", "BM_FormLineToPainted"})
    for (const std::string size : {"1024/768", "3840/2160"}) {
      const std::string name = b + "/" + size + "@3840x2160";
      ratios.push_back({b + " " + size + " wall / CPU", name, {name + "#cpu"}, b == "BM_FormLineTo" ? 2.0 : 0.0});
    }
  std::vector<char*> args = bench::Interleaved(argc, argv);
  return bench::RunOnScreens(int(args.size()) - 1, args.data(), {"3840x2160"}, QUARVEL_TEST_ENV, ratios);
}
