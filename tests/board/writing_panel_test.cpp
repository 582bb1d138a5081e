// The writing-practice panel inside the test program: its timer and exit
// button against the windows of another X client standing in for the
// writing program and the taskbar.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "board/writing_panel.h"
#include "platform/fs/path.h"
#include "platform/text/gbk.h"
#include "platform/win/timing.h"
#include "platform/win/window_walk.h"
#include "tests/board/board_test.h"
#include "tests/platform/win/dialog_person.h"
#include "tests/platform/win/test_support.h"

#include <gtest/gtest.h>

using namespace boardtest;

namespace {

const std::string kCaption = "Chinese Characters 2.0";

// Asks xwininfo for the window's map state; "IsViewable" appears only while the window is mapped,
// so this tells whether the panel has closed a peer window or hidden the taskbar.
bool Mapped(unsigned long id) {
  return Shell("xwininfo -id " + test::Hex(id) + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

// The whole file as bytes, or an empty string when it cannot be opened; the tests treat an empty
// "answers" file as every scripted answer having been taken.
std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The bottom of the stacking order, unmapped windows included.
HWND Bottom() { return GetWindow(GetWindow(Form14->Handle, GW_HWNDFIRST), GW_HWNDLAST); }

// Puts a peer window at the top of the stacking order, so a later wait can see the panel's timer
// push it back to the bottom.
void Raise(unsigned long id) { Shell("xdotool windowraise " + std::to_string(id)); }

// One board is started for the whole suite; each test begins with the panel hidden, its timer off
// and Tag 0, and TearDown restores that state.
class WritingPanel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The variables are set before StartUp so that message boxes log to boxes.log and read their
    // replies from the "answers" file; both paths are relative to the working directory.
    setenv("QUARVEL_MSGBOX_LOG", "boxes.log", 1);
    setenv("QUARVEL_MSGBOX_ANSWERS", "answers", 1);
    StartUp();
  }
  void SetUp() override { ASSERT_EQ(WritingWindowCaption(), kCaption); }
  void TearDown() override {
    // The timer is stopped before the panel is hidden, so no tick acts on a panel that is being
    // reset; Tag 0 is what a finished practice leaves, as the exit tests check.
    Form14->Timer1->Enabled = false;
    Form14->Hide();
    Form14->Tag = 0;
  }
  // Practice as the toolbar starts it.
  void Start() {
    Form14->Show();
    // Tag 1 marks a practice in progress; the tests that end practice expect it back at 0.
    Form14->Tag = 1;
    Form14->Timer1->Enabled = true;
    ASSERT_TRUE(Shown(Form14));
  }
};

}  // namespace

TEST_F(WritingPanel, TheFormAsDescribed) {
  EXPECT_EQ(Form14->ClientWidth(), 551);
  EXPECT_EQ(Form14->ClientHeight(), 154);
  EXPECT_EQ(Form14->BorderStyle(), bsNone);
  EXPECT_EQ(Form14->FormStyle(), fsStayOnTop);
  EXPECT_EQ(Form14->Timer1->Interval(), 100u);
  EXPECT_FALSE(Form14->Timer1->Enabled());
  EXPECT_EQ(Form14->SpeedButton1->BoundsRect, Bounds(517, 7, 31, 30));
  EXPECT_EQ(Form14->SpeedButton2->BoundsRect, Bounds(517, 42, 31, 30));
  EXPECT_EQ(Form14->SpeedButton3->BoundsRect, Bounds(517, 80, 31, 30));
  EXPECT_EQ(Form14->SpeedButton1->Hint(), "退出");
  EXPECT_EQ(Form14->Label1->BoundsRect, Bounds(8, 132, 395, 13));
  EXPECT_EQ(Form14->Memo1->BoundsRect, Bounds(0, 0, 513, 125));
  EXPECT_EQ(Form14->Memo1->ScrollBars(), ssVertical);
  EXPECT_FALSE(Form14->Memo1->TabStop());
  EXPECT_EQ(Form14->Memo1->Font->Name(), "宋体");
  EXPECT_EQ(Form14->Memo1->Font->Height(), -15);
  ASSERT_EQ(Form14->Memo1->Lines->Count(), 3);
  EXPECT_EQ(Form14->Memo1->Lines->Strings[1], "拖动下面的放大镜图标选中任意一行可改变待书写框内容");
  EXPECT_EQ(Form14->OpenDialog1->Filter(), "*.txt|*.txt");
  EXPECT_EQ(Form14->SaveDialog1->Filter(), "*.txt|*.txt");
}

