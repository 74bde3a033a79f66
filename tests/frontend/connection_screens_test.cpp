/*
 * Drives the connection, LAN and TCP/IP screens through the screen manager with synthetic events,
 * while real sessions hosted in the same process answer over loopback. A test shows a screen by
 * number, lets PassDelay() run, sends keys, then checks the current screen number, the global
 * session g_Session and the stored settings. The hosts listen on ports picked at run time, so
 * discovery targets and typed addresses are built from the port each host reports. Settings that a
 * screen shows must be stored before ShowScreen(), and the static search and lookup hooks of
 * CTcpIpScreen are put back after each test.
 */
#include "frontend/screens/connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <thread>

#include "core/game_settings.h"
#include "media/graphics.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "world/session/game_mode.h"
#include "net/user_location.h"
#include "tests/net/uls_servers.h"
#include "tests/frontend/front_end_test_support.h"
#include "widgets/desktop.h"
#include "widgets/dropdown.h"
#include "widgets/edit_box.h"
#include "widgets/image_button.h"
#include "widgets/message_box.h"

namespace frontend_test {
namespace {

// A session hosted in this process on a free loopback port.
std::unique_ptr<CSession> HostOnAnyPort(const char* name) {
  auto s = std::make_unique<CSession>();
  // Port 0 makes the system choose a free port, so several hosts can run side by side; it has to
  // be set before Host(). Callers read the real port back through Transport().Port().
  s->hostPort = 0;
  // EXPECT and not ASSERT, because gtest's ASSERT macros can only return from a void function.
  EXPECT_TRUE(s->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, ""));
  EXPECT_TRUE(s->Host(name));
  return s;
}

// The same, as a program of another version would host it.
std::unique_ptr<CSession> HostOfAnotherVersion(const char* name) {
  const VersionRecord saved = g_VersionRecord;
  // The global version is changed only while the host is being set up and restored before
  // returning, so the joining side in the test still runs with the real version and sees a
  // mismatch.
  g_VersionRecord.major = 99;
  auto s = HostOnAnyPort(name);
  g_VersionRecord = saved;
  return s;
}

std::string StoredName() { return g_GameSettings->record.playerName.data(); }
std::string StoredAddress() { return g_GameSettings->record.hostAddress.data(); }

// The aliases below the class only give the tests separate suite names; they all run on this
// fixture and its TearDown().
class ConnectionScreensTest : public FrontEndTest {
 protected:
  void TearDown() override {
    // Both accessors give references to static state that outlives the screen. Without the reset,
    // a shortened search or a lambda holding references to a finished test's locals would carry
    // over into the next test.
    CTcpIpScreen::SearchRounds() = CTcpIpScreen::kSearchRounds;
    CTcpIpScreen::Locator() = nullptr;
    FrontEndTest::TearDown();
  }
  template <class Screen>
  Screen* Current() {
    return dynamic_cast<Screen*>(Manager().CurrentScreen());
  }
  // A harmless event at a corner of the screen, used to give the current screen a turn without
  // pressing anything.
  int Move() { return Manager().HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 1, 1).get()); }
  void Type(const char* text) {
    for (const char* c = text; *c != 0; ++c) Manager().HandleEvent(TypedEvent(*c).get());
  }
  // A click that lands outside every box and button.
  void ClickAside() { Manager().HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 5, 5).get()); }
  // Events to the screen until the condition holds (at most about five seconds).
  template <class Done>
  bool PumpUntil(Done done) {
    // 1000 turns of 5 ms each give the five seconds. The condition is tested before each event, so
    // one that already holds sends none, and once more after the last event.
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      Move();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  // Replaces the target list of the session g_Session points to at the time of the call, so a
  // later call has to name the earlier hosts again if they should still be asked.
  static void AimDiscoveryAt(const std::vector<const CSession*>& hosts) {
    std::vector<platform::SocketAddress> targets;
    for (const CSession* h : hosts)
      targets.push_back(platform::SocketAddress::Loopback(const_cast<CSession*>(h)->Transport().Port()));
    g_Session->Transport().SetDiscoveryTargets(targets);
  }
  static std::string HostText(CSession& host) {
    return "127.0.0.1:" + std::to_string(host.Transport().Port());
  }
};

using ConnectionScreen = ConnectionScreensTest;
using LanScreen = ConnectionScreensTest;
using TcpIpScreen = ConnectionScreensTest;

