// The base of every window, dialog and pop-up: a frame tiled from nine pictures into the
// window's own 16-bit image, which the desktop's window layer copies onto the back buffer
// from the front-most window to the back-most, each taking only the row spans still free.
// Image pixels of the key colour (35, 35, 35) show the background at a quarter of its
// brightness. A window can be dragged with the left mouse button. Also here: the two tile
// sets, the cascade of default positions and the pause counting of message boxes.
#pragma once
#include <cstdint>
#include <array>
#include <memory>

#include "core/element.h"
#include "media/point.h"

class CDrawableGroup;
class CPicture;
class CSurface;

// The nine tile pictures of a frame.
class CWindowTiles {
 public:
  enum Tile {
    kBottom,
    kBottomLeft,
    kBottomRight,
    kCentre,
    kLeft,
    kRight,
    kTop,
    kTopLeft,
    kTopRight
  };
  static constexpr int kTileCount = 9;

  CWindowTiles() = default;
  ~CWindowTiles();
  CWindowTiles(const CWindowTiles&) = delete;
  CWindowTiles& operator=(const CWindowTiles&) = delete;

  // The set of that size: "gfx\interface\win_*.bmp" for 16, "win8_*" for 8, each in the
  // palette "dialogue.act". A loaded set is freed first.
  void Load(int tileSize);
  // Deletes the nine pictures.
  void Free();

  CPicture* Get(Tile tile) const { return tiles_[tile]; }
  bool IsLoaded() const { return tiles_[0] != nullptr; }

 private:
  std::array<CPicture*, kTileCount> tiles_{};
};

// Made and loaded at start-up, freed and deleted at shutdown; null outside.
extern CWindowTiles* g_WindowTiles16;
extern CWindowTiles* g_WindowTiles8;

// The next default window position; (200, 100) at start.
struct CWindowCascade {
  static constexpr int kStartX = 200;
  static constexpr int kStartY = 100;
  int x = kStartX;
  int y = kStartY;
};
extern CWindowCascade g_WindowCascade;

class CFramedWindow;
// The window most recently initialised (null when it has been deleted).
extern CFramedWindow* g_LastFramedWindow;
// The number of open message boxes.
extern int g_OpenMessageBoxes;

// The serial of the next window made.
std::uint64_t NextWindowSerial();
// The window of the desktop's window layer with the serial; null when it has gone.
CFramedWindow* FindWindowBySerial(std::uint64_t serial);

class CFramedWindow : public CElement {
 public:
  // The translucent key colour of window images, and the mask that keeps a quarter of the
  // background's brightness.
  static constexpr int kKeyLevel = 35;
  static constexpr int kMaskLevel = 63;
  static constexpr int kShadowOffset = 8;
  // Windows placed by the caller keep below the top bar.
  static constexpr int kTopLimit = 32;

  // A window without a frame; the subclass calls Init later.
  CFramedWindow();
  // The position (when given) is first moved into the screen, in place; then Init.
  CFramedWindow(CPoint* position, int width, int height, int tileSize);
  // Deletes the children and the image.
  ~CFramedWindow() override;
  CFramedWindow(const CFramedWindow&) = delete;
  CFramedWindow& operator=(const CFramedWindow&) = delete;

  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;
  // Tiles the frame into the window image.
  virtual void RenderFrame();
  // Texts shown for a screen point inside the window (upper and lower line); null here.
  virtual const char* GetUpperRollover(const CPoint& point);
  virtual const char* GetLowerRollover(const CPoint& point);

  // (Re)initialises the window: a new children group and image, the size rounded to the
  // tiles, the position given or the next cascade position, the frame rendered.
  void Init(const CPoint* position, int width, int height, int tileSize);
  // Borders included.
  bool ContainsPoint(int px, int py) const;

  CDrawableGroup* Children() const { return children_.get(); }
  CSurface* Image() const { return image_.get(); }
  CWindowTiles* Tiles() const { return tiles_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int TileSize() const { return tileSize_; }
  bool IsDragging() const { return dragging_; }
  // A number no other window of the run shares: a handle that outlives the window.
  std::uint64_t Serial() const { return serial_; }
  bool HasShadow() const { return shadow_; }
  void SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
  }

  // Moves a position into the screen: left and top edges first (the top at 32), then the
  // right and bottom edges.
  static void MoveIntoScreen(CPoint& position, int width, int height);

 protected:
  void SetShadow(bool on) { shadow_ = on; }
  // Copies the window's rows into the back buffer where the spans are free, and takes
  // those stretches out of the spans.
  void CopyIntoSpans();

  std::unique_ptr<CDrawableGroup> children_;
  std::unique_ptr<CSurface> image_;
  CWindowTiles* tiles_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int x_ = 0;
  int y_ = 0;
  bool dragging_ = false;
  std::uint64_t serial_ = NextWindowSerial();
  int tileSize_ = 16;
  int grabX_ = 0;
  int grabY_ = 0;
  bool shadow_ = false;
};

// Called by the message box's constructors and destructor: the first open box pauses a
// game that is not a network game, the last one to close unpauses it.
void PauseForMessageBox();
void UnpauseForMessageBox();
