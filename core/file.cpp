/*
 * Wraps C streams for binary files and semicolon tables, and replaces whole files by way of a
 * temporary one. CFile passes its seek, tell, read and write errors through Fail, which keeps the
 * message, marks the object failed, raises the global flag and logs; later reads and writes then
 * refuse at once, so a caller may run several and test once at the end. CCsvFile builds its cell
 * readers on one character loop. ReplaceDataFile uses CFile and depends on its order: write, sync,
 * close, rename, then sync the folder.
 */
#include "core/file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/error.h"
#include "core/message_pump.h"
#include "core/tokenizer.h"
#include "platform/paths.h"

bool g_FileErrorFlag = false;

namespace {

constexpr std::size_t kPathCopyLength = 99;
constexpr std::size_t kMessageLength = 199;
constexpr std::size_t kNumberCellLength = 999;

RenameFunction g_renameFunction = nullptr;

// Cuts the text at 199 characters. The second argument is passed even when the format has a single
// %s, which is harmless because printf functions ignore surplus arguments.
std::string Format(const char* format, const std::string& a, const char* b = nullptr) {
  char text[kMessageLength + 1];
  std::snprintf(text, sizeof text, format, a.c_str(), b);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CFile

CFile::CFile(std::string_view path) { Open(path); }

CFile::CFile(std::string_view path, const char* mode) { OpenWithMode(path, mode, -1); }

CFile::~CFile() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  PumpOneMessage();
}

bool CFile::Open(std::string_view path) {
  // A failed object may still hold its stream; it is closed as well.
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  OpenWithMode(path, "rb", 0);
  return failed_;
}

void CFile::OpenWithMode(std::string_view path, const char* mode, int sizeOnFailure) {
  failed_ = true;
  // The shortened copy serves messages and Path(); the open below uses the full path, so a path of
  // 150 characters still opens but is reported by its first 99.
  path_ = std::string(path.substr(0, kPathCopyLength));
  message_.clear();
  stream_ = platform::OpenDataFile(path, mode);
  if (!stream_) {
    size_ = sizeOnFailure;
    CriticalError(" Could not open file %s! \r\n", path_.c_str());
    g_FileErrorFlag = true;
    return;
  }
  // Cleared before the size is measured, because Fail sets it again if a seek or tell goes wrong.
  // In that case the object is failed while its stream stays open until Close, Open or the
  // destructor.
  failed_ = false;
  if (std::fseek(stream_, 0, SEEK_END) != 0) {
    Fail(Format(" Error seeking in file %s!\n", path_));
    size_ = -1;
    return;
  }
  long end = std::ftell(stream_);
  if (end < 0) {
    Fail(Format("Could not return current file position in file %s!\n", path_));
    size_ = -1;
    return;
  }
  size_ = static_cast<int>(end);
  if (std::fseek(stream_, 0, SEEK_SET) != 0) {
    Fail(Format(" Error seeking in file %s!\n", path_));
    size_ = -1;
  }
}

void CFile::Fail(std::string message) {
  message_ = std::move(message);
  if (message_.size() > kMessageLength) message_.resize(kMessageLength);
  failed_ = true;
  g_FileErrorFlag = true;
  std::string_view line = message_;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // The length is passed explicitly because the trimmed view is not terminated where it ends;
  // message_ itself keeps its line feed.
  LogLine("%.*s", static_cast<int>(line.size()), line.data());
}

bool CFile::Read(void* buffer, std::size_t n) { return ReadItems(buffer, 1, n); }

bool CFile::ReadItems(void* buffer, std::size_t itemSize, std::size_t count) {
  if (failed_ || !stream_) return false;
  // A short read at the end of the file need not set errno, so without this the message could
  // quote an error left by an earlier call.
  errno = 0;
  if (std::fread(buffer, itemSize, count, stream_) != count) {
    Fail(Format(" Error reading file %s (%s)!\n", path_, std::strerror(errno)));
    return false;
  }
  return true;
}

bool CFile::Write(const void* buffer, std::size_t n) {
  if (failed_ || !stream_) return false;
  if (n == 0) return true;  // nothing to write (an empty buffer may have no address)
  if (std::fwrite(buffer, 1, n, stream_) != n) {
    Fail(Format(" Error writing file %s!\n", path_));
    return false;
  }
  return true;
}

// Works on a failed object too, as long as its stream is open, but success does not clear the
// failed flag, so reads stay refused.
bool CFile::Seek(long offset, int whence) {
  if (!stream_) return false;
  if (std::fseek(stream_, offset, whence) != 0) {
    Fail(Format(" Error seeking in file %s!\n", path_));
    return false;
  }
  return true;
}

bool CFile::SeekSet(long offset) { return Seek(offset, SEEK_SET); }
bool CFile::SeekCur(long offset) { return Seek(offset, SEEK_CUR); }
bool CFile::SeekEnd(long offset) { return Seek(offset, SEEK_END); }

int CFile::Tell() {
  if (failed_ || !stream_) return -1;
  long position = std::ftell(stream_);
  if (position < 0) {
    Fail(Format("Could not return current file position in file %s!\n", path_));
    return -1;
  }
  return static_cast<int>(position);
}

bool CFile::Close() {
  if (!stream_) return !failed_;
  bool stored = std::fflush(stream_) == 0 && !std::ferror(stream_);
  // fclose stands first so that it runs even when the flush failed; the other order would skip it
  // and leak the stream.
  stored = std::fclose(stream_) == 0 && stored;
  stream_ = nullptr;
  // An earlier failure keeps its own message instead of being overwritten by this one.
  if (!stored && !failed_) Fail(Format(" Error writing file %s!\n", path_));
  return !failed_;
}

// ---------------------------------------------------------------------------------------
// CCsvFile

CCsvFile::CCsvFile(std::string_view path) {
  stream_ = platform::OpenDataFile(path, "r");
  if (!stream_) CriticalError("excel file not found\n");
}

CCsvFile::~CCsvFile() {
  if (stream_) std::fclose(stream_);
}

template <typename Keep>
bool CCsvFile::ReadCellWith(Keep&& keep) {
  if (!stream_) return false;
  for (;;) {
    int c = std::getc(stream_);
    if (c == EOF) return false;
    if (c == ';' || c == '\n') return true;
    if (c == '\r') {
      // A carriage return is dropped only before a line feed. In any other place the character
      // after it is pushed back for the next round and the return is kept as part of the cell.
      int next = std::getc(stream_);
      if (next == '\n') return true;
      if (next != EOF) std::ungetc(next, stream_);
    }
    keep(static_cast<char>(c));
  }
}

bool CCsvFile::ReadCell(char* buffer, std::size_t size) {
  std::size_t length = 0;
  bool ended = ReadCellWith([&](char c) {
    // Leaves room for the terminator: with size 4, the cell "12345" is stored as "123" while the
    // loop still consumes the rest up to its end. With size 0 nothing is written.
    if (length + 1 < size) buffer[length++] = c;
  });
  if (size > 0) buffer[length] = '\0';
  return ended;
}

bool CCsvFile::ReadCell(std::string& out, std::size_t maxLength) {
  out.clear();
  return ReadCellWith([&](char c) {
    if (out.size() < maxLength) out.push_back(c);
  });
}

// For a file ending in "7" without a line feed, ReadCell answers false but the buffer holds "7",
// so the cell counts; the next call finds an empty buffer and answers false. The size must be at
// least 1.
bool CCsvFile::ReadNumberCell(char* buffer, std::size_t size) {
  // The last cell of a file without a final line feed still holds a number.
  return ReadCell(buffer, size) || buffer[0] != '\0';
}

bool CCsvFile::ReadInt(int& out) {
  char cell[kNumberCellLength + 1];
  if (!ReadNumberCell(cell, sizeof cell)) return false;
  out = DataTextToInt(cell);
  return true;
}

bool CCsvFile::ReadDouble(double& out) {
  char cell[kNumberCellLength + 1];
  if (!ReadNumberCell(cell, sizeof cell)) return false;
  out = DataTextToDouble(cell);
  return true;
}

bool CCsvFile::SkipCells(int n) {
  for (int i = 0; i < n; ++i)
    if (!ReadCellWith([](char) {})) return false;
  return true;
}

bool CCsvFile::SkipLines(int n) {
  if (!stream_) return n <= 0;
  for (int i = 0; i < n; ++i) {
    int c;
    do {
      c = std::getc(stream_);
      if (c == EOF) return false;
    } while (c != '\n');
  }
  return true;
}

// A last line without a line feed is not counted, so "a\nb" gives 1. The final rewind also clears
// the end-of-file state, so cells can be read afterwards.
int CCsvFile::CountLines() {
  if (!stream_) return 0;
  std::rewind(stream_);
  int lines = 0;
  for (int c; (c = std::getc(stream_)) != EOF;)
    if (c == '\n') ++lines;
  std::rewind(stream_);
  return lines;
}

// ---------------------------------------------------------------------------------------
// Whole-file replacement

void SetReplaceRenameFunction(RenameFunction rename) { g_renameFunction = rename; }

bool RenameReplacement(std::string_view from, std::string_view to) {
  return g_renameFunction ? g_renameFunction(from, to) : platform::RenameDataFile(from, to);
}

bool ReplaceDataFile(std::string_view path, const void* data, std::size_t size) {
  // A name of its own, so two writers of one file never write into each other's temporary.
  const std::string temporary = platform::UniqueTemporaryName(path);
  bool written;
  {
    // The x asks for exclusive creation: a file already bearing this name makes the open fail
    // instead of being emptied.
    CFile file(temporary, "wbx");
    if (file.Failed()) return false;
    written = file.Write(data, size);
    // On the disk before the rename, so a crash leaves the old file or the whole new one.
    if (written && !platform::SyncDataStream(file.Stream())) {
      LogLine("Could not store file %s", temporary.c_str());
      written = false;
    }
    // Close runs even after a failed write, so the stream is gone before the temporary file is
    // removed.
    written = file.Close() && written;
  }
  if (!written) {
    platform::RemoveDataFile(temporary);
    return false;
  }
  if (!RenameReplacement(temporary, path)) {
    LogLine("Could not replace file %s", std::string(path).c_str());
    platform::RemoveDataFile(temporary);
    return false;
  }
  // The new name in the folder is stored too.
  if (!platform::SyncDataFolderOf(path)) {
    // Logged without failing the call, since the rename has already put the new contents in place.
    LogLine("Could not store the folder of %s", std::string(path).c_str());
  }
  return true;
}
