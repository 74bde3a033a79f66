// The province window and the build window on the generated scenario: the layout by kind,
// the enabled and disabled rollovers by the checks' codes, the requests a button posts, and
// the click on the map that opens each window.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "interface/map_view/view_state.h"
#include "interface/player/player_country.h"
#include "interface/windows/build_window.h"
#include "interface/windows/province_window.h"
#include "media/sound.h"
#include "tests/interface/desktop_game.h"
#include "tests/interface/interface_test_support.h"
#include "tests/support/recording_sound.h"
#include "widgets/desktop.h"
#include "widgets/framed_window.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "widgets/text_label.h"
#include "world/country/country.h"
#include "world/map/province.h"

namespace {

using interface_test::InputEvent;

constexpr int kKinds = kBuildingKindCount;

// ---- the rollover tables -----------------------------------------------------------------

TEST(ProvinceWindowRollover, TheImprovementButtonByCodeAndKind) {
  // church, castle, market, farm, town, barrack, fortress, harbour; "" for the empty text.
  struct Row {
    int code;
    const char* keys[kKinds];
  };
  const Row rows[] = {
      {7, {"", "DIS1_KNIGHT_BUTTON_ROLL1", "", "", "", "DIS1_BARRACK_BUTTON_ROLL1", "", "DIS1_HARBOR_BUTTON_ROLL1"}},
      {8, {"", "DIS1_KNIGHT_BUTTON_ROLL1", "", "", "", "DIS1_BARRACK_BUTTON_ROLL1", "", "DIS1_HARBOR_BUTTON_ROLL1"}},
      {12, {"", "", "", "", "", "", "DIS1_FORT_BUTTON_ROLL1", ""}},
      {14, {"", "", "", "", "", "", "DIS2_FORT_BUTTON_ROLL1", ""}},
      {15, {"", "", "", "", "", "", "", ""}},
      {16, {"DIS_UNDER_SIEGE", "DIS_UNDER_SIEGE", "DIS_UNDER_SIEGE", "DIS_UNDER_SIEGE", "DIS_UNDER_SIEGE",
            "DIS_UNDER_SIEGE", "DIS_UNDER_SIEGE", "DIS_UNDER_SIEGE"}},
      {17, {"DIS_CHURCH_BUTTON_ROLL1", "DIS2_KNIGHT_BUTTON_ROLL1", "DIS_CITY_BUTTON_ROLL1", "DIS_FARM_BUTTON_ROLL1",
            "DIS_CITY_BUTTON_ROLL1", "DIS2_BARRACK_BUTTON_ROLL1", "DIS3_FORT_BUTTON_ROLL1", "DIS2_HARBOR_BUTTON_ROLL1"}},
      {18, {"DIS_NO_MONEY", "DIS_NO_MONEY", "DIS_NO_MONEY", "DIS_NO_MONEY", "DIS_NO_MONEY", "DIS_NO_MONEY",
            "DIS_NO_MONEY", "DIS_NO_MONEY"}},
      {19, {"DIS_BUTTON_LVL10", "DIS_BUTTON_LVL10", "DIS_BUTTON_LVL10", "DIS_BUTTON_LVL10", "DIS_BUTTON_LVL10",
            "DIS_BUTTON_LVL10", "DIS_BUTTON_LVL10", "DIS_BUTTON_LVL10"}},
  };
  for (const Row& row : rows) {
    for (int kind = 0; kind < kKinds; ++kind) {
      const char* key = CProvinceWindow::DisabledImprovementKey(kind, row.code);
      EXPECT_STREQ(key ? key : "", row.keys[kind]) << "code " << row.code << ", kind " << kind;
    }
  }
  // Codes the check never gives, and kinds outside the table, give the empty text.
  for (int code : {0, 1, 9, 13, 20, -1}) {
    for (int kind = 0; kind < kKinds; ++kind)
      EXPECT_EQ(CProvinceWindow::DisabledImprovementKey(kind, code), nullptr) << code;
  }
  EXPECT_EQ(CProvinceWindow::DisabledImprovementKey(8, 18), nullptr);
  EXPECT_EQ(CProvinceWindow::DisabledImprovementKey(-1, 17), nullptr);
}

TEST(ProvinceWindowRollover, RecruitAndShipButtonsByCodeThenByPurse) {
  struct Row {
    int type, code;
    const char* affordable;
    const char* dear;
  };
  constexpr const char* kRecruit = "DIS4_BARRACK_BUTTON_ROLL_CANT_RECRUITE";
  constexpr const char* kAfford = "DIS3_BARRACK_BUTTON_ROLL_CANT_AFFORD";
  const Row troops[] = {
      {kTroopSword, 9, "DIS_BARRACK_BUTTON_ROLL4", "DIS_BARRACK_BUTTON_ROLL4"},
      {kTroopSword, 1, kRecruit, kAfford},
      {kTroopKnight, 1, "DIS2_KNIGHT_BUTTON_ROLL4", "DIS2_KNIGHT_BUTTON_ROLL4"},
      {kTroopKnight, 3, "DIS3_KNIGHT_BUTTON_ROLL4", "DIS3_KNIGHT_BUTTON_ROLL4"},
      {kTroopKnight, 12, "DIS1_KNIGHT_BUTTON_ROLL4", "DIS1_KNIGHT_BUTTON_ROLL4"},
      {kTroopKnight, 0, kRecruit, kAfford},
      {kTroopCrossbow, 1, "DIS2_BARRACK_BUTTON_ROLL3", "DIS2_BARRACK_BUTTON_ROLL3"},
      {kTroopCrossbow, 10, "DIS1_BARRACK_BUTTON_ROLL3", "DIS1_BARRACK_BUTTON_ROLL3"},
      {kTroopCrossbow, 9, kRecruit, kAfford},
      // Spear and horse have no texts of their own.
      {kTroopSpear, 9, kRecruit, kAfford},
      {kTroopSpear, 1, kRecruit, kAfford},
      {kTroopHorse, 11, kRecruit, kAfford},
      {kTroopHorse, 0, kRecruit, kAfford},
  };
  for (const Row& row : troops) {
    EXPECT_STREQ(CProvinceWindow::DisabledTroopKey(row.type, row.code, true), row.affordable)
        << row.type << "/" << row.code;
    EXPECT_STREQ(CProvinceWindow::DisabledTroopKey(row.type, row.code, false), row.dear)
        << row.type << "/" << row.code;
  }
  constexpr const char* kBuild = "DIS4_HARBOR_BUTTON_ROLL_CANT_BUILD_NOW";
  constexpr const char* kBoat = "DIS3_HARBOR_BUTTON_ROLL_CANT_AFFORD_BOAT";
  const Row ships[] = {
      {kShipKravell, 6, "DIS2_HARBOR_BUTTON_ROLL4", "DIS2_HARBOR_BUTTON_ROLL4"},
      {kShipKravell, 7, "DIS_HARBOR_BUTTON_ROLL4", "DIS_HARBOR_BUTTON_ROLL4"},
      {kShipKravell, 8, "DIS_HARBOR_BUTTON_ROLL4", "DIS_HARBOR_BUTTON_ROLL4"},
      {kShipKravell, 5, kBuild, kBoat},
      {kShipKorr, 5, "DIS2_HARBOR_BUTTON_ROLL3", "DIS2_HARBOR_BUTTON_ROLL3"},
      {kShipKorr, 7, "DIS_HARBOR_BUTTON_ROLL3", "DIS_HARBOR_BUTTON_ROLL3"},
      {kShipKorr, 8, "DIS_HARBOR_BUTTON_ROLL3", "DIS_HARBOR_BUTTON_ROLL3"},
      {kShipKorr, 6, kBuild, kBoat},
      {kShipLedung, 4, kBuild, kBoat},
      {kShipLedung, 2, kBuild, kBoat},
  };
  for (const Row& row : ships) {
    EXPECT_STREQ(CProvinceWindow::DisabledShipKey(row.type, row.code, true), row.affordable)
        << row.type << "/" << row.code;
    EXPECT_STREQ(CProvinceWindow::DisabledShipKey(row.type, row.code, false), row.dear)
        << row.type << "/" << row.code;
  }
}

TEST(BuildWindowRollover, TheCheckCodeDecidesTheDisabledText) {
  EXPECT_STREQ(CBuildWindow::DisabledKey(16), "DIS2_RO_BUILDING");
  EXPECT_STREQ(CBuildWindow::DisabledKey(18), "DIS3_RO_BUILDING");
  for (int code : {7, 8, 12, 14, 15, 17, 19}) EXPECT_STREQ(CBuildWindow::DisabledKey(code), "DIS_RO_BUILDING") << code;
}

// ---- in a running game -------------------------------------------------------------------

// The events the router hands to receivers here, by type.
std::vector<int> g_Dispatched;
std::vector<CObjectId> g_ArmyIds;
std::vector<std::vector<int>> g_ArmyTroops;

void Observe(const CKVEvent& event) {
  g_Dispatched.push_back(event.GetType());
  if (event.GetType() == _CKVEVT_BUILD_ARMY_) {
    g_ArmyIds.push_back(ReadField(event, CKVEvent_CREATE_ARMY::kArmy));
    std::vector<int> troops;
    for (int i = 0; i < kTroopTypeCount; ++i) troops.push_back(ReadField(event, CKVEvent_CREATE_ARMY::kTroops, i));
    g_ArmyTroops.push_back(troops);
  }
}

int CountOf(int type) { return static_cast<int>(std::count(g_Dispatched.begin(), g_Dispatched.end(), type)); }

// The windows are registered: the player's country owns them, each new one deletes the one
// before, and the last goes with the country.
class InfoWindowTest : public interface_test::DesktopGameTest {
 protected:
  void SetUp() override {
    DesktopGameTest::SetUp();
    if (HasFatalFailure()) return;
    for (int id = 1; id <= 138; ++id) {
      CProvince& province = g_Provinces[id];
      if (province.owner == player_ && !home_) home_ = &province;
      if (province.owner == player_ && province.harbourValue != 0 && !coast_) coast_ = &province;
      if (province.owner == player_ && province.IsLand() && province.harbourValue == 0 && !inland_) inland_ = &province;
      if (province.owner && province.owner != player_ && !foreign_) foreign_ = &province;
    }
    ASSERT_NE(home_, nullptr);
    ASSERT_NE(foreign_, nullptr);
    player_->treasury = 5000.0f;
    player_->grain = 5000;
    g_Dispatched.clear();
    g_ArmyIds.clear();
    g_ArmyTroops.clear();
    SetDispatchObserver(&Observe);
  }
  void TearDown() override {
    SetDispatchObserver(nullptr);
    DesktopGameTest::TearDown();
    g_Sound = nullptr;
  }
  void BeforeStart() override { g_Sound = &sound_; }

