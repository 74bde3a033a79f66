// What the host's and the client's set-up screens share: the buttons, the chat list and its
// entry box, the country choice with its information, the options box, the victory panel,
// the automatic choice of a saved game's player, the option-change lines and the release
// notice to the lobby screen that handed the session over.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "core/game_settings.h"
#include "frontend/front_end_screen.h"
#include "frontend/setup/setup_parts.h"
#include "frontend/setup/victory_panel.h"

class CCountryChoice;
class CCountryInfoPanel;
class CEditBox;
class CImageButton;
class COptionsBox;
class CPicture;
class CScrollList;

class CNetworkSetupScreen : public CFrontEndScreen, public SetupScreenNames {
 public:
  static constexpr const char* kDecorationFile = "GFX\\interface\\frontend\\bg_multiplayer.bmp";
  static constexpr const char* kChatFont = "gfx\\fonts\\garamond14.bmp";
  static constexpr int kChatWidth = 346;
  // The release notice to the lobby screen.
  static constexpr int kReleaseNotice = 77;
  // The options of the option block that the screens report, in block order.
  static constexpr int kReportedOptions = 8;

  explicit CNetworkSetupScreen(bool victoryStandalone);
  ~CNetworkSetupScreen() override;

  int ScreenId() const override { return 6; }
  int NextScreenId() const override { return 11; }
  std::string StartScenarioPath() const override { return scenarioPath_; }

  // A saved game's "country : player" line: when it names this machine's player (in any
  // letter case) and the country is one of the file's nations, every other shield is locked
  // and the country chosen (and sent).
  void AutoSelectCountry(const std::string& playerName);
  // The change line of one option: "FECLI_HOSTSET1" and "FECLI_HOSTSET2" filled with the
  // label and the new value's text (the number itself outside the value keys). Nothing when
  // the value did not change. Option is the place in the option block, 0 to 7.
  void ReportOptionChange(int newValue, int oldValue, int option);
  // The line as ReportOptionChange adds it.
  static std::string OptionChangeLine(int option, int value);
  // Takes the parent (the lobby screen that handed the session over, or null), held until
  // the release notice.
  void HoldParent(CFrontEndScreen* parent) noexcept { parent_.reset(parent); }
  // Gives the parent the release notice once and deletes it.
  void NotifyParent();

  CImageButton* GetButton(int index) const { return buttons_[static_cast<std::size_t>(index)].get(); }
  CCountryChoice* Choice() const { return choice_.get(); }
  CCountryInfoPanel* InfoPanel() const { return info_.get(); }
  COptionsBox* OptionsBox() const { return options_.get(); }
  CVictoryPanel* VictoryPanel() const { return victory_.get(); }
  CScrollList* ChatList() const { return chatList_.get(); }
  CEditBox* ChatEdit() const { return chatEdit_.get(); }
  bool OptionsOpen() const { return optionsOpen_; }
  bool VictoryOpen() const { return victoryOpen_; }
  int SelectedCountry() const { return selectedCountry_; }
  int VictoryCondition() const { return victoryCondition_; }
  const CVictoryPanel::Values& VictoryValues() const { return values_; }
  CFrontEndScreen* Parent() const { return parent_.get(); }

 protected:
  // A chat line: green for index -1, white for this machine's own index, light yellow for
  // another player's.
  void AddChatLine(const std::string& text, int playerIndex);
  void AddGreenLine(const std::string& text);
  // Every reported option whose value differs between the two records.
  void ReportOptionChanges(const CGameSettingsRecord& before, const CGameSettingsRecord& after);
  // A new information panel for the nation at the index.
  void ShowInfo(int index);
  // The own record's country; sent (with this machine's server flag) when it changed.
  void SetOwnCountry(int country);
  // The country choice took the event: the information and the own record follow the
  // selection. True when a new nation was chosen.
  bool FollowChoice();
  // Reads the header of the file: a new country choice, the saved game's players, its
  // option file and its victory condition; the panels closed.
  void ReadChosenFile(const std::string& path);
  // Enter in the chat box: "<name> : text" to every machine and here.
  int HandleChatEntry(CKVEvent* event);
  // Background, decoration, the shadows of [0], [1] and [4], the two headings.
  void DrawFrame();
  // The chat entry box and the chat list.
  void DrawChat();
  // [0], [1] and [4].
  void DrawButtons();
  // The chosen country's information, or the hint centred on (494, 226).
  void DrawChoice(const char* noChoiceKey);

  CVictoryPanel::EditBoxes boxes_;
  CVictoryPanel::Values values_{1792, 500, 50};
  int victoryCondition_ = 0;
  CVictoryPanel::Values savedValues_{1792, 500, 50};
  int savedCondition_ = 0;
  std::unique_ptr<CEditBox> chatEdit_;
  std::unique_ptr<CScrollList> chatList_;
  SetupButtons buttons_;
  std::string scenarioPath_;
  std::unique_ptr<CCountryChoice> choice_;
  int selectedCountry_ = -1;
  bool victoryOpen_ = false;
  bool optionsOpen_ = false;
  std::unique_ptr<CCountryInfoPanel> info_;
  std::unique_ptr<CVictoryPanel> victory_;
  std::unique_ptr<COptionsBox> options_;
  std::unique_ptr<CPicture> decoration_;
  std::unique_ptr<CFrontEndScreen> parent_;
};
