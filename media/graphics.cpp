/*
 * Drawing goes into a back buffer in memory, and presenting copies that buffer into the display's
 * back surface and flips it into view. CreateGraphicsSystem must run first, then a mode set, which
 * builds the back buffer and a screen image that only borrows the display's surface. The mode set
 * also settles the pixel format, colour key and palettes, which colour conversion, cursors and
 * screenshots then read from shared globals. Shutdown takes things down in reverse, images before
 * the display.
 */
#include "media/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/error.h"
#include "core/file.h"
#include "media/directx_error.h"
#include "media/image.h"
#include "media/palette.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "platform/window.h"

CGraphics* g_Graphics = nullptr;
CDisplay* g_Display = nullptr;
std::uint8_t g_GraphicsReady = 0;
CSurface* g_BackBuffer = nullptr;
CSurface* g_ScreenImage = nullptr;
CRect g_ScreenRect{0, 0, 800, 600};
int g_PixelFormat = 2;
// Pure green in 565 form. MakeScreen replaces it with the green mask of the mode really set, so in
// a 555 mode it becomes 0x03E0.
std::uint16_t g_ColourKey = 0x07E0;
CPalette* g_DefaultPalette = nullptr;
CCursorTable g_Cursors;
int g_Windowed = 0;
int g_AppActive = 1;

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr const char* kSelectCursor = "gfx\\interface\\cursor_select.bmp";
// The top bit is set in both codes, so they are written as unsigned and cast to the negative
// 32-bit value that the error report takes.
constexpr std::int32_t kOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);
constexpr std::int32_t kGenericFailure = static_cast<std::int32_t>(0x80004005u);

DesktopCursorLoader g_desktopCursorLoader = nullptr;
CDisplay::CursorPositionFunction g_cursorPosition = nullptr;

// Walks the whole table rather than the first count entries; deleting a null entry does nothing.
// The zero count makes the next AddCursor fill entry 0 again. The selection is left alone, so
// callers reset it themselves.
void DeleteCursors() {
  for (int i = 0; i < kMaxCursors; ++i) {
    delete g_Cursors.images[i];
    g_Cursors.images[i] = nullptr;
  }
  g_Cursors.count = 0;
}

bool MakeScreen(int width, int height, int bits, bool windowed, bool keepBuffer) {
  if (!g_GraphicsReady || g_Display == nullptr) return false;
  // With keepBuffer the old buffer and its picture survive the mode change. Otherwise the null
  // pointer is what makes a new one get created further down.
  if (!keepBuffer) {
    delete g_BackBuffer;
    g_BackBuffer = nullptr;
  }
  // Never left pointing at a deleted screen, also when the mode set fails.
  delete g_ScreenImage;
  g_ScreenImage = nullptr;
  if (!g_Display->SetMode(width, height, bits, !windowed)) return false;
  // A kept buffer is not resized here: it stays at the size it was made with, even if the new mode
  // has another.
  if (g_BackBuffer == nullptr) g_BackBuffer = new CSurface(width, height, 16, kStorageMemory);
  platform::Surface* back = g_Display->BackSurface();
  // A screen image allocates no pixels of its own. It takes its size and pitch from the attached
  // surface and never releases it, so it must be made again after each mode set.
  g_ScreenImage = new CSurface(width, height, 16, kStorageScreen);
  g_ScreenImage->AttachSurface(back);
  g_ScreenRect = CRect{0, 0, back->Width(), back->Height()};
  // The green mask is enough to tell the formats apart: 565 gives green six bits, 555 gives it
  // five.
  const std::uint16_t green = g_Display->GreenMask();
  if (green == platform::kGreenMask565) {
    g_PixelFormat = 0;
  } else if (green == platform::kGreenMask555) {
    g_PixelFormat = 1;
  } else {
    // In this state MakeColour answers 0, and SetColourKey and SaveScreenshot refuse to work.
    g_PixelFormat = 2;
    return false;
  }
  // Green at full strength with no red or blue has the same bits as the mask, so the mask serves
  // directly as the key. Format and key are both settled before the palettes are rebuilt.
  g_ColourKey = green;
  RebuildAllPalettes();
  return true;
}

