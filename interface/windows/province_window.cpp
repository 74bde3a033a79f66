/*
 * Builds and runs the info window of one building, driven by a table with one row per building
 * kind. Rebuild reads the province, places title, texts, buttons and lamps from the top down, and
 * only then creates a frame tall enough to draw them in. Clicks, the disabled state and the
 * rollovers all sort a button id with TroopTypeOf and ShipTypeOf, and all work on the same
 * one-batch counts, so what is greyed out matches what would be requested. The constructor only
 * stores its arguments, so Rebuild has to run before there is anything to show.
 */
#include "interface/windows/province_window.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/object_id.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "media/progress_bar.h"
#include "media/sound.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "world/country/country.h"
#include "world/map/province.h"

namespace {

constexpr const char* kPlainFont = "gfx\\fonts\\garamond14.bmp";
constexpr int kTitleSection = 1;
constexpr int kLevelSection = 2;
constexpr int kInfoSection = 3;
constexpr int kSecondInfoSection = 4;
constexpr int kTitleY = 16;
// The information texts placed right of the close-up start here.
constexpr int kRightColumn = 144;

// What each building kind shows and offers.
struct KindLayout {
  // The title and closeUp strings are used as formats, so a new row must keep their placeholders:
  // the town's name in the first, the level class as %d in the second.
  const char* title;       // a format with the town's name
  const char* improve;     // button 0's label
  const char* goodAction;  // buttons 7 and 8, null where the kind has none
  const char* badAction;
  const char* closeUp;     // with the level class
  // The enabled rollovers of buttons 0, 7 and 8.
  std::array<const char*, 3> rollovers;
  // Buttons 0 and 1 are not listed here, since Rebuild adds them for every kind.
  std::array<int, 4> buttons;  // the kind's buttons in order, -1 ending the list
};

constexpr int kNone = -1;
// The row number is the building kind, so the rows must follow the order of the kinds. The
// fortress row starts with -1 and so gets no buttons of its own.
constexpr KindLayout kKinds[kBuildingKindCount] = {
    {"UWB_CHURCH", "UWB_INVCHURCH", "UWB_CHURCHGOOD", "UWB_CHURCHBAD",
     "gfx\\interface\\infopics\\closeup_church_L%d.bmp",
     {"CHURCH_BUTTON_ROLL1", "CHURCH_BUTTON_ROLL2", "CHURCH_BUTTON_ROLL3"}, {7, 8, kNone, kNone}},
    {"UWB_CASTLE", "UWB_INVCASTLE", "UWB_CASTLEGOOD", "UWB_CASTLEBAD",
     "gfx\\interface\\infopics\\closeup_castle_L%d.bmp",
     {"KNIGHT_BUTTON_ROLL1", "KNIGHT_BUTTON_ROLL2", "KNIGHT_BUTTON_ROLL3"}, {7, 8, 5, 4}},
    {"UWB_MARKET", "UWB_INVMARKET", "UWB_MARKETGOOD", "UWB_MARKETBAD",
     "gfx\\interface\\infopics\\closeup_market_L%d.bmp",
     {"MARKET_BUTTON_ROLL1", "MARKET_BUTTON_ROLL2", "MARKET_BUTTON_ROLL3"}, {7, 8, kNone, kNone}},
    {"UWB_FARM", "UWB_INVFARM", "UWB_FARMGOOD", "UWB_FARMBAD",
     "gfx\\interface\\infopics\\closeup_farm_L%d.bmp",
     {"FARM_BUTTON_ROLL1", "FARM_BUTTON_ROLL2", "FARM_BUTTON_ROLL3"}, {7, 8, kNone, kNone}},
    {"UWB_TOWN", "UWB_INVTOWN", "UWB_TOWNGOOD", "UWB_TOWNBAD",
     "gfx\\interface\\infopics\\closeup_city_L%d.bmp",
     {"CITY_BUTTON_ROLL1", "CITY_BUTTON_ROLL2", "CITY_BUTTON_ROLL3"}, {7, 8, kNone, kNone}},
    {"UWB_BARRACK", "UWB_INVBARR", nullptr, nullptr,
     "gfx\\interface\\infopics\\closeup_barracks_L%d.bmp",
     {"BARRACK_BUTTON_ROLL1", "BARRACK_BUTTON_ROLL2", "BARRACK_BUTTON_ROLL3"}, {2, 6, 3, kNone}},
    {"UWB_FORT", "UWB_INVFORT", nullptr, nullptr,
     "gfx\\interface\\infopics\\closeup_fortress_L%d.bmp",
     {"FORT_BUTTON_ROLL1", "FORT_BUTTON_ROLL2", "FORT_BUTTON_ROLL3"}, {kNone, kNone, kNone, kNone}},
    {"UWB_HARBOUR", "UWB_INVPORT", nullptr, nullptr,
     "gfx\\interface\\infopics\\closeup_harbour_L%d.bmp",
     {"HARBOR_BUTTON_ROLL1", "HARBOR_BUTTON_ROLL2", "HARBOR_BUTTON_ROLL3"}, {10, 11, 12, kNone}},
};

// Labels and enabled rollovers of the recruit buttons (2 to 6) and ship buttons (10 to 12).
constexpr const char* kTroopLabels[] = {"UWB_SPJUT", "UWB_SWORD", "UWB_HORSE", "UWB_KNIGHT", "UWB_CBW"};
// Indexed by troop type, not by button id; the numbers inside the keys follow neither.
constexpr const char* kTroopRollovers[] = {"BARRACK_BUTTON_ROLL2", "BARRACK_BUTTON_ROLL4",
                                           "KNIGHT_BUTTON_ROLL5", "KNIGHT_BUTTON_ROLL4",
                                           "BARRACK_BUTTON_ROLL3"};
constexpr const char* kShipLabels[] = {"UWB_LEDUNG", "UWB_KOGG", "UWB_KRAVELL"};
constexpr const char* kShipRollovers[] = {"HARBOR_BUTTON_ROLL2", "HARBOR_BUTTON_ROLL3",
                                          "HARBOR_BUTTON_ROLL4"};

// Empties the list and deletes its items (the list's own emptying only unlinks them).
void ClearList(CScrollList& list) {
  // The pointers are copied first because RemoveAll unlinks the items, after which the list can no
  // longer be walked to delete them.
  std::vector<Drawable*> items;
  for (Drawable* item : list) items.push_back(item);
  list.RemoveAll();
  for (Drawable* item : items) delete item;
}

// Guards each use of a kind as a table index.
bool IsKind(int kind) { return kind >= 0 && kind < kBuildingKindCount; }

const char* Text(const char* key) { return key != nullptr ? GetText(key) : ""; }

// One batch of the type in its place, nothing elsewhere.
std::array<int, kTroopTypeCount> TroopBatch(int type) {
  // The other types must be zero, as the array stands for a whole army. If the divisor of type 1
  // were 100, the result would be 0, 100, 0, 0, 0. The type must be valid: callers test for -1
  // first, since it would index far outside the array.
  std::array<int, kTroopTypeCount> counts{};
  counts[static_cast<std::size_t>(type)] = CCountry::GetTroopCostDivisor(type);
  return counts;
}
std::array<int, kShipTypeCount> ShipBatch(int type) {
  // Same scheme as TroopBatch, with the same need for a valid type.
  std::array<int, kShipTypeCount> counts{};
  counts[static_cast<std::size_t>(type)] = CCountry::GetShipCostDivisor(type);
  return counts;
}

void PlayShowSound(int kind) {
  if (!g_Sound) return;
  switch (kind) {
    case kBuildingChurch: g_Sound->PlayOneOf2(20, 21); break;
    case kBuildingCastle: g_Sound->PlayEffect(29); break;
    case kBuildingMarket: g_Sound->PlayOneOf2(22, 23); break;
    case kBuildingFarm: g_Sound->PlayEffect(17); break;
    case kBuildingTown: g_Sound->PlayEffect(24); break;
    case kBuildingBarrack: g_Sound->PlayEffect(30); break;
    case kBuildingFortress: g_Sound->PlayEffect(28); break;
    case kBuildingHarbour: g_Sound->PlayOneOf2(18, 19); break;
    default: break;
  }
}

// The fortress's text by its level.
const char* FortressInfoKey(int level) {
  // Levels 1 to 4, 5 to 9 and 10 each have a text. Anything else, level 0 included, gets the last
  // one.
  if (level >= 1 && level <= 4) return "UWB_FORTINFO1";
  if (level >= 5 && level <= 9) return "UWB_FORTINFO2";
  if (level == 10) return "UWB_FORTINFO3";
  return "UWB_FORTINFO0";
}

std::string FormatKey(const char* key, std::initializer_list<FormatArg> args) {
  return FormatText(GetText(key), args);
}

}  // namespace

