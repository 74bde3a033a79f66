// The client's set-up screen with the real session as client and a scripted host peer.
#include "frontend/screens/client_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "core/game_settings.h"
#include "media/graphics.h"
#include "net/session/save_transfer.h"
#include "tests/frontend/network_setup_test_support.h"
#include "tests/support/read_file.h"
#include "widgets/desktop.h"
#include "widgets/scroll_list.h"
#include "widgets/text_label.h"
#include "world/country/tags.h"

namespace frontend_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const fs::path& file) {
  return testing_support::ReadFileBytes(file);
}

class ClientSetupTest : public NetworkSetupTest {
 protected:
  void SetUp() override {
    NetworkSetupTest::SetUp();
    ASSERT_TRUE(host_.Host("Host"));
    ASSERT_TRUE(g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise,
                                          ("127.0.0.1:" + std::to_string(host_.transport.Port())).c_str()));
    ASSERT_TRUE(PumpUntil([] {
      g_Network->EnumSessions();
      return g_Network->GetSessionCount() > 0;
    }));
    ASSERT_EQ(g_Network->JoinSession("Sigrid", 0), 0);
    Manager().ShowScreen(5);
    ASSERT_NE(Screen(), nullptr);
    PassDelay();
    // The host's table: the host, then this machine.
    AnnounceTable({{host_.Id(), "Host"}, {g_Session->ownId, "Sigrid"}});
  }
  CClientSetupScreen* Screen() { return dynamic_cast<CClientSetupScreen*>(Manager().CurrentScreen()); }
  // The host's events, each followed by passes until the screen has seen them.
  void FromHost(const CKVEvent& event) { FromHostAll({&event}); }
  void FromHostAll(std::initializer_list<const CKVEvent*> events) {
    for (const CKVEvent* e : events) host_.Send(*e);
    // A chat line of the host's own marks the end of what it sent.
    const std::string mark = "<Host> : welcome " + std::to_string(++marks_);
    CKVEvent_APPMSG_CHATSTRING marker(mark, 0, g_SystemId);
    host_.Send(marker);
    ASSERT_TRUE(PumpUntil([&] {
      if (Screen() == nullptr) return true;
      for (Drawable* item : *Screen()->ChatList())
        if (mark == static_cast<CTextLabel*>(item)->FullText()) return true;
      return false;
    }));
  }
  void AnnounceTable(const std::vector<std::pair<std::uint32_t, std::string>>& players) {
    const int count = static_cast<int>(players.size());
    for (int i = 0; i < count; ++i) {
      CKVEvent_PLAYER_DATA e(_CKVEVT_PLAYER_DATA_, g_SystemId);
      e.Set(CKVEvent_PLAYER_DATA::kPlayerIndex, i);
      e.Set(CKVEvent_PLAYER_DATA::kSessionPlayerId, static_cast<int>(players[static_cast<std::size_t>(i)].first));
      WriteText(e, CKVEvent_PLAYER_DATA::kName, players[static_cast<std::size_t>(i)].second);
      e.Set(CKVEvent_PLAYER_DATA::kCountry, -1);
      e.Set(CKVEvent_PLAYER_DATA::kPlayerCount, count);
      host_.Send(e);
    }
    ASSERT_TRUE(PumpUntil([&] { return g_Session->PlayerCount() == count && g_Session->OwnIndex() == 1; }));
  }
  // The announcement of a file with the bytes it has on the host.
  static std::unique_ptr<CKVEvent_APPMSG_SCENARIO> Announcement(const std::string& name,
                                                                const std::vector<std::uint8_t>& bytes,
                                                                int seed = 777) {
    return std::make_unique<CKVEvent_APPMSG_SCENARIO>(seed, name, static_cast<int>(bytes.size()),
                                                      CSession::ByteSum(bytes, seed));
  }
  std::vector<std::uint8_t> TestBytes() { return Bytes("scenarios/test.kvg"); }
  void Confirm(std::uint32_t id, int country) { FromHost(*CountryMessage(id, country, true)); }
  int OwnCountry() { return g_Session->OwnPlayer()->country; }
  // The host's mail: what the client sent.
  int HostCount(int type) {
    host_.Drain();
    return host_.Count(type);
  }
  // The transfer as the host's sender plays it: the start (when from is 0), then chunks
  // from the chunk of that number on (all when count is -1), each acknowledged.
  void Transfer(const std::vector<std::uint8_t>& bytes, int from = 0, int count = -1) {
    int acks = HostCount(kEventTransferAck);
    if (from == 0) {
      CKVEvent_Type201 start(kEventTransferStart, g_SystemId);
      start.Set(CKVEvent_Type201::kPlayer, 1);
      start.Set(CKVEvent_Type201::kFileSize, static_cast<int>(bytes.size()));
      host_.Send(start);
      ASSERT_TRUE(PumpUntil([&] { return HostCount(kEventTransferAck) == acks + 1; }));
    }
    for (std::size_t sent = static_cast<std::size_t>(from) * 16384, n = 0; sent < bytes.size() && count != 0;
         sent += n, --count) {
      n = std::min<std::size_t>(16384, bytes.size() - sent);
      CKVEvent_Type202 chunk(kEventTransferChunk, g_SystemId);
      std::span<std::uint8_t> data = FieldBytes(chunk, CKVEvent_Type202::kData);
      std::copy_n(bytes.data() + sent, n, data.data());
      chunk.Set(CKVEvent_Type202::kPlayer, 1);
      chunk.Set(CKVEvent_Type202::kByteCount, static_cast<int>(n));
      acks = HostCount(kEventTransferAck);
      host_.Send(chunk);
      ASSERT_TRUE(PumpUntil([&] { return HostCount(kEventTransferAck) == acks + 1; }));
    }
  }

  ScriptedPeer host_;
  int marks_ = 0;
};

