/*
 * Ends a game with a window that ranks countries, shows the good or bad text and, once its button
 * is clicked, posts the winner as an event. ShowEndDialog fills the sections first and lays out
 * afterwards, because the window's height comes from the sections' line counts. Layout renders
 * texts, shields and ranking into the window's image, and the button is drawn into it again at
 * every Draw. Button and ranking list use window coordinates for drawing and are shifted to the
 * window's place on the screen while an event is offered.
 */
#include "interface/dialogs/end_dialog.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>
#include <string_view>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/object_id.h"
#include "core/text_database.h"
#include "core/util.h"
#include "interface/messages/message_types.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"
#include "media/sound.h"
#include "widgets/desktop.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "world/country/country.h"
#include "world/country/tags.h"

namespace {

constexpr int kTopFive = 5;
constexpr float kUnranked = -500.0f;
constexpr int kNarrowSections = 5;
constexpr int kNarrowWidth = 160;
constexpr int kWideWidth = 288;
constexpr int kSectionHeight = 320;
constexpr int kSectionGap = 5;
constexpr int kSectionsTop = 17;
constexpr int kEnterKey = 13;
constexpr int kButtonMargin = 16;
constexpr int kRankingRowPitch = 31;
constexpr const char* kFlagPalette = "flag palette.bmp";
constexpr const char* kMedalPalette = "palette_medal.bmp";

void PostWinner(int winnerId) {
  auto* winner = new CKVEvent_GAME_WINNER(_CKVEVT_GAME_WINNER_, g_SystemId);
  winner->Set(CKVEvent_GAME_WINNER::kWinner, winnerId);
  PostEvent(winner);
}

// Empties the list and deletes its items (the list's own emptying only unlinks them).
void ClearList(CScrollList& list) {
  // The pointers are collected first, since after RemoveAll the list no longer leads to them;
  // deleting comes last, so the list never holds a deleted item.
  std::vector<Drawable*> items;
  for (Drawable* item : list) items.push_back(item);
  list.RemoveAll();
  for (Drawable* item : items) delete item;
}

int LineHeight(const CScrollList& list) { return list.font != nullptr ? list.font->GlyphHeight() : 0; }

// A picture of the file drawn once into the image at (x, y).
void DrawInto(CSurface* image, const char* file, const char* palette, int frames, int x, int y) {
  if (image == nullptr || file == nullptr) return;
  CPicture picture(file);
  if (frames > 1) picture.SetFrameCount(frames);
  picture.SetFrame(0);
  if (palette != nullptr) picture.SetPalette(GetPalette(palette));
  picture.SetTarget(image);
  picture.SetClipRect(0, 0, image->Width(), image->Height());
  picture.SetPosition(x, y);
  picture.Draw(0);
}

}  // namespace

// Keeps a sorted five-slot table in which a better country overwrites the last slot and is then
// swapped upward. Id 0 marks an empty slot, so the scan starts at 1.
std::vector<int> BuildTopFive() {
  std::array<float, kTopFive> scores;
  scores.fill(kUnranked);
  std::array<int, kTopFive> ids{};
  for (int id = 1; id < kCountrySlotCount; ++id) {
    const CCountry* country = g_Countries[id];
    if (country == nullptr || !(country->vp > scores[kTopFive - 1])) continue;
    scores[kTopFive - 1] = country->vp;
    ids[kTopFive - 1] = id;
    // The newcomer climbs past every score below its own; equal scores keep their order.
    for (int slot = 0; slot < kTopFive - 1; ++slot) {
      // With 90, 70, 50, 30, 10 in the table, a newcomer of 60 replaces the 10 and swaps with 50;
      // the 50, now in the last slot, swaps with 30, which gives 90, 70, 60, 50, 30.
      if (scores[slot] < scores[kTopFive - 1]) {
        std::swap(scores[slot], scores[kTopFive - 1]);
        std::swap(ids[slot], ids[kTopFive - 1]);
      }
    }
  }
  const int player = g_PlayerCountry != nullptr ? g_PlayerCountry->GetCountryId() : 0;
  // The player takes the last slot even when slots before it are empty: 7, 3, 0, 0, 0 with player
  // 12 becomes 7, 3, 0, 0, 12, and dropping the zeros below leaves 7, 3, 12.
  if (player != 0 && std::find(ids.begin(), ids.end(), player) == ids.end()) ids[kTopFive - 1] = player;
  std::vector<int> ranking;
  for (int id : ids) {
    if (id != 0) ranking.push_back(id);
  }
  return ranking;
}

