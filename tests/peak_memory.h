// How much resident memory a call took at its peak, from the kernel's own
// count for this process (VmHWM, reset through /proc/self/clear_refs): a
// reader that allocates for what a file only claims shows here, however
// soon it gives the memory back.
#pragma once
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace test {

// kB of a "Vm...:" line of /proc/self/status, -1 when there is none.
inline long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

// The peak resident memory during `call` above what was resident before it,
// in MB; -1 when the kernel cannot reset the peak.
inline long PeakMegabytes(const std::function<void()>& call) {
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5";
  reset.close();
  if (!reset) return -1;
  const long before = StatusKb("VmRSS:");
  call();
  const long peak = StatusKb("VmHWM:");
  return before < 0 || peak < 0 ? -1 : (peak - before) / 1024;
}

// PeakMegabytes of `call`, watched: a call that waits for good (the open of
// a FIFO) or takes memory without end (a read of /dev/zero) cannot be
// stopped from outside it, so once it has run `seconds` or taken
// `megabytes` the test program says what did not end and ends.
inline long GuardedPeakMegabytes(const std::string& what, const std::function<void()>& call, double seconds = 10,
                                 long megabytes = 2048) {
  std::mutex m;
  std::condition_variable ended;
  bool done = false;
  const auto start = std::chrono::steady_clock::now();
  const long before = StatusKb("VmRSS:");
  std::thread guard([&] {
    std::unique_lock<std::mutex> lock(m);
    while (!ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; })) {
      const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const long taken = (StatusKb("VmRSS:") - before) / 1024;
      if (ran > seconds || taken > megabytes) {
        fprintf(stderr, "%s: not ended after %.1f s, %ld MB taken\n", what.c_str(), ran, taken);
        _exit(1);
      }
    }
  });
  const long peak = PeakMegabytes(call);
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  ended.notify_one();
  guard.join();
  return peak;
}

}  // namespace test
