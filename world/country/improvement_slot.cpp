#include "world/country/improvement_slot.h"

#include "core/game_clock.h"
#include "world/session/date_block.h"

namespace {

CDate Today() { return g_GameClock != nullptr ? g_GameClock->GetDate() : CDate(); }

}  // namespace

void CImprovementSlot::StartYear() { date = Today().Sum(CDate(0, 0, 1)); }

bool CImprovementSlot::IsReady() const { return Today().IsNotBefore(date); }

CBlockNode* CImprovementSlot::Write() const { return MakeDateNode(date); }
