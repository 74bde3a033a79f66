// The graphics system: the 800x600 16-bit back buffer in memory into which everything
// draws, its presentation on the screen once a frame with the game-drawn cursor on top,
// colour conversion into the screen's 16-bit format (565 or 555), cursors and screenshots.
#pragma once
#include <cstdint>

#include "media/directx_base.h"
#include "media/rect.h"

namespace platform {
class Surface;
}
class CImageBase;
class CSurface;
class CPalette;
class CDisplay;

// The graphics system's operations act on the globals below whatever object they are
// called on; images, fonts, pictures and screen elements derive from it.
class CGraphics {
 public:
  CGraphics() = default;
  virtual ~CGraphics() = default;

  // The graphics system object (g_Graphics): makes the display (g_Display,
  // g_GraphicsReady) and takes "ERI.bmp" as the default palette.
  static CGraphics* CreateGraphicsSystem();

  // Sets the display mode and makes g_BackBuffer and g_ScreenImage. False without a
  // display, when the mode cannot be set or the pixel format is not 565 or 555.
  static bool SetVideoMode(int width, int height, int bits, bool windowed);
  // The same, keeping g_BackBuffer: only the screen image is made again. After a failure
  // g_ScreenImage is null and nothing is presented until a later mode set succeeds.
  static bool SetVideoModeKeepBuffer(int width, int height, int bits, bool windowed);
  // Restores the screen when the game becomes active again: the mode, then the cursors.
  static void ResetVideoMode();

  // Copies the back buffer to the screen, draws the cursor and flips; nothing while the
  // application is inactive or without a screen image.
  static void Present();
  // Copies only that rectangle of the back buffer to the screen and flips; no cursor.
  static void PresentRect(const CRect& rect);

  // The colour (values above 255 count as 255, below 0 as 0) in the screen's format; 0
  // while the format is unsupported.
  static std::uint16_t MakeColour(int r, int g, int b);

  static std::uint8_t* GetBackBufferPixels();
  static int GetBackBufferPitch();
  static int GetScreenWidth();
  static int GetScreenHeight();
  static void SetScreenRect(const CRect& rect);
  static void SetDefaultPalette(const char* paletteName);

  // Loads a cursor image and answers its index (the first call answers 1); 0 when the
  // table is full.
  static int AddCursor(const char* fileName);
  // 0: no cursor.
  static void SelectCursor(int index);
  // Writes the back buffer to "ScreenSave<n>.bmp" (24-bit) under the first unused number.
  // False when the pixel format is unsupported or the file cannot be written.
  static bool SaveScreenshot();

  // Deletes the back buffer, the screen image and the cursors, and ends the display.
  static void Shutdown();
};

// The display beneath the graphics system: the screen's pages and off-screen surfaces.
class CDisplay : public CDirectXBase {
 public:
  CDisplay() = default;
  ~CDisplay() override;

  bool Init();
  bool SetFullScreen(bool fullScreen);
  bool SetMode(int width, int height, int bits, bool fullScreen);
  bool CreatePrimarySurfaces();
  // An off-screen 16-bit surface, or null.
  platform::Surface* CreateSurface(int width, int height);
  // The source colour key (pure green of the current format); fails with
  // "Grafix mode is NOT supported" while the format is unsupported.
  bool SetColourKey(platform::Surface* surface);
  std::uint8_t* LockSurface(platform::Surface* surface);
  bool UnlockSurface(platform::Surface* surface);
  // Draws the cursor at the mouse position onto the back surface, once per flip.
  void DrawCursor(CImageBase* cursor);
  void Flip();
  void Release();

  platform::Surface* BackSurface() const { return backSurface_; }
  // Green mask of the back surface's pixel format.
  std::uint16_t GreenMask() const { return greenMask_; }
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  bool CursorDrawn() const { return cursorDrawn_; }

  // Where DrawCursor reads the mouse (platform::GetCursorPos unless replaced; tests
  // substitute their own). Null restores the default.
  using CursorPositionFunction = void (*)(int& x, int& y);
  static void SetCursorPositionSource(CursorPositionFunction function);

 private:
  int screenHeight_ = 0;
  int screenWidth_ = 0;
  int bitsPerPixel_ = 0;
  bool fullScreen_ = false;
  platform::Surface* backSurface_ = nullptr;
  std::uint16_t greenMask_ = 0;
  bool cursorDrawn_ = true;
};

inline constexpr int kMaxCursors = 17;

// The cursor images: entry 0 is a spare copy of the first cursor loaded and never drawn.
struct CCursorTable {
  CSurface* images[kMaxCursors] = {};
  int count = 0;
  int selected = 0;
};

extern CGraphics* g_Graphics;
extern CDisplay* g_Display;
extern std::uint8_t g_GraphicsReady;
extern CSurface* g_BackBuffer;
extern CSurface* g_ScreenImage;
extern CRect g_ScreenRect;
// 0: 565, 1: 555, 2: unsupported (until the first mode set).
extern int g_PixelFormat;
extern std::uint16_t g_ColourKey;
extern CPalette* g_DefaultPalette;
extern CCursorTable g_Cursors;
extern int g_Windowed;
// Set from the activation message; nothing is presented while it is 0.
extern int g_AppActive;

// The desktop reloads its cursors here after a mode reset (registered by the desktop).
using DesktopCursorLoader = void (*)();
void SetDesktopCursorLoader(DesktopCursorLoader loader);