// Writes the low byte first, whatever the processor's byte order, as BMP fields require. For
// example 1440054 (0x15F936) becomes 36 F9 15 00.
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

void SetDesktopCursorLoader(DesktopCursorLoader loader) { g_desktopCursorLoader = loader; }

// ---------------------------------------------------------------------------------------
// CGraphics

CGraphics* CGraphics::CreateGraphicsSystem() {
  // The object is returned even when the display fails to start; the failure shows only in
  // g_GraphicsReady, which makes every later mode set return false. The caller has to store the
  // result in g_Graphics.
  auto* graphics = new CGraphics;
  g_Display = new CDisplay;
  g_GraphicsReady = g_Display->Init() ? 1 : 0;
  // Images copy this pointer when they are constructed, so it has to be set before images that
  // rely on it are loaded.
  g_DefaultPalette = GetPalette("ERI.bmp");
  return graphics;
}

bool CGraphics::SetVideoMode(int width, int height, int bits, bool windowed) {
  return MakeScreen(width, height, bits, windowed, false);
}

bool CGraphics::SetVideoModeKeepBuffer(int width, int height, int bits, bool windowed) {
  return MakeScreen(width, height, bits, windowed, true);
}

void CGraphics::ResetVideoMode() {
  // The back buffer is kept, so the next Present can show the last picture without everything
  // being drawn again.
  SetVideoModeKeepBuffer(kScreenWidth, kScreenHeight, 16, g_Windowed != 0);
  // Cursors may live in display surfaces and carry a key in the old format, so they are loaded
  // afresh once the new mode is in place.
  DeleteCursors();
  g_Cursors.selected = 0;
  // The desktop's cursors come first and take the lower indices. The selection cursor gets the
  // next free one, or 0, meaning no cursor, if the table is full by then.
  if (g_desktopCursorLoader) g_desktopCursorLoader();
  SelectCursor(AddCursor(kSelectCursor));
}

void CGraphics::Present() {
  if (g_AppActive == 0) return;
  // Set again every frame, because SetScreenRect may have narrowed it and BlitRectTo rounds the
  // clip rectangle it is given in place.
  g_ScreenRect = CRect{0, 0, kScreenWidth, kScreenHeight};
  if (g_BackBuffer == nullptr || g_ScreenImage == nullptr || g_Display == nullptr) return;
  g_BackBuffer->BlitRectTo(0, 0, CRect{0, 0, g_BackBuffer->Width(), g_BackBuffer->Height()},
                           &g_ScreenRect, g_ScreenImage, nullptr);
  // Entry 0 is excluded by the first test. The upper bound covers an index that was selected
  // without a check or has outlived its cursor.
  const int selected = g_Cursors.selected;
  if (selected > 0 && selected < g_Cursors.count && g_Cursors.images[selected] != nullptr)
    g_Display->DrawCursor(g_Cursors.images[selected]);
  // Has to come after DrawCursor: the cursor goes onto the page about to be shown, and the flip
  // allows it to be drawn again.
  g_Display->Flip();
}

void CGraphics::PresentRect(const CRect& rect) {
  if (g_AppActive == 0) return;
  g_ScreenRect = CRect{0, 0, kScreenWidth, kScreenHeight};
  if (g_BackBuffer == nullptr || g_ScreenImage == nullptr || g_Display == nullptr) return;
  platform::Surface* screen = g_ScreenImage->Surface();
  const std::uint8_t* pixels = g_BackBuffer->Pixels();
  if (screen == nullptr || pixels == nullptr) return;
  // The rectangle is cut to both images, with right and bottom exclusive. For example {-10, 5, 50,
  // 20} becomes columns 0 to 49 of rows 5 to 19, which is 100 bytes a row.
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min({rect.right, g_BackBuffer->Width(), screen->Width()});
  const int bottom = std::min({rect.bottom, g_BackBuffer->Height(), screen->Height()});
  if (left < right && top < bottom) {
    std::uint8_t* out = screen->Lock();
    if (out != nullptr) {
      // Copied row by row, because the screen surface and the back buffer may have different
      // pitches.
      for (int y = top; y < bottom; ++y)
        std::memcpy(out + static_cast<std::ptrdiff_t>(y) * screen->Pitch() + left * 2,
                    g_BackBuffer->Row(y) + left * 2, static_cast<std::size_t>(right - left) * 2);
    }
    screen->Unlock();
  }
  g_Display->Flip();
}

