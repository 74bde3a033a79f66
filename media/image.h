// Images: 8-bit palette indices or 16-bit screen colours, in memory, in an off-screen
// surface of the display (cursors) or attached to the screen's back page, and the drawing
// of one image into another (clipping, zoom, colour key, 8-to-16-bit palette conversion).
// 8-bit index 0 is transparent and index 1 halves the target; the 16-bit colour key is
// pure green in the screen's format.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/bitmap.h"
#include "media/graphics.h"
#include "media/rect.h"

namespace platform {
class Surface;
}
class CConvertedCopy;
class CPalette;
struct CTriangleVertex;

// Storage modes of an image.
enum : int {
  kStorageSurface = 0,     // an off-screen surface of the display, drawn with its colour key
  kStorageMemory = 1,      // the pixel buffer in memory
  kStorageScreen = 2,      // no own pixels: attached to the display's back page
  kStorageRleLight = 3,    // run-length frames drawn lightening
  kStorageRleBlended = 4,  // run-length frames drawn blended by the alpha level
  kStorageRleDark = 5,     // run-length frames drawn darkening
};

// One run-length coded frame: its code count and code bytes.
struct CRleFrame {
  std::uint32_t codeCount = 0;
  std::vector<std::uint8_t> codes;
};

// The run-length frames of an image.
struct CRleTable {
  std::uint16_t frameCount = 0;
  std::uint16_t currentFrame = 0;
  std::uint16_t frameWidth = 0;
  int height = 0;
  std::vector<CRleFrame> frames;
};

class CImageBase : public CBitmap, public CGraphics {
 public:
  static constexpr std::size_t kMaxNameLength = 511;

  // Loads a BMP file in storage mode 0 (off-screen surface; memory when no surface can be
  // made), 1 (memory) or 2 (no pixels).
  CImageBase(const char* fileName, int storageMode, bool compressed);
  // An image of the given size: "sized image". Mode 1 allocates a zeroed buffer, mode 2
  // none. bits is 8 or 16.
  CImageBase(int width, int height, int bits, int storageMode);
  ~CImageBase() override;

  // Storage mode 2: the image shows the surface, with its size and pitch.
  void AttachSurface(platform::Surface* surface);
  // The pixels (in mode 0 the locked surface's); sets the locked flag.
  std::uint8_t* Lock();
  // Clears the locked flag; in mode 0 unlocks the surface.
  bool Unlock();

  // 8-bit: index 0 or 1; 16-bit: the colour key; run-length images: false. Points
  // outside the image count as transparent.
  bool IsTransparentAt(int x, int y) const;
  // 16-bit images: whether any word of the buffer (row padding included) is pure green.
  bool HasKeyPixels() const;
  // 8-bit: every pixel 0; 16-bit: every pixel the colour key.
  void Clear();
  // 16-bit images: every pixel the colour.
  void Fill(std::uint16_t colour);

  // Draws the whole image at (x, y) into the target.
  bool BlitTo(int x, int y, CImageBase* target);
  // Draws the source rectangle of this image at (x, y) into the target, within the clip
  // rectangle (the target's area when null; its left and right are rounded down to even
  // numbers in place), unless the cover rectangle holds the whole destination. False when
  // nothing was left to draw. An 8-bit image drawn into a 16-bit one goes through the
  // converted copy when one is given and serves the draw.
  bool BlitRectTo(int x, int y, CRect source, CRect* clip, CImageBase* target, const CRect* cover,
                  CConvertedCopy* converted = nullptr);
  // Cuts the source rectangle (and moves x, y) so that its destination lies in clip, with
  // the zoom shift applied. True when something is left.
  bool ClipToRect(int& x, int& y, CRect& source, const CRect& clip) const;

  // Codes the image into run-length frames; false when it is not 8-bit or already coded.
  bool CompressRle(int frameCount);
  // Draws the current run-length frame into the target at (x, y); source is relative to
  // the frame and already clipped.
  void DrawRle(CImageBase* target, int x, int y, const CRect& source);

