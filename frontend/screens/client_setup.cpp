/*
 * The client's side of a network game's set-up, which follows the host's word rather than deciding
 * anything itself. HandleInput passes each event through the input delay, the file receiver, the
 * network handler and then the widgets, stopping at the first answer that is not 0. An announced
 * scenario is compared with the local file and, when they differ, requested from the host; the
 * choice of country then waits for a new announcement. Values from the host are checked for range
 * before they reach the session, the globals or the settings. The screen finishes with its running
 * flag set when the host starts, and clear when the session is left or lost.
 */
#include "frontend/screens/client_setup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/file.h"
#include "core/net_event.h"
#include "core/text_database.h"
#include "core/util.h"
#include "frontend/front_end_manager.h"
#include "frontend/setup/country_choice.h"
#include "frontend/setup/country_info.h"
#include "frontend/setup/options_box.h"
#include "media/font.h"
#include "media/graphics.h"
#include "net/session/network.h"
#include "net/session/save_transfer.h"
#include "net/session/session.h"
#include "platform/paths.h"
#include "widgets/edit_box.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "world/country/tags.h"
#include "world/session/scenario_info.h"

namespace {

// Zero without a session, which lets the loops below run without a test of their own; the limit
// keeps them within the player slots.
int PlayerCount() { return g_Session != nullptr ? std::min(g_Session->PlayerCount(), CSession::kMaxPlayers) : 0; }

// The next transfer writes the file the last mismatching announcement named; reading it
// empties the front end's start path, as the transfer's start does.
std::string TakeTransferTarget() {
  if (g_FrontEnd == nullptr) return {};
  std::string target = g_FrontEnd->StartScenarioPath();
  g_FrontEnd->SetStartScenarioPath({});
  return target;
}

}  // namespace

CClientSetupScreen::CClientSetupScreen()
    : CNetworkSetupScreen(true), receiver_(&TakeTransferTarget) {
  // START stays out of sight: the client starts on the host's word.
  buttons_[kStart]->SetPosition(-100, -100);
}

CClientSetupScreen::~CClientSetupScreen() = default;

bool CClientSetupScreen::FromHost(const CKVEvent& event) {
  // Player 0 marks an event made on this machine, which passes. Anything else must carry the
  // host's id in an open session, or it is logged and dropped.
  const std::uint32_t from = event.GetOrigin().player;
  if (from == 0) return true;
  const bool host = g_Session != nullptr && g_Session->IsOpen() && from == g_Session->Transport().HostId();
  if (!host)
    ReceivedDropLog().Log(event.GetType(), "Set-up event %d from player %u, not the host, dropped", event.GetType(),
                          from);
  return host;
}

bool CClientSetupScreen::IsScenarioName(const std::string& name) { return IsScenarioFileName(name); }

bool CClientSetupScreen::EveryPlayerHasCountry() const {
  // A country of -1 means no choice yet. Without players the answer is true, so HandleInput asks
  // for choice_ as well.
  for (int i = 0; i < PlayerCount(); ++i)
    if (g_Session->players[static_cast<std::size_t>(i)].country == -1) return false;
  return true;
}

int CClientSetupScreen::LeaveSession() {
  // The parent is told while the session is still open. The cleared flag together with the answer
  // 1 makes the manager go back.
  NotifyParent();
  SetRunning(false);
  if (g_Session != nullptr) {
    g_Session->EndLoadHold();
    g_Session->Close();
  }
  return 1;
}

// Brings the choice and the country information in line with this player's session record, which
// changes only on the host's confirmation or when a new file clears it.
void CClientSetupScreen::FollowOwnCountry() {
  const SessionPlayer* own = g_Session != nullptr ? g_Session->OwnPlayer() : nullptr;
  if (choice_ == nullptr || own == nullptr) return;
  choice_->SelectCountry(own->country);
  const int index = choice_->SelectedIndex();
  // Nothing is rebuilt when the same country is already shown. The same index with info_ empty
  // still goes on, so the information comes back after it was dropped.
  if (index == selectedCountry_ && (index == -1 || info_ != nullptr)) return;
  if (index == -1) {
    info_.reset();
    selectedCountry_ = -1;
  } else {
    ShowInfo(index);
  }
}

