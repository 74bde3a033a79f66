/*
 * Runs CGraphics on a headless display and checks what reaches the screen. Most tests call
 * StartGraphics, draw into g_BackBuffer, call Present and then read the result back through
 * platform::LastPresentedFrame. Pixel format, activity flag, cursor list and back buffer are
 * globals, so TearDown has to run between two starts, and tests that loop over formats call it by
 * hand. Cursor tests feed the mouse position through a callback, screenshot tests compare files
 * written to the working directory, and the last test captures standard error.
 */
#include "media/graphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "media/directx_error.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "tests/media/graphics_test_support.h"
#include "tests/support/test_support.h"

namespace {

using graphics_test::Bytes;
using graphics_test::FixtureFolder;
using graphics_test::GraphicsTest;

// The position source is a plain function, so the coordinates live in globals. They keep their
// values from one test to the next; a test that cares where the cursor lands must set them itself.
int g_mouseX = 0, g_mouseY = 0;
void TestMouse(int& x, int& y) {
  x = g_mouseX;
  y = g_mouseY;
}

// A 16-bit pattern that differs per pixel in both formats.
std::uint16_t Pattern(int x, int y) {
  // Neighbours differ by 37 across and 101 down, so a shifted or sheared copy shows up. Pattern(5,
  // 7) is 185 + 707 = 892, or 0x037C. The mask keeps bit 15 clear, which makes each value valid in
  // 555 as well.
  return static_cast<std::uint16_t>((x * 37 + y * 101) & 0x7FFF);
}

// Works on 16-bit images only. Going through Row(y) for each line keeps it independent of the
// image's pitch.
void FillPattern(CImageBase& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      reinterpret_cast<std::uint16_t*>(image.Row(y))[x] = Pattern(x, y);
}

// A 24-bit cursor file: a 4 x 3 block of white with a pure-green (transparent) corner.
std::string WriteCursor(const FixtureFolder& folder, const std::string& name, int w = 4,
                        int h = 3) {
  // BuildBmp passes y counted from the top, so (0, 0) is the top-left pixel on screen although the
  // file stores its rows bottom-up. Full green with no red or blue becomes exactly the colour key
  // in either format.
  return folder.Write(name, graphics_test::BuildBmp(24, w, h, false, [](int x, int y) {
                        return (x == 0 && y == 0) ? 0x00FF00u : 0xFFFFFFu;
                      }));
}

class Graphics : public GraphicsTest {};

TEST_F(Graphics, MakeColourInBothFormats) {
  struct Case {
    std::uint16_t mask;
    int r, g, b;
    std::uint16_t expected;
  };
  // Components are clamped to 0..255 first, then cut to the channel width. In 565 the input (8, 4,
  // 8) gives 1 in each channel: 0x0800 + 0x0020 + 0x0001 = 0x0821. In 555 green loses three bits
  // too, so it takes 8 to reach 1, and (8, 8, 8) gives 0x0421.
  const Case cases[] = {
      {platform::kGreenMask565, 300, 300, 300, 0xFFFF},
      {platform::kGreenMask565, 255, 255, 255, 0xFFFF},
      {platform::kGreenMask565, 0, 255, 0, 0x07E0},
      {platform::kGreenMask565, 8, 4, 8, 0x0821},
      {platform::kGreenMask565, -5, 0, -1, 0x0000},
      {platform::kGreenMask555, 300, 300, 300, 0x7FFF},
      {platform::kGreenMask555, 0, 255, 0, 0x03E0},
      {platform::kGreenMask555, 8, 8, 8, 0x0421},
  };
  for (const Case& c : cases) {
    StartGraphics(c.mask);
    EXPECT_EQ(CGraphics::MakeColour(c.r, c.g, c.b), c.expected) << c.r << "," << c.g << "," << c.b;
    // The colour key is pure green at full strength, which is the same value as the green mask.
    EXPECT_EQ(g_ColourKey, c.mask);
    // Each pass creates a new graphics system, so the old one has to go first. The fixture calls
    // TearDown once more at the end, which means shutting down twice in a row must work.
    TearDown();
  }
  // Formats 0 and 1 are 565 and 555; with any other value here, even white comes out as 0. The
  // next StartGraphics sets the format again.
  g_PixelFormat = 2;
  EXPECT_EQ(CGraphics::MakeColour(255, 255, 255), 0);
}

TEST_F(Graphics, PresentCopiesTheBackBufferIntoAScreenOfAnotherPitch) {
  for (std::uint16_t mask : {platform::kGreenMask565, platform::kGreenMask555}) {
    // A back buffer row is 800 * 2 = 1600 bytes but a screen row is 2048, so Present must copy row
    // by row. One block copy would shift each row further than the last.
    StartGraphics(mask, 2048);
    EXPECT_EQ(g_PixelFormat, mask == platform::kGreenMask565 ? 0 : 1);
    EXPECT_EQ(g_ScreenRect, (CRect{0, 0, 800, 600}));
    EXPECT_EQ(CGraphics::GetScreenWidth(), 800);
    EXPECT_EQ(CGraphics::GetBackBufferPitch(), 1600);
    FillPattern(*g_BackBuffer);
    // The counter is compared with its value just before the call, so earlier presents do not
    // matter.
    const int flips = platform::LastPresentedFrame().flips;
    CGraphics::Present();
    const platform::PresentedFrame& frame = platform::LastPresentedFrame();
    EXPECT_EQ(frame.flips, flips + 1);
    EXPECT_EQ(frame.pitch, 2048);
    EXPECT_EQ(frame.greenMask, mask);
    // Mismatches are counted and checked once; an expectation per pixel could print 480000
    // failures.
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) wrong += frame.Pixel(x, y) != Pattern(x, y);
    EXPECT_EQ(wrong, 0);
    TearDown();
  }
}

