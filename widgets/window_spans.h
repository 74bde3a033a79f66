// The free spans of the window layer: for every back-buffer row, the stretches that no
// window has been drawn on in the current drawing of the layer. Windows are drawn from the
// front-most to the back-most and each takes its pixels only from what is still free.
#pragma once
#include <vector>

// A free stretch of a row as byte offsets (2 bytes a pixel): drawing uses [start, end).
struct WindowSpanPair {
  int start = 0;
  int end = 0;
  bool operator==(const WindowSpanPair&) const = default;
};

// The free pairs of one row: disjoint, non-empty and in increasing order.
struct WindowSpanRow {
  std::vector<WindowSpanPair> pairs;
  int Count() const { return static_cast<int>(pairs.size()); }
};

class CWindowSpans {
 public:
  CWindowSpans(int rows, int screenWidth);

  // Every row gets the single pair (0, 2 * screen width - 2).
  void Reset();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  WindowSpanRow& Row(int y) { return rows_[static_cast<std::size_t>(y)]; }
  const WindowSpanRow& Row(int y) const { return rows_[static_cast<std::size_t>(y)]; }
  // Whether pixel x of row y lies in a free pair (start <= 2x <= end); false outside.
  bool IsFree(int x, int y) const;
  // Scratch storage for building a row's new list; swapped with the row, so that after a
  // few frames no drawing allocates.
  std::vector<WindowSpanPair>& Scratch() { return scratch_; }

 private:
  std::vector<WindowSpanRow> rows_;
  std::vector<WindowSpanPair> scratch_;
  int screenWidth_;
};

// Null until AllocWindowSpans.
extern CWindowSpans* g_WindowSpans;

// One row per back-buffer row, each with no pairs.
void AllocWindowSpans();
void FreeWindowSpans();
// Every row back to the whole row free (nothing without the table).
void ResetWindowSpans();
