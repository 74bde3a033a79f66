/*
 * Drives a drop-down at (200, 100) with hand-made mouse events and checks its open state,
 * selection and part positions. The answer of HandleEvent is tested too: 3 means the event was
 * taken, 0 that it was left alone. Open or a click on the closed button shows the list; a chosen
 * entry, the open button or a mouse move outside closes it. Of these, only choosing an entry
 * changes the selection.
 */
#include "widgets/dropdown.h"

#include <string>

#include "tests/widgets/widgets_test_support.h"
#include "widgets/text_label.h"

namespace {

using widgets_test::InputEvent;

class DropdownTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    dropdown_ = std::make_unique<CDropdown>();
    dropdown_->SetPosition(200, 100);
  }
  int Answer(int type, int x, int y) {
    return dropdown_->HandleEvent(InputEvent(type, x, y).get());
  }
  // A full click at the point.
  void Click(int x, int y) {
    // The button state is set apart from the events and before each, so that both agree while the
    // event is handled. The final tick lets a button that acts on the loop tick finish within this
    // call.
    SetLeftButton(true);
    Answer(_CKVEVT_MOUSELBDOWN_, x, y);
    SetLeftButton(false);
    Answer(_CKVEVT_MOUSELBUP_, x, y);
    dropdown_->HandleEvent(widgets_test::TickLoop().get());
  }
  // Reads the position at the time of the click, because the buttons move when the drop-down opens
  // or closes.
  void ClickButton(CImageButton& button) {
    Click(button.X() + button.GetWidth() / 2, button.Y() + button.GetHeight() / 2);
  }

  std::unique_ptr<CDropdown> dropdown_;
};

TEST_F(DropdownTest, EntriesAreUpperCasedAndUniqueWhateverTheCase) {
  dropdown_->AddEntry("Sweden", 1);
  dropdown_->AddEntry("sWEDEN", 2);
  dropdown_->AddTextEntry("sweden");
  dropdown_->AddEntry("Norway", 3);
  // The first spelling and its value win: the second Sweden with value 2 and the plain text entry
  // are dropped.
  ASSERT_EQ(dropdown_->Entries().Count(), 2);
  EXPECT_STREQ(dropdown_->GetSelectedText(), "SWEDEN");
  EXPECT_EQ(dropdown_->GetSelectedValue(), 1);
  auto* last = static_cast<CTextLabel*>(dropdown_->Entries().Last().Item());
  EXPECT_STREQ(last->ShownText(), "NORWAY");
  // The list's current item is the entry added last, while the drop-down's selection stays on the
  // first.
  EXPECT_EQ(dropdown_->Entries().CurrentItem(), last);
}

TEST_F(DropdownTest, WithoutEntriesThereIsNoSelection) {
  EXPECT_EQ(dropdown_->GetSelectedValue(), -1);
  EXPECT_EQ(dropdown_->GetSelectedText(), nullptr);
  dropdown_->Draw(0);
}

TEST_F(DropdownTest, ButtonsOpenAndCloseAndPartsMove) {
  dropdown_->AddEntry("Sweden", 1);
  ASSERT_TRUE(dropdown_->IsClosed());
  // The closed button sits at (132, 4) from the corner, and the open button later takes the same
  // place; the open list begins at (10, 33).
  EXPECT_EQ(dropdown_->ClosedButton().X(), 332);
  EXPECT_EQ(dropdown_->ClosedButton().Y(), 104);
  EXPECT_EQ(dropdown_->Entries().X(), CDropdown::kHiddenPosition);
  ClickButton(dropdown_->ClosedButton());
  ASSERT_FALSE(dropdown_->IsClosed());
  dropdown_->Draw(0);
  EXPECT_EQ(dropdown_->ClosedButton().X(), CDropdown::kHiddenPosition);
  EXPECT_EQ(dropdown_->OpenButton().X(), 332);
  EXPECT_EQ(dropdown_->Entries().X(), 210);
  EXPECT_EQ(dropdown_->Entries().Y(), 133);
  ClickButton(dropdown_->OpenButton());
  EXPECT_TRUE(dropdown_->IsClosed());
  EXPECT_STREQ(dropdown_->GetSelectedText(), "SWEDEN");
}