TEST_F(Graphics, NothingIsPresentedWhileInactive) {
  StartGraphics();
  // 0x1111 is presented while active. The 0x2222 drawn afterwards must stay in the back buffer, so
  // finding 0x1111 on screen proves that neither call below copied anything.
  g_BackBuffer->Fill(0x1111);
  CGraphics::Present();
  g_BackBuffer->Fill(0x2222);
  // The flag is set after the first Present, since StartGraphics turns it on. TearDown restores it
  // to 1 for later tests.
  g_AppActive = 0;
  const int flips = platform::LastPresentedFrame().flips;
  CGraphics::Present();
  CGraphics::PresentRect(CRect{0, 0, 800, 600});
  EXPECT_EQ(platform::LastPresentedFrame().flips, flips);
  EXPECT_EQ(platform::LastPresentedFrame().Pixel(10, 10), 0x1111);
}

TEST_F(Graphics, PresentRectLeavesTheRestOfTheOtherPage) {
  StartGraphics();
  // Page A gets 0x1111, page B 0x2222; then only a rectangle of 0x3333 goes to page A.
  g_BackBuffer->Fill(0x1111);
  CGraphics::Present();
  g_BackBuffer->Fill(0x2222);
  CGraphics::Present();
  g_BackBuffer->Fill(0x3333);
  // Two full presents come first so that both pages hold known colours. Presenting a rectangle
  // still flips, and what surrounds the rectangle is the page from two flips ago.
  CGraphics::PresentRect(CRect{100, 200, 300, 250});
  const platform::PresentedFrame& frame = platform::LastPresentedFrame();
  EXPECT_EQ(frame.Pixel(100, 200), 0x3333);
  // Right and bottom are exclusive: (299, 249) is the last pixel copied and x = 300 already shows
  // the old page.
  EXPECT_EQ(frame.Pixel(299, 249), 0x3333);
  // 0x1111 and not 0x2222, because the page being shown is A, which missed the second fill.
  EXPECT_EQ(frame.Pixel(300, 249), 0x1111);
  EXPECT_EQ(frame.Pixel(99, 200), 0x1111);
  EXPECT_EQ(frame.Pixel(0, 0), 0x1111);
}

