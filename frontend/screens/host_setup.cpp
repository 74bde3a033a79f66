/*
 * Runs the host's side of setting up a network game. Each input event goes down one fixed chain in
 * HandleInput: running file transfers, button states and player list, network messages, then the
 * widgets and the chat entry; a step that uses the event ends the chain. The players' countries
 * live in g_Session's table, which this screen arbitrates and sends out through g_Network, while
 * victory values and options travel as events. Choosing a file clears the countries, reads the
 * file and then broadcasts, in that order. START follows from the same table and is tested again
 * at the click.
 */
#include "frontend/screens/host_setup.h"

#include <algorithm>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/net_event.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "frontend/front_end_manager.h"
#include "frontend/setup/country_choice.h"
#include "frontend/setup/country_info.h"
#include "frontend/setup/file_list.h"
#include "frontend/setup/options_box.h"
#include "frontend/setup/player_line.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/sound.h"
#include "net/session/network.h"
#include "net/session/save_transfer.h"
#include "net/session/session.h"
#include "widgets/edit_box.h"
#include "widgets/gradient_bar.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "widgets/widget_input.h"
#include "world/session/scenario_info.h"

namespace {

constexpr const char* kButtonFont = "gfx\\fonts\\garamond14bold.bmp";

// Capped at kMaxPlayers so that loops over it stay inside the player table, and 0 without a
// session, so the body of such a loop may use g_Session without a test of its own.
int PlayerCount() { return g_Session != nullptr ? std::min(g_Session->PlayerCount(), CSession::kMaxPlayers) : 0; }

// The index of the record with the id below the count, -1 for none.
int IndexOfId(int id) {
  // Id 0 ends the loop before the first record, so it cannot match a record whose id is 0.
  for (int i = 0; id != 0 && i < PlayerCount(); ++i)
    if (g_Session->players[static_cast<std::size_t>(i)].id == id) return i;
  return -1;
}

int SharedSeed() { return g_FrontEnd != nullptr ? g_FrontEnd->SharedSeed() : CFrontEndManager::kInitialSeed; }

}  // namespace

CHostSetupScreen::CHostSetupScreen() : CNetworkSetupScreen(false) {
  // The new seed is drawn before any file can be chosen, because BroadcastSettings hands the
  // shared seed out together with the file.
  if (g_FrontEnd != nullptr) g_FrontEnd->SetSharedSeed(CFrontEndManager::SeedFromTime());
  buttons_[kStart]->SetPosition(642, 552);
  SetButtonEnabled(*buttons_[kStart], false);
  files_ = std::make_unique<CFileList>(134, 220, 1);
  files_->SetPosition(36, 110);
  files_->ScanFiles(kScenarioFolder, "kvg");
  files_->ScanFiles(kSavedGameFolder, "kvg");
  // Gives ReportOptionChanges a baseline from the start; OnButton takes a newer copy each time the
  // options box opens.
  if (g_GameSettings != nullptr) optionBackup_ = g_GameSettings->record;
  CFont* lineFont = FindFont(kPlayerFont);
  // Eight lines of text and one pixel more: with the fallback line height of 16 the list is 8 * 16
  // + 1 = 129 pixels high.
  players_ = std::make_unique<CScrollList>(130, 8 * (lineFont != nullptr ? lineFont->GlyphHeight() : 16) + 1, 0);
  players_->SetPosition(36, 420);
  ban_ = std::make_unique<CImageButton>(kButtonFile, 0, static_cast<std::int8_t>(-1));
  LabelFrontEndButton("FEBTN_BAN", *ban_, FindFont(kButtonFont));
  ban_->SetPosition(34, 544);
  SetButtonEnabled(*ban_, false);
  bar_ = std::make_unique<CGradientBar>(1000, 150, 26, 101, 0);
  bar_->height = kBarHeight;
}

// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// deleting them needs the complete types.
CHostSetupScreen::~CHostSetupScreen() = default;

// A slot is occupied from the accepted file request until HandleInput resets it, at the end of the
// transfer or when the player has gone.
int CHostSetupScreen::RunningSenders() const {
  return static_cast<int>(std::count_if(senders_.begin(), senders_.end(),
                                        [](const auto& s) { return s != nullptr; }));
}

// An empty table answers true, which is why UpdateStartButton tests for at least two players
// first.
bool CHostSetupScreen::EveryPlayerHasCountry() const {
  for (int i = 0; i < PlayerCount(); ++i)
    if (g_Session->players[static_cast<std::size_t>(i)].country == -1) return false;
  return true;
}