using ClientSetup = ClientSetupTest;
using SaveTransfer = ClientSetupTest;

// What the host announces as a client's screen appears (its burst on a join) is kept, while
// the pointer's first events still wait out the input delay.
TEST_F(ClientSetup, ANewScreenKeepsWhatTheHostAnnouncesDuringItsInputDelay) {
  Manager().ShowScreen(5);
  ASSERT_NE(Screen(), nullptr);
  CKVEvent_PLAYER_DATA e(_CKVEVT_PLAYER_DATA_, g_SystemId);
  e.Set(CKVEvent_PLAYER_DATA::kPlayerIndex, 0);
  e.Set(CKVEvent_PLAYER_DATA::kSessionPlayerId, static_cast<int>(host_.Id()));
  WriteText(e, CKVEvent_PLAYER_DATA::kName, "Host");
  e.Set(CKVEvent_PLAYER_DATA::kCountry, 7);
  e.Set(CKVEvent_PLAYER_DATA::kPlayerCount, 2);
  host_.Send(e);
  EXPECT_TRUE(PumpUntil([] { return g_Session->players[0].country == 7; }));
  EXPECT_EQ(Screen()->InputDelay(), CFrontEndScreen::kInputDelay);
  Nudge();
  EXPECT_EQ(Screen()->InputDelay(), CFrontEndScreen::kInputDelay - 1);
}

