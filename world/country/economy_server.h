// The host's economy service (service 6): estate boosts and levies, and the start of
// building improvements.
#pragma once
#include "world/session/request_dispatcher.h"

class CKVEvent;

class CEconomyServer {
 public:
  // Registers itself as service 6.
  CEconomyServer();
  ~CEconomyServer();
  CEconomyServer(const CEconomyServer&) = delete;
  CEconomyServer& operator=(const CEconomyServer&) = delete;

  // Nothing on a client; unknown types are ignored. Answers 0.
  int HandleRequest(CKVEvent* event, const RequestSender& sender = std::nullopt);
};

extern CEconomyServer* g_EconomyServer;

CEconomyServer* CreateEconomyServer();
void DestroyEconomyServer();
