// The army, fleet and construction blocks of scenarios and saved games.
#include "world/units/unit_io.h"

#include <algorithm>
#include <cstdint>

#include "core/data_node.h"
#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/object_id.h"
#include "core/parse_context.h"
#include "core/receivers.h"
#include "world/session/block_reading.h"
#include "world/units/construction.h"
#include "world/country/country.h"
#include "world/session/date_block.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/map/province.h"
#include "world/session/save_game.h"
#include "world/session/save_services.h"
#include "world/units/unit_list.h"
#include "world/units/unit_server.h"

namespace {

// The order must follow the troop table, because the position of a key is used directly as the
// index into the counts, both when writing and when reading. kShipKeys follows the same rule for
// ships.
constexpr int kTroopKeys[kTroopTypeCount] = {kKeywordSpear, kKeywordSword, kKeywordHorse,
                                             kKeywordKnight, kKeywordCrossbow};
constexpr int kShipKeys[kShipTypeCount] = {kKeywordLedung, kKeywordKorr, kKeywordKravell};


int IndexOfKey(const int* keys, int count, int key) {
  for (int k = 0; k < count; ++k) {
    if (keys[k] == key) return k;
  }
  return -1;
}

// What a unit block said beyond the unit's own fields.
struct UnitBlock {
  CObjectId id;
  bool development = false;
  bool retreat = false;
  CProvinceIdList path;
};

// Writes the fields that armies and fleets share. The movement fields come last and are left out
// for a unit without a path, and the retreat flag goes with them, since ApplyPath restores it just
// for a moving unit.
void AddCommonFields(const CUnit& unit, CBlockNode& block, bool development) {
  block.Add(new CPairNode(kKeywordId, new CIdNode(unit.Id())));
  block.Add(new CPairNode(kKeywordName, new CStringNode(unit.GetName())));
  block.Add(new CPairNode(kKeywordLocation, new CIntNode(unit.location)));
  block.Add(new CPairNode(kKeywordDate, MakeDateNode(unit.completionDate)));
  block.Add(new CPairNode(kKeywordDevelopment, new CBoolNode(development)));
  if (development && !unit.trainingMarker.IsNull()) {
    block.Add(new CPairNode(kKeywordMarker, new CIdNode(unit.trainingMarker)));
  }
  if (unit.path.IsEmpty()) return;
  // Stored as days from today rather than as a date, and ReadUnit adds them to the current day
  // again. An arrival on day 104 saved on day 100 is written as 4.
  const std::int32_t days = unit.arrivalDate.DayCount() - Today().DayCount();
  block.Add(new CPairNode(kKeywordMovetime, new CIntNode(days)));
  auto* path = new CBlockNode();
  for (int id : unit.path) path->Add(new CIntNode(id));
  block.Add(new CPairNode(kKeywordMovement, path));
  if (unit.retreat) block.Add(new CPairNode(kKeywordRetreat, new CBoolNode(true)));
}

// Calls itself for the armies aboard a fleet, so the cargo is nested inside the fleet's block and
// ReadArmyAboard can restore it from there.
CBlockNode* WriteUnitBlock(const CUnit& unit, bool development) {
  auto* block = new CBlockNode();
  AddCommonFields(unit, *block, development);
  if (const CLandUnit* army = unit.AsLandUnit()) {
    for (int k = 0; k < kTroopTypeCount; ++k) {
      block->Add(new CPairNode(kTroopKeys[k], new CFloatNode(army->troops[k])));
    }
  } else if (const CNavalUnit* fleet = unit.AsNavalUnit()) {
    for (int k = 0; k < kShipTypeCount; ++k) {
      block->Add(new CPairNode(kShipKeys[k], new CFloatNode(fleet->ships[k])));
    }
    if (fleet->cargo) {
      for (CUnit* army : *fleet->cargo) {
        block->Add(new CPairNode(kKeywordLandunit, WriteUnitBlock(*army, development)));
      }
    }
  }
  return block;
}

void AppendUnits(const CList<CUnit*>& units, CBlockNode& block, bool development) {
  for (CUnit* unit : units) {
    const CLandUnit* army = unit->AsLandUnit();
    // Armies aboard are in the country's unit list as well as in the cargo; without this test they
    // would be saved twice.
    if (army && army->carrier) continue;  // written inside its fleet's block
    const int key = unit->IsNavalUnit() ? kKeywordNavalunit : kKeywordLandunit;
    block.Add(new CPairNode(key, WriteUnitBlock(*unit, development)));
  }
}

// Reports the error and passes over the rest of the block: -2, or -1 when the file ended.
int FailBlock(CParseContext& context, const char* message) {
  ReportLoadError(context, message);
  // First the value of the statement that failed, then what is left of the enclosing block, so
  // that the caller resumes after the closing brace.
  if (SkipStatementValue(context) == -1) return -1;
  return SkipBlock(context) == -1 ? -1 : -2;
}

// Declared ahead because ReadUnit and ReadArmyAboard call each other.
int ReadUnit(CParseContext& context, CCountry& country, CUnit& unit, UnitBlock& read);

// The provinces a loaded unit stands in and moves through must be map provinces (an army
// aboard stands nowhere). Reports and answers false otherwise.
bool CheckPlaces(CParseContext& context, const CUnit& unit, const UnitBlock& read, bool aboard) {
  // Location 0 passes for an army aboard; otherwise the id must be one of the map's before it is
  // used for a province lookup.
  if (!(aboard && unit.location == 0) && !IsMapProvinceId(unit.location)) {
    ReportLoadError(context, "Illegal unit location");
    return false;
  }
  for (int id : read.path) {
    if (!IsMapProvinceId(id)) {
      ReportLoadError(context, "Illegal unit movement");
      return false;
    }
  }
  return true;
}

// A unit in training finishes where it stands: an army in a land province of the map, a
// fleet at sea or in a province with a harbour. Reports and answers false otherwise.
bool CheckStandingPlace(CParseContext& context, const CUnit& unit) {
  const CProvince* place = IsMapProvinceId(unit.location) ? GetProvince(unit.location) : nullptr;
  // The conditional splits by kind: an army needs land, while a fleet needs either no land or a
  // harbour value other than 0.
  const bool fits = place && (unit.AsLandUnit() ? place->IsLand()
                                                : !place->IsLand() || place->harbourValue != 0);
  if (!fits) ReportLoadError(context, "Illegal unit location");
  return fits;
}

void FinishUnit(CUnit& unit, const UnitBlock& read);
void ApplyPath(CUnit& unit, const UnitBlock& read);

// An army inside a fleet's block: it reads its block, joins the country's active units and
// goes aboard, reset like every loaded unit.
int ReadArmyAboard(CParseContext& context, CCountry& country, CNavalUnit& fleet) {
  auto* army = new CLandUnit(&country);
  UnitBlock read;
  int result = ReadUnit(context, country, *army, read);
  // The block has been read to its closing brace by now, so -2 is returned without skipping
  // further input.
  if (result == 0 && !CheckPlaces(context, *army, read, true)) result = -2;
  if (result != 0) {
    delete army;
    return result;
  }
  FinishUnit(*army, read);
  army->ResetState();
  country.units.Append(army);
  fleet.LoadArmy(army);
  ApplyPath(*army, read);
  return 0;
}

// The content of a unit block after its "{". 0 after the closing "}", -1 at the end of the
// file, -2 after a reported error (the rest of the block passed over).
int ReadUnit(CParseContext& context, CCountry& country, CUnit& unit, UnitBlock& read) {
  // One loop serves both kinds: the kind of the unit chooses the key table, the error text and
  // whether nested armies are accepted. Fields go straight into the unit, while those that need
  // later work wait in UnitBlock until the whole block has been read.
  CNavalUnit* fleet = unit.AsNavalUnit();
  const char* unexpected = fleet ? "navalunit : Unexpected field" : "landunit : Unexpected field";
  for (;;) {
    int result = context.ReadStatement();
    if (result == -2) return FailBlock(context, unexpected);
    if (result != 1) {
      // Anything but a plain statement is sorted out here: 1 means carry on with the loop, other
      // values end the block and are handed to the caller.
      if (const int end = AfterStatements(context); end != 1) return end;
      continue;
    }
    const CToken& value = context.value;
    const int key = context.key.kind;
    const bool block = value.Is(kTokenLeftCurly);
    std::span<float> counts = unit.Counts();
    // A key of the other kind is not found and gives -1. A troop key inside a fleet's block
    // therefore reaches the switch and fails as an unexpected field.
    const int type = fleet ? IndexOfKey(kShipKeys, kShipTypeCount, key)
                           : IndexOfKey(kTroopKeys, kTroopTypeCount, key);
    if (type >= 0 && type < static_cast<int>(counts.size())) {
      if (value.Is(kTokenNumber)) {
        const float count = static_cast<float>(value.FloatValue());
        // No unit holds fewer than none or more than a million of a kind.
        const float bounded = std::clamp(count, 0.0f, kMaxSavedUnitCount);
        if (bounded != count) {
          LogLine("%s: %s %g read as %g", unit.GetName(), context.key.text,
                  static_cast<double>(count), static_cast<double>(bounded));
        }
        counts[type] = bounded;
      }
      continue;
    }
    switch (key) {
      case kKeywordName:
        // A value of the wrong type is passed over without an error, and the field keeps what it
        // had; location, movetime and the counts behave alike.
        if (value.Is(kTokenString)) unit.SetName(value.text);
        continue;
      case kKeywordLocation:
        if (value.Is(kTokenNumber)) unit.location = value.IntValue();
        continue;
      case kKeywordId:
        // The id is a nested block, so a plain value here is an error and not just skipped.
        if (!block) return FailBlock(context, unexpected);
        if (int r = read.id.Read(context); r != 0) {
          if (r == -1) return -1;
          return FailBlock(context, unexpected);
        }
        continue;
      case kKeywordMarker:
        if (!block) return FailBlock(context, unexpected);
        if (int r = unit.trainingMarker.Read(context); r != 0) {
          if (r == -1) return -1;
          return FailBlock(context, unexpected);
        }
        continue;
      case kKeywordDate: {
        if (!block) return FailBlock(context, unexpected);
        int r = ReadDateBlock(context, unit.completionDate);
        if (r == -1) return -1;
        if (r == -2) return FailBlock(context, unexpected);
        continue;
      }
      case kKeywordDevelopment:
        if (value.Is(kKeywordYes)) {
          read.development = true;
        } else if (!value.Is(kKeywordNo)) {
          // Reported, but reading continues and the unit stays marked as active.
          context.ReportError("Illegal Argument");
        }
        continue;
      case kKeywordMovetime:
        if (value.Is(kTokenNumber)) {
          // The departure date is not saved, so a loaded step is taken to start today.
          unit.departureDate = Today();
          unit.arrivalDate = Today();
          unit.arrivalDate.AddDays(value.IntValue());
        }
        continue;
      case kKeywordMovement:
        if (!block) return FailBlock(context, unexpected);
        // A second movement statement replaces the first instead of lengthening it.
        read.path.RemoveAll();
        if (context.ReadIntList(read.path) != 0) return -1;
        continue;
      case kKeywordRetreat:
        if (value.Is(kKeywordYes)) read.retreat = true;
        continue;
      case kKeywordLandunit:
        if (fleet) {
          if (!block) {
            context.ReportError("No left curly");
            continue;
          }
          int r = ReadArmyAboard(context, country, *fleet);
          if (r == -1) return -1;
          if (r == -2) {
            // The nested army's block has already been passed over, so what remains to skip is the
            // rest of the fleet's own block. The fleet then fails as well.
            NoteLoadError();
            return SkipBlock(context) == -1 ? -1 : -2;
          }
          continue;
        }
        // An army cannot carry armies, so the key is unexpected in its block.
        break;
      default:
        break;
    }
    return FailBlock(context, unexpected);
  }
}

// After the block: the id, the strength bar and the location.
void FinishUnit(CUnit& unit, const UnitBlock& read) {
  // The saved id is kept; only an id that another object holds is replaced.
  CIndexedObject* holder = read.id.IsNull() ? nullptr : FindObjectById(read.id);
  // A new id is given when the block had none, when another object holds it, when its type lies
  // below the first series, or when it is an unregistered one. Keeping a usable id matters because
  // other saved references name the unit by it.
  if (read.id.IsNull() || (holder && holder != &unit) || read.id.type < kIdKindFirstSeries ||
      read.id.IsUnregistered()) {
    unit.AssignNewId();
  } else {
    unit.SetId(read.id);
  }
  // Needs the counts from the block, so it cannot run before ReadUnit has finished.
  unit.UpdateStrengthBar();
  // The reader wrote the field directly; passing the same value through the virtual setter lets
  // the unit's class do its own work for the location.
  unit.SetLocation(unit.location);
}

// A loaded moving unit: reset first, then its path, and on the host its next step.
void ApplyPath(CUnit& unit, const UnitBlock& read) {
  // A unit without a path stays idle, and a retreat flag read for it is dropped.
  if (read.path.IsEmpty()) return;
  if (read.retreat) unit.SetRetreatFlag();
  unit.ApplyMovePath(true, read.path);
  // The path is restored on every machine, but the event that carries out the next step is
  // scheduled by the host alone.
  if (!receivers::IsServer()) return;
  // A step that is already pending is cancelled before its pointer is overwritten; otherwise it
  // could still fire beside the new one.
  unit.ClearPendingStep();
  auto* step = new CKVEvent_Type56(kMoveStepEventType, g_UnitServerId);
  step->Set(CKVEvent_Type56::kUnit, unit.Id());
  step->Set(CKVEvent_Type56::kProvince, unit.GetNextProvince());
  // The scheduler owns the event; the unit keeps the pointer so that ClearPendingStep can cancel
  // it later.
  unit.pendingStep = step;
  PostLocalEventAt(step, unit.arrivalDate);
}

// Loads a top-level unit and takes one of two ways. A unit in training goes to its own list and
// waits for its finish event, without entering a province stack or receiving a path. An active
// unit is reset, listed, placed on the map and then set moving. Until it is in a list, a failed
// unit is deleted here.
int ReadUnitBlock(CParseContext& context, CCountry& country, bool naval) {
  CUnit* unit = naval ? static_cast<CUnit*>(new CNavalUnit(&country))
                      : static_cast<CUnit*>(new CLandUnit(&country));
  UnitBlock read;
  int result = ReadUnit(context, country, *unit, read);
  if (result == 0 && !read.development && !CheckPlaces(context, *unit, read, false)) {
    result = -2;
  }
  if (result == 0 && read.development && !CheckStandingPlace(context, *unit)) result = -2;
  if (result != 0) {
    delete unit;
    return result;
  }
  FinishUnit(*unit, read);
  if (read.development) {
    country.unitsInTraining.Append(unit);
    if (receivers::IsServer()) {
      auto* finish = new CKVEvent_UNIT_FINISH(_CKVEVT_UNIT_FINISH_, unit->Id());
      // The event is addressed by id, so it has to follow FinishUnit, which may have replaced the
      // saved id. Posting it again on loading lets the training end on its saved completion date.
      PostEventAt(finish, unit->completionDate);
    }
    return 0;
  }
  unit->ResetState();
  country.units.Append(unit);
  if (CLandUnit* army = unit->AsLandUnit()) {
    // Armies take a separate call because their location may involve a fleet; no particular
    // carrier is named here.
    army->BoardOrLand(unit->location, nullptr);
  } else {
    unit->EnterProvince(unit->location);
  }
  // Comes after the placement, since the path starts from the province where the unit stands.
  ApplyPath(*unit, read);
  return 0;
}

int ReadConstructionBlock(CParseContext& context, CProvince& province) {
  auto* construction = new CConstruction();
  int result = construction->Read(context);
  // Its expiry goes to the province it names, which must be the one that holds it.
  if (result == 0 && construction->provinceId != province.Number()) {
    ReportLoadError(context, "construction: not in its province");
    result = -2;
  }
  // Up to this point the construction belongs to this function and is deleted on failure; once
  // appended, it is the province's.
  if (result != 0) {
    delete construction;
    return result;
  }
  province.constructions.Append(construction);
  return 0;
}

}  // namespace

void WriteCountryUnits(const CCountry& country, CBlockNode& block) {
  // The two lists are told apart by the development flag alone, and ReadUnitBlock uses that flag
  // to put the unit back into the right list.
  AppendUnits(country.units, block, false);
  AppendUnits(country.unitsInTraining, block, true);
}

// Must run before a game is saved or loaded: the readers have no linkage outside this file and are
// reached through these service entries.
void RegisterUnitSaveIO() {
  SaveGameServices& services = SaveServices();
  services.writeUnits = WriteCountryUnits;
  services.readUnit = ReadUnitBlock;
  services.writeConstruction = [](CConstruction* construction) -> CDataNode* {
    // A null construction gives a null node.
    return construction ? construction->Write() : nullptr;
  };
  services.readConstruction = ReadConstructionBlock;
}
