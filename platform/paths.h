// Data paths: the game names files in Windows form ("gfx\fonts\arial8.bmp"). They are
// mapped onto the disk relative to the working directory (the game's data folder):
// '\' becomes '/', and each component is found case-insensitively (the exact name first,
// then a cached scan of the folder, scanned again once when it does not hold the name).
// Components that do not exist keep the given case.
//
// Every path comes from a data file, a saved game, a typed name or another machine, so it
// stays inside the data folder: an absolute path, a drive or stream (any ':'), a ".."
// component or a NUL byte is refused with a log line, and the open fails as for a missing
// file. Only a path that a person gave on the command line may lie anywhere (AllowOwnPath).
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path on the disk; "." for the data folder itself (an empty path); empty when the
// path is refused (logged).
std::string ResolveDataPath(std::string_view path);
// True when ResolveDataPath refuses the path (nothing logged).
bool IsRefusedDataPath(std::string_view path);
// A path that a person gave (a command-line option): it, and every name that only
// lengthens its last component ("<path>.kvg", "<path>_3.kvg"), is resolved without the
// confinement. Kept until ForgetOwnPaths.
void AllowOwnPath(std::string_view path);
void ForgetOwnPaths();

// fopen of the resolved path. A reading mode opens regular files only (a folder, a device
// or a pipe fails at once, also behind a symbolic link); a write mode forgets the folder's
// cached scan.
std::FILE* OpenDataFile(std::string_view path, const char* mode);
bool DataFileExists(std::string_view path);
bool RemoveDataFile(std::string_view path);
// Renames over an existing target (atomic on one file system).
bool RenameDataFile(std::string_view from, std::string_view to);
bool MakeDataDir(std::string_view path);
// Names (not paths) of the regular files in a folder whose names match a pattern with
// '*' and '?' (case-insensitive), sorted.
std::vector<std::string> ListDataFiles(std::string_view folder, std::string_view pattern);
// Names of the folders inside a folder that a player may browse into: not hidden (no
// leading "."), writable by their owner; sorted without regard to case.
std::vector<std::string> ListDataFolders(std::string_view folder);
// Forgets every cached folder scan.
void ForgetPathCache();
// Case-insensitive wildcard match of a name against a pattern with '*' and '?'.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// For whole-file replacement: a name beside the path that no other writer uses, in this
// process or another ("<path>.<process>-<n>.tmp"); nothing is made on the disk.
std::string UniqueTemporaryName(std::string_view path);
// Flushes the stream and asks the disk to store what was written; false on failure.
bool SyncDataStream(std::FILE* stream);
// Asks the disk to store the folder that holds the path (a rename or a new name in it);
// false on failure.
bool SyncDataFolderOf(std::string_view path);

}  // namespace platform
