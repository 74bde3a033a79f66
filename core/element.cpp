/*
 * Default behaviour for screen elements: events go unhandled and nothing is drawn.
 */
#include "core/element.h"

int CElement::HandleEvent(CKVEvent* /*event*/) { return 0; }

int CElement::Draw(int /*parameter*/) { return 0; }
