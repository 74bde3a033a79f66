// A 16-bit copy of what an 8-bit image last drew through its palette, so that drawing the
// same part again, or a part moved by a scroll, converts only the pixels the copy does not
// hold yet and copies the rest row by row. Made for the map background: 800 by 600 pixels
// of one large picture, drawn every frame at one zoom and one palette.
//
// The copy is rebuilt when the image, the palette's colours, the zoom or the drawn size
// change. The pixels of the image itself must not change while a copy is kept (Forget()
// after changing them). Only plain colours are served: a part holding index 0 or 1
// (transparent, halving) draws the ordinary way until the copy is rebuilt.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "media/rect.h"

class CImageBase;

class CConvertedCopy {
 public:
  // Draws source (clipped and rounded, as the 8-to-16-bit blit receives it) of the image at
  // (x, y) into the target exactly as that blit would. False when this draw is not one the
  // copy serves (the image not 8-bit in memory, the target not 16-bit in memory, the rows
  // reaching past the target's edges, index 0 or 1 in the part): the caller then converts
  // as usual.
  bool Draw(const CImageBase& image, int x, int y, const CRect& source, CImageBase& target);
  // Drops what is held; the next draw converts everything again.
  void Forget();

  // Pixels converted by the draws so far (for the tests).
  std::int64_t ConvertedPixels() const { return convertedPixels_; }

 private:
  // What the copy was made from.
  struct Key {
    const CImageBase* image = nullptr;
    std::uint64_t buffer = 0;
    int imageWidth = 0, imageHeight = 0, pitch = 0;
    int zoom = 0;
    // The source pixel of grid point (0, 0): the part of the source origin below one step.
    int phaseX = 0, phaseY = 0;
    int width = 0, height = 0;
    std::array<std::uint32_t, 256> colours{};
    bool operator==(const Key&) const = default;
  };

  // Converts the grid points [gridX, gridX + n) of grid row gridY into their places; false
  // when one of them is index 0 or 1.
  bool ConvertSpan(const CImageBase& image, int gridX, int gridY, int n);
  // Converts what the window at (gridX, gridY) holds and the one held does not.
  bool ConvertNewPart(const CImageBase& image, int gridX, int gridY);

  Key key_;
  // Pixel (gx, gy) of the grid, source pixel (phaseX + (gx << zoom), phaseY + (gy << zoom)),
  // lives at column gx mod width and row gy mod height, so a scroll moves nothing.
  std::vector<std::uint16_t> pixels_;
  bool held_ = false;
  // The window held: its top-left grid point.
  int heldX_ = 0, heldY_ = 0;
  // Index 0 or 1 was met under this key.
  bool refused_ = false;
  std::int64_t convertedPixels_ = 0;
};
