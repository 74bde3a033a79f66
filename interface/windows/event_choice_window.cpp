/*
 * Lays out a scripted event for the local player and turns the effects of its actions into
 * readable text. Registration installs a callback that creates the window and calls Rebuild at
 * once, since the constructor only stores the event and holds the clock. Rebuild measures
 * everything first, then creates the frame and draws into it. Button ids equal action numbers, and
 * the click, the rollover and the text lookup all rely on that. The effect text of an action is
 * put together command by command, and a command that can't be described adds nothing.
 */
#include "interface/windows/event_choice_window.h"

#include <cstdio>

#include "core/game_clock.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "media/picture.h"
#include "media/sound.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/country/tags.h"
#include "world/events/game_event.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/session/game_mode.h"

namespace {

constexpr int kActionIds = 4;
// These tables are indexed by the command's which value, so their order is part of the event
// data's meaning.
constexpr const char* kBuildings[] = {"EWB_CHURCH", "EWB_CASTLE", "EWB_MARKET", "EWB_FARM",
                                      "EWB_TOWN",   "EWB_BARRACK", "EWB_FORT",  "EWB_HARBOUR"};
constexpr const char* kEstates[] = {"EWB_NOBLE", "EWB_PRIEST", "EWB_BURGER", "EWB_PEASANT"};
constexpr const char* kTroops[] = {"EWB_SPEAR", "EWB_SWORD", "EWB_HORSE", "EWB_KNIGHT", "EWB_CROSSBOW"};
constexpr const char* kShips[] = {"EWB_LEDUNG", "EWB_KOGG", "EWB_KRAVELL"};

// The name of a table entry; null when the index lies outside the table.
template <std::size_t N>
const char* Named(const char* const (&table)[N], int index) {
  // The negative test comes before the cast, because -1 turned into size_t would be a huge number.
  return index >= 0 && static_cast<std::size_t>(index) < N ? GetText(table[index]) : nullptr;
}

const char* ProvinceName(int id) {
  const CProvince* province = IsMapProvinceId(id) ? GetProvince(id) : nullptr;
  return province ? province->GetName() : nullptr;
}

const char* Sign(int value) { return value > 0 ? "+" : ""; }

std::string Format(const char* key, std::initializer_list<FormatArg> args) {
  return FormatText(GetText(key), args);
}

// Name, sign, value.
std::string NamedChange(const char* key, const char* name, int value) {
  // A null name means the target could not be resolved, so the whole sentence is dropped instead
  // of printed with a gap.
  if (!name) return {};
  return Format(key, {FormatArg::Str(name), FormatArg::Str(Sign(value)), FormatArg::Int(value)});
}

}  // namespace

// The meaning of which depends on the command type: a building, an estate, a country, a troop or a
// ship. Types without a case, such as 5 or 10, give an empty text.
std::string EventCommandText(const CGameEvent& event, int action, int index, const CEventCommand& command) {
  const int value = command.value;
  const int which = command.which;
  const CProvince* home = event.GetProvince();
  // Without a home province the sentences that name it are still built, with an empty name.
  const char* homeName = home ? home->GetName() : "";
  switch (command.type) {
    case 0: {
      const char* building = Named(kBuildings, which);
      if (!building) return {};
      return Format("EE_LEVEL", {FormatArg::Str(homeName), FormatArg::Str(building),
                                 FormatArg::Str(Sign(value)), FormatArg::Int(value)});
    }
    case 1:
      return Format("EE_SILVER", {FormatArg::Str(Sign(value)), FormatArg::Int(value)});
    case 2:
      return Format("EE_HONOR", {FormatArg::Str(Sign(value)), FormatArg::Int(value)});
    case 3:
      return NamedChange("EE_LOYALTY", Named(kEstates, which), value);
    case 4: {
      // An existing country of the table, the rebels included.
      const bool known = which >= 1 && which < kCountrySlotCount && g_Countries[which];
      return NamedChange("EE_RELATION", known ? GetCountryName(which) : nullptr, value);
    }
    case 6: {
      // Here value is a switch and not an amount: nonzero allows the troop, zero forbids it, and
      // the number is not shown.
      const char* troop = Named(kTroops, which);
      if (!troop) return {};
      return Format(value != 0 ? "EE_TROOPALLOW" : "EE_TROOPDISALLOW", {FormatArg::Str(troop)});
    }
    case 7:
      return NamedChange("EE_TROOPGRAIN", Named(kTroops, which), value);
    case 8:
      return NamedChange("EE_TROOPPRICE", Named(kTroops, which), value);
    case 9:
    case 13: {
      // Types 9 and 13 share one sentence and differ only in the table that which indexes.
      const char* unit = command.type == 9 ? Named(kTroops, which) : Named(kShips, which);
      if (!unit) return {};
      return Format("EE_NEWTROOP", {FormatArg::Int(value), FormatArg::Str(unit), FormatArg::Str(homeName)});
    }
    case 11:
      return NamedChange("EE_TROOPDURA", Named(kTroops, which), value);
    case 12: {
      const char* ship = Named(kShips, which);
      if (!ship) return {};
      return Format(value != 0 ? "EE_SHIPALLOW" : "EE_SHIPDISALLOW", {FormatArg::Str(ship)});
    }
    case 14:
      return NamedChange("EE_SHIPPRICE", Named(kShips, which), value);
    case 15:
    case 16:
    case 17: {
      // The province that the event drew for 0 and -1.
      static constexpr const char* kKeys[] = {"EE_TRADE", "EE_GRAIN", "EE_TAX"};
      // The type picks the key by its distance from 15, so type 16 gives index 1, EE_GRAIN. The
      // three cases must stay consecutive and in the order of the keys.
      return NamedChange(kKeys[command.type - 15], ProvinceName(event.ResolvedTarget(action, index)), value);
    }
    case 20: {
      const char* name = ProvinceName(event.ResolvedTarget(action, index));
      if (!name) return {};
      return Format("EE_BLOCK", {FormatArg::Str(name), FormatArg::Int(value)});
    }
    default:
      return {};
  }
}

