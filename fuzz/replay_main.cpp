// Runs a fuzz target once over every file of the given folders (its seed
// corpus), so the targets are exercised by ctest under any compiler. The
// options libFuzzer has for the limits of one input are taken too, so that
// an input that hangs or swells fails here as it would there:
//   -timeout=S       no input may take more than S seconds;
//   -rss_limit_mb=M  the program may not grow beyond M MB.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The input running, for the alarm's message.
char running[4096];

void TimedOut(int) {
  static const char kText[] = "input takes too long: ";
  (void)!write(2, kText, sizeof kText - 1);
  (void)!write(2, running, strlen(running));
  (void)!write(2, "\n", 1);
  _exit(1);
}

long PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned seconds = 0;
  long megabytes = 0;
  int files = 0;
  signal(SIGALRM, TimedOut);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-timeout=", 0) == 0) {
      seconds = unsigned(std::stoul(arg.substr(9)));
      continue;
    }
    if (arg.rfind("-rss_limit_mb=", 0) == 0) {
      megabytes = std::stol(arg.substr(14));
      continue;
    }
    for (const auto& entry : std::filesystem::directory_iterator(arg)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      snprintf(running, sizeof running, "%s", entry.path().c_str());
      alarm(seconds);
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      alarm(0);
      if (megabytes > 0 && PeakMegabytes() > megabytes) {
        fprintf(stderr, "input takes too much memory (%ld MB): %s\n", PeakMegabytes(), running);
        return 1;
      }
      ++files;
    }
  }
  printf("%d inputs\n", files);
  return files > 0 ? 0 : 1;
}
