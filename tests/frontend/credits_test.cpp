// The credits screen: the grammar of db\credits.txt, the lines rising one pixel a frame and
// starting again after one blank line, and a click or key that leaves.
#include "frontend/screens/credits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/event_types.h"
#include "media/font.h"
#include "tests/frontend/front_end_test_support.h"
#include "widgets/text_label.h"

namespace frontend_test {
namespace {

// Gives each test a credits file of its own and steps the screen frame by frame through Scroll(),
// so positions can be checked to the pixel without a clock.
class CreditsScreenTest : public FrontEndTest {
 protected:
  // The test's own db folder (the shared files linked) with its own credits file.
  static void WriteCredits(const std::string& text) {
    namespace fs = std::filesystem;
    // Only the first call in a test finds the link. It is replaced by a real folder, since writing
    // through the link would overwrite the shared credits file; later calls just rewrite the
    // private one.
    if (fs::is_symlink("db")) {
      const fs::path shared = fs::read_symlink("db");
      fs::remove("db");
      fs::create_directories("db");
      for (const fs::directory_entry& e : fs::directory_iterator(shared))
        if (e.path().filename() != "credits.txt") fs::create_symlink(e.path(), fs::path("db") / e.path().filename());
    }
    // Binary mode keeps the \r\n line ends exactly as the test gives them.
    std::ofstream("db/credits.txt", std::ios::binary) << text;
    platform::ForgetPathCache();
  }
  // A line that is not a text label yields "?", so the comparison fails with a readable difference
  // instead of a crash.
  static std::string Text(const Drawable* line) {
    const auto* label = dynamic_cast<const CTextLabel*>(line);
    return label ? label->FullText() : "?";
  }
  static CFont* FontOf(const Drawable* line) {
    const auto* label = dynamic_cast<const CTextLabel*>(line);
    return label ? label->Font() : nullptr;
  }
  static void Frames(CCreditsScreen& screen, int n) {
    for (int i = 0; i < n; ++i) screen.Scroll();
  }
};

TEST_F(CreditsScreenTest, TheGrammarOfTheCreditsFile) {
  WriteCredits(
      "#8The Title\r\n"
      "A plain line\r\n"
      "@A Name\r\n"
      "-never shown\r\n"
      "!\r\n"
      "#3Bold words\r\n"
      "#5@Bold white\r\n"
      "#9Odd digit\r\n"
      "The last line, without an end");
  // The lines are read on construction, so the file has to be written before the screen is made.
  CCreditsScreen screen;
  std::vector<std::string> texts;
  for (const Drawable* line : screen.Lines()) texts.push_back(Text(line));
  // Nine lines go in and eight come out, because the one starting with '-' is dropped; later
  // indices are therefore one lower than in the file. '@' turns into the prefix \xA7W, also after
  // a font digit, and "#9" names no font and stays in the text.
  EXPECT_EQ(texts, (std::vector<std::string>{"The Title", "A plain line", "\xA7WA Name", "!", "Bold words",
                                             "\xA7WBold white", "#9Odd digit", "The last line, without an end"}));
  ASSERT_EQ(screen.Lines().size(), 8u);
  EXPECT_EQ(FontOf(screen.Lines()[0]), FindFont("gfx\\fonts\\garamond24bold.bmp"));
  // The next line is back in the default font.
  EXPECT_EQ(FontOf(screen.Lines()[1]), FindFont("gfx\\fonts\\garamond14.bmp"));
  EXPECT_EQ(FontOf(screen.Lines()[4]), FindFont("gfx\\fonts\\garamond14bold.bmp"));
  EXPECT_EQ(FontOf(screen.Lines()[6]), FindFont("gfx\\fonts\\garamond14.bmp"));
  EXPECT_TRUE(CCreditsScreen::IsSpacer(screen.Lines()[3]));
  EXPECT_FALSE(CCreditsScreen::IsSpacer(screen.Lines()[2]));
  // "-END" ends the reading.
  WriteCredits("First\r\n-END\r\nNever read\r\n");
  CCreditsScreen ended;
  ASSERT_EQ(ended.Lines().size(), 1u);
  EXPECT_EQ(Text(ended.Lines()[0]), "First");
}

TEST_F(CreditsScreenTest, LinesRiseAPixelAFrameAndStartAgainAfterABlank) {
  WriteCredits("#8Big\r\nSmall\r\n-END\r\n");
  CCreditsScreen screen;
  ASSERT_EQ(screen.Lines().size(), 2u);
  for (int i = 0; i < CCreditsScreen::kSlots; ++i) EXPECT_EQ(screen.Slot(i), screen.BlankLine());
  const int big = screen.Lines()[0]->GetHeight();
  const int small = screen.Lines()[1]->GetHeight();
  const int blank = screen.BlankLine()->GetHeight();
  // The heights must differ, or the checks below could not tell which line's height was used.
  ASSERT_GT(big, small);
  // The first frame brings the first line in below the screen.
  screen.Scroll();
  EXPECT_EQ(screen.Slot(59), screen.Lines()[0]);
  // The line enters and rises in the same frame, so one pixel of its height is already used up.
  EXPECT_EQ(screen.PixelsLeft(), big - 1);
  EXPECT_EQ(screen.SlotTop(59), 600 + big - 1);
  // Slot 58 lies above slot 59 by the height of the line in slot 59, which makes 600 + big - 1 -
  // big = 599.
  EXPECT_EQ(screen.SlotTop(58), 600 + big - 1 - big);
  // Once it rose whole, the second follows; the first stands above it by its height.
  Frames(screen, big);
  EXPECT_EQ(screen.Slot(59), screen.Lines()[1]);
  EXPECT_EQ(screen.Slot(58), screen.Lines()[0]);
  EXPECT_EQ(screen.PixelsLeft(), small - 1);
  EXPECT_EQ(screen.SlotTop(58), 600 + small - 1 - small);
  // After the last line one blank line, then the first again.
  Frames(screen, small);
  EXPECT_EQ(screen.Slot(59), screen.BlankLine());
  // The index has already wrapped to 0 while the blank line is rising.
  EXPECT_EQ(screen.NextLine(), 0);
  Frames(screen, blank);
  EXPECT_EQ(screen.Slot(59), screen.Lines()[0]);
  // Each new line pushes the others one slot up, so slots 59 down to 56 read first, blank, second,
  // first.
  EXPECT_EQ(screen.NextLine(), 1);
  EXPECT_EQ(screen.Slot(58), screen.BlankLine());
  EXPECT_EQ(screen.Slot(57), screen.Lines()[1]);
  EXPECT_EQ(screen.Slot(56), screen.Lines()[0]);
}

TEST_F(CreditsScreenTest, WithoutAFileOnlyBlankLinesRise) {
  // Called for its private db folder: without it, the removal below would delete the shared
  // credits file through the link.
  WriteCredits("");
  std::filesystem::remove("db/credits.txt");
  // Needed again, because the cache was last cleared while the file still existed.
  platform::ForgetPathCache();
  CCreditsScreen screen;
  EXPECT_TRUE(screen.Lines().empty());
  Frames(screen, 100);
  for (int i = 0; i < CCreditsScreen::kSlots; ++i) EXPECT_EQ(screen.Slot(i), screen.BlankLine());
  // Drawing must also work when no line was read.
  screen.Draw(0);
}

TEST_F(CreditsScreenTest, AClickOrAKeyLeavesAndTheFramesScroll) {
  Record(0, 0, 1);
  // 0 leaves by a key and takes the picture, 1 leaves by a click; the screen is shown anew for
  // each.
  for (int leave : {0, 1}) {
    Manager().ShowScreen(10);
    ASSERT_EQ(CurrentId(), 10);
    PassDelay();
    auto* screen = dynamic_cast<CCreditsScreen*>(Manager().CurrentScreen());
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->Lines().empty());
    // The frames' timer events scroll it.
    for (int i = 0; i < 400; ++i) Manager().HandleEvent(InputEvent(_CKVEVT_TIMER_TICK_LOOP_, 0, 0).get());
    // This test uses the shared credits file; after 400 ticks one of its lines must have reached
    // the bottom slot, which shows that timer events alone scroll.
    EXPECT_NE(screen->Slot(59), screen->BlankLine());
    if (leave == 0) {
      namespace fs = std::filesystem;
      Manager().Draw(0);
      CGraphics::SaveScreenshot();
      const fs::path data = fs::read_symlink("gfx").parent_path();
      fs::copy_file("ScreenSave0.bmp", data / "credits.bmp", fs::copy_options::overwrite_existing);
      fs::remove("ScreenSave0.bmp");
      EXPECT_EQ(Send('x'), 3);
    } else {
      EXPECT_EQ(Manager().HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 10, 10).get()), 3);
    }
    EXPECT_EQ(CurrentId(), 0);
  }
}

}  // namespace
}  // namespace frontend_test
