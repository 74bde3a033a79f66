/*
 * Turns a unit's waypoints into a ribbon of short curve pieces and draws it into the back buffer,
 * with arrowheads at the stops between the ends. Points are appended with their tangents,
 * BuildSegments samples the curve, and Show enters the arrow into the draw list. Animation ticks
 * then move the drawn and covered counts, which Draw reads. The pieces are as current as the last
 * BuildSegments, so it has to run after points are added and before Show, which takes the full
 * length from it. All arrows share one picture and two shade tables.
 */
#include "world/map/path_arrow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "media/draw.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/map_view_services.h"
#include "media/picture.h"
#include "world/units/unit.h"

CPicture* g_PathArrowImage = nullptr;
std::array<std::uint16_t, 256> g_PathShadeRed{};
std::array<std::uint16_t, 256> g_PathShadeGreen{};

namespace {

constexpr int kWorldWidth = 5632;
constexpr int kHalfWorld = kWorldWidth / 2;
constexpr char kArrowFile[] = "gfx\\map\\T-MAP_ARROWS.bmp";
constexpr int kArrowFrames = 8;
// Half the ribbon's width in world pixels.
constexpr float kHalfWidth = 6.0f;

// The shorter way around the world: a difference of x beyond half the world goes the
// other way.
int WrapDx(int dx) {
  // From x 5600 to x 30 the plain difference is -5570; adding 5632 gives 62, a short step east
  // over the map's edge.
  if (dx > kHalfWorld) return dx - kWorldWidth;
  if (dx < -kHalfWorld) return dx + kWorldWidth;
  return dx;
}

CTriangleVertex Vertex(int worldX, int worldY, int shade) {
  CPoint screen;
  WorldToScreenChecked(worldX, worldY, screen);
  return CTriangleVertex{screen.x, screen.y, shade};
}

// The fill walks the left side from the top corner to the next corner given: the corners go
// to it in that winding, whichever way the route runs.
void FillTriangle(CSurface& target, const CTriangleVertex& a, const CTriangleVertex& b,
                  const CTriangleVertex& c, const std::uint16_t* shade, int dx, int dy) {
  // The sign of the cross product tells the winding; the products are taken in 64 bits so that
  // they cannot overflow. For (0,0), (10,0), (0,10) it is 100, so b and c change places.
  const std::int64_t cross = std::int64_t{b.x - a.x} * (c.y - a.y) -
                             std::int64_t{b.y - a.y} * (c.x - a.x);
  if (cross > 0) {
    target.FillTriangle(a, c, b, shade, dx, dy);
  } else {
    target.FillTriangle(a, b, c, shade, dx, dy);
  }
}

}  // namespace

void PathPoint::SetOctant(float dx, float dy) {
  constexpr double pi = std::numbers::pi;
  const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
  // West lies where atan2 jumps from pi to -pi, so octant 6 takes both ends of the range. A
  // direction of (10, 10) gives pi/4 and octant 3; (0, 0) gives angle 0 and octant 2.
  if (a < -7 * pi / 8) {
    octant = 6;
  } else if (a < -5 * pi / 8) {
    octant = 7;
  } else if (a < -3 * pi / 8) {
    octant = 0;
  } else if (a < -pi / 8) {
    octant = 1;
  } else if (a < pi / 8) {
    octant = 2;
  } else if (a < 3 * pi / 8) {
    octant = 3;
  } else if (a < 5 * pi / 8) {
    octant = 4;
  } else if (a < 7 * pi / 8) {
    octant = 5;
  } else {
    octant = 6;
  }
}

CPathArrow::CPathArrow(CUnit* owner) : owner_(owner) {}

// Leaves the draw list first, which would otherwise keep a pointer to a destroyed arrow.
CPathArrow::~CPathArrow() { Hide(); }

