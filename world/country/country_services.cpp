/*
 * Keeps the one table of registered operations that all accessors share; replacing it through
 * SetCountryServices also drops factories that were registered on their own before.
 */
#include "world/country/country_services.h"

namespace {

CountryServices g_CountryServices;

}  // namespace

void SetCountryServices(const CountryServices& services) { g_CountryServices = services; }

const CountryServices& GetCountryServices() { return g_CountryServices; }

CountryServices& CountryServicesForUpdate() { return g_CountryServices; }

void SetComputerPlayerFactory(CountryFactory factory) {
  g_CountryServices.makeComputerPlayer = factory;
}

void SetPlayerCountryFactory(CountryFactory factory) {
  g_CountryServices.makePlayerCountry = factory;
}