void CClientSetupScreen::OnAnnouncement(CKVEvent* event) {
  const auto* e = dynamic_cast<const CKVEvent_APPMSG_SCENARIO*>(event);
  if (e == nullptr) return;
  // Taken before the early returns, because a repeated announcement of the same file can still
  // bring a new seed.
  if (g_FrontEnd != nullptr) g_FrontEnd->SetSharedSeed(e->Get(CKVEvent_APPMSG_SCENARIO::kSeed));
  const std::string name = ReadText(*e, CKVEvent_APPMSG_SCENARIO::kFileName);
  if (!IsScenarioName(name)) {
    ReceivedDropLog().Log(APPMSG_SCENARIO, "Announced file \"%s\" lies outside the scenarios; ignored", name.c_str());
    return;
  }
  // Kept even if the file turns out to be missing here: when the host starts, this name is
  // compared with scenarioPath_ to see whether the right file is held.
  announced_ = name;
  // The same file announced again, in whatever letter case, leaves the country choice and the
  // panels as they are.
  if (!scenarioPath_.empty() && EqualIgnoringCase(name, scenarioPath_)) return;
  const std::string file = name + ".kvg";
  // TakeTransferTarget reads this name when a transfer starts, so it has to be set before the file
  // is requested.
  if (g_FrontEnd != nullptr) g_FrontEnd->SetStartScenarioPath(file);
  std::vector<std::uint8_t> bytes;
  bool readable = false;
  {
    // A missing or unreadable file is an ordinary case here, answered with a transfer, so its
    // errors go to the log while this scope lasts.
    CErrorSinkScope quiet(ErrorSink::kLog);
    // The probe makes sure that CFile is only constructed on a file that can be opened.
    if (std::FILE* probe = platform::OpenDataFile(file, "rb")) {
      std::fclose(probe);
      CFile copy(file);
      readable = copy.IsOpen() && copy.Size() >= 0;
      // An empty file counts as readable with no bytes, and can then match only an announced size
      // of 0.
      if (readable && copy.Size() > 0) {
        bytes.resize(static_cast<std::size_t>(copy.Size()));
        readable = copy.Read(bytes.data(), bytes.size());
      }
    }
  }
  const int seed = e->Get(CKVEvent_APPMSG_SCENARIO::kSeed);
  // The cheap size test comes first, so the sum is computed only for a file of the right length.
  // The sum takes the announced seed, so it has to be the one from this same event.
  const bool matches = readable && static_cast<int>(bytes.size()) == e->Get(CKVEvent_APPMSG_SCENARIO::kFileSize) &&
                       CSession::ByteSum(bytes, seed) == e->Get(CKVEvent_APPMSG_SCENARIO::kChecksum);
  // The own choice belonged to the file before.
  SetOwnCountry(-1);
  info_.reset();
  selectedCountry_ = -1;
  if (!matches) {
    // Fetched from the host; until it has come and been announced again, we wait.
    choice_.reset();
    // Emptied so that the next announcement of this name is not taken for a repeat and skipped,
    // and so that a start by the host before then makes the client leave.
    scenarioPath_.clear();
    SendTransferEvent(kEventFileRequest, g_Session != nullptr ? g_Session->OwnIndex() : 0);
    return;
  }
  ReadChosenFile(name);
  // Copied after the chosen file is read, in the same order as OnVictory uses: year, point target,
  // deathmatch value.
  g_VictoryYear = values_[0];
  g_VictoryPointTarget = values_[1];
  g_DeathmatchValue = values_[2];
  SetButtonEnabled(*buttons_[kStart], false);
}

