#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dictionary.h"
#include "core/draw_list.h"
#include "core/element.h"
#include "core/list.h"
#include "core/named_object.h"
#include "core/string_map.h"
#include "tests/support/test_support.h"

namespace {

std::vector<int> Items(const CList<int>& list) {
  std::vector<int> out;
  for (int item : list) out.push_back(item);
  return out;
}

std::vector<int> ItemsBackward(const CList<int>& list) {
  std::vector<int> out;
  for (auto it = list.Last(); it; it.Prev()) out.push_back(*it);
  return out;
}

// ---------------------------------------------------------------------------------------------
// CList

TEST(List, AppendPushFrontAndInsertBefore) {
  CList<int> list;
  EXPECT_TRUE(list.IsEmpty());
  CListNode<int>* two = list.Append(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->item, 2);
  list.Append(4);
  list.PushFront(1);
  list.InsertBefore(3, list.Find(4));
  list.InsertBefore(0, list.First());  // before the head: the new head
  list.InsertBefore(5, {});            // no position: at the tail
  EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(ItemsBackward(list), (std::vector<int>{5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Find(2), two);
}

TEST(List, IteratorNextAnswersTheNodeItStoodOn) {
  CList<int> list;
  CListNode<int>* a = list.Append(1);
  CListNode<int>* b = list.Append(2);
  CListIterator<int> it = list.First();
  EXPECT_EQ(it.Next(), a);
  EXPECT_EQ(it, b);
  EXPECT_EQ(it.Next(), b);
  EXPECT_FALSE(it);
  EXPECT_EQ(it.Next(), nullptr);  // stays past the end
  EXPECT_FALSE(it);
}

TEST(List, RemoveNodeFixesHeadAndTail) {
  CList<int> list;
  EXPECT_FALSE(list.RemoveNode({}));
  list.Append(7);
  EXPECT_TRUE(list.RemoveNode(list.First()));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(list.First());
  EXPECT_FALSE(list.Last());
  // The list is usable again afterwards.
  for (int i : {1, 2, 3}) list.Append(i);
  EXPECT_TRUE(list.Remove(1));
  EXPECT_TRUE(list.Remove(3));
  EXPECT_FALSE(list.Remove(9));
  EXPECT_EQ(Items(list), std::vector<int>{2});
  EXPECT_EQ(list.First(), list.Last());
}

TEST(List, FindFromAndTypedEquality) {
  // A list whose items are equal by content, as typed lists override it.
  struct Pair {
    int key;
    int payload;
    bool operator==(const Pair&) const = default;
  };
  struct ByKey : CList<Pair> {
    bool ItemsEqual(const Pair& a, const Pair& b) const override { return a.key == b.key; }
  } list;
  list.Append({1, 10});
  list.Append({2, 20});
  list.Append({1, 30});
  auto first = list.Find({1, 0});
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Item().payload, 10);
  auto after = first;
  after.Next();
  auto second = list.FindFrom(after, {1, 0});
  ASSERT_TRUE(second);
  EXPECT_EQ(second.Item().payload, 30);
  EXPECT_TRUE(list.Contains({2, 99}));
  EXPECT_FALSE(list.Contains({3, 20}));
  EXPECT_TRUE(list.Remove({1, 0}));  // the first holder only
  EXPECT_EQ(list.First().Item().payload, 20);
}

TEST(List, ForEachVisitsHeadToTail) {
  CList<int> list;
  for (int i : {3, 1, 2}) list.Append(i);
  std::vector<int> seen;
  list.ForEach([&](int& item) { seen.push_back(item); });
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 2}));
}

