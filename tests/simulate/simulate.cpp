#include "tests/simulate/simulate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ai/ai_country.h"
#include "ai/agents/agent.h"
#include "ai/agents/king.h"
#include "ai/agents/needs.h"
#include "ai/ai_checks.h"
#include "ai/areas/area_graph.h"
#include "ai/plans/improvement_plan.h"
#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "world/combat/combat.h"
#include "world/combat/combat_side.h"
#include "world/combat/siege_combat.h"
#include "world/country/diplomacy_server.h"
#include "world/country/improvement_slot.h"
#include "world/country/relations.h"
#include "world/events/event_database.h"
#include "world/events/game_event.h"
#include "world/units/construction.h"
#include "world/country/country.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/session/save_game.h"
#include "world/session/scenario_info.h"
#include "world/session/world_start.h"
#include "world/country/tags.h"
#include "world/units/unit.h"
#include "world/units/unit_io.h"
#include "world/units/unit_services.h"

namespace simulate {
namespace {

bool ParseInt(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

struct Hash {
  std::uint64_t value = 14695981039346656037ull;
  void Add(std::int64_t x) {
    for (int i = 0; i < 8; ++i) {
      value ^= static_cast<std::uint64_t>(x >> (8 * i)) & 0xFF;
      value *= 1099511628211ull;
    }
  }
  // Bit for bit: a loaded game must hold the very floats that were saved.
  void AddFloat(float f) { Add(std::bit_cast<std::uint32_t>(f)); }
  void AddDate(const CDate& date) { Add(date.DayCount()); }
  void AddId(const CObjectId& id) {
    Add(id.type);
    Add(id.number);
  }
};

// The training marker counts only while the unit trains: a trained unit keeps the id of its
// spent marker, which nothing reads and no saved game holds. The shared digest leaves out a
// moving unit's arrival date: only the host's unit server sets it (with the move step it
// files for itself), a client's unit keeps the path alone.
void HashUnit(Hash& hash, const CUnit& unit, bool training, bool shared) {
  hash.AddId(unit.Id());
  hash.Add(unit.location);
  // A saved game keeps the retreat of a moving unit only; the units of a retreating side get
  // the flag back when they rejoin the side.
  hash.Add(unit.retreat && !unit.path.IsEmpty());
  hash.AddDate(unit.completionDate);
  if (training) hash.AddId(unit.trainingMarker);
  for (float count : unit.Counts()) hash.AddFloat(count);
  hash.Add(unit.path.Count());
  for (int id : unit.path) hash.Add(id);
  if (!unit.path.IsEmpty() && !shared) hash.AddDate(unit.arrivalDate);
  hash.AddId(unit.fieldCombat ? unit.fieldCombat->Id() : g_NullId);
  hash.AddId(unit.heldCombat ? unit.heldCombat->Id() : g_NullId);
}

// A country's figures, flags and prices.
void HashCountryCore(Hash& hash, const CCountry& country) {
  hash.Add(country.GetCountryId());
  for (float f : {country.treasury, country.income, country.vp, country.announcedVp,
                  country.estates.GetNoble(), country.estates.GetPriest(),
                  country.estates.GetBurger(), country.estates.GetPeasant()}) {
    hash.AddFloat(f);
  }
  hash.Add(country.grain);
  hash.Add(country.major);
  hash.Add(country.beaten);
  hash.Add(country.godMode);
  for (int k = 0; k < kTroopTypeCount; ++k) {
    hash.Add(country.troopAllowed[k]);
    hash.Add(country.troopToughnessBonus[k]);
    hash.Add(country.troopSilverPriceBonus[k]);
    hash.Add(country.troopGrainPriceBonus[k]);
  }
  for (int k = 0; k < kShipTypeCount; ++k) {
    hash.Add(country.shipAllowed[k]);
    hash.Add(country.shipPriceBonus[k]);
  }
  hash.AddDate(country.lastpeace);
  hash.AddDate(country.lastWarDate);
}

// Its dates and relations toward every other country.
void HashCountryRelations(Hash& hash, const CCountry& country) {
  for (int other = 0; other < kCountrySlotCount; ++other) {
    hash.AddDate(country.diplomaticdates[other]);
    hash.AddDate(country.wardates[other]);
    if (!g_Countries[other] || !country.relations) continue;
    const Relation* relation = country.relations->Get(other);
    hash.AddFloat(relation->RawValue());
    hash.Add(relation->war);
    hash.Add(relation->alliance);
    hash.Add(relation->marriage);
    hash.Add(relation->allianceOffer);
    if (g_DiplomacyServer) {
      hash.Add(g_DiplomacyServer->IsPeaceOffered(country.GetCountryId(), other));
      hash.Add(g_DiplomacyServer->IsMarriageProposed(country.GetCountryId(), other));
    }
  }
}

// Its provinces and units.
void HashCountryHoldings(Hash& hash, const CCountry& country, bool shared) {
  for (int number : country.ownedprovinces) hash.Add(number);
  // The country's units by id: a saved game reads an army carried by a fleet with the fleet,
  // so the list comes back in another order.
  std::vector<const CUnit*> units;
  for (const CUnit* unit : country.units) units.push_back(unit);
  std::sort(units.begin(), units.end(), [](const CUnit* a, const CUnit* b) {
    return std::pair(a->Id().type, a->Id().number) < std::pair(b->Id().type, b->Id().number);
  });
  for (const CUnit* unit : units) HashUnit(hash, *unit, false, shared);
  for (const CUnit* unit : country.unitsInTraining) HashUnit(hash, *unit, true, shared);
}

void HashCountry(Hash& hash, const CCountry& country, bool shared) {
  HashCountryCore(hash, country);
  HashCountryRelations(hash, country);
  HashCountryHoldings(hash, country, shared);
}

void HashProvince(Hash& hash, const CProvince& province) {
  hash.Add(province.Number());
  hash.Add(province.owner ? province.owner->GetCountryId() : -1);
  for (int level : province.buildingLevels) hash.Add(level);
  for (const CImprovementSlot& slot : province.improvements) hash.AddDate(slot.date);
  // The threat counts a province's area when the computer players' area graph is kept; a
  // reloaded game builds its areas afresh, and the kept split rule can leave an area larger
  // than a fresh build would, so then only the printed sum shows the threat.
  const int threat = GetProvinceHooks().areaProvinceCount ? 0 : province.threat;
  for (int value : {province.grainBase, province.tradeBase, province.taxBase, threat,
                    province.stormProne, province.stormSeed}) {
    hash.Add(value);
  }
  hash.Add(province.winter);
  hash.Add(province.storm);
  // Not the fighting marks: only the minimap reads them and no saved game holds them.
  for (const CUnit* unit : province.units) hash.AddId(unit->Id());
  for (const CConstruction* construction : province.constructions) {
    hash.AddId(construction->Id());
    // A building under way or a unit in training: a saved game does not say which building.
    hash.Add(construction->kind == kConstructionUnitInTraining);
    hash.Add(construction->countryId);
    hash.AddDate(construction->completionDate);
  }
  if (const CList<Combat*>* combats = province.Combats()) {
    for (const Combat* combat : *combats) {
      hash.AddId(combat->Id());
      hash.Add(combat->type);
      hash.AddDate(combat->startDate);
      for (const CCombatSide* side : {combat->GetAttackers(), combat->GetDefenders()}) {
        for (const CUnit* unit : *side->GetUnits()) {
          hash.AddId(unit->Id());
          for (float count : unit->Counts()) hash.AddFloat(count);
        }
      }
      if (const Siegecombat* siege = const_cast<Combat*>(combat)->AsSiegecombat()) {
        hash.Add(siege->fortressValue);
      }
    }
  }
}

// The dated events still to come, as a set: a loaded game files them in another order. The
// immediate queue is empty at every digest but the opening one, where it holds the start.
void HashPendingEvents(Hash& hash) {
  std::vector<std::array<std::int64_t, 7>> pending;
  for (CKVEvent* event : g_Scheduler.DatedInHeapOrder()) {
    if (event->GetReceiver().IsNull()) continue;  // cancelled, dropped when due
    std::array<std::int64_t, 7> entry{event->GetDate().DayCount(), event->GetType(),
                                      event->GetReceiver().type, event->GetReceiver().number};
    if (event->GetType() == _CKVEVT_EXECUTE_EVENT_) {
      entry[4] = ReadField(*event, CKVEvent_EXECUTE_EVENT::kEvent).number;
      entry[5] = ReadField(*event, CKVEvent_EXECUTE_EVENT::kCountry).number;
      entry[6] = ReadField(*event, CKVEvent_EXECUTE_EVENT::kAction);
    }
    pending.push_back(entry);
  }
  std::sort(pending.begin(), pending.end());
  hash.Add(static_cast<std::int64_t>(pending.size()));
  for (const auto& entry : pending) {
    for (std::int64_t x : entry) hash.Add(x);
  }
}

// The first selectable nation of the file's header; 0 when there is none.
int FirstNation(const std::string& path) {
  ReplaceScenarioInfo();
  CParseContext context(path, "r");
  if (!context.IsOpen()) return 0;
  while (context.ReadStatement() == 1) {
    if (context.key.kind == kKeywordHeader && context.value.Is(kTokenLeftCurly)) {
      if (g_ScenarioInfo->Read(context) != 0) return 0;
      return g_ScenarioInfo->nationOrder.empty() ? 0 : g_ScenarioInfo->nationOrder.front();
    }
    break;
  }
  return 0;
}

void SetUpWorld(bool quiet, bool ownBoxRecorder) {
  if (ownBoxRecorder) {
    platform::SetBoxRecorder([quiet](const std::string& caption, const std::string& text) {
      if (!quiet) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
      return platform::BoxAnswer::Ignore;
    });
  }
  StartWorld();
  // The computer players' area graph is kept and checked in every run. A world-only run
  // leaves it out of the exposure values, so its digests stay those of the world alone: a
  // reloaded game builds its areas afresh, and the kept split rule can leave an area larger
  // than a fresh build, which would change a reload's exposure.
  RegisterAreaGraph(false);
  if (!g_GameClock) g_GameClock = new CGameClock(15);
}

// One day as the clock and the frame make it; a network host's date goes to every machine.
void StepOneDay(bool network = false, const std::function<void(CKVEvent&)>& dispatch = {}) {
  auto* date = new CKVEvent_AI_TICK(_CKVEVT_TIMER_DATE_, g_TimerDateReceiverId);
  date->Set(CKVEvent_AI_TICK::kValue, 1);
  if (network) {
    PostNetworkEvent(date);
  } else {
    PostEvent(date);
  }
  PostEvent(new CKVEventPlain(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId));
  if (dispatch) {
    while (CKVEvent* event = g_Scheduler.PopDue()) {
      dispatch(*event);
      delete event;
    }
  } else {
    g_Scheduler.DispatchDue();
  }
  // The wire copies go out (or, without a session, away) as at the end of every frame.
  g_Scheduler.FlushOutgoing();
}


// The computer players' figures of --ai-stats, counted by the router's observer.
struct AIFigures {
  long long wars = 0;
  long long captures = 0;
  long long sieges = 0;
  long long annexations = 0;
  long long levels = 0;
  long long armies = 0;
  long long agentEvents = 0;
  long long days = 0;
  void Add(const AIFigures& other) {
    wars += other.wars;
    captures += other.captures;
    sieges += other.sieges;
    annexations += other.annexations;
    levels += other.levels;
    armies += other.armies;
    agentEvents += other.agentEvents;
    days += other.days;
  }
};
AIFigures g_YearFigures;

// The idle figure: a computer country that went two game years or more on end at peace with
// everybody, owning provinces, without finishing a building level. A run in which its treasury,
// less what the King's other plans held or asked for (armies for its garrisons), never reached a
// building's price excuses it instead (named in the closing note), and so does every building
// of its provinces standing at the top level (a harbour only where there is a sea link).
constexpr int kIdleDays = 2 * 12 * 30;
struct QuietRun {
  int days = 0;
  bool priceReached = false;     // free of other plans' holdings
  bool treasuryReached = false;  // the treasury as a whole
  bool idle = false;
  bool excused = false;
  bool builtUp = false;
  std::string tag;
};
std::array<QuietRun, kCountrySlotCount> g_QuietRuns;

bool IsComputerCountryId(const CObjectId& id) {
  if (id.type != kIdKindCountry) return false;
  const CCountry* country = GetCountry(id.number);
  return country && country->IsComputerPlayer();
}

void CountForFigures(const CKVEvent& event) {
  const CObjectId receiver = event.GetReceiver();
  switch (event.GetType()) {
    case _CKVEVT_WE_DECLARE_WAR_:
      if (IsComputerCountryId(receiver)) ++g_YearFigures.wars;
      break;
    case _CKVEVT_PROVCHANGECONTROL_:
      ++g_YearFigures.captures;
      break;
    case _CKVEVT_PROVSIEGEWON_:
      ++g_YearFigures.sieges;
      break;
    case _CKVEVT_FINISH_BUILD_IMPROVEMENT_:
      if (IsComputerCountryId(receiver)) {
        ++g_YearFigures.levels;
        if (receiver.number >= 0 && receiver.number < kCountrySlotCount) {
          QuietRun& run = g_QuietRuns[static_cast<std::size_t>(receiver.number)];
          run.days = 0;
          run.priceReached = false;
          run.treasuryReached = false;
        }
      }
      break;
    case _CKVEVT_BUILD_ARMY_:
      if (IsComputerCountryId(receiver)) ++g_YearFigures.armies;
      break;
    default:
      break;
  }
  if (receiver.type >= kIdKindFirstSeries && dynamic_cast<CAIAgent*>(FindReceiver(receiver))) {
    ++g_YearFigures.agentEvents;
  }
}

// Whether some building of the country's provinces can still be raised a level.
bool HasBuildingToRaise(const CCountry& country) {
  for (int number : country.ownedprovinces) {
    const CProvince* province = GetProvince(number);
    if (!province) continue;
    for (int building = 0; building < kBuildingKindCount; ++building) {
      if (building == kBuildingHarbour && province->harbourValue == 0) continue;
      if (province->GetBuildingLevel(building) < kMaxBuildingLevel) return true;
    }
  }
  return false;
}

// The treasury less what the King's plans other than building ones hold or still ask for:
// money the King gives to raising armies for the garrisons is not there for a building.
float FreeForBuilding(const CCountry& country) {
  float free = country.treasury;
  const auto* computer = dynamic_cast<const CAICountry*>(&country);
  const CAIKing* king = computer ? computer->GetKing() : nullptr;
  if (!king) return free;
  const CList<CAIPlan*>& holders = king->HolderList(kResourceMoney);
  for (CListIterator<CAIPlan*> it = holders.Last(); it; it.Prev()) {
    const CAIPlan* plan = it.Item();
    if (plan && !dynamic_cast<const CAIBuildImprovementPlan*>(plan)) free -= plan->GetMoney();
  }
  // And what they still ask for, which the King serves first as it comes in.
  const CList<CAINeed*>& needs = king->NeedQueue(kResourceMoney);
  for (CListIterator<CAINeed*> it = needs.Last(); it; it.Prev()) {
    const CAINeed* need = it.Item();
    if (need && need->requester && !dynamic_cast<const CAIBuildImprovementPlan*>(need->requester))
      free -= need->GetAmount();
  }
  return free;
}

// One day of every computer country's quiet run.
void CountQuietDay() {
  for (CCountry* country : g_Countries) {
    if (!country || !country->IsComputerPlayer()) continue;
    const int id = country->GetCountryId();
    if (id < 0 || id >= kCountrySlotCount) continue;
    QuietRun& run = g_QuietRuns[static_cast<std::size_t>(id)];
    run.tag = country->tag;
    // A country without a province has nothing to build in.
    if (country->IsAtWarWithAnyone() || country->ownedprovinces.IsEmpty()) {
      run.days = 0;
      run.priceReached = false;
      run.treasuryReached = false;
      continue;
    }
    // Nothing left to build is not idleness.
    if (!HasBuildingToRaise(*country)) {
      run.days = 0;
      run.priceReached = false;
      run.treasuryReached = false;
      run.builtUp = true;
      continue;
    }
    ++run.days;
    int price = 0;
    for (int building = 0; building < kBuildingKindCount; ++building) {
      const int cost = country->GetImprovementCost(country->GetCapitalProvince()->Number(), building);
      price = building == 0 ? cost : std::min(price, cost);
    }
    run.priceReached = run.priceReached || FreeForBuilding(*country) >= static_cast<float>(price);
    run.treasuryReached = run.treasuryReached || country->treasury >= static_cast<float>(price);
    if (run.days >= kIdleDays) (run.priceReached ? run.idle : run.excused) = true;
  }
}

int CountIdle() {
  int n = 0;
  for (const QuietRun& run : g_QuietRuns) n += run.idle ? 1 : 0;
  return n;
}

int CountCountries() {
  int n = 0;
  for (const CCountry* country : g_Countries) n += country ? 1 : 0;
  return n;
}

int CountKings() {
  int n = 0;
  for (CCountry* country : g_Countries) {
    auto* computer = dynamic_cast<CAICountry*>(country);
    n += computer && computer->HasKing() ? 1 : 0;
  }
  return n;
}

// The total line carries the idle figure too.
void PrintFigures(std::FILE* out, const std::string& label, const AIFigures& f, bool total = false) {
  if (!out) return;
  const double perDay = f.days > 0 ? static_cast<double>(f.agentEvents) / static_cast<double>(f.days) : 0.0;
  std::fprintf(out,
               "ai %s wars %lld captures %lld sieges %lld annexations %lld levels %lld armies %lld "
               "events/day %.2f agents %zu kings %d",
               label.c_str(), f.wars, f.captures, f.sieges, f.annexations, f.levels, f.armies, perDay,
               LiveAgentCount(), CountKings());
  if (total) std::fprintf(out, " idle %d", CountIdle());
  std::fprintf(out, "\n");
  if (!total) return;
  for (const QuietRun& run : g_QuietRuns) {
    if (run.excused && !run.idle) {
      std::fprintf(out, "ai note %s was at peace two years without building: its treasury%s never "
                        "reached a building's price\n", run.tag.c_str(),
                   run.treasuryReached ? ", less what its other plans held or asked for," : "");
    }
  }
  std::string idleTags;
  for (const QuietRun& run : g_QuietRuns) {
    if (run.idle) idleTags += " " + run.tag;
  }
  if (!idleTags.empty()) {
    std::fprintf(out, "ai note idle at peace with a building's price in the treasury:%s\n",
                 idleTags.c_str());
  }
  int builtUp = 0;
  std::string builtUpTags;
  for (const QuietRun& run : g_QuietRuns) {
    if (!run.builtUp) continue;
    ++builtUp;
    builtUpTags += " " + run.tag;
  }
  if (builtUp > 0) {
    std::fprintf(out, "ai note %d countries had every building of their provinces at the top "
                      "level:%s\n", builtUp, builtUpTags.c_str());
  }
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--quiet") {
      options.quiet = true;
      continue;
    }
    if (option == "--all-ai") {
      options.allAi = true;
      continue;
    }
    if (option == "--ai-stats") {
      options.aiStats = true;
      continue;
    }
    if (option == "--sections") {
      options.sections = true;
      continue;
    }
    if (option == "--shared-digest") {
      options.sharedDigest = true;
      continue;
    }
    if (option == "--leave-in-setup") {
      options.leaveInSetup = true;
      continue;
    }
    if (option == "--quit-while-loading") {
      options.quitWhileLoading = true;
      continue;
    }
    if (i + 1 >= argc) {
      error = "missing value for " + option;
      return false;
    }
    const char* value = argv[++i];
    long long number = 0;
    if (option == "--data") {
      options.data = value;
    } else if (option == "--scenario") {
      options.scenario = value;
    } else if (option == "--save") {
      options.save = value;
    } else if (option == "--digests") {
      options.digests = value;
    } else if (option == "--seed") {
      if (!ParseInt(value, 0, 0xFFFFFFFFll, number)) {
        error = "bad seed";
        return false;
      }
      options.seed = static_cast<std::uint32_t>(number);
    } else if (option == "--days") {
      if (!ParseInt(value, 0, 100000000, number)) {
        error = "bad day count";
        return false;
      }
      options.days = static_cast<int>(number);
    } else if (option == "--save-at") {
      // Days, separated by commas.
      std::string list = value;
      options.saveAt.clear();
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        if (!ParseInt(list.substr(at, comma - at).c_str(), 1, 100000000, number)) {
          error = "bad save days";
          return false;
        }
        options.saveAt.push_back(static_cast<int>(number));
        at = comma + 1;
      }
    } else if (option == "--host") {
      if (!ParseInt(value, 0, 65535, number)) {
        error = "bad port";
        return false;
      }
      options.hostPort = static_cast<int>(number);
    } else if (option == "--players") {
      if (!ParseInt(value, 1, 16, number)) {
        error = "bad player count";
        return false;
      }
      options.players = static_cast<int>(number);
    } else if (option == "--join") {
      options.join = value;
    } else if (option == "--country") {
      options.country = value;
    } else if (option == "--port-file") {
      options.portFile = value;
    } else if (option == "--kill-at") {
      if (!ParseInt(value, 1, 100000000, number)) {
        error = "bad kill day";
        return false;
      }
      options.killAt = static_cast<int>(number);
    } else if (option == "--orders") {
      options.orders = value;
    } else if (option == "--dump") {
      options.dump = value;
    } else if (option == "--trace") {
      options.trace = value;
    } else if (option == "--name") {
      options.name = value;
    } else if (option == "--day-ms") {
      if (!ParseInt(value, 0, 10000, number)) {
        error = "bad day length";
        return false;
      }
      options.dayMs = static_cast<int>(number);
    } else if (option == "--time-limit") {
      if (!ParseInt(value, 1, 3600, number)) {
        error = "bad time limit";
        return false;
      }
      options.timeLimit = static_cast<int>(number);
    } else if (option == "--save-every") {
      if (!ParseInt(value, 1, 10000, number)) {
        error = "bad save interval";
        return false;
      }
      options.saveEvery = static_cast<int>(number);
    } else {
      error = "unknown option " + option;
      return false;
    }
  }
  if (options.hostPort >= 0 && !options.join.empty()) {
    error = "--host and --join exclude each other";
    return false;
  }
  if (IsNetworkRun(options)) {
    if (options.country.empty()) {
      error = "a network run needs --country";
      return false;
    }
    if (!options.dump.empty() && options.save.empty()) {
      error = "--dump needs --save";
      return false;
    }
    if (options.allAi || options.saveEvery > 0 || !options.saveAt.empty()) {
      error = "a network run takes neither --all-ai nor timed saves";
      return false;
    }
  }
  // A client plays the file the host announces.
  if (options.scenario.empty() && options.join.empty()) {
    error = "no scenario";
    return false;
  }
  if ((options.saveEvery > 0 || !options.saveAt.empty()) && options.save.empty()) {
    error = options.saveEvery > 0 ? "--save-every needs --save" : "--save-at needs --save";
    return false;
  }
  return true;
}

