// The human player's units on the map: what lies under the mouse, selecting by click and by
// rectangle, and move orders by the right button. Orders only post requests.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_types.h"
#include "core/input.h"
#include "interface/map_view/drawn_unit_sprite.h"
#include "interface/map_view/mini_map.h"
#include "interface/map_view/view_state.h"
#include "interface/player/player_country.h"
#include "interface/player/pause_element.h"
#include "interface/player/chat.h"
#include "interface/windows/build_window.h"
#include "interface/windows/diplomacy_window.h"
#include "interface/windows/province_window.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"
#include "media/sound.h"
#include "media/sprite.h"
#include "core/text_database.h"
#include "widgets/button_window.h"
#include "widgets/desktop.h"
#include "widgets/message_box.h"
#include "widgets/widget_input.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"

namespace {

constexpr int kDragThreshold = 16;
constexpr int kIllegalOrderSound = 1;
constexpr int kOrderAnimationPriority = 401;
constexpr int kOrderFrameTime = 4;
constexpr int kHiddenSound = 99;
constexpr int kUnloadArmyButton = 17;
constexpr int kRebelCountryId = 65;
constexpr int kKeyMerge = 'm';
constexpr int kKeySplit = 's';
constexpr int kKeyUnload = 'u';
// The desktop's cursors.
constexpr int kCursorAttackArmy = 0;
constexpr int kCursorAttackNavy = 1;
constexpr int kCursorClick = 2;
constexpr int kCursorIllegal = 4;
constexpr int kCursorLoad = 5;
constexpr int kCursorMoveArmy = 6;
constexpr int kCursorMoveNavy = 7;
constexpr int kCursorSelect = 8;
// The boarding refusal stays until it is answered.
constexpr int kNoLoadLifetime = 999999999;

// False when there is no input object, so a click or order without one behaves as if Shift were
// up.
bool ShiftHeld() { return g_Input && g_Input->IsShiftDown(); }

// Silent when no sound object exists; the callers here rely on that and do not test g_Sound
// themselves.
void Play(int index) {
  if (g_Sound) g_Sound->PlayEffect(index);
}
void PlayOne(int a, int b) {
  if (g_Sound) g_Sound->PlayOneOf2(a, b);
}

// Selected while fighting (not in a siege).
void PlayFightingSound(bool naval) {
  if (naval) {
    Play(97);
  } else if (g_Sound) {
    g_Sound->PlayOneOf4(36, 37, 38, 39);
  }
}

// A unit without a sprite counts as level 1, so the sound choices below fall to their first row
// for it instead of reading a null sprite.
int SpriteLevel(const CUnit* unit) { return unit->sprite ? unit->sprite->Level() : 1; }

// A siege is left out because it has its own sound, which callers choose in a separate branch
// after this test fails.
bool IsFighting(const CUnit* unit) { return unit->IsInCombat() && !unit->IsInSiege(); }

// A fleet standing in a land province lies in port.
bool InPort(const CUnit* unit) {
  const CProvince* at = unit->GetLocation();
  return unit->IsNavalUnit() && at && at->IsLand();
}

// The number of troop entries above zero: men of 500, 0 and 200 with the rest at zero give 2. A
// fleet gives 1, and an army with no men gives 0. Callers compare with "more than 1" to choose the
// mixed-army sound.
int TroopKinds(const CUnit* unit) {
  const CLandUnit* army = unit->IsLandUnit() ? static_cast<const CLandUnit*>(unit) : nullptr;
  if (!army) return 1;
  return static_cast<int>(std::count_if(std::begin(army->troops), std::end(army->troops),
                                        [](float men) { return men > 0.0f; }));
}

// The order picture: placed at the world point, played once, then the draw list deletes it.
// Those still playing when the player's country goes are deleted with it.
class COrderAnimation : public CSprite {
 public:
  // The live set holds plain pointers and owns nothing. The constructor enters the picture and the
  // destructor takes it out, so the set stays right whether the draw list or DeleteOrderAnimations
  // does the deleting.
  explicit COrderAnimation(const char* file) : CSprite(file) { Live().insert(this); }
  ~COrderAnimation() override { Live().erase(this); }
  static std::set<COrderAnimation*>& Live() {
    static std::set<COrderAnimation*> live;
    return live;
  }
};

void ShowOrderAnimation(bool legal, const CPoint& target) {
  // Tested before the allocation: without a draw list nobody would take over the new picture.
  if (!g_DrawList) return;
  auto* picture = new COrderAnimation(legal ? "gfx\\interface\\moveorderanim.bmp"
                                            : "gfx\\interface\\illegalmoveorder.bmp");
  // The two picture files have different frame counts. At 4 ticks a frame the legal picture runs
  // 21 x 4 = 84 ticks, the illegal one 10 x 4 = 40.
  picture->SetFrameCount(legal ? 21 : 10);
  picture->SetPalette(GetPalette("armypalette 3.bmp"));
  picture->SetPosition(target.x, target.y);
  picture->SetTicksPerFrame(kOrderFrameTime);
  picture->SetFrame(0);
  // This hands the picture's life to the draw list, so no pointer to it is kept here. Only the
  // live set still knows it.
  picture->SetRemoveWhenEnded(true);
  g_DrawList->Add(picture, kOrderAnimationPriority, 0);
}

}  // namespace

