// How much resident memory a call took at its peak, from the kernel's own
// count for this process (VmHWM, reset through /proc/self/clear_refs): a
// reader that allocates for what a file only claims shows here, however
// soon it gives the memory back.
#pragma once
#include <fstream>
#include <functional>
#include <string>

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

}  // namespace test