void CPathArrow::AddPoint(int x, int y, bool shown) {
  PathPoint point;
  point.x = x;
  point.y = y;
  point.shown = shown ? 1 : 0;
  if (!points_.empty()) {
    PathPoint& last = points_.back();
    const float dx = static_cast<float>(WrapDx(x - last.x));
    const float dy = static_cast<float>(y - last.y);
    if (points_.size() >= 2) {
      const PathPoint& before = points_[points_.size() - 2];
      // An inner point's tangent is half the way from its predecessor to its successor, so the
      // curve passes through without a kink: for x 100, 200, 260 the middle one gets 80.
      last.tangentX = static_cast<float>(WrapDx(x - before.x)) / 2.0f;
      last.tangentY = static_cast<float>(y - before.y) / 2.0f;
    } else {
      last.tangentX = dx;
      last.tangentY = dy;
    }
    last.SetOctant(dx, dy);
    // Provisional: the next AddPoint replaces it once this point is no longer the last.
    point.tangentX = dx;
    point.tangentY = dy;
  }
  points_.push_back(point);
}

void CPathArrow::BuildSegments() {
  const int count = PointCount();
  // Only the first build after a clear sets the leg count. Rebuilds from RemoveFirstPoint keep it,
  // so it still tells the route's original length.
  if (legsAtBuild_ == 0) {
    consumedLegs_ = 0;
    legsAtBuild_ = count > 0 ? count - 1 : 0;
  }
  pieces_.clear();
  if (count < 2) {
    total_ = 0;
    return;
  }
  total_ = kPiecesPerLeg * (count - 1);
  pieces_.reserve(static_cast<std::size_t>(total_));
  for (int leg = 0; leg + 1 < count; ++leg) {
    const PathPoint& p0 = points_[static_cast<std::size_t>(leg)];
    const PathPoint& p1 = points_[static_cast<std::size_t>(leg) + 1];
    const float x0 = static_cast<float>(p0.x);
    const float y0 = static_cast<float>(p0.y);
    // The leg is measured from p0 without wrapping the result, so a curve over the map's edge
    // stays continuous and its x may leave the range 0 to 5631.
    const float dx = static_cast<float>(WrapDx(p1.x - p0.x));
    const float dy = static_cast<float>(p1.y - p0.y);
    // The cubic Hermite curve P0 + T0 t + (3d - 2T0 - T1) t^2 + (T0 + T1 - 2d) t^3.
    const float bx = 3 * dx - 2 * p0.tangentX - p1.tangentX;
    const float by = 3 * dy - 2 * p0.tangentY - p1.tangentY;
    const float cx = p0.tangentX + p1.tangentX - 2 * dx;
    const float cy = p0.tangentY + p1.tangentY - 2 * dy;
    float qx = x0;
    float qy = y0;
    for (int k = 0; k < kPiecesPerLeg; ++k) {
      // With 16 pieces t runs from 0.1 to 1.0375; the next leg starts again at its own waypoint.
      const float t = 0.1f + static_cast<float>(k) / kPiecesPerLeg;
      const float ex = x0 + p0.tangentX * t + bx * t * t + cx * t * t * t;
      const float ey = y0 + p0.tangentY * t + by * t * t + cy * t * t * t;
      const float vx = ex - qx;
      const float vy = ey - qy;
      const float length = std::sqrt(vx * vx + vy * vy);
      // Where the curve does not move (two equal waypoints) the piece has no width.
      const float n = length > 0.0f ? kHalfWidth / length : 0.0f;
      PathSubSegment piece;
      // The edges lie at right angles to the piece's direction. For a direction of (3, 4) the
      // length is 5 and n is 1.2, so left is offset by (-4.8, 3.6) and right by the opposite.
      piece.leftX = static_cast<int>(qx - vy * n);
      piece.leftY = static_cast<int>(qy + vx * n);
      piece.rightX = static_cast<int>(qx + vy * n);
      piece.rightY = static_cast<int>(qy - vx * n);
      piece.endX = static_cast<int>(ex);
      piece.endY = static_cast<int>(ey);
      pieces_.push_back(piece);
      qx = ex;
      qy = ey;
    }
  }
}

