/*
 * Images hold their pixels in one of several ways: in memory, in a display surface they own, or in
 * a borrowed screen surface. The constructors choose the storage, falling back to memory when a
 * file cannot go into a surface. Drawing funnels through BlitRectTo, which rounds, clips and then
 * picks a copy routine by storage mode and bit depth. Transparency follows the shared colour key
 * for 16-bit pixels and low palette indices for 8-bit ones. Surface pixels can be reached only
 * between Lock and Unlock.
 */
#include "media/image.h"

#include <algorithm>
#include <cstring>

#include "core/file.h"
#include "media/converted_copy.h"
#include "media/palette.h"
#include "media/palette_row.h"
#include "media/pixel_ops.h"
#include "platform/display.h"

namespace {

// Copying the bytes works at odd addresses too, where reading through a 16-bit pointer would not
// be allowed.
std::uint16_t Load16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void Store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// x modulo n, never negative.
int Wrap(int x, int n) {
  // The remainder takes the sign of x in C++: -3 % 10 is -3, which is then raised to 7.
  int r = x % n;
  return r < 0 ? r + n : r;
}

}  // namespace

CImageBase::CImageBase(const char* fileName, int storageMode, bool compressed)
    : palette_(g_DefaultPalette), compressed_(compressed) {
  SetName(fileName);
  // Nothing is loaded for a screen image, whatever the file name; AttachSurface supplies its
  // surface and size later.
  if (storageMode == kStorageScreen) {
    storageMode_ = kStorageScreen;
    return;
  }
  // Memory is assumed first and changed only once a surface really holds the picture, so the mode
  // is right on every path out.
  storageMode_ = kStorageMemory;
  if (storageMode == kStorageSurface) {
    switch (CreateSurfaceFromBmp(fileName)) {
      case SurfaceLoad::kMade:
        storageMode_ = kStorageSurface;
        return;
      case SurfaceLoad::kFileMissing:
        return;  // reported once, by the file
      case SurfaceLoad::kNoSurface:
        break;  // in memory instead
    }
  }
  // The fallback starts again from the file name instead of continuing with the file that the
  // surface attempt had partly read.
  Load(fileName);
  // Remembered once at load, so that Blit16To16 can copy whole rows when there is nothing
  // transparent to skip.
  hasKeyPixels_ = HasKeyPixels();
}

CImageBase::CImageBase(int width, int height, int bits, int storageMode)
    : palette_(g_DefaultPalette) {
  SetName("sized image");
  storageMode_ = storageMode == kStorageScreen ? kStorageScreen : kStorageMemory;
  // A refused size leaves the image with its name and storage mode but allocates no pixels.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  width_ = width;
  height_ = height;
  // Any depth other than 8 is taken as 16.
  bitsPerPixel_ = bits == 8 ? 8 : 16;
  bytesPerPixel_ = bitsPerPixel_ / 8;
  colours_ = 1 << bitsPerPixel_;
  // Rows are padded to a multiple of eight bytes. An 8-bit row of 13 pixels takes 16 bytes, and a
  // 16-bit row of 801 pixels takes 1608 instead of 1602.
  pitch_ = (bytesPerPixel_ * width_ + 7) & ~7;
  // A screen image stops here with a size but no pixels.
  if (storageMode_ == kStorageMemory && !AllocatePixels()) MakeEmpty();
}

// Works only between memory images and refuses compressed or run-length sources. Name and key flag
// are taken over only after the pixels have been copied; copying the flag saves another scan.
bool CImageBase::CopyMemoryImage(const CImageBase& source) {
  if (source.storageMode_ != kStorageMemory || source.compressed_ || source.rle_ ||
      source.Pixels() == nullptr || storageMode_ != kStorageMemory) {
    return false;
  }
  if (!CopyPixelsOf(source)) return false;
  name_ = source.name_;
  hasKeyPixels_ = source.hasKeyPixels_;
  return true;
}

CImageBase::~CImageBase() {
  // An attached screen surface belongs to the display.
  if (ownsSurface_) platform::ReleaseSurface(surface_);
  surface_ = nullptr;
}

