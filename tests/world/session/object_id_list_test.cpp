#include <gtest/gtest.h>

#include <vector>

#include "world/session/object_id_list.h"

namespace {

std::vector<CObjectId> Ids(const CObjectIdList& list) {
  std::vector<CObjectId> ids;
  for (const CObjectId& id : list) ids.push_back(id);
  return ids;
}

TEST(ObjectIdList, AppendsByValueAndKeepsDuplicates) {
  CObjectIdList list;
  EXPECT_TRUE(list.IsEmpty());
  list.Append({4712, 1});
  list.Append({4713, 1});
  list.Append({4712, 1});
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(Ids(list), (std::vector<CObjectId>{{4712, 1}, {4713, 1}, {4712, 1}}));
  // The same number of another kind is another id.
  EXPECT_FALSE(list.ItemsEqual({4712, 1}, {4713, 1}));
  EXPECT_TRUE(list.Contains({4713, 1}));
  EXPECT_FALSE(list.Contains({4714, 1}));
  EXPECT_FALSE(list.Contains({4712, 2}));
  // Find and FindFrom answer the first equal node from the start given.
  auto first = list.Find({4712, 1});
  ASSERT_TRUE(first);
  auto next = first;
  next.Next();
  auto second = list.FindFrom(next, {4712, 1});
  ASSERT_TRUE(second);
  EXPECT_NE(first.Node(), second.Node());
  auto after = second;
  after.Next();
  EXPECT_FALSE(list.FindFrom(after, {4712, 1}));
}

TEST(ObjectIdList, RemovingChangesOnlyWhatIsHeld) {
  CObjectIdList list;
  list.Append({4712, 1});
  list.Append({4712, 2});
  list.Append({4712, 1});
  EXPECT_FALSE(list.Remove({4712, 9}));
  EXPECT_FALSE(list.RemoveNode({}));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.Remove({4712, 1}));  // the first of the two
  EXPECT_EQ(Ids(list), (std::vector<CObjectId>{{4712, 2}, {4712, 1}}));
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  list.Append({3, 4});
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.First());
}

// During a walk a removed node is only marked: the walk steps over it and the lookups no
// longer find it; it is freed when the walk ends.
TEST(ObjectIdList, RemovalDuringAWalk) {
  CObjectIdList list;
  for (int n = 1; n <= 4; ++n) list.Append({4712, n});
  std::vector<int> seen;
  list.ForEach([&](CObjectId& id) {
    seen.push_back(id.number);
    if (id.number == 1) {
      EXPECT_TRUE(list.Remove({4712, 3}));
      EXPECT_TRUE(list.Remove({4712, 1}));
      EXPECT_FALSE(list.Contains({4712, 3}));
      EXPECT_FALSE(list.Find({4712, 1}));
      EXPECT_FALSE(list.Remove({4712, 3}));  // already gone
    }
    id.number = 99;  // a copy: the list keeps its ids
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Ids(list), (std::vector<CObjectId>{{4712, 2}, {4712, 4}}));
  EXPECT_EQ(list.Count(), 2);
}

}  // namespace
