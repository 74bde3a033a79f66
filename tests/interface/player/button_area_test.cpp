// The button area: config\buttons.txt with every error a file can hold, the shortcut and
// id tables, the generated file, captions, grouped buttons, enabling and the hold repeat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/event.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "interface/player/button_area.h"
#include "tests/interface/desktop_screen.h"
#include "tests/interface/interface_test_support.h"
#include "widgets/desktop.h"
#include "widgets/text_button.h"
#include "widgets/widget_input.h"

namespace {

using interface_test::InputEvent;
using interface_test::KeyEvent;

// Keeps the ids in the order they arrive, so a test sees which commands came, how many and in what
// order.
struct RecordingTarget : CButtonCommandTarget {
  void OnButtonCommand(int id) override { calls.push_back(id); }
  std::vector<int> calls;
};

// The button area has no window frames.
class ButtonAreaTest : public interface_test::DesktopScreenTest {
 protected:
  ButtonAreaTest() : DesktopScreenTest(false) {}

  void SetUp() override {
    DesktopScreenTest::SetUp();
    if (HasFatalFailure()) return;
    // The folder carries the test's name, so the tests of this fixture do not write over each
    // other's buttons.txt.
    folder_ = std::string("test_buttons_") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
    // Boxes recorded earlier would otherwise turn up in BoxTexts and in the check for no reports.
    testing_support::ClearBoxes();
  }
  void TearDown() override {
    // The area goes before the desktop is torn down, because its buttons stand in the desktop's
    // bar-button layer and destroying the area takes them out.
    area_.reset();
    DesktopScreenTest::TearDown();
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(folder_, ignored);
  }
  // Binary mode keeps the line ends as given. The stream is a temporary that closes at the end of
  // its statement, so the file is complete before the path reaches Load.
  std::string Write(const std::string& text) {
    std::ofstream(folder_ + "/buttons.txt", std::ios::binary) << text;
    return folder_ + "\\buttons.txt";
  }
  // Counts by walking the layer, so it sees what the desktop holds and not what the area's id
  // table says.
  int BarButtons() const {
    int n = 0;
    for ([[maybe_unused]] CElement* element : g_Desktop->BarButtonLayer()) ++n;
    return n;
  }
  static std::string BoxTexts() {
    std::string all;
    for (const auto& box : testing_support::Boxes()) all += box.text + "\n";
    return all;
  }

