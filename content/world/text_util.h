// Small text helpers of the world generator: reading the hand-written sources, splitting
// lines and turning UTF-8 into the Windows-1252 bytes of the game's data files.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace worldgen {

// Collects the problems found in the sources; the generator fails when there is any.
class Problems {
 public:
  void Add(std::string text) { list_.push_back(std::move(text)); }
  bool Empty() const { return list_.empty(); }
  const std::vector<std::string>& List() const { return list_; }

 private:
  std::vector<std::string> list_;
};

// The lines of a text file without their line ends ("\r\n" or "\n"). False when the file
// cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>* lines);
bool ReadWholeFile(const std::string& path, std::string* text);

std::string Trim(std::string_view text);
std::vector<std::string> Split(std::string_view text, char separator);
// A source line that holds nothing: empty, blank or a comment starting with "#".
bool IsBlankOrComment(std::string_view line);

// Converts UTF-8 into Windows-1252. Characters that the code page lacks are reported
// (with `where` naming the source) and become '?'.
std::string ToCp1252(std::string_view utf8, std::string_view where, Problems* problems);

bool ParseInt(std::string_view text, int* value);
bool ParseDouble(std::string_view text, double* value);

}  // namespace worldgen