// Also runs for temporary lists such as the one in DrawCarriedAndDrag, where it hides the paths of
// units that may still be selected in the player's own list.
CSelectionList::~CSelectionList() { HidePathsAndClear(); }

// The stacks of the provinces where the selected units stand.
CUnit* CSelectionList::HitTestBars(int x, int y) {
  // The stack tested holds all units of the province, so the hit can be an unselected unit or one
  // of another country; HitTest checks the owner afterwards. A unit without a location is passed
  // over, and null means no bar was hit.
  for (CUnit* unit : *this) {
    const CProvince* at = unit->GetLocation();
    if (!at) continue;
    const UnitList shown = CUnitList::LocalPlayerFirst(at->units);
    if (CUnit* hit = CUnitList::HitTestBars(shown, x, y)) return hit;
  }
  return nullptr;
}

CUnit* CSelectionList::HitTestCargo(int x, int y) {
  for (CUnit* unit : *this) {
    const CProvince* at = unit->GetLocation();
    if (!at) continue;
    const UnitList shown = CUnitList::LocalPlayerFirst(at->units);
    if (CUnit* hit = CUnitList::HitTestCargo(shown, x, y)) return hit;
  }
  return nullptr;
}

void DeleteOrderAnimations() {
  // Each delete erases the picture from the live set through its destructor, which is what ends
  // the loop. The first element is therefore fetched afresh on each round; an iterator kept across
  // the delete would be invalid.
  while (!COrderAnimation::Live().empty()) {
    COrderAnimation* animation = *COrderAnimation::Live().begin();
    // Taken off the draw list before the delete, so that the list keeps no pointer to a deleted
    // picture.
    if (g_DrawList) g_DrawList->RemoveAll(animation);
    delete animation;
  }
}

// Sounds

void CPlayerCountry::PlaySelectedSound(const CUnit* unit) {
  const int level = SpriteLevel(unit);
  if (unit->IsNavalUnit()) {
    if (level == 2) {
      Play(92);
    } else if (level == 3) {
      Play(95);
    } else {
      PlayOne(90, 91);
    }
    return;
  }
  static constexpr int kArmy[5][2] = {{40, 41}, {49, 50}, {58, 59}, {68, 69}, {78, 79}};
  // Levels 2 to 5 use rows 1 to 4, and any other value uses row 0, so the index stays inside the
  // table. Level 3 gives row 2, one of the sounds 58 and 59.
  const int row = level >= 2 && level <= 5 ? level - 1 : 0;
  PlayOne(kArmy[row][0], kArmy[row][1]);
}

void CPlayerCountry::PlayMoveSound(const CUnit* unit, bool atWar) {
  const int level = SpriteLevel(unit);
  if (unit->IsNavalUnit()) {
    if (atWar) {
      if (level == 3) {
        Play(94);
      } else {
        PlayOne(88, 89);
      }
    } else if (level == 2) {
      Play(92);
    } else if (level == 3) {
      Play(95);
    } else {
      Play(90);
    }
    return;
  }
  // Level 1 (or any other) to 5; a single sound is given twice.
  static constexpr int kPeace[5][2] = {{42, 43}, {51, 51}, {60, 61}, {70, 71}, {80, 81}};
  static constexpr int kWar[5][2] = {{44, 44}, {52, 53}, {62, 63}, {72, 73}, {82, 83}};
  // The same row rule as for the selected sounds. At level 2 the peace row is {51, 51}, so sound
  // 51 plays directly, while the war row {52, 53} is a choice of two.
  const int row = level >= 2 && level <= 5 ? level - 1 : 0;
  const int(&pair)[2] = atWar ? kWar[row] : kPeace[row];
  if (pair[0] == pair[1]) {
    Play(pair[0]);
  } else {
    PlayOne(pair[0], pair[1]);
  }
}

// Selection

bool CPlayerCountry::Owns(const CUnit* unit) const { return unit && unit->country == this; }

