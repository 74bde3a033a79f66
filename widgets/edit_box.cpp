/*
 * Edits one line of text held in a fixed, zero-filled buffer. HandleEvent turns a mouse release
 * into focus, a key into a HandleKey call and animation ticks into caret blinking. HandleKey moves
 * the caret, deletes or inserts, then adjusts firstShown_ so that the caret stays in view, and
 * Draw shows the characters from firstShown_ that fit the width. The code keeps firstShown_ <=
 * caret_ <= text length <= maxLength_, and every edit has to preserve that order.
 */
#include "widgets/edit_box.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/event.h"
#include "core/event_types.h"
#include "core/input.h"
#include "media/font.h"
#include "media/image.h"
#include "widgets/widget_input.h"

namespace {

constexpr int kBackspace = 8;
constexpr int kLineFeed = 10;
constexpr int kEnter = 13;
constexpr int kFirstCharacter = 32;
constexpr int kLastCharacter = 255;
constexpr int kPercent = 37;

// Checked before the typed flag is looked at, so these codes are dropped whatever their origin, a
// typed percent sign included.
bool IsIgnoredKey(int code) {
  switch (code) {
    case keycode::kUp:
    case keycode::kDown:
    case 5:
    case keycode::kEscape:
    case 18:
    case 27:
    case kPercent:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The buffer has four bytes more than the maximum length. Text fills at most maxLength_ of them,
// so a terminating zero always remains and Text() is a valid C string. A negative maximum counts
// as 0.
CEditBox::CEditBox(int x, int y, int width, int maxLength, CFont* font, CSurface* target,
                   const char* initialText)
    : target_(target),
      font_(font),
      buffer_(static_cast<std::size_t>(std::max(maxLength, 0)) + 4, '\0'),
      maxLength_(std::max(maxLength, 0)),
      x_(x),
      y_(y),
      width_(width),
      right_(x + width),
      bottom_(y + (font != nullptr ? font->GlyphHeight() : 0)) {
  SetText(initialText);
}

CEditBox::~CEditBox() = default;

int CEditBox::TextLength() const {
  // The search stops at maxLength_, so a full buffer yields exactly the maximum.
  const auto end = buffer_.begin() + maxLength_;
  return static_cast<int>(std::find(buffer_.begin(), end, '\0') - buffer_.begin());
}

void CEditBox::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
  right_ = x + width_;
  bottom_ = y + (font_ != nullptr ? font_->GlyphHeight() : 0);
}

void CEditBox::Clear() {
  std::fill(buffer_.begin(), buffer_.end(), '\0');
  caret_ = 0;
  firstShown_ = 0;
  entered = false;
}

void CEditBox::SetText(const char* text) {
  std::fill(buffer_.begin(), buffer_.end(), '\0');
  if (text != nullptr) {
    for (int i = 0; i < maxLength_ && text[i] != '\0'; ++i) {
      buffer_[static_cast<std::size_t>(i)] = text[i];
    }
  }
  // The caret never stands past the end of the text.
  caret_ = std::min(caret_, TextLength());
  firstShown_ = std::min(firstShown_, caret_);
}

void CEditBox::SetColourCode(const char* code) {
  if (code == nullptr || std::strlen(code) != 4) return;
  // The low four bits of a digit character are its value, which is scaled by 32: "%037" gives blue
  // 0, green 96 and red 224. The first character is not checked.
  const int blue = (code[1] & 15) * 32;
  const int green = (code[2] & 15) * 32;
  const int red = (code[3] & 15) * 32;
  colour_ = CGraphics::MakeColour(red, green, blue);
}

int CEditBox::CharWidth(unsigned char c) const {
  return font_ != nullptr ? font_->CharWidth(c) : 0;
}

bool CEditBox::CaretFits() const {
  int sum = 0;
  for (int i = firstShown_; i < caret_; ++i) {
    sum += CharWidth(static_cast<unsigned char>(buffer_[static_cast<std::size_t>(i)])) + 1;
  }
  return sum <= width_;
}

// Scrolls by whole characters. With width 20 and three 6-pixel characters before the caret the sum
// is 21, so one is scrolled off and the remaining 14 fit. The loop ends at the latest when
// firstShown_ reaches the caret.
void CEditBox::ShowCaret() {
  while (firstShown_ < caret_ && !CaretFits()) ++firstShown_;
}

void CEditBox::DeleteAtCaret() {
  const int length = TextLength();
  if (caret_ >= length) return;
  char* at = buffer_.data() + caret_;
  // The count includes the terminating zero: in "abc" with the caret at 1, two bytes move ("c" and
  // the zero), leaving "ac".
  std::memmove(at, at + 1, static_cast<std::size_t>(length - caret_));
}

bool CEditBox::Accepts(unsigned char c) const {
  if (c < kFirstCharacter || c > kLastCharacter || c == kPercent) return false;
  // strchr would also match a zero character, but codes below 32 have been turned away above.
  if (fileNameCharacters && std::strchr(",./:;\\", c) != nullptr) return false;
  if (digitsOnly && (c < '0' || c > '9')) return false;
  return true;
}

void CEditBox::HandleKey(int code, bool typed) {
  if (IsIgnoredKey(code)) return;
  const int length = TextLength();
  switch (code) {
    case keycode::kLeft:
      caret_ = std::max(caret_ - 1, 0);
      firstShown_ = std::min(firstShown_, caret_);
      return;
    case keycode::kRight:
      // Starting again from 0 lets ShowCaret find the smallest scroll that shows the caret, so
      // text scrolled off earlier can come back.
      firstShown_ = 0;
      if (caret_ < length) ++caret_;
      ShowCaret();
      return;
    case keycode::kDelete:
      DeleteAtCaret();
      return;
    case kBackspace:
      if (caret_ == 0) return;
      // Backspace is a step left followed by a delete at the new caret.
      --caret_;
      DeleteAtCaret();
      firstShown_ = std::min(firstShown_, caret_);
      return;
    case kLineFeed:
    case kEnter:
      // Any text may be entered, wherever the caret stands (also after Home).
      if (length > 0) entered = true;
      return;
    case keycode::kHome:
      caret_ = 0;
      firstShown_ = 0;
      return;
    case keycode::kEnd:
      caret_ = length;
      firstShown_ = 0;
      ShowCaret();
      return;
    default:
      break;
  }
  // Key codes (function keys, page keys, Ctrl combinations) share values with typed
  // characters; only typed text goes into the box.
  if (!typed || code < 0 || code > kLastCharacter) return;
  const auto c = static_cast<unsigned char>(code);
  if (!Accepts(c)) return;
  if (length >= maxLength_ || caret_ >= maxLength_) return;
  char* at = buffer_.data() + caret_;
  // Opens a gap of one byte. The terminator is not moved, but the bytes past the text are kept
  // zero, so the longer text still ends properly.
  std::memmove(at + 1, at, static_cast<std::size_t>(length - caret_));
  *at = static_cast<char>(c);
  ++caret_;
  ShowCaret();
}

int CEditBox::HandleEvent(CKVEvent* event) {
  if (event == nullptr || buffer_.empty()) return 0;
  switch (event->GetType()) {
    case _CKVEVT_MOUSELBUP_: {
      const int ex = widget_input::EventX(*event);
      const int ey = widget_input::EventY(*event);
      focused = x_ < ex && ex < right_ && y_ < ey && ey < bottom_;
      // Restarting the count gives a newly focused box a full blink period with its caret showing.
      blinkCounter_ = 0;
      caretVisible_ = focused;
      return 3;
    }
    case _CKVEVT_KEYUP_:
      if (!focused) return 0;
      HandleKey(widget_input::EventKey(*event), widget_input::IsTypedCharacter(*event));
      return 3;
    case _CKVEVT_TICK_ANIMATIONS_:
      if (focused && ++blinkCounter_ >= kBlinkTicks) {
        caretVisible_ = !caretVisible_;
        blinkCounter_ = 0;
      }
      // Ticks are answered with 0 so that other elements receive them as well.
      return 0;
    default:
      return 0;
  }
}

int CEditBox::Draw(int /*parameter*/) {
  if (font_ == nullptr || target_ == nullptr) return 0;
  const int length = TextLength();
  std::string shown;
  int sum = 0;
  int caretX = 0;
  for (int i = firstShown_; i < length; ++i) {
    const char c = buffer_[static_cast<std::size_t>(i)];
    const int w = CharWidth(static_cast<unsigned char>(c));
    // A character that would reach the width exactly is left out: at width 20, 5-pixel characters
    // stop after three. CaretFits counts an extra pixel for each character, so once it holds,
    // those before the caret stay below this limit.
    if (sum + w >= width_) break;
    if (i < caret_) caretX += w;
    sum += w;
    shown.push_back(c);
  }
  if (shadow) {
    font_->DrawShadow(shown.c_str(), x_, y_, target_, colour_);
  } else {
    font_->Draw(shown.c_str(), x_, y_, target_, colour_);
  }
  if (!focused || !caretVisible_) return 0;
  if (target_->BitsPerPixel() != 16 || target_->Lock() == nullptr) {
    target_->Unlock();
    return 0;
  }
  // Two white columns, clipped to the target. With y 100 and a glyph height of 16, bottom_ is 116
  // and the caret covers rows 100 to 113.
  for (int row = std::max(y_, 0); row <= bottom_ - 3 && row < target_->Height(); ++row) {
    auto* pixels = reinterpret_cast<std::uint16_t*>(target_->Row(row));
    for (int px = x_ + caretX; px < x_ + caretX + 2; ++px) {
      if (px >= 0 && px < target_->Width()) pixels[px] = 0xFFFF;
    }
  }
  target_->Unlock();
  return 0;
}