// Disabling works at any time, enabling only with both panels closed; when the conditions hold but
// a panel is open, the button keeps the state HandleInput gave it. Two players with countries 4
// and -1 leave START disabled.
void CHostSetupScreen::UpdateStartButton() {
  CImageButton& start = *buttons_[kStart];
  if (choice_ == nullptr || PlayerCount() < 2 || !EveryPlayerHasCountry()) SetButtonEnabled(start, false);
  else if (!victoryOpen_ && !optionsOpen_) SetButtonEnabled(start, true);
}

// chosenLine_ is cleared first because it points at one of the lines deleted below. The host
// therefore has to choose a player again after each change of the table before he can ban him.
void CHostSetupScreen::RebuildPlayerList() {
  chosenLine_ = nullptr;
  // The list owns its nodes, not its lines.
  std::vector<Drawable*> lines;
  // The pointers are collected before RemoveAll, since the nodes that lead to the lines are gone
  // afterwards.
  for (Drawable* line : *players_) lines.push_back(line);
  players_->RemoveAll();
  for (Drawable* line : lines) delete line;
  CFont* font = FindFont(kPlayerFont);
  for (int i = 0; i < PlayerCount(); ++i) {
    // Unnamed records get no line, so a row's place is not its table index; the line is given i
    // itself. With record 1 unnamed, the second row stands for record 2.
    if (g_Session->players[static_cast<std::size_t>(i)].name.empty()) continue;
    players_->Append(new CPlayerLine(font, i));
  }
  players_->ScrollToTop();
}

void CHostSetupScreen::BroadcastSettings() {
  if (!scenarioPath_.empty()) {
    if (g_Network != nullptr) g_Network->AnnounceSaveFile(scenarioPath_.c_str(), SharedSeed());
    auto* victory = new CKVEvent_APPSET_VICTORY(APPSET_VICTORY, g_SystemId);
    // Index 0 carries the condition and 1 to 3 the three values; TakeVictoryValues reads the same
    // layout, so both have to change together.
    victory->Set(CKVEvent_APPSET_VICTORY::kValues, 0, victoryCondition_);
    for (int i = 0; i < 3; ++i)
      victory->Set(CKVEvent_APPSET_VICTORY::kValues, i + 1, values_[static_cast<std::size_t>(i)]);
    SendEventNow(victory);
  }
  if (g_GameSettings == nullptr) return;
  auto* options = new CKVEvent_APPSET_OPTIONS(APPSET_OPTIONS, g_SystemId);
  // The whole record is encoded and only its option part is cut out: the copy starts at kOptions
  // and its length is the size of the event's field, so the image must reach at least that far.
  const CGameSettingsRecord::Image image = g_GameSettings->record.Encode();
  std::span<std::uint8_t> bytes = FieldBytes(*options, CKVEvent_APPSET_OPTIONS::kOptions);
  std::copy_n(image.data() + settings_offset::kOptions, bytes.size(), bytes.data());
  SendEventNow(options);
}

void CHostSetupScreen::AnnounceCountries() {
  if (g_Network == nullptr) return;
  for (int i = 0; i < PlayerCount(); ++i) g_Network->SendPlayerInfoById(g_Session->players[static_cast<std::size_t>(i)].id);
}

void CHostSetupScreen::ChooseFile(COptionRow* row) {
  if (row == nullptr) return;
  // Every row is closed before the chosen one is opened, so at most one row of the list is marked
  // open.
  files_->DeselectAll();
  for (int i = 0; i < files_->RowCount(); ++i) files_->Row(i)->open = false;
  row->Select();
  row->open = true;
  chosenRow_ = row;
  // A new file: nobody holds a country of it yet (a saved game that names the host gives
  // him his country back at once), and nobody starts before choosing again.
  if (g_Session != nullptr) {
    for (int i = 0; i < PlayerCount(); ++i) g_Session->players[static_cast<std::size_t>(i)].country = -1;
  }
  // The broadcast and the announcement send the members and the table as they stand at that
  // moment, so the file has to be read before them.
  ReadChosenFile(CFileList::PathOf(*row));
  BroadcastSettings();
  AnnounceCountries();
  UpdateStartButton();
}

