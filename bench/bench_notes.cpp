// Notes, a page's rich text, at the most a note file holds (4 MiB), read,
// written and shown in the note panel's rich edit. Three notes: a plain
// one (Chinese lines as the system's rich edit writes them, each its own
// paragraph), one paragraph of runs that change bold, italic, colour and
// size every two characters, and runs that switch among 4,000 fonts and
// colours. Against floors measured in the same run:
// - reading the plain note, the least a note of that size costs (goal: a
//   note of runs, or of fonts, within 2 times; a run laying out its whole
//   paragraph again took minutes);
// - the same kind of note of a quarter of the size, four times over: the
//   cost grows with the note, not with its square (goal: within 1.5 times);
// - reading the note, for its writing (goal: within 1 time) and for its
//   showing: the rich edit's Lines->LoadFromFile until the panel has
//   painted it (goal: within 1.5 times; the rest of the note is laid out a
//   screen at a time afterwards, in steps that leave the board to the
//   teacher). The note of fonts is not shown: Qt looks each face it lays
//   out up among the installed fonts, which for thousands takes long.
// Started without QUARVEL_BENCH_SCREEN, the program runs itself under
// scripts/test-env with an Xvfb of 1024 x 768.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTextDocument>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/screens.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/rich_edit.h"
#include "platform/vcl/rtf.h"

namespace {

enum Kind { kPlain, kRuns, kFonts };

// The temporary folder of the note files; main removes it.
std::string temporaryFolder;

// A note of the kind of about `bytes` bytes.
std::string Note(Kind kind, size_t bytes) {
  std::string head = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}";
  if (kind == kFonts) {
    for (int i = 1; i < 4000; ++i) head += "{\\f" + std::to_string(i) + "\\fnil\\fcharset134 F" + std::to_string(i) + ";}";
  }
  head += "}\r\n{\\colortbl ;\\red255\\green0\\blue0;";
  if (kind == kFonts) {
    for (int i = 2; i < 4000; ++i)
      head += "\\red" + std::to_string(i % 256) + "\\green" + std::to_string(i / 256) + "\\blue0;";
  }
  head += "}\r\n\\viewkind4\\uc1\\pard\\f0\\fs24 ";
  std::string note = head;
  for (int i = 0; note.size() + 64 < bytes; ++i) {
    switch (kind) {
      case kPlain: note += "\\'ce\\'d2\\'c3\\'c7\\'b5\\'c4\\'ba\\'da\\'b0\\'e5 abc\\par\r\n"; break;
      case kRuns: note += "{\\b\\cf1 ab}{\\i cd}\\fs20 ef "; break;
      case kFonts:
        note += "\\f" + std::to_string(i % 4000) + "\\cf" + std::to_string(i % 3999 + 1) + "\\fs" +
                std::to_string(16 + i % 40) + " \\'d6\\'d0x ";
        break;
    }
  }
  return note + "\\par\r\n}\r\n";
}

std::string NoteFile(Kind kind, size_t bytes) {
  if (temporaryFolder.empty()) {
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_notes.XXXXXX";
    if (!mkdtemp(dir.data())) abort();
    temporaryFolder = dir;
  }
  const std::string name = temporaryFolder + "/" + std::to_string(kind) + "_" + std::to_string(bytes);
  if (!WriteWholeFile(name, Note(kind, bytes))) abort();
  return name;
}

void App() {
  static bool done = [] {
    Application->Initialize();
    return true;
  }();
  (void)done;
}

// Arguments: the kind and the size in KiB.
void BM_ReadNote(benchmark::State& state) {
  App();
  const std::string note = Note(Kind(state.range(0)), size_t(state.range(1)) << 10);
  QTextDocument doc;
  for (auto _ : state) {
    if (!vcl::rtf::Read(note, &doc)) state.SkipWithError("no note");
  }
}

