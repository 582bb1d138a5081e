/*
 * Tests the class library's file object against the real file system: opening by Windows-style
 * names (backslashes, drive letters, names matched without regard to case, GBK names stored as
 * UTF-8), reading, writing and seeking, truncation on create, the causes of failures, and
 * splitting a path into name and title. Each test checks the result on disk with Slurp and Spit,
 * which use only the standard library, so a CFile fault can't hide itself. A failed Open reports
 * through a returned false and the CFileException it was given. The constructor, later calls on
 * the file, Remove and Rename throw instead, and CauseOf catches that.
 */
#include "platform/mfc/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/peak_memory.h"
#include "tests/platform/mfc/exception_cause.h"

namespace fs = std::filesystem;

namespace {

// Every test runs in its own temporary current folder (scripts/test-env).
std::string Slurp(const fs::path& p) {
  // Opened in binary mode, so the bytes come back exactly as written with no newline translation.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of this statement, which flushes and closes the
// file before the caller's next line reads it.
void Spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Narrows the shared helper to CFileException, so each check compares m_cause with the expected
// cause.
int CauseOf(void (*f)()) { return test::CauseOf<CFileException>(f); }

}  // namespace

TEST(CFile, WritesReadsSeeksByWindowsName) {
  fs::create_directory("sub");
  CFile f;
  ASSERT_TRUE(f.Open("sub\\a.bin", CFile::modeCreate | CFile::modeWrite));
  f.Write("hello world", 11);
  f.Close();
  EXPECT_EQ(Slurp("sub/a.bin"), "hello world");

  ASSERT_TRUE(f.Open("sub\\a.bin", CFile::modeRead | CFile::shareDenyNone));
  EXPECT_EQ(f.GetLength(), 11u);
  char buf[16] = {};
  EXPECT_EQ(f.Seek(6, CFile::begin), 6u);
  // Position 6 of an 11-byte file leaves 11 - 6 = 5 bytes, so asking for 16 gives 5; buf starts
  // zeroed and so stays terminated for the string comparison.
  EXPECT_EQ(f.Read(buf, 16), 5u);  // short only at the end
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(f.Read(buf, 16), 0u);
  EXPECT_EQ(f.SeekToEnd(), 11u);
  // SeekToEnd left the position at 11, and 11 - 5 = 6 is the new position.
  EXPECT_EQ(f.Seek(-5, CFile::current), 6u);
  EXPECT_EQ(f.GetPosition(), 6u);
  f.Close();
}

TEST(CFile, CreateTruncatesUnlessNoTruncate) {
  Spit("t.bin", "0123456789");
  // modeNoTruncate keeps the 10 existing bytes even though modeCreate is set.
  CFile f("t.bin", CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate);
  EXPECT_EQ(f.GetLength(), 10u);
  f.SeekToEnd();
  f.Write("AB", 2);
  f.Close();
  EXPECT_EQ(Slurp("t.bin"), "0123456789AB");
  // The same object opens again after Close. Without modeNoTruncate, modeCreate empties the file.
  f.Open("t.bin", CFile::modeCreate | CFile::modeWrite);
  f.Close();
  EXPECT_EQ(fs::file_size("t.bin"), 0u);
}

TEST(CFile, GbkNamesAreUtf8OnDisk) {
  CFile f;
  ASSERT_TRUE(f.Open("\xB2\xE2\xCA\xD4.txt", CFile::modeCreate | CFile::modeWrite));  // 测试.txt
  f.Write("x", 1);
  f.Close();
  EXPECT_TRUE(fs::exists(u8"测试.txt"));
  CFileStatus st;
  ASSERT_TRUE(CFile::GetStatus("\xB2\xE2\xCA\xD4.txt", st));
  EXPECT_EQ(st.m_size, 1u);
  // GetStatus gives the name back as it was passed, in GBK, not in the UTF-8 form stored on disk.
  EXPECT_STREQ(st.m_szFullName, "\xB2\xE2\xCA\xD4.txt");
}

// Names go through the layer's path mapping: drive letters are folders of
// the drives root, and an existing name matches ignoring case.
TEST(CFile, DriveLettersAndCase) {
  // Needs QUARVEL_DRIVES set by the test environment to the folder that holds one subfolder per
  // drive letter.
  fs::path drive = fs::path(getenv("QUARVEL_DRIVES")) / "D";
  fs::create_directories(drive / "Data");
  CFile f;
  ASSERT_TRUE(f.Open("D:\\Data\\Notes.TXT", CFile::modeCreate | CFile::modeWrite));
  f.Write("n", 1);
  f.Close();
  EXPECT_EQ(Slurp(drive / "Data" / "Notes.TXT"), "n");
  // An all-lowercase name still finds the file created as Data\Notes.TXT.
  ASSERT_TRUE(f.Open("d:\\data\\notes.txt", CFile::modeRead));
  EXPECT_EQ(f.GetLength(), 1u);
  f.Close();
  Spit("new.bin", "x");
  CFile::Rename("new.bin", "D:\\DATA\\NOTES.txt");  // replaces the existing file
  EXPECT_EQ(Slurp(drive / "Data" / "Notes.TXT"), "x");
}

// A folder, a FIFO (whose open would wait for a writer for good) and a
// device (/dev/zero never ends) are no files: refused at once.
TEST(CFile, OpenFailuresGiveTheirCause) {
  fs::create_directory("dir");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  // The relative name "zero" reaches the device only through this link.
  ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
  struct Case {
    const char* name;
    UINT flags;
    int cause;
  } cases[] = {
      {"missing.bin", CFile::modeRead, CFileException::fileNotFound},
      {"nodir\\x.bin", CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
      {"dir", CFile::modeRead, CFileException::accessDenied},
      {"dir", CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied},
      {"fifo", CFile::modeRead, CFileException::accessDenied},
      {"zero", CFile::modeRead, CFileException::accessDenied},
      {"zero", CFile::modeReadWrite, CFileException::accessDenied},
  };
  for (const Case& c : cases) {
    CFile f;
    CFileException e;
    bool opened = true;
    // Each open runs inside the peak-memory guard, labelled with the case's name. Opening the
    // endless /dev/zero must fail without reading it.
    test::GuardedPeakMegabytes(c.name, [&] { opened = f.Open(c.name, c.flags, &e); });
    EXPECT_FALSE(opened) << c.name;
    EXPECT_EQ(e.m_cause, c.cause) << c.name;
    // The exception keeps the name exactly as given, backslashes included, not the mapped path.
    EXPECT_EQ(e.m_strFileName, c.name);
  }
  // The opening constructor throws where Open would return false.
  EXPECT_EQ(CauseOf([] { CFile f("missing.bin", CFile::modeRead); }), CFileException::fileNotFound);
}

TEST(CFile, ErrorsAfterOpenRaise) {
  Spit("r.bin", "abc");
  EXPECT_EQ(CauseOf([] {
              CFile f("r.bin", CFile::modeRead);
              // Offset -1 from the start lies before the first byte, so the seek fails with
              // badSeek.
              f.Seek(-1, CFile::begin);
            }),
            CFileException::badSeek);
  EXPECT_EQ(CauseOf([] {
              CFile f("r.bin", CFile::modeRead);
              f.Write("x", 1);
            }),
            CFileException::invalidFile);  // opened for reading only
  EXPECT_EQ(CauseOf([] {
              CFile f;
              char c;
              // Reading from a CFile that was never opened is an invalidFile error.
              f.Read(&c, 1);
            }),
            CFileException::invalidFile);
  // /dev/full opens for writing but fails every write for lack of space. The check runs only where
  // the device is writable.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(CauseOf([] {
                CFile f("/dev/full", CFile::modeWrite);
                f.Write("x", 1);
              }),
              CFileException::diskFull);
  }
}