// The common way into the selection for clicks, rectangles, groups and Page keys. It adds without
// clearing, so a caller that wants a fresh selection calls ClearSelection first. The caller also
// sees to it that armies and fleets are not mixed, since the kind is not checked here.
void CPlayerCountry::SelectUnit(CUnit* unit) {
  if (!unit) return;
  selection_.AddAndShowPath(unit);
  // Only the first unit sets the kind; later ones are expected to match it.
  if (selection_.Count() == 1) selection_.kind = unit->IsNavalUnit() ? 1 : 0;
  // A new selection ends the run of group recalls. The group key therefore stores its slot after
  // its units are selected, not before.
  lastGroup_ = -1;
  // Rewinds the markers, which play once and would otherwise stay ended. They are shared by all
  // selected units, so adding one unit restarts the marker of those already selected too.
  for (auto& marker : markers_) {
    marker->SetFrame(1);
    marker->SetTimeAccumulator(0);
    marker->SetTicksPerFrame(4);
    marker->SetEnded(false);
  }
  // A unit chosen on the map ends the info window.
  delete std::exchange(infoWindow_, nullptr);
}

void CPlayerCountry::DrawSelectedBar(int x, int y, int parameter) {
  selectedBar_->SetPosition(x, y);
  selectedBar_->Draw(parameter);
}

// Also reached through OnUnitRemoved when a unit goes. Both the selection and the last hit must
// let go of it, or a later click or cursor update would use a deleted unit.
void CPlayerCountry::DeselectUnit(CUnit* unit) {
  if (unit && selection_.Contains(unit)) selection_.RemoveAndHidePath(unit);
  if (hitObject_ == unit) hitObject_ = nullptr;
}

void CPlayerCountry::ClearSelection() { selection_.HidePathsAndClear(); }

bool CPlayerCountry::IsDragging() const {
  if (!dragging) return false;
  int mx = 0, my = 0;
  widget_input::MousePosition(mx, my);
  // The distance is the sum of both axes, and exactly 16 is still a click. From (100, 100) the
  // mouse at (110, 106) gives 16 and no drag; at (110, 107) it gives 17 and a drag.
  return std::abs(mx - dragStart.x) + std::abs(my - dragStart.y) > kDragThreshold;
}

// Hit tests

int CPlayerCountry::HitTestProvince(int x, int y) {
  const CPoint world = ScreenToWorld(x, y);
  hitProvince_ = ProvinceAt(world.x, world.y);
  // Every map province can be clicked.
  if (!IsMapProvinceId(hitProvince_)) hitProvince_ = 0;
  const CProvince* province = GetProvince(hitProvince_);
  if (!province || hitProvince_ == 0) return 0;
  // Terrain is tested before the owner, so a province above 4 answers 8 whoever owns it.
  if (province->terrain > 4) return 8;
  return province->owner == this ? 5 : 6;
}

// Tests run from the smallest targets to the largest, and the first hit wins: cargo markers,
// strength bars, flags, own sprites, other sprites, then the province. Beyond the codes listed in
// the header it answers 3 for an own flag, 4 for another country's flag in a shown province and 11
// for an own army's cargo marker. Each call overwrites hitObject_ and may overwrite hitProvince_,
// including the calls UpdateCursor makes.
int CPlayerCountry::HitTest(int x, int y) {
  hitObject_ = nullptr;
  // With the units layer off no unit can be hit, and hitObject_ stays null.
  if (!(g_MapLayers & kMapLayerUnits)) return HitTestProvince(x, y);
  // The cargo markers and strength bars of the stacks where the selection stands.
  if (!selection_.IsEmpty()) {
    if (CUnit* carried = selection_.HitTestCargo(x, y); carried && Owns(carried)) {
      hitObject_ = carried;
      return 11;
    }
    if (CUnit* bar = selection_.HitTestBars(x, y); bar && Owns(bar)) {
      hitObject_ = bar;
      if (const CProvince* at = bar->GetLocation()) hitProvince_ = at->Number();
      return 1;
    }
  }
  // The flag markers: own units, and others in shown provinces.
  for (CCountry* country : g_Countries) {
    if (!country) continue;
    for (CUnit* unit : country->units) {
      if (!unit->flagSprite || !unit->flagSprite->HitTest(x, y)) continue;
      hitObject_ = unit;
      const CProvince* at = unit->GetLocation();
      if (country == this) {
        if (at) hitProvince_ = at->Number();
        return 3;
      }
      // A flag in a province that is not shown gives nothing away: the loop goes on, and the
      // clearing after it drops the unit noted here.
      if (at && at->visible) {
        hitProvince_ = at->Number();
        return 4;
      }
    }
  }
  hitObject_ = nullptr;
  // Own armies, and fleets at sea: the strongest own unit of that province answers.
  for (CUnit* unit : units) {
    // A fleet in port is not found by its sprite; it can still be reached through its flag or its
    // strength bar.
    if (unit->IsNavalUnit() && InPort(unit)) continue;
    if (!unit->sprite || !unit->sprite->HitTest(x, y)) continue;
    const CProvince* at = unit->GetLocation();
    // Only units of the same province and the same kind compete, so a click on a small army never
    // yields a fleet. With strengths 300, 900 and 500 in one province, hitting any of the three
    // sprites answers the 900. On a tie the unit that was hit stays.
    CUnit* strongest = unit;
    for (CUnit* other : units) {
      if (other->GetLocation() == at && other->IsNavalUnit() == unit->IsNavalUnit() &&
          other->GetStrength() > strongest->GetStrength()) {
        strongest = other;
      }
    }
    hitObject_ = strongest;
    if (at) hitProvince_ = at->Number();
    return 1;
  }
  // Other countries' units in shown provinces.
  for (CCountry* country : g_Countries) {
    if (!country || country == this) continue;
    for (CUnit* unit : country->units) {
      if (!unit->sprite || !unit->sprite->HitTest(x, y)) continue;
      hitObject_ = unit;
      const CProvince* at = unit->GetLocation();
      // As with the flags, a unit under the fog is passed over, so the click falls through to the
      // province.
      if (at && at->visible) {
        hitProvince_ = at->Number();
        return 2;
      }
    }
  }
  hitObject_ = nullptr;
  return HitTestProvince(x, y);
}

