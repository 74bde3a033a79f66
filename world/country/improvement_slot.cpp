/*
 * Holds a waiting period as the date it ends, which IsReady compares with today's date.
 */
#include "world/country/improvement_slot.h"

#include "core/game_clock.h"
#include "world/session/date_block.h"

void CImprovementSlot::StartYear() { date = Today().Sum(CDate(0, 0, 1)); }

bool CImprovementSlot::IsReady() const { return Today().IsNotBefore(date); }

CBlockNode* CImprovementSlot::Write() const { return MakeDateNode(date); }
