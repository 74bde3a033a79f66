// The lobby screen against the lobby test server (a child process), with a hand-written
// second lobby player in this process and, for the join, a second lobby screen in a process
// of its own.
#include "frontend/screens/lobby.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/text_format.h"
#include "frontend/screens/client_setup.h"
#include "frontend/screens/host_setup.h"
#include "media/graphics.h"
#include "net/lobby/lobby_client.h"
#include "platform/process.h"
#include "platform/window.h"
#include "tests/frontend/lobby_test_support.h"
#include "widgets/image_button.h"
#include "widgets/timed_message.h"

namespace frontend_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using lobby_test::ScriptedClient;

// Truncated to whole milliseconds, so 999.9 ms counts as 999. The steady clock keeps a change of
// the system time out of the limits checked with it.
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

using LobbyScreen = LobbyScreenTest;

TEST_F(LobbyScreen, TheWaitingLineRepeatsUntilTheChannelsCome) {
  ASSERT_TRUE(StartServer({"--fault", "slow-name=2000"}));
  CLobbyScreen* lobby = Open();
  ASSERT_NE(lobby, nullptr);
  const std::string waiting = GetText("KB_GETTING_CHANNEL_LIST");
  // A line at once, then one every 0.8 s while the name server keeps the list back.
  ASSERT_TRUE(Until([&] { return CountOf(Texts(lobby->ChatList()), waiting) >= 1; }));
  // Not even the no-channel entry is there yet; it comes with the list, or with the failure to
  // reach the name server.
  EXPECT_EQ(lobby->Channels()->Entries().Count(), 0);
  PassFor(1000);
  const int second = CountOf(Texts(lobby->ChatList()), waiting);
  // Lines fall due at 0 and 0.8 s, so about one second in there are two. A third, due at 1.6 s, is
  // allowed for a slow machine.
  EXPECT_GE(second, 2);
  EXPECT_LE(second, 3);
  ASSERT_TRUE(ChannelsListed());
  const int lines = CountOf(Texts(lobby->ChatList()), waiting);
  // The 2 s delay covers the lines at 0, 0.8 and 1.6 s; a fourth at 2.4 s is the slack for a late
  // list.
  EXPECT_GE(lines, 3);
  EXPECT_LE(lines, 4);
  // The list is in: no more lines.
  PassFor(1800);
  // 1.8 s is more than two periods of 0.8 s, so a repeat still running would have added lines by
  // now.
  EXPECT_EQ(CountOf(Texts(lobby->ChatList()), waiting), lines);
  EXPECT_FALSE(lobby->ConnectThreadRunning());
  // The drop-down: the no-channel entry (chosen), then the channels.
  std::vector<std::string> entries;
  for (Drawable* item : lobby->Channels()->Entries())
    entries.emplace_back(static_cast<CTextLabel*>(item)->ShownText());
  // The entries show their names in capitals although the server was started with "Norden" and
  // "Svealand". ChooseChannel therefore compares by CDropdown::ShownForm and not by the plain
  // name.
  EXPECT_EQ(entries, (std::vector<std::string>{"NO CHANNEL", "NORDEN", "SVEALAND"}));
  EXPECT_STREQ(lobby->Channels()->GetSelectedText(), "NO CHANNEL");
  ASSERT_NE(BoxSaying(GetText("KB_CHOOSE_CHANNEL")), nullptr);
  EXPECT_EQ(BoxSaying(GetText("KB_CHOOSE_CHANNEL"))->Timer()->Lifetime(), 2);
  EXPECT_TRUE(lobby->ButtonAt(CLobbyScreen::kHost)->IsDisabled());
  EXPECT_TRUE(lobby->ButtonAt(CLobbyScreen::kJoin)->IsDisabled());
}

TEST_F(LobbyScreen, WithNoLobbyRunningItSaysSo) {
  // A port on which nothing listens.
  SetText("KB_NAME_SERVER_PORT", "1");
  CLobbyScreen* lobby = Open();
  ASSERT_NE(lobby, nullptr);
  // No server is started here, so the port text alone decides where the screen looks. The failure
  // comes from the connect thread some passes later, hence the wait.
  ASSERT_TRUE(Until([] { return BoxSaying(GetText("KB_NO_NAME_SERVER")) != nullptr; }));
  EXPECT_EQ(BoxSaying(GetText("KB_NO_NAME_SERVER"))->Header(), GetText("KB_NAME"));
  // The failed search still fills in the no-channel entry, so the drop-down has something to show
  // as chosen.
  EXPECT_EQ(lobby->Channels()->Entries().Count(), 1);
  EXPECT_STREQ(lobby->Channels()->GetSelectedText(), "NO CHANNEL");
}

