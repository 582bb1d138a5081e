// Writes files as the system's programs do; exits with 0 when that worked.
//   fs_rewrite_probe <target> <source>: the content of the file `source`
//     written into the file `target`;
//   fs_rewrite_probe --batch <folder> <name>=<source>... -<name>...: the
//     folder's files replaced together as a lesson save does, each by the
//     content of its source, and those named with a '-' removed.
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/file_batch.h"
#include "platform/fs/files.h"
#include "platform/fs/plain_file.h"

namespace {

int Batch(int argc, char** argv) {
  const std::string folder = std::string(argv[2]) + "/";
  std::vector<std::unique_ptr<BatchFile>> files;
  FileBatch batch(folder);
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg[0] == '-') {
      batch.Remove(folder + arg.substr(1));
      continue;
    }
    const size_t eq = arg.find('=');
    const std::optional<std::string> data = ReadWholeFile(arg.substr(eq + 1), plainfile::kAnySize);
    files.push_back(std::make_unique<BatchFile>(folder + arg.substr(0, eq)));
    if (!data || !files.back()->Write(data->data(), data->size()) || !files.back()->Finish()) return 1;
    batch.Replace(files.back().get());
  }
  return batch.Commit() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--batch") return Batch(argc, argv);
  if (argc != 3) return 2;
  const std::optional<std::string> data = ReadWholeFile(argv[2], plainfile::kAnySize);
  return data && WriteWholeFile(argv[1], *data) ? 0 : 1;
}