  // The pixels, name and key-pixel flag of a source in memory that is not run-length
  // coded, as a fresh load of its file would give them; false (nothing changed) otherwise.
  bool CopyMemoryImage(const CImageBase& source);

  const std::string& Name() const { return name_; }
  int StorageMode() const { return storageMode_; }
  void SetStorageMode(int mode) { storageMode_ = mode; }
  int AlphaLevel() const { return alphaLevel_; }
  void SetAlphaLevel(int level) { alphaLevel_ = level; }
  int ZoomShift() const { return zoomShift_; }
  // Limited to 0-4.
  void SetZoomShift(int shift) { zoomShift_ = shift < 0 ? 0 : (shift > 4 ? 4 : shift); }
  CPalette* Palette() const { return palette_; }
  void SetPalette(CPalette* palette) { palette_ = palette; }
  int PaletteVariant() const { return paletteVariant_; }
  void SetPaletteVariant(int variant) { paletteVariant_ = variant; }
  bool KeyPixels() const { return hasKeyPixels_; }
  // Whether 16-bit drawing skips pixels of the colour key.
  void SetKeyPixels(bool has) { hasKeyPixels_ = has; }
  bool IsCompressed() const { return compressed_; }
  bool IsLocked() const { return locked_; }
  CRleTable* RleTable() const { return rle_.get(); }
  platform::Surface* Surface() const { return surface_; }

 protected:
  enum class SurfaceLoad { kMade, kNoSurface, kFileMissing };
  // Mode 0: the file's pixels in an off-screen surface.
  SurfaceLoad CreateSurfaceFromBmp(const char* fileName);
  // Frees the run-length frames (for the run-length coder).
  void SetRleTable(std::unique_ptr<CRleTable> table) { rle_ = std::move(table); }
  void SetCompressed(bool compressed) { compressed_ = compressed; }

 private:
  void SetName(const char* name);
  void Blit8To8(int x, int y, const CRect& source, CImageBase& target) const;
  void Blit16To16(int x, int y, const CRect& source, CImageBase& target) const;
  void Blit8To16(int x, int y, const CRect& source, CImageBase& target) const;
  void BlitToScreen(int x, int y, const CRect& source, CImageBase& target) const;

  platform::Surface* surface_ = nullptr;
  bool ownsSurface_ = false;
  int alphaLevel_ = 31;
  std::unique_ptr<CRleTable> rle_;
  std::string name_;
  int storageMode_ = kStorageMemory;
  bool locked_ = false;
  int zoomShift_ = 0;
  CPalette* palette_ = nullptr;
  int paletteVariant_ = 0;
  bool hasKeyPixels_ = false;
  bool compressed_ = false;
};

// The image class users make: an image with a pen colour for the drawing primitives.
class CSurface : public CImageBase {
 public:
  CSurface(const char* fileName, int storageMode, bool compressed)
      : CImageBase(fileName, storageMode, compressed) {}
  CSurface(int width, int height, int bits, int storageMode)
      : CImageBase(width, height, bits, storageMode) {}
  ~CSurface() override = default;

  std::uint16_t PenColour() const { return penColour_; }
  void SetPenColour(std::uint16_t colour) { penColour_ = colour; }

  // Drawing primitives on 16-bit images (media/draw.cpp).
  void DrawLine(int x0, int y0, int x1, int y1);
  void DrawSoftLine(int x0, int y0, int x1, int y1);
  void ScaleColours(const CRect& rect, float red, float green, float blue);
  void HalveBrightness(const CRect& rect);
  void Lighten(const CRect& rect, int level);
  void FillTriangle(const CTriangleVertex& first, const CTriangleVertex& second,
                    const CTriangleVertex& third, const std::uint16_t* ramp, int dx, int dy);

 private:
  std::uint16_t penColour_ = 0;
};