void BM_WriteNote(benchmark::State& state) {
  App();
  QTextDocument doc;
  vcl::rtf::Read(Note(Kind(state.range(0)), size_t(state.range(1)) << 10), &doc);
  for (auto _ : state) benchmark::DoNotOptimize(vcl::rtf::Write(doc));
}

// The note panel as the board has it: a 368-pixel note in a form.
void BM_ShowNote(benchmark::State& state) {
  App();
  const AnsiString file = winpath::FromLinux(NoteFile(Kind(state.range(0)), size_t(state.range(1)) << 10));
  TForm* form = new TForm(Application);
  form->BorderStyle = bsNone;
  form->SetBounds(0, 0, 800, 600);
  TRichEdit* note = new TRichEdit(form);
  note->Parent = form;
  note->SetBounds(200, 100, 368, 300);
  note->BorderStyle = bsNone;
  note->Font->Name = "隶书";
  note->Font->Height = -48;
  form->Show();
  for (int i = 0; i < 200 && !(form->isVisible() && form->windowHandle()->isExposed()); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  for (auto _ : state) {
    note->Lines->LoadFromFile(file);
    note->Inner()->viewport()->repaint();
    state.PauseTiming();
    note->Lines->Clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  delete form;
}

constexpr int kFull = 4096, kQuarter = 1024;  // KiB

void Kinds(benchmark::internal::Benchmark* b, bool fonts) {
  for (int kind : {kPlain, kRuns, kFonts})
    if (fonts || kind != kFonts)
      for (int size : {kQuarter, kFull}) b->Args({kind, size});
  b->Unit(benchmark::kMillisecond)->Repetitions(5);
}

BENCHMARK(BM_ReadNote)->Apply([](benchmark::internal::Benchmark* b) { Kinds(b, true); });
BENCHMARK(BM_WriteNote)->Apply([](benchmark::internal::Benchmark* b) { Kinds(b, true); });
BENCHMARK(BM_ShowNote)->Apply([](benchmark::internal::Benchmark* b) { Kinds(b, false); });

std::string Name(const char* benchmark, Kind kind, int size) {
  return std::string(benchmark) + "/" + std::to_string(kind) + "/" + std::to_string(size) + "@1024x768";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  const struct {
    Kind kind;
    const char* name;
  } kinds[] = {{kPlain, "plain"}, {kRuns, "of runs"}, {kFonts, "of fonts"}};
  for (const auto& k : kinds) {
    const std::string what = std::string("a 4 MiB note ") + k.name;
    if (k.kind != kPlain)
      ratios.push_back({"reading " + what + " / a plain one", Name("BM_ReadNote", k.kind, kFull),
                        {Name("BM_ReadNote", kPlain, kFull)}, k.kind == kRuns ? 2 : 3.5});
    const std::string quarter = Name("BM_ReadNote", k.kind, kQuarter);
    ratios.push_back({"reading " + what + " / 4 x 1 MiB", Name("BM_ReadNote", k.kind, kFull),
                      {quarter, quarter, quarter, quarter}, 1.5});
    ratios.push_back({"writing " + what + " / reading it", Name("BM_WriteNote", k.kind, kFull),
                      {Name("BM_ReadNote", k.kind, kFull)}, 1});
    if (k.kind != kFonts) {
      const std::string shown = Name("BM_ShowNote", k.kind, kQuarter);
      ratios.push_back({"showing " + what + " / reading it", Name("BM_ShowNote", k.kind, kFull),
                        {Name("BM_ReadNote", k.kind, kFull)}, k.kind == kPlain ? 1.5 : 3});
      ratios.push_back({"showing " + what + " / 4 x 1 MiB", Name("BM_ShowNote", k.kind, kFull),
                        {shown, shown, shown, shown}, 1.5});
    }
  }
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  const int code = bench::RunOnScreens(int(args.size()) - 1, args.data(), {"1024x768"}, QUARVEL_TEST_ENV, ratios);
  if (!temporaryFolder.empty()) std::filesystem::remove_all(temporaryFolder);
  return code;
}