void CImageBase::SetName(const char* name) {
  name_ = name ? name : "";
  if (name_.size() > kMaxNameLength) name_.resize(kMaxNameLength);
}

// The answer tells the constructor what to do next: keep the surface, give up because the file is
// missing, or load into memory.
CImageBase::SurfaceLoad CImageBase::CreateSurfaceFromBmp(const char* fileName) {
  CFile file(fileName ? fileName : "");
  if (file.Failed()) return SurfaceLoad::kFileMissing;
  CBmpHeader header;
  if (!ReadHeader(file, header)) return SurfaceLoad::kNoSurface;
  // Only 16-bit pixels fit a screen-format surface; 8-bit images stay in memory.
  if (header.bitCount != 16 && header.bitCount != 24) return SurfaceLoad::kNoSurface;
  // Without a display the pointer is null, which ends in the memory fallback as well.
  platform::Surface* surface =
      g_Display ? g_Display->CreateSurface(header.width, header.Rows()) : nullptr;
  if (surface == nullptr) return SurfaceLoad::kNoSurface;
  std::uint8_t* pixels = surface->Lock();
  bool ok = pixels != nullptr && ReadPixels(file, pixels, surface->Pitch());
  surface->Unlock();
  // Ownership has not passed to the image yet, so the surface is released here. The image is
  // emptied so that the load into memory starts afresh.
  if (!ok) {
    platform::ReleaseSurface(surface);
    MakeEmpty();
    return SurfaceLoad::kNoSurface;
  }
  surface_ = surface;
  ownsSurface_ = true;
  // A surface's pixels have an address only while it is locked, so none is kept between locks.
  pixels_ = nullptr;
  return SurfaceLoad::kMade;
}

// The surface is borrowed: an owned one is released first, and the cleared flag keeps the
// destructor from releasing the new one. Attaching null detaches but leaves the old size in place.
// Attached surfaces are taken to be 16-bit.
void CImageBase::AttachSurface(platform::Surface* surface) {
  if (ownsSurface_) platform::ReleaseSurface(surface_);
  ownsSurface_ = false;
  storageMode_ = kStorageScreen;
  surface_ = surface;
  if (surface) {
    width_ = surface->Width();
    height_ = surface->Height();
    pitch_ = surface->Pitch();
    bitsPerPixel_ = 16;
    bytesPerPixel_ = 2;
  }
}

std::uint8_t* CImageBase::Lock() {
  locked_ = true;
  // Only an image with its own surface needs a real lock. A memory image answers its permanent
  // pointer, while a surface may answer null.
  if (storageMode_ == kStorageSurface && surface_ != nullptr) {
    pixels_ = surface_->Lock();
    // The pitch is taken anew at each lock, since Row and the copy loops depend on the value that
    // goes with this address.
    if (pixels_) pitch_ = surface_->Pitch();
  }
  return pixels_;
}

bool CImageBase::Unlock() {
  locked_ = false;
  if (storageMode_ == kStorageSurface && surface_ != nullptr) {
    surface_->Unlock();
    // Pointers obtained from Lock or Row end here for surface images; those into memory images
    // stay usable.
    pixels_ = nullptr;
  }
  return true;
}

