/*
 * Converts GBK Windows paths to UTF-8 Linux paths. ToLinux turns single-byte backslashes into
 * slashes and maps a drive letter under DrivesRoot. It converts the path to UTF-8, then walks it
 * component by component, taking a case-insensitive match from MatchInFolder where the exact name
 * is missing. DrivesRoot reads the environment on each call and, under a mutex, creates the root
 * and drive C once per distinct root. ToWindows reverses the mapping for paths under the root,
 * whether spelt as given or in canonical form, and otherwise only re-encodes.
 */
#include "platform/fs/path.h"

#include "platform/text/gbk.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace winpath {
namespace {

std::string HomeFolder() {
  // HOME first, then the password entry, then the current folder.
  if (const char* home = getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

// An empty folder leaves the name relative, and a folder already ending in '/' gets no second one.
std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + '/' + std::string(name);
}

// The entry of `folder` whose name is `name` as Windows matches names
// (gbk.h); of several, the first in byte order, so the choice does not
// depend on the listing.
std::optional<std::string> MatchInFolder(const std::string& folder, const std::string& name) {
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return std::nullopt;
  const std::u32string wanted = gbk::NameKeyUtf8(name);
  std::optional<std::string> best;
  while (const dirent* e = readdir(d)) {
    if (gbk::NameKeyUtf8(e->d_name) != wanted) continue;
    // The smallest name in byte order wins: of "Abc" and "aBC", "Abc" is chosen because 'A' sorts
    // before 'a'.
    if (!best || *best > e->d_name) best = e->d_name;
  }
  closedir(d);
  return best;
}

std::vector<std::string_view> Components(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string_view::npos) j = s.size();
    // Empty components from leading, trailing or repeated slashes are skipped: "/a//b/" gives a
    // and b.
    if (j > i) parts.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string DrivesRoot() {
  std::string root;
  if (const char* d = getenv("QUARVEL_DRIVES"); d && *d) {
    root = d;
  } else if (const char* x = getenv("XDG_DATA_HOME"); x && *x) {
    root = std::string(x) + "/quarvel/drives";
  } else {
    root = HomeFolder() + "/.local/share/quarvel/drives";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();

  // Created once per root; a failure shows later as a missing drive.
  static std::mutex m;
  static std::string made;
  std::lock_guard<std::mutex> lock(m);
  // made records the last root created, so a changed environment creates the new root; after a
  // failure made stays unchanged and the next call tries again.
  if (made != root) {
    std::error_code ec;
    std::filesystem::create_directories(root + "/C", ec);
    if (!ec) made = root;
  }
  return root;
}

std::string ToLinux(std::string_view path, Last last) {
  // The path ends at its first zero byte.
  path = path.substr(0, path.find('\0'));
  // Only a single-byte '\' separates: GBK trail bytes include 0x5C.
  std::string s;
  s.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    size_t n = gbk::CharLength(path.substr(i));
    if (n == 1 && path[i] == '\\')
      s += '/';
    else
      s.append(path.substr(i, n));
    i += n;
  }

  std::string out;
  std::string_view rest = s;
  if (s.size() >= 2 && IsDriveLetter(s[0]) && s[1] == ':') {
    // Clearing bit 0x20 upper-cases an ASCII letter, so 'e' becomes 'E'.
    out = DrivesRoot() + '/' + char(s[0] & ~0x20);
    rest.remove_prefix(2);
  } else if (!s.empty() && s[0] == '/') {
    out = "/";
  }

  const std::string utf8 = gbk::ToUtf8(rest);
  const std::vector<std::string_view> parts = Components(utf8);
  bool resolving = true;  // false once a folder on the way does not exist
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string next = Join(out, parts[i]);
    // "." and ".." are never matched, and the last component is matched only with kMatch.
    const bool matchable = parts[i] != "." && parts[i] != ".." &&
                           (i + 1 < parts.size() || last == Last::kMatch);
    struct stat st;
    // Once a component is missing and has no match, or lstat fails for a reason other than ENOENT,
    // the rest is joined as given without further lookups.
    if (resolving && lstat(next.c_str(), &st) != 0) {
      std::optional<std::string> found;
      if (errno == ENOENT && matchable) found = MatchInFolder(out, std::string(parts[i]));
      if (found)
        next = Join(out, *found);
      else
        resolving = false;
    }
    out = std::move(next);
  }
  // A trailing separator of the input is kept.
  if (!utf8.empty() && utf8.back() == '/' && !out.empty() && out.back() != '/') out += '/';
  return out;
}

std::string ToLinuxFolder(std::string_view folder) {
  std::string f = ToLinux(folder);
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

std::string FromLinux(std::string_view linuxPath) { return gbk::FromUtf8(linuxPath); }

std::string ToWindows(std::string_view linuxPath) {
  const std::string root = DrivesRoot();
  std::error_code ec;
  // The canonical form of the root is also tried, so a path reached through resolved symbolic
  // links still maps back to a drive.
  const std::string real = std::filesystem::weakly_canonical(root, ec).string();
  for (const std::string& r : {root, real}) {
    if (r.empty() || linuxPath.size() < r.size() + 2 || linuxPath.substr(0, r.size()) != r || linuxPath[r.size()] != '/')
      continue;
    const char letter = linuxPath[r.size() + 1];
    const std::string_view rest = linuxPath.substr(r.size() + 2);
    // Only an upper-case letter followed by '/' or by nothing counts as a drive, matching the
    // letters ToLinux creates.
    if (letter < 'A' || letter > 'Z' || (!rest.empty() && rest[0] != '/')) continue;
    // UTF-8 has no '/' inside a character: each one separates.
    std::string out{letter, ':', '\\'};
    for (char c : rest)
      if (c != '/')
        out += c;
      else if (out.back() != '\\')
        out += '\\';
    return gbk::FromUtf8(out);
  }
  return FromLinux(linuxPath);
}

}  // namespace winpath
