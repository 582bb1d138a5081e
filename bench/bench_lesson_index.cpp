// The lesson index through the owner check of a lesson's open and save: an
// index of a teacher's lesson and 20,000 more (a megabyte of Chinese names;
// only a crafted index is that large, a school's holds hundreds) read from
// its file as the open reads it and looked through for the lesson of a
// teacher of a list of 40. Against two floors measured in the same run:
// - reading the file into memory, the least any reader does (goal: within
//   500 times, some tens of milliseconds for the megabyte that reads in a
//   tenth of one; looking each section up by a walk through the file took
//   seconds, 100,000 times the read);
// - the same check over an index of 5,000 lessons, four times over: the
//   check grows with the index, not with its square (goal: within 1.5
//   times).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "board/lesson_keys.h"
#include "platform/fs/files.h"
#include "platform/fs/ini_text.h"

namespace {

// The temporary folder of the indexes; main removes it.
std::string temporaryFolder;

// An index of teacher A's volume 1 lesson 5 and `lessons` lessons of
// others, each with its owner and a key older programs do not know, as a
// Windows path.
std::string IndexFile(int lessons) {
  if (temporaryFolder.empty()) {
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_lesson_index.XXXXXX";
    if (!mkdtemp(dir.data())) abort();
    temporaryFolder = dir;
  }
  const std::string name = temporaryFolder + "/datb" + std::to_string(lessons) + ".sec";
  std::string index = "[A15]\r\npag=2\r\nowner=A\r\n";
  for (int i = 0; i < lessons; ++i) {
    const std::string teacher = "张老师" + std::to_string(i);
    index += "[" + teacher + "11]\r\npag=3\r\nowner=" + teacher + "\r\nnote=课程\r\n";
  }
  if (!WriteWholeFile(name, index)) abort();
  return name;
}

// The list of the manager: 40 teachers, every other one with a password,
// and A.
std::vector<KnownTeacher> Listed() {
  std::vector<KnownTeacher> listed{{"A", false}};
  for (int i = 0; i < 40; ++i) listed.push_back({"王老师" + std::to_string(i), i % 2 == 0});
  return listed;
}

void BM_ReadIndex(benchmark::State& state) {
  const std::string file = IndexFile(int(state.range(0)));
  for (auto _ : state) {
    std::optional<std::string> bytes = ReadWholeFile(file, kMaxTextFileBytes);
    if (!bytes) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_OwnerCheck(benchmark::State& state) {
  const std::string file = IndexFile(int(state.range(0)));
  const std::vector<KnownTeacher> listed = Listed();
  for (auto _ : state) {
    const IniText index(ReadWholeFile(file, kMaxTextFileBytes).value_or(std::string()));
    if (OthersLesson(index, "A", listed, "A15", 2)) state.SkipWithError("refused");
  }
}

BENCHMARK(BM_ReadIndex)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_OwnerCheck)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args = bench::Interleaved(argc, argv);
  const int code =
      bench::RunWithRatios(int(args.size()) - 1, args.data(),
                           {{"owner check, 20,000 lessons / reading the file", "BM_OwnerCheck/20000",
                             {"BM_ReadIndex/20000"}, 500},
                            {"owner check, 20,000 lessons / 4 x 5,000 lessons", "BM_OwnerCheck/20000",
                             {"BM_OwnerCheck/5000", "BM_OwnerCheck/5000", "BM_OwnerCheck/5000", "BM_OwnerCheck/5000"},
                             1.5}});
  if (!temporaryFolder.empty()) std::filesystem::remove_all(temporaryFolder);
  return code;
}