void CClientSetupScreen::OnCountry(CKVEvent* event) {
  const auto* e = dynamic_cast<const CKVEvent_APPMSG_COUNTRY*>(event);
  // Only the host's confirmation counts; a choice that has not come back from the host changes no
  // record.
  if (e == nullptr || e->Get(CKVEvent_APPMSG_COUNTRY::kIsHost) == 0 || g_Session == nullptr) return;
  const int id = e->Get(CKVEvent_APPMSG_COUNTRY::kSessionPlayerId);
  const int country = e->Get(CKVEvent_APPMSG_COUNTRY::kCountry);
  // -1 withdraws a choice and 1 to 65 are countries. Draw later passes the stored number to
  // GetCountryTag, so nothing else may get into the record.
  if (country != -1 && (country < 1 || country > 65)) {
    ReceivedDropLog().Log(APPMSG_COUNTRY, "Country %d for player %d dropped", country, id);
    return;
  }
  for (int i = 0; i < PlayerCount(); ++i) {
    SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
    // Id 0 matches nobody, even where a slot's own id is 0.
    if (id == 0 || p.id != id) continue;
    p.country = country;
    // A confirmation after the file changed touches the record alone.
    if (i == g_Session->OwnIndex()) FollowOwnCountry();
  }
}

void CClientSetupScreen::OnVictory(CKVEvent* event) {
  const auto* e = dynamic_cast<const CKVEvent_APPSET_VICTORY*>(event);
  // Without a choice there is no scenario header to check the years against, so the values are
  // dropped.
  if (e == nullptr || choice_ == nullptr) return;
  const int condition = e->Get(CKVEvent_APPSET_VICTORY::kValues, 0);
  const CVictoryPanel::Values values{e->Get(CKVEvent_APPSET_VICTORY::kValues, 1),
                                     e->Get(CKVEvent_APPSET_VICTORY::kValues, 2),
                                     e->Get(CKVEvent_APPSET_VICTORY::kValues, 3)};
  const ScenarioInfo* header = choice_->Header();
  // The end year must lie after the start year and may equal the scenario's last: with a header of
  // 1936 to 1948, 1936 is refused while 1937 and 1948 pass.
  const bool inRange = condition >= 0 && condition <= 3 && values[0] > header->startyear &&
                       values[0] <= header->endyear && values[1] >= 0 && values[1] <= kLargestVictoryTarget &&
                       values[2] >= CVictoryPanel::kLowestDeathmatch && values[2] <= CVictoryPanel::kHighestDeathmatch;
  if (!inRange) {
    ReceivedDropLog().Log(APPSET_VICTORY, "Victory values %d, %d, %d, %d out of range; dropped", condition,
                          values[0], values[1], values[2]);
    return;
  }
  // Unchanged values stop here, which spares the panel a needless new Init.
  if (condition == victoryCondition_ && values == values_) return;
  victoryCondition_ = condition;
  values_ = values;
  g_VictoryCondition = condition;
  g_VictoryYear = values[0];
  g_VictoryPointTarget = values[1];
  g_DeathmatchValue = values[2];
  victory_->Init(header->startyear, header->endyear, values[0], values[1], values[2], condition);
}

void CClientSetupScreen::OnOptions(CKVEvent* event) {
  const auto* e = dynamic_cast<const CKVEvent_APPSET_OPTIONS*>(event);
  if (e == nullptr || g_GameSettings == nullptr) return;
  std::span<const std::uint8_t> bytes = FieldBytes(*e, CKVEvent_APPSET_OPTIONS::kOptions);
  std::array<std::int32_t, kReportedOptions> v{};
  // Copied as bytes, because the field gives no promise of being aligned for 32-bit integers.
  std::memcpy(v.data(), bytes.data(), sizeof v);
  // Each lies in the range the settings keep (the key tables are indexed by them).
  constexpr std::array<int, kReportedOptions> kHighest{4, 4, 7, 1, 1, 1, 1, 1};
  // All values are checked before any is stored, so one bad value leaves the settings untouched. A
  // third value of 7 passes, while 8 drops the whole event.
  for (int i = 0; i < kReportedOptions; ++i) {
    if (v[static_cast<std::size_t>(i)] < 0 || v[static_cast<std::size_t>(i)] > kHighest[static_cast<std::size_t>(i)]) {
      ReceivedDropLog().Log(APPSET_OPTIONS, "Options dropped: option %d is %d", i, v[static_cast<std::size_t>(i)]);
      return;
    }
  }
  CGameSettingsRecord& record = g_GameSettings->record;
  // A copy from before the change, for ReportOptionChanges to compare with the new record.
  const CGameSettingsRecord before = record;
  // The order is that of the event and must match kHighest: the game speed is third in both, with
  // its limit of 7.
  std::int32_t* fields[kReportedOptions] = {&record.aiAggressiveness, &record.difficulty,    &record.gameSpeed,
                                            &record.fogOfWar,         &record.randomOption,  &record.monarchOption,
                                            &record.missionsOption,   &record.baseVpOption};
  for (int i = 0; i < kReportedOptions; ++i) *fields[i] = v[static_cast<std::size_t>(i)];
  ReportOptionChanges(before, record);
  // optionsOpen_ is left alone, so a box that was closed does not start to take input.
  options_->Open();
}