// Clicks

void CPlayerCountry::SelectRectangle(int x0, int y0, int x1, int y1, bool add) {
  if (!add) ClearSelection();
  const int left = std::min(x0, x1), right = std::max(x0, x1);
  const int top = std::min(y0, y1), bottom = std::max(y0, y1);
  // Armies are tried before fleets, and the first unit taken fixes the kind. A rectangle over two
  // armies and a fleet selects the two armies; the fleet is taken only when no army was. With
  // Shift and fleets already selected, the armies are skipped instead.
  for (bool naval : {false, true}) {
    bool first = true;
    for (CUnit* unit : units) {
      if (unit->IsNavalUnit() != naval || !unit->sprite || selection_.Contains(unit)) continue;
      auto* drawn = dynamic_cast<CDrawnUnitSprite*>(unit->sprite.get());
      if (!drawn || !drawn->Sprite().Intersects(left, top, right, bottom)) continue;
      if (!selection_.IsEmpty() && selection_.kind != (naval ? 1 : 0)) continue;
      SelectUnit(unit);
      if (IsFighting(unit)) {
        PlayFightingSound(naval);
      } else if (unit->IsInSiege()) {
        Play(naval ? 97 : 35);
      } else if (naval) {
        PlaySelectedSound(unit);
      } else if (first) {
        // For armies outside battle and siege only the first one caught makes a sound, so a large
        // rectangle does not start one per army. Units already selected count here, so adding with
        // Shift gives the group sound 34.
        if (TroopKinds(unit) > 1 || selection_.Count() > 1) {
          Play(34);
        } else {
          PlaySelectedSound(unit);
        }
      }
      first = false;
    }
  }
}

// Answers 3 when the click was used and 0 when nothing took it. The drag flag is cleared on each
// way out, since a flag left set would turn the next mouse movement into a drag.
int CPlayerCountry::OnLeftClick(CKVEvent* event) {
  const int x = widget_input::EventX(*event);
  const int y = widget_input::EventY(*event);
  // The hidden sound's spot on the map.
  if (g_HiddenSound) {
    CPoint world;
    if (ScreenToWorldChecked(x, y, world) && world.x >= 3680 && world.x <= 3698 && world.y >= 416 &&
        world.y <= 434) {
      if (g_Sound && !g_Sound->IsPlaying(kHiddenSound)) Play(kHiddenSound);
      dragging = false;
      return 3;
    }
  }
  // Must come before the flag is cleared, because IsDragging reads it.
  if (IsDragging()) {
    SelectRectangle(dragStart.x, dragStart.y, x, y, ShiftHeld());
    dragging = false;
    return 3;
  }
  dragging = false;
  int code = HitTest(x, y);
  // A click on another country's unit counts as a click on the land below it. The second test also
  // replaces hitProvince_, which held the unit's province, with the one under the mouse. A flag
  // hit, code 4, keeps the unit's province.
  if (code == 2) code = HitTestProvince(x, y);
  if ((code == 1 || code == 3) && hitObject_) {
    CUnit* unit = hitObject_;
    if (ShiftHeld()) {
      // With Shift a click toggles: a selected unit leaves, another one joins without a sound if
      // its kind fits.
      if (selection_.Contains(unit)) {
        DeselectUnit(unit);
        return 3;
      }
    } else {
      ClearSelection();
      if (IsFighting(unit)) {
        PlayFightingSound(unit->IsNavalUnit());
      } else if (unit->IsInSiege()) {
        if (g_Sound && !g_Sound->IsPlaying(35)) Play(35);
      } else if (unit->IsLandUnit() && TroopKinds(unit) > 1) {
        Play(34);
      } else {
        PlaySelectedSound(unit);
      }
    }
    if (selection_.IsEmpty()) selection_.kind = unit->IsNavalUnit() ? 1 : 0;
    // Without Shift the selection was just cleared, so the unit is always taken. With Shift an
    // army clicked while fleets are selected is ignored, though the click still counts as used.
    if (selection_.kind == (unit->IsNavalUnit() ? 1 : 0) || !ShiftHeld()) SelectUnit(unit);
    return 3;
  }
  if (code == 11 && hitObject_) {
    // A carried army's marker: its fleet is selected and the unload button pressed.
    CLandUnit* army = hitObject_->AsLandUnit();
    ClearSelection();
    if (army && army->carrier) SelectUnit(army->carrier);
    // The fleet has to be selected first, as the button's unload works on the current selection.
    if (InterfaceButton* unload = buttons_.GetButton(kUnloadArmyButton)) unload->OnPressed();
    return 3;
  }
  // A province: the build window on a free slot of an own province, else the province
  // window of a building under the mouse here or in a land neighbour.
  const CProvince* province = GetMapProvince(hitProvince_);
  if (province && province->owner == this && province->IsMouseOverFreeBuildingSlot()) {
    ClearSelection();
    (new CBuildWindow(hitProvince_))->Rebuild();
    return 3;
  }
  if (province) {
    if (OpenBuildingWindowAt(hitProvince_) == 3) return 3;
    for (int slot = 0; slot < province->landNeighbourCount; ++slot) {
      if (OpenBuildingWindowAt(province->NeighbourAt(slot)) == 3) return 3;
    }
  }
  // Another country's province (not the rebels') opens the diplomacy window.
  if (province && province->owner && province->owner != this &&
      province->owner->GetCountryId() != kRebelCountryId) {
    ClearSelection();
    auto* window = new CDiplomacyWindow(province->owner->GetCountryId());
    window->Rebuild();
    return 3;
  }
  // Reached for example by an unowned province, a rebel one, or an own province with no building
  // under the mouse; the selection is left as it was.
  return 0;
}