TEST_F(ClientSetup, WaitsForAMatchingFileAndFetchesOneItLacks) {
  // Before any announcement: the players' names, no shields.
  EXPECT_EQ(Screen()->Choice(), nullptr);
  Click(CCountryChoice::kFirstX + 30, CCountryChoice::kY + 30);
  EXPECT_EQ(OwnCountry(), -1);
  // A saved game this machine lacks: asked for under the own index.
  const std::vector<std::uint8_t> bytes = TestBytes();
  FromHost(*Announcement("scenarios\\save games\\fetched", bytes, 4242));
  EXPECT_EQ(Manager().SharedSeed(), 4242);
  EXPECT_EQ(Screen()->Choice(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return HostCount(kEventFileRequest) == 1; }));
  EXPECT_EQ(ReadField(*host_.Last(kEventFileRequest), CKVEvent_AI_TICK::kValue), 1);
  EXPECT_EQ(Manager().StartScenarioPath(), "scenarios\\save games\\fetched.kvg");
  // Half-way, the file is not there yet and the own line shows the share.
  ASSERT_GT(bytes.size(), 16384u);
  Transfer(bytes, 0, 1);
  EXPECT_TRUE(Screen()->Receiver().IsReceiving());
  EXPECT_FALSE(fs::exists("scenarios/save games/fetched.kvg"));
  EXPECT_EQ(Screen()->Receiver().Percent(), static_cast<int>(16384LL * 100 / static_cast<long long>(bytes.size())));
  Manager().Draw(0);
  CGraphics::SaveScreenshot();
  const fs::path data = fs::read_symlink("gfx").parent_path();
  fs::copy_file("ScreenSave0.bmp", data / "client_setup.bmp", fs::copy_options::overwrite_existing);
  // The rest, and the announcement again: now it matches.
  Transfer(bytes, 1);
  EXPECT_FALSE(Screen()->Receiver().IsReceiving());
  EXPECT_EQ(Bytes("scenarios/save games/fetched.kvg"), bytes);
  FromHost(*Announcement("scenarios\\save games\\fetched", bytes, 4242));
  ASSERT_NE(Screen()->Choice(), nullptr);
  EXPECT_EQ(Screen()->StartScenarioPath(), "scenarios\\save games\\fetched");
}

TEST_F(ClientSetup, TheHostConfirmsTheChoiceAndARepeatedAnnouncementChangesNothing) {
  const std::vector<std::uint8_t> bytes = TestBytes();
  FromHost(*Announcement("scenarios\\test", bytes));
  ASSERT_NE(Screen()->Choice(), nullptr);
  EXPECT_EQ(HostCount(kEventFileRequest), 0);
  CCountryChoice* choice = Screen()->Choice();
  const int country = choice->Header()->nationOrder[2];
  ClickShieldOf(*choice, 2);
  // Asked with host flag 0; the record waits for the host's word.
  ASSERT_TRUE(PumpUntil([&] { return HostCount(APPMSG_COUNTRY) >= 1; }));
  const CKVEvent& request = *host_.Last(APPMSG_COUNTRY);
  EXPECT_EQ(ReadField(request, CKVEvent_APPMSG_COUNTRY::kCountry), country);
  EXPECT_EQ(ReadField(request, CKVEvent_APPMSG_COUNTRY::kIsHost), 0);
  Confirm(g_Session->ownId, country);
  EXPECT_EQ(OwnCountry(), country);
  FromHost(*Announcement("scenarios\\test", bytes));
  EXPECT_EQ(Screen()->Choice(), choice);
  EXPECT_EQ(OwnCountry(), country);
  EXPECT_EQ(Screen()->SelectedCountry(), 2);
  // The host refuses another: the selection goes back to what the host says.
  const int requests = HostCount(APPMSG_COUNTRY);
  ClickShieldOf(*choice, 3);
  ASSERT_TRUE(PumpUntil([&] { return HostCount(APPMSG_COUNTRY) == requests + 1; }));
  Confirm(g_Session->ownId, country);
  EXPECT_EQ(choice->SelectedCountry(), country);
  EXPECT_EQ(Screen()->SelectedCountry(), 2);

  // A different file: the own country is given up and told, and the file fetched.
  const int before = HostCount(APPMSG_COUNTRY);
  FromHost(*Announcement("scenarios\\save games\\other", bytes));
  EXPECT_EQ(Screen()->Choice(), nullptr);
  EXPECT_EQ(OwnCountry(), -1);
  ASSERT_TRUE(PumpUntil([&] { return HostCount(APPMSG_COUNTRY) == before + 1 && HostCount(kEventFileRequest) == 1; }));
  EXPECT_EQ(ReadField(*host_.Last(APPMSG_COUNTRY), CKVEvent_APPMSG_COUNTRY::kCountry), -1);
  // A confirmation that comes after the choice went changes the record alone.
  Confirm(g_Session->ownId, country);
  EXPECT_EQ(OwnCountry(), country);
  EXPECT_EQ(Screen()->Choice(), nullptr);
}