// Removal during ForEach: of the current item, its successor, an earlier one, a later one,
// all of them; each case names the item to act on and what to remove.
TEST(List, RemovalDuringForEach) {
  struct Case {
    const char* what;
    int at;                   // the item during whose call we remove
    std::vector<int> remove;  // items removed then
    std::vector<int> seen;
    std::vector<int> left;
  } cases[] = {
      {"current", 2, {2}, {1, 2, 3, 4}, {1, 3, 4}},
      {"successor", 2, {3}, {1, 2, 4}, {1, 2, 4}},
      {"successor at the tail", 3, {4}, {1, 2, 3}, {1, 2, 3}},
      {"successor and the one after", 1, {2, 3}, {1, 4}, {1, 4}},
      {"current and successor", 2, {2, 3}, {1, 2, 4}, {1, 4}},
      {"earlier item", 3, {1}, {1, 2, 3, 4}, {2, 3, 4}},
      {"head while at the head", 1, {1}, {1, 2, 3, 4}, {2, 3, 4}},
      {"tail", 1, {4}, {1, 2, 3}, {1, 2, 3}},
      {"everything", 2, {1, 2, 3, 4}, {1, 2}, {}},
  };
  for (const Case& c : cases) {
    CList<int> list;
    for (int i : {1, 2, 3, 4}) list.Append(i);
    std::vector<int> seen;
    list.ForEach([&](int& item) {
      seen.push_back(item);
      if (item != c.at) return;
      for (int r : c.remove) EXPECT_TRUE(list.Remove(r)) << c.what;
      // Removed items drop out at once, even while the walk is under way.
      EXPECT_EQ(list.Count(), static_cast<int>(4 - c.remove.size())) << c.what;
      for (int r : c.remove) EXPECT_FALSE(list.Contains(r)) << c.what;
      EXPECT_EQ(Items(list), c.left) << c.what;
    });
    EXPECT_EQ(seen, c.seen) << c.what;
    EXPECT_EQ(Items(list), c.left) << c.what;
    EXPECT_EQ(ItemsBackward(list).size(), c.left.size()) << c.what;
    EXPECT_EQ(list.Count(), static_cast<int>(c.left.size())) << c.what;
  }
}

TEST(List, RemoveAllAndNestedWalks) {
  CList<int> list;
  for (int i : {1, 2, 3}) list.Append(i);
  std::vector<int> seen;
  list.ForEach([&](int& outer) {
    seen.push_back(outer);
    if (outer != 1) return;
    // A nested walk that removes the outer walk's successor and then the current item.
    list.ForEach([&](int& inner) {
      if (inner == 2) list.Remove(2);
    });
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3}));
    list.Remove(1);
    EXPECT_TRUE(list.IsWalking());
  });
  EXPECT_FALSE(list.IsWalking());
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  EXPECT_EQ(Items(list), std::vector<int>{3});

  // RemoveAll during a walk ends the walk's visits; appending afterwards works.
  for (int i : {4, 5}) list.Append(i);
  seen.clear();
  list.ForEach([&](int& item) {
    seen.push_back(item);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.First());
  });
  EXPECT_EQ(seen, std::vector<int>{3});
  EXPECT_TRUE(list.IsEmpty());
  list.Append(6);
  EXPECT_EQ(Items(list), std::vector<int>{6});
}

TEST(List, WalkGuardMarksRemovalsOfAnExplicitWalk) {
  CList<int> list;
  for (int i : {1, 2, 3, 4}) list.Append(i);
  std::vector<int> seen;
  {
    CListWalk walk(list);
    for (auto it = list.First(); it;) {
      CListNode<int>* node = it.Next();
      if (node->IsRemoved()) continue;
      seen.push_back(node->item);
      if (node->item == 2) {
        EXPECT_TRUE(list.RemoveNode(node));
        EXPECT_TRUE(list.Remove(3));          // the successor the walk already holds
        EXPECT_FALSE(list.RemoveNode(node));  // already gone
      }
    }
    EXPECT_EQ(Items(list), (std::vector<int>{1, 4}));
    EXPECT_EQ(list.Count(), 2);
  }
  EXPECT_FALSE(list.IsWalking());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Items(list), (std::vector<int>{1, 4}));
  EXPECT_EQ(ItemsBackward(list), (std::vector<int>{4, 1}));
}

