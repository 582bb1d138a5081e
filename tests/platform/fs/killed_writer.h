// A real process writing files as the system's programs do
// (fs_rewrite_probe, built beside the tests), killed or stopped by strace on
// entering a chosen system call: the files as a kill at that very step
// leaves them, or as a program busy at that step has them (stopped there,
// holding what it holds).
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace linktest {

inline bool HaveStrace() { return system("strace -V >/dev/null 2>&1") == 0; }

inline std::vector<std::string> StraceProbe(const std::string& call, int when, const std::string& signal,
                                            const std::vector<std::string>& args) {
  const std::string probe =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fs_rewrite_probe").string();
  std::vector<std::string> argv = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                                   "-e", "inject=" + call + ":signal=" + signal + ":when=" + std::to_string(when),
                                   probe};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// strace running the probe with `args`; its process id.
inline pid_t StartProbe(const std::string& call, int when, const std::string& signal,
                        const std::vector<std::string>& args) {
  const std::vector<std::string> argv = StraceProbe(call, when, signal, args);
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> p;
    for (const std::string& a : argv) p.push_back(const_cast<char*>(a.c_str()));
    p.push_back(nullptr);
    execvp("strace", p.data());
    _exit(127);
  }
  return pid;
}

// The status of a probe killed with SIGKILL (strace ends as its program).
inline bool WasKilled(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

// The probe killed on entering the `when`-th call of `call`; its exit
// status as system() gives it (strace ends as its program did).
inline int KilledAt(const std::string& call, int when, const std::vector<std::string>& args) {
  const pid_t strace = StartProbe(call, when, "SIGKILL", args);
  int status = -1;
  waitpid(strace, &status, 0);
  return status;
}

// The probe writing the content of `source` into `target`.
inline int KilledAt(const std::string& call, int when, const std::string& target, const std::string& source) {
  return KilledAt(call, when, std::vector<std::string>{target, source});
}

}  // namespace linktest
