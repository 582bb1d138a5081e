// File and folder dialogs answered through the environment, and by a person.
// Texts here are UTF-8 (u8 literals): they meet Qt and the log directly.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListView>
#include <QToolButton>
#include <QTimer>

#include "platform/fs/path.h"
#include "platform/win/file_dialog.h"
#include "tests/platform/win/answered_test.h"
#include "tests/platform/win/dialog_person.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using test::Read;

class FileDialog : public test::AnsweredTest {
 protected:
  FileDialog() : AnsweredTest("dialogs.log") {}
};

auto OpenIn(const QString& folder) {
  return [folder](QFileDialog& d) {
    d.setWindowTitle(QString::fromUtf8(u8"打开"));
    d.setFileMode(QFileDialog::ExistingFile);
    d.setNameFilters({"Text (*.txt)", "All (*)"});
    d.setDirectory(folder);
  };
}

}  // namespace

TEST_F(FileDialog, ScriptedAnswersChooseOrCancelAndEveryDialogIsLogged) {
  const QString here = QDir::currentPath();
  QDir().mkdir("sub");
  Answers(u8"FILE /x/中文 名.txt\nfile a.txt\nCANCEL\nYES\nFILE \n");
  EXPECT_EQ(win::RunFileDialog(OpenIn(here)), QString::fromUtf8(u8"/x/中文 名.txt"));
  EXPECT_EQ(win::RunFileDialog([&](QFileDialog& d) {
              d.setAcceptMode(QFileDialog::AcceptSave);
              d.setDirectory(here + "/sub");
              d.selectFile("b.txt");
            }),
            here + "/sub/a.txt");  // relative: in the dialog's folder
  EXPECT_EQ(win::RunFileDialog([&](QFileDialog& d) {
              d.setFileMode(QFileDialog::Directory);
              d.setDirectory(here);
            }),
            std::nullopt);
  EXPECT_EQ(win::RunFileDialog(OpenIn(here)), std::nullopt);  // YES: not an answer for a file dialog
  EXPECT_EQ(win::RunFileDialog(OpenIn(here)), std::nullopt);  // FILE without a path
  EXPECT_EQ(Read(dir_ + "answers"), "");

  const std::string h = here.toStdString();
  std::istringstream log(Read(dir_ + "dialogs.log"));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(log, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], u8"打开\tOPEN\t" + h + "\tText (*.txt);;All (*)");
  // Qt's own default filter, in Chinese as Qt's texts are.
  EXPECT_EQ(lines[1].substr(lines[1].find('\t')), "\tSAVE\t" + h + u8"/sub/b.txt\t所有文件 (*)");
  EXPECT_EQ(lines[2].substr(lines[2].find('\t')), "\tFOLDER\t" + h + u8"\t所有文件 (*)");
}

TEST_F(FileDialog, APersonChoosesInTheDialogOnScreen) {
  Answers("");
  const QString c = QString::fromStdString(winpath::ToLinux("C:\\"));
  std::ofstream((c + "notes.txt").toStdString()) << "n";
  QString title;
  std::function<void()> person = [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) {
      QTimer::singleShot(10, person);
      return;
    }
    title = d->windowTitle();
    // Types the name and presses the dialog's Open button.
    d->findChild<QLineEdit*>("fileNameEdit")->setText("notes.txt");
    static_cast<QDialog*>(d)->accept();
    QTimer::singleShot(5000, d, [d] { static_cast<QDialog*>(d)->reject(); });  // refused: do not hang
  };
  QTimer::singleShot(10, person);
  EXPECT_EQ(win::RunFileDialog(OpenIn(c)), c + "notes.txt");
  EXPECT_EQ(title, QString::fromUtf8(u8"打开"));
}