CProvinceWindow::CProvinceWindow(int kind, int province)
    : CButtonWindow(true, g_PlayerCountry ? g_PlayerCountry->GetCountryId() : 0),
      kind_(kind),
      province_(province) {}

// The result -1 also serves as the test for "not a recruit button" in the handlers below, so a new
// recruit id must be added here to be recognised.
int CProvinceWindow::TroopTypeOf(int id) {
  switch (id) {
    case kSpearButton: return kTroopSpear;
    case kSwordButton: return kTroopSword;
    case kHorseButton: return kTroopHorse;
    case kKnightButton: return kTroopKnight;
    case kCrossbowButton: return kTroopCrossbow;
    default: return -1;
  }
}

int CProvinceWindow::ShipTypeOf(int id) {
  switch (id) {
    case kKravellButton: return kShipKravell;
    case kKorrButton: return kShipKorr;
    case kLedungButton: return kShipLedung;
    default: return -1;
  }
}

void CProvinceWindow::Rebuild() {
  const CProvince* province = GetMapProvince(province_);
  // An unknown kind is laid out as a church so that the table lookup stays in range. The stored
  // kind_ is not changed, so rollovers still see it as unknown.
  const int kind = IsKind(kind_) ? kind_ : kBuildingChurch;
  const KindLayout& layout = kKinds[kind];
  const int level = province ? province->GetBuildingLevel(kind) : 0;

  // Rebuild may run again on the same window, so the items and buttons of the last layout are
  // deleted before new ones are made.
  for (int i = 0; i < kSectionCount; ++i) ClearList(*Section(i));
  for (CElement* button : Buttons()) delete button;
  Buttons().RemoveAll();

  // The title, and the rows the rest hangs from.
  CScrollList& title = *Section(kTitleSection);
  // The title comes first because all rows below depend on how many lines it takes up.
  title.AddText(FormatKey(layout.title, {FormatArg::Str(province ? province->town : "")}).c_str());
  const int titleHeight = title.Count() * SectionLineHeight(kTitleSection);
  // With a title 20 high, the close-up starts at 57, its area ends 128 lower at 185, and the next
  // free row is 201.
  const int infoY = titleHeight + 37;
  const int pictureBottom = titleHeight + 165;
  int cursor = titleHeight + 181;

  char closeUp[96];
  std::snprintf(closeUp, sizeof closeUp, layout.closeUp, BuildingSpriteLevel(level));
  SetPicture(closeUp);

  // The information texts: right of the close-up, or centred below it.
  CFont* plain = FindFont(kPlainFont);
  // Returns the row below the last line, so that a second text can be hung under the first. It
  // does not move the cursor, because the text stands beside the picture.
  auto placeRight = [&](int section, const std::string& text, int y) {
    CScrollList& list = *Section(section);
    if (plain) list.font = plain;
    list.centred = false;
    list.AddText(text.c_str());
    list.SetPosition(kRightColumn, y);
    return y + list.Count() * SectionLineHeight(section);
  };
  // Unlike placeRight this moves the shared cursor, which pushes the buttons down. The returned
  // bottom leaves out the gap that the cursor includes.
  auto placeCentred = [&](int section, const std::string& text) {
    CScrollList& list = *Section(section);
    list.AddText(text.c_str());
    list.SetPosition((kWidth - list.GetWidth()) / 2, cursor);
    const int top = cursor;
    cursor += list.Count() * SectionLineHeight(section) + kSectionGap;
    return top + list.Count() * SectionLineHeight(section);
  };
  // Reset on each layout, so a kind without an information text reports 0 for both.
  infoY_ = infoBottom_ = 0;
  if (province) {
    switch (kind) {
      case kBuildingMarket:
        infoY_ = infoY;
        infoBottom_ = placeRight(kInfoSection, FormatKey("UWB_MARKETINFO",
                                 {FormatArg::Int(static_cast<int>(province->GetTradeIncome()))}), infoY);
        break;
      case kBuildingFarm:
        infoY_ = cursor;
        infoBottom_ = placeCentred(kInfoSection, FormatKey("UWB_FARMINFO",
                                   {FormatArg::Int(province->GetGrainProduction())}));
        break;
      case kBuildingTown: {
        infoY_ = infoY;
        // The number shown is the level times 100, so level 3 reads 300. The second text starts 9
        // below the end of the first.
        const int first = placeRight(kInfoSection, FormatKey("UWB_TOWNINFO1",
                                     {FormatArg::Int(province->GetBuildingLevel(kBuildingTown) * 100)}), infoY);
        infoBottom_ = placeRight(kSecondInfoSection, FormatKey("UWB_TOWNINFO2",
                                 {FormatArg::Int(static_cast<int>(province->GetTaxIncome()))}), first + 9);
        break;
      }
      case kBuildingFortress:
        infoY_ = cursor;
        infoBottom_ = placeCentred(kInfoSection, GetText(FortressInfoKey(level)));
        break;
      default:
        break;
    }
  }

  // The kind's buttons, then button 0 beside the close-up, then the close button.
  int last = cursor;
  int y = cursor + 16;
  for (int id : layout.buttons) {
    if (id == kNone) break;
    // Ship labels are the final fallback and are not checked: an id that is neither a good or bad
    // action, a recruit button nor a ship button would index the table with -1.
    const char* label = id == kGoodButton  ? layout.goodAction
                        : id == kBadButton ? layout.badAction
                        : TroopTypeOf(id) >= 0 ? kTroopLabels[TroopTypeOf(id)]
                                               : kShipLabels[ShipTypeOf(id)];
    AddButton(new CTextButton(Text(label), id, -(kWidth / 2), y, kKindButtonWidth, nullptr));
    last = y;
    // With the cursor at 201, four buttons stand at 217, 241, 265 and 289, and the close button
    // follows at 333.
    y += 24;
  }
  // The button shares its left edge and its width of 144 with the lamps above it.
  AddButton(new CTextButton(Text(layout.improve), kImproveButton, kRightColumn, pictureBottom - 20,
                            kWidth - 176, nullptr));
  auto* close = new CTextButton(GetText("UWB_NO"), kCloseButton, -(kWidth / 2), last + 44,
                                kKindButtonWidth, nullptr);
  AddButton(close);

  // The lamps and the level label above button 0.
  COnOffRow lamps(kWidth - 176, kLamps);
  // The level is clamped because there are only ten lamps to light.
  lamps.lit = std::clamp(level, 0, kLamps);
  const int lampHeight = lamps.Picture()->GetHeight();
  lamps.x = kRightColumn;
  // Stacked upwards from the picture's bottom: the lamps end 28 above it, 8 over button 0, and the
  // level label ends 4 above the lamps.
  lamps.y = pictureBottom - lampHeight - 28;
  lampsY_ = lamps.y;
  CScrollList& label = *Section(kLevelSection);
  // The section keeps its own font if the plain one can't be found; the colour is set either way.
  SetSectionFont(kLevelSection, plain ? plain : label.font, CGraphics::MakeColour(246, 237, 153));
  label.centred = false;
  label.AddText(GetText("UWB_LEVEL"));
  label.SetPosition(kRightColumn, pictureBottom - SectionLineHeight(kLevelSection) - lampHeight - 32);
  title.SetPosition((kWidth - title.GetWidth()) / 2, kTitleY);

  // The frame, then everything drawn into it.
  const int closeY = last + 44;
  // The height depends on the close button, so Init has to wait until the layout is done. A close
  // button at 333 gives 368, and the rounding adds another 16 for 384.
  Init(nullptr, kWidth, (closeY + 35) / 16 * 16 + 16, 16);
  CSurface* image = Image();
  for (int i = 0; i < kSectionCount; ++i) Section(i)->SetSurface(image);
  // The cast is unchecked and holds because every button added above is a CTextButton. Another
  // element type in this list would need a different approach.
  for (CElement* element : Buttons()) static_cast<CTextButton*>(element)->SetTarget(image);
  if (image) {
    // The close-up and lamps need a real image, because its size sets their clip area.
    CPicture picture(closeUp);
    picture.SetTarget(image);
    picture.SetClipRect(0, 0, image->Width(), image->Height());
    picture.SetPosition(32, infoY);
    picture.Draw(0);
    lamps.Picture()->SetClipRect(0, 0, image->Width(), image->Height());
    lamps.Draw(image);
  }
  // The sections are drawn after the close-up and the lamps, so text stays on top where they meet.
  for (int i : {kTitleSection, kLevelSection, kInfoSection, kSecondInfoSection}) Section(i)->Draw(0);
  PlayShowSound(kind);
}

