#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/list.h"
#include "core/net_event.h"
#include "core/scheduler.h"
#include "event_test_support.h"
#include "platform/timer.h"

namespace {

using namespace event_test;
using Seen = std::vector<std::string>;

// Everything these tests touch is global, so the fixture must leave it as it found it, or one
// test's hooks, queued events or clock would show up in the next.
class Router : public testing::Test {
 protected:
  // The indexes have to exist before a test body creates its first object with an id.
  void SetUp() override {
    receivers::ResetHooks();
    g_Scheduler.Clear();
    InitObjectIndexes(g_NullId);
  }
  // Runs after the test body's locals are destroyed but before log_ is, so countries deleted here
  // still hold a valid log reference.
  void TearDown() override {
    g_Scheduler.Clear();
    delete g_CountryList;
    g_CountryList = nullptr;
    // Most tests create no clock, and StopTimer needs a real object, unlike the plain delete of
    // the list above, which accepts null.
    if (g_GameClock) {
      g_GameClock->StopTimer();
      delete g_GameClock;
      g_GameClock = nullptr;
    }
    platform::PeriodicTimer::SetManualMode(false);
    FreeObjectIndexes();
    receivers::ResetHooks();
  }

  // The event is heap-allocated because the dispatch deletes it, so a caller gets back only the
  // answer and must look in log_ for the rest.
  int Send(int type, const CObjectId& receiver) {
    return DispatchAndDeleteEvent(new TestEvent(type, receiver));
  }

  // Shared by all recorders of a test. An entry is the recorder's name, a colon and the event
  // type, as in "unit:60".
  Log log_;
};

// Every receiver answers with its own number, 31 to 37, so the return value alone identifies who
// handled the event and the log confirms that nobody else did.
TEST_F(Router, DeliversByReceiverKind) {
  RecordingObject unit(log_, "unit", CObjectId(4712, 1), 31);
  RecordingReceiver agent(log_, "agent", 32);
  agent.SetId(CObjectId(4713, 2));
  RecordingReceiver listener(log_, "listener", 33);
  listener.SetId(g_TimerDateReceiverId);
  RecordingReceiver province(log_, "province", 34);
  province.SetId(CObjectId(4, 12));
  RecordingScriptedEvent scripted(log_, 35);
  // The cast selects the receiver base, so the id set here is the one the event is addressed by
  // when it acts as a receiver itself.
  static_cast<CReceiverObject&>(scripted).SetId(CObjectId(7, 1001));
  RecordingHolder country(log_, "country", 36);
  RecordingHolder dispatcher(log_, "dispatcher", 37);

  auto& hooks = receivers::Registered();
  hooks.gameListener = [&] { return &listener; };
  // Only number 12 resolves. That makes 4.12 reach the province with answer 34, while 4.13 gets
  // null here and ends with answer 0 and an empty log.
  hooks.province = [&](int n) -> CReceiverObject* { return n == 12 ? &province : nullptr; };
  hooks.country = [&](int i) -> CIdHolder* { return i == 4 ? &country : nullptr; };
  hooks.requestDispatcher = [&] { return &dispatcher; };
  hooks.isGameRunning = [] { return true; };

  // A null who goes with answer 0: the event was dropped without any handler running.
  struct Case {
    CObjectId receiver;
    int answer;
    const char* who;  // null: nobody
  } cases[] = {
      {g_NullId, 0, nullptr},
      {CObjectId(4712, 1), 31, "unit"},
      {CObjectId(4713, 2), 32, "agent"},  // not in the object index: receiver index
      {CObjectId(4712, 99), 0, nullptr},
      {CObjectId(8, 1), 33, "listener"},
      {CObjectId(8, 55), 33, "listener"},  // kind 8 whatever the number
      {g_GameListenerId, 33, "listener"},
      {CObjectId(4, 12), 34, "province"},
      {CObjectId(4, 13), 0, nullptr},
      {CObjectId(7, 1001), 35, "scripted"},
      {CObjectId(7, 1002), 0, nullptr},
      {CObjectId(3, 4), 36, "country"},
      {CObjectId(3, 70), 0, nullptr},
      {g_UnitServerId, 37, "dispatcher"},
      {g_AllServersId, 37, "dispatcher"},
      {CObjectId(5, 1), 0, nullptr},
      {CObjectId(kIdKindUnregistered, 1), 0, nullptr},
  };
  // The log is emptied per row, so expecting one entry also proves that no second receiver saw the
  // event. The id is printed on failure because the rows have no names.
  for (const auto& c : cases) {
    log_.seen.clear();
    EXPECT_EQ(Send(60, c.receiver), c.answer) << c.receiver.type << "." << c.receiver.number;
    const Seen expected = c.who ? Seen{std::string(c.who) + ":60"} : Seen{};
    EXPECT_EQ(log_.seen, expected) << c.receiver.type << "." << c.receiver.number;
  }

  // Without a game the request dispatcher is not reached; without a listener nothing is.
  hooks.isGameRunning = [] { return false; };
  hooks.gameListener = nullptr;
  log_.seen.clear();
  EXPECT_EQ(Send(60, g_UnitServerId), 0);
  EXPECT_EQ(Send(60, g_TimerDateReceiverId), 0);
  EXPECT_TRUE(log_.seen.empty());
}

// The agent takes the id first, so the result does not depend on which of the two was registered
// earlier.
TEST_F(Router, UnitIdGoesToTheObjectBeforeAReceiverWithTheSameId) {
  RecordingReceiver agent(log_, "agent");
  agent.SetId(CObjectId(4712, 5));
  RecordingObject unit(log_, "unit", CObjectId(4712, 5));
  Send(60, CObjectId(4712, 5));
  EXPECT_EQ(log_.seen, Seen{"unit:60"});
}

TEST_F(Router, KillDeletesTheObjectWithoutItsHandler) {
  // Allocated with new and never deleted here, because the kill event itself destroys the
  // receiver. A local object would be destroyed twice.
  new RecordingObject(log_, "unit", CObjectId(4712, 3));
  auto* agent = new RecordingReceiver(log_, "agent");
  agent->SetId(CObjectId(4712, 4));
  // A kill answers 3 when it found something to delete. The log holds no "unit:" entry with an
  // event type, which shows that the handler was skipped.
  EXPECT_EQ(Send(_CKVEVT_KILL_, CObjectId(4712, 3)), 3);
  EXPECT_EQ(log_.seen, Seen{"unit:deleted"});
  EXPECT_EQ(FindObjectById(CObjectId(4712, 3)), nullptr);
  EXPECT_EQ(Send(_CKVEVT_KILL_, CObjectId(4712, 4)), 3);
  EXPECT_EQ(FindReceiver(CObjectId(4712, 4)), nullptr);
  EXPECT_EQ(Send(_CKVEVT_KILL_, CObjectId(4712, 3)), 0);  // nobody holds it now
  EXPECT_EQ(log_.seen, Seen{"unit:deleted"});
}

// The send flag alone is not enough for a copy: a session must also be open, as the first part
// shows with the same flag and an outgoing count of 0.
TEST_F(Router, WireCopyIsQueuedBeforeLocalDelivery) {
  RecordingObject unit(log_, "unit", CObjectId(4712, 1));
  // Without a session no copy is made at all.
  auto* alone = new TestEvent(60, unit.Id(), 32);
  alone->SetSendFlag(true);
  DispatchAndDeleteEvent(alone);
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 0);
  log_.seen.clear();