// Other countries' provinces answer 0, so the neighbour search in OnLeftClick can pass any number.
// Where building pictures overlap, the order of the table decides which window opens, and a
// building of level 0 is not counted as there.
int CPlayerCountry::OpenBuildingWindowAt(int number) {
  const CProvince* province = GetMapProvince(number);
  if (!province || province->owner != this) return 0;
  static constexpr int kOrder[] = {kBuildingHarbour, kBuildingBarrack, kBuildingFortress, kBuildingMarket,
                                   kBuildingTown,    kBuildingCastle,  kBuildingFarm,     kBuildingChurch};
  for (int kind : kOrder) {
    if (!province->IsMouseOverBuilding(kind) || province->GetBuildingLevel(kind) <= 0) continue;
    ClearSelection();
    (new CProvinceWindow(kind, number))->Rebuild();
    return 3;
  }
  return 0;
}

// Orders

int CPlayerCountry::IssueMoveOrder(CKVEvent* event) {
  if (!event || event->GetType() != _CKVEVT_MOUSERBUP_ || selection_.IsEmpty()) return 0;
  const int x = widget_input::EventX(*event);
  const int y = widget_input::EventY(*event);
  // Boarding: selected armies ordered onto an own fleet.
  if (selection_.kind == 0 && HitTest(x, y) == 1 && hitObject_ && hitObject_->IsNavalUnit()) {
    const CProvince* fleetAt = hitObject_->GetLocation();
    // Boarding needs all armies in one province and the fleet at sea. Otherwise the click is used
    // up without an order, sound or picture.
    if (!CUnitList::GetCommonLocation(selection_) || !fleetAt || fleetAt->IsLand()) return 3;
    // The capacity asked for is that of all units in the fleet's province, not just of the fleet
    // under the mouse.
    if (CUnitList::CanFleetsCarry(fleetAt->units, selection_)) {
      if (ShiftHeld()) {
        selection_.RequestMoveTo(fleetAt->Number(), false);
      } else {
        CUnitList::RequestNewDestination(selection_, fleetAt->Number());
      }
    } else if (fleetAt->HasUnits() && g_Desktop) {
      new CMessageBox(GetText("NOLOAD_ARMY"), kNoLoadLifetime);
    }
    return 3;
  }
  CPoint target = ScreenToWorld(x, y);
  if (g_MiniMap && g_MiniMap->visible && g_MiniMap->Contains(x, y)) target = g_MiniMap->MinimapToWorld(x, y);
  int code = HitTest(x, y);
  // The minimap lies over the map, so what HitTest found beneath it is replaced by the province
  // the minimap shows. Code 0 keeps the port case below from acting on a unit hidden behind it.
  if (g_MiniMap && g_MiniMap->visible && g_MiniMap->Contains(x, y)) {
    hitProvince_ = ProvinceAt(target.x, target.y);
    if (!IsMapProvinceId(hitProvince_)) hitProvince_ = 0;
    code = 0;
  }
  // Code 7 exists only inside this method: an own fleet in port was hit, which HitTest reports as
  // 1 through its strength bar.
  if (code == 1 && hitObject_ && Owns(hitObject_) && InPort(hitObject_)) {
    hitProvince_ = hitObject_->GetLocation()->Number();
    code = 7;
  }
  CUnit* first = *selection_.begin();
  const CProvince* firstAt = first->GetLocation();
  // Armies chosen by UnloadSelection are still aboard, so their carrier is set. For them any map
  // province passes here, without the reach test.
  const bool carried = first->IsLandUnit() && static_cast<CLandUnit*>(first)->carrier;
  const bool legal = hitProvince_ != 0 &&
                     (first->CanReachProvince(hitProvince_) ||
                      (firstAt && firstAt->Number() == hitProvince_) || carried);
  // Shown for both outcomes and before the refusal returns, so the player sees the illegal picture
  // at the spot. Only the first selected unit decides which it is.
  ShowOrderAnimation(legal, target);
  if (!legal) {
    Play(kIllegalOrderSound);
    return 3;
  }
  if (selection_.kind == 1 && code == 7) {
    // The bar may be drawn over another province than the port itself. Aiming at the province's
    // centre makes the lookup below find the port.
    const CPoint centre = GetProvinceCenter(hitProvince_);
    target = centre;
  }
  int province = ProvinceAt(target.x, target.y);
  // The point can miss all map provinces although a unit was hit there; the unit's province is
  // used then.
  if (!IsMapProvinceId(province)) province = hitProvince_;
  if (ShiftHeld()) {
    selection_.RequestMoveTo(province, false);
    return 3;
  }
  CUnitList::RequestNewDestination(selection_, province);
  const CProvince* destination = GetProvince(province);
  const bool atWar = destination && destination->owner && destination->owner != this &&
                     IsAtWarWith(destination->owner->GetCountryId());
  // Each fleet acknowledges the order, but among armies only the first does, because the loop ends
  // after it.
  for (CUnit* unit : selection_) {
    if (unit->IsNavalUnit()) {
      PlayMoveSound(unit, atWar);
      continue;
    }
    if (TroopKinds(unit) > 1 || selection_.Count() > 1) {
      if (atWar) {
        Play(32);
      } else {
        PlayOne(31, 33);
      }
    } else {
      PlayMoveSound(unit, atWar);
    }
    break;
  }
  return 3;
}