// Without a player's country a known button posts nothing but still answers 1, so the window
// closes all the same. The close button needs no action beyond that answer.
int CProvinceWindow::OnButton(int id) {
  CCountry* player = g_PlayerCountry;
  const int troop = TroopTypeOf(id);
  const int ship = ShipTypeOf(id);
  if (id == kImproveButton) {
    if (player) player->RequestStartImprovement(province_, kind_);
  } else if (id == kCloseButton) {
  } else if (troop >= 0) {
    // Asks for exactly the batch that IsButtonDisabled tested, under an object id drawn here for
    // the new army.
    if (player) player->RequestBuildArmy(NewObjectId(), province_, TroopBatch(troop).data(), g_NullId);
  } else if (id == kGoodButton || id == kBadButton) {
    if (player) player->RequestBoostInvestment(province_, kind_, id == kGoodButton);
  } else if (ship >= 0) {
    if (player) player->RequestBuildFleet(NewObjectId(), province_, ShipBatch(ship).data(), g_NullId);
  } else {
    // Ids without a button, such as 9, are not handled and leave the window open.
    return 0;
  }
  return 1;
}

bool CProvinceWindow::IsButtonDisabled(int id) {
  const CCountry* player = g_PlayerCountry;
  const int troop = TroopTypeOf(id);
  const int ship = ShipTypeOf(id);
  // The check answers 0 when building is allowed; any other code is the reason that
  // GetButtonRollover turns into a text.
  if (id == kImproveButton) return !player || player->CheckBuildInProvince(province_, kind_) != 0;
  if (troop >= 0) return !player || !player->CanRaiseArmyIn(province_, TroopBatch(troop).data());
  if (id == kGoodButton || id == kBadButton) return !player || !player->IsImprovementReady(province_, kind_);
  if (ship >= 0) return !player || !player->CanRaiseFleetIn(province_, ShipBatch(ship).data());
  // Reached by the close button, which therefore works even without a player's country.
  return false;
}

