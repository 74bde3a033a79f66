// The diplomacy window on the generated scenario: which button of each pair it shows, the
// relation line, the wedding pictures, the shield row and its choice, the disabled states and
// rollovers, and the requests its buttons post.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_types.h"
#include "interface/windows/diplomacy_window.h"
#include "media/picture.h"
#include "tests/interface/desktop_game.h"
#include "widgets/scroll_list.h"
#include "widgets/text_label.h"
#include "world/country/country.h"
#include "world/country/relations.h"
#include "world/country/tags.h"

namespace {

using interface_test::InputEvent;

// Joins the shown texts of a section's labels in list order. The cast gives null for other
// drawables, such as pictures, which are skipped; a section without labels gives an empty string.
std::string SectionText(const CScrollList& section) {
  std::string text;
  for (Drawable* item : section) {
    if (auto* label = dynamic_cast<CTextLabel*>(item)) text += label->ShownText();
  }
  return text;
}

// The buttons of the window as (id, label) in the order they were added.
std::vector<std::pair<int, std::string>> ButtonsOf(CDiplomacyWindow& window) {
  std::vector<std::pair<int, std::string>> buttons;
  for (CElement* element : window.Buttons()) {
    // The cast is unchecked, so this helper holds only as long as the window adds nothing but text
    // buttons to its button list.
    auto* button = static_cast<CTextButton*>(element);
    buttons.emplace_back(button->Id(), button->Text());
  }
  return buttons;
}

// Returns null when the window has no button with that id, so callers must check before using it.
// The button stays the window's own.
CTextButton* ButtonWithId(CDiplomacyWindow& window, int id) {
  for (CElement* element : window.Buttons()) {
    auto* button = static_cast<CTextButton*>(element);
    if (button->Id() == id) return button;
  }
  return nullptr;
}

// Runs the tests between the player's country, self_, and one other playable country, other_. The
// tests set the relation between the two and then build a window for other_.
class DiplomacyWindow : public interface_test::DesktopGameTest {
 protected:
  void SetUp() override {
    DesktopGameTest::SetUp();
    if (HasFatalFailure()) return;
    self_ = player_->GetCountryId();
    // Takes the lowest playable id that is in use and not the player's own. other_ stays 0 if
    // there is none, which the assertion below turns into a failure.
    for (int id = kFirstCountryId; id <= kLastPlayableCountryId; ++id) {
      if (id != self_ && g_Countries[id]) {
        other_ = id;
        break;
      }
    }
    ASSERT_NE(other_, 0);
  }
  // Both ways between two countries.
  static void SetFlag(int a, int b, bool Relation::*flag, bool on) {
    // The flag is a pointer to member, so one helper serves war, alliance and marriage. Each
    // country keeps its own record of the other, and both are set so that the two sides agree.
    // Both countries must exist.
    g_Countries[a]->relations->Get(b)->*flag = on;
    g_Countries[b]->relations->Get(a)->*flag = on;
  }
  int self_ = 0;
  int other_ = 0;
};

TEST_F(DiplomacyWindow, AtWarTheFirstButtonOffersPeaceAndTheLineSaysWar) {
  SetFlag(self_, other_, &Relation::war, true);
  // -57.8 tells truncation from rounding: cut off it reads -57, rounded it would read -58.
  g_Countries[self_]->relations->Get(other_)->SetValue(-57.8f);
  // Not deleted by the test: the player's country and the desktop's window layer hold the window
  // from here on, and they let it go when it is closed or replaced.
  auto* window = new CDiplomacyWindow(other_);
  window->Rebuild();
  EXPECT_EQ(player_->InfoWindow(), window);
  const auto buttons = ButtonsOf(*window);
  // Fatal, because the lines below index the list.
  ASSERT_EQ(buttons.size(), 6u);
  EXPECT_EQ(buttons[0].first, CDiplomacyWindow::kPeace);
  EXPECT_EQ(buttons[0].second, GetText("DIPPEACE"));
  const std::string line = SectionText(*window->Section(2));
  const std::string war = GetText("DW_WAR");
  // Keeps the subtraction below from wrapping round, should the line be shorter than the word it
  // must end with.
  ASSERT_GE(line.size(), war.size());
  EXPECT_EQ(line.substr(line.size() - war.size()), war) << line;
  // The value is truncated, not rounded.
  EXPECT_NE(line.find("-57"), std::string::npos) << line;
  EXPECT_EQ(SectionText(*window->Section(1)), GetCountryName(other_));
  EXPECT_EQ(window->Width(), CDiplomacyWindow::kWidth);
  EXPECT_EQ(window->Y(), CDiplomacyWindow::kTop);
  // The height comes in whole steps of 16 pixels, whatever the contents need.
  EXPECT_EQ(window->Height() % 16, 0);
  EXPECT_STREQ(window->PictureFile(), "gfx\\interface\\diplomacy\\ill_war.bmp");
  EXPECT_FALSE(window->IsButtonDisabled(CDiplomacyWindow::kPeace));
  EXPECT_STREQ(window->GetButtonRollover(CDiplomacyWindow::kPeace), GetText("RO_DIPPEACE"));
}

TEST_F(DiplomacyWindow, AlliedAndMarriedShowsLeaveDivorceAndTheWeddings) {
  SetFlag(self_, other_, &Relation::alliance, true);
  SetFlag(self_, other_, &Relation::marriage, true);
  // No third country: the only weddings drawn are the two over the large shields.
  for (int id = 0; id < kCountrySlotCount; ++id) {
    // Beaten countries are left out of the row, so their weddings cannot add to the places counted
    // below.
    if (g_Countries[id] && id != self_ && id != other_) g_Countries[id]->beaten = true;
  }
  auto* window = new CDiplomacyWindow(other_);
  window->Rebuild();
  const auto buttons = ButtonsOf(*window);
  ASSERT_EQ(buttons.size(), 6u);
  EXPECT_EQ(buttons[0].first, CDiplomacyWindow::kWar);
  // The braces make a plain int of the constant, so the pair has the same type as those from
  // ButtonsOf.
  EXPECT_EQ(buttons[1], std::make_pair(int{CDiplomacyWindow::kLeave}, std::string(GetText("DIPLEAVE"))));
  EXPECT_EQ(buttons[2], std::make_pair(int{CDiplomacyWindow::kDivorce}, std::string(GetText("DIPDIVORCE"))));
  EXPECT_EQ(buttons[3].first, CDiplomacyWindow::kGift);
  EXPECT_EQ(buttons[4].first, CDiplomacyWindow::kInsult);
  EXPECT_EQ(buttons[5], std::make_pair(int{CDiplomacyWindow::kClose}, std::string(GetText("CLOSE"))));
  const std::string line = SectionText(*window->Section(2));
  const std::string allied = GetText("DW_ALLIANCE");
  EXPECT_EQ(line.substr(line.size() - allied.size()), allied) << line;
  EXPECT_EQ(line.find(GetText("DW_WAR")), std::string::npos);

  // The wedding picture over both large shields (x 12 and 254), its bottom 7 below their top.
  CPicture wedding(CDiplomacyWindow::kWeddingFile);
  CPicture shield(GetShieldFileName(self_));
  ASSERT_GT(wedding.GetWidth(), 0);
  ASSERT_EQ(window->WeddingPlaces().size(), 2u);
  for (int side = 0; side < 2; ++side) {
    const CPoint at = window->WeddingPlaces()[static_cast<std::size_t>(side)];
    const int shieldX = side == 0 ? 12 : 254;
    // Centres the picture on the shield using halves cut to whole pixels. With a shield 40 wide
    // and a wedding 30 wide, the left one would stand at 12 + 20 - 15 = 17.
    EXPECT_EQ(at.x, shieldX + shield.GetWidth() / 2 - wedding.GetWidth() / 2);
    EXPECT_LT(at.y, window->RowTop());
  }
  EXPECT_EQ(window->WeddingPlaces()[0].y, window->WeddingPlaces()[1].y);

  // Against an ally war cannot be declared and no alliance offered; the rollovers say so.
  EXPECT_TRUE(window->IsButtonDisabled(CDiplomacyWindow::kWar));
  EXPECT_TRUE(window->IsButtonDisabled(CDiplomacyWindow::kAlly));
  EXPECT_FALSE(window->IsButtonDisabled(CDiplomacyWindow::kLeave));
  EXPECT_FALSE(window->IsButtonDisabled(CDiplomacyWindow::kDivorce));
  EXPECT_STREQ(window->GetButtonRollover(CDiplomacyWindow::kAlly), GetText("DIS_RO_DIPALLY"));
  // The two are married already, so marriage shows its disabled text too, while leaving the
  // alliance stays open with its normal one.
  EXPECT_STREQ(window->GetButtonRollover(CDiplomacyWindow::kMarriage), GetText("DIS_RO_DIPMARRIAGE"));
  EXPECT_STREQ(window->GetButtonRollover(CDiplomacyWindow::kLeave), GetText("RO_DIPALLY_BREAK"));
}

TEST_F(DiplomacyWindow, WithoutThirdCountriesTheButtonsStillStartBelowTheRow) {
  for (int id = 0; id < kCountrySlotCount; ++id) {
    if (g_Countries[id] && id != self_ && id != other_) g_Countries[id]->beaten = true;
  }
  auto* window = new CDiplomacyWindow(other_);
  window->Rebuild();
  EXPECT_TRUE(window->RowCountries().empty());
  EXPECT_TRUE(window->WeddingPlaces().empty());
  const auto* first = static_cast<CTextButton*>(*window->Buttons().begin());
  // The distance is measured from the top of the row even though the row is empty, so the buttons
  // do not move up.
  EXPECT_EQ(first->Y(), window->RowTop() + CDiplomacyWindow::kButtonsBelowRow);
  // Each button 4 below the one before; the close button one button further down.
  int expected = first->Y();
  int index = 0;
  for (CElement* element : window->Buttons()) {
    auto* button = static_cast<CTextButton*>(element);
    EXPECT_EQ(button->GetWidth(), CDiplomacyWindow::kButtonWidth);
    EXPECT_EQ(button->X() + button->GetWidth() / 2, 160);
    // Index 5 is the close button, the last of the six. The extra height leaves a gap as large as
    // one button above it.
    if (index == 5) expected += button->GetHeight();
    EXPECT_EQ(button->Y(), expected) << index;
    expected += button->GetHeight() + 4;
    ++index;
  }
  // The loop added a distance of 4 after the last button as well, which is taken off again here.
  const int closeBottom = expected - 4;
  // Rounds up to a multiple of 16 and adds one more step. A bottom of 300 gives 315 / 16 = 19, so
  // 304 + 16 = 320; a bottom of 304 gives 320 as well.
  EXPECT_EQ(window->Height(), (closeBottom + 15) / 16 * 16 + 16);
}

TEST_F(DiplomacyWindow, TheRowShowsFiveOfTenThirdCountries) {
  std::vector<int> third;
  for (int id = 0; id < kCountrySlotCount; ++id) {
    if (!g_Countries[id] || id == self_ || id == other_) continue;
    // Keeps the first ten third countries, with their value towards other_ set to 0, and takes the
    // rest out by marking them beaten. third is therefore in ascending order of id, which the tie
    // below depends on.
    if (third.size() < 10) {
      third.push_back(id);
      g_Countries[id]->relations->Get(other_)->SetValue(0.0f);
    } else {
      g_Countries[id]->beaten = true;
    }
  }
  ASSERT_EQ(third.size(), 10u);
  // Sets the value in the third country's own record of other_; the opposite record is left as it
  // was.
  auto value = [&](int index, float v) { g_Countries[third[index]]->relations->Get(other_)->SetValue(v); };
  value(0, 10.0f);
  value(1, -150.0f);
  value(2, 90.0f);
  value(3, 90.5f);
  value(4, 5.0f);
  value(5, -90.0f);
  value(6, 60.0f);
  SetFlag(third[7], other_, &Relation::war, true);
  SetFlag(third[9], other_, &Relation::marriage, true);
  // Bound countries first, then the largest values in size, ties by id.
  const std::vector<int> chosen = {third[1], third[2], third[3], third[7], third[9]};
  EXPECT_EQ(CDiplomacyWindow::ChooseRowCountries(other_, self_), chosen);

  auto* window = new CDiplomacyWindow(other_);
  window->Rebuild();
  EXPECT_EQ(window->RowCountries(), chosen);
  // One value section each, in row order; the one married country has its wedding.
  EXPECT_EQ(SectionText(*window->Section(3)), "-150");
  EXPECT_EQ(SectionText(*window->Section(4)), "90");
  EXPECT_EQ(SectionText(*window->Section(5)), "90");
  EXPECT_EQ(SectionText(*window->Section(7)), "0");
  EXPECT_TRUE(SectionText(*window->Section(8)).empty());
  ASSERT_EQ(window->WeddingPlaces().size(), 1u);
  EXPECT_EQ(window->WeddingPlaces()[0].y + CPicture(CDiplomacyWindow::kWeddingFile).GetHeight(),
            window->RowTop() + 7);

  // A frame with the window over the map, for a person to look at.
  window->SetPosition(240, CDiplomacyWindow::kTop);
  DrawFrame();
  EXPECT_TRUE(interface_test::WriteBackBuffer("diplomacy_window.bmp"));
}

TEST_F(DiplomacyWindow, EachButtonPostsItsRequestAndCloses) {
  // Must come before the first button: from here on the requests posted are collected in
  // requests_.
  RecordDiplomacy();
  struct Row {
    int id;
    int type;  // the request's type; 0 for none
  };
  const Row rows[] = {
      {CDiplomacyWindow::kWar, _CKVEVT_REQ_SETUP_WAR_},
      {CDiplomacyWindow::kPeace, _CKVEVT_REQ_OFFER_PEACE_},
      {CDiplomacyWindow::kAlly, _CKVEVT_REQ_INVITE_ALLIANCE_},
      {CDiplomacyWindow::kLeave, _CKVEVT_REQ_LEAVE_ALLIANCE_},
      {CDiplomacyWindow::kMarriage, kRequestProposeMarriage},
      {CDiplomacyWindow::kDivorce, kRequestBreakMarriage},
      {CDiplomacyWindow::kGift, _CKVEVT_REQ_RELATION_},
      {CDiplomacyWindow::kInsult, _CKVEVT_REQ_RELATION_},
      {CDiplomacyWindow::kClose, 0},
      {CDiplomacyWindow::kFeast, 0},
  };
  auto* window = new CDiplomacyWindow(other_);
  window->Rebuild();
  for (const Row& row : rows) {
    // Emptied for each button, so that the count below belongs to this press alone.
    requests_.clear();
    // 1 means the id was handled, also for the two that post nothing. The call leaves the window
    // alive, which the further rounds and the rollover checks need.
    EXPECT_EQ(window->OnButton(row.id), 1) << row.id;
    if (row.type == 0) {
      EXPECT_TRUE(requests_.empty()) << row.id;
      continue;
    }
    ASSERT_EQ(requests_.size(), 1u) << row.id;
    EXPECT_EQ(requests_[0].type, row.type) << row.id;
    // Gift and insult share one type and are checked by it alone. The other requests name the
    // player's country first and the country of the window second.
    if (row.type != _CKVEVT_REQ_RELATION_) {
      EXPECT_EQ(requests_[0].first, self_) << row.id;
      EXPECT_EQ(requests_[0].second, other_) << row.id;
    }
  }
  // Ids without a command give 0. For rollovers an unknown id gives an empty text, while the close
  // button gives null.
  EXPECT_EQ(window->OnButton(10), 0);
  EXPECT_EQ(window->OnButton(-1), 0);
  EXPECT_EQ(window->GetButtonRollover(CDiplomacyWindow::kClose), nullptr);
  EXPECT_STREQ(window->GetButtonRollover(11), "");
  EXPECT_STREQ(window->GetButtonRollover(CDiplomacyWindow::kFeast), GetText("RO_DIPFEAST"));

  // A click on the window's close button through the desktop: the window goes, and the
  // player's country forgets it.
  CTextButton* close = ButtonWithId(*window, CDiplomacyWindow::kClose);
  ASSERT_NE(close, nullptr);
  const int windows = g_Desktop->WindowLayer().Count();
  // A button's position is relative to its window, so both are added, with half the size, to reach
  // its middle on the screen.
  const int x = window->X() + close->X() + close->GetWidth() / 2;
  const int y = window->Y() + close->Y() + close->GetHeight() / 2;
  MoveMouse(x, y);
  g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
  // The click needs the press and the release, both on the button.
  g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  // The window is gone by now, so the checks go through the player and the layer and no longer
  // touch window or close.
  EXPECT_EQ(player_->InfoWindow(), nullptr);
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), windows - 1);
}

TEST_F(DiplomacyWindow, TheNextInfoWindowReplacesTheLast) {
  const int windows = g_Desktop->WindowLayer().Count();
  auto* first = new CDiplomacyWindow(other_);
  first->Rebuild();
  ASSERT_EQ(g_Desktop->WindowLayer().Count(), windows + 1);
  auto* second = new CDiplomacyWindow(other_);
  second->Rebuild();
  EXPECT_EQ(player_->InfoWindow(), second);
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), windows + 1);
  // Looks for the second by its address and leaves first alone, as that window was removed when
  // the second one came.
  EXPECT_TRUE(g_Desktop->WindowLayer().Contains(second));
  // A selected unit sends the info window away.
  for (CUnit* unit : player_->units) {
    // One unit is enough, so the loop ends after the first.
    player_->SelectUnit(unit);
    break;
  }
  EXPECT_EQ(player_->InfoWindow(), nullptr);
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), windows);
}

}  // namespace
