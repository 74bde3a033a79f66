/*
 * Shows how the player stands with one other country and sends the chosen diplomatic action as a
 * request. Rebuild reads the player's relation record, fixes the vertical positions and buttons,
 * calls Init with the resulting height, and then paints the shields, pictures and texts. The
 * third-country row comes from ChooseRowCountries and reads the opposite side: each third
 * country's own record about the other country. The button ids chosen in Rebuild are what
 * OnButton, IsButtonDisabled and GetButtonRollover switch on, and the disabled state is asked of
 * the player's country on each call, not remembered from the layout.
 */
#include "interface/windows/diplomacy_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/text_database.h"
#include "core/text_format.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"
#include "media/sound.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "world/country/country.h"
#include "world/country/relations.h"
#include "world/country/tags.h"

namespace {

constexpr const char* kValueFont = "gfx\\fonts\\garamond14.bmp";
constexpr const char* kShieldPalette = "flag palette.bmp";
constexpr int kTextR = 246, kTextG = 237, kTextB = 153;

// The record is the one held by the first country about the second, so the order of the arguments
// matters. Null covers a missing country, a missing relation table and whatever Get answers with
// null.
const Relation* RelationOf(const CCountry* country, int other) {
  return country && country->relations ? country->relations->Get(other) : nullptr;
}

const Relation* PlayerRelation(int other) { return RelationOf(g_PlayerCountry, other); }

int LocalCountryId() { return g_PlayerCountry ? g_PlayerCountry->GetCountryId() : 0; }

// A picture of the file drawn once into the image at the point.
void DrawInto(CPicture& picture, CSurface* image, int x, int y) {
  picture.SetTarget(image);
  picture.SetClipRect(0, 0, image->Width(), image->Height());
  picture.SetPosition(x, y);
  picture.Draw(0);
}

// A null name becomes an empty string, so callers can pass c_str() on without a check.
std::string ShieldFile(int countryId) {
  // One buffer shared with other lookups: copied at once.
  const char* file = GetShieldFileName(countryId);
  return file ? std::string(file) : std::string();
}

}  // namespace

CDiplomacyWindow::CDiplomacyWindow(int otherCountry) : CButtonWindow(true, otherCountry), other_(otherCountry) {
  // The row's values: one narrow section per slot, centred under its shield.
  for (int i = kFirstValueSection; i < kFirstValueSection + kRowSlots; ++i) {
    // Sections 3 to 7 are set up here, once; Rebuild only empties, fills and places them.
    auto section = std::make_unique<CScrollList>(64, kSectionHeight, 0);
    section->centred = true;
    section->font = FindFont(kValueFont);
    section->defaultColour = CGraphics::MakeColour(kTextR, kTextG, kTextB);
    sections_[static_cast<std::size_t>(i)] = std::move(section);
  }
}

