// What the province records need of the countries. The country table registers these
// operations when it exists; until then every country query answers as if no country
// existed and every country operation does nothing.
#pragma once
#include <cstdint>

#include "core/list.h"

class CCountry;
class CEstateRatings;
class CRelationTable;

struct CountryHooks {
  // The country's id (1..65).
  int (*id)(const CCountry* country) = nullptr;
  // g_Countries: the country of an id, null when none exists.
  CCountry* (*byId)(int id) = nullptr;
  // The ids of the provinces the country owns, in the order they were gained.
  CList<int>* (*ownedProvinces)(CCountry* country) = nullptr;
  // The owner colour, red, green, blue.
  void (*colour)(const CCountry* country, std::uint8_t rgb[3]) = nullptr;
  const CEstateRatings* (*ratings)(const CCountry* country) = nullptr;
  CRelationTable* (*relations)(CCountry* country) = nullptr;
  // CCountry::IsAtWarWith: false for the own id, true when either side is the rebels.
  bool (*isAtWarWith)(const CCountry* country, int otherId) = nullptr;
  // Control type 1: the local human player's country.
  bool (*isLocalPlayer)(const CCountry* country) = nullptr;
  // g_PlayerCountry: the country whose interface this machine shows, null when none.
  CCountry* (*localPlayer)() = nullptr;
  // CCountry::AnnexCountry: the winner takes over the beaten country.
  void (*annexCountry)(CCountry* winner, int beatenId) = nullptr;
  // Draws the country's shield (first diplomacy icon) with its top left at (x, y) and
  // answers the shield's height; 0 when nothing was drawn.
  int (*drawShield)(const CCountry* country, int x, int y) = nullptr;
  // Draws a relation icon (RelationIcon) with its top left at (x, y).
  void (*drawRelationIcon)(int icon, int x, int y) = nullptr;
};

// Replaces the whole table; a default-constructed table restores the defaults.
void SetCountryHooks(const CountryHooks& hooks);
const CountryHooks& GetCountryHooks();
// For registering single operations.
CountryHooks& CountryHooksForUpdate();

inline constexpr int kRebelCountryId = 65;

enum RelationIcon : int { kRelationIconWar = 0, kRelationIconAlliance = 1, kRelationIconPeace = 2 };

// Calls through the table. Without a registered operation: id 0, no country, no list,
// colour (0, 0, 0), no ratings, no relations, not at war, not the local player.
int CountryIdOf(const CCountry* country);
CCountry* CountryById(int id);
CList<int>* OwnedProvincesOf(CCountry* country);
void CountryColour(const CCountry* country, std::uint8_t rgb[3]);
const CEstateRatings* CountryRatings(const CCountry* country);
CRelationTable* CountryRelations(CCountry* country);
bool CountryIsAtWarWith(const CCountry* country, int otherId);
// The alliance flag of the country's relation entry toward the other.
bool CountryIsAlliedWith(const CCountry* country, int otherId);
bool CountryIsLocalPlayer(const CCountry* country);
CCountry* LocalPlayerCountry();
void AnnexCountry(CCountry* winner, int beatenId);
int DrawCountryShield(const CCountry* country, int x, int y);
void DrawRelationIcon(int icon, int x, int y);
