// The message boxes: text windows of a message shown in a box, one class per display mode,
// differing in their buttons and what each does. Every box opens the setup dialog of its
// message type on a right click.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "widgets/text_window.h"

class CTextButton;
struct MessageBoxRequest;

class CMessageBoxWindow : public CTextWindow {
 public:
  static constexpr const char* kButtonFont = "gfx\\fonts\\garamond14bold.bmp";
  // Where a button lies: at a quarter, a half or three quarters of the width.
  enum Slot { kLeft = 0, kCentre = 1, kRight = 2 };

  ~CMessageBoxWindow() override;

  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  int Type() const { return type_; }
  int Location() const { return location_; }
  CTextButton* Button1() const { return button1_.get(); }
  CTextButton* Button2() const { return button2_.get(); }
  CTextButton* HistoryButton() const { return history_.get(); }
  // The window the history button opened; 0 for none.
  std::uint64_t OpenedWindow() const { return opened_; }

 protected:
  CMessageBoxWindow(int owner, int type);
  // Lays the window out and makes the buttons in their slots (an empty caption: none).
  void MakeButtons(const char* caption1, Slot slot1, const char* caption2, Slot slot2,
                   const char* historyCaption, Slot historySlot);

  int type_;
  int location_ = -1;
  bool gotoButton_ = false;     // the second button centres the map
  bool historyOwnCountry_ = false;  // the history box is the box owner's, else the player's
  std::string historyText1_;
  std::string historyText2_;

 private:
  void PlaceButton(CTextButton* button, Slot slot);
  void SetShortcuts();

  std::unique_ptr<CTextButton> button1_;
  std::unique_ptr<CTextButton> button2_;
  std::unique_ptr<CTextButton> history_;
  std::array<Slot, 3> slots_{kCentre, kRight, kLeft};
  std::uint64_t opened_ = 0;
};

class COneButtonMessage : public CMessageBoxWindow {
 public:
  COneButtonMessage(int owner, int type) : CMessageBoxWindow(owner, type) {}
  void SetButtons(const char* caption1);
};

class CGotoMessage : public CMessageBoxWindow {
 public:
  CGotoMessage(int owner, int type) : CMessageBoxWindow(owner, type) {}
  void SetButtons(const char* caption1, const char* caption2, int location);
};

class CTwoButtonMessage : public CMessageBoxWindow {
 public:
  CTwoButtonMessage(int owner, int type) : CMessageBoxWindow(owner, type) {}
  void SetButtons(const char* caption1, const char* caption2);
};

// Mode 3 with a location: button 1, Goto and the history button.
class CEventGotoMessage : public CMessageBoxWindow {
 public:
  CEventGotoMessage(int owner, int type, std::string history1, std::string history2);
  void SetButtons(const char* caption1, const char* gotoCaption, int location);
};

// Mode 3 without a location: button 1 and the history button.
class CEventHistoryMessage : public CMessageBoxWindow {
 public:
  CEventHistoryMessage(int owner, int type, std::string history1, std::string history2);
  void SetButtons(const char* caption1, const char* caption2, int location);
};

// The box of the request, in the desktop's window layer; null when no box is made.
CMessageBoxWindow* OpenMessageBox(const MessageBoxRequest& request);
