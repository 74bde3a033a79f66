/*
 * Shows a column of items from a first visible node downwards and scrolls by moving that node, so
 * the view starts at the top of an item and not at a pixel offset. The knob's place is derived
 * from the item heights, and dragging it works the other way round, from place to node. Event
 * handling and drawing walk the same items and give them their positions as they go, so items
 * outside the view keep old positions. Events reach the scrollbar before the items, and the first
 * non-zero answer ends the handling.
 */
#include "widgets/scroll_list.h"

#include <algorithm>
#include <string>

#include "core/event.h"
#include "core/event_types.h"
#include "media/font.h"
#include "media/image.h"
#include "widgets/text_label.h"
#include "widgets/widget_input.h"

namespace {

struct StyleFiles {
  const char* up;
  const char* down;
  const char* knob;
};

StyleFiles FilesOfStyle(int style) {
  switch (style) {
    case 1:
      return {"GFX\\interface\\menu\\scrollbar_small_upp.bmp",
              "GFX\\interface\\menu\\scrollbar_small_ner.bmp",
              "GFX\\interface\\menu\\scrollbar_small_bar.bmp"};
    case 2:
      return {"GFX\\interface\\frontend\\scrollbar_top.bmp",
              "GFX\\interface\\frontend\\scrollbar_bottom.bmp",
              "GFX\\interface\\frontend\\scrollbar_bar.bmp"};
    case 3:
      return {"gfx\\interface\\eyr\\scrollbar_dark_pilupp.bmp",
              "gfx\\interface\\eyr\\scrollbar_dark_pilner.bmp",
              "gfx\\interface\\eyr\\scrollbar_dark_knapp.bmp"};
    default:
      return {"gfx\\interface\\menu\\scrollbar_top.bmp",
              "gfx\\interface\\menu\\scrollbar_bottom.bmp",
              "gfx\\interface\\menu\\scrollbar_bar.bmp"};
  }
}

// Appends while the text stays within the limit.
void AppendBounded(std::string& to, const std::string& text) {
  // With 4,000 characters held, 95 more fit. The comparison comes first because the subtraction is
  // unsigned and would wrap to a huge number for an overlong string.
  const std::size_t room =
      to.size() < CScrollList::kMaxTextLength ? CScrollList::kMaxTextLength - to.size() : 0;
  to.append(text, 0, std::min(room, text.size()));
}

}  // namespace

CScrollList::CScrollList(int width, int height, int style)
    : height_(height), width_(width), target_(g_BackBuffer) {
  const StyleFiles files = FilesOfStyle(style);
  up_ = std::make_unique<CImageButton>(files.up, 0, -1);
  down_ = std::make_unique<CImageButton>(files.down, 0, -1);
  knob_ = std::make_unique<CImageButton>(files.knob, 0, -1);
  track_ = std::make_unique<CScrollbarTrack>(style);
  font = FindFont(kDefaultFont);
  // The pale gold of the interface's texts until the owner sets its own.
  defaultColour = CGraphics::MakeColour(246, 237, 153);
  // Needs the buttons and the track to exist already. With a list 200 wide and an arrow 16 wide
  // the right edge is 216, so the arrow starts at 200, just outside the items.
  PlaceScrollbar(width_ + up_->GetWidth());
}

CScrollList::~CScrollList() {
  for (Drawable* item : *this) delete item;
}

bool CScrollList::RemoveNode(Iterator position) {
  Node* node = position.Node();
  if (node == nullptr || node->IsRemoved()) return false;
  if (node == firstVisible_) {
    // The view moves on to the next item, or back to the previous one when the last item leaves.
    // This must happen while the node is still linked to its neighbours.
    Iterator next(node);
    next.Next();
    if (next) {
      firstVisible_ = next.Node();
    } else {
      Iterator previous(node);
      previous.Prev();
      firstVisible_ = previous.Node();
    }
  }
  if (node->item == current_) current_ = nullptr;
  return CList<Drawable*>::RemoveNode(position);
}

void CScrollList::RemoveAll() {
  // Both pointers are cleared so that neither refers to a node or item that has left the list.
  firstVisible_ = nullptr;
  current_ = nullptr;
  CList<Drawable*>::RemoveAll();
}

int CScrollList::HeightOf(const Drawable* item) { return item != nullptr ? item->GetHeight() : 0; }

Drawable* CScrollList::FirstVisibleItem() const {
  return firstVisible_ != nullptr ? firstVisible_->item : nullptr;
}

