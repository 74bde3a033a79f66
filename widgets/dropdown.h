// The front end's drop-down selection box: a closed bar showing the selected entry with an
// arrow button, opening into a scroll list of upper-cased entries.
#pragma once
#include <memory>
#include <string>

#include "core/element.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"

class CFont;
class CKVEvent;
class CTextLabel;

class CDropdown : public CElement {
 public:
  static constexpr int kListWidth = 110;
  static constexpr int kListHeight = 85;
  static constexpr int kHiddenPosition = -1000;

  // Closed, no selection.
  CDropdown();
  ~CDropdown() override;
  CDropdown(const CDropdown&) = delete;
  CDropdown& operator=(const CDropdown&) = delete;

  // While open every mouse event is taken; one outside the open background closes it.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  // Places the parts of the current state; the others go off screen.
  void SetPosition(int x, int y);
  // A grey entry that cannot be chosen, unless one with the text exists.
  void AddTextEntry(const char* text);
  // A selectable entry unless one with the text exists; the first becomes the selection,
  // each new one the list's current item.
  void AddEntry(const char* text, int value);

  // The selectable entry that shows the text (upper-cased, without regard to case) becomes
  // the selection; false, changing nothing, when there is none.
  bool SelectEntry(const char* text);
  // The text as the entries show it.
  static std::string ShownForm(const char* text);

  // -1 without a selection.
  int GetSelectedValue() const;
  // The selected entry's shown text; null without a selection.
  const char* GetSelectedText() const;

  bool IsClosed() const { return closed_; }
  void Open();
  void Close();
  CScrollList& Entries() { return *entries_; }
  CTextLabel* Selected() const { return selected_; }
  CPicture& OpenBackground() { return *openBackground_; }
  CImageButton& ClosedButton() { return *closedButton_; }
  CImageButton& OpenButton() { return *openButton_; }

 private:
  // Whether an entry's shown text equals the upper-cased text, without regard to case.
  bool HasEntry(const char* upperText) const;

  std::unique_ptr<CScrollList> entries_;
  CTextLabel* selected_ = nullptr;
  CFont* font_;
  std::unique_ptr<CPicture> closedBackground_;
  std::unique_ptr<CPicture> openBackground_;
  std::unique_ptr<CImageButton> closedButton_;
  std::unique_ptr<CImageButton> openButton_;
  int x_ = 0;
  int y_ = 0;
  bool closed_ = true;
};