namespace {

// What the scripted events keep: the blocked provinces, the names given, the targets drawn.
void HashScriptedEvents(Hash& hash) {
  const CEventDatabase* database = GetEventDatabase();
  if (!database) return;
  for (int province = 0; province <= kLastMapProvince; ++province) {
    hash.AddDate(database->GetBlockDate(province));
  }
  for (const auto& [countryId, name] : database->GivenNames()) {
    hash.Add(countryId);
    for (char c : name) hash.Add(c);
  }
  for (const CGameEvent* event : database->Events()) {
    for (const auto& [countryId, targets] : event->ResolvedTargets()) {
      hash.Add(event->EventId());
      hash.Add(countryId);
      hash.Add(targets.province);
      for (const auto& which : targets.which) {
        for (int target : which) hash.Add(target);
      }
    }
  }
}

std::string DigestOf(bool shared) {
  const CDate today = GetCurrentDate();
  char text[128];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", today.year, today.month + 1, today.day + 1);
  std::string line = text;
  Hash hash;
  if (!shared) hash.Add(platform::GameRandState());
  for (int id = 0; id < kCountrySlotCount; ++id) {
    const CCountry* country = g_Countries[id];
    if (!country) continue;
    std::snprintf(text, sizeof text, " %d:%f/%f/%d", id, static_cast<double>(country->treasury),
                  static_cast<double>(country->vp), country->ownedprovinces.Count());
    line += text;
    HashCountry(hash, *country, shared);
  }
  for (int i = 0; g_Provinces && i < kProvinceRecordCount; ++i) HashProvince(hash, g_Provinces[i]);
  HashScriptedEvents(hash);
  int storms = 0;
  int threat = 0;
  for (int i = kFirstMapProvince; g_Provinces && i <= kLastMapProvince; ++i) {
    const CProvince& province = g_Provinces[i];
    storms += province.storm ? 1 : 0;
    threat += province.threat;
    hash.Add(province.storm ? 1 : 0);
    if (!GetProvinceHooks().areaProvinceCount) hash.Add(province.threat);
  }
  if (!shared) HashPendingEvents(hash);
  std::snprintf(text, sizeof text, " storms=%d threat=%d hash=%016" PRIx64, storms, threat,
                hash.value);
  return line + text;
}

}  // namespace