std::vector<int> CDiplomacyWindow::ChooseRowCountries(int otherCountry, int playerCountry) {
  struct Candidate {
    int id;
    bool bound;  // at war, allied or married with the other country
    int size;    // the relation value's size
  };
  std::vector<Candidate> candidates;
  for (int id = 0; id < kCountrySlotCount; ++id) {
    const CCountry* country = g_Countries[id];
    // Table slots can be empty, and beaten countries may still have an entry, so both are tested.
    if (!country || id == playerCountry || id == otherCountry || country->beaten) continue;
    const Relation* relation = RelationOf(country, otherCountry);
    const bool bound = relation && (relation->war || relation->alliance || relation->marriage);
    // The size ignores the sign, so a value of -150 ranks above one of 100. A country without a
    // relation record counts as unbound with size 0 but can still be shown.
    const int size = relation ? std::abs(static_cast<int>(relation->GetValue())) : 0;
    candidates.push_back({id, bound, size});
  }
  // With five or fewer candidates nothing is dropped, and the loop above has already put them in
  // id order.
  if (candidates.size() > static_cast<std::size_t>(kRowSlots)) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      if (a.bound != b.bound) return a.bound;
      if (a.size != b.size) return a.size > b.size;
      // The id settles ties, so the same relations give the same five countries at each rebuild.
      return a.id < b.id;
    });
    candidates.resize(kRowSlots);
  }
  std::vector<int> ids;
  for (const Candidate& c : candidates) ids.push_back(c.id);
  // The ranking only decides who stays. If country 9 is an ally and country 4 merely has a large
  // value, 9 is kept ahead of 4, yet 4 stands before 9 in the row.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void CDiplomacyWindow::Rebuild() {
  // Without a record the window shows peace: value 0, the default illustration, and the buttons
  // for war, alliance and marriage.
  const Relation* relation = PlayerRelation(other_);
  const bool atWar = relation && relation->war;
  const bool allied = relation && relation->alliance;
  const bool married = relation && relation->marriage;

  // Covers the row's value sections too, since the texts below are appended and would otherwise
  // pile up with each rebuild.
  for (int i = 0; i < kSectionCount; ++i) ClearSection(i);
  auto height = [this](int section) { return Section(section)->Count() * SectionLineHeight(section); };
  Section(0)->AddText(GetText("DW_1"));
  const int nameY = 16 + height(0) + 5;
  Section(1)->AddText(GetCountryName(other_));
  // This is nameY plus the name's height plus 13, with nameY's 21 already added in.
  const int illustrationY = height(0) + height(1) + 34;

  const char* illustration =
      relation ? relation->GetIllustrationFileName() : "gfx\\interface\\diplomacy\\ill_pea.bmp";
  SetPicture(illustration);
  int illustrationHeight = 0;
  {
    // Loaded here just for its height, which the layout needs before Init; the picture is loaded
    // again for drawing once there is an image.
    CPicture probe(illustration);
    illustrationHeight = probe.GetHeight();
  }

  std::string line = FormatText(GetText("DW_RELATION"),
                                {FormatArg::Int(relation ? static_cast<int>(relation->GetValue()) : 0)});
  // War and alliance are added to the text line; a marriage is shown by the wedding pictures
  // instead.
  if (atWar) line += GetText("DW_WAR");
  if (allied) line += GetText("DW_ALLIANCE");
  Section(2)->AddText(line.c_str());
  const int relationY = illustrationY + illustrationHeight + 8;
  rowTop_ = relationY + height(2) + 21;

  for (CElement* button : Buttons()) delete button;
  Buttons().RemoveAll();
  int top = rowTop_ + kButtonsBelowRow;
  // The lambda reads top by reference, so top must be advanced before each further button.
  auto add = [&](const char* key, int id) {
    auto* button = new CTextButton(GetText(key), id, -(kWidth / 2), top, kButtonWidth, nullptr);
    AddButton(button);
    return button;
  };
  // The first three places each hold one of two opposite actions, picked by the current state.
  // This button's height also serves as the step for all the buttons below it.
  const int buttonHeight = add(atWar ? "DIPPEACE" : "DIPWAR", atWar ? kPeace : kWar)->GetHeight();
  top += buttonHeight + 4;
  add(allied ? "DIPLEAVE" : "DIPALLY", allied ? kLeave : kAlly);
  top += buttonHeight + 4;
  add(married ? "DIPDIVORCE" : "DIPMARRIAGE", married ? kDivorce : kMarriage);
  top += buttonHeight + 4;
  add("DIPGIFT", kGift);
  top += buttonHeight + 4;
  add("DIPINSULT", kInsult);
  // The doubled height leaves a gap the size of a button before the close button: with a height of
  // 20 it starts 44 below the insult button instead of 24.
  top += 2 * buttonHeight + 4;
  add("CLOSE", kClose);

  // The height becomes a multiple of 16 with at least 16 below the close button: an end at 520
  // gives 535 / 16 * 16 + 16 = 544.
  Init(nullptr, kWidth, (top + buttonHeight + 15) / 16 * 16 + 16, 16);
  SetPosition(X(), kTop);
  for (int i = 0; i < kSectionCount; ++i) Section(i)->SetSurface(Image());
  for (CElement* button : Buttons()) static_cast<CImageButton*>(button)->SetTarget(Image());
  CSurface* image = Image();
  CPalette* flags = GetPalette(kShieldPalette);
  // drawWedding appends to this list, so it must be empty before the row is drawn.
  weddings_.clear();
  row_ = ChooseRowCountries(other_, LocalCountryId());

  CPicture wedding(kWeddingFile);
  // The wedding picture over a shield whose top left corner is at (x, y).
  auto drawWedding = [&](int x, int y, int shieldWidth) {
    // Centres the picture on the shield and lets it overlap the top by 7. For a shield 40 wide at
    // (16, 200) and a wedding picture of 24 by 20, the point is (24, 187), with the lower edge at
    // 207.
    const CPoint at{x + shieldWidth / 2 - wedding.GetWidth() / 2, y + 7 - wedding.GetHeight()};
    // Recorded before the image test, so the row's places are known even when nothing can be
    // drawn.
    weddings_.push_back(at);
    if (image) DrawInto(wedding, image, at.x, at.y);
  };

  int x = 16;
  int slot = 0;
  for (int id : row_) {
    CPicture shield(ShieldFile(id).c_str());
    shield.SetPalette(flags);
    const int shieldWidth = shield.GetWidth();
    const int shieldHeight = shield.GetHeight();
    if (image) DrawInto(shield, image, x, rowTop_);
    const Relation* theirs = RelationOf(g_Countries[id], other_);
    if (theirs && theirs->marriage) drawWedding(x, rowTop_, shieldWidth);
    // Stays 0 without a relation record, so the value then moves up into the icon's place.
    int iconHeight = 0;
    if (theirs) {
      CPicture icon(theirs->GetIconFileName());
      iconHeight = icon.GetHeight();
      if (image) DrawInto(icon, image, x + shieldWidth / 2 - icon.GetWidth() / 2, rowTop_ + shieldHeight + 4);
    }
    CScrollList& value = *Section(kFirstValueSection + slot);
    char number[16];
    std::snprintf(number, sizeof number, "%d", theirs ? static_cast<int>(theirs->GetValue()) : 0);
    value.AddText(number);
    value.SetPosition(x + shieldWidth / 2 - value.GetWidth() / 2, rowTop_ + shieldHeight + iconHeight + 8);
    ++slot;
    // Spreads five shields between margins of 16. At a width of 40 the gap is (320 - 200 - 32) / 4
    // = 22, so they start at 16, 78, 140, 202 and 264, and the last ends at 304. The gap is the
    // same when fewer are shown, which leaves the right end empty.
    x += shieldWidth + (kWidth - kRowSlots * shieldWidth - 32) / 4;
  }

  if (image) {
    CPicture shown(illustration);
    DrawInto(shown, image, kWidth / 2 - shown.GetWidth() / 2, illustrationY);
    // The local player's shield stands on the left and the other country's on the right.
    const int sides[2][2] = {{LocalCountryId(), 12}, {other_, 254}};
    for (const auto& side : sides) {
      CPicture shield(ShieldFile(side[0]).c_str());
      shield.SetPalette(flags);
      const int y = illustrationY + illustrationHeight / 2 - shield.GetHeight() / 2;
      DrawInto(shield, image, side[1], y);
      // Here the marriage is the one between the two countries themselves, so both shields get the
      // picture and two places follow the row's in weddings_.
      if (married) drawWedding(side[1], y, shield.GetWidth());
    }
  }
  auto place = [this](int section, int y) {
    Section(section)->SetPosition((kWidth - Section(section)->GetWidth()) / 2, y);
  };
  place(0, 16);
  place(1, nameY);
  place(2, relationY);
  // The texts are drawn after the pictures, so they end up on top where the two overlap.
  for (int i = 0; i < kSectionCount; ++i) Section(i)->Draw(0);
}

