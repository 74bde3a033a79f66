#include "world/map/path_arrow.h"

#include "core/draw_list.h"

CPathArrow::CPathArrow(CUnit* owner) : owner_(owner) {}

CPathArrow::~CPathArrow() { Hide(); }

void CPathArrow::AddPoint(int x, int y, bool shown) {
  PathPoint point;
  point.x = x;
  point.y = y;
  point.shown = shown ? 1 : 0;
  points_.push_back(point);
}

void CPathArrow::BuildSegments() {
  const int count = PointCount();
  if (legsAtBuild_ == 0) {
    consumedLegs_ = 0;
    legsAtBuild_ = count > 0 ? count - 1 : 0;
  }
  total_ = count >= 2 ? kPiecesPerLeg * (count - 1) : 0;
}

void CPathArrow::Show(bool grow) {
  if (shown_) return;
  drawn_ = grow ? 1 : total_;
  shown_ = true;
  if (g_DrawList) g_DrawList->Add(this, kDrawPriority, 0);
}

void CPathArrow::Hide() {
  if (!shown_) return;
  if (g_DrawList) g_DrawList->Remove(this, 0);
  shown_ = false;
}

void CPathArrow::Clear() {
  points_.clear();
  total_ = 0;
  drawn_ = 0;
  legsAtBuild_ = 0;
}

void CPathArrow::RemoveFirstPoint() {
  if (points_.empty()) return;
  points_.erase(points_.begin());
  drawn_ = drawn_ >= kPiecesPerLeg + 1 ? drawn_ - kPiecesPerLeg : 1;
  ++consumedLegs_;
  BuildSegments();
}

int CPathArrow::HandleEvent(CKVEvent*) { return 0; }

int CPathArrow::Draw(int) { return 0; }
