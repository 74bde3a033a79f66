// The program's doubly linked list of items, and the queue and owning list built on it.
//
// The list owns its nodes, never its items. While a walk is under way (ForEach, or any code
// holding a CListWalk on the list) removing a node only marks it: it drops out of Count,
// Find and iteration at once but stays linked, so every walker may still step over it.
// The last walk to end frees the marked nodes.
#pragma once
#include <cassert>
#include <functional>
#include <utility>

#include "core/named_object.h"

template <typename T>
class CList;
template <typename T>
class CListIterator;
template <typename List>
class CListWalk;

template <typename T>
class CListNode {
 public:
  T item;

  bool IsRemoved() const { return removed_; }

 private:
  friend class CList<T>;
  friend class CListIterator<T>;

  explicit CListNode(const T& value) : item(value) {}

  CListNode* prev_ = nullptr;
  CListNode* next_ = nullptr;
  bool removed_ = false;
};

// A position in a list; null means past the end. Steps pass over removed nodes.
template <typename T>
class CListIterator {
 public:
  CListIterator() = default;
  CListIterator(CListNode<T>* node) : node_(node) {}  // NOLINT: a node is a position

  CListNode<T>* Node() const { return node_; }
  T& Item() const { return node_->item; }
  T& operator*() const { return node_->item; }
  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const CListIterator& other) const = default;
  bool operator==(const CListNode<T>* node) const { return node_ == node; }

  // Steps to the next node and answers the node it stood on; stays null at the end.
  CListNode<T>* Next() {
    CListNode<T>* was = node_;
    if (node_ != nullptr) node_ = SkipForward(node_->next_);
    return was;
  }
  // Steps to the previous node and answers the node it stood on; null before the first.
  CListNode<T>* Prev() {
    CListNode<T>* was = node_;
    if (node_ != nullptr) node_ = SkipBackward(node_->prev_);
    return was;
  }

  // Range-for support.
  CListIterator& operator++() {
    Next();
    return *this;
  }

 private:
  friend class CList<T>;

  static CListNode<T>* SkipForward(CListNode<T>* node) {
    while (node != nullptr && node->removed_) node = node->next_;
    return node;
  }
  static CListNode<T>* SkipBackward(CListNode<T>* node) {
    while (node != nullptr && node->removed_) node = node->prev_;
    return node;
  }

  CListNode<T>* node_ = nullptr;
};

template <typename T>
class CList {
 public:
  using Node = CListNode<T>;
  using Iterator = CListIterator<T>;

  CList() = default;
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  // Moving is for lists that no walk is using.
  CList(CList&& other) noexcept { Steal(other); }
  CList& operator=(CList&& other) noexcept {
    if (this != &other) {
      FreeAllNodes();
      Steal(other);
    }
    return *this;
  }

  // Frees every node, not the items.
  virtual ~CList() { FreeAllNodes(); }

  virtual int Count() const { return count_; }
  virtual bool IsEmpty() const { return count_ == 0; }
  // Pointer (or value) equality; typed lists compare contents.
  virtual bool ItemsEqual(const T& a, const T& b) const { return a == b; }

  // Frees every node (items untouched); during a walk the nodes are only marked.
  virtual void RemoveAll() {
    if (walkDepth_ > 0) {
      for (Node* n = head_; n != nullptr; n = n->next_) MarkRemoved(n);
      return;
    }
    FreeAllNodes();
  }
  virtual void Clear() { RemoveAll(); }
  virtual bool Remove(const T& item) { return RemoveNode(Find(item)); }

  // False for a null position or a node already removed. Otherwise the node leaves the list
  // at once; it is freed now, or when the last walk ends.
  virtual bool RemoveNode(Iterator position) {
    Node* node = position.Node();
    if (node == nullptr || node->removed_) return false;
    if (walkDepth_ > 0) {
      MarkRemoved(node);
      return true;
    }
    Unlink(node);
    delete node;
    --count_;
    return true;
  }

  // Calls the function with every item from the first to the last. Each node's successor is
  // taken before the call; the function may remove any items, the current one included.
  virtual void ForEach(const std::function<void(T&)>& function) {
    CListWalk<CList> walk(*this);
    for (Iterator it = First(); it;) {
      Node* node = it.Next();
      if (!node->removed_) function(node->item);
    }
  }

  virtual bool Contains(const T& item) const { return static_cast<bool>(Find(item)); }
  virtual Iterator Find(const T& item) const { return FindFrom(First(), item); }
  // The first node from the given one on whose item equals the item; null when none.
  virtual Iterator FindFrom(Iterator from, const T& item) const {
    for (Node* n = Iterator::SkipForward(from.Node()); n != nullptr;
         n = Iterator::SkipForward(n->next_)) {
      if (ItemsEqual(n->item, item)) return n;
    }
    return {};
  }

