// The rich edit control on a real X server: the whole font and the
// selection's attributes, files as rich and plain text, real keys and
// pointer, the clipboard of another X client, the input method it asks for.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QProcess>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <fstream>
#include <sys/stat.h>

#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/text/gbk.h"
#include "platform/vcl/input_method.h"
#include "platform/vcl/rich_edit.h"
#include "tests/platform/vcl/vcl_test.h"

#include <gtest/gtest.h>

namespace {

// A borderless form at the top left holding a note as the board has one.
class TNote : public TForm {
 public:
  explicit TNote(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    SetBounds(0, 0, 500, 300);
    RichEdit1 = new TRichEdit(this);
    RichEdit1->Parent = this;
    RichEdit1->SetBounds(0, 20, 400, 200);
    RichEdit1->BorderStyle = bsNone;
    RichEdit1->Color = TColor(0xA5A5A5);
    RichEdit1->Font->Name = "隶书";
    RichEdit1->Font->Height = -48;
    RichEdit1->Font->Charset = GB2312_CHARSET;
    RichEdit1->Font->Color = clBlack;
    RichEdit1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) { downs.push_back({x, y}); };
    RichEdit1->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { moves.push_back({x, y}); };
  }
  TRichEdit* RichEdit1;
  std::vector<TPoint> downs, moves;
};

struct Look {
  AnsiString name;
  int height;
  TColor colour;
  bool bold;
};

// The look of character `at` through the control's own selection.
Look LookAt(TRichEdit* e, int at) {
  QTextCursor c = e->Inner()->textCursor();
  const QTextCursor saved = c;
  c.setPosition(at);
  c.setPosition(at + 1, QTextCursor::KeepAnchor);
  e->Inner()->setTextCursor(c);
  TFont f;
  f.Assign(e->SelAttributes);
  e->Inner()->setTextCursor(saved);
  return {f.Name(), f.Height(), f.Color(), f.Style().Contains(fsBold)};
}

void Select(TRichEdit* e, int from, int to) {
  QTextCursor c = e->Inner()->textCursor();
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  e->Inner()->setTextCursor(c);
}

std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class RichEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    form = new TNote(Application);
    form->Show();
    ASSERT_TRUE(test::Shown(form));
  }
  void TearDown() override { delete form; }
  bool Focus() {
    form->windowHandle()->requestActivate();
    if (!test::WaitFor([&] { return form->isActiveWindow(); })) return false;
    form->RichEdit1->SetFocus();
    return test::WaitFor([&] { return form->RichEdit1->Inner()->hasFocus(); });
  }
  TNote* form = nullptr;
};

}  // namespace

TEST_F(RichEdit, TheFontIsTheWholeTextsAndSelAttributesTheSelections) {
  TRichEdit* e = form->RichEdit1;
  e->Text = "我们的黑板";
  for (int at = 0; at < 5; ++at) {
    const Look l = LookAt(e, at);
    EXPECT_EQ(l.name, "隶书") << at;
    EXPECT_EQ(l.height, -48) << at;
    EXPECT_EQ(l.colour, clBlack) << at;
  }
  TFont other;
  other.Name = "宋体";
  other.Height = -20;
  other.Color = clBlue;
  other.Style = TFontStyles{fsBold};
  Select(e, 1, 3);
  e->SelAttributes->Assign(&other);
  EXPECT_EQ(LookAt(e, 0).height, -48);
  EXPECT_EQ(LookAt(e, 1).name, "宋体");
  EXPECT_EQ(LookAt(e, 2).height, -20);
  EXPECT_EQ(LookAt(e, 2).colour, clBlue);
  EXPECT_TRUE(LookAt(e, 2).bold);
  EXPECT_EQ(LookAt(e, 3).height, -48);
  // The attributes read are those of the selection's first character.
  Select(e, 2, 5);
  EXPECT_EQ(e->SelAttributes->Name(), "宋体");
  EXPECT_EQ(e->SelAttributes->Size(), 15);
  e->SelAttributes->Color = clRed;
  EXPECT_EQ(LookAt(e, 4).colour, clRed);
  EXPECT_EQ(LookAt(e, 1).colour, clBlue);

  // A new Font restyles everything.
  other.Name = "黑体";
  other.Height = -30;
  other.Color = clGreen;
  other.Style = TFontStyles{};
  e->Font->Assign(&other);
  for (int at = 0; at < 5; ++at) {
    const Look l = LookAt(e, at);
    EXPECT_EQ(l.name, "黑体") << at;
    EXPECT_EQ(l.height, -30) << at;
    EXPECT_EQ(l.colour, clGreen) << at;
    EXPECT_FALSE(l.bold) << at;
  }
  EXPECT_EQ(e->Text(), "我们的黑板");
}

