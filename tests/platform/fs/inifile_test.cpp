/*
 * Checks TIniFile against settings files as Windows writes them: reading CR LF, LF, a trailing
 * lone CR and UTF-8 with a BOM; integers in decimal or $/0x hex; and writes that change only the
 * lines they touch and keep the file's line ends and encoding. IniTest puts each file at
 * C/system/datb.sec under the test's drives root. Put and Get check the bytes on disk without
 * going through the code under test, and PythonRead lets Python's configparser confirm that
 * another reader sees the same sections and keys.
 */
#include "platform/fs/inifile.h"

#include "fs_fixture.h"
#include "platform/fs/files.h"
#include "platform/fs/ini_text.h"
#include "platform/text/gbk.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>

// Literals are GBK at run time, as the settings files are.
class IniTest : public FsTest {
 protected:
  // FsTest::SetUp must run first: it sets the test folder and QUARVEL_DRIVES, which Root() depends
  // on. The system folder is made so that writes have a folder to land in.
  void SetUp() override {
    FsTest::SetUp();
    std::filesystem::create_directories(Root() + "/C/system");
  }
  // The Linux path of the same file that Ini() names with a drive path.
  std::string Disk() const { return Root() + "/C/system/datb.sec"; }
  // Returned by value, so tests call it again after each Put to read the file as it stands then.
  TIniFile Ini() const { return TIniFile("C:\\system\\datb.sec"); }

  // The file as Python's configparser reads it as GBK: "section|key|value" lines.
  std::string PythonRead() const {
    // strict=False accepts repeated sections and keys, and optionxform=str keeps each key's
    // spelling. configparser strips blanks around values, so "bh= 3 " reads as "3". The output is
    // written as GBK bytes so that it compares with the GBK literals.
    const std::string cmd =
        "python3 -c 'import configparser, sys\n"
        "c = configparser.RawConfigParser(strict=False)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding=\"gbk\")\n"
        "out = \"\".join(\"%s|%s|%s\\n\" % (s, k, v) for s in c.sections() for k, v in c.items(s))\n"
        "sys.stdout.buffer.write(out.encode(\"gbk\"))' " +
        Disk();
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      // Reads until fread returns 0; pclose gives the exit status, which is nonzero when python3
      // fails or raises.
      for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      EXPECT_EQ(pclose(p), 0);
    }
    return out;
  }
};

namespace {

// The search resumes past the inserted text, so a `to` that contains `from` is not replaced again.
// For example, "a\r\nb" with "\r\n" replaced by "\n" gives "a\nb".
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t i = 0; (i = s.find(from, i)) != std::string::npos; i += to.size()) s.replace(i, from.size(), to);
  return s;
}

// A settings file as Windows leaves it: CR LF, no line end after the last line.
const std::string kWindowsForm =
    "orphan=1\r\n"
    "[empty]\r\n"
    "[tec]\r\n"
    "mum = 3\r\n"
    "Te1=  张三 \r\n"
    "te0=教师0\r\n"
    "Drive=D\r\n"
    "\r\n"
    "[教师0]\r\n"
    "CE=2\r\n"
    "frn=$FF\r\n"
    "blk=0x808080\r\n"
    "bh= 5\r\n"
    "; comment\r\n"
    "ma=0";

}  // namespace

