// The single-line text input: focus on a click, a blinking caret, insertion and deletion
// at the caret, sideways scrolling that keeps the caret visible, optional digit-only and
// file-name filters, and an entered flag raised by Enter.
#pragma once
#include <cstdint>
#include <vector>

#include "core/element.h"
#include "widgets/drawable.h"

class CFont;
class CKVEvent;
class CSurface;

class CEditBox : public CElement, public CInputHandler {
 public:
  // Animation ticks between two toggles of the caret.
  static constexpr int kBlinkTicks = 10;

  // The initial text (null for none) is cut to the maximum length.
  CEditBox(int x, int y, int width, int maxLength, CFont* font, CSurface* target,
           const char* initialText);
  ~CEditBox() override;

  // Releases take or drop the focus (answer 3); keys edit while focused (answer 3);
  // animation ticks blink the caret.
  int HandleEvent(CKVEvent* event) override;
  int HandleInput(CKVEvent* event) override { return HandleEvent(event); }
  int Draw(int parameter) override;

  // One key event: the editing keys act whatever their origin; a character is inserted
  // only when it arrived as typed text.
  void HandleKey(int code, bool typed);

  void SetPosition(int x, int y);
  // Empties the text; caret and first shown character 0; entered off.
  void Clear();
  // Replaces the text (cut to the maximum length); the caret stays, within the new text.
  void SetText(const char* text);
  // "%" and three digits (blue, green, red); any other length changes nothing.
  void SetColourCode(const char* code);
  void SetColour(std::uint16_t colour) { colour_ = colour; }

  const char* Text() const { return buffer_.data(); }
  int TextLength() const;
  int MaxLength() const { return maxLength_; }
  int Caret() const { return caret_; }
  int FirstShown() const { return firstShown_; }
  bool IsCaretVisible() const { return caretVisible_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int Width() const { return width_; }
  std::uint16_t Colour() const { return colour_; }
  CSurface* Target() const { return target_; }
  void SetTarget(CSurface* target) { target_ = target; }

  // Owners read and set these directly.
  bool focused = true;
  bool entered = false;
  bool digitsOnly = false;
  bool fileNameCharacters = false;
  bool shadow = false;

 private:
  int CharWidth(unsigned char c) const;
  // Whether the characters from the first shown one up to the caret fit the width (each
  // counted one pixel wider than its glyph).
  bool CaretFits() const;
  void ShowCaret();
  void DeleteAtCaret();
  bool Accepts(unsigned char c) const;

  CSurface* target_;
  CFont* font_;
  std::vector<char> buffer_;
  int maxLength_;
  int x_;
  int y_;
  int width_;
  int right_;
  int bottom_;
  int caret_ = 0;
  int firstShown_ = 0;
  int blinkCounter_ = 0;
  bool caretVisible_ = true;
  std::uint16_t colour_ = 0;
};
