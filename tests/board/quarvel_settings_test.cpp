// The quarvel program with a settings file written as on Windows: the
// default teacher's colours on the board from the start, and the manager
// opened by the board's settings button storing them back, all from
// outside (real pointer input, the screen as ImageMagick reads it); and
// what killed writes left beside the settings file gone at its start.
#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/board/ini_reader.h"
#include "tests/board/quarvel_run.h"
#include "tests/platform/fs/killed_writer.h"
#include "tests/platform/fs/other_process.h"

#include <gtest/gtest.h>

using namespace e2e;

TEST(QuarvelSettings, TheDefaultTeacherColoursTheBoardAndTheManagerStoresIt) {
  const std::string folder = std::string(getenv("QUARVEL_DRIVES")) + "/C/Program files/Common files/system";
  QDir().mkpath(QString::fromStdString(folder));
  // GBK text (the literals are GBK), CR LF.
  std::ofstream(folder + "/datb.sec", std::ios::binary)
      << "[tec]\r\nmum=1\r\nte1=Li\r\n[教师0]\r\nfrn=255\r\nblk=65280\r\nbh=4\r\n";
  Quarvel q;
  ASSERT_NE(Toolbar(), 0u);
  Click(1024 - 436 + 19, 20);  // the board
  ASSERT_TRUE(WaitFor([] { return ScreenPixel(1023, 38) == 65280; }));
  EXPECT_EQ(ScreenPixel(512, 400), 65280);

  // The settings button sits at 608 of the command strip, whose right end
  // is one pixel short of the screen's.
  Click(1023 - 722 + 608 + 19, 20);
  unsigned long manager = 0;
  ASSERT_TRUE(WaitFor([&] { return (manager = VisibleWindow("Form6")) != 0; }));
  Geometry g;
  ASSERT_TRUE(WaitFor([&] { return (g = GeometryOf(manager)).width == 560; }));
  EXPECT_EQ(g, (Geometry{(1024 - 560) / 2, (768 - 364) / 2, 560, 364}));
  Click(g.x + 464 + 44, g.y + 322 + 16);  // 确定
  ASSERT_TRUE(WaitFor([] { return VisibleWindow("Form6") == 0; }));
  const initest::Sections s = initest::ReadWithPython(folder + "/datb.sec");
  ASSERT_EQ(s.count("教师0"), 1u);
  EXPECT_EQ(s.at("教师0").at("blk"), "65280");
  EXPECT_EQ(s.at("教师0").at("bh"), "4");
  EXPECT_EQ(s.at("tec").at("te1"), "Li");
  EXPECT_EQ(s.at("tec").at("drive"), "C");
  EXPECT_EQ(Boxes(), "");
  EXPECT_TRUE(q.Running());
}

// A write of the settings file killed before its rename leaves a complete
// temporary file beside it, and so does one of the program folder's
// scratch pictures: the next start removes every such file whose program is
// gone, whatever process has that program's id now, and none that a running
// program holds.
TEST(QuarvelSettings, StartUpRemovesWhatKilledWritesLeftBesideTheSettingsAndInTheProgramFolder) {
  if (!linktest::HaveStrace()) GTEST_SKIP() << "strace is needed to kill a write at its rename";
  const std::string settings = std::string(getenv("QUARVEL_DRIVES")) + "/C/Program files/Common files/system/",
                    program = ProgramFolder(), source = TestDir() + "/settings";
  QDir().mkpath(QString::fromStdString(settings));
  NewFile(source, "[tec]\r\nmum=1\r\nte1=Li\r\n" + std::string(100000, ';') + "\r\n");
  auto temporaries = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const QString& n : QDir(QString::fromStdString(folder)).entryList({".quarvel-*"}, QDir::Files | QDir::Hidden))
      names.push_back(n.toStdString());
    return names;
  };
  for (const std::string& folder : {settings, program})
    ASSERT_TRUE(linktest::WasKilled(linktest::KilledAt("rename", 1, folder + "datb.sec", source))) << folder;
  ASSERT_EQ(temporaries(settings).size(), 1u);
  auto name = [](pid_t pid) { return ".quarvel-" + std::to_string(pid) + "-0.tmp"; };
  proctest::OtherProcess reused;
  proctest::OtherProcess busy([&](pid_t self) { return std::vector<std::string>{settings + name(self), program + name(self)}; });
  ASSERT_TRUE(reused.Ready() && busy.Ready());
  for (const std::string& folder : {settings, program}) NewFile(folder + name(reused.pid()), "left behind");

  Quarvel q;
  ASSERT_NE(Toolbar(), 0u);
  for (const std::string& folder : {settings, program})
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{name(busy.pid())}) << folder;
  remove((program + "datb.sec").c_str());
}

// A settings file that is no plain file, on the drive the settings are kept
// on (E when there is one, else D, else C): a FIFO, whose open would wait
// for a writer for good, or a link to /dev/zero, which never ends. The
// program starts all the same, takes no memory for the file, and leaves it
// as it is.
TEST(QuarvelSettings, ASettingsFileThatIsNoPlainFileStopsNoStart) {
  const std::string drives = getenv("QUARVEL_DRIVES");
  const struct {
    char drive;
    bool fifo;  // else a link to /dev/zero
  } cases[] = {{'E', true}, {'D', false}};
  for (const auto& c : cases) {
    const std::string folder = drives + "/" + c.drive + "/Program files/Common files/system/",
                      settings = folder + "datb.sec";
    QDir().mkpath(QString::fromStdString(folder));
    ASSERT_EQ(c.fifo ? mkfifo(settings.c_str(), 0600) : symlink("/dev/zero", settings.c_str()), 0);
    {
      Quarvel q;
      long taken = 0;
      // A program that takes memory without end is stopped before it takes the machine's.
      WaitFor([&] { return VisibleWindow("Form1") != 0 || (taken = q.ResidentMegabytes()) > 1024; });
      EXPECT_NE(VisibleWindow("Form1"), 0u) << c.drive << ": no toolbar, " << taken << " MB taken";
      EXPECT_LT(q.ResidentMegabytes(), 500) << c.drive;
      EXPECT_TRUE(q.Running()) << c.drive;
    }
    struct stat st;
    ASSERT_EQ(lstat(settings.c_str(), &st), 0) << c.drive;
    EXPECT_TRUE(c.fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode)) << c.drive;
    QDir(QString::fromStdString(drives + "/" + c.drive)).removeRecursively();
  }
}
