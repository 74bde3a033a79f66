/*
 * Edits the game options through a list of radio rows that hold their own values between Open and
 * WriteBack. Open copies a scenario's fixed options into the settings record and builds the rows
 * from it, so it must run before the rows can be used. On the server, accept writes the rows back
 * to the record and, in a network game, sends the options to the other machines; back leaves the
 * record as Open left it. On a client only OK closes the box, and nothing is written back.
 */
#include "frontend/setup/options_box.h"

#include <algorithm>
#include <cstring>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "frontend/front_end_screen.h"
#include "media/font.h"
#include "media/picture.h"
#include "widgets/image_button.h"
#include "widgets/option_row.h"
#include "widgets/scroll_list.h"
#include "widgets/widget_services.h"
#include "world/session/scenario_info.h"

const std::array<const char*, 8> COptionsBox::kGameSpeedKeys = {
    "FEOPT_GAMESPEED0", "FEOPT_GAMESPEED1", "FEOPT_GAMESPEED2", "FEOPT_GAMESPEED3",
    "FEOPT_GAMESPEED4", "FEOPT_GAMESPEED5", "FEOPT_GAMESPEED6", "FEOPT_GAMESPEED7"};

namespace {

// These run backwards: difficulty 0 shows "FE_DIFFI5" and difficulty 4 shows "FE_DIFFI1".
constexpr const char* kDifficultyKeys[5] = {"FE_DIFFI5", "FE_DIFFI4", "FE_DIFFI3", "FE_DIFFI2",
                                            "FE_DIFFI1"};
constexpr const char* kAggressionKeys[5] = {"FEOPT_AI_LEVEL1", "FEOPT_AI_LEVEL2", "FEOPT_AI_LEVEL3",
                                            "FEOPT_AI_LEVEL4", "FEOPT_AI_LEVEL5"};
// The row's value counts from speed 2, so value 0 is speed 2 and value 4 is speed 6; Open
// subtracts 2 and WriteBack adds it again.
constexpr const char* kSpeedRowKeys[5] = {"FEOPT_GAMESPEED2", "FEOPT_GAMESPEED3", "FEOPT_GAMESPEED4",
                                          "FEOPT_GAMESPEED5", "FEOPT_GAMESPEED6"};
constexpr const char* kFogKeys[2] = {"FEOPT_OFF", "FEOPT_ON"};
constexpr const char* kAutoSaveKeys[5] = {"FEOPT_AUTOSAVE1", "FEOPT_AUTOSAVE2", "FEOPT_AUTOSAVE3",
                                          "FEOPT_AUTOSAVE4", "FEOPT_AUTOSAVE5"};

struct RowSpec {
  const char* label;
  const char* const* keys;
  int count;
  int id;
};
// The row order here is also that of FixedValue, of values in Open and of fields in WriteBack; a
// change to one needs the same change in the others. The last number is the row's id, not its
// index: auto-save is row 4 with id 8.
constexpr RowSpec kRows[COptionsBox::kRowCount] = {
    {"FEOPT_DIFFICULTY", kDifficultyKeys, 5, 0}, {"FEOPT_AIAGGRE", kAggressionKeys, 5, 1},
    {"FEOPT_GAMESPEED", kSpeedRowKeys, 5, 2},    {"FEOPT_FOGOFWAR", kFogKeys, 2, 3},
    {"FEOPT_AUTOSAVE", kAutoSaveKeys, 5, 8},
};

// The scenario key that fixes a row, by row index; -1 when none does.
int FixedValue(const ScenarioInfo& header, int row) {
  switch (row) {
    case 0: return header.setDifficulty;
    case 1: return header.setAiAggresive;
    case 2: return header.setGamespeed;
    case 3: return header.setFow;
    default: return -1;
  }
}

}  // namespace

// Row 2 is looked up by the speed itself rather than by the row's value, so speed 7 has a key here
// although no row can show it. For the other rows the value is the index into the row's keys.
const char* COptionsBox::ValueKey(int row, int value) {
  if (row < 0 || row >= kRowCount || value < 0) return nullptr;
  if (row == 2) return value < static_cast<int>(kGameSpeedKeys.size()) ? kGameSpeedKeys[static_cast<std::size_t>(value)] : nullptr;
  return value < kRows[row].count ? kRows[row].keys[value] : nullptr;
}

const char* COptionsBox::LabelKey(int row) {
  return row >= 0 && row < kRowCount ? kRows[row].label : nullptr;
}

COptionsBox::COptionsBox(CImageButton* back, CImageButton* accept)
    : background_(std::make_unique<CPicture>(kBackground)), back_(back), accept_(accept) {
  background_->SetPosition(238, 146);
  ok_ = std::make_unique<CImageButton>(kButtonFile, 0, static_cast<std::int8_t>(-1));
  LabelFrontEndButton("FEOPT_OK", *ok_, FindFont(kFont));
  PlaceButtons();
}

COptionsBox::~COptionsBox() = default;

void COptionsBox::PlaceButtons() {
  if (accept_ != nullptr) accept_->SetPosition(374, 305);
  if (back_ != nullptr) back_->SetPosition(520, 305);
  // Centres the button on x 510 whatever its width: a width of 100 puts its left edge at 460.
  ok_->SetPosition(510 - ok_->GetWidth() / 2, 306);
}

CRadioOptionRow* COptionsBox::Row(int index) const {
  if (rows_ == nullptr) return nullptr;
  int i = 0;
  for (Drawable* item : *rows_) {
    if (i++ == index) return dynamic_cast<CRadioOptionRow*>(item);
  }
  return nullptr;
}