std::string Digest() { return DigestOf(false); }
std::string SharedDigest() { return DigestOf(true); }

std::string SharedDigestSections() {
  const CDate today = GetCurrentDate();
  char text[64];
  std::snprintf(text, sizeof text, "sections %04d-%02d-%02d", today.year, today.month + 1,
                today.day + 1);
  std::string line = text;
  const auto add = [&line, &text](const char* name, int number, const Hash& hash) {
    std::snprintf(text, sizeof text, " %s%d=%08x", name, number,
                  static_cast<unsigned>(hash.value & 0xffffffffu));
    line += text;
  };
  for (int id = 0; id < kCountrySlotCount; ++id) {
    if (!g_Countries[id]) continue;
    Hash core, relations, holdings;
    HashCountryCore(core, *g_Countries[id]);
    HashCountryRelations(relations, *g_Countries[id]);
    HashCountryHoldings(holdings, *g_Countries[id], true);
    add("c", id, core);
    add("r", id, relations);
    add("u", id, holdings);
  }
  for (int i = 0; g_Provinces && i < kProvinceRecordCount; ++i) {
    Hash hash;
    HashProvince(hash, g_Provinces[i]);
    add("p", i, hash);
  }
  Hash events;
  HashScriptedEvents(events);
  add("e", 0, events);
  return line;
}