void CPathArrow::Show(bool grow) {
  if (shown_) return;
  // A growing arrow starts at 1, which Draw still leaves out, so it appears with the first tick.
  drawn_ = grow ? 1 : total_;
  shown_ = true;
  if (g_DrawList) g_DrawList->Add(this, kDrawPriority, 0);
}

void CPathArrow::Hide() {
  if (!shown_) return;
  if (g_DrawList) g_DrawList->Remove(this, 0);
  shown_ = false;
}

// Leaves a shown arrow in the draw list, where Draw does nothing while total_ is 0.
void CPathArrow::Clear() {
  points_.clear();
  pieces_.clear();
  total_ = 0;
  drawn_ = 0;
  covered_ = 0;
  legsAtBuild_ = 0;
}

void CPathArrow::RemoveFirstPoint() {
  if (points_.empty()) return;
  points_.erase(points_.begin());
  // The first leg's 16 pieces vanish from the front, so 40 drawn pieces become 24 and the tip
  // stays in place; below 17 the growth starts over at 1.
  drawn_ = drawn_ >= kPiecesPerLeg + 1 ? drawn_ - kPiecesPerLeg : 1;
  ++consumedLegs_;
  BuildSegments();
}

void CPathArrow::UpdateProgress(int ticks) {
  drawn_ = std::min(drawn_ + std::max(ticks, 0), total_);
  covered_ = 0;
  if (!owner_ || !g_GameClock || legsAtBuild_ <= 0) return;
  // In 64 bits: an unset date is the zero date, far before the start.
  const std::int64_t departure = owner_->departureDate.TicksUntil();
  const std::int64_t arrival = owner_->arrivalDate.TicksUntil();
  const std::int64_t legs = legsAtBuild_;
  // No step under way, or one of no duration: nothing is covered.
  const std::int64_t denominator = (arrival - departure) * legs;
  if (denominator <= 0) return;
  const double now = static_cast<double>(g_GameClock->GetDate().TicksUntil()) +
                     static_cast<double>(g_GameClock->TicksPerDay()) * g_GameClock->DayFraction();
  const double all = static_cast<double>(kPiecesPerLeg * legs);
  const double covered =
      all * (now - static_cast<double>(departure)) / static_cast<double>(denominator);
  // Before departure this gives 0; a late arrival can run past the current leg, but not past the
  // whole route.
  covered_ = static_cast<int>(std::clamp(covered, 0.0, all));
}

int CPathArrow::HandleEvent(CKVEvent* event) {
  if (event && event->GetType() == _CKVEVT_TICK_ANIMATIONS_) {
    UpdateProgress(ReadField(*event, CKVEvent_TICK_ANIMATIONS::kPeriods));
  }
  return 0;
}

// Needs a back buffer and at least two drawn pieces, which Draw checks before calling.
void CPathArrow::DrawBody(int dx, int dy, int drawn) const {
  CSurface* target = g_BackBuffer;
  const int count = PointCount();
  const PathSubSegment* previous = &pieces_[0];
  auto quad = [&](const PathSubSegment& next, const std::uint16_t* shade) {
    // The shade index runs from 0 to 255 across the ribbon, and the sine in the tables makes the
    // middle brightest.
    const CTriangleVertex l0 = Vertex(previous->leftX, previous->leftY, 0);
    const CTriangleVertex r0 = Vertex(previous->rightX, previous->rightY, 255);
    const CTriangleVertex l1 = Vertex(next.leftX, next.leftY, 0);
    const CTriangleVertex r1 = Vertex(next.rightX, next.rightY, 255);
    FillTriangle(*target, l0, r0, l1, shade, dx, dy);
    FillTriangle(*target, r0, r1, l1, shade, dx, dy);
  };
  int j = 1;
  for (int leg = 0; leg + 1 < count && j < drawn; ++leg) {
    const PathPoint& from = points_[static_cast<std::size_t>(leg)];
    const PathPoint& to = points_[static_cast<std::size_t>(leg) + 1];
    if (!from.shown && !to.shown) {
      // Skips a hidden leg and resumes at the first piece of the next: after leg 0, j is 17 and
      // previous is piece 16.
      j += kPiecesPerLeg;
      // A hidden last leg ends the ribbon without a point; j - 1 would lie past the pieces.
      if (j > total_) return;
      previous = &pieces_[static_cast<std::size_t>(j - 1)];
      continue;
    }
    for (int n = 0; n < kPiecesPerLeg && j < drawn; ++n, ++j) {
      const PathSubSegment& piece = pieces_[static_cast<std::size_t>(j)];
      quad(piece, j < covered_ ? g_PathShadeGreen.data() : g_PathShadeRed.data());
      previous = &piece;
    }
  }
  // The end closes in a point.
  const PathSubSegment& middle = pieces_[static_cast<std::size_t>(drawn - 2)];
  const PathSubSegment& tip = pieces_[static_cast<std::size_t>(drawn - 1)];
  const CTriangleVertex left = Vertex(previous->leftX, previous->leftY, 0);
  const CTriangleVertex right = Vertex(previous->rightX, previous->rightY, 0);
  const CTriangleVertex centre = Vertex(middle.endX, middle.endY, 128);
  const CTriangleVertex point = Vertex(tip.endX, tip.endY, 128);
  FillTriangle(*target, left, centre, point, g_PathShadeRed.data(), dx, dy);
  FillTriangle(*target, right, centre, point, g_PathShadeRed.data(), dx, dy);
}