TEST_F(Graphics, CursorIndicesSelectionAndEdges) {
  StartGraphics();
  FixtureFolder folder;
  const std::string cursor = WriteCursor(folder, "cursor.bmp");
  CDisplay::SetCursorPositionSource(&TestMouse);
  // Numbering starts at 1 because index 0 stands for no cursor. Adding the same file again makes a
  // second entry, and the count includes slot 0, hence 3 after two calls.
  EXPECT_EQ(CGraphics::AddCursor(cursor.c_str()), 1);
  EXPECT_EQ(CGraphics::AddCursor(cursor.c_str()), 2);
  EXPECT_EQ(g_Cursors.count, 3);
  ASSERT_NE(g_Cursors.images[1]->Surface(), nullptr);  // a surface of its own
  EXPECT_TRUE(g_Cursors.images[1]->Surface()->HasColourKey());

  // On a black back buffer, a white pixel in the frame can only come from the cursor.
  g_BackBuffer->Fill(0);
  CGraphics::Present();  // the first flip after start shows no cursor
  struct Case {
    int selected, mouseX, mouseY;
    CRect white;  // where the cursor's white pixels land; empty for none
    bool corner;  // the transparent corner lies at the white rectangle's top-left
  };
  // At (798, 599) only two columns and one row of the 4 x 3 cursor fit. Column 798 is the
  // transparent corner, which leaves the single white pixel at 799. Negative mouse positions are
  // moved to 0 instead of cutting the cursor, so (-5, -7) shows the full block at (0, 0).
  const Case cases[] = {
      {0, 10, 10, {}, false},  // no cursor selected
      {3, 10, 10, {}, false},  // not below the count
      {1, 10, 10, {10, 10, 14, 13}, true},
      {2, 798, 599, {799, 599, 800, 600}, false},  // cut at the right and bottom edges
      {1, -5, -7, {0, 0, 4, 3}, true},             // left of and above the screen: at 0
  };
  for (const Case& c : cases) {
    CGraphics::SelectCursor(c.selected);
    g_mouseX = c.mouseX;
    g_mouseY = c.mouseY;
    CGraphics::Present();
    const platform::PresentedFrame& frame = platform::LastPresentedFrame();
    // Starts inside out so that the first white pixel sets all four sides. If none is found, right
    // stays -1, which is the test for an absent cursor.
    CRect white{800, 600, -1, -1};
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (frame.Pixel(x, y) == 0xFFFF) {
          white.left = std::min(white.left, x);
          white.top = std::min(white.top, y);
          white.right = std::max(white.right, x + 1);
          white.bottom = std::max(white.bottom, y + 1);
        }
    if (c.white.right == 0) {
      EXPECT_EQ(white.right, -1) << "selected " << c.selected;
    } else {
      // The box still begins at the transparent corner, since the white pixels beside and below it
      // reach the same left and top.
      EXPECT_EQ(white, c.white) << "selected " << c.selected;
      // The green corner is transparent.
      if (c.corner) {
        EXPECT_EQ(frame.Pixel(c.white.left, c.white.top), 0) << c.selected;
      }
    }
    // Never in the back buffer.
    int drawn = 0;
    // The cursor goes onto the screen page after the copy. Were it drawn into the back buffer,
    // each move would leave a trail behind.
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) drawn += graphics_test::PixelAt(*g_BackBuffer, x, y) != 0;
    EXPECT_EQ(drawn, 0);
  }
}

TEST_F(Graphics, CursorWithoutASurfaceIsDrawnInSoftware) {
  StartGraphics(platform::kGreenMask555);
  FixtureFolder folder;
  const std::string cursor = WriteCursor(folder, "cursor.bmp");
  CDisplay::SetCursorPositionSource(&TestMouse);
  // Must come before AddCursor, because the image picks its storage while loading. With no surface
  // available it falls back to memory and keys its pixels itself.
  platform::SetOffscreenSurfacesFail(true);
  CGraphics::SelectCursor(CGraphics::AddCursor(cursor.c_str()));
  CSurface* image = g_Cursors.images[1];
  EXPECT_EQ(image->Surface(), nullptr);
  EXPECT_EQ(image->StorageMode(), kStorageMemory);
  EXPECT_TRUE(image->KeyPixels());
  g_BackBuffer->Fill(0x0001);
  g_mouseX = 50;
  g_mouseY = 60;
  // Two presents are needed, as the first flip after a start shows no cursor.
  CGraphics::Present();
  CGraphics::Present();
  const platform::PresentedFrame& frame = platform::LastPresentedFrame();
  EXPECT_EQ(frame.Pixel(50, 60), 0x0001);  // transparent corner
  EXPECT_EQ(frame.Pixel(51, 60), 0x7FFF);
  // The cursor covers columns 50 to 53 and rows 60 to 62, so this is its last pixel and the next
  // one checks the first column outside. White is 0x7FFF in 555.
  EXPECT_EQ(frame.Pixel(53, 62), 0x7FFF);
  EXPECT_EQ(frame.Pixel(54, 62), 0x0001);
}

