// The country's province and battle-result operations: a province taken, battles and
// sieges won and lost.
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "world/combat/combat.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/country/tags.h"

namespace {

constexpr int kMessageProvinceOccupied = 29;  // PROVOWNOCC
constexpr int kMessageLandBattleWon = 31;     // LBWIN
constexpr int kMessageSiegeWon = 34;          // SBWIN

// The province a result names; null (logged) for anything but a map province.
CProvince* ResultProvince(const CKVEvent& event, int field, const char* what) {
  const int id = ReadField(event, I32Field{static_cast<std::uint16_t>(field)});
  CProvince* province = GetMapProvince(id);
  if (!province) LogLine("%s for province %d ignored", what, id);
  return province;
}

// The first country of the loser list of a won event; 0 when the list is empty.
int FirstLoser(const CKVEvent& event) {
  return EntryCount(event, CKVEvent_PROVBATTLEWON::kEntries) > 0
             ? ReadEntry(event, CKVEvent_PROVBATTLEWON::kEntries, 0)
             : 0;
}

void EventMessage(int type, int countryId, const char* second, const char* third, int value) {
  if (auto post = GetCombatNotices().postEventMessage)
    post(type, countryId, "", second, third, value);
}

void Sound(int index) {
  if (auto play = GetCombatNotices().playSound) play(index);
}

}  // namespace

int CCountry::OnProvinceChangeControl(CKVEvent* event) {
  CProvince* province =
      ResultProvince(*event, CKVEvent_PROVCHANGECONTROL::kCountry.offset, "control change");
  if (!province) return 3;
  CCountry* previous = province->GetOwner();
  if (previous == this) return 3;
  if (auto idOf = GetProvinceHooks().constructionId) {
    std::vector<CObjectId> ids;
    for (const CConstruction* construction : province->constructions)
      ids.push_back(idOf(construction));
    for (const CObjectId& id : ids) RequestCancelConstruction(id);
  }
  if (previous) previous->SubtractVictoryPoints(20.0f);
  AddVictoryPoints(50.0f);
  // SetOwner tells the computer players of the taken province itself.
  province->SetOwner(this);
  return 3;
}

int CCountry::OnBattleWon(CKVEvent* event) {
  CProvince* province =
      ResultProvince(*event, CKVEvent_PROVBATTLEWON::kProvince.offset, "battle won");
  if (!province) return 3;
  if (IsLocalPlayer()) {
    EventMessage(kMessageLandBattleWon, GetCountryId(), GetCountryName(FirstLoser(*event)),
                 province->GetName(), province->Number());
  }
  AddVictoryPoints(10.0f);
  return 3;
}

int CCountry::OnBattleLost(CKVEvent* event) {
  CProvince* province =
      ResultProvince(*event, CKVEvent_PROVBATTLELOST::kProvince.offset, "battle lost");
  if (!province) return 3;
  SubtractVictoryPoints(5.0f);
  if (IsLocalPlayer()) {
    if (province->terrain > 4) {
      Sound(15);
    } else if (auto play = GetCombatNotices().playOneOf5) {
      play(56, 76, 66, 47, 86);
    }
  }
  return 3;
}

int CCountry::OnSiegeWon(CKVEvent* event) {
  CProvince* province =
      ResultProvince(*event, CKVEvent_PROVBATTLEWON::kProvince.offset, "siege won");
  if (!province) return 3;
  const int firstLoser = FirstLoser(*event);
  if (IsLocalPlayer()) {
    EventMessage(kMessageSiegeWon, GetCountryId(), province->GetName(), GetCountryName(firstLoser),
                 province->Number());
    Sound(11);
  } else if (g_PlayerCountry && g_PlayerCountry->GetCountryId() == firstLoser) {
    EventMessage(kMessageProvinceOccupied, firstLoser, province->GetName(),
                 GetCountryName(GetCountryId()), province->Number());
    Sound(12);
  }
  return 3;
}

int CCountry::OnSiegeLost(CKVEvent* event) {
  CProvince* province =
      ResultProvince(*event, CKVEvent_PROVBATTLELOST::kProvince.offset, "siege lost");
  // The fallen fortress's control passes after this event on every machine: a province
  // that is no longer this country's cost it nothing here.
  if (!province || province->GetOwner() != this) return 3;
  basevp.Add(2, -static_cast<float>(province->GetFortressLevel() + 1));
  return 3;
}