// The cursor

int CPlayerCountry::UpdateCursor() {
  int mx = 0, my = 0;
  widget_input::MousePosition(mx, my);
  const int code = HitTest(mx, my);
  int kind = kCursorSelect;
  if (widget_input::IsLeftButtonDown()) {
    kind = kCursorClick;
  } else if ((g_Desktop && g_Desktop->IsCoveredByWindow(mx, my)) || selection_.IsEmpty()) {
    kind = kCursorSelect;
  } else {
    const bool fleets = selection_.kind == 1;
    CUnit* first = *selection_.begin();
    // The province the province test found last, also when a unit was hit.
    int d = !first->CanReachProvince(hitProvince_) ? kCursorIllegal
            : fleets                               ? kCursorMoveNavy
                                                   : kCursorMoveArmy;
    const CCountry* target = nullptr;
    const CProvince* province = GetProvince(hitProvince_);
    switch (code) {
      case 1:
      case 3:
        if (!fleets && hitObject_ && hitObject_->IsNavalUnit()) {
          // Armies over an own fleet show whether that one fleet can carry the whole selection.
          // Any other own unit gives the select cursor, as a left click would pick it.
          d = hitObject_->AsNavalUnit()->CanCarry(selection_) ? kCursorLoad : kCursorIllegal;
        } else {
          d = kCursorSelect;
        }
        if (g_Desktop) g_Desktop->SetCursor(d);
        return d;
      case 2:
      case 4:
        target = hitObject_ ? hitObject_->country : nullptr;
        break;
      case 6:
        target = province ? province->owner : nullptr;
        break;
      case 8:
        // Of the provinces that answer 8, only those with terrain 6 keep the cursor from the reach
        // test.
        if (province && province->terrain != 6) d = kCursorIllegal;
        break;
      default:
        break;
    }
    // War with the owner of the unit or land under the mouse replaces the cursor chosen so far. It
    // needs a target, which own provinces and sea do not set.
    if (target && IsAtWarWith(target->GetCountryId())) d = fleets ? kCursorAttackNavy : kCursorAttackArmy;
    kind = d;
  }
  if (g_Desktop) g_Desktop->SetCursor(kind);
  return kind;
}

// Keys

