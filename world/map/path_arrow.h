// The drawn route of one unit: a ribbon through the waypoints of its path (16 pieces a leg,
// 12 world pixels wide, shaded like a tube), green along the part of the current leg the
// unit has covered and red ahead, with an arrowhead at every intermediate stop. The unit
// fills the waypoints, shows and hides the arrow, and drops a waypoint on each arrival.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/element.h"

class CPicture;
class CUnit;

struct PathPoint {
  int x = 0;
  int y = 0;
  // 0 to 7 (n, ne, e, se, s, sw, w, nw): the direction of the leg that leaves this point,
  // the frame of its arrowhead.
  int octant = 0;
  // A leg is drawn when either of its ends has it, an arrowhead only at a point that has it.
  std::uint8_t shown = 0;
  // The unit has reached the leg that starts here.
  std::uint8_t reached = 0;
  // The curve's tangent at this point.
  float tangentX = 0.0f;
  float tangentY = 0.0f;

  // The octant of a direction in world pixels (y grows southward).
  void SetOctant(float dx, float dy);
};

// One of the 16 pieces of a leg: its left and right edge points where it starts, and the
// curve point where it ends (world pixels).
struct PathSubSegment {
  int leftX = 0;
  int leftY = 0;
  int rightX = 0;
  int rightY = 0;
  int endX = 0;
  int endY = 0;
};

class CPathArrow : public CElement {
 public:
  static constexpr int kPiecesPerLeg = 16;
  static constexpr int kDrawPriority = 350;

  // Hidden, no waypoints.
  explicit CPathArrow(CUnit* owner);
  // Hidden first.
  ~CPathArrow() override;
  CPathArrow(const CPathArrow&) = delete;
  CPathArrow& operator=(const CPathArrow&) = delete;

  // Appends a waypoint (world pixels) and sets the tangents and the octant of the point
  // before it, the shorter way around the world.
  void AddPoint(int x, int y, bool shown);
  // The ribbon's pieces from the waypoints; after a clear the first build starts a new
  // count of legs.
  void BuildSegments();
  // Into the draw list unless shown; growing from the first piece, or drawn whole.
  void Show(bool grow);
  // Out of the draw list when shown.
  void Hide();
  // Drops every waypoint and the pieces, and resets the counts.
  void Clear();
  // The unit reached the next province: the first waypoint goes and the drawing moves on by
  // one leg. Nothing for an arrow without waypoints.
  void RemoveFirstPoint();
  // The ribbon grows by the ticks; the covered count follows the owner's current step.
  void UpdateProgress(int ticks);

  // Animation ticks move the progress on; answers 0.
  int HandleEvent(CKVEvent* event) override;
  // The ribbon's shadow and body into the back buffer, then the arrowheads; answers 0.
  int Draw(int parameter) override;

  CUnit* Owner() const { return owner_; }
  bool IsShown() const { return shown_; }
  int PointCount() const { return static_cast<int>(points_.size()); }
  const std::vector<PathPoint>& Points() const { return points_; }
  // Null without waypoints.
  PathPoint* FirstPoint() { return points_.empty() ? nullptr : &points_.front(); }
  const std::vector<PathSubSegment>& Pieces() const { return pieces_; }
  int TotalPieces() const { return total_; }
  int DrawnPieces() const { return drawn_; }
  int CoveredPieces() const { return covered_; }
  int ConsumedLegs() const { return consumedLegs_; }
  int LegsAtBuild() const { return legsAtBuild_; }

 private:
  // The ribbon's pieces up to drawn, displaced on the screen by (dx, dy) as a shadow.
  void DrawBody(int dx, int dy, int drawn) const;

  std::vector<PathPoint> points_;
  std::vector<PathSubSegment> pieces_;
  int total_ = 0;
  int drawn_ = 0;
  int covered_ = 0;
  bool shown_ = false;
  int consumedLegs_ = 0;
  int legsAtBuild_ = 0;
  CUnit* owner_;
};

// Shared by every arrow while a game runs: the eight arrowheads (one frame per octant) and
// the tube shades, red and green, 256 colours each from dark (0, 255) to brightest (128).
extern CPicture* g_PathArrowImage;
extern std::array<std::uint16_t, 256> g_PathShadeRed;
extern std::array<std::uint16_t, 256> g_PathShadeGreen;

// The shades in a pixel format (0 is 5-6-5, 1 is 5-5-5).
void BuildPathShades(int pixelFormat);
// Loads the arrowheads and builds the shades for g_PixelFormat; the game session's hooks.
void CreatePathArrowImage();
void DestroyPathArrowImage();