TEST_F(IniTest, ReadsWindowsFilesWithCrLfLfOrUtf8Bom) {
  const std::string forms[] = {
      kWindowsForm,
      kWindowsForm + "\r\n",
      kWindowsForm + "\r",  // cut short between CR and LF
      Replace(kWindowsForm, "\r\n", "\n"),
      "\xEF\xBB\xBF" + gbk::ToUtf8(kWindowsForm),
  };
  for (const std::string& form : forms) {
    SCOPED_TRACE(form.substr(0, 3) == "\xEF\xBB\xBF" ? "utf-8" : form.find('\r') ? "crlf" : "lf");
    Put(Disk(), form);
    const TIniFile ini = Ini();
    // Section and key names match regardless of ASCII case and surrounding blanks (" te0 " finds
    // te0). Blanks around '=' and around the value are dropped: "Te1=  张三 " reads as "张三".
    EXPECT_EQ(ini.ReadInteger("TEC", "MUM", 1), 3);
    EXPECT_EQ(ini.ReadString("tec", "TE1", ""), "张三");
    EXPECT_EQ(ini.ReadString("Tec", " te0 ", ""), "教师0");
    EXPECT_EQ(ini.ReadString("tec", "drive", "C"), "D");
    EXPECT_EQ(ini.ReadInteger("教师0", "ce", 1), 2);
    EXPECT_EQ(ini.ReadInteger("教师0", "frn", 0), 255);
    EXPECT_EQ(ini.ReadInteger("教师0", "blk", 0), 8421504);
    EXPECT_EQ(ini.ReadString("教师0", "bh", "2"), "5");
    EXPECT_EQ(ini.ReadString("教师0", "ma", "x"), "0");
    EXPECT_EQ(ini.ReadString("教师0", "te0", "none"), "none");  // keys belong to their section
    // A key above the first section header cannot be reached, not even with an empty section name.
    EXPECT_EQ(ini.ReadString("", "orphan", "none"), "none");
    EXPECT_EQ(ini.ReadInteger("教师1", "ce", 7), 7);
    // Sections are listed in file order, the empty one included. Keys keep their spelling in the
    // file, and the comment line is not a key.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"empty", "tec", "教师0"}));
    EXPECT_EQ(ini.ReadSection("教师0"), (std::vector<std::string>{"CE", "frn", "blk", "bh", "ma"}));
    EXPECT_TRUE(ini.ReadSection("empty").empty());
    EXPECT_TRUE(ini.SectionExists("EMPTY"));
    EXPECT_FALSE(ini.SectionExists("none"));
    EXPECT_TRUE(ini.ValueExists("tec", "DRIVE"));
    EXPECT_FALSE(ini.ValueExists("tec", "te9"));
  }
  // A missing file yields every default and no sections.
  const TIniFile missing("C:\\system\\none.sec");
  EXPECT_EQ(missing.ReadString("tec", "te1", "教师1"), "教师1");
  EXPECT_EQ(missing.ReadInteger("tec", "mum", 1), 1);
  EXPECT_TRUE(missing.ReadSections().empty());
}

TEST_F(IniTest, IntegersReadAsDecimalOrHexElseTheDefault) {
  // $FFFFFFFF reads as -1, so hex is taken as 32 bits and wraps into int. "2147483648" and
  // "$100000000" lie beyond that and give the default, as does a number with no digits ("0x", "$",
  // "-") or with trailing text.
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"12", 12},          {"-7", -7},          {"+5", 5},         {" 42 ", 42},
      {"$1F", 31},         {"0x1F", 31},        {"0X1f", 31},      {"$FFFFFFFF", -1},
      {"$00808080", 8421504}, {"-2147483648", INT_MIN}, {"2147483647", INT_MAX},
      {"2147483648", -99}, {"$100000000", -99}, {"12abc", -99},    {"abc", -99},
      {"", -99},           {"0x", -99},         {"$", -99},        {"1 2", -99},
      {"+-1", -99},        {"-", -99},          {"1.5", -99},
  };
  for (const Case& c : cases) {
    Put(Disk(), std::string("[s]\r\nv=") + c.text + "\r\n");
    EXPECT_EQ(Ini().ReadInteger("s", "v", -99), c.value) << '"' << c.text << '"';
  }
  Put(Disk(), "[s]\r\nyes=1\r\nno=0\r\nword=yes\r\n");
  // 1 reads true, 0 reads false, and a missing key gives the default.
  EXPECT_TRUE(Ini().ReadBool("s", "yes", false));
  EXPECT_FALSE(Ini().ReadBool("s", "no", true));
  EXPECT_TRUE(Ini().ReadBool("s", "word", true));
  EXPECT_FALSE(Ini().ReadBool("s", "none", false));
}