void CHostSetupScreen::ArbitrateCountry(CKVEvent* event) {
  const auto* request = dynamic_cast<const CKVEvent_APPMSG_COUNTRY*>(event);
  if (request == nullptr || g_Session == nullptr) return;
  // The host's own choice is not asked of it.
  if (request->Get(CKVEvent_APPMSG_COUNTRY::kIsHost) != 0) return;
  const int id = request->Get(CKVEvent_APPMSG_COUNTRY::kSessionPlayerId);
  // The origin tells who really sent the event, while the id inside it is only what the sender
  // wrote; the two must agree before the table is touched.
  const std::uint32_t from = event->GetOrigin().player;
  // A player asks for himself only.
  if (from == 0 || static_cast<int>(from) != id) {
    ReceivedDropLog().Log(APPMSG_COUNTRY, "Country request for player %d from player %u dropped", id, from);
    return;
  }
  const int index = IndexOfId(id);
  if (index < 0) return;
  const int country = request->Get(CKVEvent_APPMSG_COUNTRY::kCountry);
  // Without a country choice there is no header, and then no real country can be granted.
  const ScenarioInfo* header = choice_ != nullptr ? choice_->Header() : nullptr;
  const bool offered = country == -1 ||
                       (header != nullptr && std::find(header->nationOrder.begin(), header->nationOrder.end(),
                                                       country) != header->nationOrder.end());
  // The search covers the whole table, the requester included. If one player holds country 3 and
  // another with -1 asks for 3, taken becomes true, his record stays -1, and that -1 is what the
  // send below reports.
  bool taken = false;
  for (int i = 0; i < PlayerCount(); ++i)
    if (g_Session->players[static_cast<std::size_t>(i)].country == country) taken = true;
  if (offered && !taken) g_Session->players[static_cast<std::size_t>(index)].country = country;
  // Either the assignment, or the requester's old value back.
  if (g_Network != nullptr) g_Network->SendPlayerInfoById(id);
}

void CHostSetupScreen::StartSender(CKVEvent* event) {
  const auto* request = dynamic_cast<const CKVEvent_AI_TICK*>(event);
  if (request == nullptr || g_Session == nullptr || scenarioPath_.empty()) return;
  const int index = request->Get(CKVEvent_AI_TICK::kValue);
  const std::uint32_t from = event->GetOrigin().player;
  // The host's own index is refused, and a remote player may ask only for the index that belongs
  // to his id. Origin 0 skips the id comparison but not the range test.
  if (index < 0 || index >= PlayerCount() || index == g_Session->OwnIndex() ||
      (from != 0 && IndexOfId(static_cast<int>(from)) != index)) {
    ReceivedDropLog().Log(kEventFileRequest, "File request for index %d from player %u dropped", index, from);
    return;
  }
  std::unique_ptr<CSaveSender>& slot = senders_[static_cast<std::size_t>(index)];
  // A second request while the slot is occupied keeps the running transfer instead of starting it
  // over.
  if (slot == nullptr) slot = std::make_unique<CSaveSender>(scenarioPath_, index);
}

void CHostSetupScreen::TakeVictoryValues(CKVEvent* event) {
  const auto* e = dynamic_cast<const CKVEvent_APPSET_VICTORY*>(event);
  if (e == nullptr) return;
  victoryCondition_ = e->Get(CKVEvent_APPSET_VICTORY::kValues, 0);
  for (int i = 0; i < 3; ++i) values_[static_cast<std::size_t>(i)] = e->Get(CKVEvent_APPSET_VICTORY::kValues, i + 1);
  // The globals are set together with the members, so the two copies agree once the event has been
  // taken.
  g_VictoryCondition = victoryCondition_;
  g_VictoryYear = values_[0];
  g_VictoryPointTarget = values_[1];
  g_DeathmatchValue = values_[2];
  const ScenarioInfo* header = choice_ != nullptr ? choice_->Header() : nullptr;
  victory_->Init(header ? header->startyear : 0, header ? header->endyear : 0, values_[0], values_[1],
                 values_[2], victoryCondition_);
  AddGreenLine(FormatText(GetText("FEVIC_SUPREMACY_LOG"), {FormatArg::Int(values_[1])}));
}