void CScrollList::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
  PlaceScrollbar(x_ + width_ + up_->GetWidth());
}

void CScrollList::PlaceScrollbar(int sx) {
  scrollbarX_ = sx;
  up_->SetPosition(sx - up_->GetWidth(), y_ - up_->GetHeight());
  const double ratio = GetKnobRatio();
  // The ratio covers only the knob's free way: in a list 200 high with a knob 20 high, a ratio of
  // 0.5 puts it 90 below the top.
  knob_->SetPosition(sx - knob_->GetWidth(),
                     y_ + static_cast<int>(ratio * (height_ - knob_->GetHeight())));
  down_->SetPosition(sx - down_->GetWidth(), y_ + height_);
  const int upX = up_->X();
  const int upY = up_->Y();
  track_->x = upX + up_->GetWidth() / 2 - 2;
  track_->y = upY + up_->GetHeight();
  // The arrows stand directly above and below the list, so this comes out as the list's own height
  // and the track starts at the list's top.
  track_->height = down_->Y() - upY - up_->GetHeight();
}

void CScrollList::SetSurface(CSurface* image) {
  target_ = image;
  up_->SetTarget(image);
  down_->SetTarget(image);
  knob_->SetTarget(image);
  for (Drawable* item : *this) item->SetTarget(image);
}

void CScrollList::AddTextColoured(const char* text, std::uint16_t colour) {
  defaultColour = colour;
  if (text == nullptr) text = "";
  std::string line;
  std::string word;
  auto width = [&](const std::string& s) {
    return font != nullptr ? font->GetTextWidth(s.c_str()) : 0;
  };
  auto addLine = [&](const std::string& s) { AddLine(s.c_str()); };
  for (const char* p = text;; ++p) {
    const char c = *p;
    if (c == ' ') {
      // The space stays with the word before it, so it counts towards that word's width when the
      // line is measured.
      if (word.size() < kMaxTextLength) word.push_back(c);
      // A line must stay below the width: at 100 wide, a line of 70 and a word of 30 already
      // break, and the word starts the next line. A word too wide for an empty line causes no
      // blank label, because AddLine drops empty text.
      if (width(word) + width(line) >= width_) {
        addLine(line);
        line.clear();
      }
      AppendBounded(line, word);
      word.clear();
    } else if (c == '\n' || c == '\r') {
      // A line break ends the line at once, so a word that no longer fits becomes a line of its
      // own. Breaks in a row add nothing, since AddLine drops empty text; "\r\n" therefore acts as
      // one break.
      if (width(word) + width(line) < width_) {
        AppendBounded(line, word);
        addLine(line);
      } else {
        addLine(line);
        addLine(word);
      }
      line.clear();
      word.clear();
    } else if (c == '\0') {
      if (width(word) + width(line) >= width_) {
        addLine(line);
        line.clear();
      }
      AppendBounded(line, word);
      if (!line.empty()) addLine(line);
      break;
    } else if (word.size() < kMaxTextLength) {
      word.push_back(c);
    }
  }
  firstVisible_ = First().Node();
}

void CScrollList::AddLine(const char* text) {
  if (text == nullptr || *text == '\0') return;
  auto* label = new CTextLabel(font, text, width_, defaultColour, centred);
  label->SetTarget(target_);
  Append(label);
}

CScrollList::Node* CScrollList::AddEntry(const char* text, int value, bool enabled,
                                         const CObjectId& id) {
  auto* entry = new CEntryLabel(font, text, width_, value, id);
  entry->SetEnabled(enabled);
  entry->SetTarget(target_);
  return Append(entry);
}

int CScrollList::GetContentHeight() const {
  int total = 0;
  for (Drawable* item : *this) total += HeightOf(item);
  return total;
}

bool CScrollList::ContainsPoint(int px, int py) const {
  return x_ <= px && px < x_ + width_ && y_ <= py && py < y_ + height_;
}

bool CScrollList::HasItemsAbove() const {
  // A null first node counts as the start of the list, with nothing above it.
  if (firstVisible_ == nullptr) return false;
  Iterator it(firstVisible_);
  it.Prev();
  return static_cast<bool>(it);
}

