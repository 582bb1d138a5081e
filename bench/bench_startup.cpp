// Start-up: Quarvel from its start to a visible toolbar, beside OpenBoard
// (Debian's openboard, installed by scripts/install-bench-deps) from its
// start to its first window, both on the same X server. Each start is timed
// from the fork to the X server's MapNotify of the program's first
// top-level window; the resident memory is the program's and its child
// processes', taken two seconds after that window showed.
// The two programs start by turns, eleven times each. Goals: Quarvel's
// median start within 0.6 of OpenBoard's and its memory within 0.5.
//
// Started without QUARVEL_BENCH_SCREEN, the program runs itself under
// scripts/test-env with an Xvfb of its own (a fresh home folder, so both
// programs start as on a new account; one start each comes first, untimed).
#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/screens.h"

namespace {

constexpr const char* kScreen = "1024x768";
constexpr std::chrono::seconds kSettle(2);

// The pid an X client gave its window (_NET_WM_PID), 0 when none.
long WindowPid(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format, &n,
                         &after, &data) == Success &&
      data && n == 1 && format == 32)
    pid = long(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

long RssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return atol(line.c_str() + 6);
  return 0;
}

// The process and all its descendants.
std::set<pid_t> Tree(pid_t root) {
  std::set<pid_t> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    DIR* proc = opendir("/proc");
    while (dirent* e = proc ? readdir(proc) : nullptr) {
      const pid_t pid = atoi(e->d_name);
      if (pid <= 0 || tree.count(pid)) continue;
      std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
      std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const size_t close = all.rfind(')');
      if (close == std::string::npos) continue;
      char state;
      int ppid = 0;
      if (sscanf(all.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && tree.count(ppid)) {
        tree.insert(pid);
        grew = true;
      }
    }
    if (proc) closedir(proc);
  }
  return tree;
}

struct Start {
  bool shown = false;
  double seconds = 0;
  double rssMiB = 0;
};

// Starts the program in a process group of its own, waits for its first
// window, measures, and ends the group.
Start Run(const std::vector<std::string>& argv, const std::string& dir) {
  Start result;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return result;
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO), dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  setpgid(pid, pid);
  const auto deadline = begin + std::chrono::seconds(60);
  while (!result.shown && std::chrono::steady_clock::now() < deadline) {
    if (!XPending(d)) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 100);
      if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // it ended without a window
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != MapNotify || e.xmap.event != DefaultRootWindow(d)) continue;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, e.xmap.window, &a) || a.width <= 10 || a.height <= 10) continue;
    if (WindowPid(d, e.xmap.window) != pid) continue;
    result.shown = true;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  XCloseDisplay(d);
  if (result.shown) {
    std::this_thread::sleep_for(kSettle);
    long kib = 0;
    for (pid_t p : Tree(pid)) kib += RssKiB(p);
    result.rssMiB = double(kib) / 1024.0;
  }
  kill(-pid, SIGTERM);
  for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) != pid; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return result;
}

// Quarvel ($QUARVEL_BENCH_BIN names another program folder to measure,
// another build to compare) and OpenBoard.
struct Program {
  std::vector<std::string> argv;
  std::string dir;
};

Program Quarvel() {
  const char* other = getenv("QUARVEL_BENCH_BIN");
  const std::string folder = other && *other ? other : QUARVEL_BIN_DIR;
  return {{folder + "/quarvel"}, folder};
}

Program OpenBoard() {
  const char* home = getenv("HOME");
  return {{"/usr/bin/OpenBoard"}, home ? home : "/tmp"};
}

// Each iteration starts Quarvel and then OpenBoard, so that the machine's
// load, which drifts over a run, weighs on both alike; the iteration's time
// is the pair's. Counters: each program's median start (seconds) and
// memory.
void BM_StartUpPairs(benchmark::State& state) {
  const Program programs[] = {Quarvel(), OpenBoard()};
  for (const Program& p : programs) {
    if (access(p.argv[0].c_str(), X_OK) != 0) {
      state.SkipWithError((p.argv[0] + " is not there (scripts/install-bench-deps installs OpenBoard)").c_str());
      return;
    }
    if (!Run(p.argv, p.dir).shown) {  // first start on a new account: not timed
      state.SkipWithError("no window came up");
      return;
    }
  }
  std::vector<double> seconds[2], rss[2];
  for (auto _ : state) {
    double pair = 0;
    for (int k = 0; k < 2; ++k) {
      const Start s = Run(programs[k].argv, programs[k].dir);
      if (!s.shown) {
        state.SkipWithError("no window came up");
        return;
      }
      seconds[k].push_back(s.seconds);
      rss[k].push_back(s.rssMiB);
      pair += s.seconds;
    }
    state.SetIterationTime(pair);
  }
  state.counters["quarvel_s"] = bench::Median(seconds[0]);
  state.counters["openboard_s"] = bench::Median(seconds[1]);
  state.counters["quarvel_rss_MiB"] = bench::Median(rss[0]);
  state.counters["openboard_rss_MiB"] = bench::Median(rss[1]);
}

BENCHMARK(BM_StartUpPairs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

}  // namespace

int main(int argc, char** argv) {
  const std::string pairs = std::string("BM_StartUpPairs/iterations:11/manual_time@") + kScreen;
  return bench::RunOnScreens(argc, argv, {kScreen}, QUARVEL_TEST_ENV,
                             {{"Quarvel toolbar / OpenBoard first window", pairs + "#quarvel_s", {pairs + "#openboard_s"}, 0.6},
                              {"Quarvel memory / OpenBoard memory", pairs + "#quarvel_rss_MiB",
                               {pairs + "#openboard_rss_MiB"}, 0.5}});
}
