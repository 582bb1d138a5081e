/*
 * Tests the mmio layer against real files: DOS-style names such as C:\snd\x.wav resolve under the
 * drive root named by QUARVEL_DRIVES, and the fixture reads and writes the same files directly on
 * the host side through Put and Get. WriteWav shows the call order the writer needs: create the
 * RIFF chunk, create, fill and ascend fmt, create data, take the buffer with mmioGetInfo, fill it
 * with mmioAdvance, return it with mmioSetInfo, then ascend data and RIFF so their sizes get
 * patched. The tests cover chunk search, seeking limits, damaged input, open refusals, and files
 * that are created only when they are closed.
 */
#include "platform/mm/mmio.h"

#include "riff_bytes.h"
#include "tests/peak_memory.h"
#include "tests/readback.h"
#include "tests/platform/fs/linked_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

using riff::Chunk;
using riff::LE32;
using riff::PcmFormat;
// Riff wraps its argument in a RIFF header of form WAVE, so a whole expected file can be built and
// compared byte for byte.
const auto Riff = riff::Wave;

using readback::Output;

class MmioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = getenv("QUARVEL_DRIVES");
    // Without the variable, folder_ would be meaningless, so the test stops here.
    ASSERT_NE(root, nullptr) << "run through scripts/test-env";
    // Drive C: maps to root/C, so "C:\snd\name" and OnDisk(name) are the same file.
    folder_ = std::string(root) + "/C/snd";
    std::filesystem::create_directories(folder_);
  }
  std::string OnDisk(const std::string& name) const { return folder_ + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, so it flushes and closes at the end of this statement, before the
    // code under test opens the file.
    std::ofstream(OnDisk(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(OnDisk(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder_;
};

// Writes a WAV file as the sound recorder does: chunks created, samples
// stored byte by byte through the I/O buffer, sizes patched on the way out.
void WriteWav(HMMIO h, const std::string& format, const std::string& samples) {
  // cksize stays 0 because mmioAscend works out and patches the real size when the chunk is left.
  MMCKINFO riff{};
  riff.fccType = kWave;
  ASSERT_EQ(mmioCreateChunk(h, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
  MMCKINFO fmt{};
  fmt.ckid = kFmt;
  fmt.cksize = DWORD(format.size());
  ASSERT_EQ(mmioCreateChunk(h, &fmt, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(mmioWrite(h, format.data(), LONG(format.size())), LONG(format.size()));
  ASSERT_EQ(mmioAscend(h, &fmt, 0), MMSYSERR_NOERROR);
  MMCKINFO data{};
  data.ckid = kData;
  ASSERT_EQ(mmioCreateChunk(h, &data, 0), MMSYSERR_NOERROR);
  MMIOINFO io;
  ASSERT_EQ(mmioGetInfo(h, &io, 0), MMSYSERR_NOERROR);
  for (char c : samples) {
    // A full buffer must be marked dirty before advancing, or mmioAdvance would not write it out
    // before refilling.
    if (io.pchNext == io.pchEndWrite) {
      io.dwFlags |= MMIO_DIRTY;
      ASSERT_EQ(mmioAdvance(h, &io, MMIO_WRITE), MMSYSERR_NOERROR);
    }
    *io.pchNext++ = c;
  }
  // The last, partly filled buffer also needs MMIO_DIRTY so that mmioSetInfo keeps it for
  // flushing.
  io.dwFlags |= MMIO_DIRTY;
  ASSERT_EQ(mmioSetInfo(h, &io, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(mmioAscend(h, &data, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(data.cksize, samples.size());
  ASSERT_EQ(mmioAscend(h, &riff, 0), MMSYSERR_NOERROR);
}

}  // namespace

TEST_F(MmioTest, WrittenWavFilesReadBackWithOtherTools) {
  struct Case {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    size_t bytes;
    LONG buffer;
  } cases[] = {{1, 8000, 8, 1001, 16}, {2, 44100, 16, 44100 * 4, 0}, {1, 22050, 16, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string samples(c.bytes, '\0');
    // i*13+5 gives bytes that differ from their neighbours, so a shifted or dropped byte shows up.
    for (size_t i = 0; i < c.bytes; ++i) samples[i] = char(i * 13 + 5);
    MMIOINFO info{};
    info.cchBuffer = c.buffer;
    std::filesystem::remove(OnDisk(u8"声音.wav"));
    HMMIO h = mmioOpen("C:\\snd\\声音.wav", &info, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
    ASSERT_NE(h, nullptr) << info.wErrorRet;
    WriteWav(h, PcmFormat(c.channels, c.rate, c.bits), samples);
    // A file being created must stay invisible under its name until mmioClose.
    EXPECT_FALSE(std::filesystem::exists(OnDisk(u8"声音.wav"))) << "visible before it is complete";
    ASSERT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);

    const std::string file = Get(u8"声音.wav");
    // Odd data gets one pad byte, so 1001 becomes 1002; 44 is the 12-byte RIFF header, the 24-byte
    // fmt chunk and the 8-byte data header.
    const size_t padded = c.bytes + c.bytes % 2;
    ASSERT_EQ(file.size(), 44 + padded);
    EXPECT_EQ(file, Riff(Chunk("fmt ", PcmFormat(c.channels, c.rate, c.bits)) + Chunk("data", samples)));
    // The outside tools get a copy with an ASCII name, so only mmio handles the non-ASCII one.
    std::filesystem::copy_file(OnDisk(u8"声音.wav"), OnDisk("check.wav"),
                               std::filesystem::copy_options::overwrite_existing);
    // Python's wave module prints channels, bytes per sample, rate, frame count and the samples;
    // for example 176400 bytes / (2*16/8) = 44100 frames.
    EXPECT_EQ(readback::PythonWave(OnDisk("check.wav")),
              std::to_string(c.channels) + " " + std::to_string(c.bits / 8) + " " + std::to_string(c.rate) + " " +
                  std::to_string(c.bytes / (c.channels * c.bits / 8)) + " " + readback::Hex(samples) + "\n");
    EXPECT_EQ(Output("soxi -r " + OnDisk("check.wav")), std::to_string(c.rate) + "\n");
  }
  // Any name containing ".wav." would be a leftover from the hidden-until-closed writing.
  for (const auto& e : std::filesystem::directory_iterator(folder_))
    EXPECT_EQ(e.path().filename().string().find(".wav."), std::string::npos) << "temporary left: " << e.path();
}

TEST_F(MmioTest, DescendFindsChunksByIdAcrossOthersAndPadBytes) {
  const std::string samples = "0123456789";
  // Layout: 12-byte header, LIST at 12 (7 bytes plus pad), fmt at 28 with data at 36, odd_ at 52
  // (3 plus pad), data header at 64, samples at 72, end of file at 82.
  Put("a.wav", Riff(Chunk("LIST", "INFOabc") + Chunk("fmt ", PcmFormat(1, 8000, 8)) + Chunk("odd_", "xyz") +
                    Chunk("data", samples)));
  // Each step runs both unbuffered and with an I/O buffer.
  for (DWORD buffered : {DWORD(0), DWORD(MMIO_ALLOCBUF)}) {
    SCOPED_TRACE(buffered);
    // The upper-case name must still find a.wav.
    HMMIO h = mmioOpen("C:\\snd\\A.WAV", nullptr, MMIO_READ | buffered);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    riff.fccType = kWave;
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    // For a RIFF chunk, dwDataOffset points at the form type, just after the size field.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    MMCKINFO fmt{};
    fmt.ckid = kFmt;
    ASSERT_EQ(mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(fmt.cksize, 16u);
    EXPECT_EQ(fmt.dwDataOffset, 12u + 16u + 8u);
    char format[16];
    EXPECT_EQ(mmioRead(h, format, 16), 16);
    EXPECT_EQ(std::string(format, 16), PcmFormat(1, 8000, 8));
    ASSERT_EQ(mmioAscend(h, &fmt, 0), MMSYSERR_NOERROR);
    MMCKINFO data{};
    data.ckid = kData;
    ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(data.cksize, 10u);
    char got[32];
    EXPECT_EQ(mmioRead(h, got, sizeof got), 10);  // to the end of the file, not past it
    EXPECT_EQ(std::string(got, 10), samples);
    EXPECT_EQ(mmioRead(h, got, sizeof got), 0);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_SET), 0);
    EXPECT_EQ(mmioRead(h, got, 4), 4);
    EXPECT_EQ(std::string(got, 4), "RIFF");
    // 82 - 3 = 79.
    EXPECT_EQ(mmioSeek(h, -3, SEEK_END), 79);
    EXPECT_EQ(mmioRead(h, got, 8), 3);
    // 82 - 100 would be before the start, so the seek is refused with -1.
    EXPECT_EQ(mmioSeek(h, -100, SEEK_CUR), -1);
    // Places a LONG cannot hold are refused, not wrapped round.
    EXPECT_EQ(mmioSeek(h, 0x7FFFFFFF, SEEK_SET), 0x7FFFFFFF);
    // 0x7FFFFFFF + 1 overflows a LONG.
    EXPECT_EQ(mmioSeek(h, 1, SEEK_CUR), -1);
    // 82 + 0x7FFFFFFF overflows too.
    EXPECT_EQ(mmioSeek(h, 0x7FFFFFFF, SEEK_END), -1);
    // Refused seeks still leave the handle usable.
    EXPECT_EQ(mmioSeek(h, -3, SEEK_END), 79);
    EXPECT_EQ(mmioWrite(h, "x", 1), -1) << "opened for reading";
    EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
  }
}

TEST_F(MmioTest, DamagedFilesGiveErrorsNotReadsPastTheData) {
  const std::string fmt = Chunk("fmt ", PcmFormat(1, 8000, 8));
  struct Case {
    const char* what;
    std::string bytes;
    // 0 here is MMSYSERR_NOERROR; a stage's field is checked only when every earlier stage
    // succeeded.
    MMRESULT riff, format, data;
  } cases[] = {
      {"empty", "", MMIOERR_CHUNKNOTFOUND, 0, 0},
      {"cut in the RIFF header", "RIFF\x10\0", MMIOERR_CHUNKNOTFOUND, 0, 0},
      {"no form type", "RIFF" + LE32(4), MMIOERR_CHUNKNOTFOUND, 0, 0},
      {"other form", "RIFF" + LE32(4) + "AVI ", MMIOERR_CHUNKNOTFOUND, 0, 0},
      {"no fmt", Riff(Chunk("data", "ab")), 0, MMIOERR_CHUNKNOTFOUND, 0},
      {"fmt outside the RIFF", "RIFF" + LE32(4) + "WAVE" + fmt, 0, MMIOERR_CHUNKNOTFOUND, 0},
      {"huge chunk before data", Riff(fmt + "junk" + LE32(0xFFFFFFF0u) + Chunk("data", "ab")), 0, 0,
       MMIOERR_CHUNKNOTFOUND},
      {"data header cut", Riff(fmt + "da"), 0, 0, MMIOERR_CHUNKNOTFOUND},
      // Chunk sizes whose end lies just past 4 GiB: a 32-bit seek would wrap
      // back onto the chunk's own header, for ever.
      {"junk chunk of 4 GiB - 8", "JUNK" + LE32(0xFFFFFFF8u), MMIOERR_CHUNKNOTFOUND, 0, 0},
      {"odd chunk of 4 GiB - 9", std::string(4, '\xFF') + LE32(0xFFFFFFF7u) + std::string(4, '\xFF'),
       MMIOERR_CHUNKNOTFOUND, 0, 0},
      {"huge chunk before fmt in a huge RIFF", "RIFF" + LE32(0xFFFFFFF8u) + "WAVE" + "JUNK" + LE32(0xFFFFFFF0u), 0,
       MMIOERR_CHUNKNOTFOUND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("bad.wav", c.bytes);
    HMMIO h = mmioOpen("C:\\snd\\bad.wav", nullptr, MMIO_READ | MMIO_ALLOCBUF);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{}, format{}, data{};
    riff.fccType = kWave;
    format.ckid = kFmt;
    data.ckid = kData;
    MMRESULT r = mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF);
    EXPECT_EQ(r, c.riff);
    if (r == MMSYSERR_NOERROR) {
      r = mmioDescend(h, &format, &riff, MMIO_FINDCHUNK);
      EXPECT_EQ(r, c.format);
    }
    if (r == MMSYSERR_NOERROR) {
      // The result is not checked: only the data search is under test here.
      mmioAscend(h, &format, 0);
      EXPECT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), c.data);
    }
    mmioClose(h, 0);
  }
}

TEST_F(MmioTest, OpenRefusals) {
  MMIOINFO info{};
  EXPECT_EQ(mmioOpen("C:\\snd\\missing.wav", &info, MMIO_READ), nullptr);
  // Each failure gives its own code: no file, no folder, or a name that is a folder.
  EXPECT_EQ(info.wErrorRet, MMRESULT(MMIOERR_FILENOTFOUND));
  EXPECT_EQ(mmioOpen("C:\\no folder\\new.wav", &info, MMIO_CREATE | MMIO_WRITE), nullptr);
  EXPECT_EQ(info.wErrorRet, MMRESULT(MMIOERR_PATHNOTFOUND));
  EXPECT_EQ(mmioOpen("C:\\snd", &info, MMIO_READ), nullptr);
  EXPECT_EQ(info.wErrorRet, MMRESULT(MMIOERR_CANNOTOPEN));
  // A FIFO (whose open would wait for a writer for good) and a device are
  // no files: refused at once.
  ASSERT_EQ(mkfifo(OnDisk("fifo.wav").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", OnDisk("zero.wav").c_str()), 0);
  for (const char* name : {"C:\\snd\\fifo.wav", "C:\\snd\\zero.wav"}) {
    HMMIO h = nullptr;
    // The open must return at once rather than block on the FIFO or read the device.
    test::GuardedPeakMegabytes(name, [&] { h = mmioOpen(name, &info, MMIO_READ); });
    EXPECT_EQ(h, nullptr) << name;
    EXPECT_EQ(info.wErrorRet, MMRESULT(MMIOERR_ACCESSDENIED)) << name;
  }
  Put("old.wav", "old");
  // Opening an existing file to write without MMIO_CREATE is refused, and the file is left
  // untouched.
  EXPECT_EQ(mmioOpen("C:\\snd\\old.wav", &info, MMIO_WRITE), nullptr);
  EXPECT_EQ(info.wErrorRet, MMRESULT(MMSYSERR_NOTSUPPORTED));
  EXPECT_EQ(Get("old.wav"), "old");
  EXPECT_EQ(mmioOpen(nullptr, &info, MMIO_READ), nullptr);
}

TEST_F(MmioTest, CreatingThroughALinkWritesTheFileItLeadsToWhenClosed) {
  for (const auto& k : linktest::kKinds) {
    linktest::Linked file(folder_ + "/links", k.kind, "previous take", "take.wav");
    if (!file.Made()) continue;  // no read-only folder on this file system
    SCOPED_TRACE(k.label);
    const std::optional<std::string> before = file.Content();
    HMMIO h = mmioOpen(file.Name().c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(mmioWrite(h, "new bytes", 9), 9);
    EXPECT_EQ(mmioSeek(h, 4, SEEK_SET), 4);
    EXPECT_EQ(mmioWrite(h, "BYTES", 5), 5);
    // Until close, the file the link leads to keeps its earlier content.
    EXPECT_EQ(file.Content(), before);
    ASSERT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(file.Content(), "new BYTES");
    EXPECT_TRUE(file.Intact());
  }
}

TEST_F(MmioTest, CreatingReplacesAFileOnlyWhenClosedAndTheBufferIsChecked) {
  Put("take.wav", "previous take");
  char mine[8];
  MMIOINFO info{};
  // The caller's 8-byte buffer is used as given, so a 33-byte write has to pass through it several
  // times.
  info.pchBuffer = mine;
  info.cchBuffer = sizeof mine;
  HMMIO h = mmioOpen("C:\\snd\\TAKE.wav", &info, MMIO_CREATE | MMIO_READWRITE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(mmioWrite(h, "new bytes, longer than the buffer", 33), 33);
  // The write is larger than the buffer, yet none of it reaches the old file before close.
  EXPECT_EQ(Get("take.wav"), "previous take");
  MMIOINFO io;
  ASSERT_EQ(mmioGetInfo(h, &io, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(io.pchBuffer, mine);
  MMIOINFO wrong = io;
  // One byte past the buffer's end is rejected.
  wrong.pchNext = io.pchBuffer + io.cchBuffer + 1;
  EXPECT_EQ(mmioSetInfo(h, &wrong, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(mmioSeek(h, 4, SEEK_SET), 4);
  EXPECT_EQ(mmioWrite(h, "BYTES", 5), 5);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_SET), 0);
  char back[40] = {};
  // Reading back sees the overwrite at offset 4 before anything is on disk.
  EXPECT_EQ(mmioRead(h, back, sizeof back), 33);
  EXPECT_STREQ(back, "new BYTES, longer than the buffer");
  ASSERT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(Get("take.wav"), "new BYTES, longer than the buffer");

  // Unbuffered: no direct buffer access.
  h = mmioOpen("C:\\snd\\take.wav", nullptr, MMIO_READ);
  ASSERT_NE(h, nullptr);
  // A handle without a buffer has no buffer to advance.
  EXPECT_EQ(mmioAdvance(h, nullptr, MMIO_READ), MMRESULT(MMIOERR_UNBUFFERED));
  mmioClose(h, 0);
}

TEST_F(MmioTest, ReadingThroughTheBufferEndsAtTheEndOfTheFile) {
  const std::string bytes = "abcdefghijklmnopqrstuvwxyz";
  Put("read.raw", bytes);
  MMIOINFO info{};
  // With 5-byte refills, the 26 letters take six advances, and a seventh comes back empty.
  info.cchBuffer = 5;
  HMMIO h = mmioOpen("C:\\snd\\read.raw", &info, MMIO_READ | MMIO_ALLOCBUF);
  ASSERT_NE(h, nullptr);
  MMIOINFO io;
  ASSERT_EQ(mmioGetInfo(h, &io, 0), MMSYSERR_NOERROR);
  std::string got;
  for (;;) {
    if (io.pchNext == io.pchEndRead) {
      ASSERT_EQ(mmioAdvance(h, &io, MMIO_READ), MMSYSERR_NOERROR);
      // An advance that returns an empty buffer means the end of the file.
      if (io.pchNext == io.pchEndRead) break;
    }
    got += *io.pchNext++;
  }
  EXPECT_EQ(got, bytes);
  ASSERT_EQ(mmioSetInfo(h, &io, 0), MMSYSERR_NOERROR);
  // After mmioSetInfo, the handle's position is where the direct reads stopped.
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 26);
  io.dwFlags |= MMIO_DIRTY;
  EXPECT_EQ(mmioSetInfo(h, &io, 0), MMSYSERR_INVALPARAM) << "dirty on a file opened for reading";
  mmioClose(h, 0);
}
