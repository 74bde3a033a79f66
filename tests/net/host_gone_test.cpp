/*
 * Follows a host's departure through a client, from the network to the screen. A scripted
 * transport plays the host, and the fixture supplies a desktop and the global network object.
 * Polling notices the departure and marks the host's record as gone, after which the chat line
 * waits in the scheduler and the question box stands in the desktop's window layer. The test
 * inspects both there, without dispatching anything.
 */
#include <gtest/gtest.h>


#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "tests/net/scripted_session.h"
#include "tests/support/wait_until.h"
#include "tests/widgets/window_test_support.h"
#include "widgets/desktop.h"
#include "widgets/question_box.h"
#include "world/session/game_mode.h"
#include "world/session/save_services.h"

namespace {

using testing_support::WaitUntil;

class HostGoneTest : public widgets_test::DesktopWindowTest {
 protected:
  void SetUp() override {
    DesktopWindowTest::SetUp();
    g_Network = new CNetwork(false);
  }
  void TearDown() override {
    // The flag is global and would otherwise leave the next test in a running game. The session is
    // closed while the network object still exists.
    g_GameRunning = 0;
    g_Network->DestroySession();
    delete g_Network;
    g_Network = nullptr;
    ResetSaveServices();
    DesktopWindowTest::TearDown();
  }
};

}  // namespace

// A client whose host leaves a running game says so in the chat and asks, in the host-gone
// box, what to do; the box answers the local player's country.
TEST_F(HostGoneTest, AClientWhoseHostLeavesShowsTheLineAndTheBox) {
  net::Transport host;
  ASSERT_NO_FATAL_FAILURE(net_test::JoinScriptedHost(host, "Astrid"));
  g_Session->playerCount = 2;
  g_Session->players[0].id = static_cast<int>(host.OwnId());
  g_Session->players[0].name = "Host";
  g_Session->players[1].id = g_Session->ownId;
  g_Session->ownIndex = 1;
  g_GameRunning = 1;
  // Joining may have queued events; clearing them means that a chat line found later comes from
  // the departure.
  g_Scheduler.Clear();
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 0);

  host.Leave();
  ASSERT_TRUE(WaitUntil([] {
    g_Network->Poll();
    return g_Session->players[0].gone;
  }));
  std::vector<std::string> lines;
  g_Scheduler.ForEach([&](CKVEvent* event) {
    if (event->GetType() == APPMSG_CHATSTRING) lines.push_back(CKVEvent_APPMSG_CHATSTRING::Text(*event));
  });
  EXPECT_EQ(lines, std::vector<std::string>{GetText("HOSTLEFT")});
  ASSERT_EQ(g_Desktop->WindowLayer().Count(), 1);
  CQuestionBox* box = nullptr;
  // The layer holds exactly one window, so the cast gives null only if that window is of another
  // class.
  for (CElement* element : g_Desktop->WindowLayer()) box = dynamic_cast<CQuestionBox*>(element);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Key(), CSession::kHostGoneKey);
  EXPECT_EQ(box->Value(), 0);
  EXPECT_STREQ(box->FirstButton()->Text(), GetText("HOST_DROP_MSG_CLIENT_BTN1"));
}