int CPlayerCountry::OnUnitKey(CKVEvent* event) {
  const int key = widget_input::EventKey(*event);
  if (key == keycode::kHome) {
    if (const CProvince* capital = GetCapitalProvince()) {
      const CMapPoint centre = capital->GetCenter();
      SetViewCenter(centre.x, centre.y);
    }
    RequestMapRedraw();
    return 3;
  }
  if ((key == keycode::kPageUp || key == keycode::kPageDown) && !selection_.IsEmpty()) {
    std::vector<CUnit*> own;
    for (CUnit* unit : units) own.push_back(unit);
    const auto at = std::find(own.begin(), own.end(), *selection_.begin());
    if (at == own.end()) return 0;
    std::size_t index = static_cast<std::size_t>(at - own.begin());
    // Steps through the country's units in list order and wraps at both ends. With five units,
    // Page Up from index 4 gives 0 and Page Down from 0 gives (0 + 5 - 1) % 5 = 4. The size is
    // added first because the unsigned index would wrap below zero.
    index = key == keycode::kPageUp ? (index + 1) % own.size() : (index + own.size() - 1) % own.size();
    ClearSelection();
    SelectUnit(own[index]);
    if (own[index]->sprite) {
      const CPoint where = own[index]->sprite->GetPosition();
      SetViewCenter(where.x, where.y);
    }
    return 0;
  }
  if (key == kKeyMerge) {
    if (!selection_.IsEmpty() && CanMergeUnits(selection_)) {
      // Ids are kept rather than pointers, since the merge may remove units before they are looked
      // at again.
      CList<CObjectId> ids;
      for (CUnit* unit : selection_) ids.Append(unit->Id());
      RequestMerge(ids);
      ClearSelection();
      // The last of them that still exists stays selected.
      CUnit* kept = nullptr;
      for (const CObjectId& id : ids) {
        // A merged unit is removed at once on the host and only waits for its kill.
        if (auto* unit = dynamic_cast<CUnit*>(FindObjectById(id)); unit && Owns(unit) && !unit->dead) kept = unit;
      }
      if (kept) SelectUnit(kept);
    }
    return 3;
  }
  if (key == kKeySplit) {
    if (!selection_.IsEmpty() && IsUnitAvailable(*selection_.begin())) RequestSplitArmy((*selection_.begin())->Id());
    return 3;
  }
  if (key == kKeyUnload) {
    if (!selection_.IsEmpty() && selection_.kind == 1) UnloadSelection();
    return 0;
  }
  if (key < '0' || key > '9' || !(g_MapLayers & kMapLayerUnits)) return 0;
  // '1' .. '9' are groups 0 .. 8 of the table, '0' the tenth.
  const int digit = key - '0';
  const int slot = digit == 0 ? 9 : digit - 1;
  CObjectIdList& group = groups_[slot];
  // Ctrl replaces the group's content, so storing with nothing selected empties it.
  if (g_Input && g_Input->IsCtrlDown()) {
    group.RemoveAll();
    for (CUnit* unit : selection_) group.Append(unit->Id());
    Play(2);
    return 3;
  }
  // The second press of the same digit centres the view on the group. The selection must be
  // non-empty because ClearSelection leaves lastGroup_ as it was.
  if (slot == lastGroup_ && !selection_.IsEmpty()) {
    long long sx = 0, sy = 0;
    int n = 0;
    for (CUnit* unit : selection_) {
      const CUnit* shown = unit;
      // An army aboard is represented by its fleet, whose sprite shows where it is. Units without
      // a sprite are left out of the average: (100, 200) and (300, 400) give the centre (200,
      // 300).
      if (unit->IsLandUnit() && static_cast<CLandUnit*>(unit)->carrier) shown = static_cast<CLandUnit*>(unit)->carrier;
      if (!shown->sprite) continue;
      const CPoint where = shown->sprite->GetPosition();
      sx += where.x;
      sy += where.y;
      ++n;
    }
    if (n > 0) SetViewCenter(static_cast<int>(sx / n), static_cast<int>(sy / n));
  }
  ClearSelection();
  std::vector<CObjectId> ids;
  for (const CObjectId& id : group) ids.push_back(id);
  for (const CObjectId& id : ids) {
    auto* unit = dynamic_cast<CUnit*>(FindObjectById(id));
    // Units that are gone, dead or no longer owned are skipped, but their ids stay in the group.
    if (unit && Owns(unit) && !unit->dead && !selection_.Contains(unit)) SelectUnit(unit);
  }
  Play(0);
  // After the loop, because each SelectUnit resets it to -1.
  lastGroup_ = slot;
  return 3;
}