TEST_F(ConnectionScreen, EveryWayOutStoresTheTypedName) {
  // One way out of the connection screen: the key that is sent and the screen it should lead to.
  struct Case {
    int key;
    int next;  // -1: back to the menu
  };
  for (const Case c : {Case{'l', 3}, Case{'k', 12}, Case{'i', 4}, Case{14, -1}}) {
    // The menu is screen 0 itself, so the way back needs no recorded screen.
    if (c.next >= 0) Record(c.next, c.next, 0);
    Manager().ShowScreen(0);
    PassDelay();
    Send('m');
    ASSERT_NE(Current<CConnectionScreen>(), nullptr);
    EXPECT_STREQ(Current<CConnectionScreen>()->NameBox()->Text(), StoredName().c_str());
    PassDelay();
    // The name box has the focus: the shortcut letters are typed into it.
    for (int i = 0; i < 16; ++i) Manager().HandleEvent(KeyEvent(7).get());  // Delete
    // The key's number makes each name different, so a name left from the previous case cannot
    // pass: 'l' is 108 and gives "Ulf108lki". The ending "lki" holds the three shortcut letters,
    // which must land in the box and leave screen 2 current.
    const std::string name = "Ulf" + std::to_string(c.key) + "lki";
    Type(name.c_str());
    EXPECT_EQ(CurrentId(), 2);
    // Takes the focus off the name box; only then does the letter sent next act as a shortcut.
    ClickAside();
    EXPECT_FALSE(Current<CConnectionScreen>()->NameBox()->focused);
    Send(c.key);
    EXPECT_EQ(CurrentId(), c.next >= 0 ? c.next : 0) << c.key;
    EXPECT_EQ(StoredName(), name) << c.key;
  }
  // Written to config.kv too.
  CGameSettings reread;
  reread.Load();
  // The last case has key 14, hence "Ulf14lki". A fresh settings object is loaded so the check
  // does not rest on the copy in memory.
  EXPECT_STREQ(reread.record.playerName.data(), "Ulf14lki");
}

TEST_F(ConnectionScreen, ComingBackShowsTheSavedNameAndTheBoxHoldsSixteen) {
  Record(3, 3, 0);
  Manager().ShowScreen(2);
  PassDelay();
  CEditBox* box = Current<CConnectionScreen>()->NameBox();
  EXPECT_EQ(box->MaxLength(), 16);
  // Moves the caret behind the saved name, so the letters are appended to it.
  Manager().HandleEvent(KeyEvent(17).get());  // End
  Type("abcdefghijklmnopqrstuvwxyz");
  // "Sigrid" takes 6 of the 16 places, so the ten letters a to j fit and the rest are dropped.
  EXPECT_STREQ(box->Text(), "Sigridabcdefghij");
  ClickAside();
  Send('l');
  ASSERT_EQ(CurrentId(), 3);
  PassDelay();
  Send('b');
  ASSERT_NE(Current<CConnectionScreen>(), nullptr);
  EXPECT_STREQ(Current<CConnectionScreen>()->NameBox()->Text(), "Sigridabcdefghij");
}