WinterFlags RecordWinter() {
  WinterFlags winter{};
  for (int i = kFirstMapProvince; g_Provinces && i <= kLastMapProvince; ++i) {
    winter[i] = g_Provinces[i].winter;
  }
  return winter;
}

std::string CheckMonthReachedProvinces(const WinterFlags& winterBefore) {
  if (!g_Provinces) return {};
  const CDate today = GetCurrentDate();
  for (int i = kFirstMapProvince; i <= kLastMapProvince; ++i) {
    const CProvince& province = g_Provinces[i];
    const std::string where = " in province " + std::to_string(i);
    // The weather: the generator seeded from the date, the storm seed and the winter flag.
    platform::LcgRandom weather(static_cast<std::uint32_t>(
        (today.year * 12 + today.month) * 30 + today.month + today.day + province.stormSeed +
        (winterBefore[i] ? 1 : 0)));
    const bool storm = province.stormProne != 0 && weather.Next() % 100 < 30;
    const int stormFrame = weather.Next() % 8;
    const int iceFrame = weather.Next() % 8;
    if (province.storm != storm || province.winter || province.stormFrame != stormFrame ||
        province.iceFrame != iceFrame) {
      return "the month's weather is missing" + where;
    }
    // The threat: nothing for the sea or a province without owner; something where two
    // land neighbours or a foreign fortress next door press on it. (Owners and fortresses
    // may change after the provinces have heard the month, so only its sign is certain.)
    if (province.terrain >= kTerrainSea || !province.owner) {
      if (province.threat != 0) return "a threat without an owner" + where;
      continue;
    }
    bool pressed = province.landNeighbourCount >= 2;
    for (int j = 0; j < province.landNeighbourCount && j < province.NeighbourCount(); ++j) {
      const CProvince* neighbour = GetProvince(province.NeighbourAt(j));
      if (neighbour && neighbour->owner && neighbour->owner != province.owner &&
          neighbour->GetFortressLevel() > 0) {
        pressed = true;
      }
    }
    if (pressed && province.threat <= 0) return "the month's threat is missing" + where;
  }
  return {};
}

