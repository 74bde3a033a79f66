// A list of object ids held by value: the sets of units, combats and other objects that the
// game remembers across events and saved games without holding pointers to them.
#pragma once
#include <functional>

#include "core/list.h"
#include "core/object_id.h"

// Ids are equal when their kinds and numbers are. Appending keeps duplicates. As with every
// list, a node removed during a walk drops out of the count, the lookups and the walk at
// once and is freed when the walk ends.
class CObjectIdList : public CList<CObjectId> {
 public:
  CObjectIdList() = default;

  bool ItemsEqual(const CObjectId& a, const CObjectId& b) const override {
    return a.number == b.number && a.type == b.type;
  }
  // Calls the function with a copy of each id, head to tail; the function may remove ids.
  void ForEach(const std::function<void(CObjectId&)>& function) override;

  void Append(const CObjectId& id) { CList<CObjectId>::Append(id); }
};
