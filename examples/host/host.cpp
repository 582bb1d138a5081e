// An example host program of MerroDataEngine: the lifecycle of the engine in
// calls, as merrodataengine/api/host_guide.md describes it, with each answer
// checked against what the interface promises.
//
//   example_host DATAFOLDER CHARACTER
//
// DATAFOLDER holds the engine's data files, CHARACTER is one GB2312
// character; both come in UTF-8, as a terminal passes them. The program is
// compiled as a plain UTF-8 program and built against the shipped headers
// and libraries only (build/sdk/include, build/bin), as any host is. It
// prints one line per check; exit status 0 when every check held.
#include <iconv.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "merrodataengine/api/engine_context.h"
#include "merrodataengine/outline/out_line.h"  // COutLine::kFillMessage, COutLine::CopyRecord
#include "platform/mfc/wnd.h"

namespace {

constexpr int kWidth = 320, kHeight = 320;
// Where the character is drawn and filled in the window.
constexpr int kOffsetX = 16, kOffsetY = 16;
constexpr COLORREF kPaper = RGB(250, 245, 230), kInk = RGB(200, 0, 0), kBlack = RGB(0, 0, 0);

using Pixels = std::set<std::pair<int, int>>;

int failures = 0;

bool Check(bool ok, const std::string& what) {
  printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  fflush(stdout);
  if (!ok) ++failures;
  return ok;
}

// Texts cross the interface as GBK bytes; this host's own are UTF-8.
std::string Convert(const std::string& text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return "";
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size(), outLeft = out.size();
  char* next = out.data();
  const bool ok = iconv(cd, &in, &inLeft, &next, &outLeft) != size_t(-1);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return ok ? out : "";
}
std::string Gbk(const std::string& utf8) { return Convert(utf8, "UTF-8", "GBK"); }
std::string Utf8(const CString& gbk) { return Convert(static_cast<LPCTSTR>(gbk), "GBK", "UTF-8"); }

// Runs the host's event loop until `done` holds; false after `seconds`.
bool RunUntil(const std::function<bool()>& done, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The host's window: paper-coloured, keeping the fill's progress messages.
class HostWindow : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> progress;  // every code but 9
  std::vector<COutLine::CopyRecord> copies;         // code 9: the record as it came

  int LastCode() const { return progress.empty() ? -1 : int(progress.back().first); }

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override {
    RECT r;
    GetClientRect(&r);
    dc->FillSolidRect(r, kPaper);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == COutLine::kFillMessage) {
      if (wParam == 9)
        copies.push_back(*reinterpret_cast<const COutLine::CopyRecord*>(lParam));
      else
        progress.push_back({wParam, lParam});
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A memory DC of the window's size.
struct Picture {
  CDC dc;
  CBitmap bitmap;
  Picture() {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(RECT{0, 0, kWidth, kHeight}, kPaper);
  }
  Pixels Of(COLORREF colour, bool equal = true) const {
    Pixels out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if ((dc.GetPixel(x, y) == colour) == equal) out.insert({x, y});
    return out;
  }
};

// What the window shows, its stroke windows over it.
Pixels Shown(CWnd& window, COLORREF colour, bool equal) {
  Picture copy;
  CDC* dc = window.GetDC();
  copy.dc.BitBlt(0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
  window.ReleaseDC(dc);
  return copy.Of(colour, equal);
}

Pixels RegionPixels(const CRgn& region, int dx, int dy) {
  Pixels out;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (region.PtInRegion(x - dx, y - dy)) out.insert({x, y});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: example_host DATAFOLDER CHARACTER\n");
    return 2;
  }
  // The class library's windows live in a Qt application, made before any
  // window, on the thread that then calls the engine.
  QApplication app(argc, argv);
  HostWindow window;
  if (!Check(window.Create(nullptr, "MerroDataEngine example host", WS_POPUP | WS_VISIBLE,
                           RECT{0, 0, kWidth, kHeight}, nullptr, 0),
             "the host's window"))
    return 1;
  window.Invalidate();
  window.UpdateWindow();

  // ---- start: the host's records, then On_Init ----
  EngineParams params{};
  EngineParams* current = &params;  // the engine follows ppParams at every call
  EngineContext context{};
  context.strDataFolder = Gbk(argv[1]).c_str();
  context.strRequired1 = context.strRequired2 = context.strRequired3 = "example";
  context.nActive = 1;
  context.nPoolSize = 2;
  context.ppParams = &current;
  Check(On_Init(&context) == 1 && context.nState == 1 && context.nToken != -1, "On_Init starts the engine");
  On_Init_Search(&context);

  // ---- lookups ----
  params.strSlot34 = argv[2];  // the UTF-8 bytes as they came
  params.nSlot04 = 0;
  Check(On_Get_Strokes(&context) == 0, "the character's UTF-8 bytes are no character: 0");
  const std::string character = Gbk(argv[2]);
  params.strSlot34 = character.c_str();
  // Each answer comes in strSlot38, "" when the dictionary has none.
  for (auto [name, lookup] : {std::pair{"pinyin", On_Get_Pinyin}, {"English", On_Get_English}, {"radical", On_Get_Ppbs}}) {
    const bool answered = lookup(&context) == 1;
    Check(answered && (std::string(name) != "pinyin" || !params.strSlot38.IsEmpty()),
          std::string(name) + ": " + Utf8(params.strSlot38));
  }
  params.nSlot04 = 0;  // pool index in, stroke count out
  const bool counted = On_Get_Strokes(&context) == 1;
  const int strokes = params.nSlot04;
  if (!Check(counted && strokes >= 1, "strokes: " + std::to_string(strokes))) return 1;

  // ---- placement: everything below works on pool outline 0, the one a
  // character's fill runs on ----
  params.nSlot04 = 0;
  if (!Check(On_Get_Rect(&context) == 1, "the character's box")) return 1;
  const RECT box = *reinterpret_cast<const RECT*>(params.pSlot28);
  // A scale that keeps the whole character inside the window at the offset.
  const double scale = std::min(double(kWidth - 1 - kOffsetX) / std::max<LONG>(box.right, 1),
                                double(kHeight - 1 - kOffsetY) / std::max<LONG>(box.bottom, 1));
  RECT area{0, 0, kWidth, kHeight};
  params.pSlot28 = reinterpret_cast<intptr_t>(&area);
  params.nSlot04 = 0;
  const bool scaled = On_Get_Scale(&context) == 1;
  Check(scaled, "On_Get_Scale gives outline 0 the fill's area (its scale, " + std::to_string(params.dSlot10) +
                    ", fits the box's extent, not the box from the corner: this host draws at " +
                    std::to_string(scale) + ")");

  // ---- regions and drawing ----
  Picture paper;
  Pixels regions, drawn;  // every stroke: as regions (no offset), as drawn
  for (int k = 1; k <= strokes; ++k) {
    CRgn region;
    CRgn* out = &region;
    params.pSlot28 = reinterpret_cast<intptr_t>(&out);
    params.nSlot0C = 0;  // pool index
    params.nSlot04 = kOffsetX;
    params.nSlot08 = kOffsetY;
    params.dSlot10 = scale;
    params.nSlot2C = k;
    const bool made = On_Get_Stroke_Rgn(&context) == 1;
    paper.dc.FillSolidRect(RECT{0, 0, kWidth, kHeight}, kPaper);
    params.pSlot28 = reinterpret_cast<intptr_t>(&paper.dc);
    params.nSlot04 = 0;  // pool index here; scale and offset are the region's
    const bool painted = On_Draw_Stroke(&context) == 1;
    const Pixels stroke = paper.Of(kBlack);
    Check(made && painted && !stroke.empty() && stroke == RegionPixels(region, kOffsetX, kOffsetY),
          "stroke " + std::to_string(k) + ": On_Draw_Stroke paints its region, moved by the offset");
    const Pixels unmoved = RegionPixels(region, 0, 0);
    regions.insert(unmoved.begin(), unmoved.end());
    drawn.insert(stroke.begin(), stroke.end());
  }

  // ---- stroke windows: one button per stroke, at the regions' places ----
  params.pSlot28 = reinterpret_cast<intptr_t>(&window);
  params.nSlot0C = 0;
  params.nSlot04 = kOffsetX;
  params.nSlot08 = kOffsetY;
  params.dSlot10 = scale;
  params.nSlot2C = params.nSlot30 = 0;  // every stroke
  Check(On_Create_Stroke_wnd(&context) == 1, "On_Create_Stroke_wnd");
  Check(RunUntil([&] { return Shown(window, kPaper, false) == regions; }),
        "the stroke windows cover the regions, without the offset");
  Check(On_Delete_Stroke_wnd(&context) == 1 && RunUntil([&] { return Shown(window, kPaper, false).empty(); }),
        "On_Delete_Stroke_wnd takes them away");

  // ---- the animated fill, reported to the window ----
  params.nSlot00 = 0;                   // no outline drawn first
  params.nSlot04 = params.nSlot08 = 0;  // every stroke
  params.nSlot0C = kOffsetX;
  params.nSlot30 = kOffsetY;
  params.dSlot10 = scale;
  params.dSlot18 = 1;   // ms per swept line
  params.dSlot20 = 20;  // ms per stroke
  params.pSlot28 = reinterpret_cast<intptr_t>(&window);
  params.nSlot2C = int(kInk);
  params.strSlot38 = std::to_string(kPaper).c_str();
  Check(On_Fill_Stroke(&context) == 1, "On_Fill_Stroke starts the fill");
  Check(RunUntil([&] { return window.LastCode() == 2 || window.LastCode() == 5 || window.LastCode() == 6; }),
        "the fill ends");
  std::string codes, expected = "0 4(" + std::to_string(strokes) + ")";
  for (const auto& [code, lParam] : window.progress)
    codes += (codes.empty() ? "" : " ") + std::to_string(code) +
             (code == 4 || code == 8 || code == 3 ? "(" + std::to_string(lParam) + ")" : "");
  for (int k = 1; k <= strokes; ++k) {
    if (k == (1 + strokes) / 2) expected += " 1";
    expected += " 8(" + std::to_string(k) + ") 3(" + std::to_string(k) + ")";
  }
  expected += " 2";
  Check(codes == expected, "progress codes " + codes);
  bool records = !window.copies.empty();
  for (const COutLine::CopyRecord& r : window.copies)
    records = records && r.pMemDC && r.rcFrame.left == 0 && r.rcFrame.top == 0;
  Check(records, std::to_string(window.copies.size()) + " copies to the window (code 9), each with its record");
  Check(Shown(window, kInk, true) == drawn, "the fill lands where On_Draw_Stroke paints");

  // ---- the stroke-order strip ----
  params.strSlot38 = "order.bmp";
  params.pSlot28 = 64;  // cell height
  params.nSlot2C = int(kPaper);
  params.nSlot30 = int(kInk);
  std::ifstream bmp;
  char magic[2] = {};
  const bool written = On_Stroke_Order(&context) == 1;
  bmp.open("order.bmp", std::ios::binary);
  bmp.read(magic, 2);
  Check(written && magic[0] == 'B' && magic[1] == 'M', "On_Stroke_Order writes order.bmp");

  // ---- end ----
  On_UnInit_Search(&context);
  Check(On_Exit(&context) == 1 && context.nState == 0, "On_Exit ends the engine");
  params.nSlot04 = 0;
  Check(On_Get_Strokes(&context) == 0, "after On_Exit every validated export answers 0");
  window.DestroyWindow();
  printf("%s\n", failures ? "FAILED" : "all checks held");
  return failures ? 1 : 0;
}
