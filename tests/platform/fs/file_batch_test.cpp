// Files replaced and removed together, and what the recovery makes of the
// journals and temporary files that killed programs leave. A real program
// (fs_rewrite_probe) is killed or stopped by strace at each step of its
// batch; journals of earlier programs, and journals as someone might craft
// them, are written by hand.
#include "platform/fs/file_batch.h"

#include "fs_fixture.h"
#include "killed_writer.h"
#include "other_process.h"
#include "tests/board/unwritable_file.h"
#include "tests/peak_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

using FileBatchTest = FsTest;
using proctest::DeadPid;
using proctest::GiveIdTo;
using proctest::OtherProcess;

namespace {

std::string Temp(pid_t pid, int n) { return ".quarvel-" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp"; }
std::string JournalName(pid_t pid) { return ".quarvel-" + std::to_string(pid) + "-0.journal"; }

// A journal: zero-terminated fields, "E" last unless cut short. Version 1
// is an earlier program's ("R" temporary path, path; "D" name), version 2
// this one's ("R" or "C", temporary name, name, identities; "D", name,
// identity).
std::string Journal(const std::vector<std::vector<std::string>>& records, bool whole = true, int version = 1) {
  std::string out = "quarvel file batch " + std::to_string(version) + "\n";
  for (const auto& r : records)
    for (const std::string& f : r) out += f + '\0';
  if (whole) out += std::string("E") + '\0';
  return out;
}

template <class F>
bool WaitFor(F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The id in the name of the journal in `folder`; 0 when there is none.
pid_t JournalMaker(const std::string& folder) {
  for (const std::string& name : FsTest::Names(folder))
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ".journal") == 0) return atoi(name.c_str() + 9);
  return 0;
}

// Files of the folder C:\data\ replaced (name, content) and removed
// together; what the commit gives.
bool CommitBatch(const std::vector<std::pair<std::string, std::string>>& files,
                 const std::vector<std::string>& removed = {}) {
  std::vector<std::unique_ptr<BatchFile>> made;
  FileBatch batch("C:\\data\\");
  for (const auto& [name, content] : files) {
    made.push_back(std::make_unique<BatchFile>("C:\\data\\" + name));
    if (!made.back()->Write(content.data(), content.size())) return false;
    batch.Replace(made.back().get());
  }
  for (const std::string& name : removed) batch.Remove("C:\\data\\" + name);
  return batch.Commit();
}

bool Stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 't' || line[close + 2] == 'T');
}

}  // namespace

TEST_F(FileBatchTest, CommitPutsEveryFileInPlaceRemovesTheOthersAndLeavesNothingElse) {
  const std::string d = Root() + "/C/data/";
  Put(d + "a", "old a");
  Put(d + "b", "old b");
  Put(d + "c", "old c");
  ASSERT_TRUE(CommitBatch({{"a", "new a"}, {"new", "new"}}, {"c", "never there"}));
  EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "new"}));
  EXPECT_EQ(Get(d + "a"), "new a");
  EXPECT_EQ(Get(d + "b"), "old b");
  EXPECT_EQ(Get(d + "new"), "new");

  // A batch dropped before its commit leaves everything as it was.
  {
    BatchFile b("C:\\data\\b");
    ASSERT_TRUE(b.Write("newer", 5) && b.Finish());
    FileBatch dropped("C:\\data\\");
    dropped.Replace(&b);
  }
  EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "new"}));
  EXPECT_EQ(Get(d + "b"), "old b");
}