  // Every level of the province at the value.
  static void SetAllLevels(CProvince& province, int level) {
    for (int kind = 0; kind < kKinds; ++kind) province.SetBuildingLevel(kind, level);
  }
  static CTextButton* ButtonOf(CButtonWindow& window, int id) {
    for (CElement* element : window.Buttons()) {
      auto* button = static_cast<CTextButton*>(element);
      if (button->Id() == id) return button;
    }
    return nullptr;
  }
  static std::vector<int> IdsOf(CButtonWindow& window) {
    std::vector<int> ids;
    for (CElement* element : window.Buttons()) ids.push_back(static_cast<CTextButton*>(element)->Id());
    return ids;
  }
  // A press and release on the button, through the window as the desktop hands them on.
  static int Click(CButtonWindow& window, int id) {
    CTextButton* button = ButtonOf(window, id);
    return button ? ClickButton(window, *button) : -1;
  }
  // Draws the map and the window, and keeps the picture in the data folder.
  void Screenshot(CFramedWindow& window, const char* name) {
    for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
    const CMapPoint centre = home_->GetCenter();
    SetViewCenter(centre.x, centre.y);
    // The desktop draws its window layer with the frame.
    window.SetPosition(240, 80);
    DrawFrame();
    EXPECT_TRUE(interface_test::WriteBackBuffer(name));
  }
  // A screen point over the province where the test holds; the map drawn once first so
  // that the building sprites stand where they are shown.
  template <typename Test>
  std::optional<CPoint> FindPoint(CProvince& province, Test test) {
    for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
    const CMapPoint centre = province.GetCenter();
    SetViewCenter(centre.x, centre.y);
    DrawFrame();
    for (int y = 40; y < 560; y += 2) {
      for (int x = 40; x < 620; x += 2) {
        MoveMouse(x, y);
        if (player_->HitTestProvince(x, y) == 0 || player_->HitProvince() != province.Number()) continue;
        if (test()) return CPoint{x, y};
      }
    }
    return std::nullopt;
  }