TEST_F(Graphics, ResetVideoModeReloadsTheCursors) {
  StartGraphics();
  FixtureFolder folder;
  // The loader is a lambda without captures, so what it uses must have static storage. Both
  // variables are assigned again on entry because statics outlive one run of the test.
  static std::string desktopCursor;
  desktopCursor = WriteCursor(folder, "desktop.bmp");
  static int loads;
  loads = 0;
  CDisplay::SetCursorPositionSource(&TestMouse);
  // Keeps the cursor well away from (5, 7), the pixel compared after the reset.
  g_mouseX = 700;
  g_mouseY = 500;
  SetDesktopCursorLoader([] {
    ++loads;
    // Getting index 1 here shows that the old list was emptied before the loader ran.
    EXPECT_EQ(CGraphics::AddCursor(desktopCursor.c_str()), 1);
  });
  // Three cursors bring the count to 4, so the 3 expected afterwards cannot be left over from
  // before.
  CGraphics::AddCursor(desktopCursor.c_str());
  CGraphics::AddCursor(desktopCursor.c_str());
  CGraphics::AddCursor(desktopCursor.c_str());
  FillPattern(*g_BackBuffer);
  CGraphics::ResetVideoMode();
  EXPECT_EQ(loads, 1);
  // Desktop cursor at 1, the select cursor after it, selected.
  EXPECT_EQ(g_Cursors.count, 3);
  EXPECT_EQ(g_Cursors.selected, 2);
  // The back buffer survives; the screen image is new and attached.
  ASSERT_NE(g_ScreenImage, nullptr);
  EXPECT_EQ(graphics_test::PixelAt(*g_BackBuffer, 5, 7), Pattern(5, 7));
  CGraphics::Present();
  EXPECT_EQ(platform::LastPresentedFrame().Pixel(5, 7), Pattern(5, 7));
}

TEST_F(Graphics, FailedModeResetLeavesNoScreenImageAndRetries) {
  StartGraphics();
  CDisplay::SetCursorPositionSource(&TestMouse);
  g_mouseX = 700;
  g_mouseY = 500;
  g_BackBuffer->Fill(0x0F0F);
  CGraphics::Present();
  // Only the next mode set fails, so the second reset further down can succeed.
  platform::FailNextModeSets(1);
  testing_support::ClearBoxes();
  CGraphics::ResetVideoMode();
  // A null screen image is the state after a failed reset. Present and PresentRect must check for
  // it and do nothing, while the back buffer stays alive.
  EXPECT_EQ(g_ScreenImage, nullptr);
  ASSERT_NE(g_BackBuffer, nullptr);
  const int flips = platform::LastPresentedFrame().flips;
  CGraphics::Present();
  CGraphics::PresentRect(CRect{0, 0, 10, 10});
  EXPECT_EQ(platform::LastPresentedFrame().flips, flips);
  // The next activation sets the mode again.
  CGraphics::ResetVideoMode();
  ASSERT_NE(g_ScreenImage, nullptr);
  CGraphics::Present();
  EXPECT_EQ(platform::LastPresentedFrame().flips, flips + 1);
  // 0x0F0F was drawn before the failure and never redrawn, so the picture outlasts both resets.
  EXPECT_EQ(platform::LastPresentedFrame().Pixel(3, 3), 0x0F0F);
}

TEST_F(Graphics, SetVideoModeFailsWithoutADisplay) {
  // No graphics system has been started yet, so there is no display to switch. The later call
  // fails for another reason: a depth of 8 bits is refused even with a display.
  EXPECT_FALSE(CGraphics::SetVideoMode(800, 600, 16, false));
  StartGraphics();
  EXPECT_FALSE(CGraphics::SetVideoMode(800, 600, 8, false));
}

