/*
 * Builds and runs the parts of a multiplayer set-up screen that do not depend on which side the
 * machine is: buttons, chat, country choice, options box and victory panel. ReadChosenFile starts
 * a new choice from a scenario file, and FollowChoice or AutoSelectCountry then turns a selection
 * into an information panel and a country in this machine's session record, sent on when it
 * changed. Chat and option changes end up as coloured lines in one list. The panels borrow raw
 * pointers to the buttons and the information panel reads the choice's header, so they must be
 * released before what they borrow.
 */
#include "frontend/screens/network_setup.h"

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
#include "frontend/setup/options_box.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/picture.h"
#include "media/sound.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "widgets/edit_box.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "widgets/text_label.h"
#include "world/country/tags.h"
#include "world/session/scenario_info.h"

namespace {

constexpr const char* kHeadingFont = "gfx\\fonts\\garamond20bold.bmp";

// The label and value keys of the reported options, in option-block order.
struct ReportedOption {
  const char* label;
  // Shorter lists leave the remaining places null, so count, not the array size, limits the
  // lookup.
  std::array<const char*, 8> keys;
  int first;  // the value of keys[0]
  int count;
};
// The game speed values start at 2: value 4 gives place 4 - 2 = 2, "FEOPT_GAMESPEED4". The
// difficulty keys run backwards, value 0 being "FE_DIFFI5" and value 4 "FE_DIFFI1".
constexpr ReportedOption kReported[CNetworkSetupScreen::kReportedOptions] = {
    {"FEOPT_AIAGGRE",
     {"FEOPT_AI_LEVEL1", "FEOPT_AI_LEVEL2", "FEOPT_AI_LEVEL3", "FEOPT_AI_LEVEL4", "FEOPT_AI_LEVEL5"},
     0,
     5},
    {"FEOPT_DIFFICULTY", {"FE_DIFFI5", "FE_DIFFI4", "FE_DIFFI3", "FE_DIFFI2", "FE_DIFFI1"}, 0, 5},
    {"FEOPT_GAMESPEED",
     {"FEOPT_GAMESPEED2", "FEOPT_GAMESPEED3", "FEOPT_GAMESPEED4", "FEOPT_GAMESPEED5",
      "FEOPT_GAMESPEED6", "FEOPT_GAMESPEED7"},
     2,
     6},
    {"FEOPT_FOGOFWAR", {"FEOPT_OFF", "FEOPT_ON"}, 0, 2},
    {"FEOPT_RANDOM", {"FEOPT_OFF", "FEOPT_ON"}, 0, 2},
    {"FEOPT_MONARCH", {"FEOPT_OFF", "FEOPT_ON"}, 0, 2},
    {"FEOPT_MISSIONS", {"FEOPT_OFF", "FEOPT_ON"}, 0, 2},
    {"FEOPT_BASEVP", {"FEOPT_OFF", "FEOPT_ON"}, 0, 2},
};

// The order must match kReported, because ReportOptionChanges uses one index for both the value
// here and the label there.
std::array<std::int32_t, CNetworkSetupScreen::kReportedOptions> ReportedValues(const CGameSettingsRecord& r) {
  return {r.aiAggressiveness, r.difficulty, r.gameSpeed, r.fogOfWar,
          r.randomOption,     r.monarchOption, r.missionsOption, r.baseVpOption};
}

}  // namespace

// The buttons are made first, since the victory panel and the options box are handed raw pointers
// to them.
CNetworkSetupScreen::CNetworkSetupScreen(bool victoryStandalone) : CFrontEndScreen(kBackground) {
  MakeSetupButtons(buttons_);
  chatList_ = std::make_unique<CScrollList>(354, 161, 1);
  chatList_->SetPosition(246, 390);
  chatList_->font = FindFont(kChatFont);
  chatEdit_ = std::make_unique<CEditBox>(254, 565, 354, 256, FindFont(kChatFont), g_BackBuffer, nullptr);
  chatEdit_->Clear();
  victory_ = std::make_unique<CVictoryPanel>(boxes_, values_, buttons_[kAccept].get(),
                                             buttons_[kCancel].get(), victoryStandalone);
  decoration_ = std::make_unique<CPicture>(kDecorationFile);
  decoration_->SetPosition(230, 366);
  options_ = std::make_unique<COptionsBox>(buttons_[kOptionsBack].get(), buttons_[kAccept].get());
  PostPointerPosition();
}

// The parent hears the notice first, while this screen is still whole; the members are taken down
// afterwards.
CNetworkSetupScreen::~CNetworkSetupScreen() {
  NotifyParent();
  // The panels let go of the buttons before the buttons go.
  info_.reset();
  victory_.reset();
  options_.reset();
  choice_.reset();
}

