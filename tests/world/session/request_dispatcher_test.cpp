// The request dispatcher's routing: by service number on the host, nothing on a client,
// -1 to every service in order, and the router's way to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/receivers.h"
#include "world/session/request_dispatcher.h"

namespace {

// Puts a recorder behind each service number in kServiceOrder, so a test can see which services
// were called, in what order and with which sender.
class RequestDispatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    receivers::ResetHooks();
    for (int n : kServiceOrder) {
      SetRequestService(n, [this, n](CKVEvent* event, const RequestSender& sender) {
        // An entry is the service number and the event type, with the sender behind an @ if there
        // is one: "3:77@5".
        calls_.push_back(std::to_string(n) + ":" + std::to_string(event->GetType()) +
                         (sender ? "@" + std::to_string(*sender) : ""));
        // Differs for each service and is never 0, which is the answer when no service took the
        // event.
        return 10 + n;
      });
    }
    CreateRequestDispatcher();
  }
  void TearDown() override {
    // The dispatcher goes before the services, whose functions hold a pointer to this fixture.
    DestroyRequestDispatcher();
    for (int n : kServiceOrder) ClearRequestService(n);
    receivers::ResetHooks();
  }

  // Calls the dispatcher directly, past the router, so the event can live on the stack.
  static int Route(int number, const RequestSender& sender = std::nullopt) {
    CKVEventPlain event(77, CObjectId(kIdKindService, number));
    return g_RequestDispatcher->HandleEvent(&event, sender);
  }

  std::vector<std::string> calls_;
};

TEST_F(RequestDispatcherTest, RoutesByServiceNumber) {
  struct Case {
    int number;
    int answer;
    std::vector<std::string> calls;
  } cases[] = {
      {1, 11, {"1:77"}}, {2, 12, {"2:77"}}, {3, 13, {"3:77"}},
      {6, 16, {"6:77"}}, {9, 19, {"9:77"}}, {-1, 0, {"1:77", "2:77", "3:77", "6:77", "9:77"}},
      {0, 0, {}},        {4, 0, {}},        {7, 0, {}},  // the game listener's number is no service
      {10, 0, {}},       {-2, 0, {}},
  };
  // For -1 the answer is 0 although each service called gave another number.
  for (const Case& c : cases) {
    calls_.clear();
    EXPECT_EQ(Route(c.number), c.answer) << c.number;
    EXPECT_EQ(calls_, c.calls) << c.number;
  }
}

TEST_F(RequestDispatcherTest, PassesTheSenderOn) {
  EXPECT_EQ(Route(3, 5), 13);
  EXPECT_EQ(calls_, std::vector<std::string>{"3:77@5"});
}

TEST_F(RequestDispatcherTest, ServiceNotMadeAnswersZero) {
  ClearRequestService(kServiceCombat);
  EXPECT_FALSE(HasRequestService(kServiceCombat));
  EXPECT_EQ(Route(2), 0);
  // A gap does not stop the round: the services after it are still called.
  EXPECT_EQ(Route(-1), 0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"1:77", "3:77", "6:77", "9:77"}));
}

TEST_F(RequestDispatcherTest, ClientDecidesNothing) {
  receivers::Registered().isServer = [] { return false; };
  for (int number : {1, 2, 3, 6, 9, -1}) EXPECT_EQ(Route(number), 0) << number;
  EXPECT_TRUE(calls_.empty());
}

TEST_F(RequestDispatcherTest, RouterReachesServicesThroughIt) {
  receivers::Registered().isGameRunning = [] { return true; };
  EXPECT_EQ(g_RequestDispatcher->Id(), CObjectId(kIdKindService, 1));
  // The dispatcher's own id has number 1, yet the router also brings it events for 3 and 9. The
  // events are made with new because this call deletes them.
  EXPECT_EQ(DispatchAndDeleteEvent(new CKVEventPlain(77, g_UnitServerId)), 13);
  EXPECT_EQ(DispatchAndDeleteEvent(new CKVEventPlain(78, g_DiplomacyServerId)), 19);
  EXPECT_EQ(calls_, (std::vector<std::string>{"3:77", "9:78"}));

  // Without a game nothing reaches a service.
  calls_.clear();
  receivers::Registered().isGameRunning = [] { return false; };
  EXPECT_EQ(DispatchAndDeleteEvent(new CKVEventPlain(77, g_UnitServerId)), 0);
  EXPECT_TRUE(calls_.empty());

  // Gone with the dispatcher.
  receivers::Registered().isGameRunning = [] { return true; };
  DestroyRequestDispatcher();
  EXPECT_EQ(DispatchAndDeleteEvent(new CKVEventPlain(77, g_UnitServerId)), 0);
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
