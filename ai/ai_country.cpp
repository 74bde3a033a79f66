#include "ai/ai_country.h"

#include "world/country/country_services.h"

CAICountry::CAICountry(int) {}

CAICountry::~CAICountry() = default;

void CAICountry::AddToTreasury(float amount, bool flag) {
  if (amount == 0.0f) return;
  CCountry::AddToTreasury(amount, flag);
}

void RegisterComputerPlayers() {
  SetComputerPlayerFactory([](int countryId) -> CCountry* { return new CAICountry(countryId); });
}
