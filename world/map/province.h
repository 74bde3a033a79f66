// The province records: owner, neighbours, terrain, buildings, economic bases, the units
// standing in a province, the combats fought and the constructions under way there, and
// the province's two drawing passes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/element.h"
#include "core/list.h"
#include "core/object_id.h"
#include "world/country/improvement_slot.h"
#include "world/country/tags.h"
#include "world/map/map_sprite.h"
#include "world/map/map_tables.h"

class CAIAgent;
class CArea;
class CConstruction;
class CCountry;
class CParseContext;
class CUnit;
class Combat;

// Building kinds, the index of the building levels.
enum BuildingKind : int {
  kBuildingChurch = 0,
  kBuildingCastle = 1,
  kBuildingMarket = 2,
  kBuildingFarm = 3,
  kBuildingTown = 4,
  kBuildingBarrack = 5,
  kBuildingFortress = 6,
  kBuildingHarbour = 7,
};
inline constexpr int kBuildingKindCount = 8;
// What a file may give a province: building levels 0 to 10 (the highest a building is
// raised to) and grain, tax and trade bases -1000 to 1000 (events lower small bases below
// 0 in play).
inline constexpr int kMaxBuildingLevel = 10;
inline constexpr int kMaxProvinceBase = 1000;

// Anchor points: the eight building kinds, then the shield and the battle anchor.
inline constexpr int kAnchorShield = 8;
inline constexpr int kAnchorBattle = 9;
inline constexpr int kAnchorCount = 10;

// Combat kinds: 1 land, 2 naval, 3 cover, 4 siege, 5 assault (3..5 are sieges).
inline constexpr int kCombatLand = 1;
inline constexpr int kCombatNaval = 2;
inline constexpr int kCombatFirstSiege = 3;
inline constexpr int kCombatLastSiege = 5;

inline constexpr int kRevoltMessageType = 28;

struct CMapPoint {
  int x = 0;
  int y = 0;
  bool operator==(const CMapPoint&) const = default;
};

// One neighbour entry of map\adjacent.tbl.
struct CNeighbourEntry {
  std::int32_t province = 0;
  std::int32_t kind = 0;  // 1: a crossing that path finding makes dearer
  std::int32_t reserved = 0;
};

struct CBoundingBox {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// 0 for a level of 0 or less, 1 for 1..4, 2 for 5..9, 3 for 10 and above.
int BuildingClass(int level);
// 1 up to 4, 2 for 5..9, 3 above 9.
int BuildingSpriteLevel(int level);

class CProvince : public CElement, public CReceiverObject {
 public:
  // Builds the sprites and an empty unit list, then Reset.
  explicit CProvince(int number = 0);
  ~CProvince() override;
  CProvince(const CProvince&) = delete;
  CProvince& operator=(const CProvince&) = delete;

  // The record's index in g_Provinces.
  int Number() const { return number_; }

  // Monthly weather, combats appearing and disappearing, constructions, revolts.
  int HandleEvent(CKVEvent* event) override;
  // The provinces pass: siege fires, the unit stack, the owner's shield.
  int Draw(int parameter) override;
  // The buildings pass.
  int DrawBuildings(int parameter);
  // Game teardown: the combats and constructions go, the unit list is emptied.
  virtual void ClearGameObjects();
  // Construction and every game start.
  void Reset();
  // The keys of a db\province.txt block after its id statement, up to the closing brace:
  // 0 after the brace, -1 at the end of the file, -2 after a reported error (the rest of
  // the block is passed over).
  int ReadDefinition(CParseContext& context);

  // Ownership.
  CCountry* GetOwner() const { return owner; }
  // Every machine, when the province changes hands.
  void SetOwner(CCountry* country);
  // Only the owned-province lists and the owner (readers of saved games).
  void SetOwnerQuiet(CCountry* country);
  // Host: asks every machine to give a land province to the country.
  void RequestControlChange(CCountry* country);
  // The province rises and passes to the rebels.
  void Revolt();

  // Combats. A kind outside 1..5 makes nothing.
  Combat* CreateCombat(int kind, const CObjectId& id, const CDate& date);
  bool RemoveCombat(const CObjectId& id);
  bool HasCombat() const { return combats && !combats->IsEmpty(); }
  const CList<Combat*>* Combats() const { return combats.get(); }

  // Units standing in the province (owned by their countries).
  void AddUnit(CUnit* unit);
  void RemoveUnit(CUnit* unit);
  bool HasUnits() const { return !units.IsEmpty(); }
  bool HasUnitsAtWarWith(int countryId) const;
  // Sets each total to the strength of the units seen from the country: at war with it,
  // neither, allied with it.
  void CountUnitsBySide(const CCountry* country, int& hostile, int& neutral, int& allied) const;

  // Constructions: removes and deletes the one with the id.
  bool RemoveConstruction(const CObjectId& id);

