// contact_sheet.png: the generated art on one page for a person to look at.
#include <algorithm>

#include "content/media/output.h"

namespace gen {

// Places the items in rows from left to right, then creates the sheet at the height found and
// draws titles, captions and images. A title appears whenever the section changes, so items of one
// section must be adjacent.
void WriteContactSheet(Output& out) {
  constexpr int kWidth = 1600;
  constexpr int kMargin = 12;
  constexpr int kCaption = 14;
  constexpr int kSectionTitle = 26;
  const content::Rgb kBack = {30, 32, 36};

  // Lay out first to know the height.
  struct Placed {
    // Points into the list from out.Sheet(), which must stay unchanged until the drawing ends.
    const SheetItem* item;
    int x, y;
  };
  std::vector<Placed> placed;
  std::vector<std::pair<std::string, int>> titles;
  int y = kMargin, x = kMargin, rowHeight = 0;
  std::string section;
  for (const SheetItem& item : out.Sheet()) {
    if (item.section != section) {
      // x beyond the margin means that a row is still open and its height must be added.
      if (x > kMargin) y += rowHeight + kMargin;
      section = item.section;
      titles.push_back({section, y});
      y += kSectionTitle;
      x = kMargin;
      rowHeight = 0;
    }
    int w = std::min(item.image.w, kWidth - 2 * kMargin);
    int h = item.image.h + (item.caption.empty() ? 0 : kCaption);
    // Two 800-pixel images wrap: 824 + 800 exceeds 1588. The second test keeps a full-width item
    // from leaving an empty row.
    if (x + w > kWidth - kMargin && x > kMargin) {
      y += rowHeight + kMargin;
      x = kMargin;
      rowHeight = 0;
    }
    placed.push_back({&item, x, y});
    x += w + kMargin;
    rowHeight = std::max(rowHeight, h);
  }
  y += rowHeight + kMargin;

  ImageRgb sheet(kWidth, y, kBack);
  for (const auto& [title, ty] : titles) {
    DrawTextRgb(out, sheet, Face::kSansBold, 16, kMargin, ty + 18, title, {236, 214, 150});
  }
  for (const Placed& p : placed) {
    int top = p.y;
    if (!p.item->caption.empty()) {
      DrawTextRgb(out, sheet, Face::kSans, 11, p.x, top + 11, p.item->caption, {200, 200, 200});
      top += kCaption;
    }
    PasteRgb(sheet, p.item->image, p.x, top);
  }
  out.Png("contact_sheet.png", sheet);
}

}  // namespace gen