void COptionsBox::Open() {
  PlaceButtons();
  rows_ = std::make_unique<CScrollList>(158, 222, 0);
  rows_->SetPosition(246, 150);
  // The pointer refers to a row of the list just replaced, so it must be cleared with it.
  openRow_ = nullptr;
  // Without a settings record the list exists but stays empty, and WriteBack returns early.
  if (g_GameSettings == nullptr) return;
  CGameSettingsRecord& record = g_GameSettings->record;
  const ScenarioInfo* header = g_ScenarioInfo;
  // The set values count only in option mode 1, and there -1 leaves an option free for the player.
  const bool fixed = header != nullptr && header->optionmode == 1;
  if (fixed) {
    if (header->setAiAggresive != -1) record.aiAggressiveness = header->setAiAggresive;
    if (header->setDifficulty != -1) record.difficulty = header->setDifficulty;
    if (header->setFow != -1) record.fogOfWar = header->setFow;
    // The scenario's number counts from speed 2 as the row does: 1 becomes speed 3.
    if (header->setGamespeed != -1) record.gameSpeed = header->setGamespeed + 2;
    // A scenario's number outside an option's range must not reach the game.
    CGameSettings::Sanitize(record);
  }
  const int values[kRowCount] = {record.difficulty, record.aiAggressiveness, record.gameSpeed - 2,
                                 record.fogOfWar, record.autoSave};
  CFont* font = FindFont(kFont);
  for (int i = 0; i < kRowCount; ++i) {
    const RowSpec& spec = kRows[i];
    // Keeps the value inside the row's keys: speed 7 gives 5, which is cut to 4 and shown as speed
    // 6; speed 0 gives -2, which becomes 0 and is shown as speed 2.
    const int value = std::clamp(values[i], 0, spec.count - 1);
    auto* row = new CRadioOptionRow(font, GetText(spec.label), value, spec.count, spec.keys, spec.id);
    if (fixed && FixedValue(*header, i) != -1) row->enabled = false;
    rows_->Append(row);
  }
}

// Fixed rows are written too. A row that cannot be found leaves its field untouched.
void COptionsBox::WriteBack() {
  if (g_GameSettings == nullptr || rows_ == nullptr) return;
  CGameSettingsRecord& record = g_GameSettings->record;
  std::int32_t* fields[kRowCount] = {&record.difficulty, &record.aiAggressiveness,
                                     &record.gameSpeed, &record.fogOfWar, &record.autoSave};
  for (int i = 0; i < kRowCount; ++i) {
    const CRadioOptionRow* row = Row(i);
    if (row == nullptr) continue;
    *fields[i] = row->GetValue() + (i == 2 ? 2 : 0);
  }
}

// The closing buttons are asked first, and a click on one returns before the rows see the event.
// Callers tell accept from back by the accepted flag, since both answer 1.
int COptionsBox::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  if (receivers::IsServer()) {
    if (accept_ != nullptr && accept_->HandleEvent(event) != 0 && accept_->WasClicked()) {
      accepted = true;
      // Must come before the sending below, which encodes the record and would otherwise send the
      // old values.
      WriteBack();
      if (widget_services::NetworkGame() && g_GameSettings != nullptr) {
        auto* options = new CKVEvent_APPSET_OPTIONS(APPSET_OPTIONS, g_SystemId);
        const CGameSettingsRecord::Image image = g_GameSettings->record.Encode();
        std::span<std::uint8_t> bytes = FieldBytes(*options, CKVEvent_APPSET_OPTIONS::kOptions);
        // Only the options part of the encoded record is sent: the copy starts at its offset and
        // the event field's size sets the length.
        std::memcpy(bytes.data(), image.data() + settings_offset::kOptions, bytes.size());
        SendEventNow(options);
      }
      return 1;
    }
    if (back_ != nullptr && back_->HandleEvent(event) != 0 && back_->WasClicked()) {
      accepted = false;
      return 1;
    }
  } else if (ok_->HandleEvent(event) != 0 && ok_->WasClicked()) {
    // The rows are not written back here, so a client's record is not changed by closing the box.
    accepted = true;
    return 1;
  }
  if (rows_ == nullptr) return 0;
  const int answer = rows_->HandleEvent(event);
  if (answer == 0) return 0;
  auto* current = dynamic_cast<COptionRow*>(rows_->CurrentItem());
  // The first answered event on a row only remembers it and clears the open mark of the row
  // before; a further one while it is still current sets its own mark. Going from A to B thus
  // closes A at once.
  if (current != nullptr && current == openRow_) {
    openRow_->open = true;
  } else if (current != nullptr) {
    if (openRow_ != nullptr) openRow_->open = false;
    openRow_ = current;
  }
  return answer;
}

int COptionsBox::Draw(int /*parameter*/) {
  if (CFont* font = FindFont(kFont); font != nullptr && g_BackBuffer != nullptr)
    font->DrawShadow(GetText("FEOPT_HEADER"), 246, 128, g_BackBuffer,
                     CGraphics::MakeColour(255, 255, 255));
  background_->Draw(0);
  // The same test as in HandleEvent, so the buttons drawn are those that take input.
  if (receivers::IsServer()) {
    if (back_ != nullptr) back_->Draw(0);
    if (accept_ != nullptr) accept_->Draw(0);
  } else {
    ok_->Draw(0);
  }
  if (rows_ != nullptr) rows_->Draw(0);
  return 0;
}