// A backup made with hard links (cp -al) shares the files: both names show
// the new content afterwards, still one file. A symbolic link to a file of
// the folder stays a link.
TEST_F(FileBatchTest, AFileOfSeveralNamesKeepsThemAndALinkWithinTheFolderStaysALink) {
  const std::string d = Root() + "/C/data/", backup = Root() + "/C/backup/";
  Put(d + "h", "old h");
  Put(d + "t", "old t");
  std::filesystem::create_directories(backup);
  ASSERT_EQ(link((d + "h").c_str(), (backup + "h").c_str()), 0);
  ASSERT_EQ(symlink("t", (d + "s").c_str()), 0);
  ASSERT_TRUE(CommitBatch({{"h", "new h, longer than the old"}, {"s", "new t"}}));
  EXPECT_EQ(Get(d + "h"), "new h, longer than the old");
  EXPECT_EQ(Get(backup + "h"), "new h, longer than the old");
  struct stat a, b;
  ASSERT_EQ(stat((d + "h").c_str(), &a), 0);
  ASSERT_EQ(stat((backup + "h").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_nlink, 2u);
  EXPECT_EQ(std::filesystem::read_symlink(d + "s"), "t");
  EXPECT_EQ(Get(d + "t"), "new t");
  EXPECT_EQ(Names(d), (std::vector<std::string>{"h", "s", "t"}));
}

TEST_F(FileBatchTest, AnEntryThatCannotBeReplacedOrRemovedFailsTheCommitWithNothingChanged) {
  const std::string d = Root() + "/C/data/", other = Root() + "/C/other/";
  const struct {
    const char* name;
    std::function<void()> make;  // makes d/x
    bool removed;                // x is removed by the batch, else replaced
  } cases[] = {
      {"a folder in place of a file", [&] { std::filesystem::create_directories(d + "x/inside"); }, false},
      {"a pipe", [&] { mkfifo((d + "x").c_str(), 0600); }, false},
      {"a link leading out of the folder", [&] { Put(other + "x", "x"), symlink("../other/x", (d + "x").c_str()); },
       false},
      {"a folder to remove", [&] { std::filesystem::create_directories(d + "x"); }, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(d);
    std::filesystem::remove_all(other);
    Put(d + "a", "old a");
    Put(d + "c", "old c");
    c.make();
    const std::vector<std::string> before = Names(d);
    if (c.removed)
      EXPECT_FALSE(CommitBatch({{"a", "new a"}}, {"x", "c"})) << c.name;
    else
      EXPECT_FALSE(CommitBatch({{"a", "new a"}, {"x", "new x"}}, {"c"})) << c.name;
    EXPECT_EQ(Names(d), before) << c.name;
    EXPECT_EQ(Get(d + "a"), "old a") << c.name;
    EXPECT_EQ(Get(d + "c"), "old c") << c.name;
    if (std::filesystem::exists(other + "x")) {
      EXPECT_EQ(Get(other + "x"), "x") << c.name;
    }

    // Nothing stays behind that would stop the folder's next batch.
    EXPECT_TRUE(RecoverFileBatches("C:\\data\\")) << c.name;
    EXPECT_TRUE(CommitBatch({{"a", "newer a"}})) << c.name;
    EXPECT_EQ(Get(d + "a"), "newer a") << c.name;
  }

  // A file the file system keeps as it is (immutable): only root can make
  // one, and for root no permission bit would stop the rename.
  if (geteuid() != 0) return;
  std::filesystem::remove_all(d);
  Put(d + "a", "old a");
  Put(d + "x", "old x");
  filetest::Unwritable kept(d + "x");
  if (!kept.Made()) return;
  EXPECT_FALSE(CommitBatch({{"a", "new a"}, {"x", "new x"}}));
  EXPECT_EQ(Get(d + "a"), "old a");
  EXPECT_EQ(Get(d + "x"), "old x");
}

// The probe's batch: a and b replaced, h (with a second name in a backup
// folder) overwritten in place, c removed; killed on entering each call of
// its commit, and its journal carried out by the next recovery whether its
// id is unused or another program's now. Its calls: the journal put in
// place (renameat2 1), a and b renamed (rename 1, 2), h copied over and its
// temporary file removed (unlink 1), c removed (unlink 2), the journal
// removed (unlink 3).
TEST_F(FileBatchTest, AKilledProgramsBatchIsOldOrNewAfterTheNextRecoveryWhateverProcessHasItsIdNow) {
  if (!linktest::HaveStrace()) GTEST_SKIP() << "strace is needed to kill the batch at a chosen step";
  const std::string d = Root() + "/C/data/", backup = Root() + "/C/backup/", src = Dir() + "/src/";
  for (const char* n : {"a", "b", "h"}) Put(src + n, std::string("new ") + n + std::string(3000, *n));
  const std::vector<std::string> args = {"--batch", Root() + "/C/data", "a=" + src + "a", "b=" + src + "b",
                                         "h=" + src + "h", "-c"};
  const struct {
    const char* call;
    int when;
    bool becomesNew;
  } kills[] = {{"renameat2", 1, false}, {"rename", 1, true}, {"rename", 2, true},
               {"unlink", 1, true},     {"unlink", 2, true}, {"unlink", 3, true}};
  for (const auto& k : kills)
    for (const bool reused : {false, true}) {
      const std::string at = std::string(k.call) + " " + std::to_string(k.when) + (reused ? ", id reused" : "");
      std::filesystem::remove_all(d);
      std::filesystem::remove_all(backup);
      for (const char* n : {"a", "b", "c", "h"}) Put(d + n, std::string("old ") + n);
      std::filesystem::create_directories(backup);
      ASSERT_EQ(link((d + "h").c_str(), (backup + "h").c_str()), 0);
      const int status = linktest::KilledAt(k.call, k.when, args);
      ASSERT_TRUE(linktest::WasKilled(status)) << at << ": " << status;
      const pid_t maker = JournalMaker(d);
      ASSERT_EQ(maker != 0, k.becomesNew) << at;
      OtherProcess other;
      ASSERT_TRUE(other.Ready());
      if (reused && maker) GiveIdTo(d, maker, other.pid());

      EXPECT_TRUE(RecoverFileBatches("C:\\data\\")) << at;
      if (k.becomesNew) {
        EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "h"})) << at;
        for (const char* n : {"a", "b", "h"}) EXPECT_EQ(Get(d + n), *Get(src + n)) << at << " " << n;
      } else {
        EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "c", "h"})) << at;
        for (const char* n : {"a", "b", "c", "h"}) EXPECT_EQ(Get(d + n), std::string("old ") + n) << at;
      }
      EXPECT_EQ(Get(backup + "h"), Get(d + "h")) << at;
      struct stat st;
      ASSERT_EQ(stat((d + "h").c_str(), &st), 0);
      EXPECT_EQ(st.st_nlink, 2u) << at;
    }
}