int CPathArrow::Draw(int parameter) {
  // A rebuild can shorten the route below the drawn count.
  const int drawn = std::min(drawn_, total_);
  if (total_ == 0 || drawn < 2 || !g_BackBuffer) return 0;
  // The shadow, displaced down and to the right, then the body in place.
  DrawBody(4 >> g_MapZoom, 6 >> g_MapZoom, drawn);
  DrawBody(0, 0, drawn);
  if (!g_PathArrowImage) return 0;
  // Written as i + 1 because size() - 1 would wrap around for an empty route.
  for (std::size_t i = 1; i + 1 < points_.size(); ++i) {
    const PathPoint& point = points_[i];
    if (!point.shown) continue;
    CPoint screen;
    WorldToScreenChecked(point.x, point.y, screen);
    // The picture is shared, so frame and position are set anew before each draw.
    g_PathArrowImage->SetFrame(point.octant);
    g_PathArrowImage->SetPosition(screen.x - g_PathArrowImage->GetWidth() / 2,
                                  screen.y - g_PathArrowImage->GetHeight() / 2);
    g_PathArrowImage->Draw(parameter);
  }
  return 0;
}

// The shared pictures and shades

void BuildPathShades(int pixelFormat) {
  for (int i = 0; i < 256; ++i) {
    const double s = std::sin(static_cast<double>(i) * std::numbers::pi / 256.0);
    const auto level = [s](int top) {
      // Adding 0.5 rounds to the nearest level: at i = 64, 31 * 0.707 is 21.9 and gives 22.
      return static_cast<std::uint16_t>(static_cast<int>(top * s + 0.5));
    };
    if (pixelFormat == 1) {
      g_PathShadeRed[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(level(31) << 10);
      g_PathShadeGreen[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(level(31) << 5);
    } else {
      // Any format other than 1 is packed as 5-6-5, where green has six bits and so peaks at 63.
      g_PathShadeRed[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(level(31) << 11);
      g_PathShadeGreen[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(level(63) << 5);
    }
  }
}

void CreatePathArrowImage() {
  // Frees an earlier picture, so a repeated call does not leak it.
  DestroyPathArrowImage();
  g_PathArrowImage = new CPicture(kArrowFile);
  g_PathArrowImage->SetFrameCount(kArrowFrames);
  // The shades hold packed pixels, so g_PixelFormat must be set by now and a later change needs a
  // rebuild.
  BuildPathShades(g_PixelFormat);
}

void DestroyPathArrowImage() {
  delete g_PathArrowImage;
  // With the pointer null, a second call deletes nothing and Draw leaves out the arrowheads.
  g_PathArrowImage = nullptr;
}
