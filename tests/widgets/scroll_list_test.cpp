/*
 * Checks a scrolling list in two ways: its geometry, scrolling and mouse handling with items of
 * known height, and its text wrapping with real labels. ScrollListTest builds a list at (100, 100)
 * and sends events straight to HandleEvent, then reads the first visible item and the knob's
 * place. ScrollTextTest reuses that fixture but makes its own lists and reads back the lines. Most
 * expected numbers come from one sum: the scrollable distance is the height of the items less the
 * height of the list.
 */
#include "widgets/scroll_list.h"

#include <string>
#include <vector>

#include "tests/widgets/widgets_test_support.h"
#include "widgets/text_label.h"

namespace {

using widgets_test::InputEvent;
using widgets_test::TickLoop;

// An item whose height is given, so positions can be worked out without a font. It counts its
// draws instead of painting.
class FixedItem : public Drawable {
 public:
  FixedItem(int number, int height) : number(number), height_(height) {}
  int GetHeight() const override { return height_; }
  int GetWidth() const override { return 100; }
  int Draw(int) override {
    ++draws;
    return 0;
  }
  int number;
  int draws = 0;

 private:
  int height_;
};

class ScrollListTest : public widgets_test::WidgetTest {
 protected:
  // A 100 x height list at (100, 100) with count items of the item height.
  void Make(int count, int itemHeight, int height, int style = 0) {
    // The list gets the items and items_ only borrows them for comparison. A test may delete one
    // only after Remove has taken it out of the list.
    list_ = std::make_unique<CScrollList>(100, height, style);
    list_->SetPosition(100, 100);
    for (int i = 1; i <= count; ++i) {
      auto* item = new FixedItem(i, itemHeight);
      items_.push_back(item);
      list_->Append(item);
    }
    list_->ScrollToTop();
  }
  int First() const {
    // Item numbers start at 1, so 0 stands for no visible item. The cast holds only for lists
    // filled with FixedItem, not for the label lists of ScrollTextTest.
    const auto* item = static_cast<const FixedItem*>(list_->FirstVisibleItem());
    return item != nullptr ? item->number : 0;
  }
  int KnobY() { return list_->Knob().Y(); }
  int Answer(int type, int x, int y, int key = 0, int parameter = 0) {
    return list_->HandleEvent(InputEvent(type, x, y, key, parameter).get());
  }

  std::unique_ptr<CScrollList> list_;
  std::vector<FixedItem*> items_;
};

TEST_F(ScrollListTest, ScrollbarStandsRightOfTheList) {
  Make(3, 20, 40);
  const int upW = list_->UpButton().GetWidth();
  const int upH = list_->UpButton().GetHeight();
  ASSERT_GT(upW, 0);
  // The list ends at x 200. The up button starts there and sits above the track, the down button
  // starts below it at 100 + 40, and ScrollbarX is one button width further right.
  EXPECT_EQ(list_->ScrollbarX(), 100 + 100 + upW);
  EXPECT_EQ(list_->UpButton().X(), 200);
  EXPECT_EQ(list_->UpButton().Y(), 100 - upH);
  EXPECT_EQ(list_->DownButton().Y(), 140);
  EXPECT_EQ(list_->Track().y, 100);
  EXPECT_EQ(list_->Track().height, 40);
  EXPECT_EQ(list_->Track().x, 200 + upW / 2 - 2);
  EXPECT_EQ(KnobY(), 100);
  list_->MoveScrollbar(12);
  EXPECT_EQ(list_->UpButton().X(), 212);
}

TEST_F(ScrollListTest, EveryStyleFindsItsPictures) {
  for (int style : {0, 1, 2, 3}) {
    CScrollList list(50, 50, style);
    EXPECT_GT(list.UpButton().GetWidth(), 0) << style;
    EXPECT_GT(list.DownButton().GetHeight(), 0) << style;
    EXPECT_GT(list.Knob().GetHeight(), 0) << style;
    // Style 3 is the one with a track of five columns.
    EXPECT_EQ(list.Track().ColumnCount(), style == 3 ? 5 : 4) << style;
  }
  EXPECT_TRUE(testing_support::Boxes().empty());
}

TEST_F(ScrollListTest, ScrollDownStopsAtTheEndWithTheKnobAtTheBottom) {
  // Three items make 60 pixels in a list of 40, so one step of 20 reaches the end.
  Make(3, 20, 40);
  EXPECT_TRUE(list_->HasItemsBelow());
  list_->ScrollDown();
  EXPECT_EQ(First(), 2);
  const int knobH = list_->Knob().GetHeight();
  // At the end the ratio is 1.0 and the knob has used its whole free travel, the track height less
  // its own height. A further step must change neither the item nor the knob.
  EXPECT_EQ(KnobY(), 100 + static_cast<int>(1.0 * (40 - knobH)));
  list_->ScrollDown();
  EXPECT_EQ(First(), 2);
  EXPECT_EQ(KnobY(), 100 + 40 - knobH);
  list_->ScrollUp();
  EXPECT_EQ(First(), 1);
  list_->ScrollUp();
  EXPECT_EQ(First(), 1);
  EXPECT_EQ(KnobY(), list_->Track().y);
}

TEST_F(ScrollListTest, ListThatFitsHasNoScrollbarAndIgnoresWheelAndTrack) {
  // Two items of 20 fill the 40 pixels exactly, the largest content that still needs no scrolling.
  Make(2, 20, 40);
  EXPECT_FALSE(list_->CanScroll());
  EXPECT_EQ(Answer(widget_input::kMouseWheelEvent, 110, 110, 0, 1), 0);
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBUP_, list_->Track().x, 130), 0);
  EXPECT_EQ(First(), 1);
  list_->Draw(0);
  EXPECT_EQ(items_[0]->draws, 1);
  EXPECT_EQ(items_[1]->draws, 1);
}

