/*
 * Routes requests to handlers kept in a table indexed by service number. The table is separate
 * from the dispatcher object, so handlers can be set before a dispatcher exists and stay when it
 * is deleted. The router reaches the dispatcher through two hooks, which creation installs and
 * destruction withdraws.
 */
#include "world/session/request_dispatcher.h"

#include <array>
#include <utility>

#include "core/event.h"
#include "core/receivers.h"

CRequestDispatcher* g_RequestDispatcher = nullptr;

namespace {

constexpr int kServiceSlots = 10;

std::array<RequestService, kServiceSlots>& Services() {
  // Built on first use, so a handler can be set at any point of start-up. Ten slots make 9, the
  // highest service number, a valid index.
  static std::array<RequestService, kServiceSlots> services;
  return services;
}

// Guards the table index: -1 would fall outside the array, and 4 has a slot but names no service.
bool IsServiceNumber(int number) {
  for (int n : kServiceOrder) {
    if (n == number) return true;
  }
  return false;
}

int CallService(int number, CKVEvent* event, const RequestSender& sender) {
  const RequestService& service = Services()[number];
  return service ? service(event, sender) : 0;
}

}  // namespace

void SetRequestService(int number, RequestService service) {
  if (IsServiceNumber(number)) Services()[number] = std::move(service);
}

void ClearRequestService(int number) {
  if (IsServiceNumber(number)) Services()[number] = nullptr;
}

bool HasRequestService(int number) {
  return IsServiceNumber(number) && static_cast<bool>(Services()[number]);
}

CRequestDispatcher::CRequestDispatcher() { SetId(g_RequestDispatcherId); }

// A request from another machine is its sender's country's (none: -1, which no check passes);
// one made here has no sender.
int CRequestDispatcher::HandleEvent(CKVEvent* event) {
  if (event && event->GetOrigin().player != 0) return HandleEvent(event, event->GetOrigin().country);
  return HandleEvent(event, std::nullopt);
}

int CRequestDispatcher::HandleEvent(CKVEvent* event, const RequestSender& sender) {
  if (!event || !receivers::IsServer()) return 0;
  const int number = event->GetReceiver().number;
  if (number == kServiceAll) {
    // The services' answers are dropped, and one without a handler is passed over.
    for (int n : kServiceOrder) CallService(n, event, sender);
    return 0;
  }
  if (!IsServiceNumber(number)) return 0;
  return CallService(number, event, sender);
}

CRequestDispatcher* CreateRequestDispatcher() {
  DestroyRequestDispatcher();
  g_RequestDispatcher = new CRequestDispatcher();
  receivers::Hooks& hooks = receivers::Registered();
  // Looks the dispatcher up at each call instead of capturing it, so the hook follows the global
  // pointer.
  hooks.requestDispatcherHandleEvent = [](CKVEvent* event) {
    return g_RequestDispatcher ? g_RequestDispatcher->HandleEvent(event) : 0;
  };
  hooks.requestDispatcher = []() -> CIdHolder* { return g_RequestDispatcher; };
  return g_RequestDispatcher;
}

void DestroyRequestDispatcher() {
  receivers::Hooks& hooks = receivers::Registered();
  // The hooks go before the object, so the router cannot call into a dispatcher being deleted.
  hooks.requestDispatcherHandleEvent = nullptr;
  hooks.requestDispatcher = nullptr;
  delete g_RequestDispatcher;
  g_RequestDispatcher = nullptr;
}
