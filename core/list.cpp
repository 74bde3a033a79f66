#include "core/list.h"

COwningList::~COwningList() {
  // One at a time, so an item's destructor may take others out of the list.
  for (Iterator first = First(); first; first = First()) {
    CNamedObject* item = first.Item();
    RemoveNode(first);
    delete item;
  }
}

int COwningList::Poll(CKVEvent* argument) {
  CListWalk walk(*this);
  for (Iterator it = Last(); it;) {
    Node* node = it.Prev();
    if (node->IsRemoved()) continue;
    CNamedObject* item = node->item;
    if (item == nullptr) continue;
    const int answer = item->HandleEvent(argument);
    if (answer == 0) continue;
    // An item that took itself out of the list during the call is no longer ours.
    if ((answer == 1 || answer == 2) && RemoveNode(node)) {
      if (answer == 1) {
        delete item;
      } else {
        Append(item);
      }
    }
    return 3;
  }
  return 0;
}

bool COwningList::RemoveAndDelete(CNamedObject* item) {
  const bool held = Remove(item);
  delete item;
  return held;
}