TEST(Queue, PushBackPopFront) {
  CQueue<int*> queue;
  int a = 1, b = 2;
  EXPECT_EQ(queue.PopFront(), nullptr);
  queue.PushBack(&a);
  queue.PushBack(&b);
  EXPECT_EQ(queue.PopFront(), &a);
  EXPECT_EQ(queue.PopFront(), &b);
  EXPECT_EQ(queue.PopFront(), nullptr);
  EXPECT_TRUE(queue.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// CNamedObject and COwningList

TEST(NamedObject, NameAndDefaults) {
  CNamedObject unnamed;
  EXPECT_STREQ(unnamed.GetName(), "");
  CNamedObject named("Drawable");
  EXPECT_STREQ(named.GetName(), "Drawable");
  named.SetName("Combat 4713 in Prov12");
  EXPECT_STREQ(named.GetName(), "Combat 4713 in Prov12");
  named.SetName(nullptr);
  EXPECT_STREQ(named.GetName(), "");
  EXPECT_EQ(named.HandleEvent(nullptr), 0);
  CElement element;
  EXPECT_STREQ(element.GetName(), "Drawable");
  EXPECT_EQ(element.HandleEvent(nullptr), 0);
  EXPECT_EQ(element.Draw(3), 0);
}

// An item that answers a scripted answer and records what happened to it.
struct Polled : CNamedObject {
  Polled(std::string name, std::vector<std::string>& log, int answer = 0)
      : CNamedObject(name.c_str()), log(log), answer(answer) {}
  ~Polled() override { log.push_back("~" + std::string(GetName())); }
  int HandleEvent(CKVEvent*) override {
    log.push_back(GetName());
    if (action) action();
    return answer;
  }
  std::vector<std::string>& log;
  int answer;
  std::function<void()> action;
};

std::vector<std::string> Names(const COwningList& list) {
  std::vector<std::string> out;
  for (CNamedObject* item : list) out.push_back(item->GetName());
  return out;
}

TEST(OwningList, PollAnswers) {
  struct Case {
    int lastAnswer;  // the answer of the last item, the first one asked
    int result;
    std::vector<std::string> log;
    std::vector<std::string> left;
  } cases[] = {
      {0, 0, {"c", "b", "a"}, {"a", "b", "c"}}, {1, 3, {"c", "~c"}, {"a", "b"}},
      {2, 3, {"c"}, {"a", "b", "c"}},  // moved to the end: stays last
      {3, 3, {"c"}, {"a", "b", "c"}},           {7, 3, {"c"}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    {
      COwningList list;
      list.Append(new Polled("a", log));
      list.Append(new Polled("b", log));
      list.Append(new Polled("c", log, c.lastAnswer));
      EXPECT_EQ(list.Poll(nullptr), c.result) << c.lastAnswer;
      EXPECT_EQ(log, c.log) << c.lastAnswer;
      EXPECT_EQ(Names(list), c.left) << c.lastAnswer;
      log.clear();
    }
    EXPECT_EQ(log.size(), c.left.size());  // the destructor deleted the rest
  }
}

TEST(OwningList, PollMovesAMiddleItemToTheEnd) {
  std::vector<std::string> log;
  COwningList list;
  list.Append(new Polled("a", log));
  list.Append(new Polled("b", log, 2));
  list.Append(new Polled("c", log));
  EXPECT_EQ(list.Poll(nullptr), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c", "b"}));
}

TEST(OwningList, ItemsMayRemoveOthersDuringPoll) {
  std::vector<std::string> log;
  COwningList list;
  auto* a = new Polled("a", log);
  auto* b = new Polled("b", log);
  auto* c = new Polled("c", log);
  list.Append(a);
  list.Append(b);
  list.Append(c);
  // c deletes its predecessor b, which the walk has already taken as the next to ask.
  c->action = [&] { list.RemoveAndDelete(b); };
  EXPECT_EQ(list.Poll(nullptr), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"c", "~b", "a"}));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c"}));
  // An item that takes itself out and answers 1 is no longer the list's to delete.
  log.clear();
  a->answer = 1;
  a->action = [&] { list.Remove(a); };
  c->action = nullptr;
  EXPECT_EQ(list.Poll(nullptr), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(Names(list), std::vector<std::string>{"c"});
  delete a;
}

// ---------------------------------------------------------------------------------------------
// CDrawList

// An element that records its calls in a shared log and answers a scripted answer.
struct Recorder : CElement {
  Recorder(std::string tag, std::vector<std::string>& log, int answer = 0)
      : tag(std::move(tag)), log(log), answer(answer) {}
  ~Recorder() override {
    log.push_back("~" + tag);
    if (onDelete) onDelete();
  }
  int HandleEvent(CKVEvent*) override {
    log.push_back(tag);
    if (action) action();
    return answer;
  }
  int Draw(int parameter) override {
    log.push_back(tag + std::to_string(parameter));
    if (action) action();
    return 0;
  }
  std::string tag;
  std::vector<std::string>& log;
  int answer;
  std::function<void()> action;
  std::function<void()> onDelete;
};

using Log = std::vector<std::string>;

TEST(DrawList, EqualPrioritiesDrawNewestFirstAndOfferItLast) {
  Log log;
  Recorder a("A", log), b("B", log), c("C", log);
  CDrawList list;
  list.Add(&a, 500, 0);
  list.Add(&b, 500, 0);
  list.Add(&c, 100, 0);
  EXPECT_EQ(list.DrawAll(), 0);
  EXPECT_EQ(log, (Log{"C0", "B0", "A0"}));
  log.clear();
  EXPECT_EQ(list.DispatchEvent(nullptr), 0);
  EXPECT_EQ(log, (Log{"A", "B", "C"}));
}

TEST(DrawList, PriorityOrderParametersAndRemoval) {
  Log log;
  Recorder a("A", log), b("B", log), m("M", log);
  CDrawList list;
  // One object entered several times with different parameters, as the map view is.
  list.Add(&m, 2150, 3);
  list.Add(&m, 100, 0);
  list.Add(&a, 9000, 0);
  list.Add(&m, 500, 4);
  list.Add(&b, 250, 7);
  list.DrawAll();
  EXPECT_EQ(log, (Log{"M0", "B7", "M4", "M3", "A0"}));
  // Only parameter-0 entries receive events.
  log.clear();
  list.DispatchEvent(nullptr);
  EXPECT_EQ(log, (Log{"A", "M"}));

  EXPECT_FALSE(list.Remove(&m, 9));
  EXPECT_TRUE(list.Remove(&m, 4));
  log.clear();
  list.DrawAll();
  EXPECT_EQ(log, (Log{"M0", "B7", "M3", "A0"}));
  list.RemoveAll(&m);
  EXPECT_EQ(list.Count(), 2);
  log.clear();
  list.DrawAll();
  EXPECT_EQ(log, (Log{"B7", "A0"}));
}

TEST(DrawList, AnswersDoNotStopTheDispatch) {
  // 2 and 3 pass the event on; 1 deletes the object and the walk still goes on.
  Log log;
  CDrawList list;
  Recorder low("low", log, 0), consumer("consumer", log, 3), capturer("capturer", log, 2);
  auto* done = new Recorder("done", log, 1);
  list.Add(&low, 100, 0);
  list.Add(done, 200, 0);
  list.Add(done, 200, 5);  // its other entries go with it
  list.Add(&consumer, 300, 0);
  list.Add(&capturer, 400, 0);
  EXPECT_EQ(list.DispatchEvent(nullptr), 3);
  EXPECT_EQ(log, (Log{"capturer", "consumer", "done", "~done", "low"}));
  EXPECT_EQ(list.Count(), 3);
  log.clear();
  EXPECT_EQ(list.DispatchEvent(nullptr), 0);
  EXPECT_EQ(log, (Log{"capturer", "consumer", "low"}));
}

TEST(DrawList, RemovalDuringDispatch) {
  // Each case: objects 1 (lowest) to 4 (topmost, asked first); object 3's handler acts.
  struct Case {
    const char* what;
    std::function<void(CDrawList&, std::vector<Recorder*>&)> act;
    int answer3;  // what object 3 answers
    Log log;
    int left;
  } cases[] = {
      {"removes itself",
       [](CDrawList& l, auto& r) { l.RemoveAll(r[2]); },
       0,
       {"4", "3", "2", "1"},
       3},
      {"removes the next lower entry",
       [](CDrawList& l, auto& r) { l.Remove(r[1]); },
       0,
       {"4", "3", "1"},
       3},
      {"removes an entry already asked",
       [](CDrawList& l, auto& r) { l.Remove(r[3]); },
       0,
       {"4", "3", "2", "1"},
       3},
      {"removes itself and the next two",
       [](CDrawList& l, auto& r) {
         l.Remove(r[2]);
         l.Remove(r[1]);
         l.Remove(r[0]);
       },
       0,
       {"4", "3"},
       1},
      {"deletes the next lower object",
       [](CDrawList& l, auto& r) {
         l.RemoveAndDelete(r[1]);
         r[1] = nullptr;
       },
       0,
       {"4", "3", "~2", "1"},
       3},
      {"answers 1 after removing the next lower",
       [](CDrawList& l, auto& r) { l.Remove(r[1]); },
       1,
       {"4", "3", "~3", "1"},
       2},
      {"clears the list", [](CDrawList& l, auto&) { l.RemoveAll(); }, 0, {"4", "3"}, 0},
  };
  for (Case& c : cases) {
    Log log;
    CDrawList list;
    std::vector<Recorder*> objects;
    for (int i = 1; i <= 4; ++i) {
      objects.push_back(new Recorder(std::to_string(i), log, i == 3 ? c.answer3 : 0));
      list.Add(objects.back(), i * 100, 0);
    }
    objects[2]->action = [&] { c.act(list, objects); };
    list.DispatchEvent(nullptr);
    EXPECT_EQ(log, c.log) << c.what;
    EXPECT_EQ(list.Count(), c.left) << c.what;
    if (c.answer3 == 1) objects[2] = nullptr;
    // Every entry left still draws, and nothing removed is touched.
    log.clear();
    list.DrawAll();
    EXPECT_EQ(static_cast<int>(log.size()), c.left) << c.what;
    for (Recorder* r : objects) {
      if (r != nullptr) {
        r->log.clear();  // no more records from the destructors
        delete r;
      }
    }
  }
}

TEST(DrawList, ObjectDeletedDuringDispatchTakesItsEntriesOut) {
  // A finished object whose destructor takes its own entries out, as screen objects do.
  Log log;
  CDrawList list;
  auto* sprite = new Recorder("sprite", log, 1);
  sprite->onDelete = [&] { list.RemoveAll(sprite); };
  Recorder above("above", log), below("below", log);
  list.Add(&below, 100, 0);
  list.Add(sprite, 401, 0);
  list.Add(sprite, 401, 2);
  list.Add(&above, 500, 0);
  // The object above adds a new entry below the sprite while it handles the tick.
  Recorder added("added", log);
  above.action = [&] { list.Add(&added, 150, 0); };
  EXPECT_EQ(list.DispatchEvent(nullptr), 3);
  EXPECT_EQ(log, (Log{"above", "sprite", "~sprite", "added", "below"}));
  log.clear();
  above.action = nullptr;
  list.DrawAll();
  EXPECT_EQ(log, (Log{"below0", "added0", "above0"}));
}

TEST(DrawList, DrawingMayChangeTheList) {
  Log log;
  CDrawList list;
  Recorder a("a", log), b("b", log), c("c", log);
  list.Add(&a, 1, 0);
  list.Add(&b, 2, 0);
  list.Add(&c, 3, 0);
  a.action = [&] { list.RemoveAll(&b); };
  list.DrawAll();
  EXPECT_EQ(log, (Log{"a0", "c0"}));
  EXPECT_EQ(list.Count(), 2);
}

// ---------------------------------------------------------------------------------------------
// CDictionary

struct Value {
  explicit Value(int n, std::vector<int>* deleted = nullptr) : n(n), deleted(deleted) {}
  ~Value() {
    if (deleted != nullptr) deleted->push_back(n);
  }
  int n;
  std::vector<int>* deleted;
};

int FindN(const CDictionary<Value*>& d, const char* key) {
  Value* v = d.Find(key);
  return v != nullptr ? v->n : -1;
}

TEST(Dictionary, FindIgnoresCaseAndNeedsTheWholeKey) {
  Value abc(1), ab(2), other(3);
  CDictionary<Value*> d;
  d.Insert("abc", &abc);
  d.Insert("aB", &ab);
  d.Insert("Gfx\\Fonts\\Arial8.bmp", &other);
  EXPECT_EQ(FindN(d, "abc"), 1);
  EXPECT_EQ(FindN(d, "ABC"), 1);
  EXPECT_EQ(FindN(d, "ab"), 2);
  EXPECT_EQ(FindN(d, "a"), -1);
  EXPECT_EQ(FindN(d, "abcd"), -1);
  EXPECT_EQ(FindN(d, "gfx\\fonts\\ARIAL8.BMP"), 3);
  EXPECT_EQ(FindN(d, ""), -1);
  EXPECT_EQ(d.Find(nullptr), nullptr);
  // The second key's value sits on the path's second node.
  const auto* root = d.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->ch, 'a');
  ASSERT_NE(root->eq, nullptr);
  EXPECT_EQ(root->eq->value, &ab);
  // Characters of 128 and above sort before ASCII (signed bytes).
  Value high(4);
  d.Insert("\xE5r", &high);
  EXPECT_EQ(FindN(d, "\xE5R"), 4);
  EXPECT_EQ(root->lo != nullptr ? root->lo->ch : 0, '\xE5');
  EXPECT_EQ(d.Count(), 4);
}

TEST(Dictionary, ForEachIsInKeyOrderAndReplacingKeepsTheNewValue) {
  Value b(1), ab(2), a(3), a2(4);
  CDictionary<Value*> d;
  d.Insert("b", &b);
  d.Insert("ab", &ab);
  d.Insert("a", &a);
  std::vector<int> order;
  d.ForEach([&](Value* v) { order.push_back(v->n); });
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
  d.Insert("A", &a2);
  EXPECT_EQ(FindN(d, "a"), 4);
  EXPECT_EQ(d.Count(), 4);  // a replacement counts as an insertion
}

TEST(Dictionary, SortedLoadBuildsMedianFirst) {
  // Seven keys loaded in shuffled order: the tree's root is the median and the next level the
  // quartiles, so the insertion order was 3, 1, 5, 0, 2, 4, 6.
  Value v[7] = {Value(0), Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)};
  const char* keys[7] = {"a", "b", "c", "d", "e", "f", "g"};
  CDictionary<Value*> d;
  d.BeginLoad();
  for (int i : {6, 2, 0, 4, 1, 5, 3}) d.Insert(keys[i], &v[i]);
  EXPECT_EQ(d.Find("d"), nullptr);  // not in the tree until EndLoad
  d.EndLoad();
  EXPECT_FALSE(d.IsLoading());
  const auto* root = d.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->ch, 'd');
  ASSERT_TRUE(root->lo && root->hi);
  EXPECT_EQ(root->lo->ch, 'b');
  EXPECT_EQ(root->hi->ch, 'f');
  ASSERT_TRUE(root->lo->lo && root->lo->hi && root->hi->lo && root->hi->hi);
  EXPECT_EQ(root->lo->lo->ch, 'a');
  EXPECT_EQ(root->lo->hi->ch, 'c');
  EXPECT_EQ(root->hi->lo->ch, 'e');
  EXPECT_EQ(root->hi->hi->ch, 'g');
  for (int i = 0; i < 7; ++i) EXPECT_EQ(FindN(d, keys[i]), i);
  EXPECT_EQ(d.Count(), 7);
}