TEST_F(WritingPanel, TheMemoGoesToATextFileAndComesBackByteForByte) {
  Start();
  // The save dialog takes its path from the answers file, and the click waits until that answer is
  // used and the file has content; every memo line, including the last, ends in CR LF in GBK.
  const std::string saved = winpath::ToLinux("C:\\练习.txt");
  std::ofstream("answers") << "FILE " << saved << "\n";
  ASSERT_TRUE(Click(Form14->SpeedButton3, [&] { return Read("answers").empty() && !Read(saved).empty(); }));
  const std::string bytes = Read(saved);
  EXPECT_EQ(bytes, gbk::FromUtf8(u8"可以在本栏内输入多行文字\r\n拖动下面的放大镜图标选中任意一行可改变待书写框内容\r\n"
                                 u8"也可以直接在待书写框内输入文字\r\n"));

  // The blank middle line must survive loading, so the memo holds three lines and not two.
  std::ofstream(winpath::ToLinux("C:\\词.txt"), std::ios::binary) << gbk::FromUtf8(u8"天地人\r\n\r\n日月\r\n");
  std::ofstream("answers") << "FILE " << winpath::ToLinux("C:\\词.txt") << "\n";
  ASSERT_TRUE(Click(Form14->SpeedButton2, [] { return Form14->Memo1->Lines->Count() == 3; }));
  EXPECT_EQ(Form14->Memo1->Lines->Strings[0], "天地人");
  EXPECT_EQ(Form14->Memo1->Lines->Strings[1], "");
  EXPECT_EQ(Form14->Memo1->Lines->Strings[2], "日月");
  std::ofstream("answers") << "FILE " << saved << "\n";
  // Saving again must give exactly the bytes that were loaded, so the round trip loses nothing.
  ASSERT_TRUE(Click(Form14->SpeedButton3, [&] { return Read("answers").empty() && Read(saved) != bytes; }));
  EXPECT_EQ(Read(saved), Read(winpath::ToLinux("C:\\词.txt")));

  // Cancelled, nothing changes.
  std::ofstream("answers") << "CANCEL\n";
  ASSERT_TRUE(Click(Form14->SpeedButton2, [] { return Read("answers").empty(); }));
  EXPECT_EQ(Form14->Memo1->Lines->Strings[0], "天地人");
}

TEST_F(WritingPanel, AFileThatCannotBeReadIsReportedAndTheMemoStays) {
  Start();
  const int lines = Form14->Memo1->Lines->Count();
  const std::string missing = winpath::ToLinux("C:\\none.txt");
  // The first answer is for the open dialog and the second dismisses the error box that follows
  // it.
  std::ofstream("answers") << "FILE " << missing << "\nOK\n";
  // Clearing the log first means any "Cannot open file" found afterwards comes from this click.
  remove("boxes.log");
  ASSERT_TRUE(Click(Form14->SpeedButton2, [] { return Read("boxes.log").find("Cannot open file") != std::string::npos; }));
  // Each logged box is written as its title, a tab, then its text.
  EXPECT_NE(Read("boxes.log").find("Quarvel\tCannot open file"), std::string::npos) << Read("boxes.log");
  EXPECT_EQ(Form14->Memo1->Lines->Count(), lines);
  EXPECT_TRUE(Form14->Visible());
}

