/*
 * Draws a country's dots on the minimap from two sources: in the army and fleet modes from a
 * marker list that SetMode fills once, in battle mode from the province table, read afresh at each
 * Draw. A unit that moves after SetMode therefore keeps its old dot until the mode is set again.
 * ScheduleReset only posts a dated event; the owner answers it with SetMode(kBattles), which
 * empties the list.
 */
#include "interface/player/map_dots.h"

#include "core/event.h"
#include "core/event_types.h"
#include "interface/map_view/view_state.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "world/country/country.h"
#include "world/country/relations.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/session/globals.h"
#include "world/units/naval_unit.h"
#include "world/units/unit.h"

namespace {

constexpr int kResetDays = 10;

}  // namespace

CMapDots::CMapDots(CCountry* owner)
    : owner_(owner),
      red_(std::make_unique<CPicture>("gfx\\interface\\dot_red.bmp")),
      pink_(std::make_unique<CPicture>("gfx\\interface\\dot_pink.bmp")) {
  for (CPicture* dot : {red_.get(), pink_.get()}) dot->SetHotspot(dot->GetWidth() / 2, dot->GetHeight() / 2);
  SetMode(kBattles);
}

CMapDots::~CMapDots() = default;

void CMapDots::SetMode(int mode) {
  mode_ = mode;
  markers_.RemoveAll();
  if (!owner_ || (mode != kArmies && mode != kFleets)) return;
  for (const CUnit* unit : owner_->units) {
    const CProvince* at = unit->GetLocation();
    if (!at) continue;
    const bool marked =
        mode == kArmies
            ? unit->IsLandUnit() || (unit->IsNavalUnit() && static_cast<const CNavalUnit*>(unit)->HasCargo())
            : unit->IsNavalUnit();
    // The mask leaves the high half 0, so markers made here draw red: province 300 is stored as
    // 300, while 65536 + 300 would put a pink dot there.
    if (marked) markers_.Append(at->Number() & 0xFFFF);
  }
}

void CMapDots::ScheduleReset() {
  if (!owner_) return;
  CDate when = GetCurrentDate();
  when.AddDays(kResetDays);
  PostLocalEventAt(new CKVEventPlain(kResetEvent, owner_->Id()), when);
}

int CMapDots::Draw(int) {
  if (!visible || !g_BackBuffer || !owner_) return 0;
  auto dotAt = [](CPicture& dot, int province) {
    const CPoint centre = GetProvinceCenter(province);
    const CPoint at = WorldToMinimap(centre.x, centre.y);
    dot.SetTarget(g_BackBuffer);
    dot.SetPosition(at.x, at.y);
    dot.Draw(0);
  };
  if (mode_ != kBattles) {
    for (int marker : markers_) dotAt((marker >> 16) == 1 ? *pink_ : *red_, marker & 0xFFFF);
    return 0;
  }
  if (!owner_->relations || !owner_->relations->AtWar() || !g_Provinces) return 0;
  const int self = owner_->GetCountryId();
  for (int id = 0; id < kMapFileRecords; ++id) {
    const CProvince& province = g_Provinces[id];
    // The fighting table is indexed by country id, so the id is checked against its size before
    // the lookup.
    if (province.owner == owner_ && self >= 0 && self < static_cast<int>(province.fighting.size()) &&
        province.fighting[self]) {
      dotAt(*red_, id);
    }
  }
  return 0;
}
