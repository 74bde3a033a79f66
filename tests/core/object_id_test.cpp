/*
 * Checks the ids of game objects: the series that hands out new numbers, the two indexes that find
 * objects by id, and the eight-byte image. The series and the indexes are global state, so the
 * fixture creates them before each test and frees them afterwards. Objects enter an index through
 * SetId, AssignNewId or a constructor, and leave it through Unregister, a new id or their
 * destructor. Several tests put two objects under one id, or let objects outlive an index, to pin
 * down that removal goes by object and not by id alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/object_id.h"
#include "core/receivers.h"

namespace {

class ObjectIds : public testing::Test {
 protected:
  // The hooks are reset first because InitObjectIndexes takes the kind of the series from the
  // localPlayerIndex hook.
  void SetUp() override {
    receivers::ResetHooks();
    InitObjectIndexes(g_NullId);
  }
  void TearDown() override {
    FreeObjectIndexes();
    receivers::ResetHooks();
  }
};

struct Receiver : CReceiverObject {};
struct Indexed : CIndexedObject {
  using CIndexedObject::CIndexedObject;
};

TEST_F(ObjectIds, SeriesStartsAtTheLocalPlayersKind) {
  EXPECT_EQ(NewObjectId(), CObjectId(4712, 1));
  EXPECT_EQ(NewObjectId(), CObjectId(4712, 2));

  // The kind is 4712 plus the player index, so index 3 gives 4712 + 3 = 4715.
  receivers::Registered().localPlayerIndex = [] { return 3; };
  InitObjectIndexes(g_NullId);  // a new game restarts the series
  EXPECT_EQ(NewObjectId(), CObjectId(4715, 1));
}

// The entry is the highest number already in use, so 57 makes 58 the next one. An entry of another
// kind or a lower number leaves the running count alone, which gives 59 and then 60.
TEST_F(ObjectIds, HeaderEntriesRaiseTheSeriesButNeverLowerIt) {
  InitObjectIndexes(CObjectId(4712, 57));
  EXPECT_EQ(NewObjectId(), CObjectId(4712, 58));
  InitObjectIndexes(CObjectId(4713, 90));  // another player's series
  EXPECT_EQ(NewObjectId(), CObjectId(4712, 59));
  InitObjectIndexes(CObjectId(4712, 10));  // lower than the series: kept
  EXPECT_EQ(NewObjectId(), CObjectId(4712, 60));
  EXPECT_TRUE(ObjectIndexesExist());
}

TEST_F(ObjectIds, FreeingTheIndexesResetsTheSeries) {
  NewObjectId();
  FreeObjectIndexes();
  EXPECT_FALSE(ObjectIndexesExist());
  EXPECT_EQ(g_NextObjectId, g_NullId);
  EXPECT_EQ(FindObjectById(CObjectId(4712, 1)), nullptr);
  // r is also destroyed while no index exists, and TearDown then frees the indexes a second time;
  // both must be harmless.
  Receiver r;
  r.SetId(CObjectId(4712, 5));  // no index: kept but not findable
  EXPECT_EQ(FindReceiver(CObjectId(4712, 5)), nullptr);
}

TEST_F(ObjectIds, ImageIsEightLittleEndianBytesWithPaddingKept) {
  std::uint8_t image[8];
  // The fill value makes a write to the two padding bytes visible: bytes 0 and 1 hold the kind, 4
  // to 7 the number. For example 4712 is 0x1268 and is stored as 68 12.
  std::memset(image, 0xAB, sizeof image);
  CObjectId(0xFFFF, -1).WriteImage(image);
  const std::uint8_t expected[8] = {0xFF, 0xFF, 0xAB, 0xAB, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(image, expected, 8), 0);
  CObjectId(4712, 0x01020304).WriteImage(image);
  const std::uint8_t expected2[8] = {0x68, 0x12, 0xAB, 0xAB, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(image, expected2, 8), 0);
  EXPECT_EQ(CObjectId::ReadImage(image), CObjectId(4712, 0x01020304));
}

TEST_F(ObjectIds, TwoReceiversUnderOneIdLeaveNoDanglingEntry) {
  auto* first = new Receiver;
  auto* second = new Receiver;
  first->SetId(CObjectId(4712, 7));
  second->SetId(CObjectId(4712, 7));                    // logged, entered all the same
  EXPECT_EQ(FindReceiver(CObjectId(4712, 7)), second);  // the later one is found

  // The lookup already answers second here, so a removal by id alone would take out the wrong
  // entry and leave first behind as a dangling pointer.
  delete first;  // removes its own entry, not the later object's
  EXPECT_EQ(FindReceiver(CObjectId(4712, 7)), second);
  delete second;
  EXPECT_EQ(FindReceiver(CObjectId(4712, 7)), nullptr);
  EXPECT_EQ(ReceiverIndex()->Count(), 0u);
}

TEST_F(ObjectIds, TwoIndexedObjectsUnderOneIdLeaveNoDanglingEntry) {
  auto* first = new Indexed(CObjectId(4712, 9));
  auto* second = new Indexed(CObjectId(4712, 9));
  EXPECT_EQ(FindObjectById(CObjectId(4712, 9)), second);
  // The reverse order of the receiver test: once the later object is gone, the earlier entry under
  // the same id must be found again.
  delete second;
  EXPECT_EQ(FindObjectById(CObjectId(4712, 9)), first);
  delete first;
  EXPECT_EQ(FindObjectById(CObjectId(4712, 9)), nullptr);
  EXPECT_EQ(ObjectIndex()->Count(), 0u);
}

TEST_F(ObjectIds, ReceiverRegistrationByKind) {
  Receiver scripted, series, listener, province;
  scripted.SetId(CObjectId(7, 1001));
  series.AssignNewId();
  listener.SetId(g_TimerDateReceiverId);
  province.SetId(CObjectId(4, 5));
  EXPECT_EQ(ReceiverIndex()->Count(), 2u);  // kinds 8 and 4 are not indexed
  EXPECT_EQ(FindReceiver(CObjectId(7, 1001)), &scripted);
  EXPECT_EQ(FindReceiver(CObjectId(4712, 1)), &series);

  // A new id leaves the index under the old one.
  series.SetId(CObjectId(4712, 44));
  EXPECT_EQ(FindReceiver(CObjectId(4712, 1)), nullptr);
  EXPECT_EQ(FindReceiver(CObjectId(4712, 44)), &series);

  // A receiver keeps its number and changes only its kind, which is how the second call knows to
  // answer false.
  EXPECT_TRUE(series.Unregister());
  EXPECT_EQ(series.Id(), CObjectId(kIdKindUnregistered, 44));
  EXPECT_FALSE(series.Unregister());
  EXPECT_EQ(FindReceiver(CObjectId(4712, 44)), nullptr);

  EXPECT_TRUE(listener.Unregister());  // not indexed: only marked
  EXPECT_EQ(listener.Id(), CObjectId(kIdKindUnregistered, 1));
  EXPECT_EQ(ReceiverIndex()->Count(), 1u);
}

TEST_F(ObjectIds, IndexedObjectRegistration) {
  Indexed unit;
  EXPECT_FALSE(unit.Unregister());  // null id
  unit.AssignNewId();
  EXPECT_EQ(FindObjectById(CObjectId(4712, 1)), &unit);
  unit.SetId(CObjectId(4713, 3));  // any kind enters the object index
  EXPECT_EQ(FindObjectById(CObjectId(4712, 1)), nullptr);
  EXPECT_EQ(FindObjectById(CObjectId(4713, 3)), &unit);
  EXPECT_TRUE(unit.Unregister());
  // Unlike a receiver, an indexed object loses its whole id when it is unregistered.
  EXPECT_EQ(unit.Id(), g_NullId);
  unit.SetId(g_NullId);  // a null id is not entered
  EXPECT_EQ(ObjectIndex()->Count(), 0u);
}

TEST_F(ObjectIds, ObjectsOutlivingTheIndexesAreSafe) {
  auto* receiver = new Receiver;
  auto* unit = new Indexed(CObjectId(4712, 2));
  receiver->SetId(CObjectId(4712, 3));
  FreeObjectIndexes();
  InitObjectIndexes(g_NullId);  // the next game
  // Takes the same id as unit, which was entered in the freed index. Deleting unit must therefore
  // compare the object and not just the id.
  Indexed other(CObjectId(4712, 2));
  delete unit;  // must not remove the new game's object
  delete receiver;
  EXPECT_EQ(FindObjectById(CObjectId(4712, 2)), &other);
}

TEST_F(ObjectIds, FindHighestIdNumbersPerSeries) {
  Receiver agent;
  agent.SetId(CObjectId(4713, 12));
  Indexed a(CObjectId(4712, 5)), b(CObjectId(4712, 30)), c(CObjectId(4714, 2));
  Indexed far(CObjectId(4800, 99));  // beyond the count asked for
  // Slot i stands for kind 4712 + i, and both indexes count: the 12 in slot 1 comes from a
  // receiver. Kind 4800 would be slot 88, past the end of this array.
  CObjectId ids[3];
  FindHighestIdNumbers(ids, 3);
  EXPECT_EQ(ids[0], CObjectId(4712, 30));
  EXPECT_EQ(ids[1], CObjectId(4713, 12));
  EXPECT_EQ(ids[2], CObjectId(4714, 2));
}

TEST_F(ObjectIds, LookupRanges) {
  Receiver provinces[143];
  // The hook does no range check, so FindReceiver must turn away numbers outside 0 to 142 before
  // calling it.
  receivers::Registered().province = [&](int n) -> CReceiverObject* { return &provinces[n]; };
  EXPECT_EQ(FindReceiver(CObjectId(4, 0)), &provinces[0]);
  EXPECT_EQ(FindReceiver(CObjectId(4, 142)), &provinces[142]);
  EXPECT_EQ(FindReceiver(CObjectId(4, 143)), nullptr);
  EXPECT_EQ(FindReceiver(CObjectId(4, 500)), nullptr);
  EXPECT_EQ(FindReceiver(CObjectId(4, -1)), nullptr);
  EXPECT_EQ(FindReceiver(CObjectId(3, 1)), nullptr);

  CIdHolder countries[66];
  CIdHolder dispatcher;
  // Captured by reference below, so changing it later switches the answer for kind 2 without
  // installing the hook again.
  bool running = false;
  receivers::Registered().country = [&](int i) -> CIdHolder* {
    return i == 4 ? nullptr : &countries[i];
  };
  receivers::Registered().requestDispatcher = [&] { return &dispatcher; };
  receivers::Registered().isGameRunning = [&] { return running; };
  EXPECT_EQ(FindGameObjectOrCountry(CObjectId(3, 65)), &countries[65]);
  EXPECT_EQ(FindGameObjectOrCountry(CObjectId(3, 4)), nullptr);  // empty slot
  EXPECT_EQ(FindGameObjectOrCountry(CObjectId(3, 70)), nullptr);
  EXPECT_EQ(FindGameObjectOrCountry(CObjectId(3, -2)), nullptr);
  EXPECT_EQ(FindGameObjectOrCountry(CObjectId(2, 3)), nullptr);  // no game
  running = true;
  EXPECT_EQ(FindGameObjectOrCountry(CObjectId(2, 3)), &dispatcher);
  EXPECT_EQ(FindGameObjectOrCountry(CObjectId(5, 1)), nullptr);
}

TEST(CIdHashTable, BucketsWrapInUnsignedArithmetic) {
  EXPECT_EQ(CIdHashTable<Receiver>::BucketOf(CObjectId(0, 8191)), 0u);
  // The number -1 counts as 0xFFFFFFFF, and the sum wraps to 0xFFFEFFFF, which gives bucket 55.
  // Signed arithmetic could give a negative bucket.
  EXPECT_EQ(CIdHashTable<Receiver>::BucketOf(CObjectId(0xFFFF, -1)),
            ((0xFFFFu << 16) + 0xFFFFFFFFu) % 8191u);
  EXPECT_EQ(CIdHashTable<Receiver>::BucketOf(CObjectId(4712, 1)), ((4712u << 16) + 1u) % 8191u);
}

}  // namespace
