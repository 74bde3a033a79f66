// The prioritised list of everything drawn each frame; it also hands out animation ticks.
#pragma once
#include "core/element.h"
#include "core/list.h"

class CKVEvent;

// One drawing of an object: the parameter is passed to its Draw.
struct CDrawListEntry {
  CElement* object = nullptr;
  int parameter = 0;
  int priority = 0;

  bool operator==(const CDrawListEntry&) const = default;
};

// Entries in ascending priority: the first is drawn first (underneath) and offered events
// last. The list owns its entries, not the objects.
class CDrawList : public CList<CDrawListEntry> {
 public:
  using CList<CDrawListEntry>::Remove;
  using CList<CDrawListEntry>::RemoveAll;

  // Before the first entry of equal or higher priority, else at the end: among equal
  // priorities the newest is drawn first and offered events last.
  void Add(CElement* object, int priority, int parameter);
  // Removes the first entry with the object and parameter; the object is not deleted.
  bool Remove(CElement* object, int parameter = 0);
  // The same, then takes out the object's other entries and deletes it.
  bool RemoveAndDelete(CElement* object, int parameter = 0);
  // Removes every entry of the object, whatever the parameter; the object is not deleted.
  void RemoveAll(CElement* object);

  // Offers the event to the objects of the entries with parameter 0, from the last entry to
  // the first; every such object sees it. An object that answers 1 loses its entries and is
  // deleted, and the answer is then 3; otherwise 0. Objects may add or remove entries
  // (their own or others') while they handle the event.
  virtual int DispatchEvent(CKVEvent* event);
  // Draws every entry from the first to the last.
  virtual int DrawAll();
};

// Made at start-up, deleted at shutdown.
extern CDrawList* g_DrawList;