bool CImageBase::IsTransparentAt(int x, int y) const {
  // Run-length images count as solid everywhere, even outside their bounds, because this test
  // comes first.
  if (rle_) return false;
  // Points outside the image count as transparent, and so does every point of a surface image that
  // is not locked.
  if (pixels_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return true;
  // Both index 0 and index 1 count as transparent here.
  if (bitsPerPixel_ == 8) return Row(y)[x] <= 1;
  if (bitsPerPixel_ == 16) return Load16(Row(y) + 2 * x) == g_ColourKey;
  return false;
}

bool CImageBase::HasKeyPixels() const {
  if (bitsPerPixel_ != 16 || pixels_ == nullptr) return false;
  const std::uint16_t key = g_PixelFormat == 1 ? 0x03E0 : 0x07E0;
  // The scan covers the padding at the row ends too. A match there alone only makes later copies
  // test each pixel; it does not change what is drawn.
  const std::size_t words = static_cast<std::size_t>(pitch_) * height_ / 2;
  for (std::size_t i = 0; i < words; ++i)
    if (Load16(pixels_ + 2 * i) == key) return true;
  return false;
}

// Empties the image to its transparent value: index 0 in 8-bit images, the colour key in 16-bit
// ones. Padding is not touched.
void CImageBase::Clear() {
  if (pixels_ == nullptr) return;
  for (int y = 0; y < height_; ++y) {
    if (bitsPerPixel_ == 8) {
      std::memset(Row(y), 0, static_cast<std::size_t>(width_));
    } else if (bitsPerPixel_ == 16) {
      std::uint8_t* row = Row(y);
      for (int x = 0; x < width_; ++x) Store16(row + 2 * x, g_ColourKey);
    }
  }
}

void CImageBase::Fill(std::uint16_t colour) {
  if (pixels_ == nullptr || bitsPerPixel_ != 16) return;
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<std::uint16_t*>(Row(y));
    std::fill(row, row + width_, colour);
  }
}

bool CImageBase::BlitTo(int x, int y, CImageBase* target) {
  return BlitRectTo(x, y, CRect{0, 0, width_, height_}, nullptr, target, nullptr);
}

bool CImageBase::ClipToRect(int& x, int& y, CRect& source, const CRect& clip) const {
  const int z = zoomShift_;
  // The far edges are worked out before x and y move, since the cuts below need the original
  // extent.
  const int right = x + ((source.right - source.left) >> z);
  const int bottom = y + ((source.bottom - source.top) >> z);
  // Target distances become source distances by shifting left by the zoom. For example, at zoom 1,
  // source columns 0 to 100 drawn at x -10 cover -10 to 40; clipping at 0 moves the source start
  // to 20 and x to 0.
  if (x < clip.left) {
    source.left += (clip.left - x) << z;
    x = clip.left;
  }
  if (y < clip.top) {
    source.top += (clip.top - y) << z;
    y = clip.top;
  }
  if (right > clip.right) source.right -= (right - clip.right) << z;
  if (bottom > clip.bottom) source.bottom -= (bottom - clip.bottom) << z;
  return source.left < source.right && source.top < source.bottom;
}

