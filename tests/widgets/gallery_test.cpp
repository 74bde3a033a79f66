// Draws one of each widget into the back buffer and keeps the picture as
// "widgets_gallery.bmp" in the data folder, for a person to look at.
#include <filesystem>
#include <string>

#include "core/draw_list.h"
#include "core/text_database.h"
#include "media/palette.h"
#include "media/picture.h"
#include "tests/widgets/window_test_support.h"
#include "widgets/dropdown.h"
#include "widgets/edit_box.h"
#include "widgets/framed_window.h"
#include "widgets/image_button.h"
#include "widgets/radio_group.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "widgets/text_label.h"
#include "widgets/text_view.h"

namespace {

using widgets_test::InputEvent;
using widgets_test::Pixel;

class GalleryTest : public widgets_test::WindowTest {};

int CountInk(int left, int top, int right, int bottom, std::uint16_t background) {
  int ink = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x)
      ink += widgets_test::Pixel(*g_BackBuffer, x, y) != background;
  }
  return ink;
}

TEST_F(GalleryTest, OneOfEachWidgetIntoTheBackBuffer) {
  const std::uint16_t background = CGraphics::MakeColour(40, 44, 52);
  g_BackBuffer->Fill(background);
  LoadButtonSkins();
  g_TextDatabase.Load(0);
  g_DrawList = new CDrawList;
  CFont* font = Font();
  CFont* bold = Font("gfx\\fonts\\garamond14bold.bmp");
  ASSERT_NE(font, nullptr);
  ASSERT_NE(bold, nullptr);

  // Labels and a separator.
  CTextLabel label(font, "A label cut to its width because it is long", 180,
                   CGraphics::MakeColour(246, 237, 153), false);
  label.SetPosition(20, 20);
  label.Draw(0);
  CTextLabel centred(bold, "Centred", 180, CGraphics::MakeColour(255, 255, 255), true);
  centred.SetPosition(20, 40);
  centred.Draw(0);
  CEntryLabel entry(font, "Entry (plain)", 180, 1, g_NullId);
  entry.SetPosition(20, 60);
  entry.Draw(0);
  CEntryLabel hovered(font, "Entry (under the mouse)", 180, 2, g_NullId);
  hovered.Select();
  hovered.SetPosition(20, 76);
  hovered.Draw(0);
  CEntryLabel disabled(font, "Entry (disabled)", 180, 3, g_NullId);
  disabled.SetEnabled(false);
  disabled.SetPosition(20, 92);
  disabled.Draw(0);
  CSeparatorLine line(180, 4, CGraphics::MakeColour(246, 237, 153));
  line.SetPosition(20, 112);
  line.Draw(0);

  // Image buttons in their four looks, a radio group and text buttons.
  for (int frame = 0; frame < 4; ++frame) {
    CImageButton button("gfx\\interface\\menu\\scrollbar_top.bmp", 0, -1);
    button.SetFrame(frame);
    button.SetPosition(20 + frame * 24, 130);
    button.Draw(0);
  }
  CRadioGroup radio;
  for (int id = 1; id <= 3; ++id) {
    CRadioButton* button = radio.AddButton("gfx\\settings\\btn_radio.bmp", id);
    button->offsetX = 130 + (id - 1) * 22;
    button->offsetY = 130;
  }
  radio.Select(2);
  radio.Draw(0);
  CTextButton ok("OK", 1, 20, 160, 0, g_BackBuffer);
  ok.Draw(0);
  CTextButton over("Over", 2, 90, 160, 0, g_BackBuffer);
  over.ShowOver();
  over.Draw(0);
  CTextButton pressed("Down", 3, 20, 195, 100, g_BackBuffer);
  pressed.SetDown();
  pressed.Draw(0);
  CTextButton grey("Disabled", 4, 130, 195, 0, g_BackBuffer);
  grey.ShowDisabled();
  grey.Draw(0);
  CTextButton large("Large skin", Font("gfx\\fonts\\garamond18bold.bmp"), 0);
  large.SetPosition(20, 230);
  large.Draw(0);

  // A scroll list with wrapped text, scrolled by one.
  CScrollList list(200, 84, 0);
  list.SetPosition(260, 40);
  list.AddTextColoured(
      "A scroll list word-wraps its text into one label per line. This text is long enough "
      "to need the scrollbar, whose arrows, knob and painted track stand right of the list.\n"
      "A line end starts a new line.",
      CGraphics::MakeColour(246, 237, 153));
  list.AddEntry("An entry", 1, true, g_NullId);
  list.AddEntry("A disabled entry", 2, false, g_NullId);
  list.ScrollDown();
  list.Draw(0);

  // A text view with a title, selectable lines and its scrollbar.
  CTextView view(520, 20, 200, 6, "Saved games", bold, font,
                 "gfx\\interface\\menu\\scrollbar_bottom.bmp",
                 "gfx\\interface\\menu\\scrollbar_top.bmp");
  view.centredLines = false;
  for (int i = 1; i <= 9; ++i) {
    view.AddLineCut(("%057Saved game number " + std::to_string(i)).c_str(), i, g_NullId);
  }
  view.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 540, view.RowTop(1) + 5).get());
  view.Draw(0);

  // An open drop-down with entries, and one closed below.
  CDropdown dropdown;
  dropdown.AddEntry("Sweden", 1);
  dropdown.AddEntry("Norway", 2);
  dropdown.AddTextEntry("Denmark (grey)");
  for (const char* name : {"Finland", "Gotland", "Scania", "Jutland", "Holstein"})
    dropdown.AddEntry(name, 3);
  dropdown.SetPosition(260, 300);
  dropdown.Open();
  dropdown.Draw(0);
  CDropdown closed;
  closed.AddEntry("Closed drop-down", 1);
  closed.SetPosition(260, 450);
  closed.Draw(0);
  CDropdown empty;
  empty.SetPosition(260, 500);
  empty.Draw(0);

  // A framed window over a bright pattern, with the shields of countries whose arms carry
  // sable: only the window's inside lets the background through, darkened; its rim and the
  // black charges stay solid.
  for (int y = 232; y < 560; ++y) {
    auto* row = reinterpret_cast<std::uint16_t*>(g_BackBuffer->Row(y));
    for (int x = 504; x < 792; ++x) {
      row[x] = ((x / 8 + y / 8) & 1) ? CGraphics::MakeColour(230, 200, 60)
                                     : CGraphics::MakeColour(80, 170, 230);
    }
  }
  CPoint where{512, 240};
  CFramedWindow window(&where, 272, 304, 16);
  CPalette* flags = GetPalette("flag palette.bmp");
  const char* sable[] = {"SAT", "JAM", "NHA", "LUB", "PRE", "HAL", "STA", "MIN"};
  int keyedShieldPixels = 0;
  for (int i = 0; i < 8; ++i) {
    CPicture shield((std::string("gfx\\map\\shields\\shield_") + sable[i] + ".bmp").c_str());
    shield.SetPalette(flags);
    // Once on white, where every key pixel it has can be counted, once into the window.
    CSurface plain(shield.GetWidth(), shield.GetHeight(), 16, kStorageMemory);
    plain.Fill(0xFFFF);
    shield.SetTarget(&plain);
    shield.SetClipRect(0, 0, plain.Width(), plain.Height());
    shield.SetPosition(0, 0);
    shield.Draw(0);
    for (int y = 0; y < plain.Height(); ++y)
      for (int x = 0; x < plain.Width(); ++x) keyedShieldPixels += Pixel(plain, x, y) == Key();
    shield.SetTarget(window.Image());
    shield.SetClipRect(0, 0, window.Width(), window.Height());
    shield.SetPosition(24 + (i % 4) * 60, 32 + (i / 4) * 80);
    shield.Draw(0);
  }
  ResetWindowSpans();
  window.Draw(0);
  EXPECT_EQ(keyedShieldPixels, 0);
  // The key is the window's inside alone, never its rim.
  int keyedRim = 0;
  for (int y = 0; y < window.Height(); ++y) {
    for (int x = 0; x < window.Width(); ++x) {
      const bool rim = x < 6 || y < 6 || x >= window.Width() - 6 || y >= window.Height() - 6;
      keyedRim += rim && Pixel(*window.Image(), x, y) == Key();
    }
  }
  EXPECT_EQ(keyedRim, 0);

  // An edit box with its caret.
  CEditBox edit(20, 300, 180, 32, font, g_BackBuffer, "Edit box text");
  edit.SetColourCode("%777");
  edit.shadow = true;
  edit.HandleKey(17, false);  // End
  edit.Draw(0);

  EXPECT_GT(CountInk(20, 20, 200, 116, background), 100);
  EXPECT_GT(CountInk(20, 130, 220, 260, background), 100);
  EXPECT_GT(CountInk(260, 30, 500, 160, background), 100);
  EXPECT_TRUE(list.CanScroll());
  // Every picture and font was found.
  EXPECT_TRUE(testing_support::Boxes().empty());
  EXPECT_GT(CountInk(520, 20, 760, 160, background), 100);
  EXPECT_GT(CountInk(260, 300, 440, 430, background), 100);
  EXPECT_GT(CountInk(20, 300, 200, 316, background), 20);

  // The screenshot takes the first unused number.
  int number = 0;
  while (std::filesystem::exists("ScreenSave" + std::to_string(number) + ".bmp")) ++number;
  std::error_code ignored;
  std::filesystem::remove("widgets_gallery.bmp", ignored);
  ASSERT_TRUE(CGraphics::SaveScreenshot());
  std::filesystem::rename("ScreenSave" + std::to_string(number) + ".bmp", "widgets_gallery.bmp",
                          ignored);
  EXPECT_TRUE(std::filesystem::exists("widgets_gallery.bmp"));

  delete g_DrawList;
  g_DrawList = nullptr;
  FreeButtonSkins();
}

}  // namespace
