// The single-player set-up screen, front-end screen 1: a scenario or saved game from two
// file lists, a country from its nations with their history, strategy and ratings, the
// game options, and START.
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
class CFileList;
class CImageButton;
class COptionRow;
class COptionsBox;
class CScrollList;

class CSinglePlayerScreen : public CFrontEndScreen, public SetupScreenNames {
 public:
  static constexpr const char* kScenarioFolder = "scenarios";
  static constexpr const char* kSavedGameFolder = "scenarios\\save games";

  CSinglePlayerScreen();
  ~CSinglePlayerScreen() override;

  int HandleInput(CKVEvent* event) override;
  int Draw(int parameter) override;
  int ScreenId() const override { return 1; }
  int NextScreenId() const override { return 11; }
  std::string StartScenarioPath() const override { return startPath_; }

  // Marks the row and reads its file: the country choice, the players named in a saved
  // game, the option file, the victory condition.
  void ChooseFile(COptionRow* row);

  CFileList* ScenarioList() const { return scenarios_.get(); }
  CFileList* SavedGameList() const { return savedGames_.get(); }
  CImageButton* GetButton(int index) const { return buttons_[static_cast<std::size_t>(index)].get(); }
  CCountryChoice* Choice() const { return choice_.get(); }
  CCountryInfoPanel* InfoPanel() const { return info_.get(); }
  COptionsBox* OptionsBox() const { return options_.get(); }
  CScrollList* Messages() const { return messages_.get(); }
  bool OptionsOpen() const { return optionsOpen_; }
  int SelectedCountry() const { return selectedCountry_; }
  int VictoryCondition() const { return victoryCondition_; }
  const CVictoryPanel::Values& VictoryValues() const { return values_; }

 private:
  // A saved game's "country : player" line that names the local player chooses the
  // country and locks the other shields.
  void ChooseFromPlayerName(const std::string& text);
  void ShowInfo(int index);
  // One green line per option the box changed.
  void ReportChanges();
  void AddGreenLine(const std::string& text);
  void SetStartBackEnabled(bool enabled);

  CVictoryPanel::EditBoxes boxes_;
  CVictoryPanel::Values values_{1792, 500, 50};
  int victoryCondition_ = 0;
  std::unique_ptr<CFileList> scenarios_;
  std::unique_ptr<CFileList> savedGames_;
  SetupButtons buttons_;
  std::string startPath_;
  std::unique_ptr<CCountryChoice> choice_;
  COptionRow* chosenRow_ = nullptr;
  int selectedCountry_ = -1;
  bool optionsOpen_ = false;
  std::unique_ptr<CCountryInfoPanel> info_;
  std::unique_ptr<CVictoryPanel> victory_;
  std::unique_ptr<COptionsBox> options_;
  std::unique_ptr<CScrollList> messages_;
  CGameSettingsRecord optionBackup_;
};
