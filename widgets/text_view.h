// A list of text lines under a title, with its own scrollbar once there are more lines than
// fit, lines chosen by a click or a double click and the line under the mouse highlighted.
// Lines come word-wrapped from a text (each behind a colour code) or one by one with a
// value and an object id, cut with "..." to the view's width.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/element.h"
#include "core/object_id.h"
#include "widgets/image_button.h"

class CFont;
class CKVEvent;
class CSurface;

class CTextView : public CElement {
 public:
  // Lines and words of a wrapped text hold at most this many characters.
  static constexpr std::size_t kMaxLineLength = 255;
  static constexpr int kDrawPriority = 8999;
  static constexpr const char* kKnobFile = "gfx\\interface\\menu\\scrollbar_bar.bmp";

  struct Line {
    int value = 0;
    CObjectId id;
    bool selectable = false;
    std::string text;      // as drawn
    std::string fullText;  // uncut
  };

  // The buttons' images are optional (null for none); a view without them never scrolls
  // by its scrollbar. Enters the draw list at priority 8999.
  CTextView(int x, int y, int width, int linesShown, const char* title, CFont* titleFont,
            CFont* lineFont, const char* downImage, const char* upImage);
  // Leaves the draw list.
  ~CTextView() override;
  CTextView(const CTextView&) = delete;
  CTextView& operator=(const CTextView&) = delete;

  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  // The target of the view and of its buttons.
  void SetSurface(CSurface* image);
  // Word-wraps the text into lines behind the colour code; then selection is off and lines
  // are left-aligned; without keepPosition the first line shows at the top.
  void AddText(const char* text, const char* colourCode, bool keepPosition);
  // Appends a line; the newest line stays visible.
  void AddLine(const char* text, int value, bool selectable, const CObjectId& id,
               const char* fullText = nullptr);
  // A selectable line of the text cut to the view's width, keeping the uncut text.
  void AddLineCut(const char* text, int value, const CObjectId& id);

  // -1 without a selection.
  int GetSelectedValue() const;
  // The selected line's full text; null without a selection.
  const char* GetSelectedText() const;

  int LineCount() const { return static_cast<int>(lines_.size()); }
  const Line& LineAt(int i) const { return lines_.at(static_cast<std::size_t>(i)); }
  int FirstShownLine() const { return firstShown_; }
  int SelectedLine() const { return selected_; }
  int PreviouslySelectedLine() const { return previouslySelected_; }
  int HoveredLine() const { return hovered_; }
  bool HasScrollbar() const { return scrollbar_; }
  bool WasDoubleClicked() const { return doubleClicked_; }
  bool IsDragging() const { return dragging_; }
  int KnobY() const { return knobY_; }
  // The y of the top of visible row i.
  int RowTop(int i) const;
  CImageButton* UpButton() const { return up_.get(); }
  CImageButton* DownButton() const { return down_.get(); }
  CImageButton* KnobButton() const { return knob_.get(); }

  // Owners set these directly.
  bool shown = true;
  bool visible = true;
  bool centredLines = true;
  bool selectionOn = true;
  bool titleCentred = false;
  bool centreOnTarget = false;

 private:
  int MaxFirstLine() const;
  void PlaceButtons();
  int KnobTravel() const;
  // The visible row holding the point, -1 for none; with selectableOnly the first
  // selectable one.
  int LineAtPoint(int px, int py, bool selectableOnly) const;
  std::string DecoratedLine(int index) const;

  int x_;
  int y_;
  int width_;
  int right_;
  int linesShown_;
  int bottom_;
  CFont* titleFont_;
  CFont* lineFont_;
  int lineHeight_;
  int titleY_;
  std::string title_;
  std::vector<Line> lines_;
  int firstShown_ = 0;
  int selected_ = -1;
  int previouslySelected_ = -1;
  int hovered_ = -1;
  std::unique_ptr<CImageButton> up_;
  std::unique_ptr<CImageButton> down_;
  std::unique_ptr<CImageButton> knob_;
  int knobY_ = 0;
  int knobGrab_ = 0;
  bool scrollbar_ = false;
  bool doubleClicked_ = false;
  bool dragging_ = false;
  CSurface* target_;
};
