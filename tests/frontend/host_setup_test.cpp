// The host's set-up screen with the real session as host and scripted peers as clients.
#include "frontend/screens/host_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/text_database.h"
#include "core/text_format.h"
#include "frontend/setup/options_box.h"
#include "frontend/setup/player_line.h"
#include "media/graphics.h"
#include "net/session/save_transfer.h"
#include "tests/frontend/network_setup_test_support.h"
#include "widgets/scroll_list.h"

namespace frontend_test {
namespace {

namespace fs = std::filesystem;

class HostSetupTest : public NetworkSetupTest {
 protected:
  void SetUp() override {
    NetworkSetupTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(ShowHostScreen());
  }
  CHostSetupScreen* Screen() { return dynamic_cast<CHostSetupScreen*>(Manager().CurrentScreen()); }
  // A client joined and listed on the host's screen.
  ScriptedPeer& Join(const std::string& name) {
    ScriptedPeer& peer = AddPeer();
    EXPECT_TRUE(peer.JoinHost(name));
    const int before = g_Session->PlayerCount();
    EXPECT_TRUE(PumpUntil([&] {
      Nudge();
      return g_Session->PlayerCount() == before + 1 && !g_Session->playersChanged;
    }));
    return peer;
  }
  void ChooseFile(const std::string& label) {
    COptionRow* row = RowLabelled(*Screen()->FileList(), label);
    ASSERT_NE(row, nullptr) << label;
    ClickRow(*row);
  }
  int Nation(int index) { return Screen()->Choice()->Header()->nationOrder[static_cast<std::size_t>(index)]; }
  int CountryOf(int record) { return g_Session->players[static_cast<std::size_t>(record)].country; }
  // The host's last word on a player's country, as a peer heard it.
  static int Confirmed(const ScriptedPeer& peer, std::uint32_t id) {
    for (auto it = peer.received.rbegin(); it != peer.received.rend(); ++it) {
      if ((*it)->GetType() != APPMSG_COUNTRY) continue;
      const auto& e = static_cast<const CKVEvent_APPMSG_COUNTRY&>(**it);
      if (static_cast<std::uint32_t>(e.Get(CKVEvent_APPMSG_COUNTRY::kSessionPlayerId)) == id &&
          e.Get(CKVEvent_APPMSG_COUNTRY::kIsHost) == 1)
        return e.Get(CKVEvent_APPMSG_COUNTRY::kCountry);
    }
    return -100;
  }
  // The peer asks for a country and the host has answered.
  void Ask(ScriptedPeer& peer, int country) {
    const std::size_t before = peer.received.size();
    peer.Send(*CountryMessage(peer.Id(), country, false));
    ASSERT_TRUE(PumpUntil([&] {
      for (std::size_t i = before; i < peer.received.size(); ++i)
        if (peer.received[i]->GetType() == APPMSG_COUNTRY &&
            static_cast<std::uint32_t>(ReadField(*peer.received[i], CKVEvent_APPMSG_COUNTRY::kSessionPlayerId)) == peer.Id())
          return true;
      return false;
    }));
  }
};

using HostSetup = HostSetupTest;
using HostSetupLines = SetupScreenTest;

// The three settings in their order, from the given place of the peer's mail on.
std::vector<int> SettingsTypes(const ScriptedPeer& peer, std::size_t from = 0) {
  std::vector<int> types;
  for (std::size_t i = from; i < peer.received.size(); ++i) {
    const int t = peer.received[i]->GetType();
    if (t == APPMSG_SCENARIO || t == APPSET_VICTORY || t == APPSET_OPTIONS) types.push_back(t);
  }
  return types;
}

TEST_F(HostSetup, JoinsRebuildThePlayerListAndEachJoinSendsTheSettingsInOrder) {
  ChooseFile("test");
  Pump();  // to nobody yet
  EXPECT_EQ(Screen()->StartScenarioPath(), "scenarios\\test");
  EXPECT_EQ(Screen()->PlayerList()->Count(), 1);
  ScriptedPeer& a = Join("Astrid");
  EXPECT_EQ(Screen()->PlayerList()->Count(), 2);
  ASSERT_TRUE(PumpUntil([&] { return a.Count(APPSET_OPTIONS) >= 1; }));
  EXPECT_EQ(SettingsTypes(a), (std::vector<int>{APPMSG_SCENARIO, APPSET_VICTORY, APPSET_OPTIONS}));
  const auto& announced = static_cast<const CKVEvent_APPMSG_SCENARIO&>(*a.Last(APPMSG_SCENARIO));
  EXPECT_EQ(ReadText(announced, CKVEvent_APPMSG_SCENARIO::kFileName), "scenarios\\test");
  EXPECT_EQ(announced.Get(CKVEvent_APPMSG_SCENARIO::kSeed), g_FrontEnd->SharedSeed());
  const std::size_t seen = a.received.size();
  ScriptedPeer& b = Join("Bjorn");
  EXPECT_EQ(Screen()->PlayerList()->Count(), 3);
  ASSERT_TRUE(PumpUntil([&] { return b.Count(APPSET_OPTIONS) >= 1 && a.Count(APPSET_OPTIONS) >= 2; }))
      << ::testing::PrintToString(a.Types()) << " / " << ::testing::PrintToString(b.Types());
  EXPECT_EQ(SettingsTypes(b), (std::vector<int>{APPMSG_SCENARIO, APPSET_VICTORY, APPSET_OPTIONS}));
  EXPECT_EQ(SettingsTypes(a, seen), (std::vector<int>{APPMSG_SCENARIO, APPSET_VICTORY, APPSET_OPTIONS}));
  // Both learned every record; the lines show the names in table order.
  std::vector<std::string> names;
  for (Drawable* item : *Screen()->PlayerList()) names.push_back(static_cast<CPlayerLine*>(item)->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Sigrid", "Astrid", "Bjorn"}));
  EXPECT_GE(b.Count(_CKVEVT_PLAYER_DATA_), 3);
}

TEST_F(HostSetup, TheHostDecidesTheCountriesAndDropsForgedRequests) {
  ChooseFile("test");
  ScriptedPeer& a = Join("Astrid");
  ScriptedPeer& b = Join("Bjorn");
  // Two ask for one country at once: the first handled wins, the second gets -1 back.
  a.Send(*CountryMessage(a.Id(), Nation(1), false));
  b.Send(*CountryMessage(b.Id(), Nation(1), false));
  ASSERT_TRUE(PumpUntil([&] { return Confirmed(b, b.Id()) != -100 && Confirmed(b, a.Id()) != -100; }));
  const bool aFirst = CountryOf(1) == Nation(1);
  EXPECT_NE(aFirst, CountryOf(2) == Nation(1));
  EXPECT_EQ(Confirmed(b, aFirst ? a.Id() : b.Id()), Nation(1));
  EXPECT_EQ(Confirmed(b, aFirst ? b.Id() : a.Id()), -1);
  ScriptedPeer& loser = aFirst ? b : a;
  const int loserRecord = aFirst ? 2 : 1;

  // -1 is refused while another player (the host) holds none; the old value comes back.
  Ask(loser, Nation(2));
  ASSERT_EQ(CountryOf(loserRecord), Nation(2));
  Ask(loser, -1);
  EXPECT_EQ(CountryOf(loserRecord), Nation(2));
  EXPECT_EQ(Confirmed(loser, loser.Id()), Nation(2));

  // Forged: a request for another player, a country the file does not offer, no country id.
  loser.Send(*CountryMessage(peers_[0]->Id() == loser.Id() ? peers_[1]->Id() : peers_[0]->Id(), Nation(3), false));
  Ask(loser, 66);
  Ask(loser, 0);
  int notOffered = 1;
  while (std::find(Screen()->Choice()->Header()->nationOrder.begin(), Screen()->Choice()->Header()->nationOrder.end(),
                   notOffered) != Screen()->Choice()->Header()->nationOrder.end())
    ++notOffered;
  Ask(loser, notOffered);
  Settle();
  EXPECT_EQ(CountryOf(1) == Nation(3) || CountryOf(2) == Nation(3), false);
  EXPECT_EQ(CountryOf(loserRecord), Nation(2));
  EXPECT_EQ(Confirmed(loser, loser.Id()), Nation(2));
}

TEST_F(HostSetup, StartWaitsForEveryCountryAndANewFileResetsThem) {
  ChooseFile("test");
  CImageButton& start = *Screen()->GetButton(CHostSetupScreen::kStart);
  ClickShieldOf(*Screen()->Choice(), 0);
  ASSERT_EQ(CountryOf(0), Nation(0));
  Nudge();
  EXPECT_TRUE(start.IsDisabled()) << "the host alone";
  ScriptedPeer& a = Join("Astrid");
  Nudge();
  EXPECT_TRUE(start.IsDisabled()) << "Astrid has no country";
  Ask(a, Nation(1));
  Nudge();
  EXPECT_FALSE(start.IsDisabled());

  // Another file: every country is gone, on every machine, and START waits again.
  const std::size_t before = a.received.size();
  ChooseFile("nykoping");
  EXPECT_EQ(CountryOf(0), -1);
  EXPECT_EQ(CountryOf(1), -1);
  Nudge();
  EXPECT_TRUE(start.IsDisabled());
  ASSERT_TRUE(PumpUntil([&] { return Confirmed(a, a.Id()) == -1 && Confirmed(a, g_Session->ownId) == -1; }));
  // The announcement comes before the clearing of the countries.
  std::size_t scenarioAt = 0, clearedAt = 0;
  for (std::size_t i = before; i < a.received.size(); ++i) {
    if (a.received[i]->GetType() == APPMSG_SCENARIO && scenarioAt == 0) scenarioAt = i;
    if (a.received[i]->GetType() == APPMSG_COUNTRY) clearedAt = i;
  }
  EXPECT_LT(scenarioAt, clearedAt);
  ClickShieldOf(*Screen()->Choice(), 0);
  Ask(a, Nation(1));
  Nudge();
  EXPECT_FALSE(start.IsDisabled());

  // START: the clients are told to load, the control table follows the countries.
  EXPECT_EQ(ClickButton(start), 3);
  EXPECT_EQ(Manager().CurrentScreen(), nullptr);
  EXPECT_EQ(Manager().StartScenarioPath(), "scenarios\\nykoping");
  EXPECT_EQ(g_ControlTypes[static_cast<std::size_t>(CountryOf(0))], kControlLocalPlayer);
  EXPECT_EQ(g_ControlTypes[static_cast<std::size_t>(CountryOf(1))], kControlRemotePlayer);
  Pump();
  ASSERT_TRUE(PumpUntil([&] { return a.Count(APPMSG_LOADGAME) == 1; }));
}

TEST_F(HostSetup, FileRequestsStartOneSenderPerPlayerFromHisOwnIndex) {
  ChooseFile("test");
  std::vector<ScriptedPeer*> peers;
  for (int i = 1; i <= 9; ++i) peers.push_back(&Join("Player" + std::to_string(i)));
  ASSERT_EQ(g_Session->PlayerCount(), 10);
  ScriptedPeer& first = *peers[0];
  ScriptedPeer& ninth = *peers[8];
  // Forged: the first asks under the ninth's index, and under an index past the table.
  first.Send(*OneIntMessage(kEventFileRequest, 9));
  first.Send(*OneIntMessage(kEventFileRequest, 12));
  Settle();
  EXPECT_EQ(Screen()->RunningSenders(), 0);
  first.Send(*OneIntMessage(kEventFileRequest, 1));
  ASSERT_TRUE(PumpUntil([&] { return first.Count(kEventTransferStart) == 1; }));
  // A second request during the transfer starts nothing.
  first.Send(*OneIntMessage(kEventFileRequest, 1));
  Settle();
  EXPECT_EQ(Screen()->RunningSenders(), 1);
  EXPECT_EQ(first.Count(kEventTransferStart), 1);
  // The player at index 9 gets his transfer too.
  ninth.Send(*OneIntMessage(kEventFileRequest, 9));
  ASSERT_TRUE(PumpUntil([&] { return ninth.Count(kEventTransferStart) >= 1 && Screen()->Sender(9) != nullptr; }));
  EXPECT_EQ(Screen()->RunningSenders(), 2);
  const auto& start = static_cast<const CKVEvent_Type201&>(*ninth.Last(kEventTransferStart));
  EXPECT_EQ(start.Get(CKVEvent_Type201::kFileSize), static_cast<int>(fs::file_size("scenarios/test.kvg")));
  // Acknowledged chunk by chunk to its end: the sender goes and the settings follow.
  const int chunks = (start.Get(CKVEvent_Type201::kFileSize) + 16383) / 16384;
  for (int i = 0; i < chunks; ++i) {
    ninth.Send(*OneIntMessage(kEventTransferAck, 9));
    ASSERT_TRUE(PumpUntil([&] { return ninth.Count(kEventTransferChunk) == i + 1; }));
  }
  const int options = ninth.Count(APPSET_OPTIONS);
  ninth.Send(*OneIntMessage(kEventTransferAck, 9));
  ASSERT_TRUE(PumpUntil([&] { return Screen()->Sender(9) == nullptr && ninth.Count(APPSET_OPTIONS) > options; }));
  EXPECT_EQ(ninth.Count(kEventTransferChunk), chunks);
  EXPECT_EQ(Screen()->RunningSenders(), 1);
}

TEST_F(HostSetup, BanIsForOthersAndBackTellsThePeersBeforeTheSessionCloses) {
  ChooseFile("test");
  ScriptedPeer& a = Join("Astrid");
  CImageButton& ban = *Screen()->BanButton();
  Screen()->PlayerList()->Draw(0);
  auto lineOf = [&](int index) {
    for (Drawable* item : *Screen()->PlayerList())
      if (static_cast<CPlayerLine*>(item)->PlayerIndex() == index) return static_cast<CPlayerLine*>(item);
    return static_cast<CPlayerLine*>(nullptr);
  };
  CPlayerLine* own = lineOf(0);
  Click(own->X() + 2, own->Y() + 2);
  EXPECT_EQ(Screen()->ChosenLine(), own);
  Nudge();
  EXPECT_TRUE(ban.IsDisabled());
  CPlayerLine* astrid = lineOf(1);
  Click(astrid->X() + astrid->GetWidth() + 15, astrid->Y() + 2);  // right of the name still counts
  EXPECT_EQ(Screen()->ChosenLine(), astrid);
  Nudge();
  EXPECT_FALSE(ban.IsDisabled());
  ClickButton(ban);
  ASSERT_TRUE(PumpUntil([&] { return a.Count(kEventBan) == 1; }));
  EXPECT_EQ(ReadField(*a.Last(kEventBan), CKVEvent_AI_TICK::kValue), 1);

  // BACK: the session's end reaches the peer, then the session closes.
  EXPECT_EQ(ClickButton(*Screen()->GetButton(CHostSetupScreen::kBack)), 3);
  EXPECT_FALSE(g_Session->IsOpen());
  ASSERT_TRUE(PumpUntil([&] { return a.Count(_CKVEVT_SESSION_REMOVED_) == 1; }));
}

// The screen written to the data folder for a person to look at: the host with a country,
// Astrid without one, Bjorn receiving the file.
TEST_F(HostSetup, Screenshot) {
  ChooseFile("test");
  ClickShieldOf(*Screen()->Choice(), 0);
  Join("Astrid");
  ScriptedPeer& b = Join("Bjorn");
  b.Send(*OneIntMessage(kEventFileRequest, 2));
  ASSERT_TRUE(PumpUntil([&] { return b.Count(kEventTransferStart) == 1; }));
  b.Send(*OneIntMessage(kEventTransferAck, 2));
  ASSERT_TRUE(PumpUntil([&] { return b.Count(kEventTransferChunk) == 1; }));
  Manager().Draw(0);
  CGraphics::SaveScreenshot();
  const fs::path data = fs::read_symlink("gfx").parent_path();
  fs::copy_file("ScreenSave0.bmp", data / "host_setup.bmp", fs::copy_options::overwrite_existing);
}

// The lobby that handed the session over hears once that it is released and goes, by each
// way out: BACK, START and the screen's end.
TEST_F(HostSetup, TheLobbyParentHearsTheReleaseOnceAndGoes) {
  for (const char* way : {"back", "start", "end"}) {
    int notices = 0, deleted = 0;
    Manager().ShowScreenWith(6, new NoticeParent(notices, deleted));
    PassDelay();
    ASSERT_NE(Screen()->Parent(), nullptr) << way;
    if (std::string(way) == "back") {
      ClickButton(*Screen()->GetButton(CHostSetupScreen::kBack));
    } else if (std::string(way) == "start") {
      ChooseFile("test");
      ClickShieldOf(*Screen()->Choice(), 0);
      ScriptedPeer& a = Join("Astrid");
      Ask(a, Nation(1));
      Nudge();
      ClickButton(*Screen()->GetButton(CHostSetupScreen::kStart));
      EXPECT_EQ(Manager().CurrentScreen(), nullptr);
    } else {
      Manager().ShowScreen(0);
    }
    EXPECT_EQ(notices, 1) << way;
    EXPECT_EQ(deleted, 1) << way;
    // A new session for the next way.
    if (!g_Session->IsOpen()) {
      ASSERT_TRUE(g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, ""));
      ASSERT_TRUE(g_Network->HostSession("Sigrid"));
      g_Network->RefreshPlayers();
    }
  }
}

TEST_F(HostSetupLines, TheOptionLinesShowEverySpeedAndNumbersOutsideTheirKeys) {
  const std::string format = std::string(GetText("FECLI_HOSTSET1")) + GetText("FECLI_HOSTSET2");
  auto line = [&](const char* label, const std::string& value) {
    return FormatText(format, {FormatArg::Str(GetText(label)), FormatArg::Str(value)});
  };
  for (int speed = 0; speed <= 7; ++speed) {
    const std::string value = speed < 2 ? std::to_string(speed) : GetText(("FEOPT_GAMESPEED" + std::to_string(speed)).c_str());
    EXPECT_EQ(CNetworkSetupScreen::OptionChangeLine(2, speed), line("FEOPT_GAMESPEED", value)) << speed;
  }
  EXPECT_EQ(CNetworkSetupScreen::OptionChangeLine(1, 0), line("FEOPT_DIFFICULTY", GetText("FE_DIFFI5")));
  EXPECT_EQ(CNetworkSetupScreen::OptionChangeLine(0, 4), line("FEOPT_AIAGGRE", GetText("FEOPT_AI_LEVEL5")));
  EXPECT_EQ(CNetworkSetupScreen::OptionChangeLine(7, 1), line("FEOPT_BASEVP", GetText("FEOPT_ON")));
  EXPECT_EQ(CNetworkSetupScreen::OptionChangeLine(3, 5), line("FEOPT_FOGOFWAR", "5"));
}

}  // namespace
}  // namespace frontend_test