TEST_F(IniTest, WritesTheBytesWindowsWrites) {
  TIniFile ini = Ini();
  // The first write creates the missing file with CR LF lines.
  EXPECT_TRUE(ini.WriteInteger("tec", "mum", 1));
  EXPECT_EQ(Get(Disk()), "[tec]\r\nmum=1\r\n");
  EXPECT_TRUE(ini.WriteString("教师0", "ce", "1"));
  EXPECT_TRUE(ini.WriteInteger("教师0", "frn", 255));
  EXPECT_TRUE(ini.WriteString("TEC", "Drive", "D"));   // new key: end of its section
  // MUM stays spelled "mum": an existing key keeps its name as written in the file.
  EXPECT_TRUE(ini.WriteInteger("tec", "MUM", 2));      // existing key: its place and spelling
  EXPECT_TRUE(ini.WriteInteger(" 教师0 ", "blk", -5));
  EXPECT_TRUE(ini.DeleteKey("教师0", "CE"));
  // An empty value is written as "dcu=".
  EXPECT_TRUE(ini.WriteString("A", "dcu", ""));
  EXPECT_TRUE(ini.WriteString("a", "bh", " 3 "));
  EXPECT_TRUE(ini.WriteBool("a", "on", true));
  EXPECT_EQ(Get(Disk()),
            "[tec]\r\nmum=2\r\nDrive=D\r\n"
            "[教师0]\r\nfrn=255\r\nblk=-5\r\n"
            "[A]\r\ndcu=\r\nbh= 3 \r\non=1\r\n");
  // The value " 3 " is stored with its blanks but read trimmed.
  EXPECT_EQ(ini.ReadString("A", "BH", ""), "3");
  EXPECT_EQ(PythonRead(),
            "tec|mum|2\ntec|Drive|D\n"
            "教师0|frn|255\n教师0|blk|-5\n"
            "A|dcu|\nA|bh|3\nA|on|1\n");

  // Erasing a section removes its header and every key under it.
  EXPECT_TRUE(ini.EraseSection("教师0"));
  EXPECT_EQ(Get(Disk()), "[tec]\r\nmum=2\r\nDrive=D\r\n[A]\r\ndcu=\r\nbh= 3 \r\non=1\r\n");
}

