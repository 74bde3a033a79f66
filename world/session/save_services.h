// What the saved-game readers and writers need of the layers above the game world and of
// the parts of the world that register themselves later. Each owner fills in its entries;
// a missing entry answers as if the service did not exist (single player, no player name,
// no interface state, nothing to write).
#pragma once
#include <functional>
#include <string>

class CBlockNode;
class CConstruction;
class CCountry;
class CDataNode;
class CObjectIdList;
class CParseContext;
class CProvince;
class Combat;

struct SaveGameServices {
  // Network (net/): a multiplayer session is running.
  std::function<bool()> isMultiplayer;
  // The player's name for a country, empty when none is known.
  std::function<std::string(int countryId)> playerNameByCountry;

  // Game session: the globaldata block (scenario name, start date = today, end date).
  std::function<CDataNode*()> writeGlobals;
  // Combat: the block of one combat.
  std::function<CDataNode*(Combat* combat)> writeCombat;

  // In-game interface (interface/): mouse position, view centre, zoom level and the ten
  // selection groups (index 0 is group1 .. 8 group9, 9 group0).
  std::function<void(int& x, int& y)> getMouse;
  std::function<void(int x, int y)> setMouse;
  std::function<void(int& x, int& y)> getViewCenter;
  std::function<void(int x, int y)> setViewCenter;
  std::function<int()> getZoomLevel;
  std::function<void(int level)> setZoomLevel;
  std::function<CObjectIdList*(int index)> unitGroup;

  // Constructions: the block of one, and the reader of a construction block after its
  // "{" that appends the new construction to the province (0, -1 at the end of the file,
  // -2 on an error).
  std::function<CDataNode*(CConstruction* construction)> writeConstruction;
  std::function<int(CParseContext& context, CProvince& province)> readConstruction;
  // Units: appends the country's landunit and navalunit statements to its block, and
  // reads one unit block after its "{" into the country (answers as above).
  std::function<void(const CCountry& country, CBlockNode& block)> writeUnits;
  std::function<int(CParseContext& context, CCountry& country, bool naval)> readUnit;
};

SaveGameServices& SaveServices();
// Back to the defaults (tests, teardown).
void ResetSaveServices();
