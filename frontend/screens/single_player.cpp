/*
 * Runs the single-player set-up: choosing a row in either file list loads that file's header, its
 * nations become shields, and a selected shield brings up an information panel and makes START
 * usable. HandleInput offers each event to one part after another and stops at the first that
 * answers, so the order of its blocks decides who wins. ChooseFile resets everything that depends
 * on the file, while selectedCountry_ and optionsOpen_ steer both the input and the drawing. START
 * writes the chosen country to the control types and the session record before the screen
 * finishes.
 */
#include "frontend/screens/single_player.h"

#include <algorithm>
#include <cctype>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/input.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "core/util.h"
#include "frontend/setup/country_choice.h"
#include "frontend/setup/country_info.h"
#include "frontend/setup/file_list.h"
#include "frontend/setup/options_box.h"
#include "media/font.h"
#include "media/sound.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "widgets/edit_box.h"
#include "widgets/image_button.h"
#include "widgets/option_row.h"
#include "widgets/scroll_list.h"
#include "world/country/country.h"
#include "world/country/tags.h"
#include "world/session/scenario_info.h"

namespace {

constexpr const char* kHeadingFont = "gfx\\fonts\\garamond20bold.bmp";
constexpr const char* kMessageFont = "gfx\\fonts\\garamond14.bmp";

}  // namespace

// Choosing the first scenario comes last, because ChooseFile uses the lists, the buttons, the
// message list and the victory panel. With no scenario at all START is disabled instead.
CSinglePlayerScreen::CSinglePlayerScreen() : CFrontEndScreen(kBackground) {
  MakeSetupButtons(buttons_);
  buttons_[kStart]->SetPosition(642, 552);
  scenarios_ = std::make_unique<CFileList>(134, 220, 1);
  scenarios_->SetPosition(36, 110);
  scenarios_->ScanFiles(kScenarioFolder, "kvg");
  savedGames_ = std::make_unique<CFileList>(134, 142, 1);
  savedGames_->SetPosition(36, 420);
  savedGames_->ScanFiles(kSavedGameFolder, "kvg");
  victory_ = std::make_unique<CVictoryPanel>(boxes_, values_, buttons_[kAccept].get(),
                                             buttons_[kCancel].get(), false);
  options_ = std::make_unique<COptionsBox>(buttons_[kOptionsBack].get(), buttons_[kAccept].get());
  messages_ = std::make_unique<CScrollList>(354, 161, 1);
  messages_->SetPosition(246, 390);
  messages_->font = FindFont(kMessageFont);
  // Copied before a file is chosen, since reading a saved game can overwrite the live settings.
  // HandleInput renews the copy each time the options box opens.
  if (g_GameSettings != nullptr) optionBackup_ = g_GameSettings->record;
  PostPointerPosition();
  if (COptionRow* first = scenarios_->Row(0)) ChooseFile(first);
  else buttons_[kStart]->SetDisabled(true);
}

CSinglePlayerScreen::~CSinglePlayerScreen() {
  // The panels let go of the buttons before the buttons go.
  info_.reset();
  victory_.reset();
  options_.reset();
  choice_.reset();
}

void CSinglePlayerScreen::SetStartBackEnabled(bool enabled) {
  SetButtonEnabled(*buttons_[kStart], enabled);
  SetButtonEnabled(*buttons_[kBack], enabled);
}

void CSinglePlayerScreen::AddGreenLine(const std::string& text) {
  messages_->font = FindFont(kMessageFont);
  messages_->AddTextColoured(text.c_str(), CGraphics::MakeColour(0, 255, 0));
  messages_->ScrollToEnd();
}

// The index is the nation's place in the header's order. The old panel is destroyed before the new
// one is built, as both use the same two buttons.
void CSinglePlayerScreen::ShowInfo(int index) {
  info_.reset();
  info_ = std::make_unique<CCountryInfoPanel>(choice_ ? choice_->Header() : nullptr, index,
                                              buttons_[kInfoBack].get(), buttons_[kStrategy].get());
  selectedCountry_ = index;
}