bool CScrollList::HasItemsBelow() const {
  Iterator it = firstVisible_ != nullptr ? Iterator(firstVisible_) : First();
  int sum = 0;
  for (; it; it.Next()) {
    const int h = HeightOf(it.Item());
    sum += h;
    // True when the item's top, the sum less its own height, is at or past the bottom edge. With a
    // height of 100 and items of 40, the third starts at 80 and does not count, though it is cut;
    // a fourth starts at 120 and does.
    if (sum >= height_ && sum - height_ >= h) return true;
  }
  return false;
}

double CScrollList::GetKnobRatio() const {
  int above = 0;
  int total = 0;
  bool seenFirst = firstVisible_ == nullptr;
  for (Iterator it = First(); it; it.Next()) {
    if (it.Node() == firstVisible_) seenFirst = true;
    const int h = HeightOf(it.Item());
    if (!seenFirst) above += h;
    total += h;
  }
  const int excess = total - height_;
  // Ten items of 20 in a list 100 high leave 100 over; with the fourth item first, 60 is above and
  // the ratio is 0.6. The test also avoids a division by zero when the content just fits.
  return excess > 0 ? static_cast<double>(above) / excess : 0.0;
}

CScrollList::Node* CScrollList::NodeWhereSumExceeds(int limit) const {
  int sum = 0;
  Node* last = nullptr;
  for (Iterator it = First(); it; it.Next()) {
    sum += HeightOf(it.Item());
    last = it.Node();
    // The comparison is strict so that an exact fit shows the end: ten items of 20 in a height of
    // 100 give a limit of 100, and the sixth item, with a sum of 120, is chosen, which leaves
    // exactly five in view.
    if (sum > limit) return last;
  }
  return last;
}

void CScrollList::SetKnobY(int y) { knob_->SetPosition(knob_->X(), y); }

void CScrollList::PlaceKnobByRatio() {
  SetKnobY(y_ + static_cast<int>(GetKnobRatio() * (height_ - knob_->GetHeight())));
}

void CScrollList::ScrollUp() {
  if (HasItemsAbove()) {
    Iterator it(firstVisible_);
    it.Prev();
    firstVisible_ = it.Node();
    PlaceKnobByRatio();
  } else {
    // Nothing is above, so the knob is put at the very top whatever the ratio says.
    SetKnobY(track_->y);
  }
}

void CScrollList::ScrollDown() {
  if (HasItemsBelow()) {
    Iterator it = firstVisible_ != nullptr ? Iterator(firstVisible_) : First();
    it.Next();
    firstVisible_ = it.Node();
    PlaceKnobByRatio();
    return;
  }
  SetKnobY(track_->y + track_->height - knob_->GetHeight());
  const int excess = GetContentHeight() - height_;
  if (excess > 0) firstVisible_ = NodeWhereSumExceeds(excess);
}

void CScrollList::ScrollToEnd() {
  // Each step shows one more item; the last call aligns the end and puts the knob down.
  for (int guard = Count(); guard >= 0 && HasItemsBelow(); --guard) ScrollDown();
  ScrollDown();
}

void CScrollList::DragKnob(int eventY) {
  const int range = track_->height - knob_->GetHeight();
  double r = 0.0;
  if (range > 0) {
    // The grab offset is the knob's top less the pointer's place at the press, so adding it gives
    // the new top and the knob does not jump. Pressed at 105 with its top at 100 the offset is -5;
    // a pointer at 150 then means a top of 145, limited to the track.
    const int g = std::clamp(eventY + knobGrab_ - track_->y, 0, range);
    r = static_cast<double>(g) / range;
  } else if (track_->height > 0) {
    // The knob fills the track: the pointer's place on the track picks the view.
    r = std::clamp(static_cast<double>(eventY - track_->y) / track_->height, 0.0, 1.0);
  }
  const int d = static_cast<int>((GetContentHeight() - height_) * r);
  // The first item at which d less the running sum of heights turns negative; d of 0 (the
  // knob at the top) shows the first item.
  Node* chosen = NodeWhereSumExceeds(d);
  if (chosen != nullptr) firstVisible_ = chosen;
  SetKnobY(track_->y + static_cast<int>(std::max(range, 0) * r));
  knobDragged_ = true;
}

void CScrollList::PageTowards(int eventY) {
  int r = height_;
  while (r > 0) {
    const int knobTop = knob_->Y();
    // Each step moves one item and the knob with it. Once the knob lies under the release point
    // neither branch runs, and the loop only counts down what is left of the page.
    if (eventY < knobTop) {
      ScrollUp();
    } else if (eventY >= knobTop + knob_->GetHeight()) {
      ScrollDown();
    }
    // Items without height still end the page.
    r -= std::max(HeightOf(FirstVisibleItem()), 1);
  }
}

