// The event window: a message of an event type shown as a parchment with a header, a
// short introduction and a rolled-up scroll; opened, the scroll shows the body ten lines a
// page, turned by two page buttons. Close, and Goto when the event has a place.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "widgets/framed_window.h"

class CImageButton;
class CPicture;
class CScrollList;
class CTextButton;

class CEventWindow : public CFramedWindow {
 public:
  static constexpr int kLinesPerPage = 10;
  static constexpr int kCentreX = 180;
  static constexpr int kClosedHeaderY = 24;
  static constexpr int kOpenHeaderY = 22;

  // Joins the desktop's window layer at the next cascade position; a location above 0 is
  // the province of the Goto button.
  CEventWindow(const std::string& header, const std::string& intro, const std::string& body,
               int location);
  ~CEventWindow() override;

  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  bool ScrollClosed() const { return scrollClosed_; }
  int Page() const { return page_; }
  int LastPage() const { return lastPage_; }
  int Location() const { return location_; }
  // The body's wrapped lines.
  std::vector<std::string> BodyLines() const;
  CImageButton& NextButton() { return *next_; }
  CImageButton& PreviousButton() { return *previous_; }
  CImageButton& ScrollButton() { return *scroll_; }
  CTextButton& CloseButton() { return *close_; }
  // Null without a location.
  CTextButton* GotoButton() { return goto_.get(); }

 private:
  // The background, the open scroll, the header and the current page into the image.
  void DrawPage();
  // The buttons at their window places (inside) or at those plus the window's position.
  void PlaceButtons(bool onScreen);

  std::unique_ptr<CImageButton> next_;
  std::unique_ptr<CImageButton> previous_;
  std::unique_ptr<CImageButton> scroll_;
  std::unique_ptr<CTextButton> close_;
  std::unique_ptr<CTextButton> goto_;
  std::unique_ptr<CPicture> background_;
  std::unique_ptr<CPicture> scrollOpen_;
  std::unique_ptr<CPicture> pageBox_;
  std::unique_ptr<CScrollList> body_;
  std::string header_;
  bool scrollClosed_ = true;
  int page_ = 0;
  int lastPage_ = 0;
  int location_ = 0;
};
