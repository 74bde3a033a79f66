// The base of screen elements: an event handler and a draw operation.
#pragma once
#include "core/named_object.h"

class CKVEvent;

class CElement : public CNamedObject {
 public:
  CElement() : CNamedObject("Drawable") {}
  explicit CElement(const char* name) : CNamedObject(name) {}

  // 0 not handled, 1 done (the owner removes and deletes the element), 2 capturing,
  // 3 consumed.
  int HandleEvent(CKVEvent* event) override;
  // Draws the element; the parameter is the drawing mode its owner passes.
  virtual int Draw(int parameter);
};