// False means there was no target, nothing was left after clipping, or the cover hides it. True
// does not promise that pixels changed: a pairing of storage modes or depths without a copy
// routine also ends in true.
bool CImageBase::BlitRectTo(int x, int y, CRect source, CRect* clip, CImageBase* target,
                            const CRect* cover, CConvertedCopy* converted) {
  if (target == nullptr) return false;
  const int z = zoomShift_;
  const bool runLength = rle_ != nullptr;
  const int callerX = x, callerY = y;
  // A run-length image draws one frame: the one the source starts in. Its columns are
  // rounded to even numbers within that frame, so a frame of odd width loses its last
  // column but never shows a column of its neighbour.
  int frame = 0, frameStart = 0;
  // With frames 33 wide, a source of 66 to 99 selects frame 2, which starts at 66, and the right
  // edge is rounded to 98. A start beyond the last frame selects the last one.
  if (runLength && rle_->frameWidth > 0 && source.left >= 0) {
    frame = std::min(source.left / rle_->frameWidth, std::max(rle_->frameCount - 1, 0));
    frameStart = frame * rle_->frameWidth;
    source.left = frameStart + ((source.left - frameStart) & ~1);
    source.right = frameStart + ((source.right - frameStart) & ~1);
  } else {
    // Clearing the lowest bit rounds down for negative numbers too: -3 becomes -4.
    source.left &= ~1;
    source.right &= ~1;
  }
  if (!runLength) x &= ~1;
  // A rectangle reaching outside the image is cut to it first.
  if (source.left < 0) {
    x += (-source.left) >> z;
    source.left = 0;
  }
  if (source.top < 0) {
    y += (-source.top) >> z;
    source.top = 0;
  }
  source.right = std::min(source.right, runLength ? width_ : width_ & ~1);
  source.bottom = std::min(source.bottom, height_);

  CRect area{0, 0, target->Width(), target->Height()};
  // This changes the caller's own rectangle, not a copy, so a right edge of 801 comes back as 800.
  if (clip != nullptr) {
    clip->left &= ~1;
    clip->right &= ~1;
    area = *clip;
  }
  if (!ClipToRect(x, y, source, area)) return false;
  // Tested after clipping, so only the part that would really be drawn has to lie inside the
  // cover.
  if (cover != nullptr) {
    const CRect destination{x, y, x + (source.Width() >> z), y + (source.Height() >> z)};
    if (cover->Contains(destination)) return false;
  }

  if (runLength) {
    if (rle_->frameWidth == 0) return true;
    // DrawRle gets no frame argument; the number is left in the shared run-length data just before
    // the call. It receives the caller's original position, and source columns counted from the
    // start of the frame.
    rle_->currentFrame = static_cast<std::uint16_t>(frame);
    DrawRle(target, callerX, callerY,
            CRect{source.left - frameStart, source.top, source.right - frameStart, source.bottom});
    return true;
  }

  switch (storageMode_) {
    case kStorageSurface:
      // A surface image can be drawn only onto another surface or the screen; a memory target is
      // left unchanged.
      if (surface_ != nullptr && target->surface_ != nullptr &&
          (target->storageMode_ == kStorageSurface || target->storageMode_ == kStorageScreen))
        target->surface_->BltFastKeyed(
            x, y, *surface_,
            platform::SurfaceRect{source.left, source.top, source.right, source.bottom});
      break;
    case kStorageMemory:
      if (pixels_ == nullptr) break;
      if (target->storageMode_ == kStorageMemory && target->pixels_ != nullptr) {
        if (bitsPerPixel_ == 8 && target->bitsPerPixel_ == 8) {
          Blit8To8(x, y, source, *target);
        } else if (bitsPerPixel_ == 16 && target->bitsPerPixel_ == 16) {
          Blit16To16(x, y, source, *target);
        } else if (bitsPerPixel_ == 8 && target->bitsPerPixel_ == 16) {
          // The converted copy is tried first, and the slower palette conversion runs only if
          // there is none or it declines.
          if (converted == nullptr || !converted->Draw(*this, x, y, source, *target))
            Blit8To16(x, y, source, *target);
        }
      } else if (target->storageMode_ == kStorageScreen) {
        BlitToScreen(x, y, source, *target);
      }
      break;
    default:
      // Modes 3 to 5 draw only run-length frames.
      break;
  }
  return true;
}

// Indices are copied without conversion, so they show in whatever palette the target uses. Index 0
// is skipped as transparent.
void CImageBase::Blit8To8(int x, int y, const CRect& source, CImageBase& target) const {
  for (int sy = source.top; sy < source.bottom; ++sy) {
    const int ty = y + sy - source.top;
    if (ty < 0 || ty >= target.height_) continue;
    const std::uint8_t* src = Row(sy);
    std::uint8_t* dst = target.Row(ty);
    for (int sx = source.left; sx < source.right; ++sx) {
      const int tx = x + sx - source.left;
      if (tx < 0 || tx >= target.width_) continue;
      if (src[sx] != 0) dst[tx] = src[sx];
    }
  }
}