int CHostSetupScreen::HandleNetworkEvent(CKVEvent* event) {
  // The table is refreshed before the switch, because the handlers below look up ids and indexes
  // in it. Answer 0 passes the event on, 3 means it was used, and 1 that the screen is finished.
  if (g_Network != nullptr) g_Network->RefreshPlayers();
  const std::uint32_t from = event->GetOrigin().player;
  switch (event->GetType()) {
    case APPMSG_CHATSTRING:
      AddChatLine(CKVEvent_APPMSG_CHATSTRING::Text(*event),
                  ReadField(*event, CKVEvent_APPMSG_CHATSTRING::kPlayer));
      return 3;
    case APPMSG_COUNTRY:
      ArbitrateCountry(event);
      return 3;
    case APPSET_VICTORY:
      // Only the panel of this screen sets the values.
      if (from == 0) TakeVictoryValues(event);
      return 3;
    case kEventSettingsRequest:
      if (from == 0) BroadcastSettings();
      return 3;
    case _CKVEVT_SESSION_REMOVED_:
      // Only this machine's own notice closes the screen; one from a player is swallowed without
      // effect.
      if (from != 0) return 3;
      SetRunning(false);
      NotifyParent();
      return 1;
    case kEventFileRequest:
      StartSender(event);
      return 3;
    default:
      return 0;
  }
}

int CHostSetupScreen::OnButton(CKVEvent* event) {
  CImageButton& options = *buttons_[kOptions];
  if (ButtonClicked(options, event)) {
    if (options.IsDown()) {
      // Copied before the box can change anything, so that closing it can report the differences.
      if (g_GameSettings != nullptr) optionBackup_ = g_GameSettings->record;
      options_->Open();
      optionsOpen_ = true;
    } else {
      optionsOpen_ = false;
    }
    return 3;
  }
  if (ButtonClicked(*buttons_[kStart], event)) {
    // The countries may have changed since the button was last set, so the condition is tested
    // again at the click; a START disabled here uses up the click and does nothing else.
    UpdateStartButton();
    if (buttons_[kStart]->IsDisabled()) return 3;
    NotifyParent();
    if (g_Network != nullptr) {
      g_Network->MarkPlayerCountries();
      g_Network->ResetReady();
    }
    SetRunning(true);
    return 1;
  }
  if (ButtonClicked(*buttons_[kBack], event)) {
    NotifyParent();
    // Out before the session closes.
    SendEventNow(new CKVEventPlain(_CKVEVT_SESSION_REMOVED_, g_SystemId));
    g_Scheduler.FlushOutgoing();
    SetRunning(false);
    if (g_Session != nullptr) g_Session->Close();
    return 1;
  }
  return 0;
}

