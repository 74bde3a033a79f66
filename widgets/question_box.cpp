/*
 * Asks the player a question in a text window and reports which of two buttons was clicked. The
 * constructor stores the key, the receiver and the value, then Build joins the question's texts,
 * composes the window and places the buttons inside it. Events go to the first button, then the
 * second, then the window; a click posts an event that carries the stored value to the player's
 * country.
 */
#include "widgets/question_box.h"

#include <cstdio>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/text_database.h"
#include "media/font.h"
#include "media/image.h"
#include "widgets/text_button.h"
#include "widgets/widget_services.h"

namespace {

std::string KeyText(const std::string& prefix, const char* suffix) {
  return GetText((prefix + suffix).c_str());
}

// Places the button inside the window's image, draws it there and moves it to the same place
// on the screen.
void DrawIntoWindow(CFramedWindow& window, CImageButton& button, int x, int y, int parameter) {
  CSurface* image = window.Image();
  button.SetTarget(image);
  button.SetClipRect(0, 0, image->Width(), image->Height());
  button.SetPosition(x, y);
  button.Draw(parameter);
  // The window's image counts from its own corner, while mouse events use screen positions, so the
  // button must not keep the place it was drawn at.
  button.SetPosition(window.X() + x, window.Y() + y);
}

}  // namespace

int DrawTwoButtonWindow(CFramedWindow& window, CImageButton& first, CImageButton& second,
                        int parameter) {
  // The qualified name calls the base drawing directly; a virtual call would come back here
  // through CQuestionBox::Draw without end.
  window.CFramedWindow::Draw(parameter);
  if (window.Image() == nullptr) return 0;
  const int w = window.Width();
  const int h = window.Height();
  // In a window 400 wide a button 100 wide stands at 200 - 100 - 50 = 50, and an equal second one
  // at 200 + 100 - 50 = 250. Both rows use the first button's height, so their tops line up.
  DrawIntoWindow(window, first, w / 2 - w / 4 - first.GetWidth() / 2, h - first.GetHeight() - 16,
                 parameter);
  DrawIntoWindow(window, second, w / 2 + w / 4 - second.GetWidth() / 2, h - first.GetHeight() - 16,
                 parameter);
  return 0;
}

CQuestionBox::CQuestionBox(const char* key, int value)
    : CTextWindow(widget_services::PlayerCountryId()),
      key_(key != nullptr ? key : ""),
      receiver_(kIdKindCountry, widget_services::PlayerCountryId()),
      value_(value) {
  Build();
}

CQuestionBox::~CQuestionBox() = default;

std::string CQuestionBox::JoinQuestion(const char* key) {
  const std::string prefix = key != nullptr ? key : "";
  std::string question = KeyText(prefix, "_HEADER") + ";" + KeyText(prefix, "_1");
  for (const char* suffix : {"_2", "_3", "_4", "_5", "_6"}) {
    const std::string more = KeyText(prefix, suffix);
    // A gap ends the question: with "_3" empty, "_4" is not looked up even if it has a text.
    if (more.empty()) break;
    question += ";" + more;
  }
  if (question.size() > kMaxQuestionLength) question.resize(kMaxQuestionLength);
  return question;
}

void CQuestionBox::Build() {
  SetText(JoinQuestion(key_.c_str()).c_str());
  // Comes before the buttons because their places and target are read from the window's size and
  // image.
  Rebuild();
  CFont* font = FindFont(kButtonFont);
  first_ = std::make_unique<CTextButton>(KeyText(key_, "_BTN1").c_str(), font, 0);
  first_->SetShortcut(13);
  first_->SetTarget(Image());
  first_->SetPosition(X() + Width() / 2 - Width() / 4 - first_->GetWidth() / 2,
                      Y() + Height() - first_->GetHeight() - 16);
  second_ = std::make_unique<CTextButton>(KeyText(key_, "_BTN2").c_str(), font, 0);
  second_->SetShortcut(-1);
  second_->SetTarget(Image());
  second_->SetPosition(X() + Width() / 2 + Width() / 4 - second_->GetWidth() / 2,
                       Y() + Height() - first_->GetHeight() - 16);
}

void CQuestionBox::PostAnswer(int type) {
  auto* answer = new CKVEvent_Type195(type, receiver_);
  answer->Set(CKVEvent_Type195::kValue, value_);
  PostEvent(answer);
}

int CQuestionBox::HandleEvent(CKVEvent* event) {
  const int first = first_->HandleEvent(event);
  if (first != 0) {
    // An answer without a click, such as one to a press, is passed on and posts nothing.
    if (!first_->WasClicked()) return first;
    PostAnswer(kFirstButtonAnswerEvent);
    return 1;
  }
  const int second = second_->HandleEvent(event);
  if (second == 0) return CFramedWindow::HandleEvent(event);
  if (!second_->WasClicked()) return second;
  PostAnswer(kSecondButtonAnswerEvent);
  return 1;
}

int CQuestionBox::Draw(int parameter) {
  return DrawTwoButtonWindow(*this, *first_, *second_, parameter);
}