// Both lists are cleared before the row is marked, so one row at most is open across the two.
void CSinglePlayerScreen::ChooseFile(COptionRow* row) {
  if (row == nullptr) return;
  for (CFileList* list : {scenarios_.get(), savedGames_.get()}) {
    list->DeselectAll();
    for (int i = 0; i < list->RowCount(); ++i) list->Row(i)->open = false;
  }
  row->Select();
  row->open = true;
  chosenRow_ = row;
  // The panels that read the old header go before it.
  info_.reset();
  choice_.reset();
  // The path has no extension here; CCountryChoice appends ".kvg".
  startPath_ = CFileList::PathOf(*row);
  choice_ = std::make_unique<CCountryChoice>(startPath_);
  selectedCountry_ = -1;
  optionsOpen_ = false;
  buttons_[kOptions]->SetUp();
  // START stays off for now even if a saved player is matched below; the next HandleInput enables
  // it and keeps it so only with a country selected.
  buttons_[kStart]->SetDisabled(true);
  buttons_[kStart]->ShowDisabled();
  ScenarioInfo* header = choice_->Header();
  for (int id : header->nationOrder) {
    const CSelectableNation* nation = header->Nation(id);
    if (nation == nullptr || nation->playername.empty()) continue;
    ChooseFromPlayerName(nation->playername);
    AddGreenLine(nation->playername);
  }
  ApplyHeaderVictory(*header, *victory_, values_, victoryCondition_);
}

// Cuts at the first colon and drops one character on each side: in "Prussia : Player" the colon is
// at 8, the country is characters 0 to 6 and the player starts at 10.
void CSinglePlayerScreen::ChooseFromPlayerName(const std::string& text) {
  const std::size_t colon = text.find(':');
  // The tests keep colon - 1 from wrapping below zero and colon + 2 from passing the end, where
  // substr would throw.
  if (colon == std::string::npos || colon < 1 || colon + 2 > text.size()) return;
  const std::string country = text.substr(0, colon - 1);
  const std::string player = text.substr(colon + 2);
  if (g_GameSettings == nullptr || !EqualIgnoringCase(player, g_GameSettings->record.playerName.data()))
    return;
  if (const NamedNation chosen = ChooseNamedCountry(*choice_, country); chosen.index >= 0)
    ShowInfo(chosen.index);
}

// Compares the live settings with the copy taken when the options box opened.
void CSinglePlayerScreen::ReportChanges() {
  if (g_GameSettings == nullptr) return;
  const CGameSettingsRecord& now = g_GameSettings->record;
  struct Reported {
    int row;  // in the options box's table
    std::int32_t before;
    std::int32_t after;
  };
  // The first number is the row in the box's own table, which puts difficulty at 0 and
  // aggressiveness at 1, while the messages list aggressiveness first.
  const Reported reported[4] = {{1, optionBackup_.aiAggressiveness, now.aiAggressiveness},
                                {0, optionBackup_.difficulty, now.difficulty},
                                {2, optionBackup_.gameSpeed, now.gameSpeed},
                                {3, optionBackup_.fogOfWar, now.fogOfWar}};
  const std::string format = std::string(GetText("FECLI_HOSTSET1")) + GetText("FECLI_HOSTSET2");
  for (const Reported& r : reported) {
    if (r.before == r.after) continue;
    const char* key = COptionsBox::ValueKey(r.row, r.after);
    // A value without a key in the table is shown as its number.
    const std::string value = key != nullptr ? GetText(key) : std::to_string(r.after);
    AddGreenLine(FormatText(format, {FormatArg::Str(GetText(COptionsBox::LabelKey(r.row))),
                                     FormatArg::Str(value)}));
  }
}

