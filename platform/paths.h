// Data paths: the game names files in Windows form ("gfx\fonts\arial8.bmp"). They are
// mapped onto the disk relative to the working directory (the game's data folder):
// '\' becomes '/', and each component is found case-insensitively (the exact name first,
// then a cached scan of the folder). Components that do not exist keep the given case.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string ResolveDataPath(std::string_view path);
// fopen of the resolved path; a write mode forgets the folder's cached scan.
std::FILE* OpenDataFile(std::string_view path, const char* mode);
bool DataFileExists(std::string_view path);
bool RemoveDataFile(std::string_view path);
// Renames over an existing target (atomic on one file system).
bool RenameDataFile(std::string_view from, std::string_view to);
bool MakeDataDir(std::string_view path);
// Names (not paths) of the regular files in a folder whose names match a pattern with
// '*' and '?' (case-insensitive), sorted.
std::vector<std::string> ListDataFiles(std::string_view folder, std::string_view pattern);
// Forgets every cached folder scan.
void ForgetPathCache();
// Case-insensitive wildcard match of a name against a pattern with '*' and '?'.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace platform