// Another player logged in by hand on the game server.
bool LogIn(ScriptedClient& client, int gamePort, const std::string& name) {
  if (!client.Connect(gamePort)) return false;
  client.Name(name);
  const auto answer = client.Await(kLobbyPlayerNameReply);
  // No reply at all and a non-zero status both count as a failed login. Callers assert on this,
  // since a missing second player would only show up later as a wait that runs out.
  return answer && *answer == 0;
}

TEST_F(LobbyScreen, EnteringAChannelListsItsPlayersAndEchoesTheChat) {
  ASSERT_TRUE(StartServer());
  ScriptedClient astrid;
  // Astrid is in the channel before the screen opens, so entering it must bring a name that was
  // there already, not just the player's own.
  ASSERT_TRUE(LogIn(astrid, server_.GamePort(), "Astrid"));
  CLobbyScreen* lobby = Open();
  ASSERT_NE(lobby, nullptr);
  ASSERT_TRUE(Enter("Norden"));
  EXPECT_TRUE(server_.LogHas("connect VREK Norden: 0"));
  EXPECT_TRUE(server_.LogHas("name Sigrid by Sigrid: 0"));
  EXPECT_TRUE(HasText(lobby->ChatList(), GetText("KB_CHANGING_CHANNEL")));
  EXPECT_TRUE(HasText(lobby->ChatList(), GetText("KB_GAME_CHANNEL_FOUND")));
  // The players: the own name red, the others yellow.
  ASSERT_TRUE(Until([&] { return Texts(lobby->PlayerList()).size() == 2; }));
  for (Drawable* item : *lobby->PlayerList()) {
    auto* label = static_cast<CTextLabel*>(item);
    const bool own = std::string(label->FullText()) == "Sigrid";
    EXPECT_EQ(label->Colour(), own ? CGraphics::MakeColour(255, 0, 0) : CGraphics::MakeColour(255, 255, 0))
        << label->FullText();
  }
  EXPECT_EQ(CountOf(Texts(lobby->PlayerList()), "Astrid"), 1);
  // The login's greeting and a typed line come back from the server, blue.
  const std::string greeting = "<Sigrid>: " + std::string(GetText("KB_PLAYER_LOGGED_IN_TO_CHANNEL"));
  ASSERT_TRUE(Until([&] { return HasText(lobby->ChatList(), greeting); }));
  TypeChat("Hej alla");
  EXPECT_STREQ(lobby->ChatEdit()->Text(), "Hej alla");
  EXPECT_EQ(PressEnter(), 3);
  EXPECT_STREQ(lobby->ChatEdit()->Text(), "");
  ASSERT_TRUE(Until([&] { return HasText(lobby->ChatList(), "<Sigrid>: Hej alla"); }));
  for (Drawable* item : *lobby->ChatList()) {
    auto* label = static_cast<CTextLabel*>(item);
    // The loop checks nothing if no line matches; the wait just above has made sure that at least
    // one does.
    if (std::string(label->FullText()) == "<Sigrid>: Hej alla") {
      EXPECT_EQ(label->Colour(), CGraphics::MakeColour(0, 128, 255));
    }
  }
  EXPECT_TRUE(server_.LogHas("chat <Sigrid>: Hej alla by Sigrid: 0"));
  // Astrid leaves: the list follows.
  astrid.Drop();
  // The whole list is compared, so this also fails if the player's own name goes along with
  // Astrid's.
  EXPECT_TRUE(Until([&] { return Texts(lobby->PlayerList()) == std::vector<std::string>{"Sigrid"}; }));
}