TEST_F(ClientSetup, ChatColoursAndTheBan) {
  for (int index : {-1, 1, 0}) FromHost(CKVEvent_APPMSG_CHATSTRING("line", index, g_SystemId));
  std::vector<std::uint16_t> colours;
  for (Drawable* item : *Screen()->ChatList()) colours.push_back(static_cast<CTextLabel*>(item)->Colour());
  ASSERT_GE(colours.size(), 6u);  // each line followed by the host's marker
  EXPECT_EQ(colours[0], CGraphics::MakeColour(0, 255, 0));
  EXPECT_EQ(colours[2], CGraphics::MakeColour(255, 255, 255));
  EXPECT_EQ(colours[4], CGraphics::MakeColour(255, 255, 220));
  // A ban for another player is no concern of ours; ours closes the session.
  const int windows = g_Desktop->WindowLayer().Count();
  FromHost(*OneIntMessage(kEventBan, 0));
  EXPECT_NE(Screen(), nullptr);
  EXPECT_TRUE(g_Session->IsOpen());
  host_.Send(*OneIntMessage(kEventBan, 1));
  ASSERT_TRUE(PumpUntil([&] { return Screen() == nullptr; }));
  EXPECT_FALSE(g_Session->IsOpen());
  EXPECT_EQ(CurrentId(), 0);  // back where it came from: here, the main menu
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), windows + 1);  // the ban notice
}

TEST_F(ClientSetup, ASavedGameThatNamesThisPlayerInAnotherCaseLocksItsCountry) {
  std::string text;
  {
    const std::vector<std::uint8_t> bytes = TestBytes();
    text.assign(bytes.begin(), bytes.end());
  }
  int country = 0;
  {
    CCountryChoice probe("scenarios\\test");
    country = probe.Header()->nationOrder[1];
  }
  const std::string block = std::string("    ") + GetCountryTag(country) + " = {\n";
  const std::size_t at = text.find(block);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + block.size(), std::string("        playername = \"") + GetCountryName(country) + " : sIGRID\"\n");
  { std::ofstream("scenarios/save games/named.kvg", std::ios::binary) << text; }
  platform::ForgetPathCache();
  FromHost(*Announcement("scenarios\\save games\\named", std::vector<std::uint8_t>(text.begin(), text.end())));
  CCountryChoice* choice = Screen()->Choice();
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->SelectedCountry(), country);
  for (int i = 0; i < choice->ShieldCount(); ++i) EXPECT_EQ(choice->Shield(i)->locked, i != 1) << i;
  ASSERT_TRUE(PumpUntil([&] { return HostCount(APPMSG_COUNTRY) >= 1; }));
  EXPECT_EQ(ReadField(*host_.Last(APPMSG_COUNTRY), CKVEvent_APPMSG_COUNTRY::kCountry), country);
}