// Answers 3 for an event that ends here, 1 when the screen is finished and 0 when the widgets may
// still see it. Most events that FromHost refuses are answered with 3 too, so they stop here
// without effect.
int CClientSetupScreen::HandleNetworkEvent(CKVEvent* event) {
  switch (event->GetType()) {
    case APPMSG_CHATSTRING:
      // Chat is taken from any player, so there is no host test.
      AddChatLine(CKVEvent_APPMSG_CHATSTRING::Text(*event), ReadField(*event, CKVEvent_APPMSG_CHATSTRING::kPlayer));
      return 3;
    case APPMSG_LOADGAME:
      if (!FromHost(*event)) return 3;
      // Only from the file this machine holds, never from a stale or missing one.
      if (scenarioPath_.empty() || !EqualIgnoringCase(scenarioPath_, announced_)) {
        LogLine("The host started on %s, which this machine does not hold; leaving the session",
                announced_.c_str());
        return LeaveSession();
      }
      if (g_Network != nullptr) g_Network->MarkPlayerCountries();
      NotifyParent();
      // The set flag together with the answer 1 sends the manager forward instead of back.
      SetRunning(true);
      return 1;
    case APPMSG_SCENARIO:
      if (FromHost(*event)) OnAnnouncement(event);
      return 3;
    case APPMSG_COUNTRY:
      if (ReadField(*event, CKVEvent_APPMSG_COUNTRY::kIsHost) != 0 && FromHost(*event)) OnCountry(event);
      return 3;
    case APPSET_VICTORY:
      if (FromHost(*event)) OnVictory(event);
      return 3;
    case APPSET_OPTIONS:
      if (FromHost(*event)) OnOptions(event);
      // The answer 0 lets the event go on to the chat list and the open boxes.
      return 0;
    case _CKVEVT_PLAYER_DATA_:
      if (FromHost(*event) && g_Session != nullptr) g_Session->StorePlayer(*event);
      return 3;
    case _CKVEVT_SESSION_REMOVED_:
      if (!FromHost(*event)) return 3;
      SetRunning(false);
      NotifyParent();
      return 1;
    case kEventBan: {
      if (!FromHost(*event)) return 3;
      const int index = ReadField(*event, CKVEvent_AI_TICK::kValue);
      // A ban of another player is not handled here and goes on; only this player's own index ends
      // the session.
      if (g_Session == nullptr || index != g_Session->OwnIndex()) return 0;
      NotifyParent();
      g_Session->Close();
      new CBanNotice();
      SetRunning(false);
      return 1;
    }
    default:
      return 0;
  }
}

int CClientSetupScreen::OnButton(CKVEvent* event) {
  CImageButton& options = *buttons_[kOptions];
  if (ButtonClicked(options, event)) {
    // The button stays down while the box is open, so its state after the click tells whether the
    // click opened or closed the box.
    if (options.IsDown()) {
      options_->Open();
      optionsOpen_ = true;
    } else {
      optionsOpen_ = false;
    }
    return 3;
  }
  if (ButtonClicked(*buttons_[kBack], event)) return LeaveSession();
  return 0;
}