std::string EventActionText(const CGameEvent& event, int action) {
  std::string text;
  int index = 0;
  for (const CEventCommand* command : event.Action(action)) {
    if (command) text += EventCommandText(event, action, index, *command);
    // Null entries are counted too, because ResolvedTarget is asked by position in the action's
    // list.
    ++index;
  }
  return text;
}

CEventChoiceWindow::CEventChoiceWindow(CGameEvent* event)
    : CButtonWindow(false, g_PlayerCountry ? g_PlayerCountry->GetCountryId() : 0), event_(event) {
  if (!game::IsMultiplayer() && g_GameClock) g_GameClock->SetClockHold(true);
}

CEventChoiceWindow::~CEventChoiceWindow() {
  if (g_GameClock) g_GameClock->SetClockHold(false);
}

void CEventChoiceWindow::Rebuild() {
  char picture[64];
  std::snprintf(picture, sizeof picture, "gfx\\interface\\infopics\\infopic%d.bmp", event_ ? event_->style : 0);
  SetPicture(picture);
  int pictureHeight = 0;
  {
    // The height is needed before the frame exists, as the frame's own height depends on it. The
    // picture is loaded again for drawing below.
    CPicture probe(picture);
    pictureHeight = probe.GetHeight();
  }
  Section(0)->RemoveAll();
  Section(1)->RemoveAll();
  if (event_) {
    Section(0)->AddLine(event_->Title().c_str());
    Section(1)->AddText(event_->Description().c_str());
  }
  const int titleY = pictureHeight + 32;
  const int descriptionY = titleY + Section(0)->Count() * SectionLineHeight(0) + 5;
  int cursor = descriptionY + Section(1)->Count() * SectionLineHeight(1) + 21;
  // The list holds plain pointers, so the buttons are deleted first and the stale pointers dropped
  // right after.
  for (CElement* button : Buttons()) delete button;
  Buttons().RemoveAll();
  for (int id = 0; id < kActionIds && event_; ++id) {
    // An empty action gets no button, but the others keep their numbers: with action 1 empty, the
    // second button shown still has id 2.
    if (event_->Action(id).IsEmpty()) continue;
    char key[32];
    // The key joins the event id and a letter, so action 1 of event 12 reads EVENTACT12B.
    std::snprintf(key, sizeof key, "EVENTACT%d%c", event_->EventId(), 'A' + id);
    auto* button = new CTextButton(GetText(key), id, -(kWidth / 2), cursor, kButtonWidth, nullptr);
    AddButton(button);
    cursor += button->GetHeight() + 4;
  }
  cursor += 15;
  // The height goes up to the next multiple of 16, and a full 16 is added even to an exact one:
  // 200 becomes 208, 208 becomes 224.
  Init(nullptr, kWidth, cursor / 16 * 16 + 16, 16);
  // Targets are set only after Init, because the image they point to belongs to the new frame.
  for (int i = 0; i < kSectionCount; ++i) Section(i)->SetSurface(Image());
  for (CElement* button : Buttons()) {
    if (auto* drawable = dynamic_cast<Drawable*>(button)) drawable->SetTarget(Image());
  }
  if (Image()) {
    CPicture shown(picture);
    shown.SetTarget(Image());
    shown.SetClipRect(0, 0, Image()->Width(), Image()->Height());
    shown.SetPosition(kWidth / 2 - shown.GetWidth() / 2, 16);
    shown.Draw(0);
  }
  DrawShields(Owner());
  Section(0)->SetPosition((kWidth - Section(0)->GetWidth()) / 2, titleY);
  Section(0)->Draw(0);
  Section(1)->SetPosition((kWidth - Section(1)->GetWidth()) / 2, descriptionY);
  Section(1)->Draw(0);
  if (g_Sound) g_Sound->PlayEffect(kShowSound);
}

int CEventChoiceWindow::OnButton(int id) {
  if (!event_) return 0;
  event_->SetCountry(g_PlayerCountry ? g_PlayerCountry->GetCountryId() : 0);
  if (id < 0 || id >= kActionIds) return 0;
  // The window changes no game state for the effects themselves; it only posts the action number.
  event_->PostChoice(id);
  return 1;
}

const char* CEventChoiceWindow::GetButtonRollover(int id) {
  rollover_.clear();
  // The text is kept in a member so that the returned pointer outlives this call. The next call
  // overwrites it.
  if (event_ && id >= 0 && id < kActionIds) rollover_ = EventActionText(*event_, id);
  return rollover_.c_str();
}

void RegisterEventChoiceWindow() {
  CountryNoticesForUpdate().showScriptedEvent = [](CGameEvent* event) {
    auto* window = new CEventChoiceWindow(event);
    window->Rebuild();
  };
}

// Clearing the callback leaves windows that are already open untouched.
void UnregisterEventChoiceWindow() { CountryNoticesForUpdate().showScriptedEvent = nullptr; }
