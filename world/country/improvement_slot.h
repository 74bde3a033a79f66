// The improvement date of one building of a province: estates may be boosted or levied
// through the building again once the date has come.
#pragma once
#include "core/date.h"

class CBlockNode;

class CImprovementSlot {
 public:
  // date := today plus one year.
  void StartYear();
  // Today is the same as or later than date.
  bool IsReady() const;
  // Back to the zero date (ready at once).
  void Clear() { date = CDate(); }
  // A date block of date.
  CBlockNode* Write() const;

  CDate date;
};