void CNetworkSetupScreen::NotifyParent() {
  // Once: the parent is forgotten before it hears, so nothing can notify it twice.
  std::unique_ptr<CFrontEndScreen> parent = std::move(parent_);
  if (parent == nullptr) return;
  // The notice lives on the stack and the parent is deleted on return, so neither may be kept by
  // anything beyond this call.
  CKVEventPlain notice(kReleaseNotice, g_SystemId);
  parent->HandleInput(&notice);
}

// Index -1 is tested before the own index, so a system line stays green whatever the session says.
// Without a session the own index counts as 0.
void CNetworkSetupScreen::AddChatLine(const std::string& text, int playerIndex) {
  const int own = g_Session != nullptr ? g_Session->OwnIndex() : 0;
  const std::uint16_t colour = playerIndex == -1  ? CGraphics::MakeColour(0, 255, 0)
                               : playerIndex == own ? CGraphics::MakeColour(255, 255, 255)
                                                    : CGraphics::MakeColour(255, 255, 220);
  chatList_->Append(new CTextLabel(FindFont(kChatFont), text.c_str(), kChatWidth, colour, false));
  chatList_->ScrollToEnd();
}

void CNetworkSetupScreen::AddGreenLine(const std::string& text) { AddChatLine(text, -1); }

// Option 2 with value 9 gives place 7, past the six speed keys, so the line shows "9"; value 1
// gives place -1 and shows "1". An option outside 0 to 7 gives an empty string.
std::string CNetworkSetupScreen::OptionChangeLine(int option, int value) {
  if (option < 0 || option >= kReportedOptions) return {};
  const ReportedOption& r = kReported[option];
  const int at = value - r.first;
  // A value outside the keys shows as the number itself.
  const std::string shown = at >= 0 && at < r.count ? GetText(r.keys[static_cast<std::size_t>(at)])
                                                    : std::to_string(value);
  const std::string format = std::string(GetText("FECLI_HOSTSET1")) + GetText("FECLI_HOSTSET2");
  return FormatText(format, {FormatArg::Str(GetText(r.label)), FormatArg::Str(shown)});
}

void CNetworkSetupScreen::ReportOptionChange(int newValue, int oldValue, int option) {
  if (newValue == oldValue) return;
  AddGreenLine(OptionChangeLine(option, newValue));
}

// Both records are flattened in the same order and compared pair by pair; equal pairs are dropped
// in ReportOptionChange.
void CNetworkSetupScreen::ReportOptionChanges(const CGameSettingsRecord& before,
                                              const CGameSettingsRecord& after) {
  const auto old = ReportedValues(before);
  const auto now = ReportedValues(after);
  for (int i = 0; i < kReportedOptions; ++i)
    ReportOptionChange(now[static_cast<std::size_t>(i)], old[static_cast<std::size_t>(i)], i);
}

// The index is a place in the nation order, not a country id. The old panel goes before the new
// one is built, because both use the same two buttons and the old one would otherwise let go of
// them after the new one had taken them.
void CNetworkSetupScreen::ShowInfo(int index) {
  info_.reset();
  info_ = std::make_unique<CCountryInfoPanel>(choice_ ? choice_->Header() : nullptr, index,
                                              buttons_[kInfoBack].get(), buttons_[kStrategy].get());
  selectedCountry_ = index;
}

// Takes a country id, with -1 for none. An unchanged country returns early, so repeated calls send
// nothing.
void CNetworkSetupScreen::SetOwnCountry(int country) {
  SessionPlayer* own = g_Session != nullptr ? g_Session->OwnPlayer() : nullptr;
  if (own == nullptr || own->country == country) return;
  own->country = country;
  if (g_Network != nullptr) g_Network->SendPlayerInfo();
}

// Expects choice_ to be set. With no shield selected it clears the panel, the index and the own
// country together, so that the three never disagree.
bool CNetworkSetupScreen::FollowChoice() {
  const int index = choice_->SelectedIndex();
  if (index == -1) {
    info_.reset();
    selectedCountry_ = -1;
    SetOwnCountry(-1);
    return false;
  }
  // The same nation is shown again when its panel is gone, so only an index with a live panel
  // counts as nothing new.
  if (index == selectedCountry_ && info_ != nullptr) return false;
  ShowInfo(index);
  SetOwnCountry(choice_->SelectedCountry());
  return true;
}