// A program still at work on its batch (stopped between two of its
// renames) holds its journal: the recovery leaves it and its files alone,
// and carries it out once the program has been killed.
TEST_F(FileBatchTest, ARunningProgramsJournalIsLeftToItUntilItIsKilled) {
  if (!linktest::HaveStrace()) GTEST_SKIP() << "strace is needed to stop the batch at a chosen step";
  const std::string d = Root() + "/C/data/", src = Dir() + "/src/";
  for (const char* n : {"a", "b"}) Put(src + n, std::string("new ") + n), Put(d + n, std::string("old ") + n);
  // Stopped once its first rename is done: the signal comes as the call ends.
  const pid_t strace = linktest::StartProbe("rename", 1, "SIGSTOP", {"--batch", Root() + "/C/data", "a=" + src + "a",
                                                                     "b=" + src + "b"});
  pid_t maker = 0;
  // A traced program also shows as stopped at each of its calls: the stop
  // meant is the one after a is in place.
  const bool stopped =
      WaitFor([&] { return (maker = JournalMaker(d)) != 0 && Get(d + "a") == "new a" && Stopped(maker); });
  if (!stopped) kill(strace, SIGKILL);
  ASSERT_TRUE(stopped);
  const std::vector<std::string> busy = Names(d);
  EXPECT_EQ(busy.size(), 4u);  // a done, b and its temporary file, the journal
  EXPECT_TRUE(RecoverFileBatches("C:\\data\\"));
  EXPECT_EQ(Names(d), busy);
  EXPECT_EQ(Get(d + "b"), "old b");

  kill(maker, SIGKILL);
  int status = 0;
  waitpid(strace, &status, 0);
  EXPECT_TRUE(RecoverFileBatches("C:\\data\\"));
  EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Get(d + "a"), "new a");
  EXPECT_EQ(Get(d + "b"), "new b");
}

