/*
 * A notice whose text is painted once into the window image, while its OK button is painted again
 * on each Draw. Build picks a layout, which calls Init and so creates the image, then makes the
 * button and timer, joins the desktop and pauses. The destructor undoes the last two steps, which
 * keeps the pause count balanced. HandleEvent answers 1 when the box should go.
 */
#include "widgets/message_box.h"

#include "core/draw_list.h"
#include "core/text_database.h"
#include "media/font.h"
#include "media/image.h"
#include "widgets/desktop.h"
#include "widgets/text_button.h"
#include "widgets/text_view.h"
#include "widgets/timed_message.h"

CMessageBox::CMessageBox(const char* text, int lifetime) : CFramedWindow() {
  Build(nullptr, text, lifetime, false);
}

CMessageBox::CMessageBox(const char* header, const char* text, int lifetime) : CFramedWindow() {
  Build(header, text, lifetime, true);
}

CMessageBox::~CMessageBox() {
  timer_.reset();
  ok_.reset();
  if (g_Desktop != nullptr) g_Desktop->RemoveWindow(this);
  UnpauseForMessageBox();
}

void CMessageBox::Build(const char* header, const char* text, int lifetime, bool hasHeader) {
  if (text == nullptr) text = "";
  header_ = header != nullptr ? header : "";
  text_ = text;
  CFont* font = FindFont(kTextFont);
  const int lines = font != nullptr ? font->CountLines(text, kTextWidth) : 0;
  // A box built with a header argument takes the text view even if that header is null. Otherwise
  // a line count of 0, which a missing font also gives, selects the one-line layout.
  if (hasHeader || lines != 0) {
    LayOutTextView(header, text, lines);
  } else {
    LayOutOneLine(text);
  }
  ok_ = std::make_unique<CTextButton>(GetText("OK"), FindFont(kButtonFont), 0);
  ok_->SetShortcut(13);
  ok_->SetTarget(Image());
  timer_ = std::make_unique<CTimedMessage>(lifetime, nullptr);
  if (g_Desktop != nullptr) g_Desktop->AddWindow(this);
  PauseForMessageBox();
}

void CMessageBox::LayOutTextView(const char* header, const char* text, int lines) {
  CFont* font = FindFont(kTextFont);
  const int lineHeight = font != nullptr ? font->GlyphHeight() : 0;
  // Three lines of a font 14 high ask for (3 + 1) * 14 + 80 = 136 rows, before Init rounds to the
  // tiles.
  Init(nullptr, kWideWidth, (lines + 1) * lineHeight + 80, 16);
  CTextView view(16, 0, kTextWidth, lines + 2, header != nullptr ? header : "", font, font, nullptr,
                 nullptr);
  // The view lives only for this call, so the draw list must not keep a pointer to it; what
  // remains is its drawing in the image.
  if (g_DrawList != nullptr) g_DrawList->RemoveAll(&view);
  view.AddText(text, "%777", false);
  view.centredLines = true;
  view.titleCentred = true;
  view.centreOnTarget = true;
  view.SetSurface(Image());
  view.Draw(0);
}

void CMessageBox::LayOutOneLine(const char* text) {
  CFont* font = FindFont(kTextFont);
  const int textWidth = font != nullptr ? font->GetTextWidth(text) : 0;
  Init(nullptr, textWidth + 64, 64, 16);
  if (font != nullptr) font->DrawCentred(text, Width() / 2, 16, Image(), 0xFFFF);
}

int CMessageBox::HandleEvent(CKVEvent* event) {
  if (ok_ != nullptr) {
    ok_->HandleEvent(event);
    if (ok_->WasClicked()) return 1;
  }
  if (timer_ != nullptr && timer_->HandleEvent(event) == 1) return 1;
  return CFramedWindow::HandleEvent(event);
}

int CMessageBox::Draw(int parameter) {
  if (ok_ != nullptr && Image() != nullptr) {
    const int bx = Width() / 2 - ok_->GetWidth() / 2;
    const int by = Height() - ok_->GetHeight() - 8;
    ok_->SetTarget(Image());
    ok_->SetClipRect(0, 0, Image()->Width(), Image()->Height());
    ok_->SetPosition(bx, by);
    ok_->Draw(parameter);
    // The button is drawn at image coordinates but hit-tested against screen positions, so it is
    // moved back by the window's corner: 132 in a window at x 200 becomes 332. Repeating this on
    // each Draw makes it follow a dragged window.
    ok_->SetPosition(X() + bx, Y() + by);
  }
  return CFramedWindow::Draw(parameter);
}
