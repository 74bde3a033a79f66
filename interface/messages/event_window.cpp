/*
 * Shows a game event in a window: a header and introduction at first, then, after a click on the
 * scroll button, the body text in pages. The constructor paints the closed look into image_, wraps
 * the body once into body_ and makes the buttons; DrawPage repaints the image when the scroll
 * opens or a page turns. scrollClosed_, page_ and lastPage_ steer both event handling and drawing.
 * The buttons live in two coordinate systems: PlaceButtons(true) sets screen positions for events
 * and PlaceButtons(false) image positions for drawing, so Draw switches back before it ends.
 */
#include "interface/messages/event_window.h"

#include <algorithm>

#include "core/event.h"
#include "core/text_database.h"
#include "interface/map_view/view_state.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "widgets/desktop.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "widgets/text_label.h"
#include "world/map/map_tables.h"

namespace {

constexpr const char* kBackground = "gfx\\interface\\bgbox_event.bmp";
constexpr const char* kScrollOpen = "gfx\\interface\\scroll_open.bmp";
constexpr const char* kPageBox = "gfx\\interface\\box_pagenumber.bmp";
constexpr const char* kNextPage = "gfx\\interface\\btn_eventpage_right.bmp";
constexpr const char* kPreviousPage = "gfx\\interface\\btn_eventpage_left.bmp";
constexpr const char* kScroll = "gfx\\interface\\btn_scroll.bmp";
constexpr const char* kHeaderFont = "gfx\\fonts\\garamond24bold.bmp";
constexpr const char* kTextFont = "gfx\\fonts\\garamond14.bmp";
constexpr const char* kButtonFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr int kEnter = 13;
constexpr int kIntroWidth = 200;
constexpr int kIntroY = 68;
constexpr int kBodyWidth = 161;
constexpr int kBodyHeight = 189;
constexpr int kBodyX = 80;
constexpr int kBodyY = 68;
constexpr int kPageY = 86;
constexpr int kButtonRowY = 229;
constexpr int kNextX = 204;
constexpr int kPreviousX = 142;
constexpr int kPageBoxX = 172;
constexpr int kScrollX = 42;
constexpr int kScrollY = 123;
constexpr int kCloseWithGotoX = 190;
constexpr int kGotoRight = 170;
constexpr int kCommandY = 294;
// Until the background's size is known (it is missing in a damaged data folder).
constexpr int kFallbackWidth = 360;
constexpr int kFallbackHeight = 320;

std::uint16_t HeaderColour() { return CGraphics::MakeColour(246, 237, 153); }

int LineHeight(const CFont* font) { return font != nullptr ? font->GlyphHeight() : 14; }

// The image must not be null, since the clip rectangle is taken from its size.
void DrawPictureInto(CPicture& picture, CSurface* image, int x, int y) {
  picture.SetTarget(image);
  picture.SetClipRect(0, 0, image->Width(), image->Height());
  picture.SetPosition(x, y);
  picture.Draw(0);
}

// The lines of a text word-wrapped to the width in the list's way.
std::unique_ptr<CScrollList> WrappedList(const std::string& text, int width, int height) {
  auto list = std::make_unique<CScrollList>(width, height, 0);
  // Set before AddText so that the text is laid out in this font.
  list->font = FindFont(kTextFont);
  list->AddText(text.c_str());
  return list;
}

std::vector<std::string> LinesOf(const CScrollList& list) {
  std::vector<std::string> lines;
  for (Drawable* item : list) {
    // Items of the list that aren't text labels are skipped.
    if (const auto* label = dynamic_cast<const CTextLabel*>(item)) lines.emplace_back(label->FullText());
  }
  return lines;
}

int WidthOr(const CPicture& picture, int fallback) {
  const int w = picture.GetWidth();
  // A picture that failed to load has no usable width, and the window still needs one.
  return w > 0 ? w : fallback;
}

int HeightOr(const CPicture& picture, int fallback) {
  const int h = picture.GetHeight();
  return h > 0 ? h : fallback;
}

}  // namespace