std::string CheckInvariants() {
  if (!g_Provinces) return {};
  if (!receivers::Registered().mapViewHandleEvent) {
    return "nothing hands the system events to the provinces";
  }
  // Every country's list of owned provinces once: each listed province is the country's and
  // listed once; every province whose owner is a country of the table is in its list.
  std::array<const CCountry*, kProvinceRecordCount> listedBy{};
  std::array<const CCountry*, kCountrySlotCount> table{};
  for (int id = 0; id < kCountrySlotCount; ++id) {
    const CCountry* country = g_Countries[id];
    table[id] = country;
    if (!country) continue;
    for (int number : country->ownedprovinces) {
      if (number < 0 || number >= kProvinceRecordCount) {
        return "country " + std::to_string(id) + " lists no province (" + std::to_string(number) +
               ")";
      }
      if (g_Provinces[number].owner != country || listedBy[number] != nullptr) {
        return "province " + std::to_string(number) + " and the list of country " +
               std::to_string(id) + " disagree";
      }
      listedBy[number] = country;
    }
  }
  std::sort(table.begin(), table.end(), std::less<>());
  // The units standing in provinces, to find one that stands in two.
  static std::vector<const CUnit*> standing;
  standing.clear();
  for (int i = 0; i < kProvinceRecordCount; ++i) {
    const CProvince& province = g_Provinces[i];
    if (province.owner && listedBy[i] != province.owner &&
        std::binary_search(table.begin(), table.end(), province.owner, std::less<>())) {
      return "province " + std::to_string(i) + " and the list of country " +
             std::to_string(province.owner->GetCountryId()) + " disagree";
    }
    const CList<Combat*>* combats = province.Combats();
    const auto listed = [combats](const Combat* combat) {
      if (!combats) return false;
      for (const Combat* c : *combats) {
        if (c == combat) return true;
      }
      return false;
    };
    for (const CUnit* unit : province.units) {
      standing.push_back(unit);
      const int owner = unit->GetCountryId();
      if (owner < 1 || owner >= kCountrySlotCount || g_Countries[owner] != unit->country) {
        return "a unit of no existing country stands in " + std::to_string(i);
      }
      if ((unit->fieldCombat && !listed(unit->fieldCombat)) ||
          (unit->heldCombat && !listed(unit->heldCombat))) {
        return "a unit in " + std::to_string(i) + " fights a combat of another province";
      }
    }
    if (combats) {
      for (const Combat* combat : *combats) {
        if (combat->IsEnded()) return "an ended combat survives in " + std::to_string(i);
        for (const CCombatSide* side : {combat->GetAttackers(), combat->GetDefenders()}) {
          for (const CUnit* unit : *side->GetUnits()) {
            if (unit->location != i ||
                (unit->fieldCombat != combat && unit->heldCombat != combat)) {
              return "a unit of a combat in " + std::to_string(i) +
                     " stands elsewhere or is not in it";
            }
            const int owner = unit->GetCountryId();
            if (owner < 1 || owner >= kCountrySlotCount || g_Countries[owner] != unit->country) {
              return "a unit of no existing country fights in " + std::to_string(i);
            }
          }
        }
      }
    }
  }
  std::sort(standing.begin(), standing.end(), std::less<>());
  if (const auto twice = std::adjacent_find(standing.begin(), standing.end());
      twice != standing.end()) {
    return "a unit stands in two provinces (" + std::to_string((*twice)->location) + ")";
  }
  // Every unit, combat and construction under an id of its own.
  static std::vector<std::pair<int, int>> ids;
  ids.clear();
  for (const CCountry* country : g_Countries) {
    if (!country) continue;
    for (const CUnit* unit : country->units) ids.emplace_back(unit->Id().type, unit->Id().number);
    for (const CUnit* unit : country->unitsInTraining) {
      ids.emplace_back(unit->Id().type, unit->Id().number);
    }
  }
  for (int i = 0; i < kProvinceRecordCount; ++i) {
    const CProvince& province = g_Provinces[i];
    if (const CList<Combat*>* combats = province.Combats()) {
      for (const Combat* combat : *combats) ids.emplace_back(combat->Id().type, combat->Id().number);
    }
    for (const CConstruction* construction : province.constructions) {
      if (!construction->Id().IsNull()) {
        ids.emplace_back(construction->Id().type, construction->Id().number);
      }
    }
  }
  std::sort(ids.begin(), ids.end());
  if (const auto twice = std::adjacent_find(ids.begin(), ids.end()); twice != ids.end()) {
    return "two objects have the id " + std::to_string(twice->first) + "." +
           std::to_string(twice->second);
  }
  return {};
}