std::uint16_t CGraphics::MakeColour(int r, int g, int b) {
  // Without the clamp, a value above 255 would spill into the bits of the neighbouring channel.
  r = std::clamp(r, 0, 255);
  g = std::clamp(g, 0, 255);
  b = std::clamp(b, 0, 255);
  // The low bits of each channel are dropped and the rest packed as red, green, blue from the top.
  // For example (255, 128, 0) gives 0xFC00 in 565 and 0x7E00 in 555.
  switch (g_PixelFormat) {
    case 0:
      return static_cast<std::uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
    case 1:
      return static_cast<std::uint16_t>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
    default:
      return 0;
  }
}

// Null until a mode has been set. The pointer goes stale when SetVideoMode or Shutdown deletes the
// buffer, so fetch it again after either.
std::uint8_t* CGraphics::GetBackBufferPixels() {
  return g_BackBuffer ? g_BackBuffer->Pixels() : nullptr;
}
int CGraphics::GetBackBufferPitch() { return g_BackBuffer ? g_BackBuffer->Pitch() : 0; }
int CGraphics::GetScreenWidth() { return g_BackBuffer ? g_BackBuffer->Width() : 0; }
int CGraphics::GetScreenHeight() { return g_BackBuffer ? g_BackBuffer->Height() : 0; }

void CGraphics::SetScreenRect(const CRect& rect) { g_ScreenRect = rect; }

// Affects only images constructed afterwards; existing ones keep the palette pointer they took.
void CGraphics::SetDefaultPalette(const char* paletteName) {
  g_DefaultPalette = GetPalette(paletteName);
}

int CGraphics::AddCursor(const char* fileName) {
  if (g_Cursors.count >= kMaxCursors) return 0;
  // The first file is loaded twice, into entries 0 and 1, so that index 0 can mean both "no
  // cursor" and "table full". That leaves 16 usable cursors of the 17 entries.
  if (g_Cursors.count == 0) {
    g_Cursors.images[0] = new CSurface(fileName, kStorageSurface, false);
    g_Cursors.count = 1;
  }
  const int index = g_Cursors.count;
  auto* cursor = new CSurface(fileName, kStorageSurface, false);
  // A cursor without a surface of its own is drawn in software with the same key.
  if (cursor->Surface() != nullptr && g_Display != nullptr)
    g_Display->SetColourKey(cursor->Surface());
  g_Cursors.images[index] = cursor;
  g_Cursors.count = index + 1;
  return index;
}

// The index is stored unchecked; Present tests it against the table before drawing.
void CGraphics::SelectCursor(int index) { g_Cursors.selected = index; }