// Ranking rows

CRankingRow::CRankingRow(int countryId)
    : countryId_(countryId), shield_(std::make_unique<CPicture>(GetShieldFileName(countryId))) {
  shield_->SetPalette(GetPalette(kFlagPalette));
  colour_ = CGraphics::MakeColour(246, 237, 153);
}

CRankingRow::~CRankingRow() = default;

int CRankingRow::ShownPoints(float points) { return static_cast<int>(std::trunc(points)); }

int CRankingRow::Draw(int /*parameter*/) {
  if (target_ == nullptr) return 0;
  shield_->SetTarget(target_);
  shield_->SetClipRect(0, 0, target_->Width(), target_->Height());
  shield_->SetPosition(x_ + 24, y_);
  shield_->Draw(0);
  const CCountry* country = countryId_ >= 0 && countryId_ < kCountrySlotCount ? g_Countries[countryId_] : nullptr;
  if (CFont* points = FindFont("gfx\\fonts\\garamond18bold.bmp"); points && country) {
    points->DrawShadow(std::to_string(ShownPoints(country->vp)).c_str(), x_ + 72, y_ + 7, target_, colour_);
  }
  if (CFont* names = FindFont("gfx\\fonts\\garamond14bold.bmp")) {
    // A copy, because ToFontUpper changes the text in place; a null name becomes empty, since a
    // std::string must not be built from null.
    std::string name = GetCountryName(countryId_) != nullptr ? GetCountryName(countryId_) : "";
    ToFontUpper(name.data());
    names->DrawShadow(name.c_str(), x_ + 136, y_ + 9, target_, colour_);
  }
  return 0;
}

// The dialogs' common part

CRankingDialog::CRankingDialog(int owner)
    : owner_(owner), ranking_(std::make_unique<CScrollList>(kWidth, 0, 0)) {
  for (int i = 0; i < kSectionCount; ++i) {
    auto section = std::make_unique<CScrollList>(i < kNarrowSections ? kNarrowWidth : kWideWidth, kSectionHeight, 0);
    section->centred = true;
    sections_[static_cast<std::size_t>(i)] = std::move(section);
  }
}

CRankingDialog::~CRankingDialog() {
  if (g_Desktop != nullptr) g_Desktop->RemoveWindow(this);
  // The rows are the list's items; the list deletes them.
}

void CRankingDialog::ClearSections() {
  for (auto& section : sections_) ClearList(*section);
}

void CRankingDialog::SetSectionStyle(int i, const char* font, int r, int g, int b) {
  CScrollList& section = *Section(i);
  if (CFont* found = FindFont(font)) section.font = found;
  section.defaultColour = CGraphics::MakeColour(r, g, b);
}

