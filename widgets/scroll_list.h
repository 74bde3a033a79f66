// A vertical list of Drawables in a rectangle, scrolled item by item with a scrollbar of
// three image buttons (up, down, knob) and a painted track. Texts are word-wrapped into one
// label per line; entries carry a value and an object id; the item last clicked is the
// current item, and the item under the mouse is highlighted.
#pragma once
#include <cstdint>
#include <memory>

#include "core/element.h"
#include "core/list.h"
#include "core/object_id.h"
#include "media/rect.h"
#include "widgets/drawable.h"
#include "widgets/image_button.h"

class CFont;
class CKVEvent;
class CSurface;

class CScrollList : public CList<Drawable*>, public CElement, public CInputHandler {
 public:
  // Lines and words of wrapped text hold at most this many characters; the rest is cut.
  static constexpr int kMaxTextLength = 4095;
  static constexpr const char* kDefaultFont = "gfx\\fonts\\garamond14.bmp";

  // An empty list at (0, 0) with the scrollbar of the style (1 small, 2 front end, 3 dark,
  // any other the menu's) right of it, drawing into g_BackBuffer.
  CScrollList(int width, int height, int style);
  // Deletes every item, the buttons and the track.
  ~CScrollList() override;

  int HandleEvent(CKVEvent* event) override;
  int HandleInput(CKVEvent* event) override { return HandleEvent(event); }
  int Draw(int parameter) override;

  // Keeps the first visible and the current item valid when a node leaves.
  bool RemoveNode(Iterator position) override;
  void RemoveAll() override;

  virtual void SetCurrentItem(Drawable* item) { current_ = item; }
  // Moves the list; the scrollbar stands right of it.
  virtual void SetPosition(int x, int y);
  // The scrollbar's right edge at sx: the up arrow just above the list, the down arrow just
  // below it, the knob by the scroll ratio, the track between the arrows.
  void PlaceScrollbar(int sx);
  void MoveScrollbar(int dx) { PlaceScrollbar(scrollbarX_ + dx); }
  // The target of the list, its buttons and every item.
  void SetSurface(CSurface* image);

  // Word-wraps the text into lines in the default colour.
  void AddText(const char* text) { AddTextColoured(text, defaultColour); }
  // The default colour becomes the colour; the text is word-wrapped into labels as wide as
  // the list; the view goes back to the first item.
  void AddTextColoured(const char* text, std::uint16_t colour);
  // A label of the text in the list's font, colour and centring; nothing for "".
  void AddLine(const char* text);
  // A selectable entry as wide as the list.
  Node* AddEntry(const char* text, int value, bool enabled, const CObjectId& id);

  void ScrollUp();
  void ScrollDown();
  // The first item at the top; the knob stays where it is.
  void ScrollToTop() { firstVisible_ = First().Node(); }
  // Scrolls down until the last items show, with the knob at the bottom.
  void ScrollToEnd();

  int GetContentHeight() const;
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  bool ContainsPoint(int px, int py) const;
  // The list's rectangle.
  CRect ClipRect() const { return {x_, y_, x_ + width_, y_ + height_}; }
  bool HasItemsAbove() const;
  // Some item lies wholly below the list's height, counted from the first visible item.
  bool HasItemsBelow() const;
  bool CanScroll() const { return HasItemsAbove() || HasItemsBelow(); }
  // The heights above the first visible item over the heights that do not fit; 0 when all
  // fit.
  double GetKnobRatio() const;

  Drawable* CurrentItem() const { return current_; }
  Drawable* FirstVisibleItem() const;
  int X() const { return x_; }
  int Y() const { return y_; }
  int ScrollbarX() const { return scrollbarX_; }
  CImageButton& UpButton() { return *up_; }
  CImageButton& DownButton() { return *down_; }
  CImageButton& Knob() { return *knob_; }
  const CScrollbarTrack& Track() const { return *track_; }
  CSurface* Target() const { return target_; }
  bool KnobDragged() const { return knobDragged_; }

  // Owners set these directly.
  CFont* font = nullptr;
  std::uint16_t defaultColour = 0;
  bool centred = false;
  bool clearOnClick = true;
  int itemOffset = 0;

 private:
  // The item's height, 0 for a null item.
  static int HeightOf(const Drawable* item);
  // The first node at which the running sum of heights exceeds the limit; the last node
  // when none does.
  Node* NodeWhereSumExceeds(int limit) const;
  void PlaceKnobByRatio();
  void SetKnobY(int y);
  void DragKnob(int eventY);
  // Pages by about one list height towards the release point.
  void PageTowards(int eventY);

  Drawable* current_ = nullptr;
  int height_;
  int width_;
  int x_ = 0;
  int y_ = 0;
  int scrollbarX_ = 0;
  Node* firstVisible_ = nullptr;
  std::unique_ptr<CImageButton> up_;
  std::unique_ptr<CImageButton> down_;
  std::unique_ptr<CImageButton> knob_;
  CSurface* target_;
  std::unique_ptr<CScrollbarTrack> track_;
  int knobGrab_ = 0;
  bool knobDragged_ = false;
};
