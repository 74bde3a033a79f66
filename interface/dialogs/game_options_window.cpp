/*
 * Edits four game settings on copies and writes them back only on OK. The constructor copies the
 * settings record and builds one radio row per kRows entry; Store reads the rows back by their
 * position, puts them in the record, saves it and applies music and fog. HandleEvent offers each
 * event to the list, then OK, CANCEL and the messages button, and sets done for the owner to see.
 * While the message settings are open they take over both events and drawing.
 */
#include "interface/dialogs/game_options_window.h"

#include <algorithm>

#include "core/event.h"
#include "core/game_settings.h"
#include "core/text_database.h"
#include "interface/dialogs/dialog_hooks.h"
#include "interface/player/player_country.h"
#include "media/cd_player.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "widgets/option_row.h"
#include "widgets/radio_group.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "world/session/game_mode.h"

namespace {

constexpr const char* kSpeedKeys[8] = {"FEOPT_GAMESPEED0", "FEOPT_GAMESPEED1", "FEOPT_GAMESPEED2",
                                       "FEOPT_GAMESPEED3", "FEOPT_GAMESPEED4", "FEOPT_GAMESPEED5",
                                       "FEOPT_GAMESPEED6", "FEOPT_GAMESPEED7"};
constexpr const char* kOnOffKeys[2] = {"FEOPT_OFF", "FEOPT_ON"};
constexpr const char* kAutoSaveKeys[5] = {"FEOPT_AUTOSAVE1", "FEOPT_AUTOSAVE2", "FEOPT_AUTOSAVE3",
                                          "FEOPT_AUTOSAVE4", "FEOPT_AUTOSAVE5"};

// keys is a bare pointer without a length, so count must match the size of the array it points to.
struct RowSpec {
  const char* label;
  int count;
  const char* const* keys;
  int id;
};
// The order here is shared with values in the constructor and with the Row numbers in Store; a new
// row has to be added in all three. Row counts positions, not ids: auto-save is Row(2) although
// its id is 3.
constexpr RowSpec kRows[CGameOptionsWindow::kRowCount] = {
    {"FEOPT_GAMESPEED", 8, kSpeedKeys, 0},
    {"FEOPT_FOGOFWAR", 2, kOnOffKeys, 1},
    {"FEOPT_AUTOSAVE", 5, kAutoSaveKeys, 3},
    {"OPTION_MUSICVOLUME", 2, kOnOffKeys, 4},
};

std::uint16_t Gold() { return CGraphics::MakeColour(246, 237, 153); }

// The answer comes back through the reference even when the result is false, so the caller can
// tell a button that took the event without a click from one that ignored it.
bool Clicked(CTextButton& button, CKVEvent* event, int& answer) {
  answer = button.HandleEvent(event);
  return answer != 0 && button.WasClicked();
}

}  // namespace

CGameOptionsWindow::CGameOptionsWindow(CPicture* background)
    : CElement("Drawable"), background_(background) {
  const int bx = background_ != nullptr ? background_->X() : 0;
  const int by = background_ != nullptr ? background_->Y() : 0;
  if (g_GameSettings != nullptr) {
    const CGameSettingsRecord& record = g_GameSettings->record;
    aiAggressiveness_ = record.aiAggressiveness;
    gameSpeed_ = record.gameSpeed;
    fogOfWar_ = record.fogOfWar;
    reserved_ = record.reserved;
    music_ = record.musicLevel;
    autoSave_ = record.autoSave;
  }
  CFont* font = FindFont(kFont);
  list_ = std::make_unique<CScrollList>(228, 188, 0);
  list_->SetPosition(bx + 62, by + 72);
  // In a running network game the rows show their values but take no change.
  const bool locked = !game::IsFrontEndActive() && game::IsMultiplayer();
  const std::int32_t values[kRowCount] = {gameSpeed_, fogOfWar_, autoSave_, music_};
  for (int i = 0; i < kRowCount; ++i) {
    const RowSpec& spec = kRows[i];
    // A stored value outside the choices is pulled to the nearest one, so a row never starts on a
    // missing key: a music level of 100 becomes 1, and an auto-save of -1 becomes 0.
    const int value = std::clamp<int>(values[i], 0, spec.count - 1);
    auto* row = new CRadioOptionRow(font, GetText(spec.label), value, spec.count, spec.keys, spec.id);
    row->valueTextX = 228;
    row->valueTextRight = true;
    int choice = 0;
    for (CElement* element : row->Group().Buttons()) {
      // The cast is unchecked, so the group may hold nothing but radio buttons.
      auto* button = static_cast<CRadioButton*>(element);
      button->offsetX = bx + 128;
      // Choices stand 17 apart. The eighth speed is at by + 242 + 119 = by + 361, just above the
      // messages button at by + 374. The rows all use this same area, which is why HandleEvent
      // keeps one row open at a time.
      button->offsetY = by + 242 + 17 * choice++;
    }
    if (locked) row->enabled = false;
    list_->Append(row);
  }
  ok_ = std::make_unique<CTextButton>(GetText("OK"), font, 80);
  ok_->SetPosition(bx + 88, by + 403);
  cancel_ = std::make_unique<CTextButton>(GetText("CANCEL"), font, 80);
  cancel_->SetPosition(bx + 182, by + 403);
  messages_ = std::make_unique<CTextButton>(GetText("INGAME_MESSAGES"), font, 174);
  messages_->SetPosition(bx + 88, by + 374);
}

