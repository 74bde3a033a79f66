// The screen: two 16-bit pages (a flip chain of one back page) in a pixel format of 565 or
// 555, and off-screen 16-bit surfaces that can be drawn onto the back page with a colour
// key. A flip shows the back page through the window's SDL renderer and streaming texture,
// or, without a window (or under the dummy video driver), through a headless presenter that
// keeps the last shown frame.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr std::uint16_t kGreenMask565 = 0x07E0;
inline constexpr std::uint16_t kGreenMask555 = 0x03E0;

struct SurfaceRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// A 16-bit pixel block owned by the display layer.
class Surface {
 public:
  Surface(int width, int height, int pitchBytes);
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Bytes per row.
  int Pitch() const { return pitch_; }
  // The pixels of row 0 (rows are Pitch() bytes apart); null when the surface has none.
  std::uint8_t* Lock();
  void Unlock();
  bool IsLocked() const { return locked_; }

  // Source colour key: pixels of this value are skipped when this surface is drawn.
  void SetColourKey(std::uint16_t key);
  bool HasColourKey() const { return hasKey_; }

  // Draws rect of source at (x, y), skipping the source's key pixels when it has a key.
  // The rectangle is cut to the source and the part outside this surface is dropped.
  void BltFastKeyed(int x, int y, Surface& source, const SurfaceRect& rect);

 private:
  friend class DisplayState;
  int width_, height_, pitch_;
  std::vector<std::uint8_t> memory_;
  bool locked_ = false;
  bool hasKey_ = false;
  std::uint16_t key_ = 0;
};

// Picks the presenter: the window's renderer when a window exists and the video driver is
// not the dummy one, else headless. True on success.
bool DisplayInit();
bool DisplayIsHeadless();
// Makes the two pages of width x height at 16 bits (any other depth fails). Ends the
// previous pages. False when the mode cannot be set.
bool DisplaySetMode(int width, int height, int bits);
// The back page; null until a mode is set and after DisplayRelease.
Surface* DisplayBackSurface();
// Green mask of the pages' pixel format: kGreenMask565 or kGreenMask555.
std::uint16_t DisplayGreenMask();
// Shows the back page; it then becomes the front page and the old front page becomes the
// back page (its pixels are what was shown one flip before).
void DisplayFlip();
// Ends the pages (and the renderer's texture).
void DisplayRelease();

// An off-screen surface; null when none can be made.
Surface* CreateOffscreenSurface(int width, int height);
void ReleaseSurface(Surface* surface);

// What the headless presenter last showed.
struct PresentedFrame {
  int width = 0, height = 0, pitch = 0;
  std::uint16_t greenMask = 0;
  int flips = 0;                    // flips since the display was made
  std::vector<std::uint8_t> bytes;  // height rows of pitch bytes
  std::uint16_t Pixel(int x, int y) const;
};
const PresentedFrame& LastPresentedFrame();

// For tests: the headless pages' row pitch and pixel format (used by later mode sets).
void SetHeadlessScreenFormat(int pitchBytes, std::uint16_t greenMask);
// For tests: the next n mode sets fail.
void FailNextModeSets(int count);
// For tests: while set, off-screen surfaces cannot be made.
void SetOffscreenSurfacesFail(bool fail);

}  // namespace platform
