// The host's army service (service 1): splits, merges, transfers between units,
// disbanding, cancelled constructions, and the repair of fleets that carry more
// than they can.
#pragma once
#include "world/session/request_dispatcher.h"

class CKVEvent;
class CLandUnit;
class CNavalUnit;
class CUnit;

namespace army_service {

// Registers the service as number 1; Unregister withdraws it.
void Register();
void Unregister();

// The service-1 entry: nothing on a client; unserved types answer 0 and send
// nothing.
int HandleArmyRequest(CKVEvent* event, const RequestSender& sender = std::nullopt);
void SplitArmy(CLandUnit* army, float fraction);
void SplitFleet(CNavalUnit* fleet, float fraction);
void TransferBetweenUnits(int requestType, CUnit* source, CUnit* target, int index, int amount);
// Moves the cargo the fleet cannot carry into the target fleet (or makes the
// armies aboard lose strength when there is none or it has no room).
void TransferTroops(CNavalUnit* fleet, CNavalUnit* target);

}  // namespace army_service
