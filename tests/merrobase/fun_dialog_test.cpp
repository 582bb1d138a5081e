// CMerroFun's folder and file dialogs, answered through the environment.
#include "merrobase/fun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs/path.h"
#include "platform/text/gbk.h"
#include "tests/platform/win/answered_test.h"
#include "tests/platform/win/dialog_person.h"

namespace fs = std::filesystem;

namespace {

class FunDialogs : public test::AnsweredTest {
 protected:
  FunDialogs() : AnsweredTest("dialogs.log") {}
  void SetUp() override {
    AnsweredTest::SetUp();
    drives_ = winpath::DrivesRoot();
  }
  std::vector<std::string> Log() {
    std::ifstream f(dir_ + "dialogs.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    return lines;
  }
  std::string drives_;
};

}  // namespace

TEST_F(FunDialogs, BrowseFolderGivesTheChosenFolderAndCancelEmptiesIt) {
  const std::string folder = drives_ + u8"/D/课件";
  fs::create_directories(folder);
  Answers("FILE " + folder + "\nCANCEL\n");
  CMerroFun fun;
  // Drive paths, as the host's own names are.
  EXPECT_EQ(fun.On_Browse_Folder(), "D:\\课件");
  EXPECT_EQ(fun.m_strFolder, "D:\\课件");
  EXPECT_EQ(fun.On_Browse_Folder(), "");
  EXPECT_EQ(fun.m_strFolder, "");
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, log[0].rfind('\t')), u8"选择文件夹\tFOLDER\t" + drives_);
}

TEST_F(FunDialogs, FindFileRunsOpenOrSaveAndGivesThePathOrNothing) {
  fs::create_directories(drives_ + "/D/data");
  const std::string chosen = drives_ + "/D/data/b.txt";
  Answers("FILE " + chosen + "\nCANCEL\nFILE " + chosen + "\n");
  CMerroFun fun;
  // "文本" is GBK here, as a host passes it.
  EXPECT_EQ(fun.On_Find_File(1, "txt", "D:\\data\\a.txt", "文本 (*.txt)|*.txt|All|*.*||"), "D:\\data\\b.txt");
  EXPECT_EQ(fun.On_Find_File(1, "txt", "", "Text|*.txt||"), "");
  EXPECT_EQ(fun.On_Find_File(0, "txt", "out.txt", ""), "D:\\data\\b.txt");
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find(u8"\tOPEN\t" + drives_ + u8"/D/data/a.txt\t文本 (*.txt) (*.txt);;All (*)"),
            std::string::npos)
      << log[0];
  // A bare name opens in the current folder when it lies on a drive, here
  // on C:\ (the host's current folder lies on none).
  EXPECT_NE(log[2].find("\tSAVE\t" + drives_ + "/C/out.txt\t"), std::string::npos) << log[2];
}

// As the host's user meets it: drive paths typed into the dialog give drive
// paths back; a folder that does not exist is refused (the path must exist),
// a file that does not exist is the name asked for (an open dialog here does
// not ask for an existing file), and a file saved over is asked about.
TEST_F(FunDialogs, FindFileTakesTypedDrivePathsAndWantsTheirFolder) {
  Answers("");
  fs::create_directories(drives_ + u8"/D/课程资料");
  std::ofstream(drives_ + u8"/D/课程资料/测试文件.dat") << "t";
  CMerroFun fun;
  const struct {
    std::vector<test::TypedName> typed;
    int open;
    const char* chosen;  // UTF-8
    const char* refused;  // the message of the refusal, UTF-8
  } kCases[] = {
      {{{QString::fromUtf8(u8"D:\\课程资料\\测试文件.dat"), ""}}, 1, u8"D:\\课程资料\\测试文件.dat", ""},
      {{{QString::fromUtf8(u8"D:\\没有的文件夹\\测试文件.dat"), "OK"},
        {QString::fromUtf8(u8"D:\\课程资料\\测试文件.dat"), ""}},
       1, u8"D:\\课程资料\\测试文件.dat", u8"D:\\\\没有的文件夹\\n路径不存在。"},
      {{{QString::fromUtf8(u8"D:\\课程资料\\没有.dat"), ""}}, 1, u8"D:\\课程资料\\没有.dat", ""},
      {{{QString::fromUtf8(u8"D:\\课程资料\\测试文件.dat"), "YES"}}, 0, u8"D:\\课程资料\\测试文件.dat",
       u8"D:\\\\课程资料\\\\测试文件.dat 已存在。"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.chosen);
    std::remove((dir_ + "dialogs.log").c_str());
    test::DialogPerson person(c.typed, dir_ + "answers");
    EXPECT_EQ(std::string(LPCTSTR(fun.On_Find_File(c.open, "dat", "", "Data|*.dat||"))), gbk::FromUtf8(c.chosen));
    EXPECT_TRUE(person.Unexpected().empty());
    ASSERT_FALSE(person.Seen().empty());
    EXPECT_EQ(person.Seen()[0].lookIn, "C:\\");  // it opened on a drive
    const std::string log = test::Read(dir_ + "dialogs.log");
    if (*c.refused) EXPECT_NE(log.find(c.refused), std::string::npos) << log;
  }
}