TEST_F(Graphics, SurfaceImagesDrawOnlyOntoSurfaces) {
  StartGraphics();
  FixtureFolder folder;
  const std::string file = WriteCursor(folder, "image.bmp");
  CSurface image(file.c_str(), kStorageSurface, false);
  ASSERT_NE(image.Surface(), nullptr);
  EXPECT_EQ(image.Width(), 4);
  CSurface memory(8, 8, 16, kStorageMemory);
  memory.Fill(0x1234);
  // The blit reports success although it draws nothing: a surface image cannot be drawn onto an
  // image in memory. Callers cannot tell this case from the return value.
  EXPECT_TRUE(image.BlitTo(0, 0, &memory));
  EXPECT_EQ(graphics_test::PixelAt(memory, 1, 1), 0x1234);
  // Lock gives the surface's pixels.
  const std::uint8_t* pixels = image.Lock();
  ASSERT_NE(pixels, nullptr);
  // Byte 2 is the low half of the second pixel, which is white; the first pixel holds the green
  // key.
  EXPECT_EQ(pixels[2], 0xFF);
  image.Unlock();
  // An 8-bit file asked for as a surface stays in memory.
  const std::string file8 = folder.Write(
      "eight.bmp", graphics_test::BuildBmp(8, 4, 2, false, [](int, int) { return 3u; }));
  // The requested storage is a wish and not a guarantee, so code that needs a surface has to check
  // StorageMode or Surface afterwards.
  CSurface eight(file8.c_str(), kStorageSurface, false);
  EXPECT_EQ(eight.StorageMode(), kStorageMemory);
  EXPECT_EQ(eight.Row(1)[3], 3);
  // A missing file is reported once.
  testing_support::ClearBoxes();
  // The constructor cannot return an error, so failure shows as one message box and a width of 0.
  CSurface missing((folder.Name() + "\\missing.bmp").c_str(), kStorageSurface, false);
  EXPECT_EQ(testing_support::Boxes().size(), 1u);
  EXPECT_EQ(missing.Width(), 0);
}

// Screenshots are written into the working directory: each test runs in a folder of its own.
class Screenshot : public GraphicsTest {
 protected:
  // The folder name is relative, so this works only from the original directory, and a second call
  // needs a TearDown in between. The path cache is dropped because its entries belong to the
  // directory just left.
  void EnterFolder() {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Name());
    platform::ForgetPathCache();
  }
  void TearDown() override {
    // An empty previous_ means the folder was never entered. Going back must happen before folder_
    // is destroyed, since its destructor removes the folder by relative name.
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    platform::ForgetPathCache();
    GraphicsTest::TearDown();
  }
  FixtureFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(Screenshot, KnownBackBufferGivesTheExactFile) {
  for (std::uint16_t mask : {platform::kGreenMask565, platform::kGreenMask555}) {
    StartGraphics(mask);
    EnterFolder();
    FillPattern(*g_BackBuffer);
    ASSERT_TRUE(CGraphics::SaveScreenshot());
    const Bytes file = graphics_test::ReadFile("ScreenSave0.bmp");
    // 54 header bytes plus 800 * 600 * 3. A row of 2400 bytes is already a multiple of 4, so there
    // is no padding.
    ASSERT_EQ(file.size(), 1440054u);
    // Starts as zeros, so the fields not set below, such as compression and image size, are
    // checked to be 0.
    Bytes header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    graphics_test::Put32(header, 2, 1440054);  // the true size, so every reader opens it
    graphics_test::Put32(header, 10, 54);
    graphics_test::Put32(header, 14, 40);
    graphics_test::Put32(header, 18, 800);
    graphics_test::Put32(header, 22, 600);
    graphics_test::Put16(header, 26, 1);
    graphics_test::Put16(header, 28, 24);
    graphics_test::Put32(header, 38, 2834);
    graphics_test::Put32(header, 42, 2834);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
    Bytes expected;
    // A positive height means the bottom row is stored first, and each pixel is written as blue,
    // green, red.
    for (int y = 599; y >= 0; --y)
      for (int x = 0; x < 800; ++x) {
        // Channels are shifted up and their low bits left at zero. For 0x037C blue is 28 << 3 =
        // 224 and red is 0 in both formats, while green is 27 << 2 = 108 in 565 but 27 << 3 = 216
        // in 555. White is therefore saved as 248 or 252 per channel, never 255.
        const std::uint16_t p = Pattern(x, y);
        expected.push_back(static_cast<std::uint8_t>((p & 0x1F) << 3));
        if (mask == platform::kGreenMask565) {
          expected.push_back(static_cast<std::uint8_t>(((p >> 5) & 0x3F) << 2));
          expected.push_back(static_cast<std::uint8_t>((p >> 11) << 3));
        } else {
          expected.push_back(static_cast<std::uint8_t>(((p >> 5) & 0x1F) << 3));
          expected.push_back(static_cast<std::uint8_t>(((p >> 10) & 0x1F) << 3));
        }
      }
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 54)) << mask;
    // Frees number 0 again; otherwise the second format would be saved under the next number and
    // this name would hold the old picture.
    std::filesystem::remove("ScreenSave0.bmp");
    TearDown();
    // Marks the folder as left, so the fixture's own TearDown does not change directory again.
    previous_.clear();
  }
}