  // A new node at the tail; answers it.
  Node* Append(const T& item) {
    Node* node = new Node(item);
    node->prev_ = tail_;
    if (tail_ != nullptr) {
      tail_->next_ = node;
    } else {
      head_ = node;
    }
    tail_ = node;
    ++count_;
    return node;
  }
  // A new node at the head; answers it.
  Node* PushFront(const T& item) {
    Node* node = new Node(item);
    node->next_ = head_;
    if (head_ != nullptr) {
      head_->prev_ = node;
    } else {
      tail_ = node;
    }
    head_ = node;
    ++count_;
    return node;
  }
  // A new node before the given one (at the tail for a null position); answers it.
  Node* InsertBefore(const T& item, Iterator position) {
    Node* before = position.Node();
    if (before == nullptr) return Append(item);
    if (before == head_) return PushFront(item);
    Node* node = new Node(item);
    node->prev_ = before->prev_;
    node->next_ = before;
    before->prev_->next_ = node;
    before->prev_ = node;
    ++count_;
    return node;
  }

  Iterator First() const { return Iterator::SkipForward(head_); }
  Iterator Last() const { return Iterator::SkipBackward(tail_); }

  // Read-only range-for; use a CListWalk around loops that remove items.
  Iterator begin() const { return First(); }
  Iterator end() const { return {}; }

  // Walk bracketing (CListWalk does it for a scope): while a walk is under way removed nodes
  // are only marked; the last EndWalk frees them.
  void BeginWalk() { ++walkDepth_; }
  void EndWalk() {
    assert(walkDepth_ > 0);
    if (walkDepth_ > 0 && --walkDepth_ == 0 && removedCount_ > 0) Purge();
  }
  bool IsWalking() const { return walkDepth_ > 0; }

 private:
  void MarkRemoved(Node* node) {
    if (node->removed_) return;
    node->removed_ = true;
    --count_;
    ++removedCount_;
  }
  void Unlink(Node* node) {
    if (node->prev_ != nullptr) {
      node->prev_->next_ = node->next_;
    } else {
      head_ = node->next_;
    }
    if (node->next_ != nullptr) {
      node->next_->prev_ = node->prev_;
    } else {
      tail_ = node->prev_;
    }
  }
  void Purge() {
    for (Node* n = head_; n != nullptr;) {
      Node* next = n->next_;
      if (n->removed_) {
        Unlink(n);
        delete n;
      }
      n = next;
    }
    removedCount_ = 0;
  }
  void FreeAllNodes() {
    for (Node* n = head_; n != nullptr;) {
      Node* next = n->next_;
      delete n;
      n = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
    removedCount_ = 0;
  }
  void Steal(CList& other) {
    assert(walkDepth_ == 0 && other.walkDepth_ == 0);
    head_ = std::exchange(other.head_, nullptr);
    tail_ = std::exchange(other.tail_, nullptr);
    count_ = std::exchange(other.count_, 0);
    removedCount_ = std::exchange(other.removedCount_, 0);
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;         // live nodes
  int removedCount_ = 0;  // marked nodes still linked
  int walkDepth_ = 0;
};

// Brackets a walk over a list for a scope, so the walk's code may remove any items.
template <typename List>
class CListWalk {
 public:
  explicit CListWalk(List& list) : list_(list) { list_.BeginWalk(); }
  ~CListWalk() { list_.EndWalk(); }
  CListWalk(const CListWalk&) = delete;
  CListWalk& operator=(const CListWalk&) = delete;

 private:
  List& list_;
};

// A list used as a first-in first-out queue.
template <typename T>
class CQueue : public CList<T> {
 public:
  typename CList<T>::Node* PushBack(const T& item) { return this->Append(item); }
  // Removes the head node and answers its item; a value-initialised item when empty.
  T PopFront() {
    typename CList<T>::Iterator first = this->First();
    if (!first) return T{};
    T item = first.Item();
    this->RemoveNode(first);
    return item;
  }
};

class CKVEvent;

// A list that owns its items: its destructor deletes them.
class COwningList : public CList<CNamedObject*> {
 public:
  COwningList() = default;
  ~COwningList() override;

  // Offers the event to the items from the last to the first (each predecessor taken before
  // the call). 0 from every item answers 0. 1: the item is removed and deleted; 2: it is moved
  // to the end; either answers 3, as does any other non-zero answer, which stops the walk.
  int Poll(CKVEvent* argument);

  // Removes the item and deletes it; answers whether the list held it.
  bool RemoveAndDelete(CNamedObject* item);
};
