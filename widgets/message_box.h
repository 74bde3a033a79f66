// A framed notice with an OK button that closes itself after a time; while any is open a
// game outside a network game is paused.
#pragma once
#include <memory>
#include <string>

#include "widgets/framed_window.h"

class CTextButton;
class CTimedMessage;

class CMessageBox : public CFramedWindow {
 public:
  static constexpr const char* kTextFont = "gfx\\fonts\\garamond14.bmp";
  static constexpr const char* kButtonFont = "gfx\\fonts\\garamond14bold.bmp";
  static constexpr int kTextWidth = 300;
  static constexpr int kWideWidth = 364;
  // The lifetime of error notices, in units of 70 raw timer periods.
  static constexpr int kErrorLifetime = 666;

  // Lifetime in units of 70 raw timer periods (about a second each). The box joins the
  // window layer and pauses the game.
  CMessageBox(const char* text, int lifetime);
  CMessageBox(const char* header, const char* text, int lifetime);
  // Unpauses.
  ~CMessageBox() override;

  // 1 (delete me) once OK was clicked or the lifetime is over.
  int HandleEvent(CKVEvent* event) override;
  // The OK button into the image, then the window.
  int Draw(int parameter) override;

  CTextButton* OkButton() const { return ok_.get(); }
  // What the box says: its header ("" without one) and its text.
  const std::string& Header() const { return header_; }
  const std::string& Text() const { return text_; }
  CTimedMessage* Timer() const { return timer_.get(); }

 private:
  // The layout, the button and the timer; hasHeader keeps the text-view layout for any text.
  void Build(const char* header, const char* text, int lifetime, bool hasHeader);
  void LayOutTextView(const char* header, const char* text, int lines);
  void LayOutOneLine(const char* text);

  std::unique_ptr<CTextButton> ok_;
  std::unique_ptr<CTimedMessage> timer_;
  std::string header_;
  std::string text_;
};