TEST_F(IniTest, ChangesKeepEverythingElseOfTheFile) {
  using Op = std::function<bool(TIniFile&)>;
  const std::string bom = "\xEF\xBB\xBF";
  // In each case the file starts as `before`, `op` runs on a fresh TIniFile, and the bytes must
  // equal `after`. New lines take the line end of the file's first line, so "[a]\nx=1\r" gains
  // "\r\ny=2\n": the lone CR is completed first. A new key goes after the last key of its section,
  // ahead of a blank line. DeleteKey removes x and X alike, and EraseSection("A") removes both [a]
  // and [A], together with [a]'s comment and blank line. Deleting what is absent returns true.
  struct Case {
    std::string before;
    Op op;
    std::string after;
  } cases[] = {
      {"; settings\r\n[a]\r\nx=1\r\n\r\n[b]\r\njunk line\r\ny = 2\r\n",
       [](TIniFile& i) { return i.WriteString("a", "z", "3") && i.WriteString("B", "Y", "4") && i.WriteString("c", "k", "v"); },
       "; settings\r\n[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\njunk line\r\ny=4\r\n[c]\r\nk=v\r\n"},
      {"[a]\r\n\r\n[b]\r\n", [](TIniFile& i) { return i.WriteString("a", "k", "v"); }, "[a]\r\nk=v\r\n\r\n[b]\r\n"},
      {"[a]\r\nx=1", [](TIniFile& i) { return i.WriteString("a", "x", "5"); }, "[a]\r\nx=5"},
      {"[a]\r\nx=1", [](TIniFile& i) { return i.WriteString("a", "y", "2"); }, "[a]\r\nx=1\r\ny=2\r\n"},
      {"[a]\r\nx=1", [](TIniFile& i) { return i.WriteString("b", "k", "v"); }, "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"[a]\r\nx=1\r", [](TIniFile& i) { return i.WriteString("a", "x", "5"); }, "[a]\r\nx=5\r"},
      {"[a]\nx=1\r", [](TIniFile& i) { return i.WriteString("a", "y", "2"); }, "[a]\nx=1\r\ny=2\n"},
      {"x=1\r", [](TIniFile& i) { return i.WriteString("a", "y", "2"); }, "x=1\r\n[a]\r\ny=2\r\n"},
      {"[a]\nx=1\n", [](TIniFile& i) { return i.WriteString("a", "y", "2") && i.WriteString("b", "k", "v"); },
       "[a]\nx=1\ny=2\n[b]\nk=v\n"},
      {bom + "[tec]\r\nte1=" + gbk::ToUtf8("张三") + "\r\n",
       [](TIniFile& i) { return i.WriteString("教师0", "ce", "1") && i.WriteString("TEC", "te1", "李四"); },
       bom + "[tec]\r\nte1=" + gbk::ToUtf8("李四") + "\r\n[" + gbk::ToUtf8("教师0") + "]\r\nce=1\r\n"},
      {"[a]\r\nx=1\r\nX=2\r\n[b]\r\ny=2\r\n[A]\r\nz=3\r\n",
       [](TIniFile& i) { return i.DeleteKey("a", "x") && i.DeleteKey("a", "none") && i.DeleteKey("none", "x"); },
       "[a]\r\n[b]\r\ny=2\r\n[A]\r\nz=3\r\n"},
      {"[a]\r\n; about a\r\nx=1\r\n\r\n[b]\r\ny=2\r\n[A]\r\nz=3\r\n",
       [](TIniFile& i) { return i.EraseSection("A") && i.EraseSection("none"); }, "[b]\r\ny=2\r\n"},
      {"[s]\r\nAbc=1\r\n", [](TIniFile& i) { return i.WriteString("S", "aBC", "2"); }, "[s]\r\nAbc=2\r\n"},
      {"[a]\r\nx=1\r\n[b]\r\ny=2\r\n[c]\r\n",
       [](TIniFile& i) { return i.EraseSection("B") && i.WriteString("c", "k", "v") && i.WriteString("a", "z", "1"); },
       "[a]\r\nx=1\r\nz=1\r\n[c]\r\nk=v\r\n"},
  };
  for (const Case& c : cases) {
    Put(Disk(), c.before);
    TIniFile ini = Ini();
    EXPECT_TRUE(c.op(ini)) << c.before;
    EXPECT_EQ(Get(Disk()), c.after) << c.before;
  }
}

// Keys that belong together reach the file in one rename of a complete
// file: a program killed at any moment leaves all of them or none.
TEST_F(IniTest, AnUpdateWritesAllItsChangesInOneRewriteOrNone) {
  Put(Disk(), "[tec]\r\nmum=3\r\nte1=A\r\nte2=B\r\nte3=C\r\n[B]\r\nce=2\r\n");
  TIniFile ini = Ini();
  // IN_NONBLOCK lets the read loop end once the queue is empty. Each IN_MOVED_TO naming datb.sec
  // is one rename over the file.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (Root() + "/C/system").c_str(), IN_MOVED_TO), 0);
  EXPECT_TRUE(ini.Update([](IniText& t) {
    t.EraseSection("B");
    t.Set("tec", "mum", "2");
    t.Set("tec", "te2", "C");
    t.DeleteKey("tec", "te3");
    return true;
  }));
  EXPECT_EQ(Get(Disk()), "[tec]\r\nmum=2\r\nte1=A\r\nte2=C\r\n");
  int renamedOver = 0;
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
    for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
      const inotify_event* e = reinterpret_cast<inotify_event*>(p);
      renamedOver += e->len && std::string(e->name) == "datb.sec";
    }
  close(watch);
  // Exactly one rename for four edits, the erased section included.
  EXPECT_EQ(renamedOver, 1);

  // An edit that gives up writes nothing, whatever it changed before.
  const std::string before = *Get(Disk());
  EXPECT_FALSE(ini.Update([](IniText& t) {
    t.Set("tec", "mum", "9");
    return false;
  }));
  EXPECT_EQ(Get(Disk()), before);
  // Nor is a file replaced that is there but cannot be read.
  std::filesystem::remove(Disk());
  // A folder where the file should be makes Update fail and is left in place.
  std::filesystem::create_directories(Disk());
  EXPECT_FALSE(ini.Update([](IniText& t) {
    t.Set("tec", "mum", "1");
    return true;
  }));
  EXPECT_TRUE(IsDir(Disk()));
}

TEST_F(IniTest, GbkNamesCompareByTheirBytes) {
  TIniFile ini = Ini();
  // 丄 is 81 41 and 乤 81 61: their trail bytes differ only in ASCII case.
  ASSERT_TRUE(ini.WriteString("丄", "k", "one"));
  ASSERT_TRUE(ini.WriteString("乤", "k", "two"));
  // 癩 is B0 5D and 癧 B0 5B: trail bytes ']' and '['.
  ASSERT_TRUE(ini.WriteString("癩", "k", "three"));
  ASSERT_TRUE(ini.WriteString("癧", "癩", "four"));
  EXPECT_EQ(Get(Disk()), "[丄]\r\nk=one\r\n[乤]\r\nk=two\r\n[癩]\r\nk=three\r\n[癧]\r\n癩=four\r\n");
  EXPECT_EQ(ini.ReadString("丄", "K", ""), "one");
  EXPECT_EQ(ini.ReadString("乤", "k", ""), "two");
  EXPECT_EQ(ini.ReadString("癩", "k", ""), "three");
  EXPECT_EQ(ini.ReadString("癧", "癩", ""), "four");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"丄", "乤", "癩", "癧"}));
  // Python sees the same four sections, so the headers are valid for another reader too.
  EXPECT_EQ(PythonRead(), "丄|k|one\n乤|k|two\n癩|k|three\n癧|癩|four\n");
}

