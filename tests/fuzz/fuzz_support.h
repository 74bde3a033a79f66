// Shared by the reader fuzz targets and their corpus replay tests: a private data folder,
// input written to a data file there, and the replay of a corpus folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/errorbox.h"
#include "platform/paths.h"
#include "tests/support/scratch_folder.h"

namespace fuzz {

// Keeps the reads from being optimised away.
inline volatile unsigned g_readerSink = 0;

// A broken promise is a finding.
inline void Expect(bool condition) {
  if (!condition) std::abort();
}

using testing_support::ScratchFolder;

// Writes the bytes to a data path ("gfx\\palette\\fuzz.act") of the working folder.
inline void WriteDataFile(const std::string& dataPath, const std::uint8_t* data, std::size_t size) {
  std::string path = dataPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (size > 0) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  platform::ForgetPathCache();
}

// For the fuzz targets: the process runs in a scratch folder of its own (so the corpus and
// artifact paths given to it must be absolute) and every box is answered Ignore unseen.
inline void StartFuzzProcess(const char* name) {
  // Removed when the process ends normally.
  static const ScratchFolder folder(std::string("vrek_fuzz_") + name);
  // Names that a hostile input may give and that are no data files: a device behind a
  // symbolic link, and a folder.
  std::error_code ignored;
  std::filesystem::create_symlink("/dev/zero", "zero", ignored);
  std::filesystem::create_directories("folder", ignored);
  platform::SetBoxRecorder(
      [](const std::string&, const std::string&) { return platform::BoxAnswer::Ignore; });
}

// Every regular file of a corpus folder through the entry; answers how many there were.
inline int ReplayCorpus(const std::filesystem::path& folder,
                        const std::function<void(const std::uint8_t*, std::size_t)>& entry) {
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::directory_iterator(folder))
    if (item.is_regular_file()) files.push_back(item.path());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    entry(bytes.data(), bytes.size());
  }
  return static_cast<int>(files.size());
}

}  // namespace fuzz
