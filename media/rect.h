// A rectangle of pixels: left and top inclusive, right and bottom exclusive.
#pragma once

struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(const CRect& other) const {
    return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
  }
  friend bool operator==(const CRect&, const CRect&) = default;
};
