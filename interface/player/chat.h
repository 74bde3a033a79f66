// The chat of a network game: the entry panel that Shift+F12 opens at the bottom of the
// screen (a one-line edit box with a toggle per player above it, choosing who receives the
// line) and the log of received lines at the top of the screen, each shown for six seconds.
// Both belong to the human player's country.
#pragma once
#include <array>
#include <deque>
#include <memory>
#include <string>

#include "core/element.h"
#include "media/rect.h"
#include "widgets/edit_box.h"

class CImageButton;
class CKVEvent;
class CTimedMessage;

class CChatEntryPanel : public CEditBox {
 public:
  static constexpr int kMaxPlayers = 16;
  static constexpr int kMaxLength = 256;
  static constexpr const char* kFont = "gfx\\fonts\\garamond18bold.bmp";
  static constexpr const char* kToggleFont = "gfx\\fonts\\garamond14bold.bmp";

  // The edit box from (x, y) to the right edge of the screen, focused; above it one toggle
  // per player of the session whose country exists, stacked upward.
  CChatEntryPanel(int x, int y);
  ~CChatEntryPanel() override;

  // A toggle that takes the event writes its state into its player's recipient flag
  // (answer 3); otherwise the edit box handles the event.
  int HandleEvent(CKVEvent* event) override;
  // The darkened area, the toggles, the edit box.
  int Draw(int parameter) override;

  // The toggle of the player at the table index; null where none was made.
  CImageButton* Toggle(int index) const;
  const CRect& DarkArea() const { return dark_; }

 private:
  std::array<std::unique_ptr<CImageButton>, kMaxPlayers> toggles_;
  CRect dark_;
};

class CChatLog : public CElement {
 public:
  static constexpr int kLineSeconds = 6;
  static constexpr int kX = 8;
  static constexpr const char* kFont = "gfx\\fonts\\garamond18bold.bmp";

  CChatLog();
  ~CChatLog() override;

  // A chat line appends a line; the animation tick removes the lines whose time is up.
  // Always 0, so the event goes on.
  int HandleEvent(CKVEvent* event) override;
  // The lines, oldest first, from two line heights below the top of the screen.
  int Draw(int parameter) override;

  int LineCount() const { return static_cast<int>(lines_.size()); }
  const std::string& LineText(int i) const { return lines_.at(static_cast<std::size_t>(i)).text; }

 private:
  struct ChatLine {
    std::string text;
    std::unique_ptr<CTimedMessage> timer;
  };
  void AddLine(const CKVEvent& event);

  std::deque<ChatLine> lines_;
};