bool CGraphics::SaveScreenshot() {
  if (g_PixelFormat != 0 && g_PixelFormat != 1) return false;
  // The loops below read 800 by 600 pixels of two bytes each, so a smaller buffer is refused. A
  // larger one is cropped to its top left part.
  if (g_BackBuffer == nullptr || g_BackBuffer->Pixels() == nullptr ||
      g_BackBuffer->BitsPerPixel() != 16 || g_BackBuffer->Width() < kScreenWidth ||
      g_BackBuffer->Height() < kScreenHeight)
    return false;
  char name[32] = {};
  bool found = false;
  // A number counts as free when its file cannot be opened for reading. The longest name,
  // "ScreenSave99999.bmp", has 19 characters and fits the buffer.
  for (int n = 0; n < 100000 && !found; ++n) {
    std::snprintf(name, sizeof name, "ScreenSave%d.bmp", n);
    std::FILE* existing = platform::OpenDataFile(name, "rb");
    if (existing == nullptr) {
      found = true;
    } else {
      std::fclose(existing);
    }
  }
  if (!found) return false;

  // BMP rows must be a multiple of four bytes long; 2400 already is, so no padding is written.
  constexpr int kRowBytes = kScreenWidth * 3;
  constexpr std::size_t kPixelBytes = static_cast<std::size_t>(kRowBytes) * kScreenHeight;
  // Zero-filled, so header fields not set below, such as the compression type, read as 0.
  std::vector<std::uint8_t> image(54 + kPixelBytes, 0);
  std::uint8_t* h = image.data();
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, static_cast<std::uint32_t>(image.size()));  // the true file size
  // The pixels start after the 14-byte file header and the 40-byte info header.
  Put32(h + 10, 54);
  Put32(h + 14, 40);
  Put32(h + 18, kScreenWidth);
  // A positive height means that the rows are stored from the bottom up, which is why the loop
  // below starts at the last row.
  Put32(h + 22, kScreenHeight);
  Put16(h + 26, 1);
  Put16(h + 28, 24);
  Put32(h + 38, 2834);
  Put32(h + 42, 2834);
  const bool is565 = g_PixelFormat == 0;
  std::uint8_t* out = image.data() + 54;
  for (int row = kScreenHeight - 1; row >= 0; --row) {
    const std::uint8_t* src = g_BackBuffer->Row(row);
    // Each pixel is written as blue, green, red. Channels are shifted up to eight bits with zeros
    // below, so full five-bit blue, 31, becomes 248 and full six-bit green, 63, becomes 252.
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint16_t p = static_cast<std::uint16_t>(src[2 * x] | (src[2 * x + 1] << 8));
      *out++ = static_cast<std::uint8_t>((p & 0x1F) << 3);
      if (is565) {
        *out++ = static_cast<std::uint8_t>(((p >> 5) & 0x3F) << 2);
        *out++ = static_cast<std::uint8_t>((p >> 11) << 3);
      } else {
        *out++ = static_cast<std::uint8_t>(((p >> 5) & 0x1F) << 3);
        *out++ = static_cast<std::uint8_t>(((p >> 10) & 0x1F) << 3);
      }
    }
  }
  CFile file(name, "wb");
  if (file.Failed()) return false;
  return file.Write(image.data(), image.size()) && file.Close();
}

// Images and cursors go before the display, since cursors may own surfaces made through it.
// Pointers are nulled as they are freed, so a second call finds nothing left to delete.
void CGraphics::Shutdown() {
  delete g_BackBuffer;
  g_BackBuffer = nullptr;
  delete g_ScreenImage;
  g_ScreenImage = nullptr;
  DeleteCursors();
  g_Cursors.selected = 0;
  if (g_Display != nullptr) {
    g_Display->Release();
    delete g_Display;
    g_Display = nullptr;
  }
  g_GraphicsReady = 0;
}

// ---------------------------------------------------------------------------------------
// CDisplay

CDisplay::~CDisplay() = default;

void CDisplay::SetCursorPositionSource(CursorPositionFunction function) {
  g_cursorPosition = function;
}

bool CDisplay::Init() {
  fullScreen_ = false;
  // Counts as drawn already, so no cursor appears before the first flip.
  cursorDrawn_ = true;
  if (!platform::DisplayInit()) {
    ReportDirectXError("DirectDraw", __LINE__, kGenericFailure);
    return false;
  }
  greenMask_ = platform::DisplayGreenMask();
  return true;
}

bool CDisplay::SetFullScreen(bool fullScreen) {
  fullScreen_ = fullScreen;
  return true;
}

