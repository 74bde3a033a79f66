// A text window with a group of buttons and the hooks through which the in-game windows
// react to them.
#pragma once
#include "media/picture.h"
#include "widgets/text_window.h"

class CImageButton;

class CButtonWindow : public CTextWindow {
 public:
  // An empty button group; with `registered` the window becomes the player's current info
  // window (the previous one is deleted).
  CButtonWindow(bool registered, int owner);
  // A registered window stops being the info window; the buttons are deleted.
  ~CButtonWindow() override;

  // The buttons in the order added, until one answers; a click answers OnButton.
  int HandleEvent(CKVEvent* event) override;
  // The buttons into the window image, then the window.
  int Draw(int parameter) override;
  const char* GetUpperRollover(const CPoint& point) override;
  // The buttons' heights plus 4 each; the further query adds 120.
  int GetExtraHeight() override;
  int GetFurtherHeight() override;

  // Called when a button was clicked; the answer is the window's.
  virtual int OnButton(int id);
  virtual bool IsButtonDisabled(int id);
  virtual const char* GetButtonRollover(int id);

  // Appends the button, placed relative to the window; answers it.
  CImageButton* AddButton(CImageButton* button);

  CDrawableGroup& Buttons() { return buttons_; }
  bool IsRegistered() const { return registered_; }

 private:
  int ButtonHeights();

  CDrawableGroup buttons_;
  bool registered_;
};
