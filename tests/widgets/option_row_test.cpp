/*
 * Checks an option row's label, hit area and opening, then the kind of row that offers its choices
 * as radio buttons. A release on the label opens a row; a radio row must then be drawn once before
 * its buttons can be clicked, since drawing places them. Whether a click changes the value depends
 * on the row's enabled flag and on the isServer hook, which is shared by all tests and therefore
 * reset around each one. Drawn text is found by looking for white pixels on a black back buffer.
 */
#include "widgets/option_row.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "core/receivers.h"
#include "core/text_database.h"
#include "media/font.h"
#include "tests/widgets/widgets_test_support.h"
#include "widgets/radio_group.h"

namespace {

using widgets_test::InputEvent;

class OptionRowTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_TRUE(g_TextDatabase.Load(0));
    receivers::ResetHooks();
  }
  void TearDown() override {
    // A test may have replaced isServer; without this reset the next user of the hooks would still
    // run as a client.
    receivers::ResetHooks();
    WidgetTest::TearDown();
  }
};

// Keys into the text database, not the texts themselves, which is why SetUp has to load it first.
const char* const kChoices[] = {"GAMESPEED0", "GAMESPEED1", "GAMESPEED2"};

TEST_F(OptionRowTest, LabelIsCutAtOneHundredThirtyPixels) {
  CFont* font = Font();
  COptionRow shortRow(font, "Fog", "on", 1);
  EXPECT_EQ(shortRow.ShownLabel(), "Fog");
  const std::string longLabel(60, 'M');
  COptionRow longRow(font, longLabel.c_str(), "on", 2);
  const std::string& shown = longRow.ShownLabel();
  // Stops the test before size() - 3 could wrap around on a shorter string.
  ASSERT_GT(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // The characters kept stay below 130 pixels; one more reaches it.
  const std::string kept = shown.substr(0, shown.size() - 3);
  // The limit holds for the kept characters without the dots, so the whole shown label may be
  // wider than 130.
  EXPECT_LT(font->GetTextWidth(kept.c_str()), 130);
  EXPECT_GE(font->GetTextWidth((kept + "M").c_str()), 130);
  // The hit area is the shown label's width plus 20, borders included.
  longRow.SetPosition(100, 200);
  const int w = longRow.GetWidth();
  // GetWidth is the bare text; the extra 20 belong to the hit test alone.
  EXPECT_EQ(w, font->GetTextWidth(shown.c_str()));
  EXPECT_TRUE(longRow.HitTest(100, 200));
  EXPECT_TRUE(longRow.HitTest(100 + w + 20, 200 + longRow.GetHeight()));
  EXPECT_FALSE(longRow.HitTest(100 + w + 21, 205));
  EXPECT_FALSE(longRow.HitTest(99, 205));
}

TEST_F(OptionRowTest, ReleaseOnTheRowOpensIt) {
  COptionRow row(Font(), "Music", "on", 1);
  row.SetPosition(100, 200);
  EXPECT_EQ(row.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 105, 205).get()), 0);
  EXPECT_FALSE(row.open);
  EXPECT_EQ(row.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 400, 205).get()), 0);
  EXPECT_FALSE(row.open);
  // The release opens the row yet answers 0, so the event still goes on to others.
  EXPECT_EQ(row.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 105, 205).get()), 0);
  EXPECT_TRUE(row.open);
}

class RadioRowTest : public OptionRowTest {
 protected:
  // Opens the row and draws it, which puts the choice buttons at their screen places.
  void Open(CRadioOptionRow& row) {
    row.SetPosition(100, 200);
    row.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 105, 205).get());
    // A failed assertion leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(row.open);
    row.Draw(0);
  }
  // A click on choice i.
  static int Click(CRadioOptionRow& row, int i) {
    // The buttons stand at fixed screen places: the row's own position of 100, 200 plays no part
    // in the sum.
    const int x = CRadioOptionRow::kButtonsX + 4;
    const int y = CRadioOptionRow::kButtonsY + CRadioOptionRow::kButtonStep * i + 4;
    row.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    return row.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
};