int CClientSetupScreen::HandleInput(CKVEvent* event) {
  if (event == nullptr) return 0;
  if (const int answer = CFrontEndScreen::HandleInput(event)) return answer;
  // The receiver comes before the network handler and the widgets, so an open box cannot hold up a
  // file transfer.
  if (const int answer = receiver_.HandleEvent(event)) return answer;
  CImageButton& start = *buttons_[kStart];
  // The button states are worked out anew on each event that gets this far, so they follow the
  // players' choices without separate notice.
  if (!victoryOpen_ && !optionsOpen_) {
    SetButtonEnabled(*buttons_[kOptions], true);
    SetButtonEnabled(start, choice_ != nullptr && EveryPlayerHasCountry());
  }
  if (victoryOpen_) {
    // With the options button off, the options box cannot be opened by it over the victory box.
    SetButtonEnabled(*buttons_[kOptions], false);
    SetButtonEnabled(start, false);
  }
  if (optionsOpen_) SetButtonEnabled(start, false);
  // Network events come before the boxes, so the host's word takes effect whichever box is open.
  if (const int answer = HandleNetworkEvent(event)) return answer;
  if (const int answer = chatList_->HandleEvent(event)) return answer;
  if (optionsOpen_) {
    const int answer = options_->HandleEvent(event);
    // From the box, 1 means it was closed. It is turned into 3, because 1 from this method would
    // finish the whole screen. Raising the button makes the next click open the box again.
    if (answer == 1) {
      optionsOpen_ = false;
      buttons_[kOptions]->SetUp();
      return 3;
    }
    if (answer != 0) return answer;
  }
  if (choice_ != nullptr) {
    // The screen follows the choice only when the choice handled the event; otherwise the event
    // goes on to the widgets below.
    if (const int answer = choice_->HandleEvent(event)) {
      FollowChoice();
      return answer;
    }
  }
  // The country information takes no input while a box is open, so a click meant for the box
  // cannot reach it.
  if (!optionsOpen_ && !victoryOpen_ && info_ != nullptr) {
    if (const int answer = info_->HandleEvent(event)) return answer;
  }
  if (victoryOpen_) {
    const int answer = victory_->HandleEvent(event);
    // As with the options box, 1 only closes the box and must not leave this method as it is.
    if (answer == 1) {
      victoryOpen_ = false;
      return 3;
    }
    if (answer != 0) return answer;
  }
  if (const int answer = OnButton(event)) return answer;
  if (const int answer = HandleChatEntry(event)) return answer;
  return 0;
}

int CClientSetupScreen::Draw(int /*parameter*/) {
  DrawFrame();
  DrawChoice("FESTR_WAITSCENARIO");
  DrawChat();
  DrawButtons();
  CFont* font = FindFont(kPlayerFont);
  if (font == nullptr || g_BackBuffer == nullptr || g_Session == nullptr) return 0;
  const int h = font->GlyphHeight();
  const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
  const std::string share = std::to_string(receiver_.Percent());
  // The received share, a number and a percent sign, right-aligned at x 186.
  auto drawShare = [&](int y) {
    // Draw returns the x after the text, where the percent sign goes. With a number 16 pixels wide
    // and a sign of 8, the text starts at 162, the sign at 178, and both end at 186.
    const int x = font->Draw(share.c_str(), 186 - font->GetTextWidth(share.c_str()) - font->CharWidth('%'), y,
                             g_BackBuffer, white);
    font->DrawCharacter('%', x, y, g_BackBuffer, white);
  };
  for (int i = 0; i < PlayerCount(); ++i) {
    const SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
    // The row comes from the slot's index, so a slot without a name leaves a gap and the others
    // keep their place. With glyphs 12 pixels high, slot 2 stands at y 445.
    if (p.name.empty()) continue;
    const int y = 421 + h * i;
    font->Draw(p.name.c_str(), 36, y, g_BackBuffer, white);
    // The receiver knows only this machine's transfer, so the share takes the place of the country
    // in the own row alone.
    const bool receiving = receiver_.IsReceiving() && i == g_Session->OwnIndex();
    if (receiving) drawShare(y);
    else if (p.country == -1)
      font->Draw(GetText("FESTR_NOSELECTION"), 122, y, g_BackBuffer, CGraphics::MakeColour(192, 64, 0));
    else
      font->DrawRight(GetCountryTag(p.country), 186, y, g_BackBuffer, white);
  }
  return 0;
}
