/*
 * Shows numbered hints in a framed window and remembers where the player got to. ShowNext and
 * ShowPrevious work out a number from the stored position and lastForward_, store the new position
 * and let ShowHint rebuild the text. The position lives in the settings record when there is one;
 * the destructor adds the check box state and saves. The buttons serve two coordinate systems:
 * Draw places them within the window's image, HandleEvent at the window's place on screen.
 */
#include "interface/dialogs/hint_window.h"

#include <cstdio>
#include <string>

#include "core/game_settings.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "core/string_map.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "widgets/desktop.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"

namespace {

constexpr const char* kBoldFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr const char* kPlainFont = "gfx\\fonts\\garamond14.bmp";
constexpr int kTextX = 18;
constexpr int kTextCentreY = 83;
constexpr int kButtonTop = 136;
constexpr int kCheckBoxTop = 162;

std::uint16_t Gold() { return CGraphics::MakeColour(246, 237, 153); }

// Centred on x at the top y.
void PlaceCentred(CImageButton& button, int x, int y) { button.SetPosition(x - button.GetWidth() / 2, y); }

}  // namespace

CHintWindow::CHintWindow() : CFramedWindow(nullptr, kWidth, kHeight, 16) {
  checkBox_ = std::make_unique<CImageButton>(kCheckBoxFile, 0, -1);
  // The box has to stay down between clicks, because the destructor reads IsDown as the setting.
  checkBox_->SetAutoRelease(false);
  close_ = std::make_unique<CTextButton>(GetText("HINT_BTN_CLOSE"), FindFont(kBoldFont), 0);
  next_ = std::make_unique<CTextButton>(GetText("HINT_BTN_NEXT"), FindFont(kPlainFont), 0);
  previous_ = std::make_unique<CTextButton>(GetText("HINT_BTN_PREVIOUS"), FindFont(kPlainFont), 0);
  // The casts give the braced list a single element type, without which the loop would not
  // compile.
  for (CImageButton* button : {checkBox_.get(), static_cast<CImageButton*>(close_.get()),
                               static_cast<CImageButton*>(next_.get()), static_cast<CImageButton*>(previous_.get())}) {
    button->SetTarget(Image());
  }
  if (g_GameSettings != nullptr && g_GameSettings->record.showHints != 0) checkBox_->SetDown();
  // Makes ShowNext take the stored number as it stands, without the correction for a change of
  // direction.
  lastForward_ = true;
  ShowNext();
  if (g_Desktop != nullptr) g_Desktop->AddWindow(this);
}

CHintWindow::~CHintWindow() {
  if (g_Desktop != nullptr) g_Desktop->RemoveWindow(this);
  if (g_GameSettings != nullptr) {
    g_GameSettings->record.showHints = checkBox_->IsDown() ? 1 : 0;
    g_GameSettings->Save();
  }
}

// Returns a reference, so assigning to the result changes the record itself. Without settings the
// position lasts only as long as this window.
int& CHintWindow::StoredNext() { return g_GameSettings != nullptr ? g_GameSettings->record.hintPage : ownNext_; }

bool CHintWindow::HintExists(int n) {
  char key[32];
  std::snprintf(key, sizeof key, "HINT_%d", n);
  const char* text = GetText(key);
  if (text == nullptr || *text == '\0') return false;
  // An unknown key can come back as this placeholder text rather than as null or empty, so it
  // counts as no hint.
  return CompareNoCase(text, "UNKNOWN STRING WANTED\n") != 0;
}

void CHintWindow::ShowHint(int n) {
  shown_ = n;
  text_ = std::make_unique<CScrollList>(264, 94, 0);
  text_->font = FindFont(kPlainFont);
  text_->defaultColour = Gold();
  text_->centred = true;
  if (n >= 1 && HintExists(n)) {
    char key[32];
    std::snprintf(key, sizeof key, "HINT_%d", n);
    text_->AddText(GetText(key));
  }
  text_->SetSurface(Image());
  // The text is centred on kTextCentreY, so its height must be known first: 40 high starts at 83 -
  // 20 = 63.
  text_->SetPosition(kTextX, kTextCentreY - text_->GetContentHeight() / 2);
}