TEST_F(LanScreen, ListsEverySessionOnceAndGreysAnotherVersion) {
  auto first = HostOnAnyPort("Game one");
  Record(5, 5, 0);
  Manager().ShowScreen(3);
  CLanGameScreen* lan = Current<CLanGameScreen>();
  ASSERT_NE(lan, nullptr);
  EXPECT_TRUE(lan->ButtonAt(CLanGameScreen::kJoin)->IsDisabled());
  // Set after the screen is shown, so the empty list with Join disabled could be checked first.
  AimDiscoveryAt({first.get()});
  PassDelay();
  ASSERT_TRUE(PumpUntil([&] { return lan->Games().Entries().Count() == 1; }));
  // The list shows names in capitals, though the host was named "Game one".
  EXPECT_STREQ(lan->Games().GetSelectedText(), "GAME ONE");
  // Many more answers of the same host: still one slot, one entry.
  for (int i = 0; i < 40; ++i) {
    Move();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(g_Session->SessionCount(), 1);
  EXPECT_EQ(lan->Games().Entries().Count(), 1);

  // Two hosts that first answer now are listed all the same, one of them grey.
  auto old = HostOfAnotherVersion("Old game");
  auto second = HostOnAnyPort("Game two");
  AimDiscoveryAt({first.get(), old.get(), second.get()});
  ASSERT_TRUE(PumpUntil([&] { return lan->Games().Entries().Count() == 3; }));
  // Further events after the third entry appeared, to show that repeated answers do not add a
  // fourth.
  for (int i = 0; i < 20; ++i) Move();
  EXPECT_EQ(g_Session->SessionCount(), 3);
  EXPECT_EQ(lan->Games().Entries().Count(), 3);
  // The grey one is never the selection; the selected one can be joined.
  EXPECT_STREQ(lan->Games().GetSelectedText(), "GAME ONE");
  EXPECT_FALSE(lan->ButtonAt(CLanGameScreen::kJoin)->IsDisabled());
  // The result 3 does not by itself mean that the screen changed: a failed host or join also
  // returns 3 with the same screen still current. That is why the screen number is checked as
  // well.
  EXPECT_EQ(Send('j'), 3);
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_TRUE(g_Session->IsOpen());
  // Open but not host means that the session joined another one.
  EXPECT_FALSE(g_Session->IsHost());
}

TEST_F(LanScreen, AGreySessionAloneLeavesJoinDisabled) {
  auto old = HostOfAnotherVersion("Old game");
  Manager().ShowScreen(3);
  CLanGameScreen* lan = Current<CLanGameScreen>();
  AimDiscoveryAt({old.get()});
  PassDelay();
  ASSERT_TRUE(PumpUntil([&] { return lan->Games().Entries().Count() == 1; }));
  // The grey game is listed, yet nothing is selected; -1 is the value for no selection, and Join
  // follows the selection, not the number of entries.
  EXPECT_EQ(lan->Games().GetSelectedValue(), -1);
  EXPECT_TRUE(lan->ButtonAt(CLanGameScreen::kJoin)->IsDisabled());
  EXPECT_EQ(Send('j'), 0);
  EXPECT_EQ(CurrentId(), 3);
}

TEST_F(LanScreen, TheOpenListKeepsTheButtonsFromActing) {
  Record(6, 6, 0);
  Manager().ShowScreen(3);
  CLanGameScreen* lan = Current<CLanGameScreen>();
  PassDelay();
  lan->Games().Open();
  // int{} gives the letters the same type as 14; a braced list mixing char and int would not
  // compile here.
  for (int key : {int{'h'}, int{'j'}, 14}) {
    Send(key);
    EXPECT_EQ(CurrentId(), 3) << key;
  }
  EXPECT_FALSE(g_Session->IsOpen());
  lan->Games().Close();
  Send(14);
  EXPECT_EQ(CurrentId(), 0);  // back, with nothing before it: the menu
}

TEST_F(LanScreen, AfterAFailedHostTheNextHostWorks) {
  Record(6, 6, 0);
  Manager().ShowScreen(3);
  PassDelay();
  // A provider that cannot host: its session counts as open already.
  CSession* failing = g_Session;
  failing->open = true;
  EXPECT_EQ(Send('h'), 3);
  EXPECT_EQ(CurrentId(), 3);
  ASSERT_NE(g_Session, nullptr);
  EXPECT_FALSE(g_Session->IsOpen());
  // The new provider's connection is ready: it searches again.
  EXPECT_EQ(g_Session->EnumSessions(), 0);
  // Set again on the current session, since the port is a member of each session; 0 avoids a clash
  // with a port already in use.
  g_Session->hostPort = 0;
  Send('h');  // the release of the shortcut
  EXPECT_EQ(Send('h'), 3);
  EXPECT_EQ(CurrentId(), 6);
  EXPECT_TRUE(g_Session->IsOpen() && g_Session->IsHost());
}

TEST_F(TcpIpScreen, JoinIsDisabledOnAnEmptyAddress) {
  Manager().ShowScreen(4);
  CTcpIpScreen* tcp = Current<CTcpIpScreen>();
  ASSERT_NE(tcp, nullptr);
  EXPECT_EQ(tcp->AddressBox()->MaxLength(), 32);
  EXPECT_TRUE(tcp->ButtonAt(CTcpIpScreen::kJoin)->IsDisabled());
  PassDelay();
  Type("1");
  Move();
  EXPECT_FALSE(tcp->ButtonAt(CTcpIpScreen::kJoin)->IsDisabled());
  // Key 8 is backspace and removes the single "1", which leaves the box empty again.
  Manager().HandleEvent(KeyEvent(8).get());
  Move();
  EXPECT_TRUE(tcp->ButtonAt(CTcpIpScreen::kJoin)->IsDisabled());
  Send('j');
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_FALSE(g_Session->IsOpen());
}

TEST_F(TcpIpScreen, JoinsATypedAddressAndKeepsIt) {
  auto host = HostOnAnyPort("Far game");
  const std::string address = HostText(*host);
  // Stored before ShowScreen(), because the screen fills its box from the settings when it is
  // shown.
  g_GameSettings->SetHostAddress(address);
  Record(5, 5, 0);
  Manager().ShowScreen(4);
  ASSERT_STREQ(Current<CTcpIpScreen>()->AddressBox()->Text(), address.c_str());
  PassDelay();
  EXPECT_EQ(Send('j'), 3);
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_TRUE(g_Session->IsOpen());
  EXPECT_FALSE(g_Session->IsHost());
  // Loaded afresh, to prove that joining wrote the address to disk and did not only keep it in
  // memory.
  CGameSettings reread;
  reread.Load();
  EXPECT_EQ(std::string(reread.record.hostAddress.data()), address);
}

TEST_F(TcpIpScreen, NoHostOrAnotherVersionGivesTheFailureBox) {
  // Fewer search rounds, so that the two joins bound to fail give up sooner.
  CTcpIpScreen::SearchRounds() = 5;
  auto old = HostOfAnotherVersion("Old game");
  // The first address has no host of this test behind it; at the second a host does run, but with
  // major version 99. Both must end the same way.
  for (const std::string& address : {std::string("127.0.0.1:1"), HostText(*old)}) {
    g_GameSettings->SetHostAddress(address);
    Manager().ShowScreen(4);
    PassDelay();
    // Taken anew in each pass, so a box still counted from the first address does not disturb the
    // second.
    const int boxes = g_OpenMessageBoxes;
    EXPECT_EQ(Send('j'), 3) << address;
    EXPECT_EQ(CurrentId(), 4) << address;
    EXPECT_EQ(g_OpenMessageBoxes, boxes + 1) << address;
    EXPECT_FALSE(g_Session->IsOpen()) << address;
  }
  // The box names the address in its text.
  EXPECT_EQ(FormatText(GetText("FETCP_FAILTEXT"), {FormatArg::Str(HostText(*old))}),
            "No game answered at " + HostText(*old) + ".");
}

TEST_F(TcpIpScreen, AUserLocationJoinsTheLookedUpHostAndKeepsTheTypedText) {
  auto host = HostOnAnyPort("Far game");
  const std::string address = HostText(*host);
  std::string asked;
  bool found = false;
  // Stands in for the real lookup: it records what it was asked and writes the address only when
  // it reports success. It captures by reference, so changing found later changes its answer.
  CTcpIpScreen::Locator() = [&](const std::string& location, std::string& out) {
    asked = location;
    if (found) out = address;
    return found;
  };
  Record(5, 5, 0);
  g_GameSettings->SetHostAddress("astrid@example.test");
  Manager().ShowScreen(4);
  PassDelay();
  // A lookup that fails: still here, no box.
  const int boxes = g_OpenMessageBoxes;
  EXPECT_EQ(Send('j'), 3);
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(g_OpenMessageBoxes, boxes);
  EXPECT_EQ(asked, "astrid@example.test");
  // One that succeeds joins what it found.
  found = true;
  // Sent twice as in the failed host test: the first 'j' after the failure is the shortcut's
  // release, the second one joins.
  Send('j');
  EXPECT_EQ(Send('j'), 3);
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_TRUE(g_Session->IsOpen());
  // The settings keep the location as typed, not the address it was resolved to, so the next join
  // looks it up again.
  EXPECT_EQ(StoredAddress(), "astrid@example.test");
  Manager().ShowScreen(4);
  EXPECT_STREQ(Current<CTcpIpScreen>()->AddressBox()->Text(), "astrid@example.test");
}

// The registered lookup over real servers: the content's name server (127.0.0.1) is a
// dnsmasq on a port of the test's own, whose "LX" record names a location server that
// answers the host's address.
TEST_F(TcpIpScreen, TheRegisteredLookupFindsTheHostThroughTheNameServer) {
  if (uls_test::Dnsmasq::Program().empty())
    GTEST_SKIP() << "dnsmasq is not installed (Debian package dnsmasq-base)";
  // The order matters, as each server needs the port of the one before: the host's address goes
  // into the location server's answer, that server's port into the DNS record, and the DNS port
  // into SetNameServerPort().
  auto host = HostOnAnyPort("Far game");
  uls_test::TestLocationServer location;
  ASSERT_TRUE(location.Start(1, HostText(*host)));
  uls_test::Dnsmasq dns;
  ASSERT_TRUE(dns.Start({"--txt-record=far.test,LX 1 0 " + std::to_string(location.Port()) +
                         " 127.0.0.1"}));
  SetNameServerPort(dns.Port());
  CTcpIpScreen::RegisterUserLocationLookup();
  ASSERT_TRUE(CTcpIpScreen::Locator());

  // A user nobody knows: still here, no box.
  Record(5, 5, 0);
  g_GameSettings->SetHostAddress("astrid@nowhere.test");
  Manager().ShowScreen(4);
  PassDelay();
  const int boxes = g_OpenMessageBoxes;
  EXPECT_EQ(Send('j'), 3);
  EXPECT_EQ(g_UlsResultCode, kUlsNotFound);
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(g_OpenMessageBoxes, boxes);

  // The typed location joins the host the location server named, and stays typed.
  g_GameSettings->SetHostAddress("Astrid@Far.Test");
  Manager().ShowScreen(4);
  PassDelay();
  Send('j');
  // 53 is the standard DNS port. It is put back before the ASSERT below, which could leave the
  // test early.
  SetNameServerPort(53);
  EXPECT_EQ(g_UlsResultCode, kUlsSuccess);
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_TRUE(g_Session->IsOpen());
  EXPECT_EQ(StoredAddress(), "Astrid@Far.Test");
  const auto requests = location.Requests();
  // Just one request: the DNS server has a record for far.test only, so the lookup for
  // nowhere.test never reached the location server. The request is in lower case, while the stored
  // text keeps its capitals.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, "astrid@far.test\n");
}

TEST_F(TcpIpScreen, BackAndHostStoreTheTypedAddress) {
  Record(6, 6, 0);
  Manager().ShowScreen(4);
  PassDelay();
  Type("10.1.2.3");
  Send(14);
  EXPECT_EQ(StoredAddress(), "10.1.2.3");
  Manager().ShowScreen(4);
  PassDelay();
  Manager().HandleEvent(KeyEvent(17).get());  // End
  Type(":7");
  g_Session->hostPort = 0;
  EXPECT_EQ(Send('h'), 3);
  EXPECT_EQ(CurrentId(), 6);
  EXPECT_EQ(StoredAddress(), "10.1.2.3:7");
}

// The three screens written to the data folder for a person to look at: the LAN list with
// two games, one of them grey.
TEST_F(ConnectionScreensTest, ScreenshotsOfTheThreeScreens) {
  namespace fs = std::filesystem;
  Manager().ShowScreen(2);
  Manager().Draw(0);
  CGraphics::SaveScreenshot();
  auto game = HostOnAnyPort("Sigrid's war");
  auto old = HostOfAnotherVersion("Old game");
  Manager().ShowScreen(3);
  CLanGameScreen* lan = Current<CLanGameScreen>();
  AimDiscoveryAt({game.get(), old.get()});
  PassDelay();
  ASSERT_TRUE(PumpUntil([&] { return lan->Games().Entries().Count() == 2; }));
  // Opened so that both entries are visible in the picture and not only the selected one.
  lan->Games().Open();
  Manager().Draw(0);
  CGraphics::SaveScreenshot();
  g_GameSettings->SetHostAddress("192.168.1.20");
  Manager().ShowScreen(4);
  Manager().Draw(0);
  CGraphics::SaveScreenshot();
  // gfx is a link into the data folder, so the parent of its target is that folder. The numbers of
  // the pictures follow the order of the SaveScreenshot() calls above.
  const fs::path data = fs::read_symlink("gfx").parent_path();
  fs::copy_file("ScreenSave0.bmp", data / "connection.bmp", fs::copy_options::overwrite_existing);
  fs::copy_file("ScreenSave1.bmp", data / "lan.bmp", fs::copy_options::overwrite_existing);
  fs::copy_file("ScreenSave2.bmp", data / "tcpip.bmp", fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace frontend_test
