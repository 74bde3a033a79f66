/*
 * Tests the message log panel without a running game: first the text wrapping alone, then the
 * panel made fresh for each test in g_MessageLog. Lines enter directly through Add, or through the
 * posting functions that real callers use, and are then read back both as records and as entries
 * of the drawn list, which share one order with the oldest first. Entries have usable screen
 * positions only after Draw, so the tests that click on them draw first. An event handler answers
 * 3 when it took the event and 0 when it did not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/text_database.h"
#include "interface/map_view/view_state.h"
#include "interface/messages/message_log.h"
#include "interface/messages/message_types.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "tests/interface/interface_test_support.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "widgets/widget_input.h"
#include "widgets/widget_services.h"

namespace {

using interface_test::InputEvent;

// Only a break forced by the width indents the next line by four spaces; a break in the text does
// not. "aaaa bbbb cccc" has 14 characters, 84 pixels, so "cccc" moves down, while the space before
// it stays on the first line. A carriage return and a line feed each end a line, which gives the
// empty line between "one" and "two". A word of 21 characters, 126 pixels, is kept whole although
// it is too wide.
TEST(MessageLogWrap, BreaksIndentsAndLongWords) {
  // Without a font every character is 6 pixels wide: a width of 100 wraps at 80 pixels (13 characters and a bit).
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"short", {"short"}},
      {"aaaa bbbb cccc", {"aaaa bbbb ", "    cccc"}},
      {"one\r\ntwo", {"one", "", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"averyveryverylongword", {"averyveryverylongword"}},
      {"ab averyveryverylongword cd", {"ab ", "    averyveryverylongword ", "    cd"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapMessageText(c.text, nullptr, 100), c.lines) << c.text;
}

// Stands in for the real mouse, so its position cannot influence a test. It lives outside the
// fixture because the source function captures nothing.
widget_input::MouseState g_Mouse;

class MessageLog : public interface_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
    ASSERT_TRUE(g_TextDatabase.Load(0));
    g_FontRegistry = new CFontRegistry;
    LoadStartupFonts();
    interface_test::ResetViewState();
    g_Mouse = {};
    widget_input::SetMouseSource([] { return g_Mouse; });
    g_GameClock = new CGameClock(15);
    // Day and month count from zero here: 3 and 4 come out as May 4 in the dated lines.
    g_GameClock->SetDate(CDate(3, 4, 1305));
    RegisterMessages();
    NewMessageLog();
  }
  void TearDown() override {
    // The log goes first, while the clock and the fonts it was made with still exist.
    DestroyMessageLog();
    UnregisterMessages();
    delete g_GameClock;
    g_GameClock = nullptr;
    widget_input::SetMouseSource(nullptr);
    DestroyStartupFonts();
    delete g_FontRegistry;
    g_FontRegistry = nullptr;
    ScreenTest::TearDown();
  }
  // Goes past the type flags and the dating, so the text is stored exactly as given. The log keeps
  // the record; nothing here deletes it. A value of -1 means no province.
  static void Add(const std::string& text, int value = -1, int type = 3) {
    auto* record = new CMessageRecord(text);
    record->value = value;
    g_MessageLog->AddEntry(record, type);
  }
  // Walks the list because the entries are reached by iteration; an index past the end gives
  // nullptr. The cast relies on the list holding log entries only.
  static CMessageLogEntry* EntryAt(int index) {
    int i = 0;
    for (Drawable* item : g_MessageLog->List()) {
      if (i++ == index) return static_cast<CMessageLogEntry*>(item);
    }
    return nullptr;
  }
};

TEST_F(MessageLog, LayoutOfThePanel) {
  const int w = g_BackBuffer->Width(), h = g_BackBuffer->Height();
  const int l = FindFont("gfx\\fonts\\garamond14.bmp")->GlyphHeight();
  const int b = FindFont("gfx\\fonts\\garamond14bold.bmp")->GlyphHeight();
  // The panel is measured in glyph heights, so it follows the font. With l at 10, the list would
  // be 45 pixels high and start 60 above the bottom of the screen, and each entry would take 11.
  EXPECT_EQ(g_MessageLog->PanelHeight(), b + 5 * l);
  EXPECT_EQ(g_MessageLog->List().GetWidth(), w - 320);
  EXPECT_EQ(g_MessageLog->List().GetHeight(), 5 * l - 5);
  EXPECT_EQ(g_MessageLog->List().X(), 8);
  EXPECT_EQ(g_MessageLog->List().Y(), l / 2 + h - 7 * l + 5);
  Add("A line");
  EXPECT_EQ(EntryAt(0)->GetWidth(), w - 330);
  EXPECT_EQ(EntryAt(0)->GetHeight(), l + 1);
}

TEST_F(MessageLog, OldestGoesAndEmptyStays) {
  g_MessageLog->RemoveOldest();  // nothing to remove
  EXPECT_EQ(g_MessageLog->EntryCount(), 0);
  for (int i = 0; i < 101; ++i) Add("line " + std::to_string(i));
  // Adding never trims, so the list may pass 100 until the next tick.
  EXPECT_EQ(g_MessageLog->List().Count(), 101);
  g_MessageLog->TrimOnTick();
  EXPECT_EQ(g_MessageLog->EntryCount(), 100);
  EXPECT_EQ(g_MessageLog->List().Count(), 100);
  EXPECT_EQ(g_MessageLog->Record(0).text, "line 1");
  g_MessageLog->TrimOnTick();  // 100 are kept
  EXPECT_EQ(g_MessageLog->EntryCount(), 100);
  while (g_MessageLog->EntryCount() > 0) g_MessageLog->RemoveOldest();
  EXPECT_EQ(g_MessageLog->List().Count(), 0);
  g_MessageLog->RemoveOldest();
  Add("after");
  EXPECT_EQ(g_MessageLog->Record(0).text, "after");
}

TEST_F(MessageLog, PostsBecomeDatedEntries) {
  g_MessageTypeFlags[37].shown = 1;
  g_MessageTypeFlags[37].box = 1;  // boxed: the log line still comes (no box until boxes exist)
  PostGameMessageAt(37, 1, "", "Uppland", 2);
  ASSERT_EQ(g_MessageLog->EntryCount(), 1);
  EXPECT_EQ(g_MessageLog->Record(0).text, "May 4, 1305 : Our army in Uppland is destroyed");
  EXPECT_EQ(g_MessageLog->Record(0).value, 2);
  EXPECT_EQ(EntryAt(0)->type, 37);
  // The desktop's game-speed line.
  widget_services::AddLogMessage("Speed", -1);
  EXPECT_EQ(g_MessageLog->Record(1).text, "Speed");
  EXPECT_EQ(g_MessageLog->Record(1).value, -1);
  // The fixture keeps no copy of the flags, so the test sets this type's flags itself before it
  // ends.
  g_MessageTypeFlags[37] = {1, 1, 1, 1};
}

TEST_F(MessageLog, EntriesCentreTheMapAndOpenTheSetup) {
  std::vector<int> setups;
  MessageDisplaysForUpdate().openSetupDialog = [&](int type, int, int) { setups.push_back(type); };
  Add("Centred", 2, 28);
  Add("Nowhere", -1, -1);
  g_MessageLog->Draw(0);  // places the entries
  CMessageLogEntry* centred = EntryAt(0);
  CMessageLogEntry* nowhere = EntryAt(1);
  ASSERT_TRUE(centred && nowhere);
  SetViewCenter(2500, 2500);
  const CPoint before = g_ViewCenter;
  auto at = [](CMessageLogEntry* e, int type) {
    return InputEvent(type, e->X() + 30, e->Y() + 2);
  };
  // Without a province the double click is still taken, but the map must not move.
  EXPECT_EQ(nowhere->HandleEvent(at(nowhere, _CKVEVT_MOUSELBDOUBLECLICK_).get()), 3);
  EXPECT_EQ(g_ViewCenter.x, before.x);
  EXPECT_EQ(g_ViewCenter.y, before.y);
  EXPECT_EQ(centred->HandleEvent(at(centred, _CKVEVT_MOUSELBDOUBLECLICK_).get()), 3);
  const CPoint after = g_ViewCenter;
  const CPoint target = GetProvinceCenter(2);
  // Repeats the entry's move from the same starting point, so the two results can be compared even
  // if the view centre is adjusted on the way.
  SetViewCenter(before.x, before.y);
  SetViewCenter(target.x, target.y);  // where the entry sent the map
  EXPECT_EQ(after.x, g_ViewCenter.x);
  EXPECT_EQ(after.y, g_ViewCenter.y);
  // Right clicks: the game's types open their setup, the speed line none.
  EXPECT_EQ(centred->HandleEvent(at(centred, _CKVEVT_MOUSERBUP_).get()), 3);
  EXPECT_EQ(nowhere->HandleEvent(at(nowhere, _CKVEVT_MOUSERBUP_).get()), 3);
  EXPECT_EQ(setups, std::vector<int>{28});
  // Outside the entry nothing happens.
  EXPECT_EQ(centred->HandleEvent(InputEvent(_CKVEVT_MOUSERBUP_, 790, 2).get()), 0);
  // The hook refers to the local vector, so it has to be dropped before the test returns.
  MessageDisplaysForUpdate() = {};
}

TEST_F(MessageLog, TheToggleHidesAndShows) {
  // Seven entries are more than the list can show at once, since it is less than five glyph
  // heights tall.
  for (int i = 0; i < 7; ++i) Add("Message number " + std::to_string(i), i + 1);
  g_BackBuffer->Fill(CGraphics::MakeColour(40, 90, 140));
  g_MessageLog->Draw(0);
  ASSERT_TRUE(interface_test::WriteBackBuffer("message_log_shown.bmp"));
  const int h = g_BackBuffer->Height();
  // The panel is darkened: a pixel inside it is darker than the fill.
  const std::uint16_t fill = CGraphics::MakeColour(40, 90, 140);
  EXPECT_NE(interface_test::Pixel(*g_BackBuffer, 400, h - 3), fill);
  CImageButton& toggle = g_MessageLog->ToggleButton();
  const int tx = toggle.X() + 3, ty = toggle.Y() + 3;
  EXPECT_EQ(g_MessageLog->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, tx, ty).get()), 3);
  // The press alone changes nothing; the panel switches on the release over the button.
  EXPECT_TRUE(g_MessageLog->visible);
  EXPECT_EQ(g_MessageLog->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, tx, ty).get()), 3);
  EXPECT_FALSE(g_MessageLog->visible);
  // Hidden, the panel takes no events and draws only its button.
  EXPECT_EQ(g_MessageLog->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 300, h - 20).get()), 0);
  g_BackBuffer->Fill(fill);
  g_MessageLog->Draw(0);
  ASSERT_TRUE(interface_test::WriteBackBuffer("message_log_hidden.bmp"));
  EXPECT_EQ(interface_test::Pixel(*g_BackBuffer, 400, h - 3), fill);
  EXPECT_EQ(g_MessageLog->EntryCount(), 7);  // the records stay
  // Puts the button in the bottom left corner. The reference taken earlier is to this same button,
  // so the next click point is read from the new place.
  g_MessageLog->ToggleButton().SetPosition(0, h - g_MessageLog->ToggleButton().GetHeight());
  const int hx = toggle.X() + 3, hy = toggle.Y() + 3;
  g_MessageLog->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, hx, hy).get());
  g_MessageLog->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, hx, hy).get());
  EXPECT_TRUE(g_MessageLog->visible);
  // The chat panel's copy.
  g_MessageLog->SaveShown();
  // Hides the panel directly, without the button, so only the saved copy can bring it back.
  g_MessageLog->visible = false;
  widget_services::RestoreMessageLogShown();
  EXPECT_TRUE(g_MessageLog->visible);
}

}  // namespace
