/*
 * Runs events through packing, sending and rebuilding inside one process, and checks what the far
 * side gets. An event is packed into a CKVNetEvent, SendEvent hands its bytes to a machine's send
 * function, the bytes land in the peer's inbox, and RebuildMessage turns them back into an event
 * or answers null. Other tests build the message bytes by hand to reach refused types, wrong
 * lengths, false counts and unterminated texts. Hooks, scheduler, receive counts and message boxes
 * are global, so the fixture resets them before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/event_factory.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/net_event.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "tests/support/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two machines in one process: what one sends arrives in the other's inbox as the bytes a
// session carries (L rounded up to 4).
struct Machine {
  std::deque<Bytes> inbox;
  Machine* peer = nullptr;

  WireSendFunction Sender() {
    // The lambda keeps this machine's address and looks up peer at send time, so the machine must
    // outlive it and peer must be set before the first send.
    return [this](std::uint16_t length, const std::uint8_t* buffer) {
      // Rounds up to a multiple of 4: 22 becomes 24, 40 stays 40. The copy below reads that many
      // bytes, so the sender's buffer must be readable up to the rounded size.
      const std::size_t carried = (std::size_t{length} + 3) & ~std::size_t{3};
      peer->inbox.emplace_back(buffer, buffer + carried);
      return true;
    };
  }
  void Send(const CKVEvent& event) {
    CKVNetEvent copy;
    // A failed ASSERT leaves Send alone; the calling test goes on and finds nothing new in the
    // peer's inbox.
    ASSERT_TRUE(copy.Pack(event));
    SendEvent(copy, Sender());
  }
  // Null means either an empty inbox or a message that RebuildMessage dropped; in the second case
  // the message has left the inbox too.
  std::unique_ptr<CKVPayloadEvent> Receive() {
    if (inbox.empty()) return nullptr;
    Bytes message = std::move(inbox.front());
    inbox.pop_front();
    return std::unique_ptr<CKVPayloadEvent>(RebuildMessage(message));
  }
};

class EventWire : public testing::Test {
 protected:
  void SetUp() override {
    a_.peer = &b_;
    b_.peer = &a_;
    receivers::ResetHooks();
    g_Scheduler.Clear();
    ResetReceivedEventCounts();
    testing_support::ClearBoxes();
  }
  void TearDown() override {
    g_Scheduler.Clear();
    receivers::ResetHooks();
    EXPECT_TRUE(testing_support::Boxes().empty()) << "a peer's message raised a box";
  }

  Machine a_, b_;
};

Bytes PayloadOf(const CKVEvent& event) {
  // The two pointers select the vector's range constructor, so the result is a copy that stays
  // valid after the event is gone.
  return {event.Payload(), event.Payload() + event.PayloadSize()};
}

// A message of the given payload bytes, framed as a session carries it.
Bytes Message(const Bytes& payload) {
  // L counts the payload plus 2. A 36-byte payload gives L = 38 and a 40-byte message, whose first
  // 4 bytes hold L and two zeros.
  const auto length = static_cast<std::uint16_t>(payload.size() + 2);
  Bytes message(((length + 3u) & ~3u), 0);
  std::memcpy(message.data(), &length, 2);
  // The room behind the 4-byte prefix can be smaller than the payload: 38 bytes give L = 40 and
  // room for 36, so the last two are left out, just as on a real send.
  std::memcpy(message.data() + 4, payload.data(), std::min(payload.size(), message.size() - 4));
  return message;
}

// The type fills bytes 0 to 3 and the rest stays zero, so size must be at least 4.
Bytes HeaderOnly(int type, std::size_t size) {
  Bytes payload(size, 0);
  std::memcpy(payload.data(), &type, 4);
  return payload;
}

// The types that no machine accepts from another: window input, ticks, local services,
// every type without a class, and the timed steps that each machine posts for itself.
const std::set<int> kRefused = {4,   7,   12,  13,  14,  15,  16,  17,  18,  19,  20,
                                24,  30,  44,  56,  80,  91,  92,  93,  115, 116, 117,
                                118, 119, 123, 124, 125, 126, 127, 132, 133, 134,
                                135, 136, 141, 146, 149, 150, 180, 187, 188, 195, 196};

TEST_F(EventWire, NetworkSupportByType) {
  // The range runs past both ends, so -2, -1 and 207 to 210 must answer false without standing in
  // kRefused.
  for (int type = -2; type <= 210; ++type) {
    const bool supported = type >= 0 && type <= 206 && !kRefused.contains(type);
    EXPECT_EQ(HasNetworkSupport(type), supported) << type;
  }
}

// An event as a sender builds it, every byte behind the header set, texts and counts legal.
std::unique_ptr<CKVPayloadEvent> SampleEvent(int type) {
  // The receiver differs for each type, so an event mixed up with another one shows in the
  // receiver check.
  const CObjectId receiver(4713, 1000 + type);
  std::unique_ptr<CKVPayloadEvent> event;
  if (type == APPMSG_CHATSTRING) {
    // A hex escape swallows every hex digit that follows it, so the character after it must not be
    // 0-9 or a-f.
    event = std::make_unique<CKVEvent_APPMSG_CHATSTRING>("Hej d\xE5!", 3, receiver);
  } else if (type == _CKVEVT_UNITMOVEPATH_) {
    const int provinces[] = {12, 13, 99};
    event = std::make_unique<CKVEvent_UNITMOVEPATH>(receiver, true, provinces);
  } else if (type == 110 || type == 112 || type == 130) {
    const std::int32_t entries[] = {4712, -7, 65536};
    // 130 has the same layout; no sender builds it.
    event = std::make_unique<CKVEvent_PROVBATTLEWON>(type, receiver, entries);
  } else {
    // Types that no sender class builds fall back to the class the receiver uses, so they can make
    // the round trip too.
    EventClass cls = BuiltEventClass(type);
    if (cls == EventClass::kNone) cls = ReceivingEventClass(type);
    event.reset(CreateEventOfClass(cls, type, receiver));
    // The pattern depends on both offset and type, so a byte that is shifted, lost or left over
    // from another event does not match.
    for (std::size_t i = CKVEventHeader::kSize; i < event->PayloadSize(); ++i)
      event->Payload()[i] = static_cast<std::uint8_t>(i * 13 + type);
    // The receiver corrects unterminated texts and byte counts out of range. The pattern would
    // trigger that and the byte comparison would fail, so these fields get legal values.
    switch (event->Class()) {
      case EventClass::APPMSG_SCENARIO:
        WriteText(*event, CKVEvent_APPMSG_SCENARIO::kFileName, "scenarios\\kalmar");
        break;
      case EventClass::PLAYER_DATA:
        WriteText(*event, CKVEvent_PLAYER_DATA::kName, "Margareta");
        break;
      case EventClass::RENAME_OBJECT:
        // The name field starts at 28 and holds 64 bytes, so 91 is its last one. A zero there ends
        // the text and leaves the pattern in front of it.
        event->Payload()[91] = 0;
        break;
      case EventClass::Type202:
        event->Set(CKVEvent_Type202::kByteCount, 1234);
        break;
      default:
        break;
    }
  }
  event->SetDate(CDate(29, 11, 1397));
  event->Payload()[4] = 0xA5;  // reserved header bytes travel too
  // Set here so that the round trip can show that the receiver does not take the flag over.
  event->SetSendFlag(true);
  return event;
}

TEST_F(EventWire, EveryRebuiltTypeSurvivesTheRoundTrip) {
  int rebuilt = 0;
  for (int type = 0; type < kEventTypeCount; ++type) {
    if (!HasNetworkSupport(type)) continue;
    SCOPED_TRACE(type);
    const auto original = SampleEvent(type);
    const Bytes sent = PayloadOf(*original);
    a_.Send(*original);
    ASSERT_EQ(b_.inbox.size(), 1u);
    const std::size_t length = sent.size() + 2;
    EXPECT_EQ(b_.inbox.front().size(), (length + 3) & ~std::size_t{3});
    const auto received = b_.Receive();
    ASSERT_NE(received, nullptr);
    ++rebuilt;

    EXPECT_EQ(received->Class(), ReceivingEventClass(type));
    EXPECT_EQ(received->PayloadSize(), sent.size());
    EXPECT_FALSE(received->SendFlag());
    EXPECT_TRUE(received->HandleLocallyFlag());
    EXPECT_EQ(received->GetType(), type);
    EXPECT_EQ(received->GetDate(), CDate(29, 11, 1397));
    EXPECT_EQ(received->GetReceiver(), original->GetReceiver());
    // Every byte the wire carries arrives; the ones it does not (the last one or two of a
    // payload whose size is 1 or 2 modulo 4) arrive as zero.
    const std::size_t carried = ((length + 3) & ~std::size_t{3}) - 4;
    // With three entries a battle won is 50 bytes: L = 52, the message is 52 bytes, and 48 payload
    // bytes are carried. Bytes 48 and 49 must then read as zero.
    const Bytes got = PayloadOf(*received);
    for (std::size_t i = 0; i < sent.size(); ++i) {
      ASSERT_EQ(got[i], i < carried ? sent[i] : 0) << "byte " << i;
    }
  }
  // Guards against the loop passing because it skipped types: each number that is not in kRefused
  // has to be rebuilt exactly once.
  EXPECT_EQ(rebuilt, kEventTypeCount - static_cast<int>(kRefused.size()));
  EXPECT_EQ(GetReceivedEventCounts().rebuilt, rebuilt);
  EXPECT_EQ(GetReceivedEventCounts().refused, 0);
}

TEST_F(EventWire, FieldsArriveInTheirPlaces) {
  CKVEvent_UNITMOVE_ADD_DEST order(_CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId);
  order.Set(CKVEvent_UNITMOVE_ADD_DEST::kUnit, CObjectId(4712, 77));
  order.Set(CKVEvent_UNITMOVE_ADD_DEST::kTarget, 131);
  order.Set(CKVEvent_UNITMOVE_ADD_DEST::kNewDestination, std::uint8_t{1});
  a_.Send(order);
  auto got = b_.Receive();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Get(CKVEvent_UNITMOVE_ADD_DEST::kUnit), CObjectId(4712, 77));
  EXPECT_EQ(got->Get(CKVEvent_UNITMOVE_ADD_DEST::kTarget), 131);
  EXPECT_EQ(got->Get(CKVEvent_UNITMOVE_ADD_DEST::kNewDestination), 1);
  EXPECT_NE(dynamic_cast<CKVEvent_UNITMOVE_ADD_DEST*>(got.get()), nullptr);

  const int provinces[] = {5, 6, 7};
  b_.Send(CKVEvent_UNITMOVEPATH(CObjectId(4713, 2), false, provinces));
  got = a_.Receive();
  ASSERT_NE(got, nullptr);
  // The fixed part is 38 bytes and each step takes 2, so three steps make 44.
  EXPECT_EQ(got->PayloadSize(), 44);
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::StepCount(*got), 3);
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::Step(*got, 2), 7);
  EXPECT_EQ(got->GetSender(), g_UnitServerId);

  a_.Send(CKVEvent_APPMSG_CHATSTRING("Sk\xE5l", 1, g_SystemId));
  got = b_.Receive();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(CKVEvent_APPMSG_CHATSTRING::Text(*got), "Sk\xE5l");
  EXPECT_EQ(got->Get(CKVEvent_APPMSG_CHATSTRING::kPlayer), 1);

  CKVEvent_REQ_JOIN_ALLIANCE join(155, g_DiplomacyServerId);
  join.Set(CKVEvent_REQ_JOIN_ALLIANCE::kCountry, 12);
  join.Set(CKVEvent_REQ_JOIN_ALLIANCE::kOtherCountry, 31);
  a_.Send(join);
  got = b_.Receive();
  ASSERT_NE(got, nullptr);
  // The test sets no sender. The rebuilt event answers country 31, taken from kOtherCountry, and
  // not the 12 in kCountry.
  EXPECT_EQ(got->GetSender(), CObjectId(kIdKindCountry, 31));
}

TEST_F(EventWire, MessageLengths) {
  // A header alone: L = 22 in a 24-byte message.
  a_.Send(CKVEventPlain(_CKVEVT_GAME_STARTED_, g_SystemId));
  ASSERT_EQ(b_.inbox.size(), 1u);
  EXPECT_EQ(b_.inbox.back().size(), 24u);
  // Byte 0 is the low byte of L, which is enough to read any length below 256.
  EXPECT_EQ(b_.inbox.back()[0], 22);
  EXPECT_EQ(b_.Receive()->PayloadSize(), 20);

  // A 38-byte payload: L = 40, a 40-byte message; bytes 36 and 37 stay behind.
  CKVEvent_UNITMOVEPATH path(CObjectId(4712, 3), true, std::span<const int>());
  path.Payload()[36] = 0x11;
  path.Payload()[37] = 0x22;
  a_.Send(path);
  EXPECT_EQ(b_.inbox.back().size(), 40u);
  auto got = b_.Receive();
  EXPECT_EQ(got->PayloadSize(), 38);
  EXPECT_EQ(got->Payload()[36], 0);
  EXPECT_EQ(got->Payload()[37], 0);

  // A chat line of 5 characters: 36 bytes, L = 38.
  a_.Send(CKVEvent_APPMSG_CHATSTRING("Hall\xE5", 0, g_SystemId));
  // The size is 30 plus the count, and the count includes the closing zero: 30 + 6 = 36.
  EXPECT_EQ(b_.inbox.back()[0], 38);
  EXPECT_EQ(b_.Receive()->PayloadSize(), 36);
}

TEST_F(EventWire, SendingHoldsTheNetlogMutex) {
  CKVNetEvent copy;
  ASSERT_TRUE(copy.Pack(CKVEventPlain(_CKVEVT_GAME_END_, g_SystemId)));
  bool held = false;
  std::uint16_t length = 0;
  SendEvent(copy, [&](std::uint16_t l, const std::uint8_t*) {
    held = !g_NetlogMutex.try_lock();
    if (!held) g_NetlogMutex.unlock();
    length = l;
    return false;  // a failed send is not examined
  });
  EXPECT_TRUE(held);
  EXPECT_EQ(length, 22);
  // The mutex has to be free again although the send function answered false.
  EXPECT_TRUE(g_NetlogMutex.try_lock());
  g_NetlogMutex.unlock();
}

TEST_F(EventWire, RouterFlushCarriesTheSendersDate) {
  CGameClock clock(15);
  clock.SetDate(CDate(3, 4, 1380));
  g_GameClock = &clock;
  auto& hooks = receivers::Registered();
  hooks.isSessionOpen = [] { return true; };
  hooks.sendEvent = [this](CKVNetEvent* copy) { SendEvent(*copy, a_.Sender()); };

  auto* order = new CKVEvent_UNITMOVECANCEL(_CKVEVT_UNIT_HALT_, CObjectId(4712, 5));
  order->Set(CKVEvent_UNITMOVECANCEL::kUnit, CObjectId(4712, 5));
  PostEventAt(order, CDate(10, 4, 1380));  // scheduled for later, sent now
  // The clock still shows 3 April, so the order due on the 10th waits in the scheduler and nothing
  // is outgoing yet.
  ASSERT_EQ(g_Scheduler.OutgoingCount(), 0);
  clock.SetDate(CDate(10, 4, 1380));
  g_Scheduler.DispatchDue();
  ASSERT_EQ(g_Scheduler.OutgoingCount(), 1);
  // Moving the clock between DispatchDue and the flush separates the due date from the sending
  // date. The peer must see the 11th, so the date is stamped when the queue is flushed.
  clock.SetDate(CDate(11, 4, 1380));
  g_Scheduler.FlushOutgoing();
  g_GameClock = nullptr;

  auto got = b_.Receive();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->GetDate(), CDate(11, 4, 1380));
  EXPECT_EQ(got->Get(CKVEvent_UNITMOVECANCEL::kUnit), CObjectId(4712, 5));
  // Handling the rebuilt event never sends it back.
  EXPECT_FALSE(got->SendFlag());
  got->Dispatch();
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 0);
}

TEST_F(EventWire, RefusedTypesAreDroppedAndCounted) {
  const int types[] = {13, 20, 7, 30, 56, 141, 150, 207, 1000, -1};
  for (int type : types) {
    // 40 bytes are enough for a header, so the drop is put down to the type, and the refused count
    // below confirms it.
    EXPECT_EQ(RebuildMessage(Message(HeaderOnly(type, 40))), nullptr) << type;
  }
  EXPECT_EQ(GetReceivedEventCounts().refused, static_cast<int>(std::size(types)));
  EXPECT_EQ(GetReceivedEventCounts().rebuilt, 0);
}

// The log takes a plain function as its clock, so the time it returns lives outside the test.
std::uint32_t g_dropClock = 0;
std::uint32_t DropClock() { return g_dropClock; }

// A peer that floods us with bad messages gets a line a second for each type, and one for
// the messages cut short; what was held back is counted.
TEST_F(EventWire, DropLinesAreRateLimitedAndCounted) {
  ReceivedDropLog().Reset();
  ReceivedDropLog().SetClock(&DropClock);
  // The whole message is 44 bytes for L = 42; the loop hands over only 40 of them.
  const Bytes cut = Message(HeaderOnly(1, 40));
  testing::internal::CaptureStderr();
  // Each round makes two refused messages (13 and 300 + i) and two malformed ones (too short for
  // its type, and cut). The fifty different numbers from 300 on share a single log line.
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(RebuildMessage(Message(HeaderOnly(13, 40))), nullptr);
    EXPECT_EQ(RebuildMessage(Message(HeaderOnly(_CKVEVT_UNITMOVE_ADD_DEST_, 24))), nullptr);
    EXPECT_EQ(RebuildMessage(Message(HeaderOnly(300 + i, 40))), nullptr);
    EXPECT_EQ(RebuildMessage(Bytes(cut.begin(), cut.end() - 4)), nullptr);
  }
  // One second on, type 13 may write again. Of its first 50 drops one was written, so the new line
  // reports 49 held back.
  g_dropClock += 1000;
  EXPECT_EQ(RebuildMessage(Message(HeaderOnly(13, 40))), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  // The log outlives the test, so its clock and its held-back counts are put back for whatever
  // runs next.
  ReceivedDropLog().SetClock(nullptr);
  ReceivedDropLog().Reset();

  // Four lines come from the loop, one for each kind of bad message, and the fifth from the call
  // after the clock moved.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << log;
  EXPECT_NE(log.find("Event 13 has no network support! Needs fix (49 more like it held back)"),
            std::string::npos)
      << log;
  // 50 of type 13, 50 from 300 on and the late one make 101. Lines held back by the log are still
  // counted as drops.
  EXPECT_EQ(GetReceivedEventCounts().refused, 101);
  EXPECT_EQ(GetReceivedEventCounts().malformed, 100);
}

TEST_F(EventWire, MalformedLengthsAreDropped) {
  const Bytes order = HeaderOnly(_CKVEVT_UNITMOVE_ADD_DEST_, 36);
  Bytes message = Message(order);
  // Fewer bytes than roundup4(L).
  EXPECT_EQ(RebuildMessage(Bytes(message.begin(), message.end() - 1)), nullptr);
  // L - 2 cannot hold the header.
  Bytes tiny = Message(HeaderOnly(1, 20));
  // Only the low byte of L changes: 21 leaves 19 bytes for a header of 20, and 0 would make L - 2
  // negative.
  tiny[0] = 21;
  EXPECT_EQ(RebuildMessage(tiny), nullptr);
  tiny[0] = 0;
  EXPECT_EQ(RebuildMessage(tiny), nullptr);
  // Shorter than what a sender builds for the type.
  EXPECT_EQ(RebuildMessage(Message(HeaderOnly(_CKVEVT_UNITMOVE_ADD_DEST_, 28))), nullptr);
  EXPECT_EQ(RebuildMessage(Message(HeaderOnly(_CKVEVT_EXEC_BUILD_FACILITY_, 44))), nullptr);
  // The byte count of this type sits at 16408, so this payload ends just before it.
  EXPECT_EQ(RebuildMessage(Message(HeaderOnly(202, 16408))), nullptr);
  // A chat line needs 30 bytes plus at least the text's zero, so 30 is one too few.
  EXPECT_EQ(RebuildMessage(Message(HeaderOnly(APPMSG_CHATSTRING, 30))), nullptr);
  EXPECT_EQ(GetReceivedEventCounts().malformed, 7);
  // Three bytes or less are not a message at all.
  EXPECT_EQ(RebuildMessage(Bytes{22, 0, 0}), nullptr);
  EXPECT_EQ(GetReceivedEventCounts().malformed, 7);
  // Trailing bytes behind roundup4(L) are ignored.
  message.resize(message.size() + 9, 0xEE);
  std::unique_ptr<CKVPayloadEvent> event(RebuildMessage(message));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->PayloadSize(), 36);
}

TEST_F(EventWire, ShortLegalPayloadsAreKeptAndPadded) {
  // A unit finish is 24 bytes; its receiving class has 28.
  CKVEvent_UNIT_FINISH finish(_CKVEVT_UNIT_FINISH_, CObjectId(4712, 8));
  finish.Set(CKVEvent_UNIT_FINISH::kFlag, std::uint8_t{1});
  // Marks the three bytes behind the flag, to show that they are carried and not cleared as
  // padding.
  std::memset(finish.Payload() + 21, 0x5A, 3);
  a_.Send(finish);
  auto got = b_.Receive();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Class(), EventClass::UNITMOVECANCEL);
  EXPECT_EQ(got->PayloadSize(), 24);
  // The storage covers the whole receiving class although PayloadSize stays at the 24 bytes that
  // were sent.
  ASSERT_GE(got->StorageSize(), 28u);
  EXPECT_EQ(got->Payload()[20], 1);
  EXPECT_EQ(got->Payload()[23], 0x5A);  // 24 + 2 rounds to 28: every byte is carried
  for (int i = 24; i < 28; ++i) EXPECT_EQ(got->Payload()[i], 0) << i;
  // A finish names no unit, and asking for one through the receiving class gives the null id.
  EXPECT_EQ(got->Get(CKVEvent_UNITMOVECANCEL::kUnit), g_NullId);

  // A battle lost is 28 bytes; it is rebuilt in the variable class of a battle won.
  for (int type : {_CKVEVT_PROVBATTLELOST_, 113}) {
    CKVEvent_PROVBATTLELOST lost(type, CObjectId(3, 4));
    lost.Set(CKVEvent_PROVBATTLELOST::kProvince, 17);
    lost.Set(CKVEvent_PROVBATTLELOST::kFlag, std::uint16_t{1});
    a_.Send(lost);
    got = b_.Receive();
    ASSERT_NE(got, nullptr) << type;
    EXPECT_EQ(got->Class(), EventClass::PROVBATTLEWON);
    EXPECT_EQ(got->PayloadSize(), 28);
    // 38 bytes is the fixed part of a battle won. The 10 bytes that a battle lost does not send
    // are still backed by storage.
    EXPECT_GE(got->StorageSize(), 38u);
    EXPECT_EQ(got->Get(CKVEvent_PROVBATTLELOST::kProvince), 17);
    EXPECT_EQ(got->Get(CKVEvent_PROVBATTLELOST::kFlag), 1);
    EXPECT_EQ(EntryCount(*got, CKVEvent_PROVBATTLEWON::kEntries), 0);
  }
}

TEST_F(EventWire, CountsAreCutToWhatArrived) {
  struct Case {
    int type;
    std::size_t size;
    std::uint16_t countOffset;
    std::uint16_t claimed;
    std::uint16_t kept;
  };
  const Case cases[] = {
      {_CKVEVT_UNITMOVEPATH_, 44, 30, 1000, 3},  // 38 + 2 x 3
      {_CKVEVT_UNITMOVEPATH_, 39, 30, 1, 0},
      {110, 46, 28, 0xFFFF, 2},  // 38 + 4 x 2
      {112, 49, 28, 3, 2},
      {111, 38, 28, 5, 0},
      {130, 42, 28, 9, 1},
      {APPMSG_CHATSTRING, 36, 24, 9000, 6},  // the text's zero included
  };
  // The count kept is the smaller of the claim and the whole entries behind the fixed part. For
  // type 112, 49 - 38 = 11 bytes hold two entries of 4, so a claim of 3 becomes 2; a single spare
  // byte at size 39 holds none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Bytes payload = HeaderOnly(c.type, c.size);
    for (std::size_t i = 20; i < c.size; ++i) payload[i] = 'x';
    // Has to come after the fill, which would otherwise overwrite the claimed count with 'x'
    // bytes.
    std::memcpy(payload.data() + c.countOffset, &c.claimed, 2);
    std::unique_ptr<CKVPayloadEvent> event(RebuildMessage(Message(payload)));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->PayloadSize(), c.size);
    std::uint16_t count = 0;
    std::memcpy(&count, event->Payload() + c.countOffset, 2);
    EXPECT_EQ(count, c.kept);
    EXPECT_EQ(EntryCount(*event, event->Info().entries), c.kept);
  }
}

TEST_F(EventWire, TextsAlwaysEndWithAZero) {
  // A chat text without its zero ends at the last byte of its count.
  Bytes chat = HeaderOnly(APPMSG_CHATSTRING, 40);
  const std::uint16_t ten = 10;
  std::memcpy(chat.data() + 24, &ten, 2);
  // The text starts at 26 and 14 letters fill the payload to its end. With a count of 10 the last
  // counted byte is 35; it becomes the zero and nine letters remain.
  std::memset(chat.data() + 26, 'a', 14);
  std::unique_ptr<CKVPayloadEvent> event(RebuildMessage(Message(chat)));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(CKVEvent_APPMSG_CHATSTRING::Text(*event), std::string(9, 'a'));
  EXPECT_STREQ(reinterpret_cast<const char*>(event->Payload() + 26), std::string(9, 'a').c_str());
  // A count of 0 becomes an empty text.
  const std::uint16_t zero = 0;
  std::memcpy(chat.data() + 24, &zero, 2);
  event.reset(RebuildMessage(Message(chat)));
  ASSERT_NE(event, nullptr);
  // The count includes the closing zero, so an empty text has length 1, not 0. The old letter at
  // byte 26 must have been replaced.
  EXPECT_EQ(event->Get(CKVEvent_APPMSG_CHATSTRING::kTextLength), 1);
  EXPECT_EQ(event->Payload()[26], 0);

  struct Field {
    int type;
    std::size_t size;
    std::uint16_t offset;
    std::uint16_t capacity;
  };
  const Field fields[] = {{APPMSG_SCENARIO, 160, 24, 128},
                          {_CKVEVT_PLAYER_DATA_, 108, 32, 64},
                          {_CKVEVT_RENAME_OBJECT_, 92, 28, 64}};
  for (const Field& f : fields) {
    SCOPED_TRACE(f.type);
    Bytes payload = HeaderOnly(f.type, f.size);
    // Fills the text field to its last byte with no zero in it. The last byte has to give way, so
    // 128 bytes keep 127 letters and 64 keep 63.
    std::memset(payload.data() + 20, 'q', f.size - 20);
    event.reset(RebuildMessage(Message(payload)));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(ReadText(*event, TextField{f.offset, f.capacity}), std::string(f.capacity - 1, 'q'));
  }
}

TEST_F(EventWire, SaveChunkByteCountStaysInTheChunk) {
  // The count is held between 0 and the chunk's 16384 bytes: 99999 is cut, -5 becomes 0, and the
  // limit itself and 12 pass unchanged.
  for (auto [claimed, kept] :
       {std::pair{99999, 16384}, std::pair{-5, 0}, std::pair{16384, 16384}, std::pair{12, 12}}) {
    Bytes chunk = HeaderOnly(202, 16412);
    std::memcpy(chunk.data() + 16408, &claimed, 4);
    std::unique_ptr<CKVPayloadEvent> event(RebuildMessage(Message(chunk)));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Get(CKVEvent_Type202::kByteCount), kept) << claimed;
  }
}

}  // namespace