// Defined here, where the list and button types are complete; the header only declares them, and a
// unique_ptr cannot delete an incomplete type.
CGameOptionsWindow::~CGameOptionsWindow() = default;

// Walks the list from the start. An index outside it, or an item of another type, gives null.
CRadioOptionRow* CGameOptionsWindow::Row(int index) const {
  int i = 0;
  for (Drawable* item : *list_) {
    if (i++ == index) return dynamic_cast<CRadioOptionRow*>(item);
  }
  return nullptr;
}

void CGameOptionsWindow::Store() {
  const CRadioOptionRow* speed = Row(0);
  const CRadioOptionRow* fog = Row(1);
  const CRadioOptionRow* autoSave = Row(2);
  const CRadioOptionRow* music = Row(3);
  // A row that cannot be found leaves its copy as it was read from the record.
  if (speed != nullptr) gameSpeed_ = speed->GetValue();
  if (fog != nullptr) fogOfWar_ = fog->GetValue();
  if (autoSave != nullptr) autoSave_ = autoSave->GetValue();
  if (music != nullptr) music_ = music->GetValue();
  // The record is filled before the music update and the save, so neither runs while it still has
  // the old values.
  if (g_GameSettings != nullptr) {
    CGameSettingsRecord& record = g_GameSettings->record;
    record.gameSpeed = gameSpeed_;
    record.fogOfWar = fogOfWar_;
    record.autoSave = autoSave_;
    record.musicLevel = music_;
  }
  if (g_MusicMood != nullptr) g_MusicMood->Update();
  if (g_GameSettings != nullptr) g_GameSettings->Save();
  // The flag has the opposite sense to the setting: fogOfWar_ 0 makes it true.
  g_FogOff = fogOfWar_ == 0;
  if (CPlayerCountry* player = PlayerCountry()) player->RequestRefresh();
}

int CGameOptionsWindow::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  if (messageSettings_ != nullptr) {
    const int answer = messageSettings_->HandleEvent(event);
    // Answer 1 means the message settings are done; dropping them brings this page back with its
    // unsaved choices intact.
    if (answer == 1) messageSettings_.reset();
    return answer;
  }
  if (const int answer = list_->HandleEvent(event)) {
    auto* current = dynamic_cast<COptionRow*>(list_->CurrentItem());
    // Acts only when the current row changes. All rows are closed first, then the new one is
    // opened, so two sets of choices never share the area. openRow_ merely points into the list
    // and owns nothing.
    if (current != nullptr && current != openRow_) {
      for (Drawable* item : *list_) {
        if (auto* row = dynamic_cast<COptionRow*>(item)) row->open = false;
      }
      current->open = true;
      openRow_ = current;
    }
    return answer;
  }
  int answer = 0;
  // Store has to run before done is set and returned, because the owner destroys this window once
  // it sees the flag.
  if (Clicked(*ok_, event, answer)) {
    Store();
    done = true;
    return answer;
  }
  // The button took the event without being clicked, so the others are not asked.
  if (answer != 0) return answer;
  if (Clicked(*cancel_, event, answer)) {
    // Nothing is undone here: the choices live in the rows and reach the record only through
    // Store.
    done = true;
    return answer;
  }
  if (answer != 0) return answer;
  if (Clicked(*messages_, event, answer)) {
    messageSettings_ = dialog_hooks::MakeMessageSettings(background_);
    return answer;
  }
  return answer;
}

int CGameOptionsWindow::Draw(int parameter) {
  // The message settings replace the whole page, so none of it is drawn under them.
  if (messageSettings_ != nullptr) return messageSettings_->Draw(parameter);
  if (g_BackBuffer == nullptr) return 0;
  const int bx = background_ != nullptr ? background_->X() : 0;
  const int by = background_ != nullptr ? background_->Y() : 0;
  const int bw = background_ != nullptr ? background_->GetWidth() : 0;
  if (CFont* header = FindFont(kHeaderFont))
    header->DrawCentred(GetText("OPTIONHEADER"), bx + bw / 2, by + 31, g_BackBuffer, Gold());
  // The pen is shared through the back buffer, so its colour is put back after the two lines.
  const std::uint16_t pen = g_BackBuffer->PenColour();
  g_BackBuffer->SetPenColour(Gold());
  g_BackBuffer->DrawLine(bx + 62, by + 62, bx + 290, by + 62);
  g_BackBuffer->DrawLine(bx + 62, by + 229, bx + 290, by + 229);
  g_BackBuffer->SetPenColour(pen);
  list_->Draw(0);
  ok_->Draw(0);
  cancel_->Draw(0);
  messages_->Draw(0);
  return 0;
}