TEST(CFile, NamesFromThePath) {
  struct Case {
    const char* path;
    const char* name;
    const char* title;
  } cases[] = {
      {"D:\\data\\a.txt", "a.txt", "a"},
      {"D:/data/a.b.txt", "a.b.txt", "a.b"},
      {"C:a.txt", "a.txt", "a"},
      {"a", "a", "a"},
      {"D:\\data\\", "", ""},
      {"x\\.profile", ".profile", ".profile"},
      {"x\\\x81\x5C.dat", "\x81\x5C.dat", "\x81\x5C"},  // trail byte 5C is no separator
  };
  // For each case the stored path round-trips unchanged. The name is what follows the last slash,
  // backslash or drive colon, and the title drops only the last extension. In "a.b.txt" the title
  // is "a.b", a leading dot as in ".profile" is no extension, and a trailing separator leaves both
  // empty.
  for (const Case& c : cases) {
    CFile f;
    f.SetFilePath(c.path);
    EXPECT_EQ(f.GetFilePath(), c.path);
    EXPECT_EQ(f.GetFileName(), c.name) << c.path;
    EXPECT_EQ(f.GetFileTitle(), c.title) << c.path;
  }
}

TEST(CFile, StatusRemoveRename) {
  CFileStatus st;
  // A missing name gives false; it doesn't throw.
  EXPECT_FALSE(CFile::GetStatus("none", st));
  Spit("s.bin", "12345");
  ASSERT_TRUE(CFile::GetStatus("s.bin", st));
  EXPECT_EQ(st.m_size, 5u);
  EXPECT_EQ(st.m_attribute & CFile::directory, 0);
  EXPECT_GT(st.m_ctime.GetTime(), 0);
  EXPECT_LE(st.m_ctime.GetTime(), time(nullptr));
  // "%Y-%m-%d %H:%M:%S" always formats to 4+1+2+1+2+1+2+1+2+1+2 = 19 characters.
  EXPECT_EQ(st.m_ctime.Format("%Y-%m-%d %H:%M:%S").GetLength(), 19);
  fs::create_directory("d");
  ASSERT_TRUE(CFile::GetStatus("d", st));
  EXPECT_NE(st.m_attribute & CFile::directory, 0);
  // A folder reports size 0 together with the directory attribute.
  EXPECT_EQ(st.m_size, 0u);

  Spit("new.bin", "new");
  CFile::Rename("new.bin", "s.bin");  // replaces the existing file
  EXPECT_EQ(Slurp("s.bin"), "new");
  EXPECT_FALSE(fs::exists("new.bin"));
  CFile::Remove("s.bin");
  EXPECT_FALSE(fs::exists("s.bin"));
  // Removing or renaming a name that no longer exists throws fileNotFound.
  EXPECT_EQ(CauseOf([] { CFile::Remove("s.bin"); }), CFileException::fileNotFound);
  EXPECT_EQ(CauseOf([] { CFile::Rename("s.bin", "t.bin"); }), CFileException::fileNotFound);
}