// Some codes have a text only for certain kinds; the other pairs give null, which Text turns into
// an empty rollover.
const char* CProvinceWindow::DisabledImprovementKey(int kind, int code) {
  switch (code) {
    case 7:
    case 8:
      if (kind == kBuildingCastle) return "DIS1_KNIGHT_BUTTON_ROLL1";
      if (kind == kBuildingBarrack) return "DIS1_BARRACK_BUTTON_ROLL1";
      if (kind == kBuildingHarbour) return "DIS1_HARBOR_BUTTON_ROLL1";
      return nullptr;
    case 12:
      return kind == kBuildingFortress ? "DIS1_FORT_BUTTON_ROLL1" : nullptr;
    case 14:
      return kind == kBuildingFortress ? "DIS2_FORT_BUTTON_ROLL1" : nullptr;
    case 16:
      return IsKind(kind) ? "DIS_UNDER_SIEGE" : nullptr;
    case 17: {
      // In the order of the building kinds, like kKinds.
      static constexpr const char* kUnderWay[kBuildingKindCount] = {
          "DIS_CHURCH_BUTTON_ROLL1",  "DIS2_KNIGHT_BUTTON_ROLL1", "DIS_CITY_BUTTON_ROLL1",
          "DIS_FARM_BUTTON_ROLL1",    "DIS_CITY_BUTTON_ROLL1",    "DIS2_BARRACK_BUTTON_ROLL1",
          "DIS3_FORT_BUTTON_ROLL1",   "DIS2_HARBOR_BUTTON_ROLL1"};
      return IsKind(kind) ? kUnderWay[kind] : nullptr;
    }
    case 18:
      return IsKind(kind) ? "DIS_NO_MONEY" : nullptr;
    case 19:
      return IsKind(kind) ? "DIS_BUTTON_LVL10" : nullptr;
    default:
      return nullptr;
  }
}

