// The file list, the player line, the options box and the victory panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/event_payloads.h"
#include "core/net_event.h"
#include "core/scheduler.h"
#include "frontend/setup/file_list.h"
#include "frontend/setup/options_box.h"
#include "frontend/setup/player_line.h"
#include "frontend/setup/victory_panel.h"
#include "media/bitmap.h"
#include "tests/frontend/front_end_test_support.h"
#include "widgets/edit_box.h"
#include "widgets/image_button.h"
#include "widgets/radio_group.h"
#include "widgets/scroll_list.h"
#include "world/session/scenario_info.h"

namespace frontend_test {
namespace {

namespace fs = std::filesystem;

// The folder must exist already: an ofstream creates no folders, and a failed open would pass
// unnoticed here.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Sends a press and a release at the button's middle through the owning panel's handler, with the
// shared mouse state set to the same point. The result of the press is dropped; the caller gets
// what the panel answers to the release.
int Click(CImageButton& button, const std::function<int(CKVEvent*)>& handler) {
  const int x = button.X() + button.GetWidth() / 2, y = button.Y() + button.GetHeight() / 2;
  widgets_test::Mouse().x = x;
  widgets_test::Mouse().y = y;
  handler(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
  return handler(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
}

// ---- file list ----------------------------------------------------------------------

class FileListTest : public FrontEndTest {};

TEST_F(FileListTest, RowsAreTheFilesOfTheFolderByName) {
  fs::create_directories("lists/empty");
  fs::create_directories("lists/some/x.kvg");  // a folder, never listed
  // Besides the four good names there is a wrong extension and a file that is all extension with
  // no name; neither may appear as a row.
  for (const char* f : {"c.kvg", "a.b.kvg", "B.kvg", "a.kvg", "notes.txt", ".kvg"})
    Touch(std::string("lists/some/") + f);
  CFileList empty(134, 220, 1);
  EXPECT_FALSE(empty.ScanFiles("lists\\empty", "kvg"));
  EXPECT_EQ(empty.RowCount(), 0);
  CFileList list(134, 220, 1);
  EXPECT_TRUE(list.ScanFiles("lists\\some", "kvg"));
  std::vector<std::string> labels;
  for (int i = 0; i < list.RowCount(); ++i) labels.push_back(list.Row(i)->Label());
  // The order ignores case, as plain byte order would put "B" first, and just the last extension
  // is cut, so "a.b.kvg" becomes "a.b".
  EXPECT_EQ(labels, (std::vector<std::string>{"a", "a.b", "B", "c"}));
  // The row's path opens the file it names.
  EXPECT_EQ(CFileList::PathOf(*list.Row(1)), "lists\\some\\a.b");
  EXPECT_TRUE(fs::exists("lists/some/a.b.kvg"));
  EXPECT_EQ(list.Row(1)->Value(), -1);
}

TEST_F(FileListTest, APathTooLongForTheScenarioMessageIsNotListed) {
  const std::string folder = "lists\\" + std::string(100, 'f');
  fs::create_directories("lists/" + std::string(100, 'f'));
  // The folder is 6 + 100 = 106 characters, so the name gets 127 - 106 - 1 = 20 and the path with
  // its backslash is exactly 127. The second file's name is one longer, 128 in all, and is
  // dropped. The extension does not count, since the row's path leaves it out.
  const std::string fits(127 - folder.size() - 1, 'n');
  Touch("lists/" + std::string(100, 'f') + "/" + fits + ".kvg");
  Touch("lists/" + std::string(100, 'f') + "/" + fits + "x.kvg");
  CFileList list(134, 220, 1);
  EXPECT_TRUE(list.ScanFiles(folder, "kvg"));
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(CFileList::PathOf(*list.Row(0)).size(), 127u);
}

// ---- player line --------------------------------------------------------------------

class PlayerLineTest : public FrontEndTest {};

TEST_F(PlayerLineTest, LongNamesAreCutAndAClickBesideAShortOneSelects) {
  CFont* font = Font();
  g_Session->players[1].name = "Ulf";
  g_Session->players[2].name = std::string(60, 'W');
  CPlayerLine shortLine(font, 1);
  CPlayerLine longLine(font, 2);
  EXPECT_EQ(shortLine.ShownName(), "Ulf");
  const std::string& cut = longLine.ShownName();
  ASSERT_GE(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  // The width limit holds for the name without its three dots; the dots come on top of it.
  EXPECT_LT(font->GetTextWidth(cut.substr(0, cut.size() - 3).c_str()), CPlayerLine::kNameWidth);
  shortLine.SetPosition(100, 200);
  // The clickable area reaches past the line's right edge: 25 pixels beyond misses, 15 beyond
  // still selects. Both releases return 0, so the outcome has to be read from IsSelected.
  EXPECT_EQ(shortLine.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 100 + shortLine.GetWidth() + 25, 205).get()), 0);
  EXPECT_FALSE(shortLine.IsSelected());
  EXPECT_EQ(shortLine.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 100 + shortLine.GetWidth() + 15, 205).get()), 0);
  EXPECT_TRUE(shortLine.IsSelected());
  // Drawing shows the name and the "no selection" text in its orange, then the country.
  g_BackBuffer->Fill(0);
  shortLine.Draw(0);
  int orange = 0;
  for (int y = 200; y < 200 + shortLine.GetHeight(); ++y)
    for (int x = 250; x < 400; ++x) orange += Screen(x, y) == Colour(192, 64, 0);
  EXPECT_GT(orange, 10);
  // The same line object is drawn again after the country changes in the session, so drawing must
  // read the player record afresh. The buffer is cleared first, or the orange pixels of the first
  // drawing would still be counted.
  g_Session->players[1].country = 3;
  g_BackBuffer->Fill(0);
  shortLine.Draw(0);
  orange = 0;
  for (int y = 200; y < 200 + shortLine.GetHeight(); ++y)
    for (int x = 250; x < 400; ++x) orange += Screen(x, y) == Colour(192, 64, 0);
  EXPECT_EQ(orange, 0);
}

// ---- options box --------------------------------------------------------------------

class OptionsBoxTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    ReplaceScenarioInfo();
    // The fixture owns both buttons and the box gets plain pointers to them, so they are made
    // before it and must outlive it.
    back_ = std::make_unique<CImageButton>(COptionsBox::kButtonFile, 0, static_cast<std::int8_t>(-1));
    accept_ = std::make_unique<CImageButton>(COptionsBox::kButtonFile, 0, static_cast<std::int8_t>(-1));
    box_ = std::make_unique<COptionsBox>(back_.get(), accept_.get());
  }
  void TearDown() override {
    // The box goes while the scenario info and the front end still exist; left to the fixture's
    // destructor, it would go after both were torn down.
    box_.reset();
    FreeScenarioInfo();
    FrontEndTest::TearDown();
  }
  CGameSettingsRecord& Record() { return g_GameSettings->record; }
  int Handle(CKVEvent* e) { return box_->HandleEvent(e); }
  // Sets a row's choice as a click on its radio button would.
  void Choose(int row, int choice) { box_->Row(row)->Group().Select(choice); }

  std::unique_ptr<CImageButton> back_;
  std::unique_ptr<CImageButton> accept_;
  std::unique_ptr<COptionsBox> box_;
};

