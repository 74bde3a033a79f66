// Dots on the minimap over provinces: in battle mode the player's own provinces where its
// units fight (while it is at war with anyone); for ten game days after a locate button,
// where its armies (and loaded fleets) or its fleets stand.
#pragma once
#include <memory>

#include "core/element.h"
#include "core/list.h"

class CCountry;
class CPicture;

class CMapDots : public CElement {
 public:
  enum Mode { kBattles = 0, kArmies = 1, kFleets = 2 };
  // Posted to the owner ten days after a locate button; it sets the battle mode again.
  static constexpr int kResetEvent = 188;

  explicit CMapDots(CCountry* owner);
  ~CMapDots() override;

  // Stores the mode and makes the markers of its units anew.
  void SetMode(int mode);
  int GetMode() const { return mode_; }
  // The reset, ten game days from today, on this machine only.
  void ScheduleReset();
  int Draw(int parameter) override;

  // Each a province id in the low 16 bits and a dot picture (0 red, 1 pink) in the high.
  const CList<int>& Markers() const { return markers_; }
  bool visible = true;

 private:
  int mode_ = kBattles;
  CCountry* owner_;
  std::unique_ptr<CPicture> red_;
  std::unique_ptr<CPicture> pink_;
  CList<int> markers_;
};
