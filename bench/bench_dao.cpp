// Unscrambling a 64 MiB file through CMerroDao::On_JieMi_File against a plain
// read of the same file into a fresh buffer of its size, every page of which
// is then touched once: the buffer a caller of On_JieMi_File gets is fresh
// memory written from the program, and the first touch of each new page
// costs far more than the unscrambling itself. Goal: the unscrambling read
// keeps at least 0.9 of the plain read's throughput. On_JieMi_File asks for
// huge pages for its large buffers; the same plain read into a buffer on
// huge pages is shown beside it, without a goal, as the cost of the
// unscrambling alone.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "merrobase/dao.h"

namespace {

const long kSize = 64L << 20;

// The temporary folder of the scrambled file; main removes it.
std::string temporaryFolder;

// The scrambled file, made once in a temporary folder.
const std::string& ScrambledFile() {
  static std::string name = [] {
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_dao.XXXXXX";
    if (!mkdtemp(dir.data())) abort();
    std::string file = dir + "/data.dat";
    std::vector<unsigned char> bytes(size_t(kSize - 6));
    std::mt19937 gen(7);
    for (auto& b : bytes) b = (unsigned char)gen();
    CFile out(file.c_str(), CFile::modeCreate | CFile::modeWrite);
    out.Write(bytes.data(), UINT(bytes.size()));
    out.Close();
    CMerroDao dao;
    dao.m_nSleep = 0;
    temporaryFolder = dir;
    if (dao.On_JiaMi_File(file.c_str()) != 1) abort();
    return file;
  }();
  return name;
}

// The plain read into a fresh buffer, on huge pages when `huge` (as
// On_JieMi_File takes its buffers, where the system gives them on request).
void PlainRead(benchmark::State& state, bool huge) {
  const std::string& name = ScrambledFile();
  for (auto _ : state) {
    CFile file(name.c_str(), CFile::modeRead | CFile::shareDenyNone);
    size_t n = size_t(file.GetLength());
    unsigned char* buf = static_cast<unsigned char*>(operator new(n));
    if (huge) {
      const uintptr_t page = 2u << 20, from = (uintptr_t(buf) + page - 1) & ~(page - 1),
                      to = (uintptr_t(buf) + n) & ~(page - 1);
      madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
    if (file.Read(buf, UINT(n)) != n) state.SkipWithError("short read");
    unsigned char seen = 0;
    for (size_t at = 0; at < n; at += 4096) seen ^= buf[at];
    benchmark::DoNotOptimize(seen);
    operator delete(buf);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

void BM_PlainRead(benchmark::State& state) { PlainRead(state, false); }
void BM_PlainReadHugePages(benchmark::State& state) { PlainRead(state, true); }

void BM_JieMiFile(benchmark::State& state) {
  const std::string& name = ScrambledFile();
  for (auto _ : state) {
    CMerroDao dao;
    unsigned char* buf = NULL;
    long len = 0;
    if (dao.On_JieMi_File(name.c_str(), &buf, len) != 1) state.SkipWithError("unscrambling failed");
    benchmark::DoNotOptimize(buf[len / 2]);
    operator delete(buf);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

}  // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadHugePages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JieMiFile)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const int failed = bench::RunWithRatios(argc, argv,
                                          {{"On_JieMi_File against a plain read", "BM_JieMiFile/real_time",
                                            {"BM_PlainRead/real_time"}, 0.9, bench::Ratio::kAtLeast},
                                           {"On_JieMi_File against a plain read on huge pages",
                                            "BM_JieMiFile/real_time", {"BM_PlainReadHugePages/real_time"}, 0,
                                            bench::Ratio::kAtLeast}});
  if (!temporaryFolder.empty()) std::filesystem::remove_all(temporaryFolder);
  return failed;
}
