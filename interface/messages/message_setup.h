// The setup dialog of one message type, opened by a right click on a box or a log entry:
// not shown, a log line (for proposals: the tab) or a box, with DEFAULT, CANCEL and OK.
#pragma once
#include <memory>

#include "media/rect.h"
#include "widgets/framed_window.h"

class CRadioGroup;
class CScrollList;
class CTextButton;

// The radio choice of a type's flags: 1 not shown, 2 a log line (tab), 3 a box.
int MessageRadioChoice(int type);
// The type's flags for a radio choice.
void ApplyMessageRadioChoice(int type, int choice);

class CMessageSetupDialog : public CFramedWindow {
 public:
  static constexpr int kWidth = 280;
  static constexpr int kHeight = 138;

  // Joins the desktop's window layer at the point; the type's flags are saved for CANCEL.
  CMessageSetupDialog(int type, CPoint point);
  ~CMessageSetupDialog() override;

  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  int Type() const { return type_; }
  CRadioGroup& Radio() { return *radio_; }
  CTextButton& DefaultButton() { return *default_; }
  CTextButton& CancelButton() { return *cancel_; }
  CTextButton& OkButton() { return *ok_; }

 private:
  void PlaceButtons(bool onScreen);

  int type_;
  std::unique_ptr<CRadioGroup> radio_;
  std::unique_ptr<CScrollList> text_;
  std::unique_ptr<CTextButton> default_;
  std::unique_ptr<CTextButton> cancel_;
  std::unique_ptr<CTextButton> ok_;
};