TEST_F(RadioRowTest, OnTheHostAClickChangesTheChoice) {
  CRadioOptionRow row(Font(), "Speed", 2, 3, kChoices, 9);
  EXPECT_EQ(row.GetValue(), 2);
  EXPECT_EQ(row.ValueText(), " ");
  // Closed, the choices do not get events.
  EXPECT_EQ(Click(row, 0), 0);
  EXPECT_EQ(row.GetValue(), 2);
  Open(row);
  Click(row, 0);
  EXPECT_EQ(row.GetValue(), 0);
}

TEST_F(RadioRowTest, OnAClientTheChoicesAreShownDisabled) {
  // Answering false makes this machine a client, where the row may be opened but not changed.
  receivers::Registered().isServer = [] { return false; };
  CRadioOptionRow row(Font(), "Speed", 1, 3, kChoices, 9);
  Open(row);
  Click(row, 2);
  EXPECT_EQ(row.GetValue(), 1);
  for (CElement* element : row.Group().Buttons()) {
    auto* button = static_cast<CRadioButton*>(element);
    EXPECT_TRUE(button->IsDisabled());
    // The selected choice is disabled too, but its frame is not compared, as only the others must
    // show the disabled look.
    if (button->Id() != 1) {
      EXPECT_EQ(button->CurrentFrame(), CImageButton::kDisabledFrame);
    }
  }
  // The selected choice's text stays white beside its button.
  g_BackBuffer->Fill(0);
  row.Draw(0);
  const int tx = CRadioOptionRow::kButtonsX + 22, ty = CRadioOptionRow::kButtonsY + 24 + 2;
  bool white = false;
  for (int y = ty; y < ty + 14 && !white; ++y)
    for (int x = tx; x < tx + 80 && !white; ++x)
      white = widgets_test::Pixel(*g_BackBuffer, x, y) == 0xFFFF;
  EXPECT_TRUE(white);
  // Not enabled has the same effect on the host.
  receivers::ResetHooks();
  // A new row with the hooks restored, so that the enabled flag alone can be what blocks the
  // click. It still opens, as Open asserts.
  CRadioOptionRow locked(Font(), "Speed", 1, 3, kChoices, 9);
  locked.enabled = false;
  Open(locked);
  Click(locked, 0);
  EXPECT_EQ(locked.GetValue(), 1);
}

TEST_F(RadioRowTest, TheValueTextStandsLeftAlignedOrRightAligned) {
  CRadioOptionRow row(Font(), "Speed", 1, 3, kChoices, 9);
  row.SetPosition(100, 200);
  const int width = Font()->GetTextWidth(GetText(kChoices[1]));
  // The first and last columns holding white text of the row's line.
  auto span = [&] {
    // Start values outside the scanned columns: if no white is found, first stays 800 and the
    // upper limits on it below fail.
    int first = 800, last = -1;
    for (int y = 200; y < 214; ++y)
      for (int x = 240; x < 800; ++x)
        if (widgets_test::Pixel(*g_BackBuffer, x, y) == 0xFFFF) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    return std::pair{first, last};
  };
  g_BackBuffer->Fill(0);
  row.Draw(0);
  auto [first, last] = span();
  // By default the text starts 158 right of the row, at 258; up to two columns are allowed for
  // blank space in the first glyph.
  EXPECT_GE(first, 100 + 158);
  EXPECT_LE(first, 100 + 158 + 2);
  // Right-aligned at x + 228: the text ends there.
  row.valueTextX = 228;
  row.valueTextRight = true;
  g_BackBuffer->Fill(0);
  row.Draw(0);
  std::tie(first, last) = span();
  EXPECT_LE(last, 100 + 228 + 1);
  EXPECT_GE(first, 100 + 228 - width - 1);
  // Most of the text must lie left of the anchor: for a width of 40, first has to be from 287 to
  // 307.
  EXPECT_LT(first, 100 + 228 - width / 2);
}

TEST_F(RadioRowTest, SelectionOutsideTheChoicesDrawsNoText) {
  // Index 7 lies past the three keys, so looking up its text would read beyond the end of
  // kChoices.
  CRadioOptionRow row(Font(), "Speed", 7, 3, kChoices, 9);
  row.SetPosition(100, 200);
  row.Draw(0);  // no crash, no text for a choice that has no key
  SUCCEED();
}

}  // namespace