// The dialog over the drives: it names folders as the system does, offers
// the drives and nothing outside them, and reads a typed name as the system
// reads a path, with the system's checks.
TEST_F(FileDialog, ItShowsDrivePathsAndReadsTypedNamesAsTheSystemReadsPaths) {
  Answers("");
  const std::string drives = winpath::DrivesRoot();
  std::filesystem::create_directories(drives + u8"/D/课程资料/sub");
  std::ofstream(drives + u8"/D/课程资料/测试文件.dat") << "t";
  const QString course = QString::fromStdString(drives + u8"/D/课程资料");
  QStringList places, lookInRows;
  QString outside;
  bool upToTop = false, stayedAtTop = false;
  // Before the first name: its places, and a folder outside the drives
  // asked for (as Qt's own keys and lists could); once the folder is open:
  // the rows of its 查找范围 list as they drop down.
  auto look = [&](QFileDialog* d, size_t step) {
    if (step == 0) {
      auto* sidebar = d->findChild<QListView*>("sidebar");
      for (int r = 0; r < sidebar->model()->rowCount(); ++r)
        if (!sidebar->isRowHidden(r)) places << sidebar->model()->index(r, 0).data().toString();
      d->setDirectory("/tmp");
      test::WaitFor([&] { return d->directory().absolutePath() != "/tmp"; }, 5000);
      outside = d->directory().absolutePath();
      // Up from C:\ to the computer, where the way up is closed, and
      // Backspace, the list's own way up, leads nowhere further.
      auto* up = d->findChild<QToolButton*>("toParentButton");
      up->click();
      upToTop = d->directory().absolutePath() == QString::fromStdString(drives) && !up->isEnabled();
      QStringList entered;
      auto record = QObject::connect(d, &QFileDialog::directoryEntered, [&](const QString& p) { entered << p; });
      QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
      QCoreApplication::sendEvent(d->findChild<QListView*>("listView"), &back);
      QObject::disconnect(record);
      test::WaitFor([&] { return d->directory().absolutePath() == QString::fromStdString(drives); }, 5000);
      stayedAtTop = entered.size() == 1 && entered[0] != QString::fromStdString(drives) &&
                    d->directory().absolutePath() == QString::fromStdString(drives);
      d->setDirectory(outside);
    }
    if (step == 3) {
      auto* combo = d->findChild<QComboBox*>("lookInCombo");
      combo->showPopup();
      auto* view = qobject_cast<QListView*>(combo->view());
      for (int r = 0; r < combo->count(); ++r)
        if (!view->isRowHidden(r)) lookInRows << combo->itemText(r);
      combo->hidePopup();
    }
  };
  test::DialogPerson person(
      {
          {QString::fromUtf8(u8"D:\\没有的文件夹\\测试文件.dat"), "OK"},  // no such folder
          {QString::fromUtf8(u8"D:\\课程资料\\没有.dat"), "OK"},        // no such file
          {QString::fromUtf8(u8"D:\\课程资料"), ""},                    // a folder: opened
          {QString::fromUtf8(u8"sub\\..\\..\\..\\课程资料\\测试文件.dat"), ""},  // relative: never above the drive
      },
      dir_ + "answers", look);
  const std::optional<QString> chosen = win::RunFileDialog([&](win::FileDialog& d) {
    d.setWindowTitle(QString::fromUtf8(u8"打开"));
    d.setFileMode(QFileDialog::ExistingFile);
  });
  EXPECT_EQ(chosen, course + u8"/测试文件.dat");
  EXPECT_TRUE(person.Unexpected().empty()) << person.Unexpected().front().toStdString();
  ASSERT_EQ(person.Seen().size(), 4u);
  // It came up on C:\, the current folder lying on no drive.
  EXPECT_EQ(person.Seen()[0].lookIn, "C:\\");
  EXPECT_EQ(person.Seen()[0].lookInTip, "C:\\");
  EXPECT_EQ(person.Seen()[3].lookIn, QString::fromUtf8(u8"D:\\课程资料"));
  EXPECT_EQ(person.Seen()[3].lookInTip, QString::fromUtf8(u8"D:\\课程资料"));
  EXPECT_EQ(places, (QStringList{"C:\\", "D:\\"}));
  EXPECT_EQ(outside, QString::fromStdString(winpath::ToLinux("C:\\")).chopped(1));
  EXPECT_TRUE(upToTop);
  EXPECT_TRUE(stayedAtTop);
  // Up from the folder: its drive and the computer; then the places visited.
  ASSERT_GE(lookInRows.size(), 3);
  EXPECT_EQ(lookInRows.mid(0, 3), (QStringList{QString::fromUtf8(u8"D:\\课程资料"), "D:\\", QString::fromUtf8(u8"计算机")}));
  for (const QString& row : lookInRows) EXPECT_FALSE(row.startsWith('/')) << row.toStdString();
  const std::string log = Read(dir_ + "dialogs.log");
  EXPECT_NE(log.find(u8"打开\tD:\\\\没有的文件夹\\n路径不存在。"), std::string::npos) << log;
  EXPECT_NE(log.find(u8"打开\tD:\\\\课程资料\\\\没有.dat\\n找不到文件。"), std::string::npos) << log;

  // Saving over a file asks first; no keeps the dialog, yes takes it. A name
  // without extension gets the default one; "\" starts at the drive's root.
  std::ofstream(drives + "/D/old.txt") << "o";
  test::DialogPerson saver({{"\\old", "NO"}, {"\\old", "YES"}}, dir_ + "answers");
  const std::optional<QString> saved = win::RunFileDialog([&](win::FileDialog& d) {
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix("txt");
    d.setDirectory(course + "/sub");
  });
  EXPECT_EQ(saved, QString::fromStdString(drives + "/D/old.txt"));
  EXPECT_NE(Read(dir_ + "dialogs.log").find(u8"D:\\\\old.txt 已存在。"), std::string::npos);
  ASSERT_EQ(saver.Seen().size(), 2u);
  EXPECT_EQ(saver.Seen()[1].name, "\\old");  // kept after the no
}

TEST_F(FileDialog, AWorkerThreadsDialogRunsOnTheGuiThread) {
  Answers("FILE /tmp/w.bin\n");
  std::optional<QString> r;
  std::atomic<bool> done{false};
  std::thread t([&] {
    r = win::RunFileDialog([](QFileDialog& d) { d.setAcceptMode(QFileDialog::AcceptSave); });
    done = true;
  });
  ASSERT_TRUE(test::WaitFor([&] { return done.load(); }));
  t.join();
  EXPECT_EQ(r, QString("/tmp/w.bin"));
}