TEST_F(LobbyScreen, EnterWithoutAChannelAsksForOneAndClearsTheText) {
  ASSERT_TRUE(StartServer());
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(ChannelsListed());
  TypeChat("anybody?");
  // Counted first because the box shown when the channels came has the same text and may still be
  // open. BoxSaying could find that one, so the new box is taken from the end of the window layer,
  // and its lifetime of 4 instead of 2 tells them apart.
  const int boxes = static_cast<int>(Boxes().size());
  EXPECT_EQ(PressEnter(), 3);
  EXPECT_STREQ(lobby->ChatEdit()->Text(), "");
  ASSERT_EQ(static_cast<int>(Boxes().size()), boxes + 1);
  CMessageBox* box = Boxes().back();
  EXPECT_EQ(box->Text(), GetText("KB_CHOOSE_CHANNEL"));
  EXPECT_EQ(box->Header(), GetText("KB_NAME"));
  EXPECT_EQ(box->Timer()->Lifetime(), 4);
  // Gives a line sent by mistake the time to reach the server's log before the log is searched.
  PassFor(200);
  EXPECT_EQ(server_.Log().find("chat "), std::string::npos);
}

TEST_F(LobbyScreen, LeavingTheChannelAndChoosingTheCurrentOneAgain) {
  ASSERT_TRUE(StartServer());
  ScriptedClient astrid;
  ASSERT_TRUE(LogIn(astrid, server_.GamePort(), "Astrid"));
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(Enter("Norden"));
  ASSERT_TRUE(Until([&] { return Texts(lobby->PlayerList()).size() == 2; }));
  // The entry's own chat line may reach the server after the list has both names.
  ASSERT_TRUE(Until(
      [&] { return server_.LogHas("chat <Sigrid>: has entered the channel. by Sigrid: 0"); }));
  // The current channel again: nothing is asked of the server.
  const std::string before = server_.Log();
  const int changes = CountOf(Texts(lobby->ChatList()), GetText("KB_CHANGING_CHANNEL"));
  CKBClient* client = lobby->Client();
  ChooseChannel("Norden");
  PassFor(300);
  // The same client object means that the login was kept, not ended and made anew. The 300 ms
  // before it give an unwanted change the time to show.
  EXPECT_EQ(lobby->Client(), client);
  EXPECT_EQ(CountOf(Texts(lobby->ChatList()), GetText("KB_CHANGING_CHANNEL")), changes);
  // The log is compared as a whole, so nothing else may reach the server between the two readings.
  // That is why the entry's chat line had to be waited for first.
  EXPECT_EQ(server_.Log(), before);
  // The no-channel entry: logged out, the list empty, HOST off.
  ChooseChannel(GetText("KB_NO_CHANNEL"));
  // Checked straight after the click, with no wait: choosing the no-channel entry ends the login
  // before the click returns.
  EXPECT_EQ(lobby->Client(), nullptr);
  EXPECT_EQ(lobby->CurrentChannel(), GetText("KB_NO_CHANNEL"));
  EXPECT_TRUE(Texts(lobby->PlayerList()).empty());
  EXPECT_TRUE(lobby->ButtonAt(CLobbyScreen::kHost)->IsDisabled());
  EXPECT_TRUE(server_.LogHas("ended 2"));
  // Astrid hears that Sigrid left.
  EXPECT_TRUE(astrid.Await(kLobbyPlayerLeftLobby).has_value());
  // And back in again.
  ASSERT_TRUE(Enter("Norden"));
  EXPECT_TRUE(Until([&] { return Texts(lobby->PlayerList()).size() == 2; }));
}

TEST_F(LobbyScreen, ANameTakenInTheChannelGivesItsBoxAndDisablesHost) {
  ASSERT_TRUE(StartServer());
  ScriptedClient other;
  // This client holds the player's own name, so the screen's login must be refused. It stays
  // connected to the end, which keeps the name taken.
  ASSERT_TRUE(LogIn(other, server_.GamePort(), "Sigrid"));
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(ChannelsListed());
  ChooseChannel("Norden");
  ASSERT_TRUE(Until([] { return BoxSaying(GetText("KB_USER_EXISTS_CHANNEL")) != nullptr; }));
  // The box is only one part of handling the refusal; the further passes let the rest of it settle
  // before the state is checked.
  PassFor(300);
  EXPECT_EQ(lobby->Client(), nullptr);
  EXPECT_TRUE(lobby->ButtonAt(CLobbyScreen::kHost)->IsDisabled());
  EXPECT_STREQ(lobby->Channels()->GetSelectedText(), "NO CHANNEL");
  // Under another name the channel can be entered again.
  g_GameSettings->SetPlayerName("Sigrun");
  // The screen was not opened again after the name changed, and "Sigrid" is still taken, so this
  // succeeds only if the name is read at each attempt.
  ASSERT_TRUE(Enter("Norden"));
}