// Returns 0 when nothing took the event, 3 for most events used up here, and 1 after START or
// BACK. Answers of the base class and the child parts are passed on unchanged.
int CSinglePlayerScreen::HandleInput(CKVEvent* event) {
  if (const int answer = CFrontEndScreen::HandleInput(event)) return answer;
  // Enables START and BACK afresh on each event while the options box is closed; the check on
  // selectedCountry_ further down takes START back when no country is chosen.
  SetStartBackEnabled(!optionsOpen_);
  if (const int answer = messages_->HandleEvent(event)) return answer;
  // The lists come before the options box, so a file can be chosen while the box is open;
  // ChooseFile then closes it.
  for (CFileList* list : {scenarios_.get(), savedGames_.get()}) {
    if (list->HandleEvent(event) == 0) continue;
    if (auto* row = dynamic_cast<COptionRow*>(list->CurrentItem())) ChooseFile(row);
    return 3;
  }
  CImageButton& start = *buttons_[kStart];
  if (optionsOpen_) {
    start.SetDisabled(true);
    const int answer = options_->HandleEvent(event);
    // An answer of 1 means the box is done. START is enabled even without a country, which the
    // next event corrects.
    if (answer == 1) {
      optionsOpen_ = false;
      ReportChanges();
      buttons_[kOptions]->SetUp();
      start.SetDisabled(false);
      start.ShowPlain();
      return 3;
    }
    // An event the box did not want goes on to the shields, so a country can still be chosen while
    // the box is open.
    if (answer != 0) return answer;
  }
  if (selectedCountry_ < 0 && !start.IsDisabled()) {
    start.SetDisabled(true);
    start.ShowDisabled();
  }
  if (choice_ != nullptr) {
    if (const int answer = choice_->HandleEvent(event)) {
      const int index = choice_->SelectedIndex();
      // Index -1 means the click raised the selected shield, so the panel and START go with it.
      if (index == -1) {
        choice_->ClearSelection();
        info_.reset();
        selectedCountry_ = -1;
        start.SetDisabled(true);
        start.ShowDisabled();
      } else if (index != selectedCountry_) {
        ShowInfo(index);
        if (g_Sound != nullptr) g_Sound->PlayEffect(kChooseSound);
      }
      return answer;
    }
  }
  if (!optionsOpen_ && info_ != nullptr) {
    if (const int answer = info_->HandleEvent(event)) return answer;
  }
  // The remaining buttons are out of reach while the options box is open.
  if (optionsOpen_) return 0;
  if (ButtonClicked(*buttons_[kOptions], event)) {
    // The button is a toggle here: only the click that leaves it down opens the box. The copy is
    // taken before Open so that ReportChanges sees the values from before the editing.
    if (buttons_[kOptions]->IsDown() && g_GameSettings != nullptr) {
      optionBackup_ = g_GameSettings->record;
      options_->Open();
      optionsOpen_ = true;
    }
    return 3;
  }
  if (ButtonClicked(start, event)) {
    if (selectedCountry_ < 0 || choice_ == nullptr) return 3;
    const int country = choice_->SelectedCountry();
    // All slots are cleared first, so the chosen country ends up as the one slot this click gives
    // to the local player. The range test keeps the index inside the array and leaves slot 0
    // alone.
    ClearControlTypes();
    if (country > 0 && country < kCountrySlotCount)
      g_ControlTypes[static_cast<std::size_t>(country)] = kControlLocalPlayer;
    if (SessionPlayer* own = g_Session ? g_Session->OwnPlayer() : nullptr) {
      // Compared before it is overwritten, so player information is sent only for a real change.
      const bool changed = own->country != country;
      own->country = country;
      if (changed && g_Network != nullptr) g_Network->SendPlayerInfo();
    }
    return 1;
  }
  if (ButtonClicked(*buttons_[kBack], event)) {
    // START also returns 1; stopping the run is what sets BACK apart.
    SetRunning(false);
    return 1;
  }
  return 0;
}

// Draws from back to front. The information panel and both hints give way to an open options box,
// while the shields are drawn in either case.
int CSinglePlayerScreen::Draw(int parameter) {
  CFrontEndScreen::Draw(parameter);
  DrawSetupButtonShadows(buttons_);
  messages_->Draw(0);
  const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
  CFont* heading = FindFont(kHeadingFont);
  if (heading != nullptr && g_BackBuffer != nullptr) {
    heading->DrawCentredShadow(GetText("FESTR_SCENARIOS"), 112, 66, g_BackBuffer, white);
    heading->DrawCentredShadow(GetText("FESTR_SAVEDGAMES"), 112, 390, g_BackBuffer, white);
  }
  if (optionsOpen_) options_->Draw(0);
  if (choice_ != nullptr) choice_->Draw(0);
  if (!optionsOpen_ && info_ != nullptr) info_->Draw(0);
  if (!optionsOpen_ && heading != nullptr && g_BackBuffer != nullptr) {
    if (choice_ == nullptr)
      heading->DrawCentred(GetText("FESTR_NOSCENARIO"), 494, 226, g_BackBuffer, white);
    else if (info_ == nullptr)
      heading->DrawCentred(GetText("FESTR_NOCOUNTRY"), 494, 226, g_BackBuffer, white);
  }
  scenarios_->Draw(0);
  savedGames_->Draw(0);
  DrawSetupButtons(buttons_);
  return 0;
}
