/*
 * Builds and draws the pages of one nation, taken from the scenario header when the panel is made.
 * The constructor resolves the index to a country, fills the information and strategy lists and
 * copies the four ratings, so later calls read the panel's own copies. A single flag,
 * strategyShown_, decides which list is drawn and gets events, which title is used and which of
 * the two borrowed buttons is live. HandleEvent flips that flag and swaps the buttons' places, and
 * Draw follows it on its next call.
 */
#include "frontend/setup/country_info.h"

#include <algorithm>

#include "core/text_database.h"
#include "core/util.h"
#include "media/font.h"
#include "media/image.h"
#include "media/picture.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "world/country/tags.h"
#include "world/session/scenario_info.h"

namespace {

constexpr const char* kBoldFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr const char* kPlainFont = "gfx\\fonts\\garamond14.bmp";
constexpr const char* kDotFile = "gfx\\interface\\prickar.bmp";

// One rating line: the label's text key, its y on the screen, and the prefix to which the rating's
// digit is added to make the key of the word beside the dots. The order must match ratings_.
struct RatingRow {
  const char* label;
  int y;
  const char* prefix;
};
constexpr RatingRow kRatingRows[4] = {
    {"FESTR_DIFFICULTY", 262, "FE_DIFFI"},
    {"FESTR_ECONOMY", 290, "FE_STAT"},
    {"FESTR_MILITARY", 304, "FE_STAT"},
    {"FESTR_DIPLOMACY", 318, "FE_STAT"},
};

// Every list gets the same size and place, so the two pages lie exactly over each other; this
// works because only the shown one is drawn or offered events.
std::unique_ptr<CScrollList> MakeList() {
  auto list = std::make_unique<CScrollList>(238, 118, 0);
  list->SetPosition(246, 150);
  list->font = FindFont(kPlainFont);
  list->defaultColour = CGraphics::MakeColour(255, 255, 255);
  return list;
}

}  // namespace

// A null header or an index outside nationOrder leaves nation null: the lists stay empty, the
// country is 0, the ratings stay 0 and the dummy picture is loaded, so Draw always has a picture
// to use.
CCountryInfoPanel::CCountryInfoPanel(ScenarioInfo* header, int index, CImageButton* back,
                                     CImageButton* strategy)
    : information_(MakeList()), unusedSecond_(MakeList()), strategy_(MakeList()),
      unusedFourth_(MakeList()), dots_(std::make_unique<CPicture>(kDotFile)), back_(back),
      strategyButton_(strategy), header_(header), index_(index) {
  // Frames 0 to 4 are the filled dots for ratings 1 to 5, and frame 5 is the dot beyond the
  // rating.
  dots_->SetFrameCount(6);
  const CSelectableNation* nation = nullptr;
  if (header_ != nullptr && index_ >= 0 && index_ < static_cast<int>(header_->nationOrder.size())) {
    countryId_ = header_->nationOrder[static_cast<std::size_t>(index_)];
    nation = header_->Nation(countryId_);
  }
  picture_ = std::make_unique<CPicture>(nation != nullptr ? nation->picture.c_str() : "gfx\\dummy.bmp");
  picture_->SetPosition(524, 118);
  if (strategyButton_ != nullptr) strategyButton_->SetPosition(kButtonX, kButtonY);
  // Far off the screen is how a button is hidden here, since Draw draws both of them regardless of
  // the page.
  if (back_ != nullptr) back_->SetPosition(-1000, -1000);
  const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
  if (nation != nullptr) {
    information_->AddTextColoured(GetText(nation->desc.c_str()), white);
    strategy_->AddTextColoured(GetText(nation->countrytactics.c_str()), white);
    ratings_[0] = nation->countrydifficulty;
    ratings_[1] = nation->countryeconomy;
    ratings_[2] = nation->countrymilitary;
    ratings_[3] = nation->countrydiplomacy;
  }
}

CCountryInfoPanel::~CCountryInfoPanel() = default;

int CCountryInfoPanel::ShownRating(int rating) { return std::clamp(rating, 1, 5); }

// For example, "FE_STAT" with rating 7 is clamped to 5 and looks up "FE_STAT5"; an unset rating of
// 0 looks up "FE_STAT1".
std::string CCountryInfoPanel::RatingText(const char* prefix, int rating) {
  const std::string key = std::string(prefix) + std::to_string(ShownRating(rating));
  return GetText(key.c_str());
}

bool CCountryInfoPanel::ShowsStrategy() const { return strategyShown_; }

int CCountryInfoPanel::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  CImageButton* shown = ShowsStrategy() ? back_ : strategyButton_;
  // Whichever button is not shown; either may be null, so both are tested before use.
  CImageButton* hidden = shown == back_ ? strategyButton_ : back_;
  if (shown != nullptr) {
    const int answer = shown->HandleEvent(event);
    // An event the button takes without a completed click does not switch the page; it goes on to
    // the list below.
    if (answer != 0 && shown->WasClicked()) {
      shown->SetPosition(-1000, -1000);
      if (hidden != nullptr) hidden->SetPosition(kButtonX, kButtonY);
      strategyShown_ = !strategyShown_;
      return answer;
    }
  }
  (ShowsStrategy() ? strategy_ : information_)->HandleEvent(event);
  // The list's own answer is dropped, so a caller sees a non-zero answer only when the page has
  // switched.
  return 0;
}

int CCountryInfoPanel::Draw(int /*parameter*/) {
  if (g_BackBuffer == nullptr) return 0;
  picture_->Draw(0);
  if (back_ != nullptr) back_->Draw(0);
  if (strategyButton_ != nullptr) strategyButton_->Draw(0);
  g_BackBuffer->SetPenColour(CGraphics::MakeColour(218, 185, 110));
  g_BackBuffer->DrawLine(524, 280, 764, 280);
  g_BackBuffer->SetPenColour(CGraphics::MakeColour(137, 109, 64));
  g_BackBuffer->DrawLine(524, 281, 764, 281);
  const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
  CFont* bold = FindFont(kBoldFont);
  CFont* plain = FindFont(kPlainFont);
  if (bold != nullptr) {
    std::string title = GetCountryName(countryId_);
    title += ShowsStrategy() ? std::string(" - ") + GetText("FESTR_STRATEGY")
                             : std::string(" ") + GetText("FESTR_HISTORICALINFO");
    char upper[512];
    ToFontUpper(title.c_str(), upper, sizeof upper);
    bold->DrawShadow(upper, 246, 128, g_BackBuffer, white);
  }
  (ShowsStrategy() ? strategy_ : information_)->Draw(0);
  const int dotWidth = dots_->GetWidth();
  for (int row = 0; row < 4; ++row) {
    const RatingRow& r = kRatingRows[row];
    if (bold != nullptr) bold->DrawShadow(GetText(r.label), 524, r.y, g_BackBuffer, white);
    const int n = ShownRating(ratings_[row]);
    for (int i = 0; i < 5; ++i) {
      // A filled dot's frame depends on the whole rating, not on its place in the row: for rating
      // 3, dots 0 to 2 use frame 2 and dots 3 and 4 use frame 5.
      dots_->SetFrame(i < n ? n - 1 : 5);
      dots_->SetPosition(654 + i * (dotWidth + 2), r.y + 2);
      dots_->Draw(0);
    }
    if (plain != nullptr) plain->Draw(RatingText(r.prefix, ratings_[row]).c_str(), 717, r.y, g_BackBuffer, white);
  }
  return 0;
}
