// A case-insensitive ternary search tree from names to values, with a sorted loading mode
// that builds a balanced tree.
#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/string_map.h"

// One key character per node; the node of a key's last character holds the value.
template <typename T>
struct CDictionaryNode {
  T value{};
  char ch = 0;  // kept in the case in which it was inserted
  CDictionaryNode* lo = nullptr;
  CDictionaryNode* hi = nullptr;
  CDictionaryNode* eq = nullptr;
};

// T is the value pointer type. The dictionary never owns its values, except that ClearAll
// deletes those in the tree through DeleteValue.
template <typename T>
class CDictionary {
  static_assert(std::is_pointer_v<T>, "dictionary values are pointers");

 public:
  using Node = CDictionaryNode<T>;

  CDictionary() = default;
  CDictionary(const CDictionary&) = delete;
  CDictionary& operator=(const CDictionary&) = delete;

  // Frees the nodes (not the values) and the loading list.
  virtual ~CDictionary() { FreeSubtree(root_); }

  // The value stored under the key, or null. While loading only the tree is searched.
  virtual T Find(const char* key) const { return FindNode(root_, key); }

  // From here to EndLoad inserts go to the sorted loading list.
  virtual void BeginLoad() { loading_ = true; }
  // Builds the tree from the loading list, median first, so that its top levels split the
  // sorted keys evenly; then leaves loading mode.
  virtual void EndLoad();

  // Frees the nodes (not the values) and empties the loading list.
  virtual void Clear() {
    FreeSubtree(root_);
    root_ = nullptr;
    loadingList_.clear();
    count_ = 0;
  }

  // Every stored value in ascending key order.
  virtual void ForEach(const std::function<void(T)>& function) const;

  virtual void Insert(const char* key, T value) {
    if (loading_) {
      InsertSorted(key, value);
    } else {
      InsertIntoTree(key, value);
    }
  }

  // Deletes the values in the tree and frees its nodes; empties the loading list.
  virtual void ClearAll() {
    FreeSubtreeWithValues(root_);
    root_ = nullptr;
    loadingList_.clear();
    count_ = 0;
  }

  // Frees a subtree's nodes, not the values.
  virtual void FreeSubtree(Node* node) {
    std::vector<Node*> pending;
    if (node != nullptr) pending.push_back(node);
    while (!pending.empty()) {
      Node* n = pending.back();
      pending.pop_back();
      PushChildren(pending, n);
      delete n;
    }
  }
  // Deletes each node's value before its eq, lo and hi subtrees, then frees the nodes.
  virtual void FreeSubtreeWithValues(Node* node) {
    std::vector<Node*> pending;
    if (node != nullptr) pending.push_back(node);
    while (!pending.empty()) {
      Node* n = pending.back();
      pending.pop_back();
      if (n->value != nullptr) DeleteValue(n->value);
      PushChildren(pending, n);
      delete n;
    }
  }
  virtual void DeleteValue(T value) { delete value; }

  // Searches from the given node as Find does from the root.
  static T FindNode(const Node* node, const char* key) {
    if (key == nullptr || key[0] == 0) return nullptr;
    const char* k = key;
    while (node != nullptr) {
      const signed char c = Fold(*k);
      const signed char n = Fold(node->ch);
      if (c == n) {
        if (k[1] == 0) return node->value;
        ++k;
        node = node->eq;
      } else {
        node = c < n ? node->lo : node->hi;
      }
    }
    return nullptr;
  }

  const Node* Root() const { return root_; }
  bool IsLoading() const { return loading_; }
  // Number of insertions into the tree (a replaced value counts too).
  int Count() const { return count_; }

 protected:
  // Stores the value at the key's path, replacing any value stored there.
  void InsertIntoTree(const char* key, T value);
  // Keeps the loading list sorted (letters folded, bytes unsigned); equal keys keep their
  // insertion order.
  void InsertSorted(const char* key, T value) {
    if (key == nullptr || key[0] == 0) return;
    loadingList_.push_back({value, key});
  }
  // Called with a value that an insertion under the same key has replaced. The dictionary
  // neither deletes nor keeps it; owners of their values may free it here.
  virtual void OnValueReplaced(T /*old*/) {}

 private:
  struct LoadingEntry {
    T value;
    std::string key;
    bool inserted = false;
  };

  static signed char Fold(char c) {
    return static_cast<signed char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  }
  // eq last, so that it is freed (and its values deleted) first.
  static void PushChildren(std::vector<Node*>& pending, Node* n) {
    if (n->hi != nullptr) pending.push_back(n->hi);
    if (n->lo != nullptr) pending.push_back(n->lo);
    if (n->eq != nullptr) pending.push_back(n->eq);
  }

  Node* root_ = nullptr;
  bool loading_ = false;
  int count_ = 0;
  // Kept in arrival order and sorted stably by EndLoad: the same order as inserting each
  // entry before the first one whose key compares greater.
  std::vector<LoadingEntry> loadingList_;
};

template <typename T>
void CDictionary<T>::InsertIntoTree(const char* key, T value) {
  if (key == nullptr || key[0] == 0) return;
  Node** link = &root_;
  const char* k = key;
  for (;;) {
    if (*link == nullptr) {
      *link = new Node;
      (*link)->ch = *k;
    }
    Node* node = *link;
    const signed char c = Fold(*k);
    const signed char n = Fold(node->ch);
    if (c == n) {
      if (k[1] == 0) {
        const T old = node->value;
        node->value = value;
        ++count_;
        if (old != nullptr && old != value) OnValueReplaced(old);
        return;
      }
      ++k;
      link = &node->eq;
    } else {
      link = c < n ? &node->lo : &node->hi;
    }
  }
}

template <typename T>
void CDictionary<T>::EndLoad() {
  loading_ = false;
  std::vector<LoadingEntry> entries = std::move(loadingList_);
  loadingList_.clear();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const LoadingEntry& a, const LoadingEntry& b) {
                     return CompareNoCase(a.key.c_str(), b.key.c_str()) < 0;
                   });
  const std::size_t n = entries.size();
  const auto insert = [&](std::size_t i) {
    if (entries[i].inserted) return;
    InsertIntoTree(entries[i].key.c_str(), entries[i].value);
    entries[i].inserted = true;
  };
  std::size_t first = n / 2;
  std::size_t stride = (n + 1) / 2;
  while (stride > 0) {
    for (std::size_t i = first; i < n; i += stride) insert(i);
    first /= 2;
    stride = stride > 2 ? (stride + 1) / 2 : stride / 2;
  }
  for (std::size_t i = 0; i < n; ++i) insert(i);
}

template <typename T>
void CDictionary<T>::ForEach(const std::function<void(T)>& function) const {
  // In order without recursion: lo subtree, own value, eq subtree, hi subtree.
  struct Frame {
    const Node* node;
    int stage;
  };
  std::vector<Frame> stack;
  if (root_ != nullptr) stack.push_back({root_, 0});
  while (!stack.empty()) {
    const std::size_t top = stack.size() - 1;
    const Node* node = stack[top].node;
    switch (stack[top].stage++) {
      case 0:
        if (node->lo != nullptr) stack.push_back({node->lo, 0});
        break;
      case 1:
        if (node->value != nullptr) function(node->value);
        break;
      case 2:
        if (node->eq != nullptr) stack.push_back({node->eq, 0});
        break;
      default:
        stack.pop_back();
        if (node->hi != nullptr) stack.push_back({node->hi, 0});
        break;
    }
  }
}
