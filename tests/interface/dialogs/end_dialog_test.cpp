// The end-of-game dialog and the information dialog on the generated scenario: the top five,
// the good or bad text, the winner posted on closing, the information text by its parts, and
// F1 opening one dialog at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "interface/dialogs/end_dialog.h"
#include "interface/dialogs/text_key_dialog.h"
#include "interface/player/player_country.h"
#include "media/sound.h"
#include "tests/interface/desktop_game.h"
#include "tests/interface/interface_test_support.h"
#include "tests/support/recording_sound.h"
#include "widgets/desktop.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "widgets/text_label.h"
#include "world/country/country.h"
#include "world/country/tags.h"
#include "world/session/game_listener.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"

namespace {

using interface_test::InputEvent;

class EndDialogTest : public interface_test::DesktopGameTest {
 protected:
  void SetUp() override {
    DesktopGameTest::SetUp();
    if (HasFatalFailure()) return;
    for (int id = 1; id < kCountrySlotCount; ++id) {
      if (!g_Countries[id]) continue;
      countries_.push_back(id);
      g_Countries[id]->vp = 0.0f;
    }
    ASSERT_GE(countries_.size(), 7u) << "the scenario has too few countries";
  }
  void TearDown() override {
    DesktopGameTest::TearDown();
    g_Sound = nullptr;
  }
  void BeforeStart() override { g_Sound = &sound_; }
  // The countries other than the player's, in id order.
  std::vector<int> Others() const {
    std::vector<int> others;
    for (int id : countries_) {
      if (id != player_->GetCountryId()) others.push_back(id);
    }
    return others;
  }
  static std::string SectionText(const CRankingDialog& dialog, int section) {
    std::string joined;
    for (Drawable* item : *dialog.Section(section)) {
      if (auto* label = dynamic_cast<CTextLabel*>(item)) joined += std::string(label->ShownText()) + " ";
    }
    return joined;
  }
  // The text as a section of that width lays it out: its words one after another.
  static std::string Words(std::string text) {
    std::string words;
    bool space = true;
    for (char c : text + " ") {
      const bool blank = c == ' ' || c == '\n';
      if (blank && !space) words += ' ';
      if (!blank) words += c;
      space = blank;
    }
    return words;
  }
  // A press and release on the dialog's button.
  static int ClickButton(CRankingDialog& dialog) {
    CTextButton* button = dialog.Button();
    return button ? DesktopGameTest::ClickButton(dialog, *button) : -1;
  }
  static int WindowsShown() {
    int count = 0;
    for (CElement* element : g_Desktop->WindowLayer()) count += dynamic_cast<CRankingDialog*>(element) ? 1 : 0;
    return count;
  }
  static void Screenshot(const char* name) {
    DrawFrame();
    EXPECT_TRUE(interface_test::WriteBackBuffer(name));
  }
  static void AddText(const char* key, const char* text) {
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    g_TextDatabase.Insert(key, copy);
  }