  std::string folder_;
  std::unique_ptr<CButtonArea> area_ = std::make_unique<CButtonArea>();
};

TEST(ButtonTables, ShortcutsAndIds) {
  // The function keys count down from 255, so f1 is 256 - 1 = 255 and F10 is 256 - 10 = 246. Named
  // keys match in either case. Any other name gives the code of its first character with its case
  // kept: "Xylo" is 'X', 88, and "f11", which is no named key, is 'f', 102.
  const std::pair<const char*, int> shortcuts[] = {
      {"f1", 255}, {"F10", 246}, {"f5", 251}, {"enter", 13}, {"ESC", 14},
      {"del", 7},  {"x", 120},   {"Xylo", 88}, {"f11", 102}};
  for (const auto& [name, code] : shortcuts) EXPECT_EQ(ShortcutFromName(name), code) << name;
  EXPECT_EQ(ButtonIdFromName("BUTTON_LOCATE_ARMIES"), 0);
  EXPECT_EQ(ButtonIdFromName("button_pause"), 37);
  EXPECT_EQ(ButtonIdFromName("BUTTON_VP"), 28);
  // An unknown name gives -1, which cannot be mistaken for an id because 0 is a valid one.
  EXPECT_EQ(ButtonIdFromName("BUTTON_SIX"), -1);
}

TEST_F(ButtonAreaTest, OneFileWithEveryError) {
  const std::string path = Write(
      "press = 5\n"                                   // No Left Curly; reading goes on
      "press {\n"
      "  id = BUTTON_ZOOM_IN\n"
      "  background = \"btn_bg_square.bmp\"\n"
      "  bitmap = \"icon_zoom_in.bmp\"\n"
      "  shortcut = F10\n"
      "  shadow = maybe\n"                            // Illegal Argument
      "  upper = BTN_ZOOM_IN_UP\n"
      "}\n"
      "hold {\n"
      "  id = BUTTON_ZOOM_OUT\n"
      "  colour = red\n"                              // ends its block
      "  shortcut = q\n"
      "}\n"
      "press {\n"
      "  id = BUTTON_NOT_THERE\n"                     // unknown id
      "}\n"
      "lighted {\n"
      "  id = BUTTON_VP\n"
      "  shortcut = a\n"
      "}\n"
      "press {\n"
      "  id = BUTTON_VP\n"                            // repeated: the later wins
      "  shortcut = b\n"
      "  shadow = yes\n"
      "}\n"
      "colour = { 1 }\n"                              // Unexpected field: stops
      "press {\n"
      "  id = BUTTON_PAUSE\n"
      "}\n");
  // The -2 comes from the unexpected field outside a block, which ends the reading. The errors
  // before it are reported in boxes and reading goes on, so the buttons read up to there remain.
  EXPECT_EQ(area_->Load(path), -2);
  const std::string boxes = BoxTexts();
  for (const char* report : {"No Left Curly", "Illegal Argument", "InterfaceButton : Unexpected Field",
                             "unknown button id", "given twice", "Unexpected field"}) {
    EXPECT_NE(boxes.find(report), std::string::npos) << report << "\n" << boxes;
  }
  EXPECT_NE(boxes.find("buttons.txt"), std::string::npos);

  InterfaceButton* zoomIn = area_->GetButton(2);
  ASSERT_NE(zoomIn, nullptr);
  EXPECT_EQ(zoomIn->GetKind(), InterfaceButton::Kind::kPress);
  EXPECT_EQ(zoomIn->Shortcut(), 246);
  // The illegal value leaves the shadow off, and the block goes on: the upper text on the next
  // line is still read.
  EXPECT_FALSE(zoomIn->HasShadow());
  EXPECT_EQ(zoomIn->UpperRollover(), GetText("BTN_ZOOM_IN_UP"));
  EXPECT_EQ(zoomIn->FrameCount(), 4);
  // A loaded button waits at -1000, off the screen, until its owner gives it a position.
  EXPECT_EQ(zoomIn->X(), -1000);
  // The block after the unexpected key is passed over: no shortcut read.
  InterfaceButton* zoomOut = area_->GetButton(3);
  ASSERT_NE(zoomOut, nullptr);
  EXPECT_EQ(zoomOut->GetKind(), InterfaceButton::Kind::kHold);
  EXPECT_EQ(zoomOut->Shortcut(), -1);
  // The later BUTTON_VP wins; the earlier one and the unknown one are gone from the bar.
  InterfaceButton* vp = area_->GetButton(28);
  ASSERT_NE(vp, nullptr);
  EXPECT_EQ(vp->GetKind(), InterfaceButton::Kind::kPress);
  EXPECT_EQ(vp->Shortcut(), 'b');
  EXPECT_TRUE(vp->HasShadow());
  EXPECT_EQ(area_->GetButton(37), nullptr);  // after the stop
  // Five blocks are read before the stop; without the unknown id and the earlier BUTTON_VP, three
  // buttons are left.
  EXPECT_EQ(BarButtons(), 3);

  // Destroy has to empty both the desktop's layer and the id table, or one would keep pointers to
  // deleted buttons.
  area_->Destroy();
  EXPECT_EQ(BarButtons(), 0);
  EXPECT_EQ(area_->GetButton(2), nullptr);
}

TEST_F(ButtonAreaTest, TheGeneratedFileLoadsWithoutReports) {
  EXPECT_EQ(area_->Load(), 0);
  EXPECT_TRUE(testing_support::Boxes().empty()) << BoxTexts();
  // Function keys again by 256 - n: 254 is f2, 253 f3, 251 f5 and 247 f9; 14 is esc.
  const std::pair<int, int> shortcuts[] = {{0, 254}, {1, 253}, {25, 14}, {30, 251}, {31, 247}};
  for (const auto& [id, code] : shortcuts) {
    ASSERT_NE(area_->GetButton(id), nullptr) << id;
    EXPECT_EQ(area_->GetButton(id)->Shortcut(), code) << id;
  }
  for (int id : {2, 3, 28, 37}) EXPECT_NE(area_->GetButton(id), nullptr) << id;
  EXPECT_EQ(area_->GetButton(2)->GetKind(), InterfaceButton::Kind::kHold);
  EXPECT_TRUE(area_->GetButton(28)->IsLighted());
  // None uses a key that the player's country binds.
  const int bound[] = {1, 2, 3, 4, 16, 19, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
                       82, 109, 115, 117, 255, 260, 261, 266, 267};
  for (int id = 0; id < CButtonArea::kSlotCount; ++id) {
    const InterfaceButton* button = area_->GetButton(id);
    // The file need not fill every slot; an id without a block has no button.
    if (!button) continue;
    EXPECT_FALSE(button->UpperRollover().empty()) << id;
    EXPECT_FALSE(button->LowerRollover().empty()) << id;
    EXPECT_EQ(button->UpperRollover().find("UNKNOWN STRING"), std::string::npos) << id;
    for (int key : bound) EXPECT_NE(button->Shortcut(), key) << id;
    EXPECT_GT(button->GetWidth(), 0) << id;
    EXPECT_EQ(button->GetHeight(), 36) << id;
  }
  // The bar-button layer draws them where the owner puts them.
  area_->GetButton(2)->SetPosition(100, 500);
  // The point lies 10 pixels inside the button on both axes, and the layer answers with the
  // button's id, not its place in the file.
  EXPECT_EQ(g_Desktop->GetBarButtonAt(110, 510), 2);
  // The icon has to move along with its button.
  EXPECT_EQ(area_->GetButton(2)->Icon().X(), 100);
}

TEST_F(ButtonAreaTest, AGenericButtonShowsItsTextKey) {
  const std::string path = Write("generic {\n  id = BUTTON_SELECT_ALL\n  bitmap = BTN_PAUSE_UP\n}\n");
  EXPECT_EQ(area_->Load(path), 0);
  InterfaceButton* button = area_->GetButton(32);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->IsCaptioned());
  // For a generic button the bitmap field names a text key: the text becomes the caption and the
  // icon falls back to an empty picture.
  EXPECT_STREQ(button->Text(), GetText("BTN_PAUSE_UP"));
  EXPECT_STREQ(button->Icon().GetImageName(), "gfx\\interface\\button area\\empty.bmp");
  EXPECT_GT(button->GetWidth(), 0);
}

