#include "core/message_settings.h"

namespace {

constexpr MessageTypeFlags Row(std::uint8_t box, std::uint8_t shown) {
  return {box, shown, box, shown};
}

}  // namespace

// Factory setting by type: box, shown.
std::array<MessageTypeFlags, kMessageTypeCount> g_MessageTypeFlags = {
    Row(1, 1),  // 0 RANEVENT
    Row(1, 1),  // 1 RANEVENTHIST
    Row(1, 1),  // 2 HISTEVENT
    Row(1, 1),  // 3 DECLWAR
    Row(0, 1),  // 4 PEACEPROP
    Row(1, 1),  // 5 PEACEACCEPT
    Row(1, 1),  // 6 PEACEREJECT
    Row(1, 1),  // 7 GIFTREC
    Row(0, 1),  // 8 GIFTTOOTHER
    Row(1, 1),  // 9 ROYMARPROP
    Row(1, 1),  // 10 ROYMARACCEPT
    Row(1, 1),  // 11 MOYMARREJECT
    Row(0, 1),  // 12 MILALLPROP
    Row(1, 1),  // 13 MILALLACCEPT
    Row(1, 1),  // 14 MILALLREJECT
    Row(0, 1),  // 15 MILALLINVPROP
    Row(0, 1),  // 16 DECLWAROTHERALLY
    Row(0, 1),  // 17 PEACEACCEPTOTHERALLY
    Row(0, 0),  // 18 MILLALLJOINREJECTOTHER
    Row(0, 0),  // 19 MILALLLEAVE
    Row(0, 0),  // 20 MILLALLINVACCEPTOTHER
    Row(0, 0),  // 21 MILALLJOINACCEPTOTHER
    Row(0, 0),  // 22 MILLALLINVDECLINEOTHER
    Row(0, 1),  // 23 DECLWAROTHER
    Row(0, 1),  // 24 PEACEACCEPTOTHER
    Row(0, 1),  // 25 MILALLBREAK
    Row(1, 1),  // 26 ROYMARBREAK
    Row(1, 1),  // 27 RELCHANGE
    Row(1, 1),  // 28 REVOLT
    Row(1, 1),  // 29 PROVOWNOCC
    Row(1, 1),  // 30 LBLOSS
    Row(1, 1),  // 31 LBWIN
    Row(0, 1),  // 32 NBLOSS
    Row(0, 1),  // 33 NBWIN
    Row(1, 1),  // 34 SBWIN
    Row(0, 0),  // 35 SBWINOTHER
    Row(0, 0),  // 36 LBWINOTHER
    Row(1, 1),  // 37 ARMYDESTROY
    Row(1, 1),  // 38 NAVYDESTROY
    Row(1, 1),  // 39 PROMOTED
    Row(1, 1),  // 40 DEMOTED
};

void LoadMessageSettings(const CGameSettingsRecord& record) {
  for (int type = 0; type < kMessageTypeCount; ++type) {
    g_MessageTypeFlags[type].shown = record.messageShown[type];
    g_MessageTypeFlags[type].box = record.messageBox[type];
  }
}

void StoreMessageSettings(CGameSettingsRecord& record) {
  for (int type = 0; type < kMessageTypeCount; ++type) {
    record.messageShown[type] = g_MessageTypeFlags[type].shown;
    record.messageBox[type] = g_MessageTypeFlags[type].box;
  }
}

void LoadMessageSettings() {
  if (g_GameSettings) LoadMessageSettings(g_GameSettings->record);
}

void StoreMessageSettings() {
  if (g_GameSettings) StoreMessageSettings(g_GameSettings->record);
}