TEST_F(RichEdit, KeysTypedTakeTheAttributesSetAtTheCaretAndThePointerReportsNoteCoordinates) {
  TRichEdit* e = form->RichEdit1;
  e->Lines->Clear();
  ASSERT_TRUE(Focus());
  ASSERT_TRUE(test::XdoWhileRunning("type --delay 20 ab"));
  ASSERT_TRUE(test::WaitFor([&] { return e->Text() == "ab"; })) << e->Text();
  TFont bold;
  bold.Assign(e->Font);
  bold.Style = TFontStyles{fsBold};
  e->SelAttributes->Assign(&bold);
  ASSERT_TRUE(test::XdoWhileRunning("type --delay 20 cd"));
  ASSERT_TRUE(test::WaitFor([&] { return e->Text() == "abcd"; })) << e->Text();
  EXPECT_FALSE(LookAt(e, 1).bold);
  EXPECT_TRUE(LookAt(e, 2).bold);
  EXPECT_TRUE(LookAt(e, 3).bold);
  ASSERT_TRUE(test::XdoWhileRunning("key Return"));
  EXPECT_TRUE(test::WaitFor([&] { return e->Text() == "abcd\r\n"; })) << e->Text();
  // Chinese comes as the input method hands it over: composed, then committed.
  QInputMethodEvent compose(QString::fromUtf8(u8"zhong"), {});
  QCoreApplication::sendEvent(QApplication::focusWidget(), &compose);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8(u8"中文"));
  QCoreApplication::sendEvent(QApplication::focusWidget(), &commit);
  EXPECT_EQ(e->Text(), "abcd\r\n中文");
  EXPECT_TRUE(e->Inner()->testAttribute(Qt::WA_InputMethodEnabled));

  form->moves.clear();
  ASSERT_TRUE(test::XdoWhileRunning("mousemove 390 210 mousemove 395 215"));
  ASSERT_TRUE(test::WaitFor([&] { return !form->moves.empty() && form->moves.back() == TPoint(395, 195); }));
  ASSERT_TRUE(test::XdoWhileRunning("click 1"));
  ASSERT_TRUE(test::WaitFor([&] { return !form->downs.empty() && form->downs.back() == TPoint(395, 195); }));
  // The text area shows the control's cursor, the I-beam for crDefault.
  e->Cursor = crSizeNWSE;
  EXPECT_EQ(e->Inner()->viewport()->cursor().shape(), Qt::SizeFDiagCursor);
  e->Cursor = crIBeam;
  EXPECT_EQ(e->Inner()->viewport()->cursor().shape(), Qt::IBeamCursor);
  e->Cursor = crSizeWE;
  EXPECT_EQ(e->Inner()->viewport()->cursor().shape(), Qt::SizeHorCursor);
  e->Cursor = crDefault;
  EXPECT_EQ(e->Inner()->viewport()->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(RichEdit, LinesAreSavedAsRichTextAndReadAsRichOrPlainText) {
  TRichEdit* e = form->RichEdit1;
  e->Text = "第一行\r\n第二行 bold";
  Select(e, 8, 12);
  TFont bold;
  bold.Assign(e->Font);
  bold.Style = TFontStyles{fsBold};
  e->SelAttributes->Assign(&bold);
  const std::string file = test::Shell("pwd | tr -d '\\n'") + "/7";
  e->Lines->SaveToFile(winpath::FromLinux(file));
  const std::string rtf = Bytes(file);
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg936", 0), 0u) << rtf;
  EXPECT_NE(rtf.find("\\fcharset134 \\'c1\\'a5\\'ca\\'e9;"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\b bold"), std::string::npos) << rtf;

  e->Lines->Clear();
  EXPECT_EQ(e->Text(), "");
  e->Lines->LoadFromFile(winpath::FromLinux(file));
  EXPECT_EQ(e->Text(), "第一行\r\n第二行 bold");
  EXPECT_TRUE(LookAt(e, 9).bold);
  EXPECT_FALSE(LookAt(e, 7).bold);
  EXPECT_EQ(LookAt(e, 0).name, "隶书");
  EXPECT_EQ(LookAt(e, 0).height, -48);
  // The file keeps the name; the note draws it in the face that stands for it.
  QTextCursor at(e->Inner()->document());
  at.setPosition(1);
  EXPECT_EQ(QFontInfo(at.charFormat().font()).family().toStdString(), "AR PL UKai CN");

  // A file that is no rich text is plain GBK text, in the control's font.
  std::ofstream(file, std::ios::binary) << gbk::FromUtf8(u8"纯文本\r\n第二\n第三\r末");
  e->Lines->LoadFromFile(winpath::FromLinux(file));
  EXPECT_EQ(e->Text(), "纯文本\r\n第二\r\n第三\r\n末");
  EXPECT_EQ(LookAt(e, 1).name, "隶书");
  EXPECT_EQ(LookAt(e, 1).height, -48);
  EXPECT_FALSE(LookAt(e, 1).bold);

  // In plain-text mode both ways are plain text.
  e->PlainText = true;
  e->Lines->SaveToFile(winpath::FromLinux(file));
  EXPECT_EQ(Bytes(file), gbk::FromUtf8(u8"纯文本\r\n第二\r\n第三\r\n末"));
  std::ofstream(file, std::ios::binary) << "{\\rtf1 x}";
  e->Lines->LoadFromFile(winpath::FromLinux(file));
  EXPECT_EQ(e->Text(), "{\\rtf1 x}");
  e->PlainText = false;

  EXPECT_THROW(e->Lines->LoadFromFile("C:\\nothing\\here"), EFOpenError);
  EXPECT_THROW(e->Lines->SaveToFile("C:\\no folder\\7"), EFCreateError);
  EXPECT_EQ(Bytes(file), "{\\rtf1 x}");  // untouched by the failed save
}

TEST_F(RichEdit, PasteTakesAnotherClientsClipboardOverTheSelection) {
  TRichEdit* e = form->RichEdit1;
  e->Text = "abc黑板";
  // Another X client owns the clipboard while the paste reads it.
  QProcess owner;
  owner.start("python3", {"-c",
                          "import sys, tkinter\n"
                          "r = tkinter.Tk(); r.withdraw(); r.clipboard_clear()\n"
                          "r.clipboard_append(sys.argv[1]); r.update()\n"
                          "print('ready', flush=True)\n"
                          "r.after(20000, r.destroy); r.mainloop()\n",
                          QString::fromUtf8(u8"粘贴的字")});
  ASSERT_TRUE(owner.waitForReadyRead(10000));
  ASSERT_TRUE(owner.readAll().startsWith("ready"));
  Select(e, 1, 3);
  e->PasteFromClipboard();
  EXPECT_EQ(e->Text(), "a粘贴的字黑板");
  EXPECT_EQ(LookAt(e, 2).name, "隶书");
  owner.kill();
  owner.waitForFinished();
  // Once the owner has gone the clipboard is empty: a paste leaves the note.
  ASSERT_TRUE(test::WaitFor([] { return QGuiApplication::clipboard()->mimeData()->formats().isEmpty(); }));
  e->PasteFromClipboard();
  EXPECT_EQ(e->Text(), "a粘贴的字黑板");
}

// Stand-ins for the frameworks' commands in a folder put first on PATH:
// each records how it was called and keeps the active engine in a file, as
// the framework's daemon would; a switch to `slow` takes a while, so that a
// switch back started meanwhile would overtake it.
class InputMethodStandIns {
 public:
  InputMethodStandIns(const std::string& active, const std::string& slow) {
    mkdir(bin_.c_str(), 0755);
    remove(calls_.c_str());
    std::ofstream(engine_) << active << "\n";
    Tool("ibus", "engine", "engine", slow);
    Tool("fcitx-remote", "-n", "-s", slow);
    setenv("PATH", (bin_ + ":" + path_).c_str(), 1);
  }
  ~InputMethodStandIns() {
    setenv("PATH", path_.c_str(), 1);
    unsetenv("QT_IM_MODULE");
    unsetenv("XMODIFIERS");
  }
  // The calls once there are n of them, one a line.
  std::string Calls(size_t n) const {
    std::string text;
    test::WaitFor([&] {
      text = Bytes(calls_);
      return std::count(text.begin(), text.end(), '\n') >= long(n);
    }, 10000);
    return text;
  }
  std::string Active() const {
    std::string e = Bytes(engine_);
    return e.substr(0, e.find('\n'));
  }

 private:
  void Tool(const char* name, const char* ask, const char* choose, const std::string& slow) {
    const std::string path = bin_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n"
                        << "echo \"$(basename \"$0\") $*\" >> '" << calls_ << "'\n"
                        << "[ \"$1 $#\" = '" << ask << " 1' ] && exec cat '" << engine_ << "'\n"
                        << "[ \"$1\" = '" << choose << "' ] || exit 1\n"
                        << "[ \"$2\" = '" << slow << "' ] && sleep 0.3\n"
                        << "echo \"$2\" > '" << engine_ << "'\n";
    chmod(path.c_str(), 0755);
  }
  const std::string path_ = getenv("PATH");
  const std::string bin_ = test::Shell("pwd | tr -d '\\n'") + "/im-bin";
  const std::string calls_ = bin_ + "/calls", engine_ = bin_ + "/engine";
};

TEST_F(RichEdit, TheNamedInputMethodIsTheNotesWhileItHasTheFocusAndTheOneBeforeComesBack) {
  InputMethodStandIns im("xkb:us::eng", u8"手写输入");
  // Nothing is asked without a name or a framework.
  unsetenv("QT_IM_MODULE");
  unsetenv("XMODIFIERS");
  EXPECT_FALSE(vcl::TakeInputMethod("手写"));
  setenv("XMODIFIERS", "@im=ibus", 1);
  EXPECT_FALSE(vcl::TakeInputMethod(""));
  vcl::GiveBackInputMethod();  // none taken: nothing to give back

  TRichEdit* e = form->RichEdit1;
  e->ImeName = "手写输入";
  auto* other = new TRichEdit(form);  // a control without a name of its own
  other->Parent = form;
  other->SetBounds(420, 20, 60, 60);
  // Shown, the form took the focus and gave it to the note already.
  e->Inner()->clearFocus();
  ASSERT_TRUE(Focus());
  EXPECT_EQ(im.Calls(2), u8"ibus engine\nibus engine 手写输入\n");
  EXPECT_TRUE(test::WaitFor([&] { return im.Active() == u8"手写输入"; }));
  // The focus goes to another control: the engine before comes back.
  other->SetFocus();
  EXPECT_EQ(im.Calls(3), u8"ibus engine\nibus engine 手写输入\nibus engine xkb:us::eng\n");
  EXPECT_TRUE(test::WaitFor([&] { return im.Active() == "xkb:us::eng"; }));

  // In and out quickly, the framework's answers slower than the person: the
  // switches keep their order, and the desktop ends with its own engine.
  for (int i = 0; i < 3; ++i) {
    e->SetFocus();
    other->SetFocus();
  }
  vcl::FinishInputMethodRequests(10000);
  const std::string quick = im.Calls(12);
  EXPECT_EQ(std::count(quick.begin(), quick.end(), '\n'), 12) << quick;
  EXPECT_EQ(quick.substr(quick.rfind("ibus")), "ibus engine xkb:us::eng\n");
  EXPECT_EQ(im.Active(), "xkb:us::eng");

  // Another window takes the focus (a dialog, another program): given back.
  ASSERT_TRUE(Focus());
  EXPECT_TRUE(test::WaitFor([&] { return im.Active() == u8"手写输入"; }));
  QWidget elsewhere;
  elsewhere.setGeometry(600, 400, 100, 100);
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(test::WaitFor([&] { return elsewhere.isActiveWindow(); }));
  const std::string away = im.Calls(15);
  EXPECT_EQ(away.substr(away.rfind("ibus")), "ibus engine xkb:us::eng\n");
  EXPECT_TRUE(test::WaitFor([&] { return im.Active() == "xkb:us::eng"; }));

  // A note that ends with the focus gives the engine back before it goes.
  elsewhere.hide();
  ASSERT_TRUE(Focus());
  EXPECT_TRUE(test::WaitFor([&] { return im.Active() == u8"手写输入"; }));
  delete form;
  form = nullptr;
  EXPECT_EQ(im.Active(), "xkb:us::eng");

  // Fcitx: its version 5 command is missing here, the older one is there.
  setenv("QT_IM_MODULE", "fcitx", 1);
  const std::string before = im.Calls(18);
  EXPECT_TRUE(vcl::TakeInputMethod("pinyin"));
  vcl::GiveBackInputMethod();
  EXPECT_EQ(im.Calls(21).substr(before.size()),
            "fcitx-remote -n\nfcitx-remote -s pinyin\nfcitx-remote -s xkb:us::eng\n");
  EXPECT_TRUE(test::WaitFor([&] { return im.Active() == "xkb:us::eng"; }));
}

// A word the input method is still composing is shown, underlined, but is
// no part of the text until confirmed: whatever reads or leaves the text
// puts it in first, where it was typed, and never a second time.
TEST_F(RichEdit, AWordBeingComposedGoesIntoTheTextBeforeTheTextIsReadOrLeft) {
  TRichEdit* e = form->RichEdit1;
  const std::string file = test::Shell("pwd | tr -d '\\n'") + "/composed";
  auto compose = [&](const char* word) {
    e->Text = "前后";
    QTextCursor c = e->Inner()->textCursor();
    c.setPosition(1);
    e->Inner()->setTextCursor(c);
    // Drawn as input methods draw it, underlined; red here, to be seen.
    QTextCharFormat decoration;
    decoration.setFontUnderline(true);
    decoration.setBackground(QColor(255, 0, 0));
    const QString w = QString::fromUtf8(word);
    QInputMethodEvent composing(w, {{QInputMethodEvent::TextFormat, 0, int(w.size()), decoration}});
    QCoreApplication::sendEvent(e->Inner(), &composing);
    return e->Inner()->textCursor().block().layout()->preeditAreaText() == w;
  };
  auto composed = [&] { return e->Inner()->textCursor().block().layout()->preeditAreaText(); };
  const struct {
    const char* what;
    std::function<void()> readOrLeave;
    std::string text;  // the text after
  } kCases[] = {
      {"Text", [&] { EXPECT_EQ(e->Text(), "前数学后"); }, "前数学后"},
      {"saved", [&] { e->Lines->SaveToFile(winpath::FromLinux(file)); }, "前数学后"},
      {"another file read", [&] {
         std::ofstream(file) << "x";
         e->Lines->LoadFromFile(winpath::FromLinux(file));
       }, "x"},
      {"emptied", [&] { e->Lines->Clear(); }, ""},
      {"the focus gone", [&] { e->Inner()->clearFocus(); }, "前数学后"},
  };
  for (const auto& c : kCases) {
    ASSERT_TRUE(Focus()) << c.what;
    ASSERT_TRUE(compose(u8"数学")) << c.what;
    EXPECT_EQ(e->Inner()->toPlainText().toStdString(), u8"前后") << c.what;  // not in the text yet
    c.readOrLeave();
    EXPECT_EQ(composed(), "") << c.what;
    EXPECT_EQ(e->Text(), c.text) << c.what;
  }
  EXPECT_NE(Bytes(file).find("x"), std::string::npos);
  e->Lines->LoadFromFile(winpath::FromLinux(file));

  // The saved file has the word, in its place.
  ASSERT_TRUE(Focus());
  ASSERT_TRUE(compose(u8"数学"));
  e->Lines->SaveToFile(winpath::FromLinux(file));
  EXPECT_NE(Bytes(file).find("\\'c7\\'b0\\'ca\\'fd\\'d1\\'a7\\'ba\\'f3"), std::string::npos) << Bytes(file);

  // A picture of the form shows the word as text, without the decoration of
  // the composition: the same picture as that of the confirmed word.
  ASSERT_TRUE(compose(u8"数学"));
  auto red = [](const QImage& i) {
    int n = 0;
    for (int y = 0; y < i.height(); ++y)
      for (int x = 0; x < i.width(); ++x) n += (i.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    return n;
  };
  ASSERT_GT(red(e->Inner()->viewport()->grab().toImage()), 100) << "the composition is drawn red";
  auto picture = [&] {
    const TRect note = e->BoundsRect;
    TBitmap copy;
    copy.SetSize(note.Width(), note.Height());
    copy.Canvas->CopyRect(Rect(0, 0, note.Width(), note.Height()), form->Canvas, note);
    return copy.ToImage().convertToFormat(QImage::Format_RGB32);
  };
  const QImage composing = picture();
  EXPECT_EQ(composed(), "");
  EXPECT_EQ(red(composing), 0);
  EXPECT_EQ(composing, picture());
  EXPECT_EQ(e->Text(), "前数学后");
}

// A new Font shows at once, whatever was shown before: the text drawn in it
// without waiting for a key or a new size.
TEST_F(RichEdit, ANewFontShowsTheTextAtOnce) {
  TRichEdit* e = form->RichEdit1;
  e->Text = "测试应用";
  auto inked = [e] {
    QApplication::processEvents();
    const QImage shot = e->Inner()->viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 60;
    return dark;
  };
  ASSERT_GT(inked(), 50);
  for (int height : {-21, -60, -14}) {
    TFont f;
    f.Name = "隶书";
    f.Height = height;
    f.Color = clBlack;
    e->Font->Assign(&f);
    EXPECT_GT(inked(), 20) << height;
  }
}

// A new Font restyles a note of 10,000 lines at once: restyled line by line,
// each line moved all those below it, and this took 40 s (the deadline only
// catches that: it takes a tenth of a second).
TEST_F(RichEdit, ANewFontRestylesALongNoteInTimeLinearInItsLines) {
  TRichEdit* e = form->RichEdit1;
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "第" + std::to_string(i) + "行\r\n";
  e->Text = text;
  TFont f;
  f.Name = "宋体";
  f.Height = -20;
  const auto start = std::chrono::steady_clock::now();
  e->Font->Assign(&f);
  test::Pump(50);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  EXPECT_EQ(LookAt(e, 5000).name, "宋体");
  EXPECT_EQ(LookAt(e, 5000).height, -20);
  EXPECT_EQ(e->Text(), text);
}

// A note taller than Qt's text layout holds on its one page (8,388,607
// pixels: 5,000 words in the largest face a note has, 10 KB) is read and
// laid out to its end: the layout looped for good on the first line below
// that page, and the board with it. The watchdog ends the test on such a
// freeze.
TEST_F(RichEdit, ANoteTallerThanOneLayoutPageIsLaidOutToItsEnd) {
  TRichEdit* e = form->RichEdit1;
  std::string note = "{\\rtf1\\ansi\\fs3200 ";
  for (int i = 0; i < 5000; ++i) note += "x ";
  const std::string file = test::Shell("pwd | tr -d '\\n'") + "/tall";
  std::ofstream(file, std::ios::binary) << note << "}";
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
      fprintf(stderr, "the layout of a tall note froze the GUI thread\n");
      std::_Exit(1);
    }
  });
  e->Lines->LoadFromFile(winpath::FromLinux(file));
  test::Pump(100);
  const QSizeF laidOut = e->Inner()->document()->documentLayout()->documentSize();
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_all();
  watchdog.join();
  EXPECT_GT(laidOut.height(), 8388607.0);
  EXPECT_EQ(e->Text().size(), 10000u);
  EXPECT_EQ(LookAt(e, 0).height, -2133);
}