TEST_F(ButtonAreaTest, AnUpGroupStaysPressedAndReleasesTheOthers) {
  const std::string path = Write(
      "press {\n id = BUTTON_SHOW_ALL\n background = \"btn_bg_square.bmp\"\n}\n"
      "press {\n id = BUTTON_SHOW_OWN\n background = \"btn_bg_square.bmp\"\n}\n"
      "press {\n id = BUTTON_ZOOM_IN\n background = \"btn_bg_square.bmp\"\n"
      " up = { BUTTON_SHOW_ALL, BUTTON_SHOW_OWN }\n}\n"
      "press {\n id = BUTTON_ZOOM_OUT\n background = \"btn_bg_square.bmp\"\n"
      " up = { BUTTON_SHOW_ALL 7 BUTTON_SHOW_OWN }\n shortcut = k\n}\n");
  // The stray 7 in the last block is reported, yet Load answers 0, unlike an unexpected field
  // outside a block.
  EXPECT_EQ(area_->Load(path), 0);
  InterfaceButton* group = area_->GetButton(2);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->ReleasedButtons(), (std::vector<int>{4, 5}));
  // A number in the list is reported and ends it; the block reads on.
  EXPECT_EQ(area_->GetButton(3)->ReleasedButtons(), (std::vector<int>{4}));
  EXPECT_EQ(area_->GetButton(3)->Shortcut(), 'k');
  EXPECT_TRUE(testing_support::AnyBoxContains("Illegal Argument"));

  RecordingTarget target;
  area_->SetCommandTarget(&target);
  // Both members are pressed beforehand, so that their release by the group button can be seen.
  area_->GetButton(4)->SetDown();
  area_->GetButton(5)->SetDown();
  group->SetPosition(100, 500);
  // The mouse state has to agree with the events: over the button, with the left button held.
  mouse_ = {110, 510, true};
  EXPECT_EQ(group->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 110, 510).get()), 3);
  EXPECT_EQ(group->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 110, 510).get()), 3);
  // Press and release together make one command, and releasing the other two buttons sends none of
  // its own.
  EXPECT_EQ(target.calls, (std::vector<int>{2}));
  EXPECT_TRUE(group->IsDown());
  EXPECT_TRUE(area_->GetButton(4)->IsUp());
  EXPECT_TRUE(area_->GetButton(5)->IsUp());
  // Without a list the button comes up again at once.
  InterfaceButton* plain = area_->GetButton(4);
  plain->SetPosition(200, 500);
  plain->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 210, 510).get());
  plain->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 210, 510).get());
  // The list still holds the 2 from the group button; only the 4 is new.
  EXPECT_EQ(target.calls, (std::vector<int>{2, 4}));
  EXPECT_TRUE(plain->IsUp());
}