  receivers::Registered().isSessionOpen = [] { return true; };
  auto* e = new TestEvent(60, unit.Id(), 32);
  e->SetSendFlag(true);
  // With local handling off, the handler stays silent and the answer is 0, yet the copy is still
  // queued.
  e->SetHandleLocallyFlag(false);
  EXPECT_EQ(DispatchAndDeleteEvent(e), 0);
  EXPECT_TRUE(log_.seen.empty());
  ASSERT_EQ(g_Scheduler.OutgoingCount(), 1);
  // The assertion above guards this dereference, since an empty outgoing list has no first element
  // to read.
  const CKVNetEvent* copy = *g_Scheduler.Outgoing().First();
  EXPECT_EQ(copy->GetType(), 60);
  EXPECT_EQ(copy->GetReceiver(), unit.Id());
  // The copy's flags are the reverse of the original's, which had send true and local false.
  EXPECT_EQ(copy->SendFlag(), false);
  EXPECT_EQ(copy->HandleLocallyFlag(), true);

  // The null id is dropped before any copy is made.
  SendEventNow(new TestEvent(60, g_NullId));
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 1);
  // No receiver found: dropped, but the copy is queued.
  EXPECT_EQ(DispatchEventNow(new TestEvent(60, CObjectId(4712, 50))), 0);
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 2);
}