  testing_support::RecordingSound sound_;
  CProvince* home_ = nullptr;
  CProvince* coast_ = nullptr;
  CProvince* inland_ = nullptr;
  CProvince* foreign_ = nullptr;
};

class ProvinceWindowTest : public InfoWindowTest {};

TEST_F(ProvinceWindowTest, EachKindLaysOutItsButtonsTextsAndCloseUp) {
  struct Expected {
    std::vector<int> ids;  // in the order added: the kind's buttons, button 0, the close button
    std::vector<int> sounds;
    const char* closeUp;
  };
  const Expected expected[kKinds] = {
      {{7, 8, 0, 1}, {20, 21}, "closeup_church_L2"},    {{7, 8, 5, 4, 0, 1}, {29}, "closeup_castle_L2"},
      {{7, 8, 0, 1}, {22, 23}, "closeup_market_L2"},    {{7, 8, 0, 1}, {17}, "closeup_farm_L2"},
      {{7, 8, 0, 1}, {24}, "closeup_city_L2"},          {{2, 6, 3, 0, 1}, {30}, "closeup_barracks_L2"},
      {{0, 1}, {28}, "closeup_fortress_L2"},            {{10, 11, 12, 0, 1}, {18, 19}, "closeup_harbour_L2"},
  };
  SetAllLevels(*home_, 6);
  for (int kind = 0; kind < kKinds; ++kind) {
    SCOPED_TRACE(kind);
    sound_.played.clear();
    auto* window = new CProvinceWindow(kind, home_->Number());
    window->Rebuild();
    EXPECT_EQ(player_->InfoWindow(), window);
    EXPECT_EQ(IdsOf(*window), expected[kind].ids);
    ASSERT_EQ(sound_.played.size(), 1u);
    EXPECT_NE(std::find(expected[kind].sounds.begin(), expected[kind].sounds.end(), sound_.played[0]),
              expected[kind].sounds.end());
    EXPECT_NE(std::string(window->PictureFile()).find(expected[kind].closeUp), std::string::npos);
    EXPECT_EQ(window->Width(), CProvinceWindow::kWidth);

    // The title names the town; its lines decide the rows.
    CScrollList& title = *window->Section(1);
    ASSERT_GE(title.Count(), 1);
    const int titleHeight = title.Count() * title.font->GlyphHeight();
    const int pictureBottom = titleHeight + 165;
    CTextButton* improve = ButtonOf(*window, 0);
    ASSERT_NE(improve, nullptr);
    EXPECT_EQ(improve->X(), 144);
    EXPECT_EQ(improve->Y(), pictureBottom - 20);
    EXPECT_EQ(improve->GetWidth(), 144);
    // The kind's buttons are 256 wide from the cursor + 16, 24 apart; the close button 44
    // below the last of them.
    // A centred text pushes the cursor down: its lines and a gap of 5.
    const bool centred = kind == kBuildingFarm || kind == kBuildingFortress;
    const int cursor = centred ? window->InfoTextBottom() + 5 : titleHeight + 181;
    int y = cursor + 16;
    int last = cursor;
    for (int id : expected[kind].ids) {
      if (id == 0 || id == 1) continue;
      CTextButton* button = ButtonOf(*window, id);
      EXPECT_EQ(button->Y(), y) << id;
      EXPECT_EQ(button->GetWidth(), 256) << id;
      EXPECT_EQ(button->X(), 160 - 128) << id;
      last = y;
      y += 24;
    }
    CTextButton* close = ButtonOf(*window, 1);
    EXPECT_EQ(close->Y(), last + 44);
    if (centred) {
      EXPECT_EQ(window->InfoTextY(), titleHeight + 181);
      EXPECT_GT(window->InfoTextBottom(), window->InfoTextY());
    }
    // Without kind buttons the close button stands 49 below the text's end.
    if (kind == kBuildingFortress) {
      EXPECT_EQ(close->Y(), window->InfoTextBottom() + 49);
    }
    EXPECT_STREQ(close->Text(), GetText("UWB_NO"));
    EXPECT_EQ(window->Height(), (close->Y() + 35) / 16 * 16 + 16);
    delete window;
    EXPECT_EQ(player_->InfoWindow(), nullptr);
  }
}

TEST_F(ProvinceWindowTest, TheInformationTextsFollowTheProvince) {
  SetAllLevels(*home_, 3);
  auto texts = [](CProvinceWindow& window, int section) {
    std::string joined;
    for (Drawable* item : *window.Section(section)) {
      if (auto* label = dynamic_cast<CTextLabel*>(item)) joined += label->ShownText();
    }
    return joined;
  };
  auto* market = new CProvinceWindow(kBuildingMarket, home_->Number());
  market->Rebuild();
  EXPECT_NE(texts(*market, 3).find(std::to_string(static_cast<int>(home_->GetTradeIncome()))), std::string::npos);
  EXPECT_EQ(market->InfoTextY(), market->Section(1)->Count() * market->Section(1)->font->GlyphHeight() + 37);
  EXPECT_FALSE(market->Section(3)->centred);
  EXPECT_EQ(market->Section(3)->X(), 144);
  auto* town = new CProvinceWindow(kBuildingTown, home_->Number());
  town->Rebuild();
  EXPECT_NE(texts(*town, 3).find("300"), std::string::npos);
  EXPECT_NE(texts(*town, 4).find(std::to_string(static_cast<int>(home_->GetTaxIncome()))), std::string::npos);
  // The second text 9 below the first.
  EXPECT_EQ(town->Section(4)->Y(), town->Section(3)->Y() + town->Section(3)->Count() * town->Section(3)->font->GlyphHeight() + 9);
  EXPECT_TRUE(texts(*town, 3).find('%') == std::string::npos);
  Screenshot(*town, "province_window_town.bmp");
  auto* farm = new CProvinceWindow(kBuildingFarm, home_->Number());
  farm->Rebuild();
  EXPECT_NE(texts(*farm, 3).find(std::to_string(home_->GetGrainProduction())), std::string::npos);
  EXPECT_TRUE(farm->Section(3)->centred);
  // The fortress's text by its level, copied as it stands; 0 and above 10 have the first.
  const std::pair<int, const char*> forts[] = {{0, "UWB_FORTINFO0"},  {1, "UWB_FORTINFO1"}, {4, "UWB_FORTINFO1"},
                                               {5, "UWB_FORTINFO2"},  {9, "UWB_FORTINFO2"}, {10, "UWB_FORTINFO3"},
                                               {11, "UWB_FORTINFO0"}};
  for (const auto& [level, key] : forts) {
    home_->SetBuildingLevel(kBuildingFortress, level);
    auto* fort = new CProvinceWindow(kBuildingFortress, home_->Number());
    fort->Rebuild();
    std::string expected = GetText(key);
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    std::string shown = texts(*fort, 3);
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_EQ(shown, expected) << level;
    if (level == 5) Screenshot(*fort, "province_window_fort.bmp");
    delete fort;
  }
  // Each window replaced the one before it.
  EXPECT_EQ(player_->InfoWindow(), nullptr);
}

TEST_F(ProvinceWindowTest, RolloversByKindAndCheck) {
  SetAllLevels(*home_, 2);
  home_->SetBuildingLevel(kBuildingChurch, 10);
  const int p = home_->Number();
  // Enabled: the kind's keys; KNIGHT for the castle and CITY for the town.
  const char* firstKeys[kKinds] = {"CHURCH_BUTTON_ROLL1", "KNIGHT_BUTTON_ROLL1", "MARKET_BUTTON_ROLL1",
                                   "FARM_BUTTON_ROLL1",   "CITY_BUTTON_ROLL1",   "BARRACK_BUTTON_ROLL1",
                                   "FORT_BUTTON_ROLL1",   "HARBOR_BUTTON_ROLL1"};
  for (int kind = 0; kind < kKinds; ++kind) {
    CProvinceWindow& window = *new CProvinceWindow(kind, p);
    ASSERT_EQ(player_->CheckBuildInProvince(p, kind), kind == kBuildingChurch ? 19 : 0) << kind;
    EXPECT_STREQ(window.GetButtonRollover(0), GetText(kind == kBuildingChurch ? "DIS_BUTTON_LVL10" : firstKeys[kind]))
        << kind;
    EXPECT_EQ(window.GetButtonRollover(1), nullptr);
    EXPECT_STREQ(window.GetButtonRollover(9), "");
    EXPECT_FALSE(window.IsButtonDisabled(1));
    EXPECT_FALSE(window.IsButtonDisabled(9));
  }
  {
    CProvinceWindow& castle = *new CProvinceWindow(kBuildingCastle, p);
    EXPECT_FALSE(castle.IsButtonDisabled(7));
    EXPECT_STREQ(castle.GetButtonRollover(7), GetText("KNIGHT_BUTTON_ROLL2"));
    EXPECT_STREQ(castle.GetButtonRollover(8), GetText("KNIGHT_BUTTON_ROLL3"));
    // Once the year's action was taken, both wait for the date.
    home_->improvements[kBuildingCastle].StartYear();
    EXPECT_TRUE(castle.IsButtonDisabled(7));
    EXPECT_TRUE(castle.IsButtonDisabled(8));
    EXPECT_STREQ(castle.GetButtonRollover(7), GetText("DIS_BUTTON_ONCE_PER_YEAR"));
    EXPECT_STREQ(castle.GetButtonRollover(8), GetText("DIS_BUTTON_ONCE_PER_YEAR"));
  }
  // Too dear: 18.
  player_->treasury = 0.0f;
  {
    CProvinceWindow& farm = *new CProvinceWindow(kBuildingFarm, p);
    EXPECT_TRUE(farm.IsButtonDisabled(0));
    EXPECT_STREQ(farm.GetButtonRollover(0), GetText("DIS_NO_MONEY"));
  }
  player_->treasury = 5000.0f;
  // Work under way in the province: 17; the market and the town share their text.
  player_->RequestStartImprovement(p, kBuildingFarm);
  g_Scheduler.DispatchDue();
  ASSERT_FALSE(home_->constructions.IsEmpty());
  for (int kind : {kBuildingMarket, kBuildingTown}) {
    CProvinceWindow& window = *new CProvinceWindow(kind, p);
    EXPECT_TRUE(window.IsButtonDisabled(0));
    EXPECT_STREQ(window.GetButtonRollover(0), GetText("DIS_CITY_BUTTON_ROLL1")) << kind;
  }
  // Another country's province: 15, the empty text.
  CProvinceWindow& foreign = *new CProvinceWindow(kBuildingChurch, foreign_->Number());
  EXPECT_TRUE(foreign.IsButtonDisabled(0));
  EXPECT_STREQ(foreign.GetButtonRollover(0), "");
}

TEST_F(ProvinceWindowTest, RecruitAndShipRolloversByCheckAndPurse) {
  SetAllLevels(*home_, 0);
  home_->SetBuildingLevel(kBuildingBarrack, 1);
  home_->SetBuildingLevel(kBuildingFarm, 1);
  const int p = home_->Number();
  CProvinceWindow& barrack = *new CProvinceWindow(kBuildingBarrack, p);
  // Spearmen with a farm: enabled.
  EXPECT_FALSE(barrack.IsButtonDisabled(2));
  EXPECT_STREQ(barrack.GetButtonRollover(2), GetText("BARRACK_BUTTON_ROLL2"));
  // Swordsmen without a market: code 9.
  EXPECT_TRUE(barrack.IsButtonDisabled(3));
  EXPECT_STREQ(barrack.GetButtonRollover(3), GetText("DIS_BARRACK_BUTTON_ROLL4"));
  // Crossbowmen without a market of level 5: code 10.
  EXPECT_STREQ(barrack.GetButtonRollover(6), GetText("DIS1_BARRACK_BUTTON_ROLL3"));
  home_->SetBuildingLevel(kBuildingMarket, 5);
  EXPECT_FALSE(barrack.IsButtonDisabled(6));
  EXPECT_STREQ(barrack.GetButtonRollover(6), GetText("BARRACK_BUTTON_ROLL3"));
  EXPECT_STREQ(barrack.GetButtonRollover(3), GetText("BARRACK_BUTTON_ROLL4"));
  // An empty treasury: the purse decides for a type the check allows.
  player_->treasury = 0.0f;
  EXPECT_TRUE(barrack.IsButtonDisabled(2));
  EXPECT_STREQ(barrack.GetButtonRollover(2), GetText("DIS3_BARRACK_BUTTON_ROLL_CANT_AFFORD"));
  player_->treasury = 5000.0f;

  // The castle's knights before a castle of level 5: code 12; horsemen allowed.
  home_->SetBuildingLevel(kBuildingCastle, 1);
  CProvinceWindow& castle = *new CProvinceWindow(kBuildingCastle, p);
  EXPECT_STREQ(castle.GetButtonRollover(4), GetText("KNIGHT_BUTTON_ROLL5"));
  if (player_->CheckTroopType(kTroopKnight, p) == kRaiseKnightNeedsCastle) {
    EXPECT_STREQ(castle.GetButtonRollover(5), GetText("DIS1_KNIGHT_BUTTON_ROLL4"));
  }

  // The harbour: levy ships need a harbour, cogs a harbour of 5, carvels one of 10.
  if (coast_) {
    SetAllLevels(*coast_, 0);
    coast_->SetBuildingLevel(kBuildingHarbour, 1);
    CProvinceWindow& harbour = *new CProvinceWindow(kBuildingHarbour, coast_->Number());
    EXPECT_STREQ(harbour.GetButtonRollover(11), GetText("DIS2_HARBOR_BUTTON_ROLL3"));
    EXPECT_STREQ(harbour.GetButtonRollover(10), GetText("DIS2_HARBOR_BUTTON_ROLL4"));
    coast_->SetBuildingLevel(kBuildingHarbour, 5);
    EXPECT_STREQ(harbour.GetButtonRollover(11), GetText("DIS_HARBOR_BUTTON_ROLL3"));
    coast_->SetBuildingLevel(kBuildingChurch, 5);
    EXPECT_STREQ(harbour.GetButtonRollover(11), GetText("HARBOR_BUTTON_ROLL3"));
    EXPECT_STREQ(harbour.GetButtonRollover(12), GetText("HARBOR_BUTTON_ROLL2"));
    player_->treasury = 0.0f;
    EXPECT_STREQ(harbour.GetButtonRollover(12), GetText("DIS3_HARBOR_BUTTON_ROLL_CANT_AFFORD_BOAT"));
    player_->treasury = 5000.0f;
  }

  // A click on spearmen: one army of 100 spearmen under a new id; the window goes.
  home_->SetBuildingLevel(kBuildingFarm, 1);
  home_->SetBuildingLevel(kBuildingBarrack, 1);
  auto* window = new CProvinceWindow(kBuildingBarrack, p);
  window->Rebuild();
  window->SetPosition(240, 60);
  const CObjectId before = NewObjectId();
  EXPECT_EQ(Click(*window, 2), 1);
  ASSERT_EQ(CountOf(_CKVEVT_BUILD_ARMY_), 1);
  EXPECT_EQ(g_ArmyTroops[0], (std::vector<int>{100, 0, 0, 0, 0}));
  EXPECT_EQ(g_ArmyIds[0].type, before.type);
  EXPECT_GT(g_ArmyIds[0].number, before.number);
  delete window;
  // Now a unit trains there: the spear button waits for it, though the purse would do.
  g_Scheduler.DispatchDue();
  ASSERT_GT(player_->GetTrainingStrengthIn(p), 0);
  CProvinceWindow& training = *new CProvinceWindow(kBuildingBarrack, p);
  EXPECT_TRUE(training.IsButtonDisabled(2));
  EXPECT_STREQ(training.GetButtonRollover(2), GetText("DIS4_BARRACK_BUTTON_ROLL_CANT_RECRUITE"));

}

TEST_F(ProvinceWindowTest, ButtonsAskTheCountryAndClose) {
  SetAllLevels(*home_, 2);
  const int p = home_->Number();
  auto* window = new CProvinceWindow(kBuildingCastle, p);
  window->Rebuild();
  // No button 9: the window stays; an unknown id asks nothing.
  EXPECT_EQ(window->OnButton(9), 0);
  EXPECT_EQ(window->OnButton(13), 0);
  EXPECT_EQ(window->OnButton(-1), 0);
  EXPECT_TRUE(g_Dispatched.empty());
  EXPECT_EQ(window->OnButton(1), 1);
  EXPECT_TRUE(g_Dispatched.empty());
  // The good action asks for the boost; the host answers and the date is set.
  EXPECT_EQ(window->OnButton(7), 1);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(CountOf(_CKVEVT_REQ_BOOST_INVESTMENT_), 1);
  EXPECT_FALSE(player_->IsImprovementReady(p, kBuildingCastle));
  delete window;
}

TEST_F(ProvinceWindowTest, AClickOnAnOwnBarrackOpensItsWindowAndRaisesALevel) {
  const int layers = g_MapLayers;
  g_MapLayers &= ~kMapLayerUnits;
  home_->SetBuildingLevel(kBuildingBarrack, 3);
  home_->SetBuildingLevel(kBuildingChurch, 6);
  // The harbour comes first where the two overlap.
  home_->SetBuildingLevel(kBuildingHarbour, 0);
  const std::optional<CPoint> on = FindPoint(*home_, [&] { return home_->IsMouseOverBuilding(kBuildingBarrack); });
  ASSERT_TRUE(on.has_value()) << "the barrack is not on the screen";
  // A unit selected before is let go.
  CUnit* unit = nullptr;
  for (CUnit* own : player_->units) unit = unit ? unit : own;
  if (unit) player_->SelectUnit(unit);
  MoveMouse(on->x, on->y);
  EXPECT_EQ(player_->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, on->x, on->y).get()), 3);
  auto* window = dynamic_cast<CProvinceWindow*>(player_->InfoWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Kind(), kBuildingBarrack);
  EXPECT_EQ(window->ProvinceId(), home_->Number());
  EXPECT_TRUE(player_->Selection().IsEmpty());
  Screenshot(*window, "province_window.bmp");

  // Raising the level: the request, the host's construction in the province; the window goes.
  ASSERT_FALSE(window->IsButtonDisabled(0));
  const int before = home_->constructions.Count();
  const int answer = Click(*window, 0);
  EXPECT_EQ(answer, 1);
  if (answer == 1) delete window;
  g_Scheduler.DispatchDue();
  EXPECT_EQ(CountOf(_CKVEVT_REQ_START_BUILD_IMPROVEMENT_), 1);
  EXPECT_EQ(home_->constructions.Count(), before + 1);
  EXPECT_EQ(player_->CheckBuildInProvince(home_->Number(), kBuildingBarrack), 17);
  g_MapLayers = layers;
}