// A journal carried out late would put back what it names over what was
// saved since: it is given up, and the files saved later stay.
TEST_F(FileBatchTest, AJournalWhoseFilesWereSavedAgainSinceIsGivenUp) {
  if (!linktest::HaveStrace()) GTEST_SKIP() << "strace is needed to kill the batch at a chosen step";
  const std::string d = Root() + "/C/data/", src = Dir() + "/src/";
  for (const char* n : {"a", "b"}) Put(src + n, std::string("killed ") + n), Put(d + n, std::string("old ") + n);
  ASSERT_TRUE(linktest::WasKilled(
      linktest::KilledAt("rename", 2, {"--batch", Root() + "/C/data", "a=" + src + "a", "b=" + src + "b"})));
  ASSERT_NE(JournalMaker(d), 0);
  // Saved again before the journal was carried out, b only.
  ASSERT_TRUE(CommitBatch({{"b", "later b"}}));
  RecoverFileBatches("C:\\data\\");
  EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Get(d + "a"), "killed a");  // renamed before the kill
  EXPECT_EQ(Get(d + "b"), "later b");

  // An earlier program's journal tells nothing of its files: one written
  // after the journal counts as saved again.
  const pid_t dead = DeadPid();
  Put(d + Temp(dead, 1), "earlier b");
  Put(d + JournalName(dead), Journal({{"R", d + Temp(dead, 1), d + "b"}}));
  const timespec past[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (d + JournalName(dead)).c_str(), past, 0), 0);
  RecoverFileBatches("C:\\data\\");
  EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Get(d + "b"), "later b");
}

TEST_F(FileBatchTest, RecoveryFinishesAnEarlierProgramsJournalAndRemovesOnlyTheFilesKilledProgramsLeft) {
  const std::string d = Root() + "/C/data/";
  std::filesystem::create_directories(d);
  const pid_t dead = DeadPid();
  OtherProcess reused;  // a program that got a killed one's id
  // A program at work, holding its journal and its temporary file.
  OtherProcess busy([&](pid_t self) { return std::vector<std::string>{d + JournalName(self), d + Temp(self, 3)}; });
  ASSERT_TRUE(reused.Ready() && busy.Ready());
  const pid_t live = busy.pid();
  // Killed after its first rename: "p1" is new already, "p2" and the index
  // still wait under their temporary names, "old.te" is still there.
  Put(d + "p1", "new 1");
  Put(d + "p2", "old 2");
  Put(d + "idx", "old index");
  Put(d + "old.te", "old note");
  Put(d + "q", "q");
  Put(d + Temp(dead, 1), "new 2");
  Put(d + Temp(dead, 2), "new index");
  Put(d + JournalName(dead), Journal({{"R", d + Temp(dead, 0), d + "p1"},
                                      {"R", d + Temp(dead, 1), d + "p2"},
                                      {"R", d + Temp(dead, 2), d + "idx"},
                                      {"D", "old.te"}}));
  // Left by killed programs whatever process has their id now.
  Put(d + Temp(dead, 7), std::string(1000, 'x'));
  Put(d + Temp(reused.pid(), 4), "left behind");
  Put(d + JournalName(reused.pid()), Journal({{"D", "q"}}));

  EXPECT_TRUE(RecoverFileBatches("C:\\data\\"));
  EXPECT_EQ(Names(d), (std::vector<std::string>{JournalName(live), Temp(live, 3), "idx", "p1", "p2"}));
  EXPECT_EQ(Get(d + "p1"), "new 1");
  EXPECT_EQ(Get(d + "p2"), "new 2");
  EXPECT_EQ(Get(d + "idx"), "new index");
  // Nothing more to do the second time.
  EXPECT_TRUE(RecoverFileBatches("C:\\data\\"));
  EXPECT_EQ(Names(d).size(), 5u);
}

