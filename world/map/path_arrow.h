// The drawn move order of one unit as the world keeps it: the waypoints of its path, whether
// it is shown, and the counts of its ribbon (16 pieces per leg) that the unit's arrivals
// move on. The in-game interface draws the ribbon from this state.
#pragma once
#include <cstdint>
#include <vector>

#include "core/element.h"

class CUnit;

struct PathPoint {
  int x = 0;
  int y = 0;
  // A leg is drawn when either of its ends has it, an arrowhead only at a point that has it.
  std::uint8_t shown = 0;
  // The unit has reached the leg that starts here.
  std::uint8_t reached = 0;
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

  // Appends a waypoint (world pixels).
  void AddPoint(int x, int y, bool shown);
  // The piece counts from the waypoints; after a clear the first build starts a new count
  // of legs.
  void BuildSegments();
  // Into the draw list unless shown; growing from the first piece, or drawn whole.
  void Show(bool grow);
  // Out of the draw list when shown.
  void Hide();
  // Drops every waypoint and resets the counts.
  void Clear();
  // The unit reached the next province: the first waypoint goes and the drawing moves on by
  // one leg. Nothing for an arrow without waypoints.
  void RemoveFirstPoint();

  // The arrow has no animation of its own here; answers 0.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  CUnit* Owner() const { return owner_; }
  bool IsShown() const { return shown_; }
  int PointCount() const { return static_cast<int>(points_.size()); }
  const std::vector<PathPoint>& Points() const { return points_; }
  // Null without waypoints.
  PathPoint* FirstPoint() { return points_.empty() ? nullptr : &points_.front(); }
  int TotalPieces() const { return total_; }
  int DrawnPieces() const { return drawn_; }
  int ConsumedLegs() const { return consumedLegs_; }
  int LegsAtBuild() const { return legsAtBuild_; }

 private:
  std::vector<PathPoint> points_;
  int total_ = 0;
  int drawn_ = 0;
  bool shown_ = false;
  int consumedLegs_ = 0;
  int legsAtBuild_ = 0;
  CUnit* owner_;
};