// The wire length is the payload plus 2, and the message size is that length rounded up to a
// multiple of 4: payload 39 gives 41, then 44, while payload 38 gives 40 and stays at 40.
TEST(CKVNetEvent, PackLaysOutTheMessage) {
  struct Case {
    std::size_t payload;
    std::uint16_t length;
    std::size_t message;
  } cases[] = {{20, 22, 24}, {24, 26, 28}, {38, 40, 40}, {39, 41, 44}, {16412, 16414, 16416}};
  for (const auto& c : cases) {
    TestEvent e(77, CObjectId(4712, 9), c.payload);
    // The pattern starts at byte 20 so that what the constructor stored before it survives, and
    // the values wrap after 255. With a payload of 20 the loop does nothing.
    for (std::size_t i = 20; i < c.payload; ++i) e.Payload()[i] = static_cast<std::uint8_t>(i);
    CKVNetEvent copy;
    ASSERT_TRUE(copy.Pack(e));
    EXPECT_EQ(copy.WireLength(), c.length);
    EXPECT_EQ(copy.MessageSize(), c.message);
    EXPECT_EQ(copy.PayloadSize(), c.payload);
    std::uint16_t stored;
    // The length is copied out rather than read through a cast pointer, which avoids alignment and
    // aliasing trouble. It sits in the first two bytes in host byte order, and the payload begins
    // at offset 4.
    std::memcpy(&stored, copy.Buffer(), 2);
    EXPECT_EQ(stored, c.length);
    EXPECT_EQ(std::memcmp(copy.Buffer() + 4, e.Payload(), c.payload), 0);
    EXPECT_EQ(copy.Payload(), copy.Buffer() + 4);
    EXPECT_EQ(copy.GetType(), 77);
  }
}

// The system chain.

struct RecordingCountry : CNamedObject {
  RecordingCountry(Log& log, int answer) : log(log), answer(answer) {}
  // All countries log the same name, so the log shows how many were asked but not which ones.
  int HandleEvent(CKVEvent* e) override {
    log.Add("country", e);
    return answer;
  }
  // Only a reference, so the log must outlive the country. The fixture ensures this by deleting
  // the list in TearDown.
  Log& log;
  int answer;
};

class SystemChain : public Router {
 protected:
  void SetUp() override {
    // Must come first: the base resets all hooks and would wipe out the ones installed below.
    Router::SetUp();
    auto& hooks = receivers::Registered();
    // The lambdas read the members at call time, so a test can change a field after set-up and the
    // next dispatch sees it.
    hooks.isGameRunning = [this] { return running_; };
    hooks.gameStarted = [this] { return started_; };
    hooks.holdFlag = [this] { return hold_; };
    hooks.clearHoldFlag = [this] { hold_ = false; };
    // An answer of 1 from this stage does not end the chain: the later stages are still asked and
    // the whole dispatch can return 0.
    hooks.gameSessionHandleEvent = Recorder(log_, "session", 1);
    hooks.requestDispatcherHandleEvent = Recorder(log_, "dispatcher", 1);
    hooks.sessionHandleEvent = [this](CKVEvent* e) {
      log_.Add("net", e);
      return netAnswer_;
    };
    hooks.mapViewHandleEvent = Recorder(log_, "map", 1);
    hooks.desktopHandleEvent = [this](CKVEvent* e) {
      log_.Add("desktop", e);
      return desktopAnswer_;
    };
    hooks.frontEndHandleEvent = Recorder(log_, "frontend", 4);
    // The list takes over the countries appended to it. Both answer 0, so they stay in it and let
    // the event pass.
    g_CountryList = new COwningList;
    g_CountryList->Append(new RecordingCountry(log_, 0));
    g_CountryList->Append(new RecordingCountry(log_, 0));
  }
  int System(int type) { return Send(type, g_SystemId); }

  bool running_ = true, started_ = true, hold_ = true;
  int netAnswer_ = 0, desktopAnswer_ = 0;
};

TEST_F(SystemChain, RunningGameOffersEveryStageInOrder) {
  EXPECT_EQ(System(75), 0);
  // The extra parentheses keep the commas inside the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ(log_.seen, (Seen{"session:75", "dispatcher:75", "net:75", "map:75", "desktop:75",
                             "country:75", "country:75"}));
  log_.seen.clear();
  desktopAnswer_ = 2;  // the desktop's answer ends it before the countries
  EXPECT_EQ(System(75), 2);
  EXPECT_EQ(log_.seen.back(), "desktop:75");
}

TEST_F(SystemChain, CountryAnswerBecomesTheAnswer) {
  g_CountryList->Append(new RecordingCountry(log_, 1));  // polled first, then deleted
  // The country's own 1 is not passed on; the dispatch answers 3. The list shrinks from three
  // countries to two because the one that answered is removed.
  EXPECT_EQ(System(75), 3);
  EXPECT_EQ(g_CountryList->Count(), 2);
}

