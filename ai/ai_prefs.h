// The computer-player preferences every country carries, read from ai\default.ai. No
// operation of the computer players reads them; the record fixes the file format.
#pragma once
#include "core/list.h"
#include "core/named_object.h"

class CParseContext;

class CAIPrefs : public CNamedObject {
 public:
  CAIPrefs() = default;

  // Top-level "key = value" statements to the end of the file: 0, or -2 at an unknown key
  // (the values read before it stay). A "}" outside an area list ends the read with 0.
  int Read(CParseContext& context) override;

  int tradingpost = 0;
  int neighbour = 0;
  int enemies = 0;
  int expansion = 0;
  int traders = 0;
  int monopoly = 0;
  int war = 0;
  // Region indexes (0 for a name that is no region).
  CList<int> area;
};

// Every country made from now on gets a preferences record.
void RegisterAIPreferences();
