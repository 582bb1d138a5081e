// Other processes as the clean-up of left-behind files meets them: one that
// has ended, and one that runs and holds (as their maker) the files it was
// given, or none, as any program that now has the id of a killed one; and
// a killed program's files as they are once its id is another's.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace proctest {

// The id of a process that has ended.
inline pid_t DeadPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A running process that made the files `files(its pid)` names (Linux
// paths) and keeps them locked, as a program of the system keeps the
// temporary files and journals it is busy with, until it is dropped.
class OtherProcess {
 public:
  explicit OtherProcess(std::function<std::vector<std::string>(pid_t)> files = {}) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      if (files)
        for (const std::string& path : files(getpid())) {
          const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
          if (fd < 0 || write(fd, "held", 4) != 4 || flock(fd, LOCK_EX) != 0) _exit(1);
        }
      if (write(ready[1], "r", 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char c;
    ok_ = pid_ > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  ~OtherProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  // False when the process could not be made or could not make its files.
  bool Ready() const { return ok_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

// What a restart of the machine makes of the files a killed program left
// in `folder` (ending in '/'): its id given to another program. Their names
// and a journal's content carry the other id; they stay the same files.
inline void GiveIdTo(const std::string& folder, pid_t from, pid_t to) {
  const std::string was = ".quarvel-" + std::to_string(from) + "-", now = ".quarvel-" + std::to_string(to) + "-";
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
  }
  for (const std::string& name : names) {
    if (name.rfind(was, 0) != 0) continue;
    const std::string renamed = folder + now + name.substr(was.size());
    if (rename((folder + name).c_str(), renamed.c_str()) != 0 || name.find(".journal") == std::string::npos) continue;
    std::ifstream in(renamed, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    for (size_t at; (at = bytes.find(was)) != std::string::npos;) bytes.replace(at, was.size(), now);
    std::ofstream(renamed, std::ios::binary) << bytes;
  }
}

}  // namespace proctest