TEST_F(ScrollListTest, ArrowButtonsScrollOnTheirRepeatSignal) {
  Make(6, 20, 40);
  const CImageButton& down = list_->DownButton();
  const int dx = down.X() + down.GetWidth() / 2;
  const int dy = down.Y() + down.GetHeight() / 2;
  SetLeftButton(true);
  MoveMouse(dx, dy);
  // The press itself scrolls one item at once. The mouse button then stays down, so the tick after
  // the wait scrolls a second time.
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBDOWN_, dx, dy), 3);
  EXPECT_EQ(First(), 2);
  Wait(9);
  list_->HandleEvent(TickLoop().get());
  EXPECT_EQ(First(), 3);
}

TEST_F(ScrollListTest, DraggingTheKnobShowsTheEndsOfTheList) {
  Make(10, 20, 40);
  const int knobH = list_->Knob().GetHeight();
  const int kx = list_->Knob().X() + list_->Knob().GetWidth() / 2;
  // The knob is grabbed at its middle, and the later points are given relative to this grip.
  const int grabY = KnobY() + knobH / 2;
  SetLeftButton(true);
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBDOWN_, kx, grabY), 3);
  ASSERT_TRUE(list_->Knob().IsDown());
  // A pull of 500 pixels goes far past the track; the knob must stop at its end and the drag must
  // go on.
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBHELD_, kx, grabY + 500), 3);
  EXPECT_TRUE(list_->KnobDragged());
  // d = 200 - 40 = 160: items 9 and 10 show.
  EXPECT_EQ(First(), 9);
  EXPECT_EQ(KnobY(), 100 + 40 - knobH);
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBHELD_, kx, grabY - 500), 3);
  EXPECT_EQ(First(), 1);
  EXPECT_EQ(KnobY(), 100);
  // Half way: the ratio is a real number, not 0 or 1.
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBHELD_, kx, grabY + (40 - knobH) / 2), 3);
  // Half of the knob's free travel scrolls half of the 160 pixels: 80 pixels are four items, so
  // item 5 comes first.
  EXPECT_EQ(First(), 1 + 80 / 20);
  SetLeftButton(false);
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBUP_, kx, grabY), 3);
  EXPECT_FALSE(list_->KnobDragged());
  EXPECT_TRUE(list_->Knob().IsUp());
}

TEST_F(ScrollListTest, KnobThatFillsTheTrackStillDrags) {
  // The knob is taller than the 20-pixel track.
  Make(10, 10, 20);
  // The free travel, track height less knob height, is zero or negative here, so a drag ratio
  // cannot be had by dividing by it.
  ASSERT_GE(list_->Knob().GetHeight(), list_->Track().height);
  const int kx = list_->Knob().X() + list_->Knob().GetWidth() / 2;
  const int ky = KnobY() + 2;
  SetLeftButton(true);
  ASSERT_EQ(Answer(_CKVEVT_MOUSELBDOWN_, kx, ky), 3);
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBHELD_, kx, list_->Track().y + list_->Track().height), 3);
  // Ten items of 10 less the list's 20 leave 80 pixels to scroll, which are eight items, so item 9
  // is first.
  EXPECT_EQ(First(), 9);
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBHELD_, kx, list_->Track().y), 3);
  EXPECT_EQ(First(), 1);
  EXPECT_EQ(KnobY(), list_->Track().y);
}

