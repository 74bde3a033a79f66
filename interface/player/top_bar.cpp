// The player's country: the top bar, the hover texts and their tooltip, the save notice,
// the combat strips of the selection, the button commands and the keys that are not about
// units.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/input.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "interface/map_view/mini_map.h"
#include "interface/map_view/view_state.h"
#include "interface/player/combat_strip.h"
#include "interface/dialogs/game_menu.h"
#include "interface/dialogs/text_key_dialog.h"
#include "interface/player/map_dots.h"
#include "interface/player/player_country.h"
#include "interface/messages/diplomacy_popups.h"
#include "interface/messages/message_log.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/picture.h"
#include "platform/paths.h"
#include "widgets/desktop.h"
#include "widgets/drawable.h"
#include "widgets/framed_window.h"
#include "widgets/message_box.h"
#include "widgets/scroll_list.h"
#include "widgets/widget_input.h"
#include "widgets/widget_services.h"
#include "world/combat/combat.h"
#include "world/combat/combat_side.h"
#include "world/country/diplomacy_icons.h"
#include "world/country/estate_ratings.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"
#include "world/units/construction.h"
#include "world/units/naval_unit.h"
#include "world/units/unit.h"

namespace {

constexpr const char* kDateFont = "gfx\\fonts\\garamond20bold.bmp";
constexpr const char* kNoticeFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr const char* kTooltipFont = "gfx\\fonts\\garamond14.bmp";
// The \xE4 escapes are single bytes in a one-byte character set. A hex escape swallows any hex
// digits after it, so the letters that follow must not be 0-9 or a-f; here they are another
// escape, h and n.
constexpr const char* kNotThereYet = "N\xE4\xE4h.. det finns inte \xE4n..!!!!";
constexpr int kNotThereYetLifetime = 666;
constexpr int kBarY = 6;
constexpr int kPauseButtonX = 760;
constexpr int kPauseButtonY = 8;
// When the hit code is 0, a province number from here up gives the border text; lower numbers give
// no text.
constexpr int kFirstBorderProvince = 139;
// The hit codes of units and of land provinces.
constexpr bool IsUnitCode(int code) { return (code >= 1 && code <= 4) || code == 11; }

// These are the ids by which buttons_ is searched and OnButton chooses its command. An id that
// OnButton does not list ends in its message box.
enum ButtonId : int {
  kLocateArmies = 0,
  kLocateNavies = 1,
  kZoomIn = 2,
  kZoomOut = 3,
  kGameMenu = 25,
  kQuickSaveButton = 30,
  kQuickLoadButton = 31,
  kSelectAll = 32,
  kReorganise = 33,
  kPause = 37,
};

// Indexed by the position in barPictures_, so that array must not grow past the seven places here.
constexpr int kBarX[] = {32, 94, 152, 212, 536, 612, 688};
// In the estate order of EstateAttitude: noble, priest, burger, peasant.
constexpr int kAttitudeX[] = {52, 112, 172, 232};

// Indexed by a month that counts from 0, so month 2 is MARCH.
constexpr const char* kMonthKeys[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                      "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// A stretch of the bar in screen x, with both ends included. The estate number counts only where
// key is null and is -1 elsewhere.
struct Region {
  int left;
  int right;
  const char* key;  // null: the attitude text of the estate
  int estate;
};
// The stretches do not overlap, and the gaps between them give no text: x = 60 falls in 51 to 73
// and tells the nobles' attitude, while x = 80 finds nothing.
constexpr Region kRegions[] = {
    {37, 50, "BAR_KNIGHT", -1},   {51, 73, nullptr, 0},         {99, 111, "BAR_PRIESTS", -1},
    {112, 134, nullptr, 1},       {157, 170, "BAR_BURGERS", -1}, {171, 194, nullptr, 2},
    {218, 230, "BAR_PEASANTS", -1}, {231, 255, nullptr, 3},      {536, 573, "BAR_HONOR", -1},
    {614, 648, "BAR_GRAIN", -1},  {687, 747, "BAR_SILVER", -1},
};

// Estates are numbered 0 to 3; the default branch takes 3 and would also take any number outside
// that range.
float EstateAttitude(const CEstateRatings& estates, int estate) {
  switch (estate) {
    case 0: return estates.GetNoble();
    case 1: return estates.GetPriest();
    case 2: return estates.GetBurger();
    default: return estates.GetPeasant();
  }
}

// The building kinds in the order the hover text tries them, with their keys.
struct BuildingText {
  int kind;
  const char* key;
};
constexpr BuildingText kBuildingTexts[] = {
    {kBuildingHarbour, "ROL_HARBOUR"}, {kBuildingBarrack, "ROL_BARRACK"}, {kBuildingFortress, "ROL_FORT"},
    {kBuildingMarket, "ROL_MARKET"},   {kBuildingTown, "ROL_TOWN"},       {kBuildingCastle, "ROL_CASTLE"},
    {kBuildingFarm, "ROL_FARM"},       {kBuildingChurch, "ROL_CHURCH"},
};

// A zero count adds nothing, not even an empty line, so a unit without troops or ships yields an
// empty text.
void AppendCount(std::string& text, int count, const char* key) {
  if (count == 0) return;
  text += std::to_string(count);
  text += ' ';
  text += GetText(key);
  text += '\n';
}

// One "%d %s\n" line per non-zero count: a fleet's kravell, korr, ledung; an army's
// knights, horses, crossbows, swords, spears.
std::string UnitLines(const CUnit& unit) {
  std::string text;
  CUnitList one;
  // The summing functions take a list, so the one unit is wrapped in a temporary one. The cast is
  // needed because the list holds non-const pointers.
  one.Append(const_cast<CUnit*>(&unit));
  if (unit.IsNavalUnit()) {
    int ships[kShipTypeCount] = {};
    CUnitList::SumShips(one, ships);
    // The lines are not in array order: ships {2, 0, 1} gives the TR_KRAVELL line with 1, then the
    // TR_LEDUNG line with 2, and no TR_KORR line.
    AppendCount(text, ships[2], "TR_KRAVELL");
    AppendCount(text, ships[1], "TR_KORR");
    AppendCount(text, ships[0], "TR_LEDUNG");
  } else {
    int troops[kTroopTypeCount] = {};
    CUnitList::SumTroops(one, troops);
    AppendCount(text, troops[3], "TR_KNIGHTS");
    AppendCount(text, troops[2], "TR_HORSES");
    AppendCount(text, troops[4], "TR_CBWS");
    AppendCount(text, troops[1], "TR_SWORDS");
    AppendCount(text, troops[0], "TR_SPEARS");
  }
  // The unit is only borrowed from the caller, so it leaves the list before the list is destroyed.
  one.RemoveAll();
  return text;
}

// Null for a missing country and for one without icons, so callers may pass a leading country
// unchecked.
CPicture* ShieldOf(const CCountry* country) {
  return country && country->diplomacyIcons ? country->diplomacyIcons->ShieldPicture() : nullptr;
}

// The callback may be unset, which counts as no dialog being open.
bool ModalDialogOpen() {
  const auto& open = widget_services::Registered().modalDialogOpen;
  return open && open();
}

// The top bar's frame: never dragged, never closed with the other windows; clicks on it do
// not reach the map.
class CTopBarFrame : public CFramedWindow {
 public:
  CTopBarFrame() {
    const CPoint at{12, 4};
    Init(&at, 776, 4, 8);
  }
  // Event types 12 to 20 except 16 are treated as mouse events. Inside the frame they return 3,
  // the value OnKey also gives for a handled key; other events return 0. The base class handler is
  // not called, which keeps the frame from being dragged.
  int HandleEvent(CKVEvent* event) override {
    if (!event) return 0;
    const int type = event->GetType();
    const bool mouse = type >= 12 && type <= 20 && type != 16;
    if (!mouse) return 0;
    int mx = 0, my = 0;
    widget_input::MousePosition(mx, my);
    return ContainsPoint(mx, my) ? 3 : 0;
  }
};

}  // namespace

std::unique_ptr<CFramedWindow> MakeTopBarFrame() { return std::make_unique<CTopBarFrame>(); }

// ---- hover texts --------------------------------------------------------------------

const char* CPlayerCountry::SetAttitudeText(float attitude) {
  static constexpr const char* kTexts[] = {"SMILEY_VERYHAPPY", "SMILEY_HAPPY", "SMILEY_NORMAL",
                                           "SMILEY_ANGRY", "SMILEY_VERYANGRY"};
  // Class 0 is the happiest text and 4 the angriest. The clamp keeps an out-of-range class inside
  // the five entries.
  return kTexts[std::clamp(GetRatingClass(attitude), 0, 4)];
}

// Returns a text key, not the text itself, or null where the bar has nothing to tell. The clock is
// tried first, then the pause button, then the table of stretches.
const char* CPlayerCountry::TopBarText(int x, int y) const {
  if (y < 5 || y > 27) return nullptr;
  if (x >= 351 && x <= 449 && y <= 26) return "BAR_TIME";
  // The button is asked for its present position, so the hover area follows wherever DrawTopBar
  // puts it. Its right and bottom edges are excluded, unlike the ends in the table.
  if (InterfaceButton* pause = buttons_.GetButton(kPause)) {
    const CPoint at = pause->GetPosition();
    if (x >= at.x && x < at.x + pause->GetWidth() && y >= at.y && y < at.y + pause->GetHeight())
      return "BAR_PAUSE";
  }
  for (const Region& region : kRegions) {
    if (x < region.left || x > region.right) continue;
    return region.key ? region.key : SetAttitudeText(EstateAttitude(estates, region.estate));
  }
  return nullptr;
}

// Goes from the topmost thing under the mouse down to the map, and the first match returns. Both
// texts are cleared beforehand, so an early return leaves no text from the previous call.
void CPlayerCountry::UpdateHoverTexts() {
  upperText_.clear();
  lowerText_.clear();
  if (ModalDialogOpen()) return;
  int mx = 0, my = 0;
  widget_input::MousePosition(mx, my);
  if (g_Desktop && g_Desktop->IsCoveredByWindow(mx, my)) {
    // Within the bar's height the window rollovers are not asked, even when TopBarText finds no
    // key.
    if (my >= 5 && my <= 27) {
      if (const char* key = TopBarText(mx, my)) upperText_ = GetText(key);
      return;
    }
    const CPoint point{mx, my};
    if (const char* upper = g_Desktop->GetUpperRollover(point)) upperText_ = upper;
    if (const char* lower = g_Desktop->GetLowerRollover(point)) lowerText_ = lower;
    return;
  }
  // Without a desktop the id becomes -1 and the search goes on to the mini map. A valid id ends
  // the search even if buttons_ has no such button.
  if (const int id = g_Desktop ? g_Desktop->GetBarButtonAt(mx, my) : -1; id >= 0) {
    if (InterfaceButton* button = buttons_.GetButton(id)) {
      upperText_ = button->UpperRollover();
      lowerText_ = button->LowerRollover();
    }
    return;
  }
  if (g_MiniMap && g_MiniMap->Contains(mx, my)) {
    lowerText_ = GetText("MINIMAP_DRO");
    return;
  }
  // A pop-up's strip tells its offer; the map under it has nothing to add.
  if (CDiploPopup* popup = PopupStripAt(mx, my)) {
    upperText_ = popup->GetRolloverText();
    return;
  }
  // hitProvince_ and hitObject_ are read below as the details of this hit, so the call must stay
  // ahead of those reads.
  const int code = HitTest(mx, my);
  if (code == 0) {
    if (hitProvince_ >= kFirstBorderProvince) upperText_ = GetText("BORDER");
    return;
  }
  if (IsUnitCode(code)) {
    if (hitObject_) {
      upperText_ = hitObject_->GetName();
      lowerText_ = UnitLines(*hitObject_);
    }
    return;
  }
  const CProvince* province = GetProvince(hitProvince_);
  if (!province) return;
  if (code == 5 || code == 6) {
    // The first kind under the mouse ends the search, even at level 0, where no text is set but
    // the cursor is still updated. The table order therefore decides between overlapping
    // buildings.
    for (const BuildingText& building : kBuildingTexts) {
      if (!province->IsMouseOverBuilding(building.kind)) continue;
      const int level = province->GetBuildingLevel(building.kind);
      if (level > 0)
        upperText_ = FormatText(GetText(building.key), {FormatArg::Str(province->GetName()), FormatArg::Int(level)});
      UpdateCursor();
      return;
    }
    if (province->IsMouseOverFreeBuildingSlot()) {
      upperText_ = GetText("ROL_NOBUILDING");
      UpdateCursor();
    }
    return;
  }
  if (code == 8) {
    upperText_ = province->GetName();
    return;
  }
  if (code == 10) {
    // The province's own constructions come first. Only if they have no text at the mouse are the
    // land neighbours tried, and the loop stops at the first one that answers.
    const char* text = CConstructionList::GetText(province->constructions, mx, my);
    for (int slot = 0; !text && slot < province->landNeighbourCount; ++slot) {
      if (const CProvince* neighbour = GetProvince(province->NeighbourAt(slot)))
        text = CConstructionList::GetText(neighbour->constructions, mx, my);
    }
    if (text) upperText_ = text;
  }
}

// True once the mouse has been still for kLowerTextRest periods. Without g_Input the last move
// counts as tick 0. The upper text does not wait for this.
bool CPlayerCountry::LowerTextRested() {
  const int lastMove = g_Input ? g_Input->LastMotionTick() : 0;
  return widget_input::RawPeriods() - lastMove >= kLowerTextRest;
}

// ---- tooltip ------------------------------------------------------------------------

TooltipBox CPlayerCountry::PlaceTooltip(int mouseX, int mouseY, int upperWidth, int lowerWidth,
                                        int contentHeight, bool lowerAdded, int screenWidth,
                                        int screenHeight) {
  TooltipBox box;
  box.width = std::min(std::max(upperWidth, 0) + 23, kTooltipMaxWidth);
  if (lowerAdded) box.width = std::min(std::max(box.width, lowerWidth + 23), kTooltipMaxWidth);
  box.height = std::min(contentHeight + 10 + (lowerAdded ? 0 : 4), kTooltipMaxHeight);
  box.x = mouseX + 56;
  box.y = mouseY + 56;
  if (box.x + box.width > screenWidth - 8) box.x = screenWidth - 8 - box.width;
  if (box.y + box.height > screenHeight - 8) box.y = screenHeight - 8 - box.height;
  // Makes x even by rounding down, so the box cannot slip back over the right margin.
  box.x &= ~1;
  return box;
}

// Cuts both sides down to a multiple of 8 and adds 1, so 103 by 30 becomes 97 by 25. The frame at
// hand is kept while its size, here 96 by 24, still fits.
void CPlayerCountry::SizeTooltipFrame(int width, int height) {
  const int w = width / 8 * 8 + 1;
  const int h = height / 8 * 8 + 1;
  if (tooltipFrame_ && tooltipFrame_->Width() == w / 8 * 8 && tooltipFrame_->Height() == h / 8 * 8) return;
  // A side below 24 also matches a frame that measures 24. Without this test such a small request
  // would build a new frame on each draw.
  if (tooltipFrame_ && tooltipFrame_->Width() == std::max(w, 24) / 8 * 8 &&
      tooltipFrame_->Height() == std::max(h, 24) / 8 * 8)
    return;
  CPoint at{0, 0};
  tooltipFrame_ = std::make_unique<CFramedWindow>();
  tooltipFrame_->Init(&at, w, h, 8);
}

// The pointers are copied out first, since the items are deleted here and the list must no longer
// hold them when that happens.
void CPlayerCountry::ClearTooltipList() {
  if (!tooltipList_) return;
  std::vector<Drawable*> items;
  for (Drawable* item : *tooltipList_) items.push_back(item);
  tooltipList_->RemoveAll();
  for (Drawable* item : items) delete item;
}

void CPlayerCountry::DrawTooltip() {
  // Stays empty unless a box is really drawn, so lastTooltip_ does not keep the place of a tooltip
  // that has gone.
  lastTooltip_ = {};
  if (!tooltipList_) return;
  CFont* font = FindFont(kTooltipFont);
  auto width = [&](const std::string& text) { return font ? font->GetTextWidth(text.c_str()) : 0; };
  ClearTooltipList();
  const bool lower = !lowerText_.empty() && LowerTextRested();
  if (upperText_.empty() && !lower) return;
  int mx = 0, my = 0;
  widget_input::MousePosition(mx, my);
  // The 23 is the same padding as in PlaceTooltip. This width is needed earlier, for the
  // separator, so the two calculations must stay in step.
  int w = std::min(width(upperText_) + 23, kTooltipMaxWidth);
  const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
  if (!upperText_.empty()) tooltipList_->AddTextColoured(upperText_.c_str(), white);
  if (lower) {
    w = std::min(std::max(w, width(lowerText_) + 23), kTooltipMaxWidth);
    // The line parts the two texts, so a lower text standing alone gets none. ClearTooltipList
    // later deletes the new item.
    if (!upperText_.empty())
      tooltipList_->Append(new CSeparatorLine(w - 23, 4, CGraphics::MakeColour(246, 237, 153)));
    tooltipList_->AddTextColoured(lowerText_.c_str(), white);
  }
  // Must come after the texts are added, because the content height depends on them. The -1 is not
  // used when there is no lower text.
  TooltipBox box = PlaceTooltip(mx, my, width(upperText_), lower ? width(lowerText_) : -1,
                                tooltipList_->GetContentHeight(), lower, CGraphics::GetScreenWidth(),
                                CGraphics::GetScreenHeight());
  SizeTooltipFrame(box.width, box.height);
  // The frame is drawn before the list, otherwise it would cover the text.
  if (tooltipFrame_) {
    tooltipFrame_->SetPosition(box.x, box.y);
    tooltipFrame_->Draw(0);
  }
  tooltipList_->SetPosition(box.x + 10, box.y + 5);
  tooltipList_->Draw(0);
  lastTooltip_ = box;
}

// ---- drawing ------------------------------------------------------------------------

const char* CPlayerCountry::SaveNoticeKey() const {
  if (autoSaveNotice) return "AUTOSAVE";
  if (quickLoadNotice) return "QUICKLOAD";
  if (quickSaveNotice) return "QUICKSAVE";
  if (g_GameSession && g_GameSession->pendingSave) return "NORMALSAVE";
  return nullptr;
}

void CPlayerCountry::DrawSaveNotice() {
  // The frame is taken out of the desktop and added again at each call, and its position is set
  // afresh. topBarFrame_ keeps ownership throughout.
  if (g_Desktop && topBarFrame_) {
    g_Desktop->RemoveWindow(topBarFrame_.get());
    g_Desktop->AddWindow(topBarFrame_.get());
    topBarFrame_->SetPosition(12, 4);
  }
  DrawPopupStrips();
  const char* key = SaveNoticeKey();
  // The key is taken first, then the flags are cleared, so each request shows for one draw. They
  // are cleared even when there is no back buffer to draw on.
  autoSaveNotice = quickLoadNotice = quickSaveNotice = false;
  if (!key || !g_BackBuffer) return;
  const bool running = g_GameClock && g_GameClock->IsCounting();
  if (CFont* font = FindFont(kNoticeFont))
    font->DrawCentredShadow(GetText(key), CGraphics::GetScreenWidth() / 2, running ? 40 : 56, g_BackBuffer, 0xFFFF);
}

void CPlayerCountry::DrawTopBar() {
  if (!g_BackBuffer) return;
  CFont* font = FindFont(kDateFont);
  const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
  const CDate today = GetCurrentDate();
  if (font) {
    // The clamp guards the month table. Month 2, CalendarDay 14 and year 1450 give the MARCH text
    // followed by "15, 1450".
    const int month = std::clamp<int>(today.month, 0, 11);
    char date[96];
    std::snprintf(date, sizeof date, "%s %d, %d", GetText(kMonthKeys[month]), today.CalendarDay() + 1,
                  static_cast<int>(today.year));
    const bool running = g_GameClock && g_GameClock->IsCounting();
    // The date turns grey while the clock is not counting.
    font->DrawCentredShadow(date, 400, kBarY, g_BackBuffer, running ? white : CGraphics::MakeColour(128, 128, 128));
    dateWidth_ = font->GetTextWidth(date);
  }
  for (std::size_t i = 0; i < barPictures_.size(); ++i) {
    if (!barPictures_[i]) continue;
    barPictures_[i]->SetPosition(kBarX[i], kBarY);
    barPictures_[i]->Draw(0);
  }
  // One picture serves all four estates: its frame and place are changed before each draw, with
  // the rating class as the frame number.
  if (attitudes_) {
    for (int estate = 0; estate < 4; ++estate) {
      attitudes_->SetFrame(GetRatingClass(EstateAttitude(estates, estate)));
      attitudes_->SetPosition(kAttitudeX[estate], kBarY);
      attitudes_->Draw(0);
    }
  }
  if (font) {
    // Pairs of x position and value. The casts drop any fraction, so 12.9 silver shows as 12.
    const int numbers[][2] = {{556, static_cast<int>(vp)}, {632, grain}, {714, static_cast<int>(treasury)}};
    for (const auto& number : numbers)
      font->DrawShadow(std::to_string(number[1]).c_str(), number[0], kBarY, g_BackBuffer, white);
  }
  if (InterfaceButton* pause = buttons_.GetButton(kPause)) {
    pause->SetPosition(kPauseButtonX, kPauseButtonY);
    pause->Draw(0);
  }
}

// The strips stand at 510 when neither log nor chat is shown. Otherwise they move above the panel:
// a panel height of 100 gives 394. With the chat open but no log object the result is 494.
int CPlayerCountry::CombatStripTop() const {
  constexpr int kAboveLog = 494;
  constexpr int kFoot = 510;
  const bool logShown = g_MessageLog != nullptr && g_MessageLog->visible;
  if (!logShown && chatPanel_ == nullptr) return kFoot;
  return kAboveLog - (g_MessageLog != nullptr ? g_MessageLog->PanelHeight() : 0);
}

void CPlayerCountry::DrawCombatStrips() {
  if (selection_.IsEmpty() || !combatStrip_) return;
  int x = 0;
  int y = CombatStripTop();
  const CUnit* first = *selection_.begin();
  // Only the first selected unit decides which combat is shown, and a field combat goes before a
  // held one.
  const Combat* combat = first->fieldCombat ? first->fieldCombat : first->heldCombat;
  if (combat) {
    CCombatSide* other = combat->GetAttackers();
    // The attackers are taken as the opponent unless this country has units among them; then it is
    // the defenders.
    if (other && CUnitList::ContainsCountry(*other->GetUnits(), this)) other = combat->GetDefenders();
    if (other) {
      CPicture* shield = ShieldOf(other->GetLeadingCountry());
      CUnitList* sideUnits = other->GetUnits();
      // A siege shows the fortress side, whichever side that is, so this strip can also be the
      // player's own fortress. If the attackers are not the fortress, the defenders are used.
      if (combat->IsSiege()) {
        CCombatSide* fortress = combat->GetAttackers() && combat->GetAttackers()->IsFortressSide()
                                    ? combat->GetAttackers()
                                    : combat->GetDefenders();
        if (fortress) combatStrip_->DrawSiegeSide(x, y, *fortress, ShieldOf(fortress->GetLeadingCountry()));
      } else if (sideUnits && CUnitList::HasLandUnit(*sideUnits)) {
        int troops[kTroopTypeCount] = {};
        CUnitList::SumTroops(*sideUnits, troops);
        combatStrip_->DrawArmySide(x, y, troops, shield);
      } else if (sideUnits) {
        int ships[kShipTypeCount] = {};
        CUnitList::SumShips(*sideUnits, ships);
        combatStrip_->DrawFleetSide(x, y, ships, shield, CUnitList::SumCargoLoad(*sideUnits));
      }
      // The own strip goes 90 pixels above the opponent's, for example at 420 over 510. Without an
      // opponent it takes the lower place itself.
      y -= 90;
    }
  }
  x = 0;
  CPicture* own = ShieldOf(this);
  // One land unit is enough to show the whole selection as an army; otherwise ships and their
  // cargo are summed.
  if (CUnitList::HasLandUnit(selection_)) {
    int troops[kTroopTypeCount] = {};
    CUnitList::SumTroops(selection_, troops);
    combatStrip_->DrawArmySide(x, y, troops, own);
  } else {
    int ships[kShipTypeCount] = {};
    CUnitList::SumShips(selection_, ships);
    combatStrip_->DrawFleetSide(x, y, ships, own, CUnitList::SumCargoLoad(selection_));
  }
}

void CPlayerCountry::PlaceMinimapButtons() {
  if (!g_MiniMap) return;
  const CPoint origin = g_MiniMap->GetOrigin();
  // Offsets are from the mini map's origin: (0, 400) puts the menu button at (80, 553). The quick
  // save and quick load buttons go to 10000, far off the screen, though OnButton still knows their
  // commands.
  const struct {
    int id, x, y;
  } places[] = {{kGameMenu, origin.x + 80, origin.y + 153}, {kZoomIn, origin.x + 6, origin.y + 153},
                {kZoomOut, origin.x + 42, origin.y + 153}, {kQuickSaveButton, 10000, 10000},
                {kQuickLoadButton, 10000, 10000}};
  for (const auto& place : places) {
    if (InterfaceButton* button = buttons_.GetButton(place.id)) button->SetPosition(place.x, place.y);
  }
}

// ---- commands -----------------------------------------------------------------------

void CPlayerCountry::QuickSave() {
  if (game::IsMultiplayer()) return;
  quickSaveNotice = true;
  if (!g_GameSession) return;
  g_GameSession->SetFileName(kQuickSaveFile);
  g_GameSession->pendingSave = true;
}

void CPlayerCountry::QuickLoad() {
  if (game::IsMultiplayer()) return;
  quickLoadNotice = true;
  // pendingLoad is set only when the file exists, so the session is not asked to load a missing
  // one.
  if (!g_GameSession || !platform::DataFileExists(kQuickSaveFile)) return;
  g_GameSession->SetFileName(kQuickSaveFile);
  g_GameSession->pendingLoad = true;
}

// The clock is not touched here; the request goes out as a network event carrying the local
// player's index. Both the button and the Pause key use this path.
void CPlayerCountry::PostPause() {
  auto* pause = new CKVEvent_PAUSE(_CKVEVT_PAUSE_, g_SystemId);
  pause->Set(CKVEvent_PAUSE::kPlayer, receivers::LocalPlayerIndex());
  PostNetworkEvent(pause);
}

void CPlayerCountry::OnButton(int id) {
  switch (id) {
    case kLocateArmies:
    case kLocateNavies:
      if (CMapDots* dots = GetMapDots()) {
        dots->SetMode(id == kLocateArmies ? CMapDots::kArmies : CMapDots::kFleets);
        dots->ScheduleReset();
      }
      break;
    case kZoomIn:
      ZoomIn();
      // The zoom buttons are brought up to date after the zoom has changed, not before.
      UpdateZoomButtons();
      break;
    case kZoomOut:
      ZoomOut();
      UpdateZoomButtons();
      break;
    case kGameMenu:
      OpenGameMenu();
      break;
    case kQuickSaveButton:
      QuickSave();
      break;
    case kQuickLoadButton:
      QuickLoad();
      break;
    // Listed without an action so that they do not fall through to the message box of the default
    // branch.
    case kSelectAll:
    case kReorganise:
      break;
    case kPause:
      PostPause();
      break;
    default:
      // No pointer is kept, so nothing here can reach the box later; its lifetime is given at
      // creation.
      new CMessageBox(kNotThereYet, kNotThereYetLifetime);
      break;
  }
}

// At most one such dialog is open at a time. The serial is kept instead of a pointer, so a dialog
// that has since been closed is simply not found and a new one may open.
void CPlayerCountry::OpenGameInfo() {
  // The dialog lives in the desktop's window layer.
  if (g_Desktop == nullptr || FindWindowBySerial(gameInfoSerial_) != nullptr) return;
  auto* dialog = new CTextKeyDialog(GetCountryId());
  dialog->SetText("STANDARDGAME_INFO");
  dialog->AddCloseButton();
  gameInfoSerial_ = dialog->Serial();
}

int CPlayerCountry::OnKey(CKVEvent* event) {
  const int key = widget_input::EventKey(*event);
  // Unit commands get the key first. Digits count as handled whatever OnUnitKey returns, while for
  // other keys a non-zero result is passed on and stops the search here.
  const int unit = OnUnitKey(event);
  if (key >= '0' && key <= '9') return 3;
  if (unit) return unit;
  switch (key) {
    case keycode::kShiftF12:
      OpenChatPanel();
      return 3;
    case keycode::kPause:
      PostPause();
      return 3;
    case keycode::F(1):
      OpenGameInfo();
      return 3;
    case keycode::kF11:
      CGraphics::SaveScreenshot();
      return 3;
    default:
      // Zero tells the caller that the key was not used.
      return 0;
  }
}