TEST_F(OptionsBoxTest, GameSpeedRowsShowTheSpeedMinusTwo) {
  struct Case {
    int speed;
    int row;
    int writtenBack;
  };
  // The row is the speed minus 2, held within 0 to 4, and accepting stores the row plus 2. Speed 7
  // gives 5, held at 4, and comes back as 6; speed 0 gives -2, held at 0, and comes back as 2. A
  // speed outside 2 to 6 is thus changed by merely opening and accepting.
  for (const Case c : {Case{7, 4, 6}, Case{0, 0, 2}, Case{1, 0, 2}, Case{4, 2, 4}}) {
    Record().gameSpeed = c.speed;
    box_->Open();
    ASSERT_EQ(box_->Rows()->Count(), COptionsBox::kRowCount);
    EXPECT_EQ(box_->Row(2)->GetValue(), c.row) << c.speed;
    EXPECT_EQ(Click(*accept_, [&](CKVEvent* e) { return Handle(e); }), 1) << c.speed;
    EXPECT_TRUE(box_->accepted);
    EXPECT_EQ(Record().gameSpeed, c.writtenBack) << c.speed;
  }
}

TEST_F(OptionsBoxTest, AScenarioFixesItsOptionsInReadOnlyRows) {
  g_ScenarioInfo->optionmode = 1;
  g_ScenarioInfo->setFow = 0;
  g_ScenarioInfo->setGamespeed = 9;  // beyond the rows: clamped, never past the keys
  // The opposite of the scenario's value, so the 0 found after Open shows that opening already
  // writes the fixed option into the settings, before any button is pressed.
  Record().fogOfWar = 1;
  box_->Open();
  EXPECT_EQ(Record().fogOfWar, 0);
  EXPECT_EQ(box_->Row(3)->GetValue(), 0);
  EXPECT_FALSE(box_->Row(3)->enabled);
  EXPECT_LE(Record().gameSpeed, 7);
  // The record may hold up to 7 while the last row is 4, hence the min: a stored 7 would give 5
  // and show as row 4.
  EXPECT_EQ(box_->Row(2)->GetValue(), std::min(Record().gameSpeed - 2, 4));
  EXPECT_FALSE(box_->Row(2)->enabled);
  for (int free : {0, 1, 4}) EXPECT_TRUE(box_->Row(free)->enabled) << free;
  // Without optionmode the keys change nothing.
  g_ScenarioInfo->optionmode = 0;
  // Again the opposite of the stored value, so a key applied in spite of optionmode 0 would show.
  g_ScenarioInfo->setFow = 1;
  Record().fogOfWar = 0;
  box_->Open();
  EXPECT_EQ(Record().fogOfWar, 0);
  EXPECT_TRUE(box_->Row(3)->enabled);
}

