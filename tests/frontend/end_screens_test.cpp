// The victory and defeat screens: their texts by kind, the points truncated, the result text
// kept, OK closing the network session (again, harmlessly) and the way on: victory to the
// credits with an empty back stack, defeat to the main menu.
#include "frontend/screens/end_screens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/text_database.h"
#include "tests/frontend/front_end_test_support.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "widgets/widget_services.h"
#include "world/country/country.h"

namespace frontend_test {
namespace {

class EndScreenTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    country_ = std::make_unique<CCountry>();
    g_Countries[kCountry] = country_.get();
  }
  void TearDown() override {
    if (g_Countries[kCountry] == country_.get()) g_Countries[kCountry] = nullptr;
    country_.reset();
    FrontEndTest::TearDown();
  }
  CEndScreen* Screen() { return dynamic_cast<CEndScreen*>(Manager().CurrentScreen()); }
  // Shows the screen and hands it the result as the player's country does.
  CEndScreen* Show(int screenId, float points, int kind = 1) {
    country_->vp = points;
    Manager().ShowScreen(screenId);
    widget_services::SetGameResult("You end the game.", kCountry, kind);
    return Screen();
  }
  void Screenshot(const char* name) {
    namespace fs = std::filesystem;
    Manager().Draw(0);
    CGraphics::SaveScreenshot();
    const fs::path data = fs::read_symlink("gfx").parent_path();
    fs::copy_file("ScreenSave0.bmp", data / name, fs::copy_options::overwrite_existing);
    fs::remove("ScreenSave0.bmp");
  }

  static constexpr int kCountry = 3;
  std::unique_ptr<CCountry> country_;
};

TEST_F(EndScreenTest, TheTextsByKindAndThePointsTruncated) {
  CEndScreen* victory = Show(7, 99.9f, 1);
  ASSERT_NE(victory, nullptr);
  ASSERT_NE(victory->Panel(), nullptr);
  EXPECT_EQ(victory->ResultText(), "You end the game.");
  EXPECT_EQ(victory->Panel()->Heading(), GetText("VICTORY_HEADING_1"));
  EXPECT_NE(victory->Panel()->PointsLine().find("99"), std::string::npos);
  EXPECT_EQ(victory->Panel()->PointsLine().find("100"), std::string::npos);
  EXPECT_EQ(victory->Panel()->Description(), GetText("VICTORY_DESC_1"));
  EXPECT_EQ(victory->OkButton().X(), 320);
  EXPECT_EQ(victory->OkButton().Y(), 360);
  Screenshot("victory.bmp");

  victory = Show(7, 12.0f, 0);
  EXPECT_EQ(victory->Panel()->Heading(), GetText("VICTORY_HEADING_2"));
  EXPECT_EQ(dynamic_cast<CVictoryScreen*>(victory)->Kind(), 0);

  CEndScreen* defeat = Show(8, -3.7f);
  ASSERT_NE(defeat, nullptr);
  EXPECT_EQ(defeat->Panel()->Heading(), GetText("DEFEAT_HEADING"));
  EXPECT_NE(defeat->Panel()->PointsLine().find("-3"), std::string::npos);
  EXPECT_EQ(defeat->Panel()->PointsLine().find("-4"), std::string::npos);
  EXPECT_EQ(CEndScreen::ShownPoints(kCountry), -3);
  // The long description is the list's to scroll; the heading stays where it is drawn.
  EXPECT_GT(defeat->Panel()->List().Count(), 1);
  Screenshot("defeat.bmp");

  // The caller keeps the result text to 255 characters; the screen too.
  EXPECT_EQ(defeat->SetResultText(std::string(300, 'x')), 256);
  EXPECT_EQ(defeat->ResultText().size(), 255u);
}

TEST_F(EndScreenTest, OkClosesTheSessionAndGoesOn) {
  Record(10, 10, 0);
  Record(0, 0, 1);
  // Victory: the credits, with nothing to go back to; the session closed twice is harmless.
  Show(7, 50.0f);
  if (g_Session != nullptr) g_Session->Close();
  PassDelay();
  EXPECT_EQ(Send(13), 3);
  EXPECT_EQ(CurrentId(), 10);
  EXPECT_TRUE(Stack().empty());
  // Defeat: the main menu.
  Show(8, 5.0f);
  PassDelay();
  EXPECT_EQ(Send(13), 3);
  EXPECT_EQ(CurrentId(), 0);
}

}  // namespace
}  // namespace frontend_test