TEST_F(Screenshot, FirstUnusedNumberAndNoCursor) {
  StartGraphics();
  EnterFolder();
  g_BackBuffer->Fill(0);
  // A cursor is on screen, but never in the screenshot.
  std::filesystem::create_directories("c");
  {
    // Written by hand because FixtureFolder::Write uses a path relative to the original directory.
    // The enclosing block closes the stream, so the data is on disk before AddCursor reads it.
    std::ofstream out("c/cursor.bmp", std::ios::binary);
    const Bytes bmp = graphics_test::BuildBmp(24, 4, 3, false, [](int, int) { return 0xFFFFFFu; });
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  CDisplay::SetCursorPositionSource(&TestMouse);
  g_mouseX = g_mouseY = 0;
  CGraphics::SelectCursor(CGraphics::AddCursor("c\\cursor.bmp"));
  CGraphics::Present();
  CGraphics::Present();
  // Makes sure the cursor really is visible; without this the black pixels below would prove
  // nothing.
  ASSERT_EQ(platform::LastPresentedFrame().Pixel(1, 1), 0xFFFF);

  // With number 1 taken, the first free number is 0 and the one after that is 2.
  std::ofstream("ScreenSave1.bmp") << "x";
  ASSERT_TRUE(CGraphics::SaveScreenshot());  // fills the gap
  EXPECT_TRUE(std::filesystem::exists("ScreenSave0.bmp"));
  const Bytes shot = graphics_test::ReadFile("ScreenSave0.bmp");
  ASSERT_EQ(shot.size(), 1440054u);
  // The top-left pixel is the last row's first pixel: black, not the cursor's white.
  const std::size_t topLeft = 54 + 599 * 2400;
  EXPECT_EQ(shot[topLeft + 3], 0);
  EXPECT_EQ(shot[topLeft + 4], 0);
  ASSERT_TRUE(CGraphics::SaveScreenshot());
  EXPECT_TRUE(std::filesystem::exists("ScreenSave2.bmp"));
  EXPECT_FALSE(std::filesystem::exists("ScreenSave3.bmp"));

  // An unknown pixel format must be refused before a file is created, so no empty ScreenSave3.bmp
  // may appear.
  g_PixelFormat = 2;
  EXPECT_FALSE(CGraphics::SaveScreenshot());
  EXPECT_FALSE(std::filesystem::exists("ScreenSave3.bmp"));
}

TEST(DirectXError, ReportsToStandardError) {
  ::testing::internal::CaptureStderr();
  // The code is above the signed 32-bit maximum, so it is cast and passed as a negative number. A
  // known code is reported by name, an unknown one as its decimal value.
  ReportDirectXError("DirectDraw", 42, static_cast<std::int32_t>(0x887601C2u));
  ReportDirectXError("DirectSound", 7, 12345);
  const std::string text = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("\nError Reported in DirectDraw (42)"), std::string::npos);
  EXPECT_NE(text.find("DDERR_SURFACELOST"), std::string::npos);
  EXPECT_NE(text.find("Error Reported in DirectSound (7)"), std::string::npos);
  EXPECT_NE(text.find("DirectX: Unknown Error (12345)"), std::string::npos);
}

}  // namespace