void CHintWindow::ShowNext() {
  // The stored number is one step beyond the shown hint in the last direction. After going back to
  // 4 it is 3, so forward needs 3 + 2 = 5.
  int n = lastForward_ ? StoredNext() : StoredNext() + 2;
  // The first missing number ends the sequence and starts again at 1; ShowHint leaves the text
  // empty if that is missing too.
  if (!HintExists(n)) n = 1;
  StoredNext() = n + 1;
  lastForward_ = true;
  ShowHint(n);
}

void CHintWindow::ShowPrevious() {
  // The mirror image of ShowNext: after going forward to 5 the stored number is 6, and 6 - 2 = 4.
  // From hint 1 the result is 0, which wraps to kHighestHint and then steps down to a hint that
  // exists.
  int n = lastForward_ ? StoredNext() - 2 : StoredNext();
  if (n <= 0) n = kHighestHint;
  while (n > 1 && !HintExists(n)) --n;
  StoredNext() = n - 1;
  lastForward_ = false;
  ShowHint(n);
}

void CHintWindow::PlaceButtons(int x, int y) {
  PlaceCentred(*next_, x + 246, y + kButtonTop);
  PlaceCentred(*previous_, x + 54, y + kButtonTop);
  PlaceCentred(*close_, x + 150, y + kButtonTop);
  PlaceCentred(*checkBox_, x + 18, y + kCheckBoxTop);
}

int CHintWindow::HandleEvent(CKVEvent* event) {
  // Draw leaves the buttons at image coordinates, so they must be moved to screen coordinates
  // before the event is tested against them.
  PlaceButtons(x_, y_);
  for (CImageButton* button : {static_cast<CImageButton*>(next_.get()), static_cast<CImageButton*>(previous_.get()),
                               static_cast<CImageButton*>(close_.get())}) {
    button->SetOffset(0, 0);
    const int answer = button->HandleEvent(event);
    if (answer == 0) continue;
    if (!button->WasClicked()) return answer;
    // Answers 1 to ask for closing; the window does not delete itself here.
    if (button == close_.get()) return 1;
    if (button == next_.get()) {
      ShowNext();
    } else {
      ShowPrevious();
    }
    return answer;
  }
  checkBox_->SetOffset(0, 0);
  if (const int answer = checkBox_->HandleEvent(event)) return answer;
  return CFramedWindow::HandleEvent(event);
}

int CHintWindow::Draw(int parameter) {
  CSurface* image = Image();
  if (image != nullptr) {
    RenderFrame();
    // The origin is the image's corner here, and the label below relies on it when it reads the
    // check box's X.
    PlaceButtons(0, 0);
    for (CImageButton* button : {checkBox_.get(), static_cast<CImageButton*>(close_.get()),
                                 static_cast<CImageButton*>(next_.get()), static_cast<CImageButton*>(previous_.get())}) {
      button->SetOffset(0, 0);
      button->SetTarget(image);
      button->SetClipRect(0, 0, image->Width(), image->Height());
      button->Draw(parameter);
    }
    if (text_) {
      text_->SetSurface(image);
      text_->Draw(parameter);
    }
    if (CFont* bold = FindFont(kBoldFont)) {
      const std::string header = FormatText(GetText("HINT_HEADER"), {FormatArg::Int(shown_)});
      bold->DrawCentred(header.c_str(), kWidth / 2, 12, image, Gold());
    }
    if (CFont* plain = FindFont(kPlainFont))
      plain->DrawShadow(GetText("HINT_SHOWHINTS"), checkBox_->X() + 24, 164, image, Gold());
  }
  // Comes last, after the frame, buttons and text are in the image. Without an image it is the
  // only step.
  return CFramedWindow::Draw(parameter);
}