Game::Game(const Options& options, bool prepare, const std::function<void()>& beforeStart)
    : ownBoxRecorder_(options.ownBoxRecorder) {
  if (!options.data.empty()) {
    std::error_code error;
    std::filesystem::current_path(options.data, error);
    if (error) {
      failure_ = "no data folder " + options.data;
      return;
    }
    platform::ForgetPathCache();
  }
  // The person's own paths may lie anywhere; what the files name stays in the data folder.
  platform::AllowOwnPath(options.scenario);
  if (!options.save.empty()) platform::AllowOwnPath(options.save);
  if (options.silentLog) {
    SetLogLineSink([](const char*) {});
    silentLog_ = true;
  }
  SetUpWorld(options.quiet, options.ownBoxRecorder);
  worldStarted_ = true;
  if (options.allAi) {
    // Undone with the game, so a later run in this process is the world's alone.
    RegisterComputerPlayers();
    GetGameSessionHooks().allowNoLocalPlayer = [] { return true; };
    allAi_ = true;
  }
  if (!prepare) return;
  const std::string path = options.scenario + ".kvg";
  const int player = options.allAi ? 0 : FirstNation(path);
  ClearControlTypes();
  if (player > 0) g_ControlTypes[player] = kControlLocalPlayer;
  Prepare(path, options.seed, false, beforeStart);
}

