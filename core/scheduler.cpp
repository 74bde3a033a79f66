#include "core/scheduler.h"

#include <utility>
#include <vector>

#include "core/event.h"
#include "core/game_clock.h"
#include "core/net_event.h"
#include "core/receivers.h"

CScheduler g_Scheduler;

namespace {

CDate CurrentGameDate() { return g_GameClock ? g_GameClock->GetDate() : CDate{}; }

// The deepest path of the tree has at most 32 nodes below the root.
constexpr int kMaxDepth = 34;

}  // namespace

// CEventHeap

CEventHeap::~CEventHeap() { Clear(); }

void CEventHeap::Insert(CKVEvent* event) {
  if (!event) return;
  const CDate date = event->GetDate();
  if (!root_) {
    root_ = new Node{event, date};
    count_ = 1;
    levelSize_ = 1;
    return;
  }
  ++count_;
  if (count_ == 2 * levelSize_) levelSize_ *= 2;

  // Walk to the parent of position count: the bits of count below its highest bit, from
  // the most significant, 0 left and 1 right.
  Node* path[kMaxDepth];
  int depth = 0;
  Node* node = root_;
  path[depth++] = node;
  for (std::uint32_t bit = levelSize_ >> 1; bit > 1; bit >>= 1) {
    node = (count_ & bit) ? node->right : node->left;
    path[depth++] = node;
  }
  Node* child = new Node{event, date};
  if (count_ & 1) {
    node->right = child;
  } else {
    node->left = child;
  }
  path[depth++] = child;

  // Sift up: an item passes its parent only when strictly earlier.
  for (int i = depth - 1; i > 0; --i) {
    Node* lower = path[i];
    Node* upper = path[i - 1];
    if (!(lower->date < upper->date)) break;
    std::swap(lower->item, upper->item);
    std::swap(lower->date, upper->date);
  }
}

CEventHeap::Node CEventHeap::RemoveLast() {
  Node last = *root_;
  if (count_ == 1) {
    delete root_;
    root_ = nullptr;
    count_ = 0;
    levelSize_ = 0;
    return last;
  }
  Node* parent = root_;
  for (std::uint32_t bit = levelSize_ >> 1; bit > 1; bit >>= 1) {
    parent = (count_ & bit) ? parent->right : parent->left;
  }
  Node*& link = (count_ & 1) ? parent->right : parent->left;
  last = *link;
  delete link;
  link = nullptr;
  --count_;
  if (count_ < levelSize_) levelSize_ /= 2;
  return last;
}

CKVEvent* CEventHeap::Pop() {
  if (!root_) return nullptr;
  CKVEvent* result = root_->item;
  const Node last = RemoveLast();
  if (!root_) return last.item;

  // Sift the last item down from the root. With two children the left one is taken unless
  // the right one is strictly earlier; a child moves up only when strictly earlier.
  Node* node = root_;
  for (;;) {
    Node* chosen = node->left;
    if (!chosen) break;
    if (node->right && node->right->date < chosen->date) chosen = node->right;
    if (!(chosen->date < last.date)) break;
    node->item = chosen->item;
    node->date = chosen->date;
    node = chosen;
  }
  node->item = last.item;
  node->date = last.date;
  return result;
}

void CEventHeap::Clear() {
  // Free the nodes without recursion: walk with an explicit stack.
  Node* stack[kMaxDepth * 2];
  int top = 0;
  if (root_) stack[top++] = root_;
  while (top > 0) {
    Node* node = stack[--top];
    if (node->left) stack[top++] = node->left;
    if (node->right) stack[top++] = node->right;
    delete node;
  }
  root_ = nullptr;
  count_ = 0;
  levelSize_ = 0;
}

void CEventHeap::ForEach(const std::function<void(CKVEvent*)>& function) const {
  VisitPreOrder(root_, function);
}

void CEventHeap::VisitPreOrder(const Node* node, const std::function<void(CKVEvent*)>& function) {
  // The tree is complete, so the recursion is at most 32 deep.
  if (!node) return;
  function(node->item);
  VisitPreOrder(node->left, function);
  VisitPreOrder(node->right, function);
}

// CScheduler

CScheduler::~CScheduler() {
  Clear();
  while (CKVEvent* event = deferred_.PopFront()) delete event;
}

