/*
 * Holds the table of free row stretches and puts it back to fully free; the window drawing cuts
 * the pairs down in between.
 */
#include "widgets/window_spans.h"

#include "media/graphics.h"

CWindowSpans* g_WindowSpans = nullptr;

// A negative row count becomes 0, as its conversion to size_t would ask for a huge table.
CWindowSpans::CWindowSpans(int rows, int screenWidth)
    : rows_(static_cast<std::size_t>(rows > 0 ? rows : 0)), screenWidth_(screenWidth) {}

void CWindowSpans::Reset() {
  // At width 640 the end is 1278, the offset of pixel 639.
  const WindowSpanPair whole{0, 2 * screenWidth_ - 2};
  for (WindowSpanRow& row : rows_) row.pairs.assign(1, whole);
}

bool CWindowSpans::IsFree(int x, int y) const {
  if (y < 0 || y >= RowCount()) return false;
  const int offset = 2 * x;
  for (const WindowSpanPair& pair : Row(y).pairs) {
    if (pair.start <= offset && offset <= pair.end) return true;
  }
  return false;
}

void AllocWindowSpans() {
  FreeWindowSpans();
  g_WindowSpans = new CWindowSpans(CGraphics::GetScreenHeight(), CGraphics::GetScreenWidth());
}

void FreeWindowSpans() {
  delete g_WindowSpans;
  g_WindowSpans = nullptr;
}

void ResetWindowSpans() {
  if (g_WindowSpans != nullptr) g_WindowSpans->Reset();
}