int CDiplomacyWindow::OnButton(int id) {
  // Closing and the feast id are inside this range but have no case below, so they answer 1
  // without sending a request.
  if (id < 0 || id > kLeave) return 0;
  CCountry* player = g_PlayerCountry;
  if (player) {
    switch (id) {
      case kWar:
        player->RequestSetupWar(other_);
        // Played as soon as the request is made, without waiting for its outcome.
        if (g_Sound) g_Sound->PlayEffect(kWarSound);
        break;
      case kPeace:
        player->RequestOfferPeace(other_);
        break;
      case kAlly:
        player->RequestInviteAlliance(other_);
        break;
      case kLeave:
        player->RequestLeaveAlliance(other_);
        break;
      case kMarriage:
        player->RequestProposeMarriage(other_);
        break;
      case kDivorce:
        player->RequestBreakMarriage(other_);
        break;
      case kGift:
        player->RequestRelationChange(kGiftAction, other_);
        break;
      case kInsult:
        player->RequestRelationChange(kInsultAction, other_);
        break;
      default:
        break;
    }
  }
  return 1;
}

bool CDiplomacyWindow::IsButtonDisabled(int id) {
  const CCountry* player = g_PlayerCountry;
  // Without a player country there is nobody to act for, so just the two ids that send no request
  // stay enabled.
  if (!player) return id != kClose && id != kFeast;
  switch (id) {
    case kWar:
      return !player->CanDeclareWar(other_);
    case kPeace:
      // Peace, leaving and divorce need the matching state to hold at this moment, so a button
      // left from an older layout is disabled once that state has ended.
      return !player->IsAtWarWithId(other_);
    case kAlly:
      return !player->CanInviteToAlliance(other_);
    case kLeave:
      return !player->IsAlliedWith(other_);
    case kMarriage:
      return !player->CanProposeMarriage(other_);
    case kDivorce:
      return !player->HasMarriageWith(other_);
    case kGift:
      return !player->CanActOn(kGiftAction, other_);
    case kInsult:
      return !player->CanActOn(kInsultAction, other_);
    default:
      return false;
  }
}

const char* CDiplomacyWindow::GetButtonRollover(int id) {
  switch (id) {
    case kWar:
      return GetText("RO_DIPWAR");
    case kPeace:
      return GetText("RO_DIPPEACE");
    case kClose:
      return nullptr;
    case kAlly:
      // Only alliance and marriage have a separate text for the disabled state; the other actions
      // show the same text either way.
      return GetText(IsButtonDisabled(kAlly) ? "DIS_RO_DIPALLY" : "RO_DIPALLY");
    case kMarriage:
      return GetText(IsButtonDisabled(kMarriage) ? "DIS_RO_DIPMARRIAGE" : "RO_DIPMARRIAGE");
    case kDivorce:
      return GetText("RO_DIPDIVORCE");
    case kGift:
      return GetText("RO_DIPGIFT");
    case kInsult:
      return GetText("RO_DIPINSULT");
    case kFeast:
      return GetText("RO_DIPFEAST");
    case kLeave:
      return GetText("RO_DIPALLY_BREAK");
    default:
      return "";
  }
}