// The teacher types drive paths into the open dialog, as the system names
// files: the file named is read; a folder or a file that is not there is
// reported by the file's own error, naming it as typed.
TEST_F(WritingPanel, TheOpenDialogTakesTypedDrivePaths) {
  Start();
  // The folder is created under its GBK-encoded name, which is how the program writes names to
  // disk.
  const std::string course = winpath::ToLinux(gbk::FromUtf8(u8"D:\\课程资料"));
  std::filesystem::create_directories(course);
  std::ofstream(course + u8"/测试文件.dat", std::ios::binary) << gbk::FromUtf8(u8"山水\r\n");
  const struct {
    const char* typed;  // UTF-8
    std::string answer;  // for the message that follows the dialog
    const char* reported;  // UTF-8, in the message's log line
  } kCases[] = {
      {u8"D:\\课程资料\\测试文件.dat", "", ""},
      {u8"D:\\没有的文件夹\\测试文件.dat", "OK", u8"Quarvel\tCannot open file D:\\\\没有的文件夹\\\\测试文件.dat"},
      {u8"D:\\课程资料\\没有.dat", "OK", u8"Quarvel\tCannot open file D:\\\\课程资料\\\\没有.dat"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    Form14->Memo1->Lines->Clear();
    Form14->OpenDialog1->FileName = "";
    remove("boxes.log");
    // The scripted person types the path into the dialog and gives the answer to the message that
    // follows, if there is one.
    test::DialogPerson person({{QString::fromUtf8(c.typed), c.answer}}, "answers");
    ASSERT_TRUE(Click(Form14->SpeedButton2, [&] { return person.Done() == 1 && !Form14->OpenDialog1->FileName().empty(); }));
    EXPECT_EQ(Form14->OpenDialog1->FileName(), gbk::FromUtf8(c.typed));
    ASSERT_FALSE(person.Seen().empty());
    EXPECT_EQ(person.Seen()[0].lookIn, "C:\\");  // it opened on a drive
    if (*c.reported) {
      // The log doubles each backslash, so the expected text writes every path separator twice.
      EXPECT_TRUE(WaitFor([&] { return Read("boxes.log").find(c.reported) != std::string::npos; })) << Read("boxes.log");
      EXPECT_EQ(Form14->Memo1->Lines->Count(), 0);
    } else {
      ASSERT_EQ(Form14->Memo1->Lines->Count(), 1);
      EXPECT_EQ(Form14->Memo1->Lines->Strings[0], "山水");
    }
  }
}

TEST_F(WritingPanel, TheTimerKeepsTheWritingWindowAtTheBottomAndExitClosesItAndTheOtherMatch) {
  // ids[0] has the full caption followed by more text, ids[1] is a shorter prefix of the caption,
  // and ids[2] is the exact caption.
  test::Peer writing({"--top", QString::fromStdString(kCaption + " X"), "--top", "Chinese Characters 2.",
                      "--top", QString::fromStdString(kCaption)});
  ASSERT_EQ(writing.ids.size(), 3u);
  Start();
  // The topmost match goes down at each tick; both matches take turns.
  EXPECT_TRUE(WaitFor([&] { return Bottom() == writing.ids[2] || Bottom() == writing.ids[0]; }));
  for (unsigned long id : {writing.ids[0], writing.ids[2]}) {
    Raise(id);
    EXPECT_TRUE(WaitFor([&] { return Bottom() == id; })) << id;
  }
  EXPECT_TRUE(Form14->Visible());
  EXPECT_EQ(Form14->WritingSeen, 1);

  // Exit must close both matches, stop the timer and reset Tag, while the shorter title is left
  // open.
  ASSERT_TRUE(Click(Form14->SpeedButton1, [] { return !Form14->Visible(); }));
  EXPECT_TRUE(writing.WaitClosed(0));
  EXPECT_TRUE(writing.WaitClosed(2));
  EXPECT_FALSE(Form14->Timer1->Enabled());
  EXPECT_EQ(Form14->Tag, 0);
  // The shorter title is no match: it stays.
  test::WaitFor([] { return false; }, 300);
  EXPECT_TRUE(Mapped(writing.ids[1]));
}

TEST_F(WritingPanel, ATitleBeginningChineseCharaIsLoweredButNotClosed) {
  test::Peer other({"--top", "Chinese Charades"});
  ASSERT_EQ(other.ids.size(), 1u);
  Start();
  Raise(other.ids[0]);
  EXPECT_TRUE(WaitFor([&] { return Bottom() == other.ids[0]; }));
  ASSERT_TRUE(Click(Form14->SpeedButton1, [] { return !Form14->Visible(); }));
  test::WaitFor([] { return false; }, 300);
  EXPECT_TRUE(Mapped(other.ids[0]));
}

TEST_F(WritingPanel, PracticeHidesTheTaskbarAndEndsWhenTheWritingWindowHasGone) {
  test::Peer tray({"--top", "", "--class", "shell_traywnd", "Shell_TrayWnd"});
  ASSERT_EQ(tray.ids.size(), 1u);
  // Held in a unique_ptr so the writing window can be destroyed partway through the test.
  auto writing = std::make_unique<test::Peer>(QStringList{"--top", QString::fromStdString(kCaption)});
  ASSERT_EQ(writing->ids.size(), 1u);
  Start();
  EXPECT_TRUE(WaitFor([&] { return !Mapped(tray.ids[0]); }));
  EXPECT_TRUE(WaitFor([] { return Form14->WritingSeen == 1; }));
  // Hidden by the board, the panel goes on watching.
  Form14->Hide();
  ASSERT_TRUE(Form14->Timer1->Enabled());
  writing.reset();
  EXPECT_TRUE(WaitFor([] { return !Form14->Timer1->Enabled(); }));
  EXPECT_EQ(Form14->Tag, 0);
  EXPECT_FALSE(Form14->Visible());
  EXPECT_TRUE(WaitFor([&] { return Mapped(tray.ids[0]); }));
}

TEST_F(WritingPanel, AWritingProgramThatNeverShowsAWindowIsGivenUpOnlyAfterTheGracePeriod) {
  Start();
  // Ticks without the writing window, within the grace period.
  test::WaitFor([] { return false; }, 600);
  EXPECT_TRUE(Form14->Visible());
  EXPECT_TRUE(Form14->Timer1->Enabled());
  EXPECT_EQ(Form14->Tag, 1);
  // Moving the start back by the whole grace period makes the next tick treat the grace as over,
  // without waiting for it in real time.
  Form14->PracticeStart = GetTickCount() - kWritingStartGrace;
  EXPECT_TRUE(WaitFor([] { return !Form14->Timer1->Enabled(); }));
  EXPECT_FALSE(Form14->Visible());
  EXPECT_EQ(Form14->Tag, 0);
}

TEST_F(WritingPanel, ShowingThePanelAgainDuringPracticeKeepsTheRun) {
  Start();
  Form14->WritingSeen = 1;
  const DWORD started = Form14->PracticeStart;
  Form14->Hide();
  // Showing the panel again must not restart the run: both the start time and the seen flag are
  // kept.
  Form14->Show();  // the board's return to the desktop
  EXPECT_EQ(Form14->PracticeStart, started);
  EXPECT_EQ(Form14->WritingSeen, 1);
}