// A reason particular to the troop type wins over money: a knight that is forbidden gets that text
// even when the batch is also too dear. Codes not matched for the type, and every code for
// spearmen, fall through to the last line, where only affordability decides.
const char* CProvinceWindow::DisabledTroopKey(int type, int code, bool affordable) {
  if (type == kTroopSword && code == kRaiseNeedsFarmOrMarket) return "DIS_BARRACK_BUTTON_ROLL4";
  if (type == kTroopKnight) {
    if (code == kRaiseTroopForbidden) return "DIS2_KNIGHT_BUTTON_ROLL4";
    if (code == kRaiseKnightsTooEarly) return "DIS3_KNIGHT_BUTTON_ROLL4";
    if (code == kRaiseKnightNeedsCastle) return "DIS1_KNIGHT_BUTTON_ROLL4";
  }
  if (type == kTroopCrossbow) {
    if (code == kRaiseTroopForbidden) return "DIS2_BARRACK_BUTTON_ROLL3";
    if (code == kRaiseCrossbowNeedsMarket) return "DIS1_BARRACK_BUTTON_ROLL3";
  }
  return affordable ? "DIS4_BARRACK_BUTTON_ROLL_CANT_RECRUITE" : "DIS3_BARRACK_BUTTON_ROLL_CANT_AFFORD";
}