// With "A;B;C" section 0 gets A, 1 gets B and 2 gets C. The last piece has no ';' after it, so end
// is npos and substr takes the rest. Pieces after the eighth are dropped; an empty piece is still
// added as empty text.
void CRankingDialog::SplitIntoSections(const std::string& text, int upperCasedPiece) {
  std::string_view rest(text);
  for (int i = 0; i < kMaxPieces; ++i) {
    const std::size_t end = rest.find(';');
    std::string piece(rest.substr(0, end));
    if (i == upperCasedPiece) ToFontUpper(piece.data());
    Section(i)->AddText(piece.c_str());
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

// Empty sections still count their gap: three lines of 14 in section 2 and nothing after it give
// 42 + 14 * 5 = 112. Layout advances by the same rule, so the two must change together.
int CRankingDialog::SectionsHeight() const {
  int height = 0;
  for (int i = 2; i < kSectionCount; ++i) height += Section(i)->Count() * LineHeight(*Section(i)) + kSectionGap;
  return height;
}

void CRankingDialog::Layout(int height, const std::string& ownerPicture, int ownerFrames,
                            const std::vector<int>& ranking) {
  const int rows = static_cast<int>(ranking.size());
  const CPoint position{CGraphics::GetScreenWidth() / 2 - kWidth / 2, CGraphics::GetScreenHeight() / 2 - height / 2};
  Init(&position, kWidth, height, 16);
  CSurface* image = Image();

  // The list's rows go with the list (a list deletes its items).
  ranking_ = std::make_unique<CScrollList>(kWidth, rows * kRankingRowPitch, 0);
  // For the end dialog the rows cancel out: Rebuild's height is 60 + sections + rows * 30 + 45, so
  // the list starts at sections + 59, for instance at 171 with sections of 112.
  rankingY_ = height - rows * CRankingRow::kHeight - 46;
  ranking_->SetPosition(0, rankingY_);
  for (int id : ranking) ranking_->Append(new CRankingRow(id));
  ranking_->SetSurface(image);

  for (auto& section : sections_) section->SetSurface(image);
  const std::string medal = std::string("gfx\\map\\shields\\shield_flarp_") + kMedalWord + ".bmp";
  DrawInto(image, medal.c_str(), kMedalPalette, 1, 8, 52);
  DrawInto(image, medal.c_str(), kMedalPalette, 1, 250, 52);
  DrawInto(image, ownerPicture.c_str(), kFlagPalette, ownerFrames, 12, 14);
  DrawInto(image, ownerPicture.c_str(), kFlagPalette, ownerFrames, 254, 14);

  int y = kSectionsTop;
  for (int i = 0; i < kSectionCount; ++i) {
    CScrollList& section = *Section(i);
    // Both widths end up centred in 320: (320 - 160) / 2 = 80 and (320 - 288) / 2 = 16. A first
    // section with one line of 14 at y 17 puts the next at 36.
    section.SetPosition(i < kNarrowSections ? 80 : 16, y);
    sectionY_[static_cast<std::size_t>(i)] = y;
    section.Draw(0);
    y += section.Count() * LineHeight(section) + kSectionGap;
  }
  ranking_->Draw(0);
}

// Needs the window laid out, as the button is placed by the window's width and height.
void CRankingDialog::MakeButton(const char* key) {
  button_ = std::make_unique<CTextButton>(GetText(key), FindFont(CTextButton::kDefaultFont), 0);
  button_->SetShortcut(kEnterKey);
  PlaceButton();
}

void CRankingDialog::PlaceButton() {
  if (!button_) return;
  // In a window of 320 by 367, a button of 80 by 20 goes to (120, 331).
  button_->SetPosition(Width() / 2 - button_->GetWidth() / 2, Height() - kButtonMargin - button_->GetHeight());
}

int CRankingDialog::OfferToButton(CKVEvent* event) {
  if (!button_) return 0;
  PlaceButton();
  // The offset moves the button to the window's place on the screen for the event; DrawButton sets
  // it back to 0, because there the target is the window's own image.
  button_->SetOffset(x_, y_);
  return button_->HandleEvent(event);
}

int CRankingDialog::OfferToRanking(CKVEvent* event) {
  if (!ranking_) return 0;
  // The list takes input at its place on the screen and draws at its place in the window.
  ranking_->SetPosition(x_, y_ + rankingY_);
  const int answer = ranking_->HandleEvent(event);
  // Back to window coordinates, or the next draw into the image would land at the screen position.
  ranking_->SetPosition(0, rankingY_);
  return answer;
}

void CRankingDialog::DrawButton() {
  if (!button_ || Image() == nullptr) return;
  PlaceButton();
  button_->SetOffset(0, 0);
  button_->SetTarget(Image());
  button_->SetClipRect(0, 0, Image()->Width(), Image()->Height());
  button_->Draw(0);
}

// The end-of-game dialog

CEndDialog::CEndDialog(int owner, int winner) : CRankingDialog(owner), winner_(winner) {
  // Eight styles for the eight pieces SplitIntoSections can fill; sections 8 to 15 keep the list's
  // defaults.
  SetSectionStyle(0, "gfx\\fonts\\garamond14.bmp", 246, 237, 153);
  SetSectionStyle(1, "gfx\\fonts\\garamond18bold.bmp", 255, 255, 255);
  SetSectionStyle(2, "gfx\\fonts\\garamond14bold.bmp", 246, 237, 153);
  SetSectionStyle(3, "gfx\\fonts\\garamond14bold.bmp", 255, 255, 255);
  SetSectionStyle(4, "gfx\\fonts\\garamond14.bmp", 246, 237, 153);
  SetSectionStyle(5, "gfx\\fonts\\garamond14bold.bmp", 255, 255, 255);
  SetSectionStyle(6, "gfx\\fonts\\garamond14.bmp", 246, 237, 153);
  SetSectionStyle(7, "gfx\\fonts\\garamond14.bmp", 246, 237, 153);
  const int player = g_PlayerCountry != nullptr ? g_PlayerCountry->GetCountryId() : 0;
  if (g_Sound) g_Sound->PlayEffect(player != 0 && winner == player ? kWinSound : kLossSound);
}

void CEndDialog::SetText() {
  const std::string stem = winner_ == owner_ ? "END_GOOD" : "END_BAD";
  std::string text = std::string(GetText((stem + "_HEADER").c_str())) + ";" + GetText((stem + "_1").c_str()) + ";" +
                     GetText((stem + "_2").c_str());
  ReplaceMasterCall(text);
  // Emptied first, so that a second call replaces the text instead of adding to it.
  ClearSections();
  SplitIntoSections(text, 2);
}

void CEndDialog::Rebuild() {
  const std::vector<int> ranking = BuildTopFive();
  const int rows = static_cast<int>(ranking.size());
  const int height = 60 + SectionsHeight() + rows * CRankingRow::kHeight + 45;
  // The name is copied at once: the shield names share one buffer.
  Layout(height, GetShieldButtonFileName(owner_), 4, ranking);
}

void CEndDialog::AddCloseButton() {
  // The order matters: the button is placed by the size Rebuild gives, and the desktop receives a
  // finished window.
  Rebuild();
  MakeButton("END_BUTTON");
  if (g_Desktop != nullptr) g_Desktop->AddWindow(this);
}

int CEndDialog::HandleEvent(CKVEvent* event) {
  const int answer = OfferToButton(event);
  // A non-zero answer implies a button, since OfferToButton returns 0 without one, so the pointer
  // can be used.
  if (answer != 0 && button_->WasClicked()) {
    PostWinner(winner_);
    return 1;
  }
  if (answer != 0) return 3;
  if (OfferToRanking(event) != 0) return 3;
  return CFramedWindow::HandleEvent(event);
}

int CEndDialog::Draw(int parameter) {
  // The button goes into the image before the base class draws the window, so its current look is
  // shown.
  DrawButton();
  return CFramedWindow::Draw(parameter);
}

void ShowEndDialog(int winner) {
  // Without a desktop nothing could show the dialog or close it: the game goes on to its
  // result at once.
  if (g_Desktop == nullptr) {
    PostWinner(winner);
    return;
  }
  const int owner = g_PlayerCountry != nullptr ? g_PlayerCountry->GetCountryId() : 0;
  auto* dialog = new CEndDialog(owner, winner);
  dialog->SetText();
  dialog->AddCloseButton();
}
