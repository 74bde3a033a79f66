/*
 * Keeps one table of function pointers through which other code reaches the countries without
 * needing CCountry's definition. A call checks its table entry, and the country pointer where it
 * takes one, before it goes through; otherwise it answers with a neutral value. Alliance has no
 * entry of its own and is worked out from the relation table. The table is looked up afresh at
 * each call, so a changed entry takes effect with the next one.
 */
#include "world/country/country_hooks.h"

#include "world/country/relations.h"

namespace {

CountryHooks g_CountryHooks;

}  // namespace

// The table is copied, so the caller's own may go away afterwards. Operations registered singly
// before this call are lost unless the new table carries them.
void SetCountryHooks(const CountryHooks& hooks) { g_CountryHooks = hooks; }

const CountryHooks& GetCountryHooks() { return g_CountryHooks; }

CountryHooks& CountryHooksForUpdate() { return g_CountryHooks; }

int CountryIdOf(const CCountry* country) {
  return country && g_CountryHooks.id ? g_CountryHooks.id(country) : 0;
}

CCountry* CountryById(int id) { return g_CountryHooks.byId ? g_CountryHooks.byId(id) : nullptr; }

CList<int>* OwnedProvincesOf(CCountry* country) {
  return country && g_CountryHooks.ownedProvinces ? g_CountryHooks.ownedProvinces(country)
                                                  : nullptr;
}

void CountryColour(const CCountry* country, std::uint8_t rgb[3]) {
  // Black goes in first, so the caller reads defined bytes even when no operation fills them.
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (country && g_CountryHooks.colour) g_CountryHooks.colour(country, rgb);
}

const CEstateRatings* CountryRatings(const CCountry* country) {
  return country && g_CountryHooks.ratings ? g_CountryHooks.ratings(country) : nullptr;
}

CRelationTable* CountryRelations(CCountry* country) {
  return country && g_CountryHooks.relations ? g_CountryHooks.relations(country) : nullptr;
}

bool CountryIsAtWarWith(const CCountry* country, int otherId) {
  return country && g_CountryHooks.isAtWarWith && g_CountryHooks.isAtWarWith(country, otherId);
}

bool CountryIsAlliedWith(const CCountry* country, int otherId) {
  // The cast is needed because the relations operation takes a mutable country; the table is only
  // read here.
  const CRelationTable* table = CountryRelations(const_cast<CCountry*>(country));
  const Relation* entry = table ? table->Get(otherId) : nullptr;
  return entry && entry->alliance;
}

bool CountryIsLocalPlayer(const CCountry* country) {
  return country && g_CountryHooks.isLocalPlayer && g_CountryHooks.isLocalPlayer(country);
}

CCountry* LocalPlayerCountry() {
  return g_CountryHooks.localPlayer ? g_CountryHooks.localPlayer() : nullptr;
}

void AnnexCountry(CCountry* winner, int beatenId) {
  if (winner && g_CountryHooks.annexCountry) g_CountryHooks.annexCountry(winner, beatenId);
}

int DrawCountryShield(const CCountry* country, int x, int y) {
  return country && g_CountryHooks.drawShield ? g_CountryHooks.drawShield(country, x, y) : 0;
}

void DrawRelationIcon(int icon, int x, int y) {
  if (g_CountryHooks.drawRelationIcon) g_CountryHooks.drawRelationIcon(icon, x, y);
}
