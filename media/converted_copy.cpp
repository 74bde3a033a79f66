/*
 * Keeps a converted 16-bit window of an 8-bit image and copies it to the target row by row. Draw
 * first turns away the cases it does not serve, then compares a Key of everything the pixels
 * depend on and starts afresh if it differs. ConvertNewPart works out which grid points the window
 * has gained and ConvertSpan converts them. The window is stored as a ring in both directions, so
 * a grid point keeps its place while it stays in view.
 */
#include "media/converted_copy.h"

#include <algorithm>
#include <cstring>

#include "media/image.h"
#include "media/palette.h"
#include "media/palette_row.h"

namespace {

// x modulo n, never negative.
int Wrap(int x, int n) {
  const int r = x % n;
  return r < 0 ? r + n : r;
}

}  // namespace

void CConvertedCopy::Forget() {
  // An empty key has no image, so it matches no later draw and forces a rebuild.
  key_ = Key{};
  held_ = false;
  refused_ = false;
  pixels_.clear();
  pixels_.shrink_to_fit();
}

bool CConvertedCopy::ConvertSpan(const CImageBase& image, int gridX, int gridY, int n) {
  const int w = key_.width;
  const std::uint8_t* row = image.Row(key_.phaseY + (gridY << key_.zoom)) + key_.phaseX;
  std::uint16_t* out = pixels_.data() + static_cast<std::size_t>(Wrap(gridY, key_.height)) * w;
  const std::uint32_t* table = key_.colours.data();
  // Up to the copy's right edge, then on from its left edge.
  const int column = Wrap(gridX, w);
  // n must not exceed w. With w = 800, gridX = 700 and n = 200, 100 pixels go to columns 700 to
  // 799 and the other 100 to columns 0 to 99.
  const int first = std::min(n, w - column);
  convertedPixels_ += n;
  return palette_row::ConvertPlainRow(out + column, row + (gridX << key_.zoom), first, key_.zoom,
                                      table) &&
         palette_row::ConvertPlainRow(out, row + ((gridX + first) << key_.zoom), n - first,
                                      key_.zoom, table);
}

bool CConvertedCopy::ConvertNewPart(const CImageBase& image, int gridX, int gridY) {
  const int w = key_.width, h = key_.height;
  const int dx = gridX - heldX_, dy = gridY - heldY_;
  // A move by a full window or more leaves nothing to reuse.
  if (!held_ || dx <= -w || dx >= w || dy <= -h || dy >= h) {
    for (int j = 0; j < h; ++j) {
      if (!ConvertSpan(image, gridX, gridY + j, w)) return false;
    }
    return true;
  }
  // Whole rows that came into the window, then the new columns of the rows it kept.
  const int keptTop = std::max(gridY, heldY_), keptBottom = std::min(gridY, heldY_) + h;
  for (int gy = gridY; gy < gridY + h; ++gy) {
    if (gy >= keptTop && gy < keptBottom) continue;
    if (!ConvertSpan(image, gridX, gy, w)) return false;
  }
  if (dx == 0) return true;
  // Moving right by 16 in an 800 by 600 window converts 16 columns from heldX_ + 800, 9600 pixels
  // instead of 480000. They overwrite the 16 columns that left on the other side.
  const int newLeft = dx < 0 ? gridX : heldX_ + w;
  const int n = dx < 0 ? -dx : dx;
  // These spans lie a source row apart: the rows ahead are asked for early, as the
  // processor does not guess reads that far apart.
  constexpr int kAhead = 8;
  const int firstByte = key_.phaseX + (newLeft << key_.zoom);
  const int lastByte = key_.phaseX + ((newLeft + n - 1) << key_.zoom);
  for (int gy = keptTop; gy < keptBottom; ++gy) {
    if (gy + kAhead < keptBottom) {
      const std::uint8_t* ahead = image.Row(key_.phaseY + ((gy + kAhead) << key_.zoom));
      __builtin_prefetch(ahead + firstByte);
      __builtin_prefetch(ahead + lastByte);
    }
    if (!ConvertSpan(image, newLeft, gy, n)) return false;
  }
  return true;
}

bool CConvertedCopy::Draw(const CImageBase& image, int x, int y, const CRect& source,
                          CImageBase& target) {
  const CPalette* palette = image.Palette();
  if (palette == nullptr || image.BitsPerPixel() != 8 || image.Pixels() == nullptr ||
      image.RleTable() != nullptr || target.BitsPerPixel() != 16 || target.Pixels() == nullptr) {
    return false;
  }
  // The sizes the blit draws: whole pairs of zoomed pixels.
  const int z = image.ZoomShift();
  const int unit = 2 << z;
  // Works as a mask because unit is a power of two: at zoom 1 a width of 803 becomes 800, drawn as
  // 400 pixels.
  const int width = source.Width() & ~(unit - 1);
  if (width <= 0 || source.Height() < unit || source.left < 0 || source.top < 0) return false;
  const int w = width >> z;
  const int h = source.Height() >> z;
  // Rows that wrap round the target's edges are the blit's own business.
  if (x < 0 || y < 0 || x + w > target.Width() || y + h > target.Height()) return false;

  Key key;
  key.image = &image;
  key.buffer = image.BufferSerial();
  key.imageWidth = image.Width();
  key.imageHeight = image.Height();
  key.pitch = image.Pitch();
  key.zoom = z;
  const int step = (1 << z) - 1;
  // At zoom 2, left = 13 gives phase 1 and grid 3, as 1 + 3 * 4 = 13. A scroll that changes the
  // phase hits other source pixels, so it needs a new copy.
  key.phaseX = source.left & step;
  key.phaseY = source.top & step;
  key.width = w;
  key.height = h;
  // The colours are compared by value, so a palette edited in place is noticed too.
  std::memcpy(key.colours.data(), palette->Table(image.PaletteVariant()), sizeof key.colours);
  if (!(key == key_)) {
    key_ = key;
    held_ = false;
    refused_ = false;
    pixels_.assign(static_cast<std::size_t>(w) * h, 0);
  }
  if (refused_) return false;

  const int gridX = source.left >> z, gridY = source.top >> z;
  if (!ConvertNewPart(image, gridX, gridY)) {
    // Remembered so that later draws under this key do not try again. The window is dropped
    // because some of its places may already be overwritten.
    refused_ = true;
    held_ = false;
    return false;
  }
  held_ = true;
  heldX_ = gridX;
  heldY_ = gridY;

  const int column = Wrap(gridX, w);
  // Byte counts of the two pieces: with w = 800 and gridX = 1000, column is 200, so 1200 bytes
  // come from column 200 on and 400 from the row's start.
  const std::size_t right = static_cast<std::size_t>(w - column) * 2;
  const std::size_t left = static_cast<std::size_t>(column) * 2;
  for (int j = 0; j < h; ++j) {
    const std::uint16_t* row =
        pixels_.data() + static_cast<std::size_t>(Wrap(gridY + j, h)) * w;
    auto* out = reinterpret_cast<std::uint16_t*>(target.Row(y + j)) + x;
    std::memcpy(out, row + column, right);
    if (left != 0) std::memcpy(out + (w - column), row, left);
  }
  return true;
}
