// The army, fleet and construction blocks of scenarios and saved games.
#pragma once

class CBlockNode;
class CCountry;

// Appends the country's landunit and navalunit statements to its block: the active units,
// then those under development; an army aboard a fleet is written inside the fleet's block.
void WriteCountryUnits(const CCountry& country, CBlockNode& block);

// Lets the saved-game readers and writers reach the units and constructions.
void RegisterUnitSaveIO();