// Each selected fleet gives way to the armies it carries, placed beside it with their paths
// shown; the kind stays that of fleets.
void CPlayerCountry::UnloadSelection() {
  auto* first = (*selection_.begin())->AsNavalUnit();
  const CProvince* at = first ? first->GetLocation() : nullptr;
  if (!first || !at || !first->CanUnload()) return;
  bool anywhere = false;
  // One land neighbour that the first fleet can unload to is enough. If there is none, the
  // selection stays unchanged.
  for (int slot = 0; slot < at->landNeighbourCount && !anywhere; ++slot) {
    anywhere = first->CanUnloadTo(at->NeighbourAt(slot));
  }
  if (!anywhere) return;
  // A copy, because the loop below removes fleets from the selection it would otherwise be
  // walking.
  std::vector<CUnit*> fleets;
  for (CUnit* unit : selection_) fleets.push_back(unit);
  for (CUnit* unit : fleets) {
    CNavalUnit* fleet = unit->AsNavalUnit();
    if (!fleet) continue;
    selection_.RemoveAndHidePath(fleet);
    if (!fleet->cargo) continue;
    const CPoint from = fleet->sprite ? fleet->sprite->GetPosition() : CPoint{};
    for (CUnit* army : *fleet->cargo) {
      if (army->sprite) army->sprite->SetPosition(from.x + 16, from.y - 6);
      // Added directly and not through SelectUnit, which could set the kind to armies once the
      // last fleet has left.
      if (!selection_.Contains(army)) selection_.AddAndShowPath(army);
    }
  }
}

// The sounds of a selected unit in battle, each while it does not play already.
void CPlayerCountry::PlayBattleSound(const CUnit* unit) {
  if (!g_Sound) return;
  if (unit->IsLandUnit()) {
    if (IsFighting(unit)) {
      if (!g_Sound->IsPlaying(36) && !g_Sound->IsPlaying(37) && !g_Sound->IsPlaying(38) &&
          !g_Sound->IsPlaying(39)) {
        g_Sound->PlayOneOf4(36, 37, 38, 39);
      }
    } else if (unit->IsInSiege() && !g_Sound->IsPlaying(35)) {
      Play(35);
    }
    return;
  }
  if (unit->IsInCombat()) {
    const int sound = SpriteLevel(unit) <= 2 ? 96 : 97;
    if (!g_Sound->IsPlaying(sound)) Play(sound);
  }
}

// Drawing

int CPlayerCountry::Draw(int mode) {
  // The pause element may be missing; mode 4 then draws nothing.
  if (mode == 4) return pause_ ? pause_->Draw(mode) : 0;
  if (mode == 2) {
    DrawSaveNotice();
    return 0;
  }
  if (mode == 5) {
    DrawTopBar();
    DrawCombatStrips();
    DrawTooltip();
    return 0;
  }
  if (mode == 3) {
    for (CUnit* unit : selection_) {
      if (!unit->sprite) continue;
      CPoint at = unit->sprite->GetPosition();
      // One marker sprite per kind is moved from unit to unit and drawn each time, so all units of
      // a kind show the same frame.
      CSprite* marker = markers_[0].get();
      if (InPort(unit)) {
        marker = markers_[2].get();
        // InPort is true only with a location, so the province can be read without another test.
        // The marker goes to the province's centre rather than to the fleet's sprite.
        const CMapPoint centre = unit->GetLocation()->GetCenter();
        at = {centre.x, centre.y};
      } else if (unit->IsNavalUnit()) {
        marker = markers_[1].get();
      }
      marker->SetPosition(at.x, at.y);
      marker->Draw(3);
      if (!InPort(unit)) PlayBattleSound(unit);
    }
    return 0;
  }
  if (mode != 0) return 0;
  if (g_MapLayers & kMapLayerUnits) DrawCarriedAndDrag();
  if (chatPanel_) chatPanel_->Draw(0);
  if (chatLog_) chatLog_->Draw(0);
  return 0;
}

void CPlayerCountry::DrawCarriedAndDrag() {
  // Carried armies that are selected or on their way, drawn as one stack; the temporary list
  // hides their paths as it goes, so carried armies show no path arrows.
  {
    CSelectionList carried;
    for (CUnit* unit : units) {
      const CLandUnit* army = unit->AsLandUnit();
      // Appended without showing paths, unlike a real selection. The list goes out of scope before
      // the drag rectangle is drawn.
      if (army && army->carrier && (selection_.Contains(unit) || !unit->path.IsEmpty())) carried.Append(unit);
    }
    if (!carried.IsEmpty()) carried.DrawAllRoles(false, 0);
  }
  // Needs the button held as well as the drag distance, so a click that barely moves shows no
  // rectangle.
  if (!g_BackBuffer || !widget_input::IsLeftButtonDown() || !IsDragging()) return;
  int mx = 0, my = 0;
  widget_input::MousePosition(mx, my);
  // The back buffer is shared, so its pen colour is put back after the four lines.
  const std::uint16_t pen = g_BackBuffer->PenColour();
  g_BackBuffer->SetPenColour(0xFFFF);
  g_BackBuffer->DrawLine(dragStart.x, dragStart.y, mx, dragStart.y);
  g_BackBuffer->DrawLine(mx, dragStart.y, mx, my);
  g_BackBuffer->DrawLine(mx, my, dragStart.x, my);
  g_BackBuffer->DrawLine(dragStart.x, my, dragStart.x, dragStart.y);
  g_BackBuffer->SetPenColour(pen);
}
