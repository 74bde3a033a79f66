// The country of a computer player. It exists only on the host; on every other machine the
// same country is a plain CCountry.
#pragma once
#include "world/country/country.h"

class CAICountry : public CCountry {
 public:
  explicit CAICountry(int countryId);
  ~CAICountry() override;

  bool IsComputerPlayer() const override { return true; }
  // Nothing for a change of 0.0; otherwise the treasury changes.
  void AddToTreasury(float amount, bool flag) override;

  // Whether the computer player has its King.
  bool HasKing() const { return false; }
};

// Lets CreateCountry make computer players on the host. Called once at start-up.
void RegisterComputerPlayers();
