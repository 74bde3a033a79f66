/*
 * Ties a country to the King that plays it. The country owns the King, passes him changes of land
 * areas and money, and lets his relation agents decide on peace and alliance offers, with the
 * answers sent as ordinary country requests. An inactive King is passed over in these paths.
 * RegisterComputerPlayers plugs the class, the preferences, the notification hub and the area
 * graph into the world, and two report functions read the King's figures without changing them.
 */
#include "ai/ai_country.h"

#include <cstdarg>
#include <cstdio>

#include "ai/agents/king.h"
#include "ai/agents/needs.h"
#include "ai/agents/notification_hub.h"
#include "ai/ai_prefs.h"
#include "ai/areas/area_graph.h"
#include "ai/ministers/ministers.h"
#include "core/event.h"
#include "platform/random.h"
#include "world/country/country_services.h"
#include "world/country/relations.h"
#include "world/units/unit.h"

namespace {

// Alliance invitations and marriage proposals name the offering country first; a peace
// offer names the receiver first and the offering country second.
constexpr I32Field kOfferingCountry{20};
constexpr I32Field kPeaceOfferingCountry{24};

// Text beyond 255 characters is cut off. A doubled percent sign prints one, so "%%666%.2f" with
// 12.5 gives "%66612.50".
std::string Line(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

// The id passed in is not used here. The King receives a pointer to a country that is still being
// constructed.
CAICountry::CAICountry(int) : king_(new CAIKing(this)) { king_->AssignNewId(); }

CAICountry::~CAICountry() { delete king_; }

// The country takes ownership and deletes the new King later, so it must not be handed the King it
// already has.
void CAICountry::ReplaceKing(CAIKing* king) {
  delete king_;
  king_ = king;
}

void CAICountry::OnBeaten() {
  if (king_) {
    CAIKing* king = king_;
    // Let go before Cancel runs, so that calls coming back into this country meanwhile find no
    // King. He is not deleted here, unlike in ReleaseComputerPlayer.
    king_ = nullptr;
    king->Cancel();
  }
  for (CUnit* unit : units) unit->agent = nullptr;
}

void CAICountry::OnStart() {
  if (king_) king_->Start();
}

void CAICountry::ReleaseComputerPlayer() {
  delete king_;
  king_ = nullptr;
  for (CUnit* unit : units) {
    unit->watchers.RemoveAll();
    unit->agent = nullptr;
  }
}

// While the King handles the new area, the country's own list does not hold it yet. In RemoveArea
// the list still holds the area during his call.
void CAICountry::AddArea(CArea* area) {
  if (king_ && king_->active) king_->OnAreaAdded(area);
  CCountry::AddArea(area);
}

void CAICountry::RemoveArea(CArea* area) {
  if (king_ && king_->active) king_->OnAreaRemoved(area);
  CCountry::RemoveArea(area);
}

void CAICountry::AddToTreasury(float amount, bool flag) {
  if (amount == 0.0f) return;
  CCountry::AddToTreasury(amount, flag);
  // Without the flag the treasury changes but the King's own count does not.
  if (!flag || !king_ || !king_->active) return;
  if (amount >= 0.0f) {
    king_->AddMoney(amount);
  } else {
    // SubtractMoney gets a positive sum: a change of -25 becomes SubtractMoney(25).
    king_->SubtractMoney(-amount);
  }
}

// Offerers below 1 or at kRelationAgentSlots and above have no slot. The slot's pointer is tested
// against the live agents, so a deleted agent gives null as well.
CAIRelationAgent* CAICountry::AnsweringAgent(int offerer) const {
  if (!king_ || !king_->active || offerer < 1 || offerer >= kRelationAgentSlots) return nullptr;
  CAIRelationAgent* agent = king_->RelationAgent(offerer);
  return IsLiveAgent(agent) ? agent : nullptr;
}

int CAICountry::OnExecOfferPeace(CKVEvent* event) {
  // The base class handles the offer before the answer is requested; for alliances and marriages
  // the answer is requested first.
  CCountry::OnExecOfferPeace(event);
  const int offerer = ReadField(*event, kPeaceOfferingCountry);
  if (CAIRelationAgent* agent = AnsweringAgent(offerer)) {
    agent->AcceptsPeace() ? RequestAcceptPeace(offerer) : RequestDeclinePeace(offerer);
  }
  return 3;
}

int CAICountry::OnExecInviteAlliance(CKVEvent* event) {
  const int inviter = ReadField(*event, kOfferingCountry);
  if (CAIRelationAgent* agent = AnsweringAgent(inviter)) {
    agent->AcceptsAlliance() ? RequestJoinAlliance(inviter) : RequestDeclineAllianceOffer(inviter);
  }
  return CCountry::OnExecInviteAlliance(event);
}

int CAICountry::OnMarriageProposal(CKVEvent* event) {
  const int proposer = ReadField(*event, kOfferingCountry);
  if (AnsweringAgent(proposer)) {
    const Relation* relation = relations ? relations->Get(proposer) : nullptr;
    const float value = relation ? relation->GetValue() : 0.0f;
    const int r = platform::GameRand() % 100;
    // With r from 0 to 99, a relation of 60 beats 0 to 59 and so accepts in 60 of 100 cases. A
    // relation of 0 or less, or none at all, rejects. The relation agent has no say here beyond
    // having to exist.
    value > static_cast<float>(r) ? RequestAcceptMarriage(proposer) : RequestRejectMarriage(proposer);
  }
  return CCountry::OnMarriageProposal(event);
}

namespace {

// Without a King it returns false and leaves the figures untouched. Otherwise they are reset
// first, so nothing from an earlier report remains.
bool ReportFigures(const CCountry* country, ComputerPlayerFigures& figures) {
  const auto* computer = dynamic_cast<const CAICountry*>(country);
  const CAIKing* king = computer ? computer->GetKing() : nullptr;
  if (!king) return false;
  figures = {};
  figures.money = king->GetMoney();
  for (CAIPlan* holder : king->HolderList(kResourceMoney)) {
    if (!holder) continue;
    ++figures.moneyHolders;
    if (figures.firstHolders.size() < 2) {
      figures.firstHolders.push_back({holder->RootScore(), holder->GetClassName(), holder->GetMoney()});
    }
  }
  for (const CAINeed* need : king->NeedQueue(kResourceMoney)) {
    // Counts satisfied requests too, whereas openRequests takes up to eight unsatisfied ones that
    // still have a requester.
    ++figures.moneyRequests;
    if (need->requester && !need->IsSatisfied() && figures.openRequests.size() < 8) {
      figures.openRequests.push_back(
          {need->GetPriority(), need->requester->GetClassName(), need->GetAmount()});
    }
  }
  for (const CAIMilitaryMinister* general : king->Generals()) {
    ++figures.generals;
    figures.generalChildren += general->children.Count();
  }
  return true;
}

}  // namespace

void RegisterComputerPlayers() {
  CountryServicesForUpdate().computerPlayerFigures = &ReportFigures;
  SetComputerPlayerFactory([](int countryId) -> CCountry* { return new CAICountry(countryId); });
  RegisterAIPreferences();
  RegisterNotificationHub();
  RegisterAreaGraph();
  CountryServicesForUpdate().handUnitToKing = [](CCountry* winner, CUnit* unit) {
    auto* computer = dynamic_cast<CAICountry*>(winner);
    CAIKing* king = computer ? computer->GetKing() : nullptr;
    if (!king || !king->active || !unit) return;
    // The old agent is dropped before the offer, so the unit reaches the winner's King unclaimed.
    // When the winner has no active King, the unit is left as it is.
    unit->agent = nullptr;
    CAIAgent::OfferUnit(king, unit);
  };
}

void UnregisterComputerPlayers() {
  SetComputerPlayerFactory(nullptr);
  CountryServicesForUpdate().makePreferences = nullptr;
  CountryServicesForUpdate().computerPlayerFigures = nullptr;
  CountryServicesForUpdate().handUnitToKing = nullptr;
  UnregisterNotificationHub();
}

std::vector<std::string> KingReportLines(int countryId) {
  std::vector<std::string> lines;
  // The id serves as an index into g_Countries, so it is tested against both ends first.
  if (countryId < 0 || countryId >= static_cast<int>(g_Countries.size())) return lines;
  auto* country = dynamic_cast<CAICountry*>(g_Countries[static_cast<std::size_t>(countryId)]);
  CAIKing* king = country ? country->GetKing() : nullptr;
  if (king == nullptr) return lines;
  lines.push_back(Line("%%777AI King: %d ducats\n", static_cast<int>(king->GetMoney())));
  const CList<CAIPlan*>& holders = king->HolderList(kResourceMoney);
  lines.push_back(Line("%%777AI Money Owners: %d agents\n", holders.Count()));
  int shown = 0;
  for (auto it = holders.First(); it && shown < 2; ++it, ++shown) {
    CAIPlan* plan = *it;
    lines.push_back(Line("%%666%.2f - %s (%.2f ducats)\n", static_cast<double>(plan->RootScore()),
                         plan->GetClassName(), static_cast<double>(plan->GetMoney())));
  }
  const CList<CAINeed*>& requests = king->NeedQueue(kResourceMoney);
  lines.push_back(Line("%%777AI Money Requests: %d plans\n", requests.Count()));
  shown = 0;
  for (auto it = requests.First(); it && shown < 8; ++it) {
    CAINeed* need = *it;
    // Skipped requests do not use up a place: if the first three are satisfied, the list still
    // shows up to eight of those after them.
    if (need->IsSatisfied() || need->requester == nullptr) continue;
    lines.push_back(Line("%%666%.2f - %s (%.2f ducats)\n", static_cast<double>(need->GetPriority()),
                         need->requester->GetClassName(), static_cast<double>(need->GetAmount())));
    ++shown;
  }
  int plans = 0;
  for (auto it = king->Generals().First(); it; ++it) plans += (*it)->children.Count();
  lines.push_back(Line("%%666%d generals with %d plans\n", king->Generals().Count(), plans));
  return lines;
}
