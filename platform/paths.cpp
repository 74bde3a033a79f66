/*
 * Maps Windows-style game paths onto the disk and does the file work on the result. The file calls
 * go through Resolve, which turns the slashes, refuses paths that leave the data folder unless a
 * person gave them, and then matches one component after another, using folder scans cached under
 * one mutex. A refused path gives no disk name, so the call fails or lists nothing. Calls that
 * add, remove or rename an entry drop the cached scan of its parent folder afterwards. The
 * functions at the end serve whole-file replacement.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

namespace platform {
namespace {

std::mutex g_cacheMutex;
// Folder (as resolved) -> its entries. Under g_cacheMutex, as is g_ownPaths.
std::map<std::string, std::vector<std::string>> g_dirCache;
// Paths a person gave, with '/' for '\'.
std::vector<std::string> g_ownPaths;
std::atomic<unsigned> g_temporaryCount{0};

bool Exists(const std::string& p) {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing still counts as an existing
  // name.
  return ::lstat(p.c_str(), &st) == 0;
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string WithSlashes(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

std::vector<std::string> ReadFolder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  // readdir gives no fixed order. Sorting makes the choice stable when names differ only in case:
  // of "Readme" and "readme", "Readme" is found first.
  std::sort(names.begin(), names.end());
  return names;
}

std::string FindIn(const std::vector<std::string>& names, std::string_view name) {
  for (const auto& n : names)
    if (IEquals(n, name)) return n;
  return {};
}

// The entry of the folder that matches the name case-insensitively, or empty. A cached scan
// that does not hold the name is scanned again once: the entry may have been made since.
std::string FindInFolder(const std::string& folder, std::string_view name) {
  auto it = g_dirCache.find(folder);
  if (it != g_dirCache.end()) {
    if (std::string found = FindIn(it->second, name); !found.empty()) return found;
    g_dirCache.erase(it);
  }
  // An unreadable or missing folder is cached as an empty list. A name that is not there costs a
  // new scan at each lookup.
  it = g_dirCache.emplace(folder, ReadFolder(folder)).first;
  return FindIn(it->second, name);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder == "/") return "/" + name;
  return folder + "/" + name;
}

// Gives the folder as Resolve spells it for a cache key: "gfx/a.bmp" gives "gfx", "a.bmp" gives ""
// (the working directory) and "/a" gives "/".
std::string ParentOf(const std::string& resolved) {
  auto slash = resolved.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return resolved.substr(0, slash);
}

void ForgetFolderOf(const std::string& resolved) {
  // Takes the mutex itself, so call it only after Resolve has returned; the mutex is not
  // recursive.
  std::lock_guard lock(g_cacheMutex);
  g_dirCache.erase(ParentOf(resolved));
}

// Under g_cacheMutex.
bool IsOwnPath(const std::string& p) {
  for (const std::string& own : g_ownPaths) {
    // The path must start with the own path and have no '/' after it: "/tmp/save" admits
    // "/tmp/save_3.kvg" but not "/tmp/save/a".
    if (p.compare(0, own.size(), own) == 0 && p.find('/', own.size()) == std::string::npos)
      return true;
  }
  return false;
}

// Why a path (with '/') would leave the data folder, or null.
const char* RefusalOf(const std::string& p) {
  if (p.find('\0') != std::string::npos) return "a NUL byte";
  if (!p.empty() && p[0] == '/') return "an absolute path";
  if (p.find(':') != std::string::npos) return "a drive or stream name";
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    // Compares whole components, so "a/../b" is refused while "a..b" passes.
    if (p.compare(start, end - start, "..") == 0) return "a \"..\" component";
    start = end + 1;
  }
  return nullptr;
}

void LogRefusal(std::string_view path, const char* why) {
  // The name may come from another machine: nothing in it reaches the terminal raw.
  std::string shown;
  for (char c : path.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    shown.push_back(u < 0x20 || u == 0x7F ? '?' : c);
  }
  std::fprintf(stderr, "Data path refused, %s leaves the data folder: %s\n", why, shown.c_str());
}

// The path on the disk, or nothing when it is refused.
std::optional<std::string> Resolve(std::string_view path, bool logRefusal) {
  const std::string p = WithSlashes(path);
  // Held for the whole walk, since both the own paths and the folder cache are used.
  std::lock_guard lock(g_cacheMutex);
  if (!IsOwnPath(p)) {
    if (const char* why = RefusalOf(p)) {
      if (logRefusal) LogRefusal(path, why);
      return std::nullopt;
    }
  }
  std::string out;
  std::size_t pos = 0;
  // Only an own path gets here with a leading '/'; others were refused above.
  if (!p.empty() && p[0] == '/') {
    out = "/";
    pos = 1;
  }
  while (pos <= p.size()) {
    std::size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string comp = p.substr(pos, next - pos);
    pos = next + 1;
    // Empty and "." components are dropped: "gfx//./a" becomes "gfx/a".
    if (comp.empty() || comp == ".") {
      if (next == p.size()) break;
      continue;
    }
    std::string exact = Join(out, comp);
    // The exact name saves a folder scan. A ".." can only come from an own path and is kept for
    // the system to follow.
    if (comp == ".." || Exists(exact)) {
      out = exact;
    } else {
      std::string found = FindInFolder(out, comp);
      // With "gfx/arial8.bmp" on the disk, "GFX\Arial8.bmp" first finds "gfx" in the working
      // directory, then "arial8.bmp" in "gfx". A name not found keeps its given case, so a new
      // file can be created under it.
      out = Join(out, found.empty() ? comp : found);
    }
    if (next == p.size()) break;
  }
  if (out.empty()) return std::string(".");
  return out;
}

bool IsWriteMode(const char* mode) {
  // The '+' makes "r+" a write mode too.
  return mode && std::string_view(mode).find_first_of("wa+") != std::string_view::npos;
}

// Regular files only; a device or a pipe is not even opened when the name shows it, and
// O_NONBLOCK keeps one swapped in meanwhile from blocking the open.
std::FILE* OpenRegularFile(const std::string& p, const char* mode) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return nullptr;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENOENT;
    return nullptr;
  }
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Checks the opened file itself, as the name may have come to mean something else since the stat
  // above.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = ENOENT;
    return nullptr;
  }
  // O_NONBLOCK was only for the open; clearing it gives the stream ordinary reads.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, mode ? mode : "r");
  // fdopen takes over the descriptor only when it succeeds.
  if (!f) ::close(fd);
  return f;
}

}  // namespace

std::string ResolveDataPath(std::string_view path) { return Resolve(path, true).value_or(""); }

bool IsRefusedDataPath(std::string_view path) {
  const std::string p = WithSlashes(path);
  std::lock_guard lock(g_cacheMutex);
  return !IsOwnPath(p) && RefusalOf(p) != nullptr;
}

void AllowOwnPath(std::string_view path) {
  // An empty own path would be a prefix of everything and let through every name without a '/'.
  if (path.empty()) return;
  std::lock_guard lock(g_cacheMutex);
  g_ownPaths.push_back(WithSlashes(path));
}

void ForgetOwnPaths() {
  std::lock_guard lock(g_cacheMutex);
  g_ownPaths.clear();
}

std::FILE* OpenDataFile(std::string_view path, const char* mode) {
  const std::optional<std::string> resolved = Resolve(path, true);
  if (!resolved) {
    errno = ENOENT;
    return nullptr;
  }
  if (!IsWriteMode(mode)) return OpenRegularFile(*resolved, mode);
  // Must be asked before fopen, which may create the file. Only a new name makes the cached scan
  // stale.
  const bool existed = Exists(*resolved);
  std::FILE* f = std::fopen(resolved->c_str(), mode);
  if (f && !existed) ForgetFolderOf(*resolved);
  return f;
}

bool DataFileExists(std::string_view path) {
  const std::optional<std::string> resolved = Resolve(path, true);
  struct stat st;
  return resolved && ::stat(resolved->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveDataFile(std::string_view path) {
  const std::optional<std::string> resolved = Resolve(path, true);
  if (!resolved) return false;
  bool ok = ::unlink(resolved->c_str()) == 0;
  if (ok) ForgetFolderOf(*resolved);
  return ok;
}

bool RenameDataFile(std::string_view from, std::string_view to) {
  const std::optional<std::string> a = Resolve(from, true);
  const std::optional<std::string> b = Resolve(to, true);
  if (!a || !b) return false;
  bool ok = std::rename(a->c_str(), b->c_str()) == 0;
  if (ok) {
    // Both folders change: one loses a name and the other gains one.
    ForgetFolderOf(*a);
    ForgetFolderOf(*b);
  }
  return ok;
}

bool MakeDataDir(std::string_view path) {
  const std::optional<std::string> resolved = Resolve(path, true);
  if (!resolved) return false;
  // Makes one level only, and returns false when the folder already exists.
  bool ok = ::mkdir(resolved->c_str(), 0777) == 0;
  if (ok) ForgetFolderOf(*resolved);
  return ok;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Greedy match with one point to go back to: star is the last '*' seen and mark is where the
  // text after it is being tried.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                  std::tolower(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last '*' takes one more character. For "*.kvg" and "a.b.kvg", the first
      // '.' matches but 'b' is not 'k', so the '*' grows until it covers "a.b".
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over other than '*' fails: "a?" does not match "a".
  return p == pattern.size();
}

std::vector<std::string> ListDataFiles(std::string_view folder, std::string_view pattern) {
  const std::optional<std::string> resolved = Resolve(folder, true);
  std::vector<std::string> out;
  if (!resolved) return out;
  if (DIR* d = ::opendir(resolved->c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      struct stat st;
      // The entry name is relative to the folder, so it is joined first. stat follows links, so a
      // link to a regular file is listed, and an entry that has vanished is skipped.
      if (::stat(Join(*resolved, n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (WildcardMatch(pattern, n)) out.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> ListDataFolders(std::string_view folder) {
  const std::optional<std::string> resolved = Resolve(folder, true);
  std::vector<std::string> out;
  if (!resolved) return out;
  if (DIR* d = ::opendir(resolved->c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.empty() || n[0] == '.') continue;
      struct stat st;
      if (::stat(Join(*resolved, n).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      // Looks at the owner's write bit alone, not at whether this process may write there.
      if ((st.st_mode & S_IWUSR) == 0) continue;
      out.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
          return std::tolower(x) < std::tolower(y);
        });
  });
  return out;
}

void ForgetPathCache() {
  std::lock_guard lock(g_cacheMutex);
  g_dirCache.clear();
}

std::string UniqueTemporaryName(std::string_view path) {
  // The process id separates processes and the atomic counter separates calls: in process 1234 the
  // first name for "a.sav" is "a.sav.1234-1.tmp". Only the last component grows, so an own path
  // still covers the result.
  return std::string(path) + "." + std::to_string(::getpid()) + "-" +
         std::to_string(g_temporaryCount.fetch_add(1) + 1) + ".tmp";
}

bool SyncDataStream(std::FILE* stream) {
  // fflush must come first: fsync stores only what the system already has, not bytes still in the
  // stream's buffer.
  if (!stream || std::fflush(stream) != 0) return false;
  return ::fsync(::fileno(stream)) == 0;
}

bool SyncDataFolderOf(std::string_view path) {
  const std::optional<std::string> resolved = Resolve(path, true);
  if (!resolved) return false;
  // Empty for a name directly in the working directory, which is opened as "." below.
  const std::string parent = ParentOf(*resolved);
  const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // A file system that cannot sync a folder (EINVAL) keeps its names by other means.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

}  // namespace platform