TEST_F(OptionsBoxTest, AcceptInSinglePlayerWritesTheRowsAndSendsNothing) {
  box_->Open();
  // Rows 0, 1, 3 and 4 feed difficulty, aiAggressiveness, fogOfWar and autoSave; row 2 is the game
  // speed, tested above.
  Choose(0, 4);
  Choose(1, 3);
  Choose(3, 0);
  Choose(4, 2);
  EXPECT_EQ(Click(*accept_, [&](CKVEvent* e) { return Handle(e); }), 1);
  EXPECT_EQ(Record().difficulty, 4);
  EXPECT_EQ(Record().aiAggressiveness, 3);
  EXPECT_EQ(Record().fogOfWar, 0);
  EXPECT_EQ(Record().autoSave, 2);
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 0);
  // Back writes nothing.
  box_->Open();
  // Differs from the stored 4, so a write by Back would be noticed.
  Choose(0, 1);
  EXPECT_EQ(Click(*back_, [&](CKVEvent* e) { return Handle(e); }), 1);
  EXPECT_FALSE(box_->accepted);
  EXPECT_EQ(Record().difficulty, 4);
}

TEST_F(OptionsBoxTest, TheHostSendsTheOptionBlockAndAClientWritesNothing) {
  // The flags alone make the box act as a host's; no connection is opened, and the message is
  // looked for in the scheduler's outgoing queue.
  g_Session->open = true;
  g_Session->networked = true;
  g_Session->host = true;
  box_->Open();
  Choose(0, 3);
  EXPECT_EQ(Click(*accept_, [&](CKVEvent* e) { return Handle(e); }), 1);
  // Must stop the test on failure, because the next line dereferences the first queued event.
  ASSERT_EQ(g_Scheduler.OutgoingCount(), 1);
  const CKVNetEvent* copy = *g_Scheduler.Outgoing().begin();
  const std::uint8_t* payload = copy->Buffer() + CKVNetEvent::kPayloadOffset;
  std::int32_t type = 0, difficulty = 0;
  // The message type fills the first 4 bytes of the payload. The option block starts at byte 20
  // and has the difficulty 4 bytes in, at byte 24. Copying avoids reading an int through a pointer
  // that may not be aligned.
  std::memcpy(&type, payload, 4);
  std::memcpy(&difficulty, payload + 20 + 4, 4);
  EXPECT_EQ(type, APPSET_OPTIONS);
  EXPECT_EQ(difficulty, 3);
  // Drops the host's message, so that the count at the end covers the client's part alone.
  g_Scheduler.Clear();
  // A client: OK closes, accepted, and nothing is written.
  g_Session->host = false;
  // Comparing the whole encoded record catches a change to any field it encodes, not just to the
  // difficulty chosen below.
  const CGameSettingsRecord::Image before = Record().Encode();
  box_->Open();
  Choose(0, 0);
  // For a client the accept button does nothing and the box stays open; its way out is the box's
  // own OK button.
  EXPECT_EQ(Click(*accept_, [&](CKVEvent* e) { return Handle(e); }), 0);
  EXPECT_EQ(Click(*box_->OkButton(), [&](CKVEvent* e) { return Handle(e); }), 1);
  EXPECT_TRUE(box_->accepted);
  EXPECT_EQ(Record().Encode(), before);
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 0);
}

