// The host's diplomacy service (service 9): checks the countries' diplomatic requests and
// answers with the events every machine applies. It remembers the peace offers and the
// marriage proposals it passed on until they are answered.
#pragma once
#include <set>
#include <utility>

#include "world/session/request_dispatcher.h"

class CKVEvent;

class CDiplomacyServer {
 public:
  // Registers itself as service 9.
  CDiplomacyServer();
  ~CDiplomacyServer();
  CDiplomacyServer(const CDiplomacyServer&) = delete;
  CDiplomacyServer& operator=(const CDiplomacyServer&) = delete;

  // Nothing on a client; unknown types are ignored. Answers 0.
  int HandleRequest(CKVEvent* event, const RequestSender& sender = std::nullopt);

  // (offering country, offered country).
  bool IsPeaceOffered(int from, int to) const { return peaceOffers_.contains({from, to}); }
  bool IsMarriageProposed(int from, int to) const { return proposals_.contains({from, to}); }
  // A saved game's pending offer, remembered again.
  void RestorePeaceOffer(int from, int to) { peaceOffers_.insert({from, to}); }
  void RestoreMarriageProposal(int from, int to) { proposals_.insert({from, to}); }

  // An annexed country's offers and proposals, both ways, are forgotten.
  void ForgetCountry(int country);
  // The war between the two ended: their peace offers are forgotten.
  void ForgetPeaceOffers(int a, int b);

 private:
  std::set<std::pair<int, int>> peaceOffers_;
  std::set<std::pair<int, int>> proposals_;
};

extern CDiplomacyServer* g_DiplomacyServer;

// A new server (deleting an earlier one); the game's preparation makes it.
CDiplomacyServer* CreateDiplomacyServer();
void DestroyDiplomacyServer();