TEST(Dictionary, SortedLoadFoldsCaseAndPicksTheDuplicateWinner) {
  {
    // B, a, C: sorted a, B, C; the median B is the root, found as b.
    Value b(1), a(2), c(3);
    CDictionary<Value*> d;
    d.BeginLoad();
    d.Insert("B", &b);
    d.Insert("a", &a);
    d.Insert("C", &c);
    d.EndLoad();
    ASSERT_NE(d.Root(), nullptr);
    EXPECT_EQ(d.Root()->ch, 'B');
    EXPECT_EQ(FindN(d, "b"), 1);
    EXPECT_EQ(FindN(d, "A"), 2);
    EXPECT_EQ(FindN(d, "c"), 3);
  }
  {
    // Two equal keys: position 1 goes in first, position 0 (the first loaded) wins.
    Value first(1), second(2);
    CDictionary<Value*> d;
    d.BeginLoad();
    d.Insert("key", &first);
    d.Insert("KEY", &second);
    d.EndLoad();
    EXPECT_EQ(FindN(d, "Key"), 1);
  }
  {
    // Three equal keys among others: positions 1, 2, 3 in "a k k k z"; the order inserts
    // 2, 1, 3 (and 0, 4), so the last loaded wins.
    Value a(0), k1(1), k2(2), k3(3), z(4);
    CDictionary<Value*> d;
    d.BeginLoad();
    d.Insert("z", &z);
    d.Insert("k", &k1);
    d.Insert("a", &a);
    d.Insert("K", &k2);
    d.Insert("k", &k3);
    d.EndLoad();
    EXPECT_EQ(FindN(d, "k"), 3);
    EXPECT_EQ(d.Count(), 5);
  }
}