  // Economic figures.
  double GetTaxIncome() const;
  float GetTradeIncome() const;
  int GetGrainProduction() const;
  int GetTaxIncomeInt() const;
  int GetTaxWeight() const;
  float ZeroValue() const { return 0.0f; }
  void ComputeThreat();

  // Buildings.
  int GetBuildingLevel(int kind) const;
  // Stores the level and sets the building sprite's level.
  void SetBuildingLevel(int kind, int level);
  int GetFortressLevel() const { return buildingLevels[kBuildingFortress]; }
  // Some kind has level 0 (the harbour only with a harbour value).
  bool HasFreePlot() const;
  bool IsMouseOverBuilding(int kind) const;
  bool IsMouseOverFreeBuildingSlot() const;

  // Neighbours.
  // A new neighbour array of count empty entries, the first landCount of them land
  // neighbours.
  void SetNeighbourCount(int count, int landCount);
  // Copies the entry into slot j and sets the coast flags.
  void SetNeighbourEntry(int j, const CNeighbourEntry& entry);
  int NeighbourCount() const { return static_cast<int>(neighbours.size()); }
  // The neighbour of slot j, 0 outside the list.
  int NeighbourAt(int j) const;
  bool IsNeighbour(int id) const;
  bool BordersCountry(const CCountry* country) const;
  bool HasForeignLandNeighbour() const;

  bool IsLand() const { return terrain < kTerrainSea; }
  CMapPoint GetCenter() const;
  void SetVisible(bool on) { visible = on; }

  // Fields.
  CList<CConstruction*> constructions;
  std::array<std::uint8_t, 3> colour{};
  Combat* siege = nullptr;
  std::unique_ptr<CList<Combat*>> combats;
  // Read by the monthly weather; the same on every machine.
  int stormProne = 1;
  int stormSeed = 0;
  CList<CUnit*> units;
  int terrain = 0;
  int region = 0;
  int landNeighbourCount = 0;
  std::vector<CNeighbourEntry> neighbours;
  int threat = 0;
  int grainBase = 0;
  int taxBase = 0;
  int tradeBase = 0;
  std::string town;
  bool storm = false;
  std::uint8_t redraw = 0;
  std::array<std::uint8_t, kCountrySlotCount> fighting{};
  CBoundingBox box;
  CCountry* owner = nullptr;
  std::array<CMapPoint, kAnchorCount> anchors{};
  std::array<int, kBuildingKindCount> buildingLevels{};
  std::array<CImprovementSlot, kBuildingKindCount> improvements{};
  std::array<std::unique_ptr<IUnitSprite>, kBuildingKindCount> buildingSprites;
  bool winter = false;
  std::vector<CMapPoint> fillPoints;
  CMapPoint plattaPosition;
  std::unique_ptr<IUnitSprite> plattaSprite;
  std::array<std::unique_ptr<IUnitSprite>, 3> smokeSprites;
  std::array<std::unique_ptr<IUnitSprite>, 3> fireSprites;
  // Frames (0..7) shown by the storm and ice strips.
  int stormFrame = 0;
  int iceFrame = 0;
  bool visible = false;
  // The sea province onto which the harbour opens; 0 for none.
  int harbourValue = 0;
  // Direction of the harbour sprite, 0 north .. 7 north-west.
  int portDirection = 0;
  std::uint8_t transportMark = 0;
  bool coast = false;
  bool seaShore = false;
  // Path search.
  CProvince* pathPredecessor = nullptr;
  float pathCost = 0.0f;
  float pathEstimate = 0.0f;
  std::uint8_t inOpen = 0;
  // Set and cleared by the area graph alone.
  CArea* area = nullptr;
  // The computer players' agent that plans for the province.
  CAIAgent* planningAgent = nullptr;

 private:
  void MonthlyWeather();
  void DeleteCombats();
  void DeleteConstructions();
  // The estate modifiers of the owner: noble, priest, burger, peasant.
  bool OwnerModifiers(float modifiers[4]) const;

  friend void CreateProvinceRecords();
  int number_;
};

// The 143 records, index = id; null outside InitMap..ShutdownMap.
extern CProvince* g_Provinces;

// The record of an id 0..142; null for any other id or without records.
CProvince* GetProvince(int id);
// The record of a province on the map (1 to 138); null for any other id.
inline CProvince* GetMapProvince(int id) { return IsMapProvinceId(id) ? GetProvince(id) : nullptr; }

// Makes (again) and destroys the 143 records.
void CreateProvinceRecords();
void DestroyProvinceRecords();

// Game start: resets the records and reads db\province.txt and the adjacency again.
// Always true.
bool InitProvinces();
// Reads the blocks of db\province.txt.
void LoadProvinceDatabase();
// One block of db\province.txt after its "{": 0 when read, -1 at the end of the file,
// -2 after a reported error.
int ReadProvinceDefinition(CParseContext& context);

// The map view's forwarding of the system events: offered to the records 0..138 in id
// order; the first answer 3 ends the walk with 3.
int ForwardEventToProvinces(CKVEvent* event);
