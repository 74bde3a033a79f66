// The diplomacy pop-ups: another country offers the human player an alliance, a royal
// marriage or peace. A pop-up starts as a small strip in the column at the right of the
// screen (or as a window at once when the player has the proposal's message type shown in a
// box); a click on the strip opens the window with its accept and decline buttons. A strip
// left alone for two game months pulses and then declines by itself.
#pragma once
#include <memory>
#include <string>

#include "core/date.h"
#include "media/rect.h"
#include "widgets/text_window.h"

class CPicture;
class CPlayerCountry;
class CTextButton;

class CDiploPopup : public CTextWindow {
 public:
  static constexpr const char* kStripFile = "gfx\\interface\\diplopup.bmp";
  static constexpr const char* kIconFile = "gfx\\interface\\dipstrip.bmp";
  static constexpr const char* kIconPalette = "dipstrip.bmp";
  static constexpr int kIconFrames = 9;
  // The column's step from one strip to the next.
  static constexpr int kStripStep = 26;
  // Animation periods a pulsing strip waits before it declines.
  static constexpr int kPulseLimit = 320;
  static constexpr int kWaitMonths = 2;
  static constexpr int kArrivalSound = 10;
  // The centres of the accept and decline buttons, and their bottoms above the window's.
  static constexpr int kAcceptX = 254;
  static constexpr int kDeclineX = 58;
  static constexpr int kButtonBottomGap = 16;
  static constexpr int kAcceptKey = 13;
  static constexpr int kDeclineKey = 14;
  // Until a kind of offer sets its own.
  static constexpr int kNoMessageType = 40;

  // The window of the other country (whose shields it shows), out of the window layer: a
  // strip in the owner's pop-up group.
  CDiploPopup(CPlayerCountry* owner, int otherCountry);
  // Leaves the owner's pop-up group and the window layer.
  ~CDiploPopup() override;

  int HandleEvent(CKVEvent* event) override;
  // The open window (the window layer draws it); a strip is drawn by DrawStrip.
  int Draw(int parameter) override;
  // The texts laid out again with the reply line, the buttons placed; opens the window when
  // the proposal's type is shown in a box.
  void Rebuild() override;

  virtual void Accept() {}
  virtual void Decline() {}
  // The text over the strip.
  virtual std::string GetRolloverText() = 0;
  // Whether the other country still exists.
  virtual bool IsValid();

  // While collapsed: the strip at the owner's strip cursor, which moves down one step.
  void DrawStrip();
  // Collapsed and the point lies on the strip as last drawn.
  bool HitStrip(int x, int y) const;
  // The strip becomes the window in the desktop's window layer.
  void Open();

  bool IsCollapsed() const { return collapsed_; }
  int MessageType() const { return messageType_; }
  int OtherCountry() const { return otherCountry_; }
  int Pulse() const { return pulse_; }
  const CDate& WaitingDate() const { return waitingDate_; }
  int StripFrame() const { return stripFrame_; }
  CTextButton& AcceptButton() { return *accept_; }
  CTextButton& DeclineButton() { return *decline_; }
  // The strip icon's blend level for a pulse count: 31 at rest, then a rise and fall
  // between 0 and 32 every 64 periods.
  static int BlendLevel(int pulse);

 protected:
  // The texts of an alliance or marriage offer (and of a peace offer, built alike): the
  // reply text after the form of address with the other country's name, the offer, the
  // heading and the name; then the layout and, when boxed, the open window.
  void BuildOffer(int messageType, const char* replyKey, const char* offerKey, int stripFrame);
  // The other country's name; "" when it is gone.
  std::string OtherName() const;

  CPlayerCountry* owner_;
  int otherCountry_;

 private:
  void PlaceButtons();

  std::unique_ptr<CPicture> strip_;
  std::unique_ptr<CPicture> icon_;
  std::unique_ptr<CTextButton> accept_;
  std::unique_ptr<CTextButton> decline_;
  bool collapsed_ = true;
  CDate waitingDate_;
  int pulse_ = 0;
  int messageType_ = kNoMessageType;
  bool firstEvent_ = true;
  int stripFrame_ = 0;
  // Where the strip was last drawn; empty before.
  CRect stripRect_;
};

class CAllianceInvitePopup : public CDiploPopup {
 public:
  static constexpr int kMessageType = 12;  // MILALLPROP
  CAllianceInvitePopup(CPlayerCountry* owner, int otherCountry);
  void Accept() override;
  void Decline() override;
  std::string GetRolloverText() override;
};

class CMarriageInvitePopup : public CDiploPopup {
 public:
  static constexpr int kMessageType = 9;  // ROYMARPROP
  CMarriageInvitePopup(CPlayerCountry* owner, int otherCountry);
  void Accept() override;
  void Decline() override;
  std::string GetRolloverText() override;
};

class CPeaceOfferPopup : public CDiploPopup {
 public:
  static constexpr int kMessageType = 4;  // PEACEPROP
  CPeaceOfferPopup(CPlayerCountry* owner, int otherCountry);
  void Accept() override;
  void Decline() override;
  std::string GetRolloverText() override;
};