TEST_F(ScrollListTest, ReleaseOnTheTrackPagesByAboutOneListHeight) {
  Make(10, 20, 40);
  const int tx = list_->Track().x;
  const int knobBottom = KnobY() + list_->Knob().GetHeight();
  // On the knob: nothing.
  Answer(_CKVEVT_MOUSELBUP_, tx, KnobY() + 1);
  EXPECT_EQ(First(), 1);
  // The release at y 139, the last row of the track, must fall below the knob, or it would not
  // page at all.
  ASSERT_LT(knobBottom, 139);
  Answer(_CKVEVT_MOUSELBUP_, tx + 8, 139);
  // One page is 40 pixels, two items of 20, so the view goes from item 1 to item 3.
  EXPECT_EQ(First(), 3);
  // The knob has moved down with the page, so y 100 now lies above it and pages back. The points 8
  // pixels right and 4 pixels left of the track's x still count as on the track.
  Answer(_CKVEVT_MOUSELBUP_, tx - 4, 100);
  EXPECT_EQ(First(), 1);
}

TEST_F(ScrollListTest, PagingFromAnItemWithoutHeightEnds) {
  Make(0, 20, 40);
  // An item of height 0 adds nothing to the distance paged, so a search that only adds up heights
  // would make no progress on it. Paging up must still end at the start of the list.
  list_->Append(new FixedItem(1, 0));
  for (int i = 2; i <= 5; ++i) list_->Append(new FixedItem(i, 20));
  // The steps pass items 1, 2 and 3, which are 0 + 20 + 20 pixels. That is all there is to scroll,
  // as the items make 80 and the list shows 40.
  for (int i = 0; i < 3; ++i) list_->ScrollDown();
  // The knob stays low while the view goes back to the top.
  list_->ScrollToTop();
  // The release at y 105 pages up only if it lies above the knob.
  ASSERT_GT(KnobY(), 105);
  Answer(_CKVEVT_MOUSELBUP_, list_->Track().x, 105);
  EXPECT_EQ(First(), 1);
  EXPECT_EQ(KnobY(), list_->Track().y);
}

TEST_F(ScrollListTest, ClicksChooseTheCurrentItemOrClearIt) {
  // The items take 60 of the 80 pixels: y 125 falls on the second, which covers 120 to 139, and
  // 160 to 179 stays empty.
  Make(3, 20, 80);
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBUP_, 150, 125), 3);
  EXPECT_EQ(list_->CurrentItem(), items_[1]);
  // Below the items, inside the list.
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBUP_, 150, 170), 0);
  EXPECT_EQ(list_->CurrentItem(), nullptr);
  // With this off, a release on the empty part leaves the current item as it was.
  list_->clearOnClick = false;
  Answer(_CKVEVT_MOUSELBUP_, 150, 105);
  Answer(_CKVEVT_MOUSELBUP_, 150, 170);
  EXPECT_EQ(list_->CurrentItem(), items_[0]);
}

TEST_F(ScrollListTest, TickHighlightsTheItemUnderTheMouse) {
  Make(3, 20, 80);
  // The tick carries no position of its own here; the highlight follows the mouse set by
  // MoveMouse. Y 145 lies in the third item, which starts at 140.
  MoveMouse(150, 145);
  list_->HandleEvent(TickLoop().get());
  EXPECT_FALSE(items_[0]->IsSelected());
  EXPECT_TRUE(items_[2]->IsSelected());
  MoveMouse(500, 500);
  list_->HandleEvent(TickLoop().get());
  EXPECT_FALSE(items_[2]->IsSelected());
}

