// The list of the scenarios or saved games of a folder, one row per file: the row's label is
// the file name without its extension and its value text the folder.
#pragma once
#include <string>

#include "widgets/option_row.h"
#include "widgets/scroll_list.h"

class CFileList : public CScrollList {
 public:
  // Longest path (folder, backslash, label) a row may have: the scenario message to the
  // other machines carries at most 127 characters.
  static constexpr std::size_t kMaxPathLength = 127;

  CFileList(int width, int height, int style);
  ~CFileList() override;

  // Appends a row for every regular file of the folder ("" for the data folder itself)
  // whose name ends in "." + extension, sorted by name without regard to case. False when
  // no file matches.
  bool ScanFiles(const std::string& folder, const std::string& extension);

  // The folder, a backslash and the row's label.
  static std::string PathOf(const COptionRow& row);
  // The rows in order; null past the end.
  COptionRow* Row(int index) const;
  int RowCount() const { return Count(); }
  // Clears the selected mark of every row.
  void DeselectAll();
};