// "Prussia : Player" has its separator at 7, so the country is the first 7 characters and the
// player starts at 10. Only the first separator splits; a later one stays part of the player's
// name.
void CNetworkSetupScreen::AutoSelectCountry(const std::string& text) {
  if (choice_ == nullptr || g_GameSettings == nullptr) return;
  const std::size_t colon = text.find(" : ");
  if (colon == std::string::npos) return;
  const std::string country = text.substr(0, colon);
  const std::string player = text.substr(colon + 3);
  if (!EqualIgnoringCase(player, g_GameSettings->record.playerName.data())) return;
  // The result carries both forms of the nation: the id goes to the session record, the index to
  // the panel.
  if (const NamedNation chosen = ChooseNamedCountry(*choice_, country); chosen.index >= 0) {
    SetOwnCountry(chosen.id);
    ShowInfo(chosen.index);
  }
}

// The path comes without its extension, which CCountryChoice adds. The information panel holds the
// old choice's header and therefore goes first.
void CNetworkSetupScreen::ReadChosenFile(const std::string& path) {
  info_.reset();
  choice_.reset();
  choice_ = std::make_unique<CCountryChoice>(path);
  selectedCountry_ = -1;
  scenarioPath_ = path;
  ScenarioInfo* header = choice_->Header();
  // Each nation with a saved player name gets a green line; the one naming the local player is
  // also selected.
  for (int id : header->nationOrder) {
    const CSelectableNation* nation = header->Nation(id);
    if (nation == nullptr || nation->playername.empty()) continue;
    AutoSelectCountry(nation->playername);
    AddGreenLine(nation->playername);
  }
  ApplyHeaderVictory(*header, *victory_, values_, victoryCondition_);
  victoryOpen_ = false;
  optionsOpen_ = false;
  // The button is raised to agree with the options box, which has just been marked closed.
  buttons_[kOptions]->SetUp();
}

// Returns 0 when the edit box did not want the event and 3 when it did, whether or not a line was
// finished.
int CNetworkSetupScreen::HandleChatEntry(CKVEvent* event) {
  if (chatEdit_->HandleEvent(event) == 0) return 0;
  if (chatEdit_->entered) {
    // The flag is lowered at once so that one press of Enter sends one line.
    chatEdit_->entered = false;
    const std::string name = g_GameSettings != nullptr ? g_GameSettings->record.playerName.data() : "";
    const std::string line = "<" + name + "> : " + chatEdit_->Text();
    const int own = g_Session != nullptr ? g_Session->OwnIndex() : 0;
    // The line is only posted here, with the sender's index; this method does not add it to the
    // chat list itself.
    PostNetworkEvent(new CKVEvent_APPMSG_CHATSTRING(line, own, g_SystemId));
    chatEdit_->Clear();
  }
  return 3;
}

void CNetworkSetupScreen::DrawFrame() {
  CFrontEndScreen::Draw(0);
  decoration_->Draw(0);
  DrawSetupButtonShadows(buttons_);
  CFont* heading = FindFont(kHeadingFont);
  if (heading != nullptr && g_BackBuffer != nullptr) {
    const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
    heading->DrawCentredShadow(GetText("FESTR_SCENARIOS"), 112, 66, g_BackBuffer, white);
    heading->DrawCentredShadow(GetText("FESTR_PLAYERS"), 112, 390, g_BackBuffer, white);
  }
  // The options box comes last so that it lies over the background and headings.
  if (optionsOpen_) options_->Draw(0);
}

// Without a choice START is disabled on each draw and the hint named by the caller is shown,
// unless the options box is open.
void CNetworkSetupScreen::DrawChoice(const char* noChoiceKey) {
  CFont* heading = FindFont(kHeadingFont);
  const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
  const bool dialog = optionsOpen_ || victoryOpen_;
  if (choice_ == nullptr) {
    SetButtonEnabled(*buttons_[kStart], false);
    if (!optionsOpen_ && heading != nullptr && g_BackBuffer != nullptr)
      heading->DrawCentred(GetText(noChoiceKey), 494, 226, g_BackBuffer, white);
    return;
  }
  // The shields stay visible under an open dialog; the information panel and the "no country" hint
  // give way to it.
  choice_->Draw(0);
  if (!dialog && info_ != nullptr) info_->Draw(0);
  if (victoryOpen_) victory_->Draw(0);
  if (!dialog && info_ == nullptr && heading != nullptr && g_BackBuffer != nullptr)
    heading->DrawCentred(GetText("FESTR_NOCOUNTRY"), 494, 226, g_BackBuffer, white);
}

void CNetworkSetupScreen::DrawChat() {
  chatEdit_->Draw(0);
  chatList_->Draw(0);
}

void CNetworkSetupScreen::DrawButtons() {
  DrawSetupButtons(buttons_);
}
