/*
 * Lays out one province's missing buildings as a column of buttons and turns a click into a
 * request to the player's country. Rebuild measures from the top down, title, picture, building
 * buttons, close button, because Init takes the finished height; the image is fetched and painted
 * only after that. The button id ties the parts together: it is the building kind plus one, and
 * the click, disabled and rollover methods turn it back through KindOf. The last two both rest on
 * CheckBuildInProvince, so the greying and its explanation agree.
 */
#include "interface/windows/build_window.h"

#include <vector>

#include "core/text_database.h"
#include "media/image.h"
#include "media/picture.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "world/country/country.h"
#include "world/map/province.h"

namespace {

constexpr int kTitleSection = 1;
constexpr int kTitleY = 16;

constexpr const char* kLabels[kBuildingKindCount] = {"BWB_CHURCH", "BWB_CASTLE",  "BWB_MARKET",
                                                     "BWB_FARM",   "BWB_TOWN",    "BWB_BARRACK",
                                                     "BWB_FORT",   "BWB_HARBOUR"};
constexpr const char* kRollovers[kBuildingKindCount] = {"RO_CHURCH", "RO_CASTLE",  "RO_MARKET",
                                                        "RO_FARM",   "RO_TOWN",    "RO_BARRACK",
                                                        "RO_FORT",   "RO_HARBOUR"};

// Empties the list and deletes its items (the list's own emptying only unlinks them).
void ClearList(CScrollList& list) {
  // The pointers are copied out first, so no item is deleted while it is still linked in the list.
  std::vector<Drawable*> items;
  for (Drawable* item : list) items.push_back(item);
  list.RemoveAll();
  for (Drawable* item : items) delete item;
}

// The building kind of a button; -1 for the close button and unknown ids.
int KindOf(int id) { return id >= 1 && id <= kBuildingKindCount ? id - 1 : -1; }

}  // namespace

CBuildWindow::CBuildWindow(int province)
    : CButtonWindow(true, g_PlayerCountry ? g_PlayerCountry->GetCountryId() : 0), province_(province) {}

void CBuildWindow::Rebuild() {
  // Without a province the title is empty and the loop below adds nothing, which leaves a window
  // with just the close button.
  const CProvince* province = GetMapProvince(province_);
  for (int i = 0; i < kSectionCount; ++i) ClearList(*Section(i));
  for (CElement* button : Buttons()) delete button;
  Buttons().RemoveAll();

  CScrollList& title = *Section(kTitleSection);
  title.AddText(province ? province->town.c_str() : "");
  title.SetPosition((kWidth - title.GetWidth()) / 2, kTitleY);
  // The 21 is the title's own top of 16 plus a gap of 5.
  const int pictureY = title.Count() * SectionLineHeight(kTitleSection) + 21;
  SetPicture(kPicture);
  CPicture picture(kPicture);
  int cursor = pictureY + picture.GetHeight() + 32;

  // One button for each kind the province lacks; the harbour only on a coast with its sea.
  for (int kind = 0; kind < kBuildingKindCount && province; ++kind) {
    if (province->GetBuildingLevel(kind) != 0) continue;
    if (kind == kBuildingHarbour && province->harbourValue == 0) continue;
    // The id comes from the kind, not from the place in the column, so skipped kinds do not shift
    // the ids of those after them.
    auto* button = new CTextButton(GetText(kLabels[kind]), kind + 1, -(kWidth / 2), cursor, kButtonWidth, nullptr);
    AddButton(button);
    cursor += button->GetHeight() + 4;
  }
  const int closeY = cursor + 16;
  auto* close = new CTextButton(GetText("UWB_NO"), kCloseButton, -(kWidth / 2), closeY, kButtonWidth, nullptr);
  AddButton(close);

  // Rounds the height to a multiple of 16 with at least 20 below the close button: a button ending
  // at 420 gives 439 / 16 * 16 + 16 = 448.
  Init(nullptr, kWidth, (closeY + close->GetHeight() + 19) / 16 * 16 + 16, 16);
  CSurface* image = Image();
  for (int i = 0; i < kSectionCount; ++i) Section(i)->SetSurface(image);
  for (CElement* element : Buttons()) static_cast<CTextButton*>(element)->SetTarget(image);
  if (image) {
    picture.SetTarget(image);
    picture.SetClipRect(0, 0, image->Width(), image->Height());
    picture.SetPosition(kWidth / 2 - picture.GetWidth() / 2, pictureY);
    picture.Draw(0);
  }
  DrawShields(Owner());
  title.Draw(0);
}

int CBuildWindow::OnButton(int id) {
  if (id == kCloseButton) return 1;
  const int kind = KindOf(id);
  if (kind < 0) return 0;
  if (g_PlayerCountry) g_PlayerCountry->RequestStartImprovement(province_, kind);
  return 1;
}

bool CBuildWindow::IsButtonDisabled(int id) {
  const int kind = KindOf(id);
  if (kind < 0) return false;
  // A check result of 0 means the building may be started; any other code disables the button.
  return !g_PlayerCountry || g_PlayerCountry->CheckBuildInProvince(province_, kind) != 0;
}

const char* CBuildWindow::DisabledKey(int code) {
  if (code == 16) return "DIS2_RO_BUILDING";
  if (code == 18) return "DIS3_RO_BUILDING";
  return "DIS_RO_BUILDING";
}

const char* CBuildWindow::GetButtonRollover(int id) {
  const int kind = KindOf(id);
  if (kind < 0) return nullptr;
  if (!IsButtonDisabled(id)) return GetText(kRollovers[kind]);
  // Without a player country the code is 15, which DisabledKey maps to its general text.
  const int code = g_PlayerCountry ? g_PlayerCountry->CheckBuildInProvince(province_, kind) : 15;
  return GetText(DisabledKey(code));
}