// ---- victory panel ------------------------------------------------------------------

class VictoryPanelTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    ReplaceScenarioInfo();
    accept_ = std::make_unique<CImageButton>(COptionsBox::kButtonFile, 0, static_cast<std::int8_t>(-1));
    cancel_ = std::make_unique<CImageButton>(COptionsBox::kButtonFile, 0, static_cast<std::int8_t>(-1));
    // The condition is a global, so it is set before the panel is built and put back in TearDown;
    // otherwise one test's choice would reach the next.
    g_VictoryCondition = 0;
    panel_ = std::make_unique<CVictoryPanel>(boxes_, values_, accept_.get(), cancel_.get(), false);
    panel_->Init(1250, 1320, 1320, 500, 50, 0);
  }
  void TearDown() override {
    panel_.reset();
    FreeScenarioInfo();
    g_VictoryCondition = 0;
    FrontEndTest::TearDown();
  }
  int Handle(CKVEvent* e) { return panel_->HandleEvent(e); }
  std::string Box(int i) { return boxes_[static_cast<std::size_t>(i)]->Text(); }
  // Replaces the text without any key event, so the number stays unchecked until the panel handles
  // its next event.
  void Type(int box, const char* text) { boxes_[static_cast<std::size_t>(box)]->SetText(text); }

  CVictoryPanel::EditBoxes boxes_;
  CVictoryPanel::Values values_{};
  std::unique_ptr<CImageButton> accept_;
  std::unique_ptr<CImageButton> cancel_;
  std::unique_ptr<CVictoryPanel> panel_;
};

TEST_F(VictoryPanelTest, AcceptValidatesTheNumbers) {
  struct Case {
    const char* year;
    const char* deathmatch;
    int wantYear;
    int wantDeathmatch;
  };
  // Years are held within 1251 to 1320, one above the first argument of Init up to the second:
  // 1250 becomes 1251 and 9999 becomes 1320. The deathmatch number is held within 10 to 750, so 5
  // and an empty box give 10 and 999 gives 750.
  for (const Case c : {Case{"0", "5", 1251, 10}, Case{"1250", "999", 1251, 750},
                       Case{"9999", "10", 1320, 10}, Case{"1300", "", 1300, 10}}) {
    Type(0, c.year);
    Type(1, "777");
    Type(2, c.deathmatch);
    EXPECT_EQ(Handle(TypedEvent('a').get()), 1) << c.year;
    EXPECT_TRUE(panel_->accepted);
    EXPECT_EQ(values_[0], c.wantYear);
    EXPECT_EQ(values_[1], 777);
    EXPECT_EQ(values_[2], c.wantDeathmatch);
    // The corrected number also goes back into the box, so what is shown and what is stored agree.
    EXPECT_EQ(Box(0), std::to_string(c.wantYear));
    EXPECT_EQ(Box(2), std::to_string(c.wantDeathmatch));
  }
  // Leaving without accepting returns 1 as well; the accepted flag is what tells the two apart.
  EXPECT_EQ(Handle(KeyEvent(14).get()), 1);
  EXPECT_FALSE(panel_->accepted);
}

TEST_F(VictoryPanelTest, TheSelectedConditionOwnsTheOneActiveBox) {
  EXPECT_TRUE(boxes_[0]->focused);
  EXPECT_FALSE(boxes_[1]->focused);
  panel_->Group().Select(CVictoryPanel::kDeathmatch);
  Type(0, "3");
  // Selecting a button does not move the focus by itself. The panel catches up at its next event,
  // and a mere mouse move is enough; the active box's frame then shows picture 0 and the others 1.
  Handle(InputEvent(_CKVEVT_MOUSEMOVE_, 1, 1).get());
  EXPECT_TRUE(boxes_[2]->focused);
  EXPECT_FALSE(boxes_[0]->focused);
  EXPECT_EQ(panel_->Frame(2)->CurrentFrame(), 0);
  EXPECT_EQ(panel_->Frame(0)->CurrentFrame(), 1);
  EXPECT_EQ(Box(0), "1251");  // the box left behind is validated
  // Mission: no box active, every event validates all three.
  panel_->Group().Select(CVictoryPanel::kMission);
  // The second round begins with no box active, which shows that the check does not depend on the
  // condition having just changed.
  for (int round = 0; round < 2; ++round) {
    Type(2, "2");
    Type(0, "5000");
    EXPECT_EQ(Handle(InputEvent(_CKVEVT_MOUSEMOVE_, 1, 1).get()), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(boxes_[static_cast<std::size_t>(i)]->focused);
      EXPECT_EQ(panel_->Frame(i)->CurrentFrame(), 1);
    }
    EXPECT_EQ(Box(2), "10");
    EXPECT_EQ(Box(0), "1320");
  }
}

