/*
 * Books points under one of seven indexes and passes the same amount to the owner's account. Only
 * Add moves both; Read fills the values alone and leaves the owner's total as it is.
 */
#include "world/country/victory_points.h"

#include "core/data_node.h"
#include "core/game_settings.h"
#include "world/session/block_reading.h"

namespace {

bool BaseVpOptionOn() {
  return g_GameSettings == nullptr || g_GameSettings->record.baseVpOption != 0;
}

}  // namespace

void CBaseVictoryPoints::Add(int index, float x) {
  if (!BaseVpOptionOn() || index < 0 || index >= kValueCount) return;
  values[index] += x;
  if (owner_ != nullptr) owner_->AddVictoryPoints(x);
}

float CBaseVictoryPoints::GetValue(int index) const {
  return index >= 0 && index < kValueCount ? values[index] : 0.0f;
}

int CBaseVictoryPoints::Read(CParseContext& context) {
  ReadNumberTable(context, values, kValueCount, "Too many values for basevp",
                  "basevp: Unexpected field");
  return 0;
}

CBlockNode* CBaseVictoryPoints::Write() const {
  auto* block = new CBlockNode();
  // Written without keys, so position alone tells Read which value is which.
  for (float value : values) block->Add(new CFloatNode(value));
  return block;
}
