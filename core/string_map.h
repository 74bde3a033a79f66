// A case-insensitive binary search tree of keys, each with a text and a number.
#pragma once
#include <memory>
#include <string>

// Compares two texts with the letters A to Z folded to a to z, bytes unsigned: < 0, 0, > 0.
int CompareNoCase(const char* a, const char* b);

class CStringMap {
 public:
  CStringMap();
  ~CStringMap();
  CStringMap(const CStringMap&) = delete;
  CStringMap& operator=(const CStringMap&) = delete;

  // Stores the entry in the first empty place on its search path. An equal key is reported
  // through the critical-error box and then treated as smaller, so it is stored again below
  // the first one.
  void Insert(const char* key, const char* text, int value);
  // The number of the first entry on the search path with an equal key; -1 when none.
  int FindValue(const char* key) const;

 private:
  struct Node {
    bool hasKey = false;
    std::string key;
    std::string text;
    int value = 0;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
  };

  std::unique_ptr<Node> root_;
};
