/*
 * Keeps the drawing entries sorted by priority as they are inserted, so that drawing is a plain
 * forward walk and event dispatch a backward one. An object may have several entries with
 * different parameters, so both paths that delete an object first take out all of them. Callbacks
 * can change the list during a walk, which is why the walks step on before using a node and test
 * whether it was removed.
 */
#include "core/draw_list.h"

CDrawList* g_DrawList = nullptr;

void CDrawList::Add(CElement* object, int priority, int parameter) {
  const CDrawListEntry entry{object, parameter, priority};
  for (Iterator it = First(); it; it.Next()) {
    if (it.Item().priority >= priority) {
      // With priorities 1, 5, 5, a new 5 goes in second place, before both older ones.
      InsertBefore(entry, it);
      return;
    }
  }
  Append(entry);
}

bool CDrawList::Remove(CElement* object, int parameter) {
  for (Iterator it = First(); it; it.Next()) {
    if (it.Item().object == object && it.Item().parameter == parameter) return RemoveNode(it);
  }
  return false;
}

bool CDrawList::RemoveAndDelete(CElement* object, int parameter) {
  const bool found = Remove(object, parameter);
  // No entry may be left pointing at a deleted object.
  RemoveAll(object);
  delete object;
  return found;
}

void CDrawList::RemoveAll(CElement* object) {
  CListWalk walk(*this);
  for (Iterator it = First(); it;) {
    // Stepping first keeps the iterator off the node that is about to be removed.
    Node* node = it.Next();
    if (node->item.object == object) RemoveNode(node);
  }
}

int CDrawList::DispatchEvent(CKVEvent* event) {
  CListWalk walk(*this);
  int answer = 0;
  for (Iterator it = Last(); it;) {
    Node* node = it.Prev();
    // An earlier handler may have removed this entry and deleted its object, so the test comes
    // before the object is touched.
    if (node->IsRemoved() || node->item.parameter != 0) continue;
    CElement* object = node->item.object;
    if (object == nullptr) continue;
    if (object->HandleEvent(event) == 1) {
      // The entries must go before the delete, since the walk carries on and would otherwise reach
      // the dead object through another entry.
      RemoveAll(object);
      delete object;
      answer = 3;
    }
  }
  return answer;
}

int CDrawList::DrawAll() {
  CListWalk walk(*this);
  for (Iterator it = First(); it;) {
    Node* node = it.Next();
    if (!node->IsRemoved() && node->item.object != nullptr) {
      node->item.object->Draw(node->item.parameter);
    }
  }
  return 0;
}