TEST_F(ClientSetup, OutOfRangeSettingsAndNamesOutsideTheScenariosAreDropped) {
  const std::vector<std::uint8_t> bytes = TestBytes();
  FromHost(*Announcement("scenarios\\test", bytes));
  ASSERT_NE(Screen()->Choice(), nullptr);
  const CGameSettingsRecord before = g_GameSettings->record;
  auto options = [](int option, int value) {
    auto e = std::make_unique<CKVEvent_APPSET_OPTIONS>(APPSET_OPTIONS, g_SystemId);
    CGameSettingsRecord r;
    const CGameSettingsRecord::Image image = r.Encode();
    std::span<std::uint8_t> b = FieldBytes(*e, CKVEvent_APPSET_OPTIONS::kOptions);
    std::copy_n(image.data() + settings_offset::kOptions, b.size(), b.data());
    std::memcpy(b.data() + 4 * option, &value, 4);
    return e;
  };
  for (auto [option, value] : std::vector<std::pair<int, int>>{{2, 8}, {2, -1}, {0, 5}, {1, 9}, {3, 2}, {7, -3}})
    FromHost(*options(option, value));
  EXPECT_EQ(g_GameSettings->record.Encode(), before.Encode());
  // In range: taken, and each change reported.
  const int lines = Screen()->ChatList()->Count();
  FromHost(*options(2, 7));
  EXPECT_EQ(g_GameSettings->record.gameSpeed, 7);
  EXPECT_EQ(Screen()->ChatList()->Count(), lines + 2);  // the change, the marker

  auto victory = [](int condition, int year, int target, int deathmatch) {
    auto e = std::make_unique<CKVEvent_APPSET_VICTORY>(APPSET_VICTORY, g_SystemId);
    for (int i = 0; const int v : {condition, year, target, deathmatch}) e->Set(CKVEvent_APPSET_VICTORY::kValues, i++, v);
    return e;
  };
  const int end = Screen()->Choice()->Header()->endyear;
  const int start = Screen()->Choice()->Header()->startyear;
  for (const auto& v : std::vector<std::array<int, 4>>{
           {4, end, 500, 50}, {-1, end, 500, 50}, {1, end + 1, 500, 50}, {1, start, 500, 50},
           {1, end, 1000, 50}, {1, end, -1, 50}, {2, end, 500, 9}, {2, end, 500, 751}})
    FromHost(*victory(v[0], v[1], v[2], v[3]));
  EXPECT_EQ(Screen()->VictoryCondition(), 0);
  FromHost(*victory(1, end - 1, 700, 60));
  EXPECT_EQ(Screen()->VictoryCondition(), 1);
  EXPECT_EQ(g_VictoryCondition, 1);
  EXPECT_EQ(g_VictoryPointTarget, 700);

  // Names outside the scenarios folder are ignored: nothing asked for, nothing changed.
  for (const char* name : {"config\\text", "\\scenarios\\test", "scenarios\\..\\config\\text", "C:\\scenarios\\x",
                           "scenarios/../x", "scenariosx"})
    FromHost(*Announcement(name, bytes));
  EXPECT_EQ(HostCount(kEventFileRequest), 0);
  EXPECT_EQ(Screen()->StartScenarioPath(), "scenarios\\test");
  EXPECT_TRUE(CClientSetupScreen::IsScenarioName("scenarios\\save games\\a.b"));
}