CEventWindow::CEventWindow(const std::string& header, const std::string& intro,
                           const std::string& body, int location)
    : header_(header), location_(location) {
  background_ = std::make_unique<CPicture>(kBackground);
  scrollOpen_ = std::make_unique<CPicture>(kScrollOpen);
  pageBox_ = std::make_unique<CPicture>(kPageBox);
  const int width = WidthOr(*background_, kFallbackWidth);
  const int height = HeightOr(*background_, kFallbackHeight);
  Init(nullptr, width, height, 8);
  // The window's image is the background's size, whatever the tiles round it to.
  image_ = std::make_unique<CSurface>(width, height, 16, kStorageMemory);
  // Gives the surface a defined content where the background doesn't cover it.
  image_->Fill(CGraphics::MakeColour(0, 0, 0));
  DrawPictureInto(*background_, image_.get(), 0, 0);
  if (CFont* font = FindFont(kHeaderFont))
    font->DrawCentredShadow(header_.c_str(), kCentreX, kClosedHeaderY, image_.get(), HeaderColour());

  // The introduction, centred line by line under the header.
  if (CFont* font = FindFont(kTextFont)) {
    // The list serves only to break the lines and is dropped afterwards. The introduction isn't
    // kept in a member, so the closed look can't be painted again later.
    const std::unique_ptr<CScrollList> introLines = WrappedList(intro, kIntroWidth, height);
    int y = kIntroY;
    for (const std::string& line : LinesOf(*introLines)) {
      font->DrawCentredShadow(line.c_str(), kCentreX, y, image_.get(), 0xFFFF);
      y += LineHeight(font);
    }
  }

  body_ = WrappedList(body, kBodyWidth, kBodyHeight);
  body_->SetSurface(image_.get());
  body_->SetPosition(kBodyX, kBodyY);
  // Counts from 0. Taking 1 off first keeps an exactly full page from adding an empty one: if a
  // page held 10 lines, 10 lines would give 0 and 11 would give 1. The max keeps an empty body at
  // page 0.
  lastPage_ = std::max(0, (body_->Count() - 1) / kLinesPerPage);

  next_ = std::make_unique<CImageButton>(kNextPage, 0, static_cast<std::int8_t>(-1));
  previous_ = std::make_unique<CImageButton>(kPreviousPage, 0, static_cast<std::int8_t>(-1));
  scroll_ = std::make_unique<CImageButton>(kScroll, 0, static_cast<std::int8_t>(-1));
  CFont* buttonFont = FindFont(kButtonFont);
  close_ = std::make_unique<CTextButton>(GetText("EVENTWINDOW_CLOSE"), buttonFont, 0);
  close_->SetShortcut(kEnter);
  // Exists only for an event with a place; the other methods test goto_ for null rather than look
  // at location_ again.
  if (location_ > 0) goto_ = std::make_unique<CTextButton>(GetText("EVENTWINDOW_GOTO"), buttonFont, 0);
  // The casts bring the text buttons to the common base type so that one loop can set up all five;
  // a missing goto button stays null and is skipped.
  for (CImageButton* button : {next_.get(), previous_.get(), scroll_.get(),
                               static_cast<CImageButton*>(close_.get()),
                               static_cast<CImageButton*>(goto_.get())}) {
    if (button == nullptr) continue;
    button->SetTarget(image_.get());
    button->SetClipRect(0, 0, image_->Width(), image_->Height());
  }
  PlaceButtons(true);
  // Comes last, so the window layer gets a window whose image and buttons are complete.
  if (g_Desktop != nullptr) g_Desktop->AddWindow(this);
}

// Leaves the window layer.
CEventWindow::~CEventWindow() {
  if (g_Desktop != nullptr) g_Desktop->RemoveWindow(this);
}

std::vector<std::string> CEventWindow::BodyLines() const { return LinesOf(*body_); }

void CEventWindow::PlaceButtons(bool onScreen) {
  // With the window at (100, 50), the next button goes to (304, 279) for events and to (204, 229)
  // for drawing.
  const int dx = onScreen ? X() : 0;
  const int dy = onScreen ? Y() : 0;
  next_->SetPosition(kNextX + dx, kButtonRowY + dy);
  previous_->SetPosition(kPreviousX + dx, kButtonRowY + dy);
  scroll_->SetPosition(kScrollX + dx, kScrollY + dy);
  if (goto_ != nullptr) {
    close_->SetPosition(kCloseWithGotoX + dx, kCommandY + dy);
    // Aligned by its right edge, so a longer caption grows to the left: at width 60 it starts at
    // 110, and the gap of 20 pixels to the close button stays.
    goto_->SetPosition(kGotoRight - goto_->GetWidth() + dx, kCommandY + dy);
  } else {
    // Without a goto button the close button is centred alone.
    close_->SetPosition(kCentreX - close_->GetWidth() / 2 + dx, kCommandY + dy);
  }
}