TEST_F(LobbyScreen, AFailedChannelConnectionShowsTheNoChannelEntryAgain) {
  ASSERT_TRUE(StartServer({"--fault", "close-before-status"}));
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(ChannelsListed());
  ChooseChannel("Svealand");
  ASSERT_TRUE(Until([] { return BoxSaying(GetText("KB_CONNECTION_BROKE")) != nullptr; }));
  EXPECT_TRUE(lobby->ButtonAt(CLobbyScreen::kHost)->IsDisabled());
  EXPECT_STREQ(lobby->Channels()->GetSelectedText(), "NO CHANNEL");
  // CurrentChannel keeps the text from the database, while the drop-down gives its shown form;
  // hence the two different comparisons.
  EXPECT_EQ(lobby->CurrentChannel(), GetText("KB_NO_CHANNEL"));
  // The same channel may be tried again.
  ChooseChannel("Svealand");
  // One line for each attempt. If the failed channel still counted as the current one, the second
  // choice would be ignored, as in LeavingTheChannelAndChoosingTheCurrentOneAgain, and the count
  // would stay at 1.
  EXPECT_TRUE(Until([&] { return CountOf(Texts(lobby->ChatList()), GetText("KB_CHANGING_CHANNEL")) == 2; }));
}

TEST_F(LobbyScreen, AGameThatGoesWhileChosenDisablesJoin) {
  // The server gives this address out as the host address of the games it lists; it is expected
  // again below in SelectedGame.
  ASSERT_TRUE(StartServer({"--address", "127.0.0.1:4000"}));
  ScriptedClient olof;
  ASSERT_TRUE(LogIn(olof, server_.GamePort(), "Olof"));
  olof.Host("Olofs krig");
  ASSERT_EQ(olof.Await(kLobbyHostGameReply), 0u);
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(Enter("Norden"));
  ASSERT_TRUE(Until([&] { return HasText(lobby->GameList(), "Olofs krig"); }));
  EXPECT_TRUE(lobby->ButtonAt(CLobbyScreen::kJoin)->IsDisabled());
  ChooseGame("Olofs krig");
  ASSERT_NE(lobby->SelectedLine(), nullptr);
  EXPECT_FALSE(lobby->ButtonAt(CLobbyScreen::kJoin)->IsDisabled());
  EXPECT_EQ(lobby->SelectedGame().host.address, "127.0.0.1:4000");
  // What is known of the game.
  const std::vector<std::string> info = Texts(lobby->GameInfoList());
  EXPECT_EQ(CountOf(info, "Hosted by Olof"), 1);
  EXPECT_EQ(CountOf(info, FormatText(GetText("KB_GAME_INFO_PLAYER_LIMIT"), {FormatArg::Uint(8)})), 1);
  // Another game comes: the choice stays.
  ScriptedClient bo;
  ASSERT_TRUE(LogIn(bo, server_.GamePort(), "Bo"));
  bo.Host("Bos fejd");
  ASSERT_TRUE(Until([&] { return HasText(lobby->GameList(), "Bos fejd"); }));
  ASSERT_NE(lobby->SelectedLine(), nullptr);
  // Compared by name, so the check holds whether the list keeps its line objects or builds new
  // ones when a game is added.
  EXPECT_EQ(lobby->SelectedLine()->Name(), "Olofs krig");
  EXPECT_FALSE(lobby->ButtonAt(CLobbyScreen::kJoin)->IsDisabled());
  // The chosen one closes: nothing is chosen, JOIN is off.
  olof.Simple(kLobbyCloseGame);
  ASSERT_TRUE(Until([&] { return !HasText(lobby->GameList(), "Olofs krig"); }));
  EXPECT_EQ(lobby->SelectedLine(), nullptr);
  // With no game chosen the id is -1, in step with the null line and the disabled JOIN.
  EXPECT_EQ(lobby->SelectedGameId(), -1);
  EXPECT_TRUE(lobby->ButtonAt(CLobbyScreen::kJoin)->IsDisabled());
}