TEST_F(ClientSetup, TheHostsMessagesCountOnlyFromTheHost) {
  ScriptedPeer& other = AddPeer();
  {
    net::SessionInfo session;
    session.instance = host_.transport.Instance();
    session.address = platform::SocketAddress::Loopback(host_.transport.Port());
    ASSERT_EQ(other.transport.Join(session, "Other", CSession::OwnVersion()), net::JoinResult::kOk);
  }
  const std::vector<std::uint8_t> bytes = TestBytes();
  FromHost(*Announcement("scenarios\\test", bytes));
  ASSERT_NE(Screen()->Choice(), nullptr);
  // The host passes the other client's messages on under his id, as it relays.
  auto forge = [&](const CKVEvent& e) {
    CKVNetEvent copy;
    ASSERT_TRUE(copy.Pack(e));
    ASSERT_TRUE(host_.transport.Send(0, copy.Buffer(), copy.MessageSize(), 0, other.Id()));
  };
  const int dropped = g_Session->droppedMessages;
  std::vector<int> types;
  std::vector<std::unique_ptr<CKVEvent>> forged;
  forged.push_back(CountryMessage(g_Session->ownId, Screen()->Choice()->Header()->nationOrder[0], true));
  forged.push_back(std::make_unique<CKVEventPlain>(APPMSG_LOADGAME, g_SystemId));
  forged.push_back(std::make_unique<CKVEventPlain>(_CKVEVT_SESSION_REMOVED_, g_SystemId));
  forged.push_back(OneIntMessage(kEventBan, 1));
  forged.push_back(Announcement("scenarios\\nykoping", bytes));
  {
    auto victory = std::make_unique<CKVEvent_APPSET_VICTORY>(APPSET_VICTORY, g_SystemId);
    victory->Set(CKVEvent_APPSET_VICTORY::kValues, 0, 2);
    victory->Set(CKVEvent_APPSET_VICTORY::kValues, 1, Screen()->Choice()->Header()->endyear);
    victory->Set(CKVEvent_APPSET_VICTORY::kValues, 2, 600);
    victory->Set(CKVEvent_APPSET_VICTORY::kValues, 3, 60);
    forged.push_back(std::move(victory));
    auto options = std::make_unique<CKVEvent_APPSET_OPTIONS>(APPSET_OPTIONS, g_SystemId);
    CGameSettingsRecord r;
    r.gameSpeed = 7;
    const CGameSettingsRecord::Image image = r.Encode();
    std::span<std::uint8_t> b = FieldBytes(*options, CKVEvent_APPSET_OPTIONS::kOptions);
    std::copy_n(image.data() + settings_offset::kOptions, b.size(), b.data());
    forged.push_back(std::move(options));
    auto data = std::make_unique<CKVEvent_PLAYER_DATA>(_CKVEVT_PLAYER_DATA_, g_SystemId);
    data->Set(CKVEvent_PLAYER_DATA::kPlayerIndex, 1);
    data->Set(CKVEvent_PLAYER_DATA::kSessionPlayerId, 999);
    WriteText(*data, CKVEvent_PLAYER_DATA::kName, "Impostor");
    data->Set(CKVEvent_PLAYER_DATA::kCountry, -1);
    data->Set(CKVEvent_PLAYER_DATA::kPlayerCount, 2);
    forged.push_back(std::move(data));
  }
  const int speed = g_GameSettings->record.gameSpeed;
  for (const auto& e : forged) forge(*e);
  FromHost(CKVEvent_APPMSG_CHATSTRING("after", 0, g_SystemId));
  ASSERT_NE(Screen(), nullptr);
  EXPECT_TRUE(g_Session->IsOpen());
  EXPECT_EQ(OwnCountry(), -1);
  EXPECT_EQ(Screen()->StartScenarioPath(), "scenarios\\test");
  EXPECT_EQ(Screen()->VictoryCondition(), 0);
  EXPECT_EQ(g_GameSettings->record.gameSpeed, speed);
  EXPECT_EQ(g_Session->players[1].name, "Sigrid");
  EXPECT_EQ(g_Session->droppedMessages, dropped + static_cast<int>(forged.size()));
}

TEST_F(ClientSetup, TheLoadOrderIsObeyedOnlyForTheAnnouncedFile) {
  const std::vector<std::uint8_t> bytes = TestBytes();
  FromHost(*Announcement("scenarios\\test", bytes, 99));
  ClickShieldOf(*Screen()->Choice(), 0);
  const int country = Screen()->Choice()->Header()->nationOrder[0];
  Confirm(g_Session->ownId, country);
  Confirm(host_.Id(), Screen()->Choice()->Header()->nationOrder[1]);
  host_.Send(CKVEventPlain(APPMSG_LOADGAME, g_SystemId));
  ASSERT_TRUE(PumpUntil([&] { return Screen() == nullptr; }));
  EXPECT_TRUE(g_Session->IsOpen());
  EXPECT_EQ(Manager().StartScenarioPath(), "scenarios\\test");
  EXPECT_EQ(Manager().SharedSeed(), 99);
  EXPECT_EQ(g_ControlTypes[static_cast<std::size_t>(country)], kControlLocalPlayer);
  EXPECT_EQ(g_ControlTypes[static_cast<std::size_t>(Screen() ? 0 : g_Session->players[0].country)], kControlRemotePlayer);
  g_Session->EndLoadHold();
}

