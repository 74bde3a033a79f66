// The message log over the map of the generated scenario: posts during a game become dated
// lines in the panel, and a double click on one centres the map on its province.
#include <gtest/gtest.h>

#include "core/draw_list.h"
#include "core/game_settings.h"
#include "core/text_database.h"
#include "interface/map_view/view_state.h"
#include "interface/messages/message_log.h"
#include "interface/messages/message_types.h"
#include "interface/player/player_country.h"
#include "media/font.h"
#include "tests/interface/interface_test_support.h"
#include "tests/interface/map_game.h"
#include "widgets/scroll_list.h"
#include "world/map/province.h"

namespace {

using interface_test::InputEvent;

// A fixture with a running game on the drawn map. It also copies the global type flags, because
// the test switches boxes off and later tests in the same process would otherwise inherit that.
class MessageLogMap : public interface_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
    ASSERT_TRUE(g_TextDatabase.Load(0));
    g_FontRegistry = new CFontRegistry;
    LoadStartupFonts();
    g_GameSettings = new CGameSettings;
    savedFlags_ = g_MessageTypeFlags;
    RegisterPlayerCountry();
    RegisterMessages();
    // Both registrations come before the start: the game's preparation makes the message log,
    // which the test then finds in g_MessageLog.
    ASSERT_TRUE(game_.Start()) << game_.Failure();
  }
  void TearDown() override {
    // The game stops before the log goes, and the fonts go last, so nothing is taken away while
    // what was set up after it still stands.
    game_.Stop();
    DestroyMessageLog();
    UnregisterMessages();
    UnregisterPlayerCountry();
    g_MessageTypeFlags = savedFlags_;
    delete g_GameSettings;
    g_GameSettings = nullptr;
    DestroyStartupFonts();
    delete g_FontRegistry;
    g_FontRegistry = nullptr;
    ScreenTest::TearDown();
  }
  interface_test::MapGame game_;
  std::array<MessageTypeFlags, kMessageTypeCount> savedFlags_{};
};

TEST_F(MessageLogMap, WarAndBattleLinesOverTheMap) {
  ASSERT_NE(g_MessageLog, nullptr);  // made by the game's preparation
  // With box off, a post of these types leaves just its line in the log and no box covers the
  // panel in the picture.
  for (int type : {3, 28, 31, 37}) g_MessageTypeFlags[type].box = 0;
  PostGameMessageAt(3, 4, "", "Valdemar", 78);
  PostGameMessageAt(28, 1, "", "Uppland", 3);
  PostEventMessage(31, 1, "", "Valdemar", "Uppland", 2);
  PostGameMessageAt(37, 1, "", "Dalarna", 12);
  ASSERT_EQ(g_MessageLog->EntryCount(), 4);
  // Record 0 is the first post. The search starts at the separator, since the date before it
  // depends on the scenario.
  EXPECT_NE(g_MessageLog->Record(0).text.find(" : Valdemar has declared war on us"),
            std::string::npos);
  for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
  g_BackBuffer->Fill(0);
  g_DrawList->DrawAll();
  // Drawing also places the entries, so the click point below can be read from the war entry only
  // after this.
  g_MessageLog->Draw(0);
  EXPECT_TRUE(interface_test::WriteBackBuffer("message_log_map.bmp"));
  // A double click on the war line centres the map on province 78.
  CMessageLogEntry* war = nullptr;
  for (Drawable* item : g_MessageLog->List()) {
    auto* entry = static_cast<CMessageLogEntry*>(item);
    if (entry->type == 3) war = entry;
  }
  ASSERT_NE(war, nullptr);
  const int x = war->X() + 30, y = war->Y() + 2;
  EXPECT_EQ(g_MessageLog->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOUBLECLICK_, x, y).get()), 3);
  const CPoint centre = g_ViewCenter;
  // The expected centre goes through SetViewCenter too, so any adjustment made there applies to
  // both sides of the comparison.
  const CPoint target = GetProvinceCenter(78);
  SetViewCenter(target.x, target.y);
  EXPECT_EQ(centre.x, g_ViewCenter.x);
  EXPECT_EQ(centre.y, g_ViewCenter.y);
}

}  // namespace
