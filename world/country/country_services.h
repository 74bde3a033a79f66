// What the country core needs of the armies and fleets, of the computer players and of the
// in-game interface. Each owner registers its operations; until then a missing operation
// does nothing (no unit is told anything, no window opens) and a missing factory leaves
// the country a plain CCountry.
#pragma once
#include <string>
#include <vector>

#include "core/list.h"

class CCountry;
class CKVEvent;
class CNamedObject;
class CUnit;

using CountryFactory = CCountry* (*)(int countryId);

// What the console's information command shows of a computer player's King.
struct ComputerPlayerFigures {
  struct Plan {
    float score = 0.0f;  // the root plan's score (the priority)
    std::string className;
    float amount = 0.0f;  // money held, or money still wanted
  };
  float money = 0.0f;
  int moneyHolders = 0;
  std::vector<Plan> firstHolders;  // at most two
  int moneyRequests = 0;
  std::vector<Plan> openRequests;  // at most eight unsatisfied ones with a requester
  int generals = 0;
  int generalChildren = 0;
};

struct CountryServices {
  // Units (armies and fleets).
  bool (*unitIsArmy)(const CUnit* unit) = nullptr;
  // CUnit::SetCountry.
  void (*setUnitCountry)(CUnit* unit, CCountry* country) = nullptr;
  // Sets the unit's dead flag.
  void (*setUnitDead)(CUnit* unit) = nullptr;
  void (*deleteUnit)(CUnit* unit) = nullptr;
  void (*updateStrengthBar)(CUnit* unit) = nullptr;
  int (*unitHandleEvent)(CUnit* unit, CKVEvent* event) = nullptr;
  // CUnitList::Animate: the pictures of the units only.
  void (*animateUnits)(CList<CUnit*>& units, CKVEvent* event) = nullptr;
  // CUnitList::SumTroops over the armies of the list.
  void (*sumArmyTroops)(const CList<CUnit*>& units, int troops[5]) = nullptr;

  // Computer players (host side).
  // CAICountry, made for control type 0 on the host.
  CountryFactory makeComputerPlayer = nullptr;
  // The preferences object with its defaults; its Read takes the preferences file.
  CNamedObject* (*makePreferences)() = nullptr;
  // The winner, a computer player, takes over a beaten country's army or fleet.
  void (*handUnitToKing)(CCountry* winner, CUnit* unit) = nullptr;
  // BroadcastToAgents2 with notice kind 18 (annexation: beaten country, winner).
  void (*countryAnnexed)(CCountry* beaten, CCountry* winner) = nullptr;
  // The King's figures of a computer player; false for a country without a King.
  bool (*computerPlayerFigures)(const CCountry* country, ComputerPlayerFigures& figures) = nullptr;

  // In-game interface.
  // CPlayerCountry, made for control type 1.
  CountryFactory makePlayerCountry = nullptr;
  // CEliminatedWindow for the beaten major country.
  void (*openEliminatedWindow)(int countryId) = nullptr;
};

// Replaces the whole table; a default-constructed table restores the defaults.
void SetCountryServices(const CountryServices& services);
const CountryServices& GetCountryServices();
// For registering single operations.
CountryServices& CountryServicesForUpdate();

// The two factories on their own.
void SetComputerPlayerFactory(CountryFactory factory);
void SetPlayerCountryFactory(CountryFactory factory);
