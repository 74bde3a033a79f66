/*
 * Builds a window's frame once into its own image from shared tiles, then copies that image to the
 * back buffer on each draw. The copy goes through g_WindowSpans, which holds for each screen row
 * the byte ranges still uncovered; a window fills its share and removes it, so windows drawn
 * earlier end up in front. Events go to the children first, and what they leave unanswered can
 * drag the window. Message boxes share a counter that pauses a local game while at least one is
 * open.
 */
#include "widgets/framed_window.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/receivers.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"
#include "widgets/desktop.h"
#include "widgets/widget_input.h"
#include "widgets/widget_services.h"
#include "widgets/window_spans.h"

CWindowTiles* g_WindowTiles16 = nullptr;
CWindowTiles* g_WindowTiles8 = nullptr;
CWindowCascade g_WindowCascade;
CFramedWindow* g_LastFramedWindow = nullptr;

// The first serial is 1, which leaves 0 free to mean "no window"; FindWindowBySerial relies on
// that.
std::uint64_t NextWindowSerial() {
  static std::uint64_t next = 0;
  return ++next;
}

// A serial is not reused, so looking up a window that has left the layer gives null rather than
// some newer window, which a kept pointer could not promise.
CFramedWindow* FindWindowBySerial(std::uint64_t serial) {
  if (g_Desktop == nullptr || serial == 0) return nullptr;
  for (CElement* element : g_Desktop->WindowLayer()) {
    auto* window = dynamic_cast<CFramedWindow*>(element);
    if (window != nullptr && window->Serial() == serial) return window;
  }
  return nullptr;
}
int g_OpenMessageBoxes = 0;