void CEventWindow::DrawPage() {
  CSurface* image = image_.get();
  // Painting the background again wipes the introduction, the header at its closed height and the
  // previous page's lines and number.
  DrawPictureInto(*background_, image, 0, 0);
  DrawPictureInto(*scrollOpen_, image, 0, 0);
  if (CFont* font = FindFont(kHeaderFont))
    font->DrawCentredShadow(header_.c_str(), kCentreX, kOpenHeaderY, image, HeaderColour());
  CFont* font = FindFont(kTextFont);
  // The background and the header are already painted by now; only the body stays out.
  if (font == nullptr) return;
  const std::vector<std::string> lines = BodyLines();
  const std::size_t first = static_cast<std::size_t>(page_) * kLinesPerPage;
  int y = kPageY;
  // The last page may be shorter, so the loop also stops at the end of the text.
  for (std::size_t i = first; i < lines.size() && i < first + kLinesPerPage; ++i) {
    font->DrawCentred(lines[i].c_str(), kCentreX, y, image, 0);
    y += LineHeight(font);
  }
}

int CEventWindow::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  // The window's position is read afresh for each event, so the buttons follow a window that has
  // moved.
  PlaceButtons(true);
  // Only a real click on close gives 1; another non-zero answer, which also ends the handling, is
  // passed on unchanged.
  if (const int answer = close_->HandleEvent(event)) return close_->WasClicked() ? 1 : answer;
  if (goto_ != nullptr) {
    if (const int answer = goto_->HandleEvent(event)) {
      if (!goto_->WasClicked()) return answer;
      const CPoint centre = GetProvinceCenter(location_);
      // SetViewCenter clamps, so a place near the map's edge may not end up in the middle of the
      // view.
      SetViewCenter(centre.x, centre.y);
      RequestMapRedraw();
      // Differs from the 1 for closing: going to the place is no request to close the window.
      return 3;
    }
  }
  if (scrollClosed_ || lastPage_ == 0) {
    if (const int answer = scroll_->HandleEvent(event)) {
      if (scroll_->WasClicked()) {
        // One way only: no method here closes the scroll again.
        scrollClosed_ = false;
        DrawPage();
      }
      return answer;
    }
  } else {
    if (const int answer = next_->HandleEvent(event)) {
      if (next_->WasClicked()) {
        // Clamped, so a click on the last page just paints that page again; the previous button
        // does the same at page 0.
        page_ = std::min(page_ + 1, lastPage_);
        DrawPage();
      }
      return answer;
    }
    if (const int answer = previous_->HandleEvent(event)) {
      if (previous_->WasClicked()) {
        page_ = std::max(page_ - 1, 0);
        DrawPage();
      }
      return answer;
    }
  }
  // Reached only when no button offered the event has answered it.
  return CFramedWindow::HandleEvent(event);
}

int CEventWindow::Draw(int parameter) {
  if (image_ == nullptr) return 0;
  PlaceButtons(false);
  if (scrollClosed_) {
    scroll_->Draw(parameter);
  } else if (lastPage_ > 0) {
    next_->Draw(parameter);
    previous_->Draw(parameter);
    DrawPictureInto(*pageBox_, image_.get(), kPageBoxX, kButtonRowY);
    // The page as "n/m" in the box.
    if (CFont* font = FindFont(kTextFont)) {
      // Pages count from 0 inside and from 1 on the screen: page_ 0 with lastPage_ 2 reads "1/3".
      const std::string number = std::to_string(page_ + 1) + "/" + std::to_string(lastPage_ + 1);
      const int boxW = pageBox_->GetWidth();
      const int boxH = pageBox_->GetHeight();
      font->DrawCentred(number.c_str(), kPageBoxX + boxW / 2,
                        kButtonRowY + (boxH - LineHeight(font)) / 2, image_.get(), 0);
    }
  }
  close_->Draw(parameter);
  if (goto_ != nullptr) goto_->Draw(parameter);
  PlaceButtons(true);
  return CFramedWindow::Draw(parameter);
}