  testing_support::RecordingSound sound_;
  std::vector<int> countries_;
};

TEST_F(EndDialogTest, TheTopFiveKeepTiesInIdOrderAndThePlayerFifth) {
  const std::vector<int> others = Others();
  const int player = player_->GetCountryId();
  // Six others above the player; the two best tie.
  player_->vp = 1.0f;
  for (std::size_t i = 0; i < others.size(); ++i) g_Countries[others[i]]->vp = -600.0f;
  g_Countries[others[5]]->vp = 50.0f;
  g_Countries[others[1]]->vp = 50.0f;
  g_Countries[others[3]]->vp = 40.0f;
  g_Countries[others[0]]->vp = 30.0f;
  g_Countries[others[4]]->vp = 20.0f;
  g_Countries[others[2]]->vp = 10.0f;
  EXPECT_EQ(BuildTopFive(), (std::vector<int>{others[1], others[5], others[3], others[0], player}));
  // The player among the five keeps his place.
  player_->vp = 35.0f;
  EXPECT_EQ(BuildTopFive(), (std::vector<int>{others[1], others[5], others[3], player, others[0]}));
  // -500 or fewer never counts: only two others and the player are listed.
  for (int id : others) g_Countries[id]->vp = -500.0f;
  g_Countries[others[2]]->vp = -499.0f;
  g_Countries[others[4]]->vp = 3.0f;
  player_->vp = -2000.0f;
  EXPECT_EQ(BuildTopFive(), (std::vector<int>{others[4], others[2], player}));
  // The points as shown: truncated towards zero.
  EXPECT_EQ(CRankingRow::ShownPoints(99.9f), 99);
  EXPECT_EQ(CRankingRow::ShownPoints(-3.7f), -3);
  EXPECT_EQ(CRankingRow::ShownPoints(0.0f), 0);
}

TEST_F(EndDialogTest, TheGoodTextOnlyForTheWinnerAndClosingPostsIt) {
  const int player = player_->GetCountryId();
  const int other = Others().front();
  {
    sound_.played.clear();
    auto* lost = new CEndDialog(player, other);
    EXPECT_EQ(sound_.played, (std::vector<int>{CEndDialog::kLossSound}));
    lost->SetText();
    EXPECT_EQ(Words(SectionText(*lost, 1)), Words(GetText("END_BAD_1")));
    delete lost;
  }
  sound_.played.clear();
  auto* won = new CEndDialog(player, player);
  EXPECT_EQ(sound_.played, (std::vector<int>{CEndDialog::kWinSound}));
  won->SetText();
  EXPECT_EQ(Words(SectionText(*won, 0)), Words(GetText("END_GOOD_HEADER")));
  EXPECT_EQ(Words(SectionText(*won, 1)), Words(GetText("END_GOOD_1")));
  // The third piece is upper-cased, its form of address put in.
  const std::string third = SectionText(*won, 2);
  EXPECT_FALSE(third.empty());
  EXPECT_EQ(third.find('%'), std::string::npos);
  for (char c : third) EXPECT_FALSE(c >= 'a' && c <= 'z') << third;
  won->AddCloseButton();
  ASSERT_NE(won->Button(), nullptr);
  EXPECT_EQ(WindowsShown(), 1);
  // The layout: the ranking list's rows above the button, the window centred.
  const int rows = won->Ranking()->Count();
  EXPECT_EQ(rows, static_cast<int>(BuildTopFive().size()));
  EXPECT_EQ(won->Width(), CRankingDialog::kWidth);
  EXPECT_EQ(won->X(), 400 - 160);
  EXPECT_EQ(won->Button()->Y() + won->Button()->GetHeight(), won->Height() - 16);
  EXPECT_EQ(won->Button()->X(), (won->Width() - won->Button()->GetWidth()) / 2);
  EXPECT_EQ(won->RankingY(), won->Ranking()->Y());
  EXPECT_EQ(won->SectionY(0), 17);
  Screenshot("end_dialog.bmp");

  // Enter closes it and names the winner.
  EXPECT_EQ(won->HandleEvent(interface_test::KeyEvent(13).get()), 1);
  delete won;
  g_Scheduler.DispatchDue();
  EXPECT_EQ(g_GameSession->result, player);
}

TEST_F(EndDialogTest, TheGameListenersEndShowsTheDialogAndAClickEndsTheGame) {
  const int other = Others().front();
  g_Countries[other]->vp = 500.0f;
  GetGameListenerHooks().showEndDialog(other);
  ASSERT_EQ(WindowsShown(), 1);
  CEndDialog* dialog = nullptr;
  for (CElement* element : g_Desktop->WindowLayer()) dialog = dialog ? dialog : dynamic_cast<CEndDialog*>(element);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Winner(), other);
  EXPECT_EQ(Words(SectionText(*dialog, 1)), Words(GetText("END_BAD_1")));
  EXPECT_EQ(g_GameSession->result, 0);
  // Through the desktop: the click closes the dialog, the winner follows.
  CTextButton* button = dialog->Button();
  const int x = dialog->X() + button->X() + button->GetWidth() / 2;
  const int y = dialog->Y() + button->Y() + button->GetHeight() / 2;
  MoveMouse(x, y);
  g_Desktop->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
  g_Desktop->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  EXPECT_EQ(WindowsShown(), 0);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(g_GameSession->result, other);
}

class TextKeyDialogTest : public EndDialogTest {};

TEST_F(TextKeyDialogTest, ThePartsStopAtTheFirstEmptyOneAndTheYearGoesIntoPartTwo) {
  AddText("TKTEST_HEADER", "Head");
  AddText("TKTEST_1", "One");
  AddText("TKTEST_2", "Ends %d");
  AddText("TKTEST_3", "");
  AddText("TKTEST_4", "Four");
  AddText("TKTEST_5", "Five");
  auto* dialog = new CTextKeyDialog(player_->GetCountryId());
  dialog->SetText("TKTEST");
  EXPECT_EQ(dialog->Text(), "Head;One;Ends " + std::to_string(GetEndDate().year));
  EXPECT_EQ(dialog->Section(3)->Count(), 0);
  // Without part 2 nothing is formatted and nothing follows.
  AddText("TKTEST_2", "");
  AddText("TKTEST_1", "Keeps %d");
  AddText("TKTEST_3", "Three");
  dialog->SetText("TKTEST");
  EXPECT_EQ(dialog->Text(), "Head;Keeps %d");
  // Every part there: all of them, into sections 0 to 5.
  AddText("TKTEST_1", "One");
  AddText("TKTEST_2", "Two");
  dialog->SetText("TKTEST");
  EXPECT_EQ(dialog->Text(), "Head;One;Two;Three;Four;Five");
  EXPECT_EQ(Words(SectionText(*dialog, 5)), Words("Five"));
  delete dialog;
}

TEST_F(TextKeyDialogTest, F1OpensOneDialogUntilItIsClosed) {
  EXPECT_EQ(player_->HandleEvent(interface_test::KeyEvent(255).get()), 3);
  ASSERT_EQ(WindowsShown(), 1);
  EXPECT_EQ(player_->HandleEvent(interface_test::KeyEvent(255).get()), 3);
  EXPECT_EQ(WindowsShown(), 1);
  CTextKeyDialog* dialog = nullptr;
  for (CElement* element : g_Desktop->WindowLayer()) dialog = dialog ? dialog : dynamic_cast<CTextKeyDialog*>(element);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->Text().find(std::to_string(GetEndDate().year)), std::string::npos);
  EXPECT_EQ(dialog->Ranking()->Count(), static_cast<int>(BuildTopFive().size()));
  Screenshot("text_key_dialog.bmp");
  // Resume closes it; the next F1 opens a new one.
  const int answer = ClickButton(*dialog);
  EXPECT_EQ(answer, 1);
  if (answer == 1) delete dialog;
  EXPECT_EQ(WindowsShown(), 0);
  player_->HandleEvent(interface_test::KeyEvent(255).get());
  EXPECT_EQ(WindowsShown(), 1);
}

}  // namespace