TEST_F(ClientSetup, AStartDuringAFetchLeavesTheSession) {
  const std::vector<std::uint8_t> bytes = TestBytes();
  FromHost(*Announcement("scenarios\\test", bytes));
  // The host switches to a file this machine lacks and starts before it has come.
  FromHost(*Announcement("scenarios\\save games\\elsewhere", bytes));
  host_.Send(CKVEventPlain(APPMSG_LOADGAME, g_SystemId));
  ASSERT_TRUE(PumpUntil([&] { return Screen() == nullptr; }));
  EXPECT_FALSE(g_Session->IsOpen());
  EXPECT_FALSE(g_Session->IsHoldingForLoad());
  EXPECT_EQ(CurrentId(), 0);
}

// The lobby that handed the session over hears once that it is released and goes: on the
// session's end, and when the screen goes by another way.
TEST_F(ClientSetup, TheLobbyParentHearsTheReleaseOnceAndGoes) {
  int notices = 0, deleted = 0;
  Manager().ShowScreenWith(5, new NoticeParent(notices, deleted));
  PassDelay();
  host_.Send(CKVEventPlain(_CKVEVT_SESSION_REMOVED_, g_SystemId));
  ASSERT_TRUE(PumpUntil([&] { return Screen() == nullptr; }));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(deleted, 1);
  notices = deleted = 0;
  Manager().ShowScreenWith(5, new NoticeParent(notices, deleted));
  Manager().ShowScreen(0);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(deleted, 1);
}

// The receiving side over real messages: every size arrives byte for byte in
// ceil(N / 16384) chunks and one acknowledgement more; the old file stays whole until the
// last byte has come; a chunk past the announced size is dropped.
TEST_F(SaveTransfer, EverySizeArrivesWholeAndACutTransferLeavesTheOldFile) {
  const std::string name = "scenarios\\save games\\sized";
  for (const std::size_t size : {0u, 1u, 16383u, 16384u, 16385u, 40000u}) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + size);
    FromHost(*Announcement(name, bytes));
    const int acks = HostCount(kEventTransferAck);
    Transfer(bytes);
    EXPECT_EQ(HostCount(kEventTransferAck) - acks, static_cast<int>((size + 16383) / 16384) + 1) << size;
    EXPECT_FALSE(Screen()->Receiver().IsReceiving());
    EXPECT_EQ(Screen()->Receiver().Percent(), 100);
    EXPECT_EQ(Bytes("scenarios/save games/sized.kvg"), bytes) << size;
  }
  // The host's file grows; the transfer is cut off after one chunk: the old file stays.
  const std::vector<std::uint8_t> old = Bytes("scenarios/save games/sized.kvg");
  std::vector<std::uint8_t> grown(50000, 0x80);
  FromHost(*Announcement(name, grown));
  Transfer(grown, 0, 1);
  EXPECT_EQ(Bytes("scenarios/save games/sized.kvg"), old);
  // A chunk that would run past the announced size is dropped unacknowledged.
  CKVEvent_Type202 tooLong(kEventTransferChunk, g_SystemId);
  tooLong.Set(CKVEvent_Type202::kPlayer, 1);
  tooLong.Set(CKVEvent_Type202::kByteCount, 16384);
  std::vector<std::uint8_t> shortFile(100, 1);
  FromHost(*Announcement(name, shortFile));
  Transfer(shortFile, 0, 0);
  const int acks = HostCount(kEventTransferAck);
  FromHost(tooLong);
  EXPECT_EQ(HostCount(kEventTransferAck), acks);
  EXPECT_EQ(Screen()->Receiver().Received(), 0);
}

}  // namespace
}  // namespace frontend_test