// ---- the build window --------------------------------------------------------------------

class BuildWindowTest : public InfoWindowTest {};

TEST_F(BuildWindowTest, OnlyTheMissingKindsAreOffered) {
  // Every building there: only the close button.
  SetAllLevels(*home_, 1);
  auto* full = new CBuildWindow(home_->Number());
  full->Rebuild();
  EXPECT_EQ(IdsOf(*full), (std::vector<int>{0}));
  EXPECT_STREQ(full->PictureFile(), CBuildWindow::kPicture);
  EXPECT_EQ(player_->InfoWindow(), full);
  // A kind at any level is not listed; the rest in order, then the close button.
  SetAllLevels(*home_, 0);
  home_->SetBuildingLevel(kBuildingMarket, 7);
  home_->SetBuildingLevel(kBuildingFortress, 1);
  auto* some = new CBuildWindow(home_->Number());
  some->Rebuild();
  EXPECT_EQ(player_->InfoWindow(), some);
  std::vector<int> expected = {1, 2, 4, 5, 6};
  if (home_->harbourValue != 0) expected.push_back(8);
  expected.push_back(0);
  EXPECT_EQ(IdsOf(*some), expected);
  // Buttons 256 wide and 4 apart; the close button 16 below the last; the height rule.
  int y = ButtonOf(*some, 1)->Y();
  for (int id : expected) {
    CTextButton* button = ButtonOf(*some, id);
    EXPECT_EQ(button->GetWidth(), 256);
    if (id == 0) {
      EXPECT_EQ(button->Y(), y + 16);
      EXPECT_EQ(some->Height(), (button->Y() + button->GetHeight() + 19) / 16 * 16 + 16);
    } else {
      EXPECT_EQ(button->Y(), y);
      y += button->GetHeight() + 4;
    }
  }
  EXPECT_STREQ(ButtonOf(*some, 2)->Text(), GetText("BWB_CASTLE"));
  delete some;
  // An inland province never offers the harbour, even without one.
  if (inland_) {
    SetAllLevels(*inland_, 0);
    CBuildWindow& inland = *new CBuildWindow(inland_->Number());
    inland.Rebuild();
    EXPECT_EQ(ButtonOf(inland, 8), nullptr);
    for (CElement* element : inland.Buttons())
      EXPECT_STRNE(static_cast<CTextButton*>(element)->Text(), GetText("BWB_HARBOUR"));
  }
}

