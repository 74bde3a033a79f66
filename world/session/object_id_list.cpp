/*
 * Hands callbacks a copy, which stays valid if they remove the node.
 */
#include "world/session/object_id_list.h"

void CObjectIdList::ForEach(const std::function<void(CObjectId&)>& function) {
  CList<CObjectId>::ForEach([&](CObjectId& id) {
    CObjectId copy = id;
    function(copy);
  });
}