TEST_F(ButtonAreaTest, EnableAndDisable) {
  ASSERT_EQ(area_->Load(), 0);
  InterfaceButton* save = area_->GetButton(30);
  // Pressed first, to show that disabling also brings a button up.
  save->SetDown();
  area_->Disable(30);
  EXPECT_TRUE(save->IsDisabled());
  EXPECT_TRUE(save->IsUp());
  EXPECT_EQ(save->CurrentFrame(), CImageButton::kDisabledFrame);
  RecordingTarget target;
  area_->SetCommandTarget(&target);
  save->SetPosition(100, 500);
  // 251 is f5, the shortcut of button 30. While disabled the button leaves the key unhandled with
  // 0; once enabled it answers 3 and sends its command.
  EXPECT_EQ(save->HandleEvent(KeyEvent(251).get()), 0);
  EXPECT_TRUE(target.calls.empty());
  area_->Enable(30);
  EXPECT_FALSE(save->IsDisabled());
  EXPECT_EQ(save->CurrentFrame(), CImageButton::kPlainFrame);
  EXPECT_EQ(save->HandleEvent(KeyEvent(251).get()), 3);
  EXPECT_EQ(target.calls, (std::vector<int>{30}));
  // The lighted kind shows its states by the palette variant on its one frame.
  InterfaceButton* vp = area_->GetButton(28);
  area_->Disable(28);
  // The variants are 0 for plain, 1 for disabled and 2 for pressed, while the frame stays 0.
  EXPECT_EQ(vp->GetPaletteVariant(), 1);
  EXPECT_EQ(vp->CurrentFrame(), 0);
  area_->Enable(28);
  EXPECT_EQ(vp->GetPaletteVariant(), 0);
  vp->SetDown();
  EXPECT_EQ(vp->GetPaletteVariant(), 2);
  // Missing ids do nothing.
  area_->Enable(6);
  area_->Disable(-1);
}

TEST_F(ButtonAreaTest, HoldRepeatsFasterTheLongerItIsHeld) {
  ASSERT_EQ(area_->Load(), 0);
  InterfaceButton* zoom = area_->GetButton(2);
  RecordingTarget target;
  zoom->SetCommandTarget(&target);
  zoom->SetPosition(100, 500);
  // The button stays held only while this state says so; the ticks below carry no mouse position
  // of their own.
  mouse_ = {110, 510, true};
  zoom->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 110, 510).get());
  ASSERT_TRUE(zoom->IsDown());
  std::vector<int> perTick;
  for (int tick = 1; tick <= 21; ++tick) {
    // The count is taken anew for each tick, so a command sent by the press itself would not enter
    // the figures.
    const std::size_t before = target.calls.size();
    CKVEventPlain loop(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId);
    zoom->HandleEvent(&loop);
    perTick.push_back(static_cast<int>(target.calls.size() - before));
  }
  // The commands per tick are the tick number divided by 7, rounded down: none in ticks 1 to 6,
  // one in 7 to 13, two in 14 to 20 and three in tick 21.
  const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1,
                                     2, 2, 2, 2, 2, 2, 2, 3};
  EXPECT_EQ(perTick, expected);
  // Let go: the counter starts again.
  mouse_.leftButtonDown = false;
  CKVEventPlain loop(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId);
  zoom->HandleEvent(&loop);
  // A second tick after the release shows that the counter stays at 0 and does not begin to climb
  // again.
  zoom->HandleEvent(&loop);
  EXPECT_TRUE(zoom->IsUp());
  EXPECT_EQ(zoom->RepeatCount(), 0);
}

}  // namespace