TEST_F(SystemChain, NotStartedStopsAfterTheSession) {
  // The network stage is still asked, but the map, the desktop and the countries are not.
  started_ = false;
  EXPECT_EQ(System(75), 0);
  EXPECT_EQ(log_.seen, (Seen{"session:75", "dispatcher:75", "net:75"}));
}

TEST_F(SystemChain, NetworkSessionConsumes) {
  netAnswer_ = 3;
  EXPECT_EQ(System(11), 3);
  EXPECT_EQ(log_.seen, (Seen{"session:11", "dispatcher:11", "net:11"}));
}

TEST_F(SystemChain, NoGameGoesToTheFrontEnd) {
  running_ = false;
  EXPECT_EQ(System(13), 4);
  EXPECT_EQ(log_.seen, Seen{"frontend:13"});
}

TEST_F(SystemChain, ModalDialogTakesTheEventFirst) {
  receivers::Registered().modalDialogHandleEvent = Recorder(log_, "modal", 2);
  EXPECT_EQ(System(75), 2);
  EXPECT_EQ(log_.seen, Seen{"modal:75"});
  receivers::Registered().modalDialogHandleEvent = Recorder(log_, "modal", 0);
  log_.seen.clear();
  System(75);
  EXPECT_EQ(log_.seen.front(), "modal:75");
  // An answer of 0 lets the event continue: one modal entry plus the seven of a running game.
  EXPECT_EQ(log_.seen.size(), 8u);
}

TEST_F(SystemChain, GameWinnerGoesToThePlayerCountryOnly) {
  // The hooks of the ordinary chain are all installed here, so the empty log shows that this type
  // bypasses them.
  EXPECT_EQ(System(_CKVEVT_GAME_WINNER_), 0);  // no player country: nobody
  EXPECT_TRUE(log_.seen.empty());
  receivers::Registered().playerCountryHandleEvent = Recorder(log_, "player", 3);
  running_ = false;  // also without a game
  EXPECT_EQ(System(_CKVEVT_GAME_WINNER_), 3);
  EXPECT_EQ(log_.seen, Seen{"player:79"});
}

TEST_F(SystemChain, StartGameTimerReleasesTheHoldAndStartsCounting) {
  // Without a running timer the event only passes the chain.
  g_GameClock = new CGameClock(15);
  // A clock that exists but whose timer was never started is not enough: the answer is 0 and the
  // hold remains.
  EXPECT_EQ(System(_CKVEVT_START_GAME_TIMER_), 0);
  EXPECT_TRUE(hold_);

  platform::PeriodicTimer::SetManualMode(true);
  ASSERT_TRUE(g_GameClock->StartTimer());
  desktopAnswer_ = 1;
  // The answer is 3 although the desktop stage is set to answer 1.
  EXPECT_EQ(System(_CKVEVT_START_GAME_TIMER_), 3);
  EXPECT_FALSE(hold_);
  EXPECT_TRUE(g_GameClock->IsCounting());
}

// Posting functions and their flags.

struct Flags {
  // Whether a copy goes out to the session; the other flag decides whether this machine runs the
  // handler.
  bool send;
  bool local;
};

