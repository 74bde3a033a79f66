/*
 * Exercises a network game's chat from both ends: the entry panel that types a line and picks its
 * receivers, and the log that shows arriving lines. Panel tests open it with Shift+F12, click
 * toggles through the desktop, type, then read the copies waiting in g_Scheduler.Outgoing(). Log
 * tests hand chat events to the player's country or dispatch them from the scheduler, and compare
 * the log's count and texts. Both sides share the session's player records, whose index a line
 * names as its speaker. The last test hosts a session on loopback and has a second transport join
 * it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/net_event.h"
#include "interface/messages/message_log.h"
#include "interface/player/chat.h"
#include "media/font.h"
#include "net/transport/transport.h"
#include "platform/socket.h"
#include "tests/interface/network_game.h"
#include "tests/support/wait_until.h"
#include "widgets/image_button.h"

namespace {

using interface_test::InputEvent;
using interface_test::KeyEvent;

class ChatEntryPanelTest : public interface_test::NetworkGameTest {
 protected:
  // The key goes to the player's country, which owns the panel. The result is null where the key
  // opens nothing, so callers check it before use.
  CChatEntryPanel* Open() {
    player_->HandleEvent(KeyEvent(keycode::kShiftF12).get());
    return player_->ChatPanel();
  }
  // A click on the toggle, through the desktop as the game routes it.
  static void ClickToggle(const CImageButton& toggle) {
    // Three pixels in from the corner, so the point lies inside the button and not on its edge.
    const int x = toggle.X() + 3;
    const int y = toggle.Y() + 3;
    MoveMouse(x, y);
    g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
  // Each character goes in as a typed-key event, and the closing 13 sends the line. Sending
  // deletes the panel, so a panel or toggle pointer taken earlier must not be used after this
  // call.
  static void Type(const std::string& text) {
    for (unsigned char c : text) {
      CKVEvent_TypedKey typed(_CKVEVT_KEYUP_, g_SystemId);
      typed.Set(CKVEvent_MOUSEMOVE::kKey, c);
      typed.Set(CKVEvent_MOUSEMOVE::kExtra, 1);
      g_Desktop->DispatchInput(&typed);
    }
    g_Desktop->DispatchInput(KeyEvent(13).get());
  }
  // The countries the chat lines queued for the network go to.
  static std::set<int> SentTo() {
    // A set keeps each country once: it tells who gets a line, not how many copies were queued.
    std::set<int> countries;
    for (CKVNetEvent* copy : g_Scheduler.Outgoing())
      if (copy->GetType() == APPMSG_CHATSTRING) countries.insert(static_cast<int>(copy->GetReceiver().number));
    return countries;
  }
};

class ChatLogTest : public interface_test::NetworkGameTest {
 protected:
  // Dereferences without a check, so it may be used only while the country has a log.
  CChatLog& Log() { return *player_->ChatLog(); }
  // Lines are looked at for age after an animation tick, so the timing test sends one after each
  // step of the clock.
  void Tick() {
    CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
    tick.Set(CKVEvent_TICK_ANIMATIONS::kPeriods, 1);
    player_->HandleEvent(&tick);
  }
};

using testing_support::WaitUntil;

}  // namespace

TEST_F(ChatEntryPanelTest, FourPlayersFillFourRowsAndTheOwnToggleCannotBePressed) {
  CChatEntryPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->focused);
  const int h = FindFont(CChatEntryPanel::kToggleFont)->GlyphHeight();
  std::set<int> rows;
  for (int i = 0; i < kPlayers; ++i) {
    CImageButton* toggle = panel->Toggle(i);
    ASSERT_NE(toggle, nullptr) << i;
    EXPECT_EQ(toggle->X(), 8);
    // Rows stack upwards from the bottom, h + 1 pixels apart. With h = 12 the tops are 549, 536,
    // 523 and 510.
    EXPECT_EQ(toggle->Y(), 560 - i * (h + 1) - h + 1);
    EXPECT_EQ(toggle->GetHeight(), h + 1);
    rows.insert(toggle->Y());
    // A pressed toggle means that the player receives the lines. The others start pressed; the own
    // one stays up.
    EXPECT_EQ(toggle->IsDown(), i != 0) << i;
  }
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(panel->Toggle(4), nullptr);
  // The dark area grows with the number of rows: with h = 12 and four rows its top is 560 - 52 =
  // 508, just above the highest toggle at 510.
  EXPECT_EQ(panel->DarkArea(), (CRect{0, 560 - 4 * (h + 1), 800, 600}));

  CImageButton& own = *panel->Toggle(0);
  EXPECT_TRUE(own.IsDisabled());
  ClickToggle(own);
  EXPECT_FALSE(own.IsDown());
  EXPECT_TRUE(Player(0).present);  // the own flag is never written

  // Shift+F12 again keeps the panel and gives it the focus back.
  panel->focused = false;
  EXPECT_EQ(Open(), panel);
  EXPECT_TRUE(panel->focused);
}

TEST_F(ChatEntryPanelTest, APlayerWithoutACountryHasNoToggle) {
  // Toggles keep the index of their player record. The gap at 2 does not move player 3 down to it.
  Player(2).country = -1;
  CChatEntryPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(panel->Toggle(1), nullptr);
  EXPECT_EQ(panel->Toggle(2), nullptr);
  EXPECT_NE(panel->Toggle(3), nullptr);
}

TEST_F(ChatEntryPanelTest, ReleasingAToggleStopsLinesToThatPlayerUntilItIsPressedAgain) {
  // Read before the panel opens, because opening hides the message log and sending must bring back
  // whatever state it had.
  const bool shown = g_MessageLog != nullptr && g_MessageLog->visible;
  CChatEntryPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  if (g_MessageLog) { EXPECT_FALSE(g_MessageLog->visible); }
  ClickToggle(*panel->Toggle(2));
  EXPECT_FALSE(panel->Toggle(2)->IsDown());
  // The click writes through to the player record, and that flag decides who is left out when the
  // line is sent.
  EXPECT_FALSE(Player(2).present);
  Type("hej");
  EXPECT_EQ(player_->ChatPanel(), nullptr);  // sent: the desktop deleted it
  if (g_MessageLog) { EXPECT_EQ(g_MessageLog->visible, shown); }
  // Read before DispatchDue, while the copies still wait. The own country is not among the
  // receivers; the own line comes through the local queue instead.
  EXPECT_EQ(SentTo(), (std::set<int>{Player(1).country, Player(3).country}));
  // The own line shows here under the own name.
  g_Scheduler.DispatchDue();
  ASSERT_EQ(player_->ChatLog()->LineCount(), 1);
  EXPECT_EQ(player_->ChatLog()->LineText(0), "Sigrid : hej");

  // Without this, copies of "hej" could stand in for missing copies of "igen", since countries 1
  // and 3 were already served.
  g_Scheduler.Clear();
  // A new panel, as the first went away with its line. Its toggles are set from the player
  // records.
  panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->Toggle(2)->IsDown());  // the flag is the session's
  ClickToggle(*panel->Toggle(2));
  EXPECT_TRUE(Player(2).present);
  Type("igen");
  EXPECT_EQ(SentTo(), (std::set<int>{Player(1).country, Player(2).country, Player(3).country}));
}

TEST_F(ChatEntryPanelTest, Screenshot) {
  SetPlayers(3);
  player_->HandleEvent(ChatLine("<Magnus has joined>", -1, 0, player_->GetCountryId()).get());
  player_->HandleEvent(ChatLine("Shall we share Gotland?", 1, kFirstId + 1, player_->GetCountryId()).get());
  CChatEntryPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  // Leaves toggle 1 pressed and toggle 2 released, so the picture has both states.
  ClickToggle(*panel->Toggle(2));
  // Fills the entry without the closing key, so the panel is still there when the frame is drawn.
  panel->SetText("Never!");
  DrawFrame();
  EXPECT_TRUE(interface_test::WriteBackBuffer("chat_panel.bmp"));
}

// Lines from other machines: a line speaks only for its sender's own record; a system line
// (-1) may come from anyone and shows its text alone.
TEST_F(ChatLogTest, LinesShowTheirSenderAndForgedIndexesAreDropped) {
  struct Case {
    const char* what;
    // The player record the line claims to speak for; -1 claims none.
    int index;
    // The session id of the sender: kFirstId + n for player n, 0 for a line made on this machine.
    int fromId;
    const char* shown;  // null: dropped
  };
  const Case cases[] = {
      {"system line from a peer", -1, kFirstId + 2, "<Birger has joined>"},
      {"system line made here", -1, 0, "<Birger has joined>"},
      {"a peer's own index", 1, kFirstId + 1, "Olof : <Birger has joined>"},
      {"own line made here", 0, 0, "Sigrid : <Birger has joined>"},
      {"another player's index", 2, kFirstId + 1, nullptr},
      {"the host's index from a peer", 0, kFirstId + 3, nullptr},
      {"past the table", 4, kFirstId + 1, nullptr},
      {"far past the 16 records", 5000, kFirstId + 1, nullptr},
      {"negative", -7, kFirstId + 1, nullptr},
  };
  for (const Case& c : cases) {
    // The log keeps its lines from case to case, so each case is measured against the count before
    // it. That count is also the index of the newly added line.
    const int before = Log().LineCount();
    player_->HandleEvent(ChatLine("<Birger has joined>", c.index, c.fromId, player_->GetCountryId()).get());
    if (c.shown == nullptr) {
      EXPECT_EQ(Log().LineCount(), before) << c.what;
    } else {
      ASSERT_EQ(Log().LineCount(), before + 1) << c.what;
      EXPECT_EQ(Log().LineText(before), c.shown) << c.what;
    }
  }
  // A record without a name shows the text alone.
  Player(3).name.clear();
  player_->HandleEvent(ChatLine("hi", 3, kFirstId + 3, player_->GetCountryId()).get());
  EXPECT_EQ(Log().LineText(Log().LineCount() - 1), "hi");
}

TEST_F(ChatLogTest, LinesLeaveAfterSixSecondsAndThoseThatCameTogetherLeaveTogether) {
  player_->HandleEvent(ChatLine("one", 1, kFirstId + 1, player_->GetCountryId()).get());
  player_->HandleEvent(ChatLine("two", -1, kFirstId + 2, player_->GetCountryId()).get());
  Advance(100);
  player_->HandleEvent(ChatLine("three", 3, kFirstId + 3, player_->GetCountryId()).get());
  // A line lives 6 * 70 = 420 periods. The first two came at 0 and the third at 100, so this step
  // stops at 419, one period before the first two are due.
  Advance(6 * 70 - 100 - 1);
  Tick();
  EXPECT_EQ(Log().LineCount(), 3);
  Advance(1);
  Tick();
  ASSERT_EQ(Log().LineCount(), 1);
  EXPECT_EQ(Log().LineText(0), "Magnus : three");
  // Now at 519. The third line is due at 100 + 420 = 520, counted from its own arrival.
  Advance(99);
  Tick();
  EXPECT_EQ(Log().LineCount(), 1);
  Advance(1);
  Tick();
  EXPECT_EQ(Log().LineCount(), 0);
}

TEST_F(ChatLogTest, OnlyANetworkGameHasALog) {
  EXPECT_NE(player_->ChatLog(), nullptr);
  // Outside a network game Shift+F12 opens nothing.
  g_Session->networked = false;
  player_->HandleEvent(KeyEvent(keycode::kShiftF12).get());
  EXPECT_EQ(player_->ChatPanel(), nullptr);
}

// Over a real session on loopback: a peer's line under his own index shows with his name,
// one that claims the host's index is dropped, a system line shows alone.
TEST_F(ChatLogTest, APeersLinesOverTheSessionCountOnlyUnderHisOwnIndex) {
  // Clears the session's state first, so that hosting starts from a closed session.
  g_Session->open = false;
  g_Session->host = false;
  g_Session->hostPort = 0;
  ASSERT_TRUE(g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, ""));
  ASSERT_TRUE(g_Network->HostSession("Sigrid"));
  net::SessionInfo session;
  // The peer gets the instance and port straight from the hosting transport, so no search for
  // sessions is needed.
  session.instance = g_Session->Transport().Instance();
  session.address = platform::SocketAddress::Loopback(g_Session->Transport().Port());
  net::Transport peer;
  ASSERT_EQ(peer.Join(session, "Olof", CSession::OwnVersion()), net::JoinResult::kOk);
  // A successful join on the peer's side does not yet put him in the host's table; polling and
  // refreshing go on until the second record is there.
  ASSERT_TRUE(WaitUntil([] {
    g_Network->Poll();
    g_Network->RefreshPlayers();
    return g_Session->PlayerCount() == 2;
  }));
  // The lines below claim index 1, which is the peer's own only if he holds this record.
  ASSERT_EQ(g_Session->players[1].id, static_cast<int>(peer.OwnId()));
  g_Session->players[0].country = player_->GetCountryId();
  // The peer's record needs a country other than 0, so 1 steps in if the fixture has none.
  g_Session->players[1].country = Player(1).country != 0 ? Player(1).country : 1;
  // Leaves only what arrives from here on to be counted and dispatched.
  g_Scheduler.Clear();

  for (auto [text, index] : {std::pair{"mine", 1}, std::pair{"forged", 0}, std::pair{"<notice>", -1}}) {
    CKVEvent_APPMSG_CHATSTRING line(text, index, CObjectId(kIdKindCountry, player_->GetCountryId()));
    // Packed as a network event and sent as raw bytes, so the host has to unpack and check it as
    // it would any peer's message.
    CKVNetEvent copy;
    ASSERT_TRUE(copy.Pack(line));
    ASSERT_TRUE(peer.SendToAll(copy.Buffer(), copy.MessageSize()));
  }
  // The session's sender rule drops the forged line before it is posted.
  int posted = 0;
  ASSERT_TRUE(WaitUntil([&] {
    g_Network->Poll();
    // The whole queue is counted anew on each try; without the reset a line still waiting would be
    // counted twice.
    posted = 0;
    g_Scheduler.ForEach([&](CKVEvent* event) { posted += event->GetType() == APPMSG_CHATSTRING; });
    // Waiting for the drop count as well shows that the forged line did arrive and was refused,
    // and is not merely late.
    return posted == 2 && g_Session->droppedMessages == 1;
  }));
  g_Scheduler.DispatchDue();
  ASSERT_EQ(Log().LineCount(), 2);
  EXPECT_EQ(Log().LineText(0), "Olof : mine");
  EXPECT_EQ(Log().LineText(1), "<notice>");
  g_Scheduler.Clear();
  peer.Leave();
}
