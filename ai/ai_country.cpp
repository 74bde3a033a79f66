#include "ai/ai_country.h"

#include "ai/agents/king.h"
#include "ai/agents/notification_hub.h"
#include "ai/areas/area_graph.h"
#include "world/country/country_services.h"
#include "world/units/unit.h"

CAICountry::CAICountry(int) : king_(new CAIKing(this)) { king_->AssignNewId(); }

CAICountry::~CAICountry() { delete king_; }

void CAICountry::ReplaceKing(CAIKing* king) {
  delete king_;
  king_ = king;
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

void CAICountry::AddToTreasury(float amount, bool flag) {
  if (amount == 0.0f) return;
  CCountry::AddToTreasury(amount, flag);
  if (!flag || !king_ || !king_->active) return;
  if (amount >= 0.0f) {
    king_->AddMoney(amount);
  } else {
    king_->SubtractMoney(-amount);
  }
}

void RegisterComputerPlayers() {
  SetComputerPlayerFactory([](int countryId) -> CCountry* { return new CAICountry(countryId); });
  RegisterNotificationHub();
  RegisterAreaGraph();
}

void UnregisterComputerPlayers() {
  SetComputerPlayerFactory(nullptr);
  UnregisterNotificationHub();
}
