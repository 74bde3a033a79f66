/*
 * Keeps the world as a 152 by 152 image, which Refresh renders and Draw copies to the back buffer
 * under a red outline of the visible area. The constructor only fills the terrain and province id
 * tables, one entry per pixel; Refresh mixes them with the provinces' present colours, so it has
 * to run before the image shows the map and again after a colour changes. The outline is painted
 * straight into the back buffer: PaintFrame saves the pixels it covers, and RestoreFrame must put
 * them back before the next outline overwrites the saved ones.
 */
#include "interface/map_view/mini_map.h"

#include <algorithm>
#include <cstring>

#include "core/error.h"
#include "core/event.h"
#include "core/event_types.h"
#include "core/file.h"
#include "core/input.h"
#include "interface/map_view/view_state.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "widgets/widget_input.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"

CMiniMap* g_MiniMap = nullptr;

namespace {

constexpr int kW = CMiniMap::kWidth;
constexpr int kH = CMiniMap::kHeight;
constexpr int kRight = 788;   // one past the image's right edge on the screen
constexpr int kBottom = 584;  // one past the button base's bottom

// Copies bytes because image rows are byte pointers, which may not be read or written as 16-bit
// values directly.
void Store(std::uint8_t* at, std::uint16_t value) { std::memcpy(at, &value, 2); }
std::uint16_t Load(const std::uint8_t* at) {
  std::uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

// The mouse position; the event's point when there is no input object.
CPoint MousePoint(const CKVEvent& event) {
  if (g_Input) {
    CPoint mouse;
    g_Input->GetMousePosition(mouse.x, mouse.y);
    return mouse;
  }
  return {widget_input::EventX(event), widget_input::EventY(event)};
}

}  // namespace

CMiniMap::CMiniMap(const char* terrainFile)
    : image_(std::make_unique<CPicture>(kW, kH, 16)),
      buttonBase_(std::make_unique<CPicture>(kButtonBaseFile)),
      frame_(std::make_unique<CPicture>(kFrameFile)) {
  // Only the three colour bytes of each pixel are read; a short file leaves zeros (black)
  // for what it lacks and is reported.
  const std::size_t wanted = static_cast<std::size_t>(3) * kW * kH;
  terrain_.assign(wanted, 0);
  {
    CFile file(terrainFile ? terrainFile : "");
    if (!file.Failed()) {
      // A negative size counts as 0, and a longer file is read only up to the 3 x 152 x 152 =
      // 69312 bytes wanted.
      const std::size_t have = std::min(wanted, static_cast<std::size_t>(std::max(file.Size(), 0)));
      const bool read = have > 0 && file.Read(terrain_.data(), have);
      // A failed read may have filled part of the table, so all of it goes back to black.
      if (!read) std::fill(terrain_.begin(), terrain_.end(), 0);
      if (!read || have < wanted) {
        CriticalError(" Damaged minimap colours %s: %d of %d bytes \r\n", file.Path().c_str(),
                      static_cast<int>(have), static_cast<int>(wanted));
      }
    }
  }
  provinces_.resize(static_cast<std::size_t>(kW) * kH);
  for (int i = 0; i < kH; ++i) {
    for (int j = 0; j < kW; ++j) {
      // Multiplies before dividing to keep the precision: column 76 of 152 samples the middle of
      // the world.
      int id = ProvinceAt(j * kWorldSize / kW, i * kWorldSize / kH);
      // Ids past the records count as no province.
      if (id < 1 || id >= kProvinceRecordCount) id = 0;
      // A byte holds ids up to 255, so kProvinceRecordCount must not exceed 256.
      provinces_[static_cast<std::size_t>(i) * kW + j] = static_cast<std::uint8_t>(id);
    }
  }
  visible = true;
  xScale = static_cast<float>(kW) / kWorldSize;
  yScale = static_cast<float>(kH) / kWorldSize;
  saved_.assign(static_cast<std::size_t>(kW) * kH, 0);
}

CMiniMap::~CMiniMap() = default;

int CMiniMap::ButtonBaseHeight() const { return buttonBase_ ? buttonBase_->GetHeight() : 0; }

// The image sits on top of the button base: x is 788 - 152 = 636, and with a base 40 high y is 584
// - 152 - 40 = 392.
CPoint CMiniMap::GetOrigin() const { return {kRight - kW, kBottom - kH - ButtonBaseHeight()}; }

bool CMiniMap::Contains(int screenX, int screenY) const {
  const CPoint origin = GetOrigin();
  const int rx = screenX - origin.x;
  const int ry = screenY - origin.y;
  // The far edges count here, so x runs from 636 to 788, while a press in HandleEvent stops at
  // 787.
  return rx >= 0 && rx <= kW && ry >= 0 && ry <= kH;
}

CPoint CMiniMap::WorldToMinimap(int worldX, int worldY) const {
  return {worldX * kW / kWorldSize - kW + kRight,
          worldY * kH / kWorldSize - kH - ButtonBaseHeight() + kBottom};
}

CPoint CMiniMap::MinimapToWorld(int screenX, int screenY) const {
  const CPoint origin = GetOrigin();
  // Both conversions drop the fraction, so a trip through one and back through the other can end
  // short of where it began.
  return {(screenX - origin.x) * kWorldSize / kW, (screenY - origin.y) * kWorldSize / kH};
}

void CMiniMap::Refresh() {
  CCachedImage* image = image_->Image();
  if (!image || !image->Row(0)) return;
  const bool is555 = g_PixelFormat == 1;
  for (int i = 0; i < kH; ++i) {
    std::uint8_t* row = image->Row(i);
    for (int j = 0; j < kW; ++j) {
      const std::size_t at = static_cast<std::size_t>(i) * kW + j;
      const std::uint8_t* terrain = &terrain_[3 * at];
      const CProvince* province = g_Provinces ? GetProvince(provinces_[at]) : nullptr;
      int mixed[3];
      for (int c = 0; c < 3; ++c) {
        const int own = province ? province->colour[c] : 0;
        // Half of each colour, with the terrain's half rounded up: 200 and 101 give 100 + 51 =
        // 151. The most is 127 + 128 = 255, so the sum needs no clamp. Without a province only the
        // terrain's half is left.
        mixed[c] = own / 2 + (terrain[c] - terrain[c] / 2);
      }
      // Packs 5-5-5 or 5-6-5 bits; green keeps six bits in the second, hence its shift by 2. Full
      // red becomes 0x7C00 or 0xF800.
      const std::uint16_t pixel =
          is555 ? static_cast<std::uint16_t>(((mixed[0] >> 3) << 10) | ((mixed[1] >> 3) << 5) |
                                             (mixed[2] >> 3))
                : static_cast<std::uint16_t>(((mixed[0] >> 3) << 11) | ((mixed[1] >> 2) << 5) |
                                             (mixed[2] >> 3));
      Store(row + 2 * j, pixel);
    }
  }
  image->SetKeyPixels(false);
  // The frame is drawn into the image itself, so Draw copies both at once.
  frame_->SetTarget(image);
  frame_->SetClipRect(0, 0, kW, kH);
  frame_->SetPosition(0, 0);
  frame_->Draw(0);
}

int CMiniMap::HandleEvent(CKVEvent* event) {
  if (!event) return 0;
  const int type = event->GetType();
  const CPoint point{widget_input::EventX(*event), widget_input::EventY(*event)};
  const CPoint origin = GetOrigin();
  switch (type) {
    case _CKVEVT_MOUSELBDOWN_:
    case _CKVEVT_MOUSELBDOUBLECLICK_: {
      if (!visible) return 0;
      const int rx = point.x - origin.x;
      const int ry = point.y - origin.y;
      if (rx >= 0 && rx < kW && ry >= 0 && ry < kH) {
        g_MapRedraw = 1;
        // The click is scaled from the image to the world, so a press at 76, 76 centres the view
        // on the middle of the world.
        SetViewCenter(rx * kWorldSize / kW, ry * kWorldSize / kH);
        return 3;
      }
      return 0;
    }
    case _CKVEVT_MOUSELBUP_: {
      // A release is tested at the present mouse position, which may differ from the event's
      // point.
      const CPoint mouse = MousePoint(*event);
      return Contains(mouse.x, mouse.y) ? 3 : 0;
    }
    case _CKVEVT_MOUSELBHELD_:
      return Contains(point.x, point.y) ? 3 : 0;
    default:
      return 0;
  }
}

int CMiniMap::Draw(int /*parameter*/) {
  if (!visible || !g_BackBuffer) return 0;
  const CPoint origin = GetOrigin();
  image_->SetTarget(g_BackBuffer);
  image_->SetClipRect(0, 0, g_BackBuffer->Width(), g_BackBuffer->Height());
  image_->SetPosition(origin.x, origin.y);
  image_->Draw(0);
  buttonBase_->SetTarget(g_BackBuffer);
  buttonBase_->SetClipRect(0, 0, g_BackBuffer->Width(), g_BackBuffer->Height());
  // 736 - kH equals kBottom, so the base starts at the row where the image ends.
  buttonBase_->SetPosition(kRight - kW, 736 - kH - ButtonBaseHeight());
  buttonBase_->Draw(0);
  // Comes last, since the image drawn above would cover the outline.
  DrawViewFrame(g_ViewOrigin, g_MapZoom);
  return 0;
}

void CMiniMap::DrawViewFrame(const CPoint& viewOrigin, int zoom) {
  // saved_ holds the pixels of one outline only, so the old one is put back first.
  if (outline_[0] != -1) RestoreFrame();
  if (!g_BackBuffer) return;
  const int hb = ButtonBaseHeight();
  const int left = static_cast<int>(static_cast<float>(viewOrigin.x) * xScale) - kW + kRight;
  const int top = static_cast<int>(static_cast<float>(viewOrigin.y) * yScale) - kH - hb + kBottom;
  // The scaled size is cut to whole pixels before the zoom doubles it: 30.6 at zoom 1 gives 60,
  // not 61.
  const int right =
      left + (static_cast<int>(static_cast<float>(g_BackBuffer->Width()) * xScale) << zoom);
  const int bottom =
      top + (static_cast<int>(static_cast<float>(g_BackBuffer->Height()) * yScale) << zoom);
  PaintFrame(left, top, right, bottom);
}

namespace {

// Visits the outline's pixels in one fixed order: the top and bottom rows left to right,
// then the left and right columns between them.
template <typename Visit>
void ForEachOutlinePixel(int left, int top, int right, int bottom, Visit&& visit) {
  for (int x = left; x <= right; ++x) {
    visit(x, top);
    // A rectangle one pixel high or wide must not visit a pixel twice: PaintFrame would save its
    // own red the second time, and RestoreFrame would leave that red behind.
    if (bottom != top) visit(x, bottom);
  }
  for (int y = top + 1; y < bottom; ++y) {
    visit(left, y);
    if (right != left) visit(right, y);
  }
}

}  // namespace

void CMiniMap::PaintFrame(int left, int top, int right, int bottom) {
  const CPoint origin = GetOrigin();
  left = std::max(left, origin.x);
  top = std::max(top, origin.y);
  right = std::min(right, kRight - 1);
  bottom = std::min(bottom, kBottom - 1 - ButtonBaseHeight());
  // Within the back buffer as well, whatever its size.
  right = std::min(right, g_BackBuffer->Width() - 1);
  bottom = std::min(bottom, g_BackBuffer->Height() - 1);
  // With nothing to paint, outline_ keeps the -1 that RestoreFrame left, so the next call restores
  // nothing.
  if (left > right || top > bottom) return;
  const std::uint16_t red = CGraphics::MakeColour(255, 0, 0);
  std::size_t n = 0;
  ForEachOutlinePixel(left, top, right, bottom, [&](int x, int y) {
    std::uint8_t* at = g_BackBuffer->Row(y) + 2 * x;
    // An outline inside the image has at most 2 x 152 + 2 x 150 = 604 pixels, far fewer than
    // saved_ holds.
    if (n < saved_.size()) saved_[n++] = Load(at);
    Store(at, red);
  });
  // Stores the clipped edges, because RestoreFrame has to walk exactly the pixels that were saved.
  outline_ = {left, top, right, bottom};
}

void CMiniMap::RestoreFrame() {
  if (outline_[0] == -1 || !g_BackBuffer) return;
  const auto [left, top, right, bottom] = outline_;
  std::size_t n = 0;
  ForEachOutlinePixel(left, top, right, bottom, [&](int x, int y) {
    if (n < saved_.size()) Store(g_BackBuffer->Row(y) + 2 * x, saved_[n++]);
  });
  // Marks the saved pixels as used, so they are not written a second time over a newer picture.
  outline_ = {-1, -1, -1, -1};
}
