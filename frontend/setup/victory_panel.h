// The victory condition panel: standard, supremacy, deathmatch or mission, with a number for
// each of the first three (a year, a victory-point target, a deathmatch value) in an edit
// box. Embedded in a set-up screen it uses the screen's accept and cancel buttons; standalone
// it is a read-only view with its own back button. A scenario may fix the condition.
#pragma once
#include <array>
#include <memory>

#include "core/element.h"

class CEditBox;
class CFont;
class CImageButton;
class CKVEvent;
class CPicture;
class CRadioGroup;
class CScrollList;

class CVictoryPanel : public CElement {
 public:
  static constexpr int kStandard = 0;
  static constexpr int kSupremacy = 1;
  static constexpr int kDeathmatch = 2;
  static constexpr int kMission = 3;
  static constexpr int kLowestDeathmatch = 10;
  static constexpr int kHighestDeathmatch = 750;

  using EditBoxes = std::array<std::unique_ptr<CEditBox>, 3>;
  using Values = std::array<int, 3>;  // year, victory-point target, deathmatch value

  // Fills the owner's edit boxes and places the owner's accept and cancel buttons (embedded;
  // 'a' and Escape become their shortcuts), or makes its own back button (standalone). The
  // radio group shows g_VictoryCondition.
  CVictoryPanel(EditBoxes& boxes, Values& values, CImageButton* accept, CImageButton* cancel,
                bool standalone);
  // The owner's accept and cancel buttons go off the screen without shortcuts.
  ~CVictoryPanel() override;

  // The year bounds, the three numbers and the condition; a scenario that fixes its
  // condition leaves only that button enabled. Sets g_VictoryCondition.
  void Init(int lowestYear, int highestYear, int year, int target, int deathmatch, int condition);
  int GetSelectedCondition() const;

  // 1 when the panel closes (accept, cancel, back); see accepted.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  // How the panel last closed: 1 accept, 0 cancel or back.
  bool accepted = false;

  CRadioGroup& Group() const { return *group_; }
  CPicture* Frame(int index) const { return frames_[static_cast<std::size_t>(index)].get(); }
  CImageButton* BackButton() const { return back_.get(); }
  // The box of the index, validated, into the owner's values (and back into the box).
  void Validate(int index);

 private:
  int ReadBox(int index) const;
  void Activate(int index);

  std::unique_ptr<CRadioGroup> group_;
  EditBoxes& boxes_;
  Values& values_;
  bool standalone_;
  CFont* bold_;
  CFont* plain_;
  std::array<std::unique_ptr<CScrollList>, 4> descriptions_;
  std::array<std::unique_ptr<CPicture>, 3> frames_;
  CImageButton* accept_;
  CImageButton* cancel_;
  std::unique_ptr<CImageButton> back_;
  int lowestYear_ = 0;
  int highestYear_ = 0;
};