TEST_F(ScrollListTest, ItemsKeepTheirPlaceWhenNodesLeave) {
  Make(4, 20, 40);
  list_->ScrollDown();
  ASSERT_EQ(First(), 2);
  list_->SetCurrentItem(items_[1]);
  // The removed item is both the first visible and the current one. The view must step on to the
  // next item and the current item must become null, since the object is deleted right after and
  // the draw would otherwise reach it.
  list_->Remove(items_[1]);
  delete items_[1];
  EXPECT_EQ(First(), 3);
  EXPECT_EQ(list_->CurrentItem(), nullptr);
  list_->Draw(0);
}

TEST_F(ScrollListTest, ScrollToEndShowsTheLastItems) {
  Make(10, 20, 40);
  list_->ScrollToEnd();
  EXPECT_EQ(First(), 9);
  EXPECT_EQ(KnobY(), 100 + 40 - list_->Knob().GetHeight());
  list_->ScrollToTop();
  EXPECT_EQ(First(), 1);
}

class ScrollTextTest : public ScrollListTest {
 protected:
  // The text calls fill the list with labels, which is what makes the cast valid. The lines are
  // read as shown, trailing blanks included.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (Drawable* item : *list_) {
      lines.emplace_back(static_cast<CTextLabel*>(item)->ShownText());
    }
    return lines;
  }
};

TEST_F(ScrollTextTest, WordsWrapIntoLinesThatKeepTheirBlanks) {
  CFont* font = Font();
  ASSERT_NE(font, nullptr);
  const int two = font->GetTextWidth("alpha beta");
  list_ = std::make_unique<CScrollList>(two + 20, 100, 0);
  list_->AddText("alpha beta\nthird");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"alpha beta", "third"}));

  // The second word does not fit beside the first.
  list_ = std::make_unique<CScrollList>(font->GetTextWidth("alpha b"), 100, 0);
  // The list is wide enough for "alpha b" but not for "alpha beta", so the break comes at the
  // blank, which stays on the first line.
  list_->AddText("alpha beta\nthird");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"alpha ", "beta", "third"}));

  // A blank that ends a full line starts the next one.
  list_ = std::make_unique<CScrollList>(font->GetTextWidth("alpha b"), 100, 0);
  list_->AddText("alpha beta gamma");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"alpha ", "beta ", "gamma"}));
}

TEST_F(ScrollTextTest, AddingTextGoesBackToTheFirstItemInItsColour) {
  list_ = std::make_unique<CScrollList>(60, 28, 0);
  list_->centred = true;
  const std::uint16_t red = CGraphics::MakeColour(255, 0, 0);
  list_->AddTextColoured("one\ntwo\nthree\nfour", red);
  list_->ScrollDown();
  // The view must have left the first item, or the return to it after AddText would prove nothing.
  ASSERT_NE(list_->FirstVisibleItem(), list_->First().Item());
  list_->AddText("five");
  EXPECT_EQ(list_->FirstVisibleItem(), list_->First().Item());
  auto* last = static_cast<CTextLabel*>(list_->Last().Item());
  // AddText names no colour, so the line takes the one given to the coloured call before it.
  EXPECT_EQ(last->Colour(), red);
  EXPECT_TRUE(last->IsCentred());
  EXPECT_EQ(last->GetWidth(), 60);
}

TEST_F(ScrollTextTest, OverlongTextIsCutNotOverrun) {
  list_ = std::make_unique<CScrollList>(100, 100, 0);
  const std::string word(10000, 'w');
  list_->AddText(word.c_str());
  ASSERT_EQ(list_->Count(), 1);
  auto* label = static_cast<CTextLabel*>(list_->First().Item());
  // Two limits apply: the stored text is cut to kMaxTextLength, and the shown text is shortened
  // further to fit the width and ends in dots. A single word without blanks stays one label.
  EXPECT_EQ(std::string(label->FullText()).size(), CScrollList::kMaxTextLength);
  const std::string shown = label->ShownText();
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
}

TEST_F(ScrollTextTest, EntriesCarryValueIdAndEnabledFlag) {
  list_ = std::make_unique<CScrollList>(100, 100, 0);
  CScrollList::Node* node = list_->AddEntry("Entry", 7, false, CObjectId(3, 5));
  // The node holds a plain item pointer; the dynamic cast proves that AddEntry made an entry label
  // and not a simple text label.
  auto* entry = dynamic_cast<CEntryLabel*>(node->item);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Value(), 7);
  EXPECT_EQ(entry->Id(), CObjectId(3, 5));
  EXPECT_FALSE(entry->IsEnabled());
  EXPECT_EQ(entry->GetWidth(), 100);
}

}  // namespace