void CScheduler::Schedule(CKVEvent* event, bool immediate) {
  if (!event) return;
  if (!immediate && event->GetDate().DayCount() >= 1) {
    Insert(event);
  } else {
    immediate_.PushBack(event);
  }
}

CKVEvent* CScheduler::PopDue() {
  if (!immediate_.IsEmpty()) return immediate_.PopFront();
  if (!IsEmpty() && CurrentGameDate().IsNotBefore(TopDate())) return Pop();
  return nullptr;
}

void CScheduler::DispatchDue() {
  while (CKVEvent* event = PopDue()) {
    event->Dispatch();
    delete event;
  }
}

bool CScheduler::DispatchOneDue() {
  CKVEvent* event = PopDue();
  if (!event) return false;
  event->Dispatch();
  delete event;
  return true;
}

void CScheduler::Defer(CKVEvent* event) {
  if (event) deferred_.PushBack(event);
}

void CScheduler::DispatchDeferred() {
  // Only the events deferred before this pass; later ones wait for the next.
  for (int pending = deferred_.Count(); pending > 0; --pending) {
    CKVEvent* event = deferred_.PopFront();
    if (!event) break;
    event->Dispatch();
    delete event;
  }
}

void CScheduler::QueueOutgoing(CKVNetEvent* copy) {
  if (copy) outgoing_.PushBack(copy);
}

void CScheduler::FlushOutgoing() {
  while (CKVNetEvent* copy = outgoing_.PopFront()) {
    if (receivers::IsSessionOpen()) DispatchStamped(copy);
    delete copy;
  }
}

void CScheduler::Clear() {
  while (CKVEvent* event = immediate_.PopFront()) delete event;
  CEventHeap::ForEach([](CKVEvent* event) { delete event; });
  CEventHeap::Clear();
  while (CKVNetEvent* copy = outgoing_.PopFront()) delete copy;
}

void CScheduler::ReplaceDated(const std::vector<CKVEvent*>& byPosition) {
  CEventHeap::ForEach([](CKVEvent* event) { delete event; });
  CEventHeap::Clear();
  // In heap numbering every item is no earlier than its parent, so no item moves up and
  // the tree comes out as it was.
  for (CKVEvent* event : byPosition) Insert(event);
}

std::vector<CKVEvent*> CScheduler::DatedInHeapOrder() const {
  std::vector<CKVEvent*> preorder;
  CEventHeap::ForEach([&preorder](CKVEvent* event) { preorder.push_back(event); });
  // The positions of a complete tree of n nodes in pre-order: k, then 2k's subtree, then
  // 2k + 1's.
  const std::size_t n = preorder.size();
  std::vector<std::size_t> positions;
  positions.reserve(n);
  std::vector<std::size_t> stack{1};
  while (!stack.empty()) {
    const std::size_t k = stack.back();
    stack.pop_back();
    if (k > n) continue;
    positions.push_back(k);
    stack.push_back(2 * k + 1);
    stack.push_back(2 * k);
  }
  std::vector<CKVEvent*> byPosition(n);
  for (std::size_t i = 0; i < n; ++i) byPosition[positions[i] - 1] = preorder[i];
  return byPosition;
}

void CScheduler::ForEach(const std::function<void(CKVEvent*)>& function) const {
  for (CKVEvent* event : immediate_) function(event);
  CEventHeap::ForEach(function);
}

int CScheduler::RemoveMatching(int type, const CObjectId& receiver,
                               const std::function<bool(CKVEvent*)>& predicate) {
  int removed = 0;
  ForEach([&](CKVEvent* event) {
    if (event->GetType() != type || event->GetReceiver() != receiver) return;
    if (predicate && !predicate(event)) return;
    event->SetReceiver(g_NullId);
    ++removed;
  });
  return removed;
}

CKVEvent* CScheduler::PeekNext() const {
  if (!immediate_.IsEmpty()) return *immediate_.First();
  return Top();
}

int DispatchDueWithinBudget(int budgetPeriods) {
  const int start = g_GameClock ? g_GameClock->RawPeriods() : 0;
  int dispatched = 0;
  for (;;) {
    const int now = g_GameClock ? g_GameClock->RawPeriods() : 0;
    if (now - start >= budgetPeriods) break;
    if (!g_Scheduler.DispatchOneDue()) break;
    ++dispatched;
  }
  return dispatched;
}
