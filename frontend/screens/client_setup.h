// The client's set-up screen, front-end screen 5: what the host decides (the file, the
// players and their countries, the options, the victory condition), the chat, a free
// country to ask for, the host's file fetched when the own copy is missing or different,
// and the start when the host starts.
#pragma once
#include <memory>
#include <string>

#include "frontend/screens/network_setup.h"
#include "net/session/save_transfer.h"

class CClientSetupScreen : public CNetworkSetupScreen {
 public:
  static constexpr const char* kPlayerFont = "gfx\\fonts\\garamond14.bmp";
  static constexpr int kLargestVictoryTarget = 999;  // the target's box holds three digits

  CClientSetupScreen();
  ~CClientSetupScreen() override;

  int HandleInput(CKVEvent* event) override;
  int Draw(int parameter) override;

  // The reactions to the host's events.
  int HandleNetworkEvent(CKVEvent* event);
  // Options and BACK.
  int OnButton(CKVEvent* event);

  // Whether a name the host announced lies inside the scenarios folder: relative, no
  // drive, no leading separator, no ".." part.
  static bool IsScenarioName(const std::string& name);

  const CSaveReceiver& Receiver() const { return receiver_; }
  // The name of the host's last announcement.
  const std::string& Announced() const { return announced_; }

 private:
  // From the host (or made here): only then do the host's messages count.
  static bool FromHost(const CKVEvent& event);
  void OnAnnouncement(CKVEvent* event);
  void OnCountry(CKVEvent* event);
  void OnVictory(CKVEvent* event);
  void OnOptions(CKVEvent* event);
  // Leaves the session and goes back (the host started on a file this machine lacks).
  int LeaveSession();
  // The own selection follows the own record's country.
  void FollowOwnCountry();
  bool EveryPlayerHasCountry() const;

  CSaveReceiver receiver_;
  std::string announced_;
};