TEST_F(LobbyScreen, JoinRefusesAnAddressItCannotUseAndReportsNoSession) {
  struct Case {
    const char* address;
    bool searched;  // the address is tried
  };
  // The second host name has 31 characters, a length that HostAddressesAJoinCanUse accepts by
  // itself; with ":2300" the text has 36 and is refused, so the port counts towards the limit. The
  // third is well formed, but no session answers there.
  for (const Case c : {Case{"Invalid ip", false}, Case{"a.host.name.far.too.long.for.it:2300", false},
                       Case{"127.0.0.1:1", true}}) {
    SCOPED_TRACE(c.address);
    // Each round needs its own server because the address is fixed when it starts. It has one
    // channel only, so the full list has 2 entries and not the 3 that ChannelsListed and Enter
    // wait for.
    lobby_test::ServerProcess server;
    ASSERT_TRUE(server.Start({"--game", "VREK", "--channel", "Norden", "--address", c.address}));
    SetText("KB_NAME_SERVER_PORT", std::to_string(server.NamePort()));
    ScriptedClient olof;
    ASSERT_TRUE(LogIn(olof, server.GamePort(), "Olof"));
    olof.Host("Olofs krig");
    ASSERT_EQ(olof.Await(kLobbyHostGameReply), 0u);
    // A marker: a refused address must leave it alone, while one that is tried replaces it. The
    // box has the same header in both cases, so this is what tells them apart.
    g_GameSettings->SetHostAddress("kept.example");
    CLobbyScreen* lobby = Open();
    ASSERT_TRUE(Until([&] { return Lobby()->Channels()->Entries().Count() == 2; }));
    ChooseChannel("Norden");
    ASSERT_TRUE(Until([&] { return HasText(Lobby()->GameList(), "Olofs krig"); }));
    ChooseGame("Olofs krig");
    const std::size_t boxes = Boxes().size();
    EXPECT_EQ(ClickButton(*lobby->ButtonAt(CLobbyScreen::kJoin)), 3);
    EXPECT_EQ(Lobby(), lobby);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    CMessageBox* box = Boxes().back();
    EXPECT_EQ(box->Header(), GetText("FETCP_FAIL"));
    EXPECT_EQ(box->Timer()->Lifetime(), 4);
    EXPECT_FALSE(g_Session->IsOpen());
    EXPECT_EQ(std::string(g_GameSettings->record.hostAddress.data()), c.searched ? c.address : "kept.example");
    // The lobby is left while the server and Olof's client still exist; both are destroyed at the
    // end of the round.
    Manager().ShowScreen(0);
  }
}

TEST_F(LobbyScreen, HostOpensTheHostSetupWithTheLobbyAsParentAndStartLaunches) {
  ASSERT_TRUE(StartServer());
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(Enter("Norden"));
  g_Session->hostPort = 0;
  EXPECT_EQ(ClickButton(*lobby->ButtonAt(CLobbyScreen::kHost)), 3);
  auto* host = dynamic_cast<CHostSetupScreen*>(Manager().CurrentScreen());
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->Parent(), lobby);
  EXPECT_TRUE(g_Session->IsOpen() && g_Session->IsHost());
  EXPECT_EQ(std::string(g_GameSettings->record.hostAddress.data()), "localhost");
  // The lobby lists the game.
  const std::string name = "Sigrid" + std::string(GetText("KB_HOST_GAME_NAME"));
  EXPECT_TRUE(server_.LogHas("host " + name + " by Sigrid: 0"));
  EXPECT_TRUE(server_.LogHas("chat <Sigrid>: " + std::string(GetText("KB_GAME_STARTED_WITH_NAME")) + name +
                             " by Sigrid: 0"));
  // START with a second player: the release notice launches the game in the lobby.
  PassDelay();
  COptionRow* row = RowLabelled(*host->FileList(), "test");
  ASSERT_NE(row, nullptr);
  ClickRow(*row);
  ClickShieldOf(*host->Choice(), 0);
  ScriptedPeer& astrid = AddPeer();
  ASSERT_TRUE(astrid.JoinHost("Astrid"));
  // Waits for the new player and also until playersChanged is cleared, so that the join has been
  // dealt with before Astrid's choice of nation is sent.
  ASSERT_TRUE(PumpUntil([&] {
    Nudge();
    return g_Session->PlayerCount() == 2 && !g_Session->playersChanged;
  }));
  // The host took the first shield, index 0, so the second player takes the nation at index 1. Two
  // players with different nations are then ready for START.
  const int nation = host->Choice()->Header()->nationOrder[1];
  astrid.Send(*CountryMessage(astrid.Id(), nation, false));
  ASSERT_TRUE(PumpUntil([&] {
    Nudge();
    return g_Session->players[1].country == nation;
  }));
  // One more pass after the session knows the nation, so that the screen has seen it before START
  // is clicked.
  Nudge();
  ClickButton(*host->GetButton(CHostSetupScreen::kStart));
  EXPECT_EQ(Manager().CurrentScreen(), nullptr);
  EXPECT_TRUE(server_.LogHas("launch by Sigrid: 0"));
}