bool CDisplay::SetMode(int width, int height, int bits, bool fullScreen) {
  if (!SetFullScreen(fullScreen)) return false;
  // Forgotten before the mode changes, so that after a failure BackSurface answers null and
  // DrawCursor does nothing.
  backSurface_ = nullptr;
  if (!platform::DisplaySetMode(width, height, bits)) {
    ReportDirectXError("DirectDraw", __LINE__, kGenericFailure);
    return false;
  }
  if (!CreatePrimarySurfaces()) return false;
  // The size comes from the surface actually obtained, not from the one asked for.
  screenWidth_ = backSurface_->Width();
  screenHeight_ = backSurface_->Height();
  bitsPerPixel_ = bits;
  return true;
}

bool CDisplay::CreatePrimarySurfaces() {
  backSurface_ = platform::DisplayBackSurface();
  if (backSurface_ == nullptr) {
    CriticalError("Failed to create primary surface! (code:%d)", kGenericFailure);
    return false;
  }
  // Read again because the mode just set may use another pixel format than the one Init found.
  greenMask_ = platform::DisplayGreenMask();
  return true;
}

// The caller owns the result and must give it back with platform::ReleaseSurface. Failure is
// reported here and also answered as null, which lets an image fall back to memory.
platform::Surface* CDisplay::CreateSurface(int width, int height) {
  platform::Surface* surface = platform::CreateOffscreenSurface(width, height);
  if (surface == nullptr) ReportDirectXError("DirectDraw", __LINE__, kOutOfMemory);
  return surface;
}

bool CDisplay::SetColourKey(platform::Surface* surface) {
  if (g_PixelFormat != 0 && g_PixelFormat != 1) {
    CriticalError("Grafix mode is NOT supported");
    return false;
  }
  if (surface == nullptr) return false;
  surface->SetColourKey(g_PixelFormat == 1 ? platform::kGreenMask555 : platform::kGreenMask565);
  return true;
}

std::uint8_t* CDisplay::LockSurface(platform::Surface* surface) {
  return surface ? surface->Lock() : nullptr;
}

bool CDisplay::UnlockSurface(platform::Surface* surface) {
  if (surface == nullptr) return false;
  surface->Unlock();
  return true;
}

void CDisplay::DrawCursor(CImageBase* cursor) {
  // Without a flip in between, a second call draws nothing.
  if (cursorDrawn_ || cursor == nullptr || backSurface_ == nullptr) return;
  int mx = 0, my = 0;
  if (g_cursorPosition) {
    g_cursorPosition(mx, my);
  } else {
    platform::GetCursorPos(mx, my);
  }
  // A position left of or above the screen is moved to its edge. At the other edges the cursor is
  // cut: 32 columns wide at x 790 on an 800-wide screen, it shows 10.
  mx = std::max(mx, 0);
  my = std::max(my, 0);
  const int w = std::min(cursor->Width(), backSurface_->Width() - mx);
  const int h = std::min(cursor->Height(), backSurface_->Height() - my);
  // Set before the size test, so a cursor lying wholly off the screen also uses up its turn for
  // this frame.
  cursorDrawn_ = true;
  if (w <= 0 || h <= 0) return;
  if (cursor->Surface() != nullptr) {
    backSurface_->BltFastKeyed(mx, my, *cursor->Surface(), platform::SurfaceRect{0, 0, w, h});
    return;
  }
  // In memory: the same keyed copy in software.
  if (cursor->BitsPerPixel() != 16 || cursor->Pixels() == nullptr) return;
  std::uint8_t* screen = backSurface_->Lock();
  if (screen == nullptr) return;
  const std::uint16_t key = g_ColourKey;
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const std::uint16_t*>(cursor->Row(y));
    auto* dst = reinterpret_cast<std::uint16_t*>(screen + static_cast<std::ptrdiff_t>(my + y) *
                                                              backSurface_->Pitch()) +
                mx;
    for (int x = 0; x < w; ++x)
      if (src[x] != key) dst[x] = src[x];
  }
  backSurface_->Unlock();
}

void CDisplay::Flip() {
  platform::DisplayFlip();
  cursorDrawn_ = false;
}

// The destructor does not do this, so Shutdown calls it before deleting the object.
void CDisplay::Release() {
  platform::DisplayRelease();
  backSurface_ = nullptr;
}
