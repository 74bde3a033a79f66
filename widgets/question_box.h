// A text window that asks a question from the text database with two buttons and answers
// with an event of type 195 (first button) or 196 (second) carrying its value.
#pragma once
#include <memory>
#include <string>

#include "core/object_id.h"
#include "widgets/text_window.h"

class CImageButton;
class CTextButton;

// The answer events; their type numbers have no names.
inline constexpr int kFirstButtonAnswerEvent = 195;
inline constexpr int kSecondButtonAnswerEvent = 196;

// The drawing shared with the two-button boxes of the message system: the window, then both
// buttons into its image a quarter of its width either side of the middle, 16 above its
// bottom, and back to the same places on the screen. Answers 0.
int DrawTwoButtonWindow(CFramedWindow& window, CImageButton& first, CImageButton& second,
                        int parameter);

class CQuestionBox : public CTextWindow {
 public:
  static constexpr std::size_t kMaxQuestionLength = 2047;
  static constexpr const char* kButtonFont = "gfx\\fonts\\garamond14bold.bmp";

  // Owned by the local player's country, whose id gets the answer; the key is the prefix of
  // the texts "<key>_HEADER", "<key>_1" .. "<key>_6", "<key>_BTN1" and "<key>_BTN2".
  CQuestionBox(const char* key, int value);
  ~CQuestionBox() override;

  // A click on either button posts its answer and answers 1.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  CTextButton* FirstButton() const { return first_.get(); }
  CTextButton* SecondButton() const { return second_.get(); }
  const CObjectId& AnswerReceiver() const { return receiver_; }
  int Value() const { return value_; }
  const std::string& Key() const { return key_; }

  // Header ";" text 1, then texts 2 to 6 each behind a ';' up to the first empty one; at
  // most 2,047 characters.
  static std::string JoinQuestion(const char* key);

 private:
  void Build();
  void PostAnswer(int type);

  std::unique_ptr<CTextButton> first_;
  std::unique_ptr<CTextButton> second_;
  std::string key_;
  CObjectId receiver_;
  int value_;
};
