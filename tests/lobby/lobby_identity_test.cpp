/*
 * Checks the process-wide registry through which a CKBIdentity is found by its pair of base and
 * serial. Setting an identity links the object into the chain of the pair's bucket, clearing or
 * destroying the object unlinks it, and FindIdentity walks the chain and compares whole pairs. The
 * tests look at the chains directly as well as through lookups. The registry is global state, so
 * the fixture starts it afresh before and after a test.
 */
#include "net/lobby/lobby_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace {

class LobbyIdentity : public ::testing::Test {
 protected:
  void SetUp() override { InitIdentityRegistry(g_NullIdentity); }
  void TearDown() override { InitIdentityRegistry(g_NullIdentity); }

  // Copies the chain while the mutex is held, so that a test can compare it after the lock is
  // gone.
  static std::vector<CKBIdentity*> Chain(uint32_t bucket) {
    MutexLock lock(g_IdentityRegistryMutex);
    const auto& chain = g_IdentityRegistry.buckets[bucket];
    return {chain.begin(), chain.end()};
  }
  static uint32_t Entries() {
    MutexLock lock(g_IdentityRegistryMutex);
    return g_IdentityRegistry.entries;
  }
};

TEST_F(LobbyIdentity, TheEndpointAndSessionIdentitiesLandInTheirBucketsAndAreFoundAgain) {
  // Both numbers agree with (base * 65536 + serial) mod 8191. As 65536 mod 8191 is 8, the first is
  // 3333 * 8 + 666 = 27330, and 27330 - 3 * 8191 = 2757; the second is 3334 * 8 + 5 = 26677, which
  // leaves 2104.
  EXPECT_EQ(IdentityBucket({3333, 666}), 2757u);
  EXPECT_EQ(IdentityBucket({3334, 5}), 2104u);
  EXPECT_EQ(g_IdentityRegistry.bucketCount, 8191u);

  CKBIdentity endpoint, session;
  endpoint.SetIdentity(3333, 666);
  session.SetIdentityPair({3334, 5});
  EXPECT_EQ(Chain(2757), std::vector<CKBIdentity*>{&endpoint});
  EXPECT_EQ(Chain(2104), std::vector<CKBIdentity*>{&session});

  // Others into the same buckets, each placed at the head of its chain.
  CKBIdentity sameKey1, sameKey2, sameKey3;
  // Adding the bucket count to the serial leaves the remainder, and so the bucket, as it was.
  sameKey1.SetIdentity(3333, 666 + 8191);
  sameKey2.SetIdentity(0, 2757);
  sameKey3.SetIdentity(3334 + 65536, 5);  // the shift drops the base's high bits
  EXPECT_EQ(Chain(2757), (std::vector<CKBIdentity*>{&sameKey2, &sameKey1, &endpoint}));
  EXPECT_EQ(Chain(2104), (std::vector<CKBIdentity*>{&sameKey3, &session}));
  EXPECT_EQ(Entries(), 5u);

  EXPECT_EQ(FindIdentity({3333, 666}), &endpoint);
  EXPECT_EQ(FindIdentity({3334, 5}), &session);
  // This pair shares its bucket with {3334, 5} and differs just in the base's high bits, so the
  // lookup must compare the full pair and not the shifted key.
  EXPECT_EQ(FindIdentity({3334 + 65536, 5}), &sameKey3);
  EXPECT_EQ(FindIdentity({3333, 667}), nullptr);
  EXPECT_EQ(FindIdentity(g_NullIdentity), nullptr);
}

TEST_F(LobbyIdentity, SettingTwiceLeavesOneEntryAndAChangeLeavesTheOldIdentity) {
  CKBIdentity object;
  object.SetIdentity(7, 9);
  // Setting the same pair again must not link the object twice, or one clear would leave a second
  // entry behind.
  object.SetIdentity(7, 9);
  EXPECT_EQ(Entries(), 1u);
  EXPECT_EQ(Chain(IdentityBucket({7, 9})).size(), 1u);

  // The object leaves its old chain when it takes a new pair; otherwise a lookup of {7, 9} would
  // return an object that no longer has that identity.
  object.SetIdentity(7, 10);
  EXPECT_EQ(Entries(), 1u);
  EXPECT_EQ(FindIdentity({7, 9}), nullptr);
  EXPECT_EQ(FindIdentity({7, 10}), &object);
  EXPECT_TRUE(Chain(IdentityBucket({7, 9})).empty());
}