// Works like DisabledTroopKey. Either church code is accepted for both ship types, and the type
// alone picks the text.
const char* CProvinceWindow::DisabledShipKey(int type, int code, bool affordable) {
  if (type == kShipKravell) {
    if (code == kRaiseKravellNeedsHarbour) return "DIS2_HARBOR_BUTTON_ROLL4";
    if (code == kRaiseKorrNeedsChurch || code == kRaiseKravellNeedsChurch) return "DIS_HARBOR_BUTTON_ROLL4";
  }
  if (type == kShipKorr) {
    if (code == kRaiseKorrNeedsHarbour) return "DIS2_HARBOR_BUTTON_ROLL3";
    if (code == kRaiseKorrNeedsChurch || code == kRaiseKravellNeedsChurch) return "DIS_HARBOR_BUTTON_ROLL3";
  }
  return affordable ? "DIS4_HARBOR_BUTTON_ROLL_CANT_BUILD_NOW" : "DIS3_HARBOR_BUTTON_ROLL_CANT_AFFORD_BOAT";
}

const char* CProvinceWindow::GetButtonRollover(int id) {
  const CCountry* player = g_PlayerCountry;
  const KindLayout* layout = IsKind(kind_) ? &kKinds[kind_] : nullptr;
  const bool disabled = IsButtonDisabled(id);
  // Entry 0 belongs to the improve button, 1 to the good action and 2 to the bad one.
  auto rollKey = [&](int n) { return layout ? GetText(layout->rollovers[n]) : ""; };
  if (id == kCloseButton) return nullptr;
  if (id == kImproveButton) {
    if (!layout) return "";
    if (!disabled) return rollKey(0);
    // The player's own check, the one that disabled the button.
    const int code = player ? player->CheckBuildInProvince(province_, kind_) : 15;
    return Text(DisabledImprovementKey(kind_, code));
  }
  if (id == kGoodButton || id == kBadButton) {
    if (disabled) return GetText("DIS_BUTTON_ONCE_PER_YEAR");
    return rollKey(id == kGoodButton ? 1 : 2);
  }
  if (const int troop = TroopTypeOf(id); troop >= 0) {
    if (!disabled) return GetText(kTroopRollovers[troop]);
    if (!player) return "";
    // The type check gives the specific reason. Affordability is asked separately, for the same
    // single batch, to choose between the two general texts.
    const int code = player->CheckTroopType(troop, province_);
    return GetText(DisabledTroopKey(troop, code, player->CanAffordTroops(TroopBatch(troop).data())));
  }
  if (const int ship = ShipTypeOf(id); ship >= 0) {
    if (!disabled) return GetText(kShipRollovers[ship]);
    if (!player) return "";
    const int code = player->CheckShipType(ship, province_);
    return GetText(DisabledShipKey(ship, code, player->CanAffordShips(ShipBatch(ship).data())));
  }
  // Ids that belong to no button get an empty text, while the close button's null was returned
  // earlier.
  return "";
}
