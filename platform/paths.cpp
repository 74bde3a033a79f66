#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

namespace platform {
namespace {

std::mutex g_cacheMutex;
// Folder (as resolved) -> its entries.
std::map<std::string, std::vector<std::string>> g_dirCache;

bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

const std::vector<std::string>& ScanFolder(const std::string& folder) {
  auto it = g_dirCache.find(folder);
  if (it != g_dirCache.end()) return it->second;
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return g_dirCache.emplace(folder, std::move(names)).first->second;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder == "/") return "/" + name;
  return folder + "/" + name;
}

std::string ParentOf(const std::string& resolved) {
  auto slash = resolved.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return resolved.substr(0, slash);
}

void ForgetFolderOf(const std::string& resolved) {
  std::lock_guard lock(g_cacheMutex);
  g_dirCache.erase(ParentOf(resolved));
}

}  // namespace

std::string ResolveDataPath(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  std::string out;
  std::size_t pos = 0;
  if (!p.empty() && p[0] == '/') {
    out = "/";
    pos = 1;
  }
  std::lock_guard lock(g_cacheMutex);
  while (pos <= p.size()) {
    std::size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string comp = p.substr(pos, next - pos);
    pos = next + 1;
    if (comp.empty() || comp == ".") {
      if (next == p.size()) break;
      continue;
    }
    std::string exact = Join(out == "/" ? "/" : out, comp);
    if (comp == ".." || Exists(exact)) {
      out = exact;
    } else {
      std::string found;
      for (const auto& n : ScanFolder(out)) {
        if (IEquals(n, comp)) {
          found = n;
          break;
        }
      }
      out = Join(out, found.empty() ? comp : found);
    }
    if (next == p.size()) break;
  }
  return out;
}

std::FILE* OpenDataFile(std::string_view path, const char* mode) {
  std::string resolved = ResolveDataPath(path);
  bool writing = mode && (std::string_view(mode).find_first_of("wa+") != std::string_view::npos);
  bool existed = writing && Exists(resolved);
  std::FILE* f = std::fopen(resolved.c_str(), mode);
  if (f && writing && !existed) ForgetFolderOf(resolved);
  return f;
}

bool DataFileExists(std::string_view path) {
  struct stat st;
  return ::stat(ResolveDataPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveDataFile(std::string_view path) {
  std::string resolved = ResolveDataPath(path);
  bool ok = ::unlink(resolved.c_str()) == 0;
  if (ok) ForgetFolderOf(resolved);
  return ok;
}

bool RenameDataFile(std::string_view from, std::string_view to) {
  std::string a = ResolveDataPath(from);
  std::string b = ResolveDataPath(to);
  bool ok = std::rename(a.c_str(), b.c_str()) == 0;
  if (ok) {
    ForgetFolderOf(a);
    ForgetFolderOf(b);
  }
  return ok;
}

bool MakeDataDir(std::string_view path) {
  std::string resolved = ResolveDataPath(path);
  bool ok = ::mkdir(resolved.c_str(), 0777) == 0;
  if (ok) ForgetFolderOf(resolved);
  return ok;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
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
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ListDataFiles(std::string_view folder, std::string_view pattern) {
  std::string resolved = ResolveDataPath(folder);
  std::vector<std::string> out;
  if (DIR* d = ::opendir(resolved.empty() ? "." : resolved.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      struct stat st;
      if (::stat(Join(resolved, n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (WildcardMatch(pattern, n)) out.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void ForgetPathCache() {
  std::lock_guard lock(g_cacheMutex);
  g_dirCache.clear();
}

}  // namespace platform