TEST_F(VictoryPanelTest, AScenarioWithAFixedConditionLeavesOnlyItsButton) {
  g_ScenarioInfo->optionmode = 1;
  g_ScenarioInfo->gametype = 2;
  // Init ran in SetUp before the scenario fixed anything, so it runs again, now with condition 2
  // as its last argument.
  panel_->Init(1250, 1320, 1320, 500, 50, 2);
  EXPECT_EQ(g_VictoryCondition, 2);
  EXPECT_EQ(panel_->GetSelectedCondition(), 2);
  int enabled = 0, id = -1;
  for (CElement* e : panel_->Group().Buttons()) {
    auto* button = static_cast<CRadioButton*>(e);
    if (!button->IsDisabled()) {
      ++enabled;
      // Keeps the id of the last enabled button found, which is meaningful because exactly one is
      // expected.
      id = button->Id();
    }
  }
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(id, 2);
  // The destructor takes the owner's buttons off the screen.
  EXPECT_EQ(accept_->Shortcut(), 'a');
  // The buttons belong to the fixture and can still be read after the panel is gone. At x -1000
  // and with shortcut -1, neither a click nor a key reaches the accept button; the reset in
  // TearDown then finds an empty pointer and does nothing.
  panel_.reset();
  EXPECT_EQ(accept_->X(), -1000);
  EXPECT_EQ(accept_->Shortcut(), -1);
  EXPECT_EQ(cancel_->Shortcut(), -1);
}

// Both panels over the set-up background, for a person to look at: the victory panel above,
// the options box below.
TEST_F(VictoryPanelTest, PicturesOfBothPanels) {
  CSurface background("GFX\\interface\\frontend\\bg_frontend.bmp", kStorageMemory, false);
  // The options box needs buttons of its own, since accept_ and cancel_ already serve the victory
  // panel.
  auto back = std::make_unique<CImageButton>(COptionsBox::kButtonFile, 0, static_cast<std::int8_t>(-1));
  auto accept = std::make_unique<CImageButton>(COptionsBox::kButtonFile, 0, static_cast<std::int8_t>(-1));
  LabelFrontEndButton("FEBTN_BACK", *back, FindFont(COptionsBox::kFont));
  LabelFrontEndButton("FEBTN_ACCEPT", *accept, FindFont(COptionsBox::kFont));
  LabelFrontEndButton("FEBTN_ACCEPT", *accept_, FindFont(COptionsBox::kFont));
  LabelFrontEndButton("FEBTN_CANCEL", *cancel_, FindFont(COptionsBox::kFont));
  COptionsBox options(back.get(), accept.get());
  options.Open();
  // Opens the game speed row, so the picture also shows an unfolded list.
  options.Row(2)->open = true;
  background.BlitTo(0, 0, g_BackBuffer);
  options.Draw(0);
  // The options box is drawn first and its strip, rows 110 to 369, is set aside in a surface 260
  // high. The buffer is then repainted for the victory panel, and the strip goes back at row 340,
  // filling rows 340 to 599.
  CSurface lower(800, 260, 16, kStorageMemory);
  g_BackBuffer->BlitRectTo(0, 0, CRect{0, 110, 800, 370}, nullptr, &lower, nullptr);
  background.BlitTo(0, 0, g_BackBuffer);
  panel_->Draw(0);
  lower.BlitTo(0, 340, g_BackBuffer);
  ASSERT_TRUE(CGraphics::SaveScreenshot());
  EXPECT_TRUE(fs::exists("ScreenSave0.bmp"));
  // The gfx entry is a link into the real data folder, so its target's parent is where the picture
  // goes. Without overwrite_existing a second run would throw on the picture already there.
  const fs::path data = fs::read_symlink("gfx").parent_path();
  fs::copy_file("ScreenSave0.bmp", data / "options_victory.bmp", fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace frontend_test