TEST_F(LobbyScreen, AfterAFailedHostTheNextHostWorks) {
  ASSERT_TRUE(StartServer());
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(Enter("Norden"));
  // A provider that cannot host: its session counts as open already.
  g_Session->open = true;
  EXPECT_EQ(ClickButton(*lobby->ButtonAt(CLobbyScreen::kHost)), 3);
  EXPECT_EQ(Lobby(), lobby);
  // The session is read from the global again, as the failed attempt may have put another object
  // there. It must exist and be closed, or no later attempt could work.
  ASSERT_NE(g_Session, nullptr);
  EXPECT_FALSE(g_Session->IsOpen());
  EXPECT_EQ(g_Session->EnumSessions(), 0);  // its connection is ready
  g_Session->hostPort = 0;
  EXPECT_EQ(ClickButton(*lobby->ButtonAt(CLobbyScreen::kHost)), 3);
  EXPECT_NE(dynamic_cast<CHostSetupScreen*>(Manager().CurrentScreen()), nullptr);
  EXPECT_TRUE(g_Session->IsOpen() && g_Session->IsHost());
}

TEST_F(LobbyScreen, ASecondProcessJoinsThroughTheLobby) {
  // The host's session on a port chosen first, so that the lobby can give it out.
  platform::Socket probe = platform::Socket::ListenTcp(platform::SocketAddress::Loopback(0));
  ASSERT_TRUE(probe);
  const int port = probe.LocalAddress().Port();
  // Assigning an empty socket closes the probe; while it listened, the host's session could not
  // take the port.
  probe = platform::Socket();
  const std::string address = "127.0.0.1:" + std::to_string(port);
  ASSERT_TRUE(StartServer({"--address", address}));
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(Enter("Norden"));
  g_Session->hostPort = static_cast<std::uint16_t>(port);
  ClickButton(*lobby->ButtonAt(CLobbyScreen::kHost));
  ASSERT_NE(dynamic_cast<CHostSetupScreen*>(Manager().CurrentScreen()), nullptr);
  const std::string game = "Sigrid" + std::string(GetText("KB_HOST_GAME_NAME"));
  ASSERT_TRUE(server_.LogHas("host " + game + " by Sigrid: 0"));

  const fs::path data = fs::read_symlink("gfx").parent_path();
  // An absolute path, since the peer is started with the data directory and would not find a
  // relative one here.
  const std::string out = (fs::current_path() / "peer.out").string();
  platform::ChildProcess peer;
  ASSERT_TRUE(peer.Start(VREK_LOBBY_PEER, {std::to_string(server_.NamePort()), game, out}, data.string()));
  // Both waits keep making passes, because this process is the host and has to answer the peer
  // while it joins. The second, of up to 30 s, starts only if the first runs out.
  ASSERT_TRUE(PumpUntil([&] {
    Nudge();
    return fs::exists(out);
  }) || Until([&] { return fs::exists(out); }, 30000));
  std::ifstream in(out);
  std::string word, joined;
  in >> word >> joined;
  EXPECT_EQ(word, "client-setup");
  EXPECT_EQ(joined, address);
  EXPECT_TRUE(server_.LogHas("join 1000 by Bjorn: 0"));
  EXPECT_TRUE(Until([&] { return g_Session->PlayerCount() == 2; }));
  // Starts at -1 so that a status never filled in cannot pass for a successful 0.
  int status = -1;
  EXPECT_TRUE(peer.Wait(30000, &status));
  EXPECT_EQ(status, 0);
}