bool Game::Prepare(const std::string& path, std::uint32_t seed, bool network,
                   const std::function<void()>& beforeStart) {
  delete g_GameSession;
  g_GameSession = new CGameSession(path, static_cast<int>(seed));
  if (!g_GameSession->Prepared()) {
    failure_ = g_GameSession->FailureReport();
    return false;
  }
  // A network game's clock waits for the host's start.
  if (!network) g_GameSession->waitingForStart = false;
  if (beforeStart) beforeStart();
  g_Scheduler.DispatchDue();
  prepared_ = true;
  return true;
}

Game::~Game() {
  if (worldStarted_) {
    delete g_GameSession;
    g_GameSession = nullptr;
    StopWorld();
  }
  if (allAi_) {
    UnregisterComputerPlayers();
    GetGameSessionHooks().allowNoLocalPlayer = nullptr;
    RegisterAreaGraph(false);
  }
  if (silentLog_) SetLogLineSink(nullptr);
  if (worldStarted_ && ownBoxRecorder_) platform::ClearBoxRecorder();
  platform::ForgetOwnPaths();
}

bool Game::Ended() const { return !prepared_ || !g_GameSession || g_GameSession->ended; }

void Game::StepDay(const std::function<void(CKVEvent&)>& dispatch) {
  StepOneDay(false, dispatch);
}