void CImageBase::Blit16To16(int x, int y, const CRect& source, CImageBase& target) const {
  const int z = zoomShift_;
  const int step = 1 << z;
  int w = source.Width() >> z;
  int h = source.Height() >> z;
  // Cut at the target's edges.
  int i0 = x < 0 ? -x : 0;
  int j0 = y < 0 ? -y : 0;
  // From here w and h are end positions, not sizes. An image 20 wide at x -5 has i0 = 5 and w =
  // 20, so 15 pixels are drawn from target column 0.
  w = std::min(w, target.width_ - x);
  h = std::min(h, target.height_ - y);
  if (i0 >= w || j0 >= h) return;
  // Zoomed drawing always goes pixel by pixel, because its source pixels are not next to each
  // other and no block copy would fit.
  const bool keyed = hasKeyPixels_ || z != 0;
  const std::uint16_t key = g_ColourKey;
  // Both rows are addressed from the first pixel drawn, which lies inside the target even
  // when the image starts left of it.
  const int n = w - i0;
  for (int j = j0; j < h; ++j) {
    const auto* src = reinterpret_cast<const std::uint16_t*>(Row(source.top + (j << z))) +
                      source.left + (i0 << z);
    auto* dst = reinterpret_cast<std::uint16_t*>(target.Row(y + j)) + (x + i0);
    if (!keyed) {
      std::memcpy(dst, src, static_cast<std::size_t>(n) * 2);
    } else if (z == 0) {
      for (int i = 0; i < n; ++i)
        if (src[i] != key) dst[i] = src[i];
    } else {
      for (int i = 0; i < n; ++i) {
        // Shrinking picks pixels without blending: at zoom 1 every second column of every second
        // row is used.
        const std::uint16_t p = src[i * step];
        if (p != key) dst[i] = p;
      }
    }
  }
}

void CImageBase::Blit8To16(int x, int y, const CRect& source, CImageBase& target) const {
  if (palette_ == nullptr || target.width_ <= 0 || target.height_ <= 0) return;
  const std::uint32_t* table = palette_->Table(paletteVariant_);
  const int z = zoomShift_;
  const int unit = 2 << z;
  // The width is cut to a multiple of the unit, so an even number of pixels is written. At zoom 1
  // the unit is 4, and 46 source columns become 44, drawn as 22. A source with fewer rows than the
  // unit is not drawn.
  const int width = source.Width() & ~(unit - 1);
  if (width == 0 || source.Height() < unit) return;
  const int w = width >> z;
  const int h = source.Height() >> z;
  const std::uint16_t half = pixel_ops::CurrentHalfMask();
  const int tw = target.width_, th = target.height_;
  // Decided once for the whole image, so the common case converts complete rows and only an
  // overhanging one pays for wrapping each pixel.
  const bool rowsFit = x >= 0 && x + w <= tw;
  for (int j = 0; j < h; ++j) {
    const std::uint8_t* src = Row(source.top + (j << z)) + source.left;
    // Rows past the bottom continue from the top row.
    auto* dst = reinterpret_cast<std::uint16_t*>(target.Row(Wrap(y + j, th)));
    if (rowsFit) {
      palette_row::ConvertRow(dst + x, src, w, z, table, half);
    } else {
      // The part past the right edge continues at the left edge of the same row.
      for (int i = 0; i < w; ++i) palette_row::Put(dst[Wrap(x + i, tw)], src[i << z], table, half);
    }
  }
}

// Copies rows as they are, without looking for the colour key, so key-coloured pixels reach the
// screen too. That suits presenting the back buffer, which has to replace everything beneath it.
void CImageBase::BlitToScreen(int x, int y, const CRect& source, CImageBase& target) const {
  platform::Surface* surface = target.surface_;
  if (bitsPerPixel_ != 16 || surface == nullptr) return;
  std::uint8_t* screen = surface->Lock();
  if (screen == nullptr) return;
  const int pitch = surface->Pitch();
  int left = source.left, top = source.top;
  int tx = x, ty = y;
  // A negative position skips that many source columns: at x -6, drawing starts 6 columns further
  // into the source and at screen column 0.
  if (tx < 0) {
    left -= tx;
    tx = 0;
  }
  if (ty < 0) {
    top -= ty;
    ty = 0;
  }
  const int w = std::min(source.right - left, surface->Width() - tx);
  const int h = std::min(source.bottom - top, surface->Height() - ty);
  // A width cut below zero is turned into 0 inside the loop; converted to an unsigned size it
  // would otherwise become an enormous copy. A negative h simply runs no rows.
  for (int j = 0; j < h; ++j)
    std::memcpy(screen + static_cast<std::ptrdiff_t>(ty + j) * pitch + tx * 2,
                Row(top + j) + left * 2, static_cast<std::size_t>(w > 0 ? w : 0) * 2);
  surface->Unlock();
}