TEST_F(LobbyScreen, AStalledServerNeverHoldsTheScreenForLong) {
  // The name server sits on the channel list: BACK returns at once, to the connection screen.
  {
    ASSERT_TRUE(StartServer({"--fault", "slow-name=60000"}));
    CLobbyScreen* lobby = Open();
    ASSERT_NE(lobby, nullptr);
    PassFor(100);
    const auto start = Clock::now();
    EXPECT_EQ(Send(14), 3);
    // The list is held back for 60 s, so returning within one second shows that BACK does not wait
    // for the name server.
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(CurrentId(), 2);
  }
}

TEST_F(LobbyScreen, AStalledLoginNeverHoldsTheScreenLongerThanTheTimeOuts) {
  ASSERT_TRUE(StartServer({"--fault", "no-session"}));
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(ChannelsListed());
  // The first change waits for a session number that never comes; the second waits for it,
  // within the endpoint's ten seconds.
  ChooseChannel("Norden");
  ASSERT_TRUE(Until([&] { return HasText(lobby->ChatList(), GetText("KB_GAME_CHANNEL_FOUND")); }));
  auto start = Clock::now();
  ChooseChannel("Svealand");
  // The second choice has to wait for the first login to end, which takes at most the client's
  // time-out; 3 s are added for the rest of the work. The time-out box expected next belongs to
  // that first login.
  EXPECT_LT(MsSince(start), CKBClient::kTimeoutMs + 3000);
  EXPECT_NE(BoxSaying(GetText("KB_SERVER_TIMED_OUT")), nullptr);
  // The limit of 2 s finds the second login while it is still waiting, which the next step depends
  // on.
  ASSERT_TRUE(Until([&] { return lobby->ChannelThreadRunning(); }, 2000));
  // Leaving the screen while the second waits: at once.
  start = Clock::now();
  Manager().ShowScreen(0);
  // Unlike a change to another channel, leaving the screen does not sit out the time-out.
  EXPECT_LT(MsSince(start), 1000);
  EXPECT_EQ(CurrentId(), 0);
}

TEST_F(LobbyScreen, TheNoChannelChoiceEndsAStalledLoginAtOnce) {
  ASSERT_TRUE(StartServer({"--fault", "silent"}));
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(ChannelsListed());
  ChooseChannel("Norden");
  // Enter cannot be used here: it waits for HOST, which needs a finished login. The channel counts
  // as current as soon as the attempt is under way.
  ASSERT_TRUE(Until([&] { return lobby->CurrentChannel() == "Norden"; }));
  const auto start = Clock::now();
  ChooseChannel(GetText("KB_NO_CHANNEL"));
  EXPECT_LT(MsSince(start), 1000);
  EXPECT_EQ(lobby->Client(), nullptr);
  EXPECT_FALSE(lobby->ChannelThreadRunning());
  // What the cancelled login would have said is not shown.
  PassFor(200);
  EXPECT_EQ(BoxSaying(GetText("KB_SERVER_TIMED_OUT")), nullptr);
}

TEST_F(LobbyScreen, APortOfZeroGivesTheBoxAndTheMainMenu) {
  // Zero, a text that is no number, and a number above 65535, the highest port, must all end the
  // same way.
  for (const char* port : {"0", "none", "70000"}) {
    SetText("KB_NAME_SERVER_PORT", port);
    const std::size_t boxes = Boxes().size();
    // Shown directly and not through Open, because no lobby is expected to remain: the screen
    // gives way to the main menu at once.
    Manager().ShowScreen(12);
    EXPECT_EQ(CurrentId(), 0) << port;
    ASSERT_EQ(Boxes().size(), boxes + 1) << port;
    EXPECT_EQ(Boxes().back()->Text(), GetText("KB_NO_NAME_SERVER"));
    EXPECT_EQ(Manager().StackDepth(), 0);
  }
}

TEST_F(LobbyScreen, EscapeGoesBackWithoutJoining) {
  ASSERT_TRUE(StartServer({"--address", "127.0.0.1:1"}));
  ScriptedClient olof;
  ASSERT_TRUE(LogIn(olof, server_.GamePort(), "Olof"));
  olof.Host("Olofs krig");
  ASSERT_EQ(olof.Await(kLobbyHostGameReply), 0u);
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(Enter("Norden"));
  ASSERT_TRUE(Until([&] { return HasText(lobby->GameList(), "Olofs krig"); }));
  ChooseGame("Olofs krig");
  // JOIN must be possible at this point. Otherwise the checks below would pass even if Escape
  // tried to join, since there would be nothing to join.
  ASSERT_FALSE(lobby->ButtonAt(CLobbyScreen::kJoin)->IsDisabled());
  const std::size_t boxes = Boxes().size();
  EXPECT_EQ(Send(14), 3);
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(Boxes().size(), boxes);
  EXPECT_FALSE(g_Session->IsOpen());
  // A join that tried this well-formed address would have stored it here, as the last case of the
  // JOIN test shows.
  EXPECT_EQ(std::string(g_GameSettings->record.hostAddress.data()), "");
}