void StepNetworkDay() { StepOneDay(true); }

int Run(const Options& options, std::FILE* out) {
  const auto digest = [&options] { return options.sharedDigest ? SharedDigest() : simulate::Digest(); };
  // The opening digest is taken as the file left the world, before the start events: a
  // computer player's start already changes units (the King merges the armies that stand
  // together), and the digest at a save must match the first one after loading it. Only the
  // provinces' threat, which no file holds, is first computed as the start computes it.
  std::string opening;
  Game game(options, true, [&opening, &digest] {
    for (int i = kFirstMapProvince; g_Provinces && i <= kLastMapProvince; ++i) {
      g_Provinces[i].ComputeThreat();
    }
    opening = digest();
  });
  if (!game.Prepared()) {
    std::fprintf(stderr, "simulate: %s\n", game.Failure().c_str());
    return kNotPrepared;
  }
  int code = kOk;
  if (out) std::fprintf(out, "%s\n", opening.c_str());
  const bool figures = options.allAi && options.aiStats;
  AIFigures total;
  int countries = CountCountries();
  if (figures) {
    g_YearFigures = {};
    g_QuietRuns = {};
    SetDispatchObserver(&CountForFigures);
  }
  int year = GetCurrentDate().year;
  int month = GetCurrentDate().month;
  const std::int64_t firstDay = GetCurrentDate().DayCount();
  const std::int64_t saveDays = static_cast<std::int64_t>(options.saveEvery) * 12 * 30;
  int saves = 0;
  int day = 0;
  for (; day < options.days && !game.Ended(); ++day) {
    if (options.onDay) options.onDay(day);
    const WinterFlags winter = RecordWinter();
    game.StepDay();
    std::string broken = CheckInvariants();
    if (broken.empty() && GetCurrentDate().month != month) {
      broken = CheckMonthReachedProvinces(winter);
    }
    if (broken.empty() && GetCurrentDate().month != month) {
      if (std::string graph = CheckAreaGraph(); !graph.empty()) broken = "area graph: " + graph;
    }
    if (broken.empty() && options.allAi && GetCurrentDate().month != month) {
      if (std::string ai = CheckComputerPlayers(); !ai.empty()) broken = "computer players: " + ai;
    }
    if (!broken.empty()) {
      std::fprintf(stderr, "simulate: %s on day %d\n", broken.c_str(), day + 1);
      code = kInvariantBroken;
      break;
    }
    if (figures) {
      ++g_YearFigures.days;
      CountQuietDay();
    }
    if (GetCurrentDate().month != month) {
      month = GetCurrentDate().month;
      if (out) std::fprintf(out, "%s\n", digest().c_str());
    }
    if (figures && GetCurrentDate().year != year) {
      const int now = CountCountries();
      g_YearFigures.annexations = countries > now ? countries - now : 0;
      countries = now;
      PrintFigures(out, std::to_string(year), g_YearFigures);
      total.Add(g_YearFigures);
      g_YearFigures = {};
      year = GetCurrentDate().year;
    }
    if (std::find(options.saveAt.begin(), options.saveAt.end(), day + 1) !=
        options.saveAt.end()) {
      const std::string name = options.save + "_d" + std::to_string(day + 1);
      if (out) std::fprintf(out, "save %s: %s\n", name.c_str(), digest().c_str());
      if (SaveGameToFile(name + ".kvg") != 0) {
        std::fprintf(stderr, "simulate: could not save %s\n", name.c_str());
        code = kNotPrepared;
        break;
      }
    }
    if (saveDays > 0 && GetCurrentDate().DayCount() - firstDay >= saveDays * (saves + 1)) {
      const std::string name = options.save + "_" + std::to_string(++saves);
      if (out) std::fprintf(out, "save %s: %s\n", name.c_str(), digest().c_str());
      if (SaveGameToFile(name + ".kvg") != 0) {
        std::fprintf(stderr, "simulate: could not save %s\n", name.c_str());
        code = kNotPrepared;
        break;
      }
    }
  }
  if (code == kOk && options.onDay) options.onDay(day);
  if (code == kOk && out) std::fprintf(out, "%s\n", digest().c_str());
  if (figures) {
    SetDispatchObserver(nullptr);
    total.Add(g_YearFigures);
    if (code == kOk) PrintFigures(out, "total", total, true);
  }
  if (code == kOk && !options.save.empty() && saveDays == 0 && options.saveAt.empty() &&
      SaveGameToFile(options.save + ".kvg") != 0) {
    std::fprintf(stderr, "simulate: could not save %s\n", options.save.c_str());
    code = kNotPrepared;
  }
  return code;
}

}  // namespace simulate