TEST_F(LobbyIdentity, ClearedAndDestroyedObjectsAreNotFound) {
  CKBIdentity object;
  EXPECT_EQ(object.Identity(), g_NullIdentity);
  // The answer tells whether there was a registered identity to take out, so a second clear
  // answers false.
  EXPECT_FALSE(object.ClearIdentity());

  object.SetIdentity(3333, 666);
  EXPECT_TRUE(object.ClearIdentity());
  EXPECT_EQ(object.Identity(), g_NullIdentity);
  EXPECT_EQ(FindIdentity({3333, 666}), nullptr);
  EXPECT_FALSE(object.ClearIdentity());
  EXPECT_EQ(Entries(), 0u);

  {
    // The destructor has to unlink the object, or the chain would keep a pointer to a dead stack
    // object.
    CKBIdentity passing;
    passing.SetIdentity(3333, 666);
    EXPECT_EQ(FindIdentity({3333, 666}), &passing);
  }
  EXPECT_EQ(FindIdentity({3333, 666}), nullptr);
  EXPECT_EQ(Entries(), 0u);

  // Setting the null identity only clears.
  object.SetIdentity(4, 4);
  object.SetIdentityPair(g_NullIdentity);
  EXPECT_EQ(Entries(), 0u);
  EXPECT_TRUE(Chain(0).empty());
}

TEST_F(LobbyIdentity, TheNewestOfTwoEqualIdentitiesIsFoundFirst) {
  CKBIdentity older, newer;
  older.SetIdentity(3334, 1);
  newer.SetIdentity(3334, 1);
  // Equal pairs may coexist. The newer one hides the older because it sits nearer the head of the
  // chain, and clearing it uncovers the older.
  EXPECT_EQ(FindIdentity({3334, 1}), &newer);
  newer.ClearIdentity();
  EXPECT_EQ(FindIdentity({3334, 1}), &older);
}

TEST_F(LobbyIdentity, GeneratedSerialsNeverRepeatAHandSetOne) {
  InitIdentityRegistry({0, 10});
  CKBIdentity handSet;
  handSet.SetIdentity(0, 40);
  // The generator starts at serial 10 here, and the hand-set 40 has moved it on, so the next
  // serial is 41 and not 11.
  EXPECT_EQ(NextIdentity(), (IdentityPair{0, 41}));
  EXPECT_EQ(g_IdentityGenerator, (IdentityPair{0, 41}));

  // A lower serial or another base leaves the generator alone.
  CKBIdentity lower, otherBase;
  lower.SetIdentity(0, 12);
  otherBase.SetIdentity(1, 500);
  CKBIdentity generated;
  generated.AssignNewIdentity();
  // Had 12 or the other base's 500 moved the generator, this would not be 42, the serial right
  // after 41.
  EXPECT_EQ(generated.Identity(), (IdentityPair{0, 42}));
  EXPECT_EQ(FindIdentity({0, 42}), &generated);
}

TEST_F(LobbyIdentity, ANewRegistryDropsTheOldEntries) {
  CKBIdentity object;
  object.SetIdentity(3333, 666);
  InitIdentityRegistry(g_NullIdentity);
  EXPECT_EQ(FindIdentity({3333, 666}), nullptr);
  EXPECT_EQ(Entries(), 0u);
  // The object outlives its entry: there is nothing left to unlink, so the answer is false, yet
  // its own pair must be null afterwards.
  EXPECT_FALSE(object.ClearIdentity());
  EXPECT_EQ(object.Identity(), g_NullIdentity);
}

TEST_F(LobbyIdentity, LookupsRaceRegistrationsSafely) {
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  std::atomic<bool> stop{false};
  std::atomic<int> foundWrong{0};
  // A reader looks up identities while writers register and clear theirs.
  std::thread reader([&] {
    while (!stop) {
      for (uint32_t s = 1; s <= kEach; ++s) {
        for (uint32_t b = 1; b <= kThreads; ++b) {
          CKBIdentity* object = FindIdentity({b, s});
          // Found objects live on until the reader stops; a writer may have cleared one since.
          if (!object) continue;
          const IdentityPair now = object->Identity();
          // A key is set once, on one object, so a found object may show that pair or the null
          // one. A different pair would mean a wrong match or a half-written value.
          if (now != IdentityPair{b, s} && now != g_NullIdentity) ++foundWrong;
        }
      }
    }
  });
  // Sized before the writers start, so the reference a writer holds to its own inner vector stays
  // valid. The unique_ptrs keep the objects' addresses fixed while that vector grows.
  std::vector<std::vector<std::unique_ptr<CKBIdentity>>> objects(kThreads);
  std::vector<std::thread> writers;
  for (uint32_t b = 1; b <= kThreads; ++b) {
    writers.emplace_back([b, &mine = objects[b - 1]] {
      for (uint32_t s = 1; s <= kEach; ++s) {
        mine.push_back(std::make_unique<CKBIdentity>());
        mine.back()->SetIdentity(b, s);
      }
      for (auto& object : mine) object->ClearIdentity();
    });
  }
  for (auto& t : writers) t.join();
  // Set after the writers are joined, so lookups overlap both the registering and the clearing.
  // The objects are freed at the end of the test, after the reader has ended.
  stop = true;
  reader.join();
  EXPECT_EQ(foundWrong, 0);
  EXPECT_EQ(Entries(), 0u);
}

}  // namespace