namespace {

// In the order of CWindowTiles::Tile.
constexpr const char* kTileNames[CWindowTiles::kTileCount] = {"b",  "bl", "br", "c", "cl",
                                                              "cr", "t",  "tl", "tr"};
constexpr int kCascadeStep = 8;
constexpr int kCascadeMaxX = 400;
constexpr int kCascadeBottom = 500;

// Window pixels over screen pixels; a key pixel keeps a quarter of the screen pixel.
void CopyWindowPixels(std::uint16_t* __restrict out, const std::uint16_t* __restrict in, int n,
                      std::uint16_t key, std::uint16_t mask) {
  for (int i = 0; i < n; ++i) {
    const std::uint16_t p = in[i];
    // Shifting a packed pixel pushes the low bits of one colour channel into the next; the mask is
    // there to clear them.
    const auto dark = static_cast<std::uint16_t>((out[i] >> 2) & mask);
    out[i] = p == key ? dark : p;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Tiles

CWindowTiles::~CWindowTiles() { Free(); }

void CWindowTiles::Load(int tileSize) {
  // Loading again replaces the tiles, so the old pictures have to be deleted before their pointers
  // are overwritten.
  Free();
  const std::string prefix = tileSize == 8 ? "gfx\\interface\\win8_" : "gfx\\interface\\win_";
  CPalette* palette = GetPalette("dialogue.act");
  for (int i = 0; i < kTileCount; ++i) {
    auto* picture = new CPicture((prefix + kTileNames[i] + ".bmp").c_str());
    picture->SetPalette(palette);
    tiles_[i] = picture;
  }
}

void CWindowTiles::Free() {
  for (CPicture*& picture : tiles_) {
    delete picture;
    // Cleared pointers make a second Free harmless, such as the one in the destructor.
    picture = nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Window

CFramedWindow::CFramedWindow() : CElement("FramedWindow") {}

CFramedWindow::CFramedWindow(CPoint* position, int width, int height, int tileSize)
    : CElement("FramedWindow") {
  // Changes the caller's point, and has to run before Init, which copies the position from it.
  if (position != nullptr) MoveIntoScreen(*position, width, height);
  Init(position, width, height, tileSize);
}

CFramedWindow::~CFramedWindow() {
  // Keeps the global from pointing at a destroyed window.
  if (g_LastFramedWindow == this) g_LastFramedWindow = nullptr;
}

// The right and bottom tests come last and so win over the left and top ones. On a screen 800
// wide, a window of width 300 at x 600 moves to 500.
void CFramedWindow::MoveIntoScreen(CPoint& position, int width, int height) {
  const int screenWidth = CGraphics::GetScreenWidth();
  const int screenHeight = CGraphics::GetScreenHeight();
  if (position.x < 0) position.x = 0;
  if (position.x + width > screenWidth) position.x = screenWidth - width;
  if (position.y < kTopLimit) position.y = kTopLimit;
  if (position.y + height > screenHeight) position.y = screenHeight - height;
}

void CFramedWindow::Init(const CPoint* position, int width, int height, int tileSize) {
  dragging_ = false;
  shadow_ = false;
  tileSize_ = tileSize == 8 ? 8 : 16;
  tiles_ = tileSize_ == 8 ? g_WindowTiles8 : g_WindowTiles16;
  children_ = std::make_unique<CDrawableGroup>();
  const int requestedHeight = height;
  // Rounds down to whole tiles, with at least three so that a middle tile fits between the
  // corners: with 16-pixel tiles 100 becomes 96 and 20 becomes 48.
  width_ = std::max(width, 3 * tileSize_) / tileSize_ * tileSize_;
  height_ = std::max(height, 3 * tileSize_) / tileSize_ * tileSize_;
  image_ = std::make_unique<CSurface>(width_, height_, 16, kStorageMemory);
  if (position != nullptr) {
    x_ = position->x;
    y_ = position->y;
  } else {
    // Windows without a position step diagonally by 8 pixels. This one takes the current place
    // before the cascade advances for the next, and the cascade starts over once x passes 400.
    x_ = g_WindowCascade.x;
    y_ = g_WindowCascade.y;
    g_WindowCascade.x += kCascadeStep;
    g_WindowCascade.y += kCascadeStep;
    if (g_WindowCascade.x > kCascadeMaxX) g_WindowCascade = CWindowCascade{};
    // Only this window is lifted, not the cascade: a height of 300 at y 240 would end at 540, so y
    // becomes 200.
    if (requestedHeight + y_ > kCascadeBottom) y_ = kCascadeBottom - requestedHeight;
  }
  // Needs the tiles, the final size and the image, all set above.
  RenderFrame();
  g_LastFramedWindow = this;
}

void CFramedWindow::RenderFrame() {
  if (tiles_ == nullptr || !tiles_->IsLoaded() || image_ == nullptr) return;
  const int tile = tileSize_;
  const int columns = width_ / tile;
  const int rows = height_ / tile;
  // The tile pictures are shared by every window of the same tile size, so target, clipping and
  // position are set anew before each draw.
  auto put = [&](CWindowTiles::Tile which, int px, int py) {
    CPicture* picture = tiles_->Get(which);
    picture->SetTarget(image_.get());
    picture->SetClipRect(0, 0, width_, height_);
    picture->SetPosition(px, py);
    picture->Draw(0);
  };
  put(CWindowTiles::kTopLeft, 0, 0);
  put(CWindowTiles::kTopRight, width_ - tile, 0);
  // A width of 96 has six 16-pixel columns: the corners stand at 0 and 80, and this loop fills 16
  // to 64.
  for (int i = 1; i <= columns - 2; ++i) put(CWindowTiles::kTop, i * tile, 0);
  put(CWindowTiles::kBottomLeft, 0, height_ - tile);
  put(CWindowTiles::kBottomRight, width_ - tile, height_ - tile);
  for (int i = 1; i <= columns - 2; ++i) put(CWindowTiles::kBottom, i * tile, height_ - tile);
  for (int j = 1; j <= rows - 2; ++j) {
    put(CWindowTiles::kLeft, 0, j * tile);
    put(CWindowTiles::kRight, width_ - tile, j * tile);
    for (int i = 1; i <= columns - 2; ++i) put(CWindowTiles::kCentre, i * tile, j * tile);
  }
}

const char* CFramedWindow::GetUpperRollover(const CPoint& /*point*/) { return nullptr; }
const char* CFramedWindow::GetLowerRollover(const CPoint& /*point*/) { return nullptr; }

bool CFramedWindow::ContainsPoint(int px, int py) const {
  // Both borders count as inside, unlike in Drawable::HitTest: at x 10 and width 96, the columns
  // 10 to 106 hit.
  return x_ <= px && px <= x_ + width_ && y_ <= py && py <= y_ + height_;
}

void CFramedWindow::CopyIntoSpans() {
  if (g_WindowSpans == nullptr || g_BackBuffer == nullptr) return;
  const int screenHeight = std::min(CGraphics::GetScreenHeight(), g_WindowSpans->RowCount());
  const int firstRow = std::max(y_, 0);
  const int endRow = std::min(y_ + height_, screenHeight - 1);
  const std::uint16_t key = CGraphics::MakeColour(kKeyLevel, kKeyLevel, kKeyLevel);
  const std::uint16_t mask = CGraphics::MakeColour(kMaskLevel, kMaskLevel, kMaskLevel);
  // Spans are measured in bytes, two for each 16-bit pixel: x 100 and width 96 give the range 200
  // to 392.
  const int left = 2 * x_;
  const int right = 2 * (x_ + width_);
  // The remaining ranges are collected in a separate vector because the row's own is being walked.
  // The swap below then passes the old storage on for reuse by the next row.
  std::vector<WindowSpanPair>& kept = g_WindowSpans->Scratch();
  for (int row = firstRow; row < endRow; ++row) {
    auto* screen = reinterpret_cast<std::uint16_t*>(g_BackBuffer->Row(row));
    const auto* window = reinterpret_cast<const std::uint16_t*>(image_->Row(row - y_));
    // The byte range [a, b) of the screen row; image column = screen column - x.
    auto copy = [&](int a, int b) {
      CopyWindowPixels(screen + a / 2, window + (a / 2 - x_), (b - a) / 2, key, mask);
    };
    WindowSpanRow& spans = g_WindowSpans->Row(row);
    kept.clear();
    // For a window at 200 to 392, a free range of 0 to 1280 is copied in the middle and leaves 0
    // to 200 and 392 to 1280; a range of 300 to 350 is used up. Key pixels use up their range too,
    // so they darken what the back buffer already holds and no later window fills them.
    for (const WindowSpanPair& pair : spans.pairs) {
      const int s = pair.start;
      const int e = pair.end;
      if (right <= s || e <= left) {
        kept.push_back(pair);
        continue;
      }
      if (s < left) kept.push_back({s, left});
      copy(std::max(s, left), std::min(e, right));
      if (right < e) kept.push_back({right, e});
    }
    spans.pairs.swap(kept);
  }
}

int CFramedWindow::Draw(int parameter) {
  if (image_ == nullptr) return 0;
  const int screenHeight = CGraphics::GetScreenHeight();
  if (y_ >= screenHeight - 1 || y_ + height_ <= 0) return 0;
  CopyIntoSpans();
  if (shadow_ && g_BackBuffer != nullptr) {
    // The shadow falls to the lower left: one strip beside the window and one below it, which meet
    // at x_.
    g_BackBuffer->HalveBrightness(
        CRect{x_ - kShadowOffset, y_ + kShadowOffset, x_, y_ + height_ + kShadowOffset});
    g_BackBuffer->HalveBrightness(
        CRect{x_, y_ + height_, x_ + width_ - kShadowOffset, y_ + height_ + kShadowOffset});
  }
  if (children_ != nullptr) children_->Draw(parameter);
  return 0;
}

int CFramedWindow::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  const int type = event->GetType();
  // Answered before the children are asked, so they do not see this event.
  if (type == _CKVEVT_CLOSEALLWINDOWS_) return 1;
  int answer = children_ != nullptr ? children_->HandleEvent(event) : 0;
  if (answer == 0 && image_ != nullptr) {
    int mx = 0, my = 0;
    widget_input::MousePosition(mx, my);
    const bool leftDown = widget_input::IsLeftButtonDown();
    // Tested ahead of ContainsPoint because a fast mouse can be outside the window before the
    // window has caught up.
    if (type == _CKVEVT_MOUSELBHELD_ && dragging_ && leftDown) {
      x_ = mx - grabX_;
      y_ = my - grabY_;
      // On a screen 800 wide, a window of width 96 stops at x 703. The outer max keeps a window
      // larger than the screen at 0.
      x_ = std::max(std::min(x_, CGraphics::GetScreenWidth() - width_ - 1), 0);
      y_ = std::max(std::min(y_, CGraphics::GetScreenHeight() - height_ - 1), 0);
      answer = 3;
    }
    if (ContainsPoint(mx, my)) {
      switch (type) {
        case _CKVEVT_MOUSEMOVE_:
        case _CKVEVT_MOUSELBDOUBLECLICK_:
          answer = 3;
          break;
        case _CKVEVT_MOUSELBUP_:
          dragging_ = false;
          answer = 3;
          break;
        case _CKVEVT_MOUSELBDOWN_:
          if (leftDown) {
            dragging_ = true;
            // Remembers where in the window the mouse took hold. Grabbed at (150, 120) with the
            // window at (100, 100), the offset is (50, 20), and moving the mouse to (180, 130)
            // puts the window at (130, 110).
            grabX_ = mx - x_;
            grabY_ = my - y_;
          }
          answer = 2;
          break;
        default:
          break;
      }
    }
  }
  // Ends the drag also when the release was answered by a child or happened outside the window,
  // where the case above is not reached.
  if (!widget_input::IsLeftButtonDown()) dragging_ = false;
  return answer;
}

// ---------------------------------------------------------------------------------------
// Pausing for message boxes

namespace {

// The boxes' own slot: a box's pause is a hold apart from the player's, and never sent.
constexpr int kMessageBoxSlot = -2;

void PostPauseEvent(int type) {
  auto* event = new CKVEvent_PAUSE(type, g_SystemId);
  event->Set(CKVEvent_PAUSE::kPlayer, kMessageBoxSlot);
  PostEvent(event);
}

}  // namespace

void PauseForMessageBox() {
  ++g_OpenMessageBoxes;
  // Only the first box pauses. With two boxes the count goes 1, 2, 1, 0, and events are posted
  // only at the first 1 and at 0. Network games keep the count but post nothing.
  if (g_OpenMessageBoxes == 1 && !widget_services::NetworkGame()) PostPauseEvent(_CKVEVT_PAUSE_);
}

void UnpauseForMessageBox() {
  // Each call has to match an earlier PauseForMessageBox, or the game resumes while a box is still
  // open.
  --g_OpenMessageBoxes;
  if (g_OpenMessageBoxes <= 0 && !widget_services::NetworkGame()) {
    PostPauseEvent(_CKVEVT_UNPAUSE_);
  }
}