TEST_F(BuildWindowTest, RolloversAndRequests) {
  SetAllLevels(*home_, 0);
  const int p = home_->Number();
  auto* window = new CBuildWindow(p);
  window->Rebuild();
  EXPECT_EQ(window->GetButtonRollover(0), nullptr);
  EXPECT_EQ(window->GetButtonRollover(9), nullptr);
  EXPECT_FALSE(window->IsButtonDisabled(0));
  const char* enabled[kKinds] = {"RO_CHURCH", "RO_CASTLE", "RO_MARKET", "RO_FARM",
                                 "RO_TOWN",   "RO_BARRACK", "RO_FORT",  "RO_HARBOUR"};
  for (int id = 1; id <= kKinds; ++id) {
    EXPECT_FALSE(window->IsButtonDisabled(id)) << id;
    EXPECT_STREQ(window->GetButtonRollover(id), GetText(enabled[id - 1])) << id;
  }
  // Too dear (18).
  player_->treasury = 0.0f;
  EXPECT_TRUE(window->IsButtonDisabled(3));
  EXPECT_STREQ(window->GetButtonRollover(3), GetText("DIS3_RO_BUILDING"));
  player_->treasury = 5000.0f;
  // An unknown id closes nothing and asks nothing.
  EXPECT_EQ(window->OnButton(9), 0);
  EXPECT_TRUE(g_Dispatched.empty());
  // A click on the farm starts it; then work is under way (17) for every kind.
  window->SetPosition(240, 60);
  const int answer = Click(*window, 4);
  EXPECT_EQ(answer, 1);
  if (answer == 1) delete window;
  g_Scheduler.DispatchDue();
  EXPECT_EQ(CountOf(_CKVEVT_REQ_START_BUILD_IMPROVEMENT_), 1);
  ASSERT_EQ(home_->constructions.Count(), 1);
  CBuildWindow& after = *new CBuildWindow(p);
  after.Rebuild();
  EXPECT_TRUE(after.IsButtonDisabled(1));
  EXPECT_STREQ(after.GetButtonRollover(1), GetText("DIS_RO_BUILDING"));
  EXPECT_EQ(after.OnButton(0), 1);
}

TEST_F(BuildWindowTest, AClickOnAFreePlotOpensIt) {
  const int layers = g_MapLayers;
  g_MapLayers &= ~kMapLayerUnits;
  SetAllLevels(*home_, 1);
  home_->SetBuildingLevel(kBuildingCastle, 0);
  const std::optional<CPoint> on = FindPoint(*home_, [&] { return home_->IsMouseOverFreeBuildingSlot(); });
  ASSERT_TRUE(on.has_value()) << "the free plot is not on the screen";
  MoveMouse(on->x, on->y);
  EXPECT_EQ(player_->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, on->x, on->y).get()), 3);
  auto* window = dynamic_cast<CBuildWindow*>(player_->InfoWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ProvinceId(), home_->Number());
  EXPECT_EQ(IdsOf(*window), (std::vector<int>{2, 0}));
  g_MapLayers = layers;
}

TEST_F(BuildWindowTest, APictureForAPersonToLookAt) {
  SetAllLevels(*home_, 0);
  home_->SetBuildingLevel(kBuildingChurch, 2);
  auto* window = new CBuildWindow(home_->Number());
  window->Rebuild();
  Screenshot(*window, "build_window.bmp");
  delete window;
}

}  // namespace