TEST_F(DropdownTest, MovingOutOfTheOpenDropdownClosesItAndKeepsTheSelection) {
  dropdown_->AddEntry("Sweden", 1);
  dropdown_->AddEntry("Norway", 2);
  dropdown_->Open();
  const CPicture& bg = dropdown_->OpenBackground();
  // Inside the background: taken, still open.
  EXPECT_EQ(Answer(_CKVEVT_MOUSEMOVE_, bg.X() + 5, bg.Y() + 60), 3);
  EXPECT_FALSE(dropdown_->IsClosed());
  EXPECT_EQ(Answer(_CKVEVT_MOUSEMOVE_, 10, 10), 3);
  EXPECT_TRUE(dropdown_->IsClosed());
  EXPECT_EQ(dropdown_->GetSelectedValue(), 1);
  // Closed, the drop-down leaves mouse events alone.
  EXPECT_EQ(Answer(_CKVEVT_MOUSEMOVE_, 10, 10), 0);
}

TEST_F(DropdownTest, ChoosingAnEntrySelectsItAndCloses) {
  dropdown_->AddEntry("Sweden", 1);
  dropdown_->AddEntry("Norway", 2);
  dropdown_->AddTextEntry("Grey");
  dropdown_->Open();
  CScrollList& list = dropdown_->Entries();
  const int rowHeight = list.First().Item()->GetHeight();
  // The second row, placed with the item offset of -6.
  const int x = list.X() + 20;
  // Middle of the second row: with a row height of 20 this is -6 + 20 + 10, or 24 below list.Y().
  // A release alone is enough to choose.
  const int y = list.Y() - 6 + rowHeight + rowHeight / 2;
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBUP_, x, y), 3);
  EXPECT_TRUE(dropdown_->IsClosed());
  EXPECT_EQ(dropdown_->GetSelectedValue(), 2);
  EXPECT_STREQ(dropdown_->GetSelectedText(), "NORWAY");

  // The grey text entry carries no value and is not chosen.
  dropdown_->Open();
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBUP_, x, y + rowHeight), 3);
  EXPECT_FALSE(dropdown_->IsClosed());
  EXPECT_EQ(dropdown_->GetSelectedValue(), 2);
}

TEST_F(DropdownTest, AClickThatHitsNoEntryKeepsTheSelection) {
  const char* names[] = {"Sweden", "Norway", "Denmark", "Finland", "Iceland", "Gotland",
                         "Scania", "Jutland", "Holstein", "Estonia"};
  // Ten entries overflow the list, which the scrolling below needs. The first has value 1, so that
  // is the selection to be kept.
  for (int i = 0; i < 10; ++i) dropdown_->AddEntry(names[i], i + 1);
  dropdown_->Open();
  dropdown_->Draw(0);
  CScrollList& list = dropdown_->Entries();
  ASSERT_TRUE(list.CanScroll());
  // Kept as a pointer, so one step down and one up must bring back the very same entry.
  const Drawable* top = list.FirstVisibleItem();

  // The list's down arrow scrolls; the box stays open with its selection.
  ClickButton(list.DownButton());
  EXPECT_NE(list.FirstVisibleItem(), top);
  EXPECT_FALSE(dropdown_->IsClosed());
  EXPECT_EQ(dropdown_->GetSelectedValue(), 1);
  ClickButton(list.UpButton());
  EXPECT_EQ(list.FirstVisibleItem(), top);
  EXPECT_EQ(dropdown_->GetSelectedValue(), 1);

  // The wheel over the list likewise.
  EXPECT_EQ(dropdown_->HandleEvent(
                InputEvent(widget_input::kMouseWheelEvent, list.X() + 20, list.Y() + 20, 0, 1)
                    .get()),
            3);
  EXPECT_FALSE(dropdown_->IsClosed());
  EXPECT_EQ(dropdown_->GetSelectedValue(), 1);
}

}  // namespace