TEST(Dictionary, ClearAllDeletesTheValues) {
  std::vector<int> deleted;
  CDictionary<Value*> d;
  d.Insert("one", new Value(1, &deleted));
  d.Insert("two", new Value(2, &deleted));
  d.Insert("three", new Value(3, &deleted));
  d.ClearAll();
  EXPECT_EQ(deleted.size(), 3u);
  EXPECT_EQ(d.Root(), nullptr);
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.Find("one"), nullptr);
  // Clear frees the nodes only.
  Value kept(4, &deleted);
  d.Insert("kept", &kept);
  d.Clear();
  EXPECT_EQ(deleted.size(), 3u);
  EXPECT_EQ(d.Find("kept"), nullptr);
}

TEST(Dictionary, LongKeysAndManyKeys) {
  // Deep paths and a large sorted load work without recursion limits.
  std::string longKey(60000, 'x');
  Value v(1);
  CDictionary<Value*> d;
  d.Insert(longKey.c_str(), &v);
  EXPECT_EQ(FindN(d, longKey.c_str()), 1);
  std::vector<Value> values;
  values.reserve(3000);
  std::vector<std::string> keys;
  for (int i = 0; i < 3000; ++i) {
    values.emplace_back(i);
    keys.push_back("KEY_" + std::to_string(i));
  }
  CDictionary<Value*> big;
  big.BeginLoad();
  for (int i = 0; i < 3000; ++i) big.Insert(keys[i].c_str(), &values[i]);
  big.EndLoad();
  for (int i = 0; i < 3000; i += 7) EXPECT_EQ(FindN(big, keys[i].c_str()), i);
  int visited = 0;
  big.ForEach([&](Value*) { ++visited; });
  EXPECT_EQ(visited, 3000);
}