// Names match as the file names of Windows do, case ignored beyond ASCII
// too: "ω老师" is the section "Ω老师", the first of the two.
TEST_F(IniTest, NamesMatchIgnoringCaseBeyondAsciiTheFirstSectionCounting) {
  // [Ω老师] and [ω老师] are the same section, and only the first one counts when reading, listing and
  // writing. Full-width ｌｉ matches Ｌｉ, and Σ matches σ.
  Put(Disk(), "[Ω老师]\r\nma=1\r\n[ｌｉ]\r\nΣ=a\r\n[ω老师]\r\nma=2\r\n");
  TIniFile ini = Ini();
  EXPECT_EQ(ini.ReadString("ω老师", "MA", ""), "1");
  EXPECT_EQ(ini.ReadString("Ｌｉ", "σ", ""), "a");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Ω老师", "ｌｉ"}));
  EXPECT_TRUE(ini.WriteString("ＬＩ", "ce", "3"));
  EXPECT_TRUE(ini.WriteString("ω老师", "ma", "4"));
  EXPECT_EQ(Get(Disk()), "[Ω老师]\r\nma=4\r\n[ｌｉ]\r\nΣ=a\r\nce=3\r\n[ω老师]\r\nma=2\r\n");
  // Erasing the section removes both headers that match it. The later write then appends a fresh
  // section at the end.
  EXPECT_TRUE(ini.EraseSection("ω老师"));
  EXPECT_EQ(ini.ReadString("Ω老师", "ma", "none"), "none");
  EXPECT_TRUE(ini.WriteString("Ω老师", "ma", "5"));
  EXPECT_EQ(Get(Disk()), "[ｌｉ]\r\nΣ=a\r\nce=3\r\n[Ω老师]\r\nma=5\r\n");
}

// Each refused name or value would change how the file parses: a ']' or line break in a section,
// an empty or blank section, an empty key, a key containing '=' or starting with ';' or '[', line
// breaks or NUL in a value. Every refusal leaves the file's bytes unchanged.
TEST_F(IniTest, RefusesWhatTheFileCannotHoldAndMissingFolders) {
  const std::string before = "[s]\r\nk=v\r\n";
  Put(Disk(), before);
  TIniFile ini = Ini();
  struct Case {
    std::string section, key, value;
  } cases[] = {
      {"a]b", "k", "v"}, {"a\r\nb", "k", "v"}, {"", "k", "v"},   {"  ", "k", "v"},
      {"s", "", "v"},    {"s", "a=b", "v"},    {"s", ";k", "v"}, {"s", "[k", "v"},
      {"s", "k\n", "v"}, {"s", "k", "line\r\nbreak"}, {"s", "k", std::string("a\0b", 3)},
      {"\xB0", "k", "v"},  // a lone lead byte would swallow the closing bracket
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value)) << c.section << "/" << c.key;
    EXPECT_EQ(Get(Disk()), before);
  }

  // Writes fail when the folder is missing, deletes succeed because there is nothing to delete,
  // and no folder is created.
  TIniFile nowhere("C:\\no folder\\datb.sec");
  EXPECT_FALSE(nowhere.WriteInteger("tec", "mum", 1));
  EXPECT_FALSE(nowhere.WriteString("tec", "te0", "教师0"));
  EXPECT_TRUE(nowhere.DeleteKey("tec", "mum"));  // nothing there to delete
  EXPECT_TRUE(nowhere.EraseSection("tec"));
  EXPECT_FALSE(IsDir(Root() + "/C/no folder"));

  // A delete on a missing file returns true and does not create the file.
  TIniFile fresh("C:\\system\\new.sec");
  EXPECT_TRUE(fresh.DeleteKey("tec", "mum"));
  EXPECT_FALSE(FileExists("C:\\system\\new.sec"));  // not created by a delete
}
