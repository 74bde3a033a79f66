// A set of image buttons of which exactly one, the selected one, is down.
#pragma once
#include "media/picture.h"
#include "widgets/image_button.h"

class CKVEvent;
class CSurface;

// A button of a radio group, with its place inside the group.
class CRadioButton : public CImageButton {
 public:
  CRadioButton(const char* fileName, int id) : CImageButton(fileName, id, -1) {}

  int offsetX = 0;
  int offsetY = 0;
};

class CRadioGroup {
 public:
  // At (0, 0), selection 0, drawing into g_BackBuffer.
  CRadioGroup();
  // Deletes the buttons.
  virtual ~CRadioGroup();
  CRadioGroup(const CRadioGroup&) = delete;
  CRadioGroup& operator=(const CRadioGroup&) = delete;

  // The buttons get the event; then the button put down becomes the selection and the
  // others go up, and the selected button cannot be put up by a click.
  virtual int HandleEvent(CKVEvent* event);
  // Draws the buttons at their offsets inside the target, then moves each to its screen
  // place (group position + offset), where its hit test works. Answers 0.
  virtual int Draw(int parameter);

  // A new button of the file drawing into the group's target; the owner sets its offsets.
  CRadioButton* AddButton(const char* fileName, int id);
  // The button with the id goes down, every other one up.
  void Select(int id);
  // Every button but the selected one goes up.
  void ReleaseOthers();
  // Every button but the selected one goes up (push buttons only), shows its disabled
  // frame and is disabled.
  void ShowOthersDisabled();
  // Every disabled button shows its plain frame and is enabled.
  void EnableAll();
  // The target of the group and of every button.
  void SetSurface(CSurface* image);

  int Selected() const { return selected_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  void SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
  }
  CDrawableGroup& Buttons() { return buttons_; }

 private:
  template <class F>
  void ForEachButton(F&& f);

  CDrawableGroup buttons_;
  int x_ = 0;
  int y_ = 0;
  int selected_ = 0;
  CSurface* target_ = nullptr;
};
