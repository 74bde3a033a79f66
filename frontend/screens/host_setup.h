// The host's set-up screen, front-end screen 6: the scenario or saved game for everybody,
// the players as they join and the countries they ask for, the options, the file sent to
// the clients that lack it, the ban, and START for every machine.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "frontend/screens/network_setup.h"

class CFileList;
class CGradientBar;
class COptionRow;
class CPlayerLine;
class CSaveSender;

class CHostSetupScreen : public CNetworkSetupScreen {
 public:
  static constexpr const char* kScenarioFolder = "scenarios";
  static constexpr const char* kSavedGameFolder = "scenarios\\save games";
  static constexpr const char* kPlayerFont = "gfx\\fonts\\garamond14.bmp";
  // One sender slot per player record.
  static constexpr int kSenderSlots = 16;
  static constexpr int kBarY = 420;
  static constexpr int kBarHeight = 12;

  // Draws a new shared seed into the front end; lists the scenarios, then the saved games.
  CHostSetupScreen();
  ~CHostSetupScreen() override;

  int HandleInput(CKVEvent* event) override;
  int Draw(int parameter) override;

  // The reactions to what the session and the clients send (after the player refresh).
  int HandleNetworkEvent(CKVEvent* event);
  // Options, START and BACK.
  int OnButton(CKVEvent* event);
  // Marks the row and makes its file everybody's: the settings broadcast, every player's
  // country cleared.
  void ChooseFile(COptionRow* row);
  // The file (when one is chosen) and the victory values, then the options, to the clients.
  void BroadcastSettings();

  CFileList* FileList() const { return files_.get(); }
  CScrollList* PlayerList() const { return players_.get(); }
  CPlayerLine* ChosenLine() const { return chosenLine_; }
  CImageButton* BanButton() const { return ban_.get(); }
  CSaveSender* Sender(int slot) const { return senders_[static_cast<std::size_t>(slot)].get(); }
  int RunningSenders() const;

 private:
  void RebuildPlayerList();
  // A client's request for a country.
  void ArbitrateCountry(CKVEvent* event);
  void StartSender(CKVEvent* event);
  // Every player's country, told to every machine with the host flag.
  void AnnounceCountries();
  // The victory panel's accepted values, as every machine takes them.
  void TakeVictoryValues(CKVEvent* event);
  void UpdateStartButton();
  bool EveryPlayerHasCountry() const;

  std::unique_ptr<CFileList> files_;
  COptionRow* chosenRow_ = nullptr;
  CPlayerLine* chosenLine_ = nullptr;
  std::unique_ptr<CImageButton> ban_;
  CGameSettingsRecord optionBackup_;
  std::unique_ptr<CScrollList> players_;
  std::array<std::unique_ptr<CSaveSender>, kSenderSlots> senders_;
  std::unique_ptr<CGradientBar> bar_;
};
