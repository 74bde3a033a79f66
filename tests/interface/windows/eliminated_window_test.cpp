// The eliminated-country window: the texts by the beaten country's id, the layout, OK, and
// the window opened by an annexation of a major country.
#include <gtest/gtest.h>

#include <string>

#include "interface/windows/eliminated_window.h"
#include "media/picture.h"
#include "tests/interface/desktop_game.h"
#include "widgets/scroll_list.h"
#include "widgets/text_label.h"
#include "world/country/country.h"
#include "world/country/tags.h"

namespace {

// Checks what the eliminated-country window shows and when it appears. One test builds the window
// directly for a table of country ids and compares its texts, layout and button answers; the other
// annexes a country and looks for the window that results. Both find it through the player's info
// window. SectionText joins a section's labels in order without separators, skipping other
// drawables, so a wrapped text can be compared with its whole source string.
std::string SectionText(const CScrollList& section) {
  std::string text;
  for (Drawable* item : section) {
    if (auto* label = dynamic_cast<CTextLabel*>(item)) text += label->ShownText();
  }
  return text;
}

using EliminatedWindow = interface_test::DesktopGameTest;

TEST_F(EliminatedWindow, TheTextsFollowTheTableOfIds) {
  struct Row {
    int country;
    const char* title;  // null: no texts
    const char* description;
  };
  const Row rows[] = {
      {1, "ELIMPLAYNAME3", "ELIMPLAYDESC3"}, {2, "ELIMPLAYNAME2", "ELIMPLAYDESC2"},
      {3, "ELIMPLAYNAME1", "ELIMPLAYDESC1"}, {4, "ELIMPLAYNAME5", "ELIMPLAYDESC5"},
      {5, "ELIMPLAYNAME4", "ELIMPLAYDESC4"}, {6, "ELIMPLAYNAME6", "ELIMPLAYDESC6"},
      {7, nullptr, nullptr},                 {64, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    // Not deleted here: the new window becomes the player's info window, and the next row's window
    // takes that place.
    auto* window = new CEliminatedWindow(row.country);
    window->Rebuild();
    EXPECT_EQ(player_->InfoWindow(), window);
    EXPECT_EQ(window->Width(), CEliminatedWindow::kWidth);
    EXPECT_STREQ(window->PictureFile(), CEliminatedWindow::kPicture);
    // Must stop the test on failure, since the next line dereferences the first button.
    ASSERT_EQ(window->Buttons().Count(), 1) << row.country;
    const auto* ok = static_cast<CTextButton*>(*window->Buttons().begin());
    EXPECT_EQ(ok->Text(), std::string(GetText("OK")));
    EXPECT_EQ(ok->GetWidth(), CEliminatedWindow::kOkWidth);
    EXPECT_EQ(ok->X() + ok->GetWidth() / 2, CEliminatedWindow::kWidth / 2);
    // The height is a multiple of 16 that leaves 20 to 35 below OK: a button ending at 300 gives
    // 319 / 16 * 16 + 16 = 320.
    EXPECT_EQ(window->Height(), (ok->Y() + ok->GetHeight() + 19) / 16 * 16 + 16);
    if (row.title) {
      EXPECT_EQ(SectionText(*window->Section(0)), GetText(row.title)) << row.country;
      EXPECT_EQ(SectionText(*window->Section(1)), GetText(row.description)) << row.country;
      EXPECT_STREQ(window->Title(), GetText(row.title));
    } else {
      EXPECT_EQ(window->Title(), nullptr) << row.country;
      EXPECT_EQ(window->Description(), nullptr) << row.country;
      EXPECT_EQ(window->Section(0)->Count(), 0) << row.country;
      EXPECT_EQ(window->Section(1)->Count(), 0) << row.country;
      // OK 15 below the picture's title area, with no texts between.
      CPicture picture(CEliminatedWindow::kPicture);
      EXPECT_EQ(ok->Y(), picture.GetHeight() + 32 + 5 + 15) << row.country;
    }
    EXPECT_EQ(window->OnButton(1), 0);
    // Calling OnButton directly only returns the close answer, 1; the window stays alive and can
    // still be drawn below.
    EXPECT_EQ(window->OnButton(0), 1);
    if (row.country == 3) {
      window->SetPosition(208, 120);
      DrawFrame();
      EXPECT_TRUE(interface_test::WriteBackBuffer("eliminated_window.bmp"));
    }
  }
}

TEST_F(EliminatedWindow, AnAnnexedMajorCountryOpensIt) {
  RegisterEliminatedWindow();
  const int self = player_->GetCountryId();
  int beaten = 0;
  for (int id = kFirstCountryId; id <= kLastPlayableCountryId && beaten == 0; ++id) {
    if (id != self && g_Countries[id] && g_Countries[id]->major) beaten = id;
  }
  ASSERT_NE(beaten, 0);
  g_Countries[beaten]->beaten = true;
  const int windows = g_Desktop->WindowLayer().Count();
  player_->AnnexCountry(beaten);
  // Comes before the assertions, because a failing ASSERT leaves the test at once and would skip
  // it.
  UnregisterEliminatedWindow();
  auto* window = dynamic_cast<CEliminatedWindow*>(player_->InfoWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->BeatenCountry(), beaten);
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), windows + 1);
  // The country has gone, the window keeps what it drew.
  EXPECT_EQ(g_Countries[beaten], nullptr);
  DrawFrame();
}

}  // namespace