TEST_F(LobbyScreen, EndingTheProgramJoinsTheThreadsAndPostsDestroyOnce) {
  ASSERT_TRUE(StartServer({"--fault", "slow-name=60000"}));
  // Clears messages left from earlier, as the queue's whole content is compared at the end.
  platform::ResetMessageQueue();
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(lobby->ConnectThreadRunning());
  LobbyRequest end;
  end.kind = LobbyRequest::Kind::kEndProgram;
  lobby->PostRequest(end);
  const auto start = Clock::now();
  // PostRequest only queues the request; this pass carries it out, including the wait for the
  // connect thread, which must be cut short although the server holds the list for 60 s.
  EXPECT_EQ(Nudge(), 3);
  EXPECT_LT(MsSince(start), 1000);
  EXPECT_FALSE(lobby->ConnectThreadRunning());
  std::vector<std::uint32_t> messages;
  platform::Message m;
  while (platform::PeekMessagePending())
    if (platform::GetMessage(m)) messages.push_back(m.message);
  // Exactly one entry: a second WM_DESTROY or any other message fails the comparison.
  EXPECT_EQ(messages, (std::vector<std::uint32_t>{WM_DESTROY}));
}

TEST_F(LobbyScreen, HostAddressesAJoinCanUse) {
  // The port is optional and may go up to 65535, an IPv6 address stands in brackets, and 31
  // characters are still accepted.
  for (const char* good : {"127.0.0.1", "127.0.0.1:2300", "host.example", "a-b.example:65535", "[::1]",
                           "[::1]:2300", "abcdefghijklmnopqrstuvwxyz01234"})
    EXPECT_TRUE(CLobbyScreen::IsUsableHostAddress(good)) << good;
  // Among these are ports outside 1 to 65535 or not all digits, a colon with no port, an unclosed
  // bracket, text after the bracket, and a name of 32 characters, one more than the longest good
  // one.
  for (const char* bad : {"", "Invalid ip", "host:", "host:0", "host:65536", "host:12a", "a:b:c", "[::1",
                          "[::1]x", "ho%st", "abcdefghijklmnopqrstuvwxyz012345", "host:-1"})
    EXPECT_FALSE(CLobbyScreen::IsUsableHostAddress(bad)) << bad;
}

// The lobby in a channel for a person to look at: the channel drop-down, two players, one
// game chosen and a chat line.
TEST_F(LobbyScreen, Screenshot) {
  ASSERT_TRUE(StartServer({"--address", "192.168.1.20:2300"}));
  ScriptedClient astrid;
  ASSERT_TRUE(LogIn(astrid, server_.GamePort(), "Astrid"));
  astrid.Host("Astrids fejd");
  ASSERT_EQ(astrid.Await(kLobbyHostGameReply), 0u);
  CLobbyScreen* lobby = Open();
  ASSERT_TRUE(Enter("Norden"));
  ASSERT_TRUE(Until([&] { return Texts(lobby->PlayerList()).size() == 2 && HasText(lobby->GameList(), "Astrids fejd"); }));
  ChooseGame("Astrids fejd");
  TypeChat("Vem vill spela?");
  PressEnter();
  ASSERT_TRUE(Until([&] { return HasText(lobby->ChatList(), "<Sigrid>: Vem vill spela?"); }));
  // Emptied first so that the picture holds nothing from frames drawn earlier.
  g_BackBuffer->Fill(0);
  Manager().Draw(0);
  CGraphics::SaveScreenshot();
  const fs::path data = fs::read_symlink("gfx").parent_path();
  // The link "gfx" leads to the data directory, where the picture outlasts the test's working
  // directory; an older one is overwritten, as the copy would otherwise throw.
  fs::copy_file("ScreenSave0.bmp", data / "lobby.bmp", fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace frontend_test