// ---------------------------------------------------------------------------------------------
// CStringMap

TEST(StringMap, DuplicateKeyIsReportedAndTheFirstWins) {
  testing_support::ClearBoxes();
  CStringMap map;
  EXPECT_EQ(map.FindValue("army"), -1);
  map.Insert("province", "province", 294);
  map.Insert("army", "army", 395);
  map.Insert("provinces", "provinces", 246);
  EXPECT_TRUE(testing_support::Boxes().empty());
  map.Insert("Army", "Army", 999);
  ASSERT_EQ(testing_support::Boxes().size(), 1u);
  EXPECT_TRUE(testing_support::AnyBoxContains(" Duplicate string in text database Army"));
  EXPECT_EQ(map.FindValue("ARMY"), 395);
  EXPECT_EQ(map.FindValue("Province"), 294);
  EXPECT_EQ(map.FindValue("PROVINCES"), 246);
  EXPECT_EQ(map.FindValue("provinc"), -1);
  EXPECT_EQ(map.FindValue("zzz"), -1);
  testing_support::ClearBoxes();
}

TEST(StringMap, CompareNoCaseFoldsOnlyAsciiLetters) {
  EXPECT_EQ(CompareNoCase("ABC", "abc"), 0);
  EXPECT_LT(CompareNoCase("ab", "abc"), 0);
  EXPECT_GT(CompareNoCase("b", "A"), 0);
  EXPECT_GT(CompareNoCase("\xC5", "z"), 0);  // bytes compare unsigned
  EXPECT_NE(CompareNoCase("\xC5", "\xE5"), 0);
  EXPECT_LT(CompareNoCase("_", "a"), 0);  // '_' (95) before 'a' (97), though after 'A'
}

}  // namespace
