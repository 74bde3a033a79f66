// The event scheduler: a heap of dated events, the immediate queue, the deferred input
// list and the outgoing list of wire copies. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/date.h"
#include "core/list.h"
#include "core/object_id.h"

class CKVEvent;
class CKVNetEvent;

// A binary heap of events ordered by time stamp, one node per event, kept as a complete
// tree in heap numbering (root 1, children 2k and 2k + 1). The exact sift rules fix the
// order of events with equal stamps. It holds the events without owning them.
class CEventHeap {
 public:
  CEventHeap() = default;
  CEventHeap(const CEventHeap&) = delete;
  CEventHeap& operator=(const CEventHeap&) = delete;
  virtual ~CEventHeap();

  // The root event (the earliest), not removed; null when empty.
  CKVEvent* Top() const { return root_ ? root_->item : nullptr; }
  std::uint32_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  // The largest power of two not above the count (0 when empty).
  std::uint32_t LevelSize() const { return levelSize_; }

  // Files the event by its time stamp.
  void Insert(CKVEvent* event);
  // Removes and answers the root event, without a date test; null when empty.
  CKVEvent* Pop();
  // Removes every node; the events are not deleted.
  void Clear();
  // Pre-order: a node, then its left subtree, then its right subtree.
  void ForEach(const std::function<void(CKVEvent*)>& function) const;

 protected:
  // The time stamp of the root event.
  const CDate& TopDate() const { return root_->date; }

 private:
  struct Node {
    CKVEvent* item;
    CDate date;  // the item's time stamp when filed
    Node* left = nullptr;
    Node* right = nullptr;
  };

  // Unlinks and frees the node at position count; answers its item and date.
  Node RemoveLast();
  static void VisitPreOrder(const Node* node, const std::function<void(CKVEvent*)>& function);

  Node* root_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t levelSize_ = 0;
};

class CScheduler : public CEventHeap {
 public:
  CScheduler() = default;
  // Deletes every event still held.
  ~CScheduler() override;

  // A dated event (immediate false) with a day count of 1 or more goes into the heap;
  // everything else into the immediate queue.
  void Schedule(CKVEvent* event, bool immediate);
  // The front of the immediate queue; else the root event when the game date has reached
  // its stamp; else null.
  CKVEvent* PopDue();
  // Dispatches and deletes due events until none is due (events posted meanwhile included).
  void DispatchDue();
  // One PopDue; dispatches and deletes the event. False when nothing was due.
  bool DispatchOneDue();

  // Input events: appended now, dispatched by the next DispatchDeferred in order. Events
  // deferred while DispatchDeferred runs wait for its next call.
  void Defer(CKVEvent* event);
  void DispatchDeferred();

  // Wire copies from the router; flushed once per frame: stamped with the game date and
  // sent when a session is open, deleted in any case.
  void QueueOutgoing(CKVNetEvent* copy);
  void FlushOutgoing();

  // Deletes every event of the immediate queue and the heap and every wire copy; deferred
  // input is kept.
  void Clear();
  // The dated events in heap numbering (root first, then each level left to right).
  std::vector<CKVEvent*> DatedInHeapOrder() const;
  // Deletes every dated event and files the given ones (taken over) in the order given;
  // given in heap numbering from a valid heap, the heap is rebuilt node for node, so
  // events with equal stamps come due in the same order as they did. The immediate queue
  // stays.
  void ReplaceDated(const std::vector<CKVEvent*>& byPosition);
  // The immediate queue front to back, then the heap in pre-order. The function may change
  // an event's fields but not its time stamp.
  void ForEach(const std::function<void(CKVEvent*)>& function) const;
  // Readdresses to the null id every event of the type and receiver for which the
  // predicate answers true (they stay queued and are dropped when due); answers how many.
  int RemoveMatching(int type, const CObjectId& receiver,
                     const std::function<bool(CKVEvent*)>& predicate);

  // What PopDue would look at first, without the date test.
  CKVEvent* PeekNext() const;
  std::uint32_t TotalCount() const {
    return Count() + static_cast<std::uint32_t>(immediate_.Count());
  }
  bool IsIdle() const { return IsEmpty() && immediate_.IsEmpty(); }
  bool IsQueueEmpty() const { return immediate_.IsEmpty(); }
  int DeferredCount() const { return deferred_.Count(); }
  int OutgoingCount() const { return outgoing_.Count(); }
  const CList<CKVNetEvent*>& Outgoing() const { return outgoing_; }

 private:
  CQueue<CKVEvent*> immediate_;
  CQueue<CKVEvent*> deferred_;
  CQueue<CKVNetEvent*> outgoing_;
};

extern CScheduler g_Scheduler;

// A game frame's due events: one at a time while fewer than budgetPeriods raw timer periods
// have passed since the call began and the previous one found an event. Answers how many
// were dispatched.
int DispatchDueWithinBudget(int budgetPeriods);