int CScrollList::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  // The list may have been filled by AddEntry, which sets no first visible node, or emptied and
  // filled again.
  if (firstVisible_ == nullptr) firstVisible_ = First().Node();
  const int type = event->GetType();
  const int ex = widget_input::EventX(*event);
  const int ey = widget_input::EventY(*event);

  if (type == _CKVEVT_MOUSELBUP_) {
    // Clearing before the items are asked means that a release beside them leaves no current item;
    // a release on one sets it again below.
    if (clearOnClick) current_ = nullptr;
    knob_->SetUp();
  }

  int knobAnswer = 0;
  if (CanScroll()) {
    knobAnswer = knob_->HandleEvent(event);
    if (type == _CKVEVT_MOUSELBDOWN_ && knob_->IsDown()) {
      knobGrab_ = knob_->Y() - ey;
      return 3;
    }
    if (type == _CKVEVT_MOUSELBHELD_ && knob_->IsDown()) {
      DragKnob(ey);
      return 3;
    }
    // The release that ends a drag stops here, so it neither pages the list nor picks an item
    // under the pointer.
    if (type == _CKVEVT_MOUSELBUP_ && knobDragged_) {
      knobDragged_ = false;
      return 3;
    }
    if (knobAnswer != 0) return knobAnswer;

    int answer = up_->HandleEvent(event);
    // Repeat is asked before the answer is returned; otherwise an arrow that uses the event would
    // leave without scrolling.
    if (up_->Repeat()) ScrollUp();
    if (answer != 0) return answer;
    answer = down_->HandleEvent(event);
    if (down_->Repeat()) ScrollDown();
    if (answer != 0) return answer;

    if (type == widget_input::kMouseWheelEvent && ContainsPoint(ex, ey)) {
      // A forward roll (negative steps) scrolls up, a backward one down, as in the text view.
      const int steps = widget_input::EventParameter(*event);
      if (steps < 0) {
        ScrollUp();
      } else if (steps > 0) {
        ScrollDown();
      }
      return 3;
    }
    if (type == _CKVEVT_MOUSELBUP_ && ex >= track_->x - 4 && ex <= track_->x + 8 &&
        ey >= track_->y && ey <= track_->y + track_->height - 1) {
      PageTowards(ey);
    }
  }

  int mx = -1;
  int my = -1;
  // The loop tick asks for the mouse position itself, as the highlight follows the mouse and not
  // the event's coordinates.
  if (type == _CKVEVT_TIMER_TICK_LOOP_) widget_input::MousePosition(mx, my);
  CListWalk walk(*this);
  int runY = y_;
  for (Iterator it(firstVisible_); it && runY < y_ + height_;) {
    // The iterator moves on before the item is handled, so skipping a null item still makes
    // progress.
    Node* node = it.Next();
    Drawable* item = node->item;
    if (item == nullptr) continue;
    // The position must be set first, because the item's own handling and the hit tests below
    // depend on where the current scrolling puts it.
    item->SetPosition(x_, runY + itemOffset);
    const int answer = item->HandleEvent(event);
    if (answer != 0) return answer;
    if (type == _CKVEVT_MOUSELBUP_ && item->HitTest(ex, ey)) {
      SetCurrentItem(item);
      return 3;
    }
    if (type == _CKVEVT_TIMER_TICK_LOOP_) {
      // The highlight is taken off and set anew at each tick, so it leaves an item as soon as the
      // mouse does.
      item->Deselect();
      if (item->HitTest(mx, my)) item->Select();
    }
    runY += item->GetHeight();
  }
  return knobAnswer;
}

int CScrollList::Draw(int parameter) {
  if (firstVisible_ == nullptr) firstVisible_ = First().Node();
  if (CanScroll()) {
    up_->Draw(parameter);
    down_->Draw(parameter);
    track_->Paint(target_);
    knob_->Draw(parameter);
  }
  CListWalk walk(*this);
  int runY = y_;
  // Uses the same walk and offsets as HandleEvent, so items are drawn where they are hit. An item
  // that starts above the bottom edge is drawn even if it ends below it.
  for (Iterator it(firstVisible_); it && runY < y_ + height_;) {
    Drawable* item = it.Next()->item;
    if (item == nullptr) continue;
    item->SetPosition(x_, runY + itemOffset);
    item->Draw(parameter);
    runY += item->GetHeight();
  }
  return 0;
}