// An earlier program's journal stuck on an entry that is no file (a page
// replaced by a folder): every other step is done, that one is given up,
// and the folder is clear for the next save.
TEST_F(FileBatchTest, AJournalThatCannotBeCarriedOutWholeIsCarriedOutAsFarAsItCanAndGoes) {
  const std::string d = Root() + "/C/data/";
  const pid_t dead = DeadPid();
  Put(d + "p1", "new 1");
  std::filesystem::create_directories(d + "p2/inside");
  Put(d + "idx", "old index");
  Put(d + Temp(dead, 1), "new 2");
  Put(d + Temp(dead, 2), "new index");
  Put(d + JournalName(dead), Journal({{"R", d + Temp(dead, 0), d + "p1"},
                                      {"R", d + Temp(dead, 1), d + "p2"},
                                      {"R", d + Temp(dead, 2), d + "idx"}}));
  EXPECT_FALSE(RecoverFileBatches("C:\\data\\"));
  EXPECT_EQ(Names(d), (std::vector<std::string>{"idx", "p1", "p2"}));
  EXPECT_EQ(Get(d + "idx"), "new index");
  EXPECT_TRUE(IsDir(d + "p2/inside"));
  EXPECT_TRUE(RecoverFileBatches("C:\\data\\"));
}

// Nor does one larger than any journal, which is not read (a sparse 2 GB
// one took 2 GB and seconds).
TEST_F(FileBatchTest, AJournalCutShortDamagedOrReachingBeyondItsFolderDoesNothing) {
  const std::string d = Root() + "/C/data/", other = Root() + "/C/other/";
  const pid_t dead = DeadPid();
  const std::string id = "123.456";
  const struct {
    const char* name;
    std::string journal;
    off_t size = 0;  // extended to it, sparse
  } cases[] = {
      {"cut short", Journal({{"R", d + Temp(dead, 1), d + "p"}}, false)},
      {"not a journal", "random bytes\n\x01\x02"},
      {"removal outside the folder", Journal({{"D", "../other/victim"}})},
      {"removal of the folder", Journal({{"D", ".."}})},
      {"rename into another folder", Journal({{"R", d + Temp(dead, 1), other + "victim"}})},
      {"rename within another folder", Journal({{"R", other + Temp(dead, 1), other + "victim"}})},
      {"rename of a file that is no temporary one", Journal({{"R", d + "p", d + "q"}})},
      {"unknown record", Journal({{"X", "p"}})},
      {"this program's, cut short", Journal({{"R", Temp(dead, 1), "p", id, "-"}}, false, 2)},
      {"this program's, within another folder",
       Journal({{"R", "../other/" + Temp(dead, 1), "../other/victim", id, "-"}}, true, 2)},
      {"this program's, copying into another folder", Journal({{"C", Temp(dead, 1), "../other/victim", id, id}}, true, 2)},
      {"this program's, removing in another folder", Journal({{"D", "../other/victim", id}}, true, 2)},
      {"this program's, without identities", Journal({{"R", Temp(dead, 1), "p"}}, true, 2)},
      {"larger than any journal", Journal({{"R", Temp(dead, 1), "p", id, "-"}}, true, 2), off_t(2) << 30},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(d);
    std::filesystem::remove_all(other);
    Put(d + "p", "p");
    Put(d + "q", "q");
    Put(d + Temp(dead, 1), "new");
    Put(other + Temp(dead, 1), "new");
    Put(other + "victim", "victim");
    Put(d + JournalName(dead), c.journal);
    if (c.size) ASSERT_EQ(truncate((d + JournalName(dead)).c_str(), c.size), 0);
    const long peak = test::GuardedPeakMegabytes(c.name, [] { RecoverFileBatches("C:\\data\\"); });
    if (peak >= 0) {
      EXPECT_LT(peak, 64) << c.name << ": MB at the peak";
    }
    EXPECT_EQ(Names(d), (std::vector<std::string>{"p", "q"})) << c.name;
    EXPECT_EQ(Get(d + "p"), "p") << c.name;
    EXPECT_EQ(Get(d + "q"), "q") << c.name;
    EXPECT_EQ(Get(other + "victim"), "victim") << c.name;
  }
}
