/*
 * Turns the matching files of a folder into list rows and turns a row back into a path. ScanFiles
 * sorts the names, then stores the label and the folder in separate fields of each row, and PathOf
 * joins them again without the extension.
 */
#include "frontend/setup/file_list.h"

#include <algorithm>
#include <cctype>

#include "core/error.h"
#include "media/font.h"
#include "platform/paths.h"

namespace {

// The casts to unsigned char are needed because tolower is undefined for negative values, which
// accented letters give where char is signed.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

CFileList::CFileList(int width, int height, int style) : CScrollList(width, height, style) {}

CFileList::~CFileList() = default;

bool CFileList::ScanFiles(const std::string& folder, const std::string& extension) {
  std::vector<std::string> files = platform::ListDataFiles(folder, "*." + extension);
  if (files.empty()) return false;
  // By label, so that "a" comes before "a.b".
  auto label = [](const std::string& file) { return file.substr(0, file.rfind('.')); };
  // Sorting whole names would put "a.b.kvg" before "a.kvg", as 'b' precedes 'k'. Labels equal but
  // for case keep the order in which they were found.
  std::stable_sort(files.begin(), files.end(), [&](const std::string& a, const std::string& b) {
    return LessIgnoringCase(label(a), label(b));
  });
  CFont* rowFont = font != nullptr ? font : FindFont(kDefaultFont);
  for (const std::string& file : files) {
    const std::string name = label(file);
    if (name.empty()) continue;
    // The added 1 is the backslash PathOf inserts: folder "abc" and label "de" count 3 + 1 + 2 =
    // 6.
    const std::size_t pathLength = (folder.empty() ? 0 : folder.size() + 1) + name.size();
    if (pathLength > kMaxPathLength) {
      LogLine("File list: \"%s\" in \"%s\" is not listed; its path is longer than %zu characters",
              file.c_str(), folder.c_str(), kMaxPathLength);
      continue;
    }
    auto* row = new COptionRow(rowFont, name.c_str(), folder.c_str(), -1);
    row->SetTarget(Target());
    Append(row);
  }
  // True means that files matched, even if each was skipped above.
  return true;
}

std::string CFileList::PathOf(const COptionRow& row) {
  if (row.ValueText().empty()) return row.Label();
  return row.ValueText() + "\\" + row.Label();
}

// Walks from the front, so the cost grows with the index; a negative index also gives null.
COptionRow* CFileList::Row(int index) const {
  int i = 0;
  for (Drawable* item : *this) {
    if (i++ == index) return dynamic_cast<COptionRow*>(item);
  }
  return nullptr;
}

void CFileList::DeselectAll() {
  for (Drawable* item : *this) item->Deselect();
}
