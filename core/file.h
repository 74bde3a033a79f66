// Files: binary reading and writing with error reporting, semicolon tables, and whole-file
// replacement through a temporary file.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Set by every failure of any CFile; cleared only by the code that tests it.
extern bool g_FileErrorFlag;

// A file opened for binary reading (or in a mode the caller gives). Any failure marks the
// object failed and sets g_FileErrorFlag; while failed, reads, writes and Tell do nothing
// and answer failure.
class CFile {
 public:
  // Opens for binary reading, as Open.
  explicit CFile(std::string_view path);
  // Opens with a C mode ("rb", "wb", "w"...). The size is -1 when the open fails.
  CFile(std::string_view path, const char* mode);
  // Closes the stream, then lets one pending window message through.
  virtual ~CFile();

  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens the path for binary reading. Answers the failed flag: TRUE WHEN THE OPEN FAILED.
  bool Open(std::string_view path);

  bool Read(void* buffer, std::size_t n);
  bool ReadItems(void* buffer, std::size_t itemSize, std::size_t count);
  bool Write(const void* buffer, std::size_t n);
  bool SeekSet(long offset);
  bool SeekCur(long offset);
  bool SeekEnd(long offset);
  // The current position, or -1.
  int Tell();
  // Flushes and closes the stream. False when the object has failed, now (written data
  // could not be stored) or before.
  bool Close();

  bool IsOpen() const { return stream_ != nullptr; }
  bool Failed() const { return failed_; }
  // The size learned at opening: 0 after a failed Open, -1 after a failed open with a mode.
  int Size() const { return size_; }
  const std::string& Path() const { return path_; }
  // The last error message (empty when none).
  const std::string& Message() const { return message_; }
  std::FILE* Stream() const { return stream_; }

 private:
  void OpenWithMode(std::string_view path, const char* mode, int sizeOnFailure);
  void Fail(std::string message);
  bool Seek(long offset, int whence);

  std::string path_;
  std::FILE* stream_ = nullptr;
  std::string message_;
  int size_ = 0;
  bool failed_ = true;
};

// A reader of semicolon-separated tables in a text file. A cell ends at ";" or a line
// feed (a carriage return just before the line feed is dropped); the terminator is
// consumed and not part of the cell. A missing file is reported once and reads as empty.
class CCsvFile {
 public:
  explicit CCsvFile(std::string_view path);
  virtual ~CCsvFile();

  CCsvFile(const CCsvFile&) = delete;
  CCsvFile& operator=(const CCsvFile&) = delete;

  bool IsOpen() const { return stream_ != nullptr; }

  // Reads one cell into the buffer (at most size - 1 characters kept, the rest of the cell
  // skipped) and terminates it. True when the cell ended at ";" or a line feed, false when
  // the file ended first (the buffer then holds what was read).
  bool ReadCell(char* buffer, std::size_t size);
  // The same into a text of at most maxLength characters.
  bool ReadCell(std::string& out, std::size_t maxLength);
  // Reads one cell of up to 999 characters as a decimal integer: leading blanks, one sign,
  // digits up to the first other character, 0 when there are none; beyond the int range it
  // saturates (DataTextToInt). False when no cell is left, leaving the value unchanged; a
  // last cell without a line feed still counts.
  bool ReadInt(int& out);
  // The same as a decimal number (DataTextToDouble; beyond the double range +-HUGE_VAL).
  bool ReadDouble(double& out);
  // False when the file ends first.
  bool SkipCells(int n);
  // Skips to just past the n-th line feed; false when the file ends first.
  bool SkipLines(int n);
  // Counts the line feeds of the whole file and goes back to its start.
  int CountLines();

 private:
  // Reads one cell; `keep` receives each kept character. True when a terminator ended it.
  template <typename Keep>
  bool ReadCellWith(Keep&& keep);
  // Reads a cell for the number readers: true when it ended at a terminator or holds text.
  bool ReadNumberCell(char* buffer, std::size_t size);

  std::FILE* stream_ = nullptr;
};

// Writes a whole file through a temporary file of its own in the same folder
// (platform::UniqueTemporaryName), which is written, stored on the disk (fsync), closed and
// renamed over the old file, after which the folder is stored as well; so an interrupted
// write leaves the previous file intact, and two writers never share a temporary file. Open
// and write failures are reported by CFile. True when the file was replaced.
bool ReplaceDataFile(std::string_view path, const void* data, std::size_t size);

// The rename used by ReplaceDataFile and the saved-game writer (platform::RenameDataFile
// unless replaced; tests substitute a failing one). Passing null restores the default.
using RenameFunction = bool (*)(std::string_view from, std::string_view to);
void SetReplaceRenameFunction(RenameFunction rename);
// Renames through the function above.
bool RenameReplacement(std::string_view from, std::string_view to);