TEST_F(Router, PostingFunctionsSetTheFlags) {
  bool server = true;
  // Captured by reference, so assigning server in the loops switches the role for each row.
  receivers::Registered().isServer = [&] { return server; };
  receivers::Registered().isSessionOpen = [] { return true; };
  RecordingObject unit(log_, "unit", CObjectId(4712, 1));
  g_GameClock = new CGameClock(15);
  g_GameClock->SetDate(CDate(5, 5, 1400));

  using Post = std::function<void(CKVEvent*)>;
  // The role functions only add a flag, local on the host and send on a client, and keep the
  // other: a client turns {false, true} into {true, true}. PostLocalEventAt instead overwrites
  // both, turning {true, false} into {false, true}.
  struct Case {
    const char* name;
    Post post;
    bool server;
    Flags before;
    Flags after;
    bool dated;
  } cases[] = {
      {"PostEvent", PostEvent, true, {true, false}, {true, false}, false},
      {"PostEvent", PostEvent, false, {false, true}, {false, true}, false},
      {"PostNetworkEvent", PostNetworkEvent, true, {false, false}, {true, true}, false},
      {"PostEventByRole host", PostEventByRole, true, {false, false}, {false, true}, false},
      {"PostEventByRole host", PostEventByRole, true, {true, false}, {true, true}, false},
      {"PostEventByRole client", PostEventByRole, false, {false, false}, {true, false}, false},
      {"PostEventByRole client", PostEventByRole, false, {false, true}, {true, true}, false},
      {"PostLocalEventAt",
       [](CKVEvent* e) { PostLocalEventAt(e, CDate(7, 5, 1400)); },
       true,
       {true, false},
       {false, true},
       true},
      {"PostEventAt",
       [](CKVEvent* e) { PostEventAt(e, CDate(7, 5, 1400)); },
       true,
       {false, false},
       {true, true},
       true},
  };
  for (const auto& c : cases) {
    server = c.server;
    auto* e = new TestEvent(60, unit.Id());
    e->SetSendFlag(c.before.send);
    e->SetHandleLocallyFlag(c.before.local);
    c.post(e);
    ASSERT_EQ(g_Scheduler.TotalCount(), 1u) << c.name;
    EXPECT_EQ(g_Scheduler.IsQueueEmpty(), c.dated) << c.name;
    // A dated event leaves the immediate queue empty and is found through Top, any other through
    // PeekNext. Comparing pointers shows that the event itself was filed, not a copy.
    CKVEvent* queued = c.dated ? g_Scheduler.Top() : g_Scheduler.PeekNext();
    ASSERT_EQ(queued, e) << c.name;
    EXPECT_EQ(e->SendFlag(), c.after.send) << c.name;
    EXPECT_EQ(e->HandleLocallyFlag(), c.after.local) << c.name;
    if (c.dated) {
      EXPECT_EQ(e->GetDate(), CDate(7, 5, 1400)) << c.name;
    }
    // Each row expects a total of exactly one, so nothing may stay behind.
    g_Scheduler.Clear();
  }
  // A client files no dated change of its own: the host sends its copy when it is due.
  server = false;
  PostEventAt(new TestEvent(60, unit.Id()), CDate(7, 5, 1400));
  EXPECT_EQ(g_Scheduler.TotalCount(), 0u);

  // Dispatched at once: the wire copies and the handler runs show the flags.
  using Dispatch = std::function<int(CKVEvent*)>;
  // The event is gone after the call, so its flags are judged by effect: DispatchEventNow starts
  // with both false, yet gives one copy and one handler run.
  struct NowCase {
    const char* name;
    Dispatch dispatch;
    bool server;
    Flags before;
    int copies;
    bool handled;
  } now[] = {
      {"DispatchAndDeleteEvent", DispatchAndDeleteEvent, true, {true, false}, 1, false},
      {"DispatchAndDeleteEvent", DispatchAndDeleteEvent, true, {false, true}, 0, true},
      {"DispatchEventNow", DispatchEventNow, false, {false, false}, 1, true},
      {"DispatchEventByRole host", DispatchEventByRole, true, {false, false}, 0, true},
      {"DispatchEventByRole client", DispatchEventByRole, false, {false, false}, 1, false},
      {"DispatchEventByRole client", DispatchEventByRole, false, {false, true}, 1, true},
      {"SendEventNow",
       [](CKVEvent* e) {
         SendEventNow(e);
         return 0;
       },
       true,
       {false, true},
       1,
       false},
  };
  for (const auto& c : now) {
    server = c.server;
    log_.seen.clear();
    // The counter is static and keeps growing over the rows, so only the difference of one is
    // meaningful.
    const int destroyed = TestEvent::destroyed;
    auto* e = new TestEvent(60, unit.Id());
    e->SetSendFlag(c.before.send);
    e->SetHandleLocallyFlag(c.before.local);
    c.dispatch(e);
    EXPECT_EQ(TestEvent::destroyed, destroyed + 1) << c.name;  // deleted before return
    EXPECT_EQ(g_Scheduler.OutgoingCount(), c.copies) << c.name;
    EXPECT_EQ(log_.seen.size(), c.handled ? 1u : 0u) << c.name;
    g_Scheduler.Clear();
  }

  // DispatchStamped: the current date, the caller keeps the event.
  TestEvent kept(60, unit.Id());
  log_.seen.clear();
  // The event lives on the stack, so this call must not delete it. That also lets the date be read
  // afterwards, which matches the one set on the clock.
  EXPECT_EQ(DispatchStamped(&kept), 3);
  EXPECT_EQ(kept.GetDate(), CDate(5, 5, 1400));
  EXPECT_EQ(log_.seen.size(), 1u);
}

}  // namespace
