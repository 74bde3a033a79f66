/*
 * Drives a group of three radio buttons with simulated mouse events and checks where the buttons
 * stand, which one is down and how disabling, releasing and retargeting reach them. The tests
 * share the fixture's group at (100, 50), which SetUp has drawn once and left with id 1 selected.
 * Click aims at places computed from the same offsets, so it relies on that first draw.
 */
#include "widgets/radio_group.h"

#include "tests/widgets/widgets_test_support.h"

namespace {

using widgets_test::InputEvent;
using widgets_test::TestBitmap;

class RadioGroupTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    strip_ = std::make_unique<TestBitmap>("test_widgets_radio.bmp", 40, 10,
                                          [](int, int) { return 200; });
    group_ = std::make_unique<CRadioGroup>();
    for (int id = 1; id <= 3; ++id) {
      CRadioButton* button = group_->AddButton(strip_->Path(), id);
      button->offsetX = 0;
      // Rows are 20 pixels apart: id 3 gets offset 40 and, with the group at y 50, screen y 90.
      button->offsetY = (id - 1) * 20;
      buttons_[id] = button;
    }
    group_->SetPosition(100, 50);
    group_->Draw(0);  // the buttons take their screen places
    group_->Select(1);
  }

  void TearDown() override {
    group_.reset();
    strip_.reset();
    WidgetTest::TearDown();
  }

  // A press and a release on the button with the id, at its screen place.
  int Click(int id) {
    // The point lies 5 pixels inside the button's corner; for id 2 it is (105, 75).
    const int x = 100 + 5;
    const int y = 50 + (id - 1) * 20 + 5;
    SetLeftButton(true);
    const int down = group_->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    SetLeftButton(false);
    const int up = group_->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
    group_->HandleEvent(widgets_test::TickLoop().get());
    // Both events must be answered with 3; a press or release that is not taken turns the result
    // into 0. The tick's answer is not counted.
    return down == 3 && up == 3 ? 3 : 0;
  }

  std::unique_ptr<TestBitmap> strip_;
  std::unique_ptr<CRadioGroup> group_;
  // Indexed by id, so slot 0 stays null. The pointers come from AddButton and are not deleted
  // here.
  CRadioButton* buttons_[4] = {};
};

TEST_F(RadioGroupTest, DrawPlacesButtonsAtOffsetsThenOnScreen) {
  EXPECT_EQ(buttons_[2]->X(), 100);
  EXPECT_EQ(buttons_[2]->Y(), 70);
  EXPECT_EQ(buttons_[1]->GetTarget(), g_BackBuffer);
}

TEST_F(RadioGroupTest, ClickingTheSelectedButtonKeepsItDown) {
  ASSERT_TRUE(buttons_[1]->IsDown());
  EXPECT_EQ(Click(1), 3);
  EXPECT_EQ(group_->Selected(), 1);
  EXPECT_TRUE(buttons_[1]->IsDown());
  EXPECT_TRUE(buttons_[2]->IsUp());
}

TEST_F(RadioGroupTest, ClickingAnotherButtonSelectsItAndReleasesThePrevious) {
  SetLeftButton(true);
  EXPECT_EQ(group_->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 105, 75).get()), 3);
  // In the same handling.
  EXPECT_EQ(group_->Selected(), 2);
  EXPECT_TRUE(buttons_[2]->IsDown());
  EXPECT_TRUE(buttons_[1]->IsUp());
  EXPECT_TRUE(buttons_[3]->IsUp());
  // Radio buttons stay down after the mouse button goes up.
  SetLeftButton(false);
  group_->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 105, 75).get());
  group_->HandleEvent(widgets_test::TickLoop().get());
  EXPECT_TRUE(buttons_[2]->IsDown());
  EXPECT_EQ(group_->Selected(), 2);
}

TEST_F(RadioGroupTest, ShowOthersDisabledLeavesTheSelectionEnabledAndDown) {
  group_->Select(3);
  group_->ShowOthersDisabled();
  EXPECT_FALSE(buttons_[3]->IsDisabled());
  EXPECT_TRUE(buttons_[3]->IsDown());
  for (int id : {1, 2}) {
    EXPECT_TRUE(buttons_[id]->IsDisabled());
    EXPECT_EQ(buttons_[id]->CurrentFrame(), CImageButton::kDisabledFrame);
  }
  // A disabled button swallows the click and the selection stays.
  EXPECT_EQ(Click(1), 3);
  EXPECT_EQ(group_->Selected(), 3);
  group_->EnableAll();
  EXPECT_FALSE(buttons_[1]->IsDisabled());
  EXPECT_EQ(buttons_[1]->CurrentFrame(), CImageButton::kPlainFrame);
  Click(1);
  EXPECT_EQ(group_->Selected(), 1);
  EXPECT_TRUE(buttons_[3]->IsUp());
}

TEST_F(RadioGroupTest, ReleaseOthersAndSetSurface) {
  // SetDown goes past the group: button 2 is down while the selection is still 1, which gives
  // ReleaseOthers something to lift.
  buttons_[2]->SetDown();
  group_->ReleaseOthers();
  EXPECT_TRUE(buttons_[2]->IsUp());
  EXPECT_TRUE(buttons_[1]->IsDown());
  CSurface image(64, 64, 16, kStorageMemory);
  group_->SetSurface(&image);
  for (int id = 1; id <= 3; ++id) EXPECT_EQ(buttons_[id]->GetTarget(), &image);
}

}  // namespace
