/*
 * Keys go into an unbalanced binary tree whose root node exists from construction on but holds no
 * key until the first Insert. Insert and FindValue take their turns by the same CompareNoCase
 * order, smaller to the left and larger to the right, so a lookup retraces the path on which the
 * key was filed.
 */
#include "core/string_map.h"

#include <vector>

#include "core/error.h"

namespace {

unsigned char FoldAsciiLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

int CompareNoCase(const char* a, const char* b) {
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  for (;; ++pa, ++pb) {
    const int ca = FoldAsciiLetter(*pa);
    const int cb = FoldAsciiLetter(*pb);
    // Equal bytes continue until both texts end together. A text that ends first counts as
    // smaller: "ab" against "abc" gives 0 - 99 = -99.
    if (ca != cb || ca == 0) return ca - cb;
  }
}

CStringMap::CStringMap() : root_(std::make_unique<Node>()) {}

CStringMap::~CStringMap() {
  // Without recursion: a tree built from keys in sorted order is one long chain.
  std::vector<std::unique_ptr<Node>> pending;
  pending.push_back(std::move(root_));
  while (!pending.empty()) {
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    if (node->left) pending.push_back(std::move(node->left));
    if (node->right) pending.push_back(std::move(node->right));
  }
}

void CStringMap::Insert(const char* key, const char* text, int value) {
  if (key == nullptr) return;
  Node* node = root_.get();
  while (node->hasKey) {
    const int order = CompareNoCase(key, node->key.c_str());
    if (order == 0) CriticalError(" Duplicate string in text database %s", key);
    std::unique_ptr<Node>& child = order <= 0 ? node->left : node->right;
    if (!child) child = std::make_unique<Node>();
    node = child.get();
  }
  node->hasKey = true;
  node->key = key;
  node->text = text != nullptr ? text : "";
  node->value = value;
}

int CStringMap::FindValue(const char* key) const {
  if (key == nullptr) return -1;
  // The hasKey test ends the search in a fresh map, whose root has no key to compare with.
  for (const Node* node = root_.get(); node != nullptr && node->hasKey;) {
    const int order = CompareNoCase(key, node->key.c_str());
    if (order == 0) return node->value;
    node = order < 0 ? node->left.get() : node->right.get();
  }
  return -1;
}