int CHostSetupScreen::HandleInput(CKVEvent* event) {
  if (event == nullptr) return 0;
  // 1. The senders.
  bool consumed = false;
  // All senders get the event, even after one has used it. Answer 1 means the transfer is over and
  // frees the slot for a later request of the same player.
  for (std::unique_ptr<CSaveSender>& sender : senders_) {
    if (sender == nullptr) continue;
    if (sender->PlayerGone()) {
      sender.reset();
      continue;
    }
    const int answer = sender->HandleEvent(event);
    if (answer == 1) sender.reset();
    if (answer != 0) consumed = true;
  }
  if (consumed) return 3;
  // 2. Button states.
  CImageButton& start = *buttons_[kStart];
  // The states are set afresh on each event that gets this far, rather than at the moments a panel
  // opens or closes.
  if (!victoryOpen_ && !optionsOpen_) SetButtonEnabled(*buttons_[kOptions], true);
  if (victoryOpen_) {
    SetButtonEnabled(*buttons_[kOptions], false);
    SetButtonEnabled(start, false);
  }
  if (optionsOpen_) SetButtonEnabled(start, false);
  // 3. The player list follows the table.
  if (g_Session != nullptr && g_Session->playersChanged) {
    g_Session->playersChanged = false;
    RebuildPlayerList();
  }
  // 4.
  if (const int answer = CFrontEndScreen::HandleInput(event)) return answer;
  if (const int answer = HandleNetworkEvent(event)) return answer;
  // 5. The player list: a click chooses the line under the pointer.
  const int listAnswer = players_->HandleEvent(event);
  if (event->GetType() == _CKVEVT_MOUSELBUP_) {
    // The test includes the borders and reaches kHitMargin to the right of the line. A release
    // beside all lines keeps the earlier choice.
    const int px = widget_input::EventX(*event), py = widget_input::EventY(*event);
    for (Drawable* item : *players_) {
      auto* line = dynamic_cast<CPlayerLine*>(item);
      if (line != nullptr && px >= line->X() && px <= line->X() + line->GetWidth() + CPlayerLine::kHitMargin &&
          py >= line->Y() && py <= line->Y() + line->GetHeight())
        chosenLine_ = line;
    }
  }
  // Answered only after the hit test, so that a click the list uses for itself still chooses a
  // player.
  if (listAnswer != 0) return listAnswer;
  // 6. BAN.
  const int own = g_Session != nullptr ? g_Session->OwnIndex() : 0;
  // The host's own line can be chosen but not banned.
  SetButtonEnabled(*ban_, chosenLine_ != nullptr && chosenLine_->PlayerIndex() != own);
  if (const int answer = ban_->HandleEvent(event)) {
    if (ban_->WasClicked() && !ban_->IsDisabled() && chosenLine_ != nullptr)
      SendTransferEvent(kEventBan, chosenLine_->PlayerIndex());
    return answer;
  }
  // 7. The chat list and the buttons.
  if (const int answer = chatList_->HandleEvent(event)) return answer;
  if (!victoryOpen_ && !optionsOpen_) {
    if (const int answer = OnButton(event)) return answer;
  }
  // 8. The file list.
  if (files_->HandleEvent(event) != 0) {
    if (auto* row = dynamic_cast<COptionRow*>(files_->CurrentItem())) ChooseFile(row);
    return 3;
  }
  // 9. The options box.
  if (optionsOpen_) {
    const int answer = options_->HandleEvent(event);
    if (answer == 1) {
      optionsOpen_ = false;
      // OnButton reads IsDown to tell opening from closing, so the button has to come up when the
      // box closes by itself.
      buttons_[kOptions]->SetUp();
      if (g_GameSettings != nullptr) ReportOptionChanges(optionBackup_, g_GameSettings->record);
      return 3;
    }
    if (answer != 0) return answer;
  }
  // 10. The country choice.
  if (choice_ != nullptr) {
    if (const int answer = choice_->HandleEvent(event)) {
      if (FollowChoice()) {
        if (g_Sound != nullptr) g_Sound->PlayEffect(kChooseSound);
      }
      // This path returns before the last step, so the start condition is checked here as well.
      UpdateStartButton();
      return answer;
    }
  }
  // 11. The information, or the victory panel.
  if (!optionsOpen_ && !victoryOpen_ && info_ != nullptr) {
    if (const int answer = info_->HandleEvent(event)) return answer;
  }
  if (victoryOpen_) {
    const int answer = victory_->HandleEvent(event);
    if (answer == 1) {
      victoryOpen_ = false;
      // The accepted values go out as an event and are stored in TakeVictoryValues when such an
      // event arrives with origin 0; a cancelled panel puts the saved values back instead.
      if (victory_->accepted) {
        auto* victory = new CKVEvent_APPSET_VICTORY(APPSET_VICTORY, g_SystemId);
        victory->Set(CKVEvent_APPSET_VICTORY::kValues, 0, victory_->GetSelectedCondition());
        for (int i = 0; i < 3; ++i)
          victory->Set(CKVEvent_APPSET_VICTORY::kValues, i + 1, values_[static_cast<std::size_t>(i)]);
        PostNetworkEvent(victory);
      } else {
        values_ = savedValues_;
        victoryCondition_ = savedCondition_;
      }
      return 3;
    }
    if (answer != 0) return answer;
  }
  // 12. The chat entry.
  if (const int answer = HandleChatEntry(event)) return answer;
  // 13. The start condition.
  UpdateStartButton();
  return 0;
}

int CHostSetupScreen::Draw(int /*parameter*/) {
  DrawFrame();
  DrawChoice("FESTR_NOSCENARIO");
  DrawChat();
  files_->Draw(0);
  DrawButtons();
  // The running transfers, one bar under another.
  int row = 0;
  // One bar serves all transfers, and row counts only the occupied slots, so the bars leave no
  // gaps: senders in slots 2 and 5 are drawn at y 420 and 432.
  for (const std::unique_ptr<CSaveSender>& sender : senders_) {
    if (sender == nullptr) continue;
    bar_->x = 36;
    bar_->y = kBarY + kBarHeight * row++;
    bar_->maximum = sender->Total();
    bar_->fill = sender->Percent();
    bar_->number = sender->Percent();
    bar_->Draw(0);
  }
  for (Drawable* item : *players_) {
    if (item == chosenLine_) item->Select();
    else item->Deselect();
  }
  players_->Draw(0);
  ban_->Draw(0);
  return 0;
}
