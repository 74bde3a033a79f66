/*
 * Supplies the defaults a derived class keeps unless it overrides them.
 */
#include "core/named_object.h"

CNamedObject::~CNamedObject() = default;

int CNamedObject::HandleEvent(CKVEvent* /*event*/) { return 0; }

int CNamedObject::Read(CParseContext& /*context*/) { return -2; }
