// The hint window: the game's hints ("HINT_1", "HINT_2", ...) one at a time with next and
// previous buttons, a close button and a check box that decides whether a hint window
// follows the start of a game. The number of the next hint is kept in the settings record,
// so that hints go on where the player left off, in later games too; the record is written
// when the window goes.
#pragma once
#include <memory>

#include "widgets/framed_window.h"

class CImageButton;
class CScrollList;
class CTextButton;

class CHintWindow : public CFramedWindow {
 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 200;
  // Hints are looked for up to this number.
  static constexpr int kHighestHint = 100;
  static constexpr const char* kCheckBoxFile = "gfx\\interface\\btn_kryssruta_small.bmp";

  // At the next cascade position in the window layer, showing the next hint; the check box
  // down when the record asks for hints at start.
  CHintWindow();
  // Writes the check box's state into the record and the record to config.kv.
  ~CHintWindow() override;

  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  void ShowNext();
  void ShowPrevious();
  // Whether "HINT_<n>" is a text of the database.
  static bool HintExists(int n);

  int Shown() const { return shown_; }
  CImageButton& CheckBox() { return *checkBox_; }
  CTextButton& CloseButton() { return *close_; }
  CTextButton& NextButton() { return *next_; }
  CTextButton& PreviousButton() { return *previous_; }
  CScrollList* Text() const { return text_.get(); }

 private:
  // The stored next hint number (the record's, or a copy without one).
  int& StoredNext();
  void ShowHint(int n);
  // The buttons at their offsets from (x, y).
  void PlaceButtons(int x, int y);

  std::unique_ptr<CImageButton> checkBox_;
  std::unique_ptr<CTextButton> close_;
  std::unique_ptr<CTextButton> next_;
  std::unique_ptr<CTextButton> previous_;
  std::unique_ptr<CScrollList> text_;
  int shown_ = 0;
  bool lastForward_ = true;
  int ownNext_ = 1;
};
