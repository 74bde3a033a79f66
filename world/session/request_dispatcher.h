// The host's request dispatcher: every event addressed to a host-side service (an id of
// kind 2) goes through it to the service that its receiver number names. A client decides
// nothing: there the dispatcher drops every request.
#pragma once
#include <functional>
#include <optional>

#include "core/object_id.h"

class CKVEvent;

// The country that sent a request from another machine; empty for a request made on this
// machine (the local player's, or the host's computer players'), which every check passes.
using RequestSender = std::optional<int>;

// A service's handler: the request and who sent it; answers the service's answer.
using RequestService = std::function<int(CKVEvent*, const RequestSender&)>;

// Service numbers, the number of the receiver id.
inline constexpr int kServiceArmy = 1;
inline constexpr int kServiceCombat = 2;
inline constexpr int kServiceUnits = 3;
inline constexpr int kServiceEconomy = 6;
inline constexpr int kServiceDiplomacy = 9;
inline constexpr int kServiceAll = -1;

inline constexpr CObjectId g_RequestDispatcherId{kIdKindService, 1};

// The services that -1 reaches, in order.
inline constexpr int kServiceOrder[] = {kServiceArmy, kServiceCombat, kServiceUnits,
                                        kServiceEconomy, kServiceDiplomacy};

// The handler of a service number (1, 2, 3, 6 or 9); each service sets its own when it is
// made and clears it when it goes. A number without a handler answers 0.
void SetRequestService(int number, RequestService service);
void ClearRequestService(int number);
bool HasRequestService(int number);

class CRequestDispatcher : public CIdHolder {
 public:
  // Takes the id (2, 1).
  CRequestDispatcher();

  // The router's call: the sender is the country of the event's origin, none for an event
  // made on this machine.
  int HandleEvent(CKVEvent* event) override;
  // Nothing on a client (answers 0). On the host, by the receiver number: 1, 2, 3, 6 and 9
  // answer that service's answer; -1 offers the event to all five in order and answers 0;
  // any other number answers 0.
  int HandleEvent(CKVEvent* event, const RequestSender& sender);
};

// The dispatcher of the running game; null outside one.
extern CRequestDispatcher* g_RequestDispatcher;

// Makes a new dispatcher (deleting an earlier one) and lets the router reach it.
CRequestDispatcher* CreateRequestDispatcher();
// Deletes it and withdraws it from the router.
void DestroyRequestDispatcher();
