/*
 * Shows the nations of one scenario file as a row of shield buttons of which one at most is
 * selected. The constructor reads the file's header and makes one shield per nation, so a shield's
 * index is also its place in the nation order; callers use the index for panels and the country id
 * for session records. HandleEvent first marks the nations held by other network players, then
 * passes the event to the shields and updates the selection. Draw paints the shields and settles
 * each one's disabled state again from its lock and the other players.
 */
#include "frontend/setup/country_choice.h"

#include <algorithm>

#include "core/error.h"
#include "core/game_settings.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/tokenizer.h"
#include "media/font.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"
#include "net/session/session.h"
#include "world/country/tags.h"
#include "world/session/scenario_info.h"

// Kept outside the class, so the flare carries on from the same frame when another file replaces
// the choice.
int g_ShieldFlareFrame = 0;

namespace {

// The other players' records that hold the country, in a network session.
template <class F>
void ForOtherHolders(int countryId, F&& f) {
  // Does nothing outside an open network session, so single-player shields are never marked as
  // taken.
  if (g_Session == nullptr || !g_Session->IsOpen() || !g_Session->IsNetworked()) return;
  for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i) {
    // The own record is skipped; otherwise a player's own choice would count as taken.
    if (i == g_Session->OwnIndex()) continue;
    const SessionPlayer& player = g_Session->players[static_cast<std::size_t>(i)];
    if (player.country == countryId) f(player);
  }
}

// Shields have auto release turned off, so this leaves a pressed shield down; MarkTakenShields
// raises it itself.
void Disable(CImageButton& button) {
  if (button.AutoRelease()) button.SetUp();
  button.ShowDisabled();
  button.SetDisabled(true);
}

// A button that is already enabled is left alone, so its present picture is not replaced on each
// draw.
void Enable(CImageButton& button) {
  if (!button.IsDisabled()) return;
  button.ShowPlain();
  button.SetDisabled(false);
}

}  // namespace

// CShieldButton

CShieldButton::CShieldButton(const char* fileName, int countryId)
    : CImageButton(fileName, 0, static_cast<std::int8_t>(-1)), countryId_(countryId),
      lagDots_(std::make_unique<CPicture>(kLagDotFile)) {
  lagDots_->SetFrameCount(6);
}

CShieldButton::~CShieldButton() = default;

// Besides painting, this sets the state that HandleEvent reads: the lock decides first, then any
// other player holding the country disables the shield.
int CShieldButton::Draw(int parameter) {
  if (locked) Disable(*this);
  else Enable(*this);
  const int c = X() + GetWidth() / 2;
  const int d = Y() + GetHeight();
  CFont* font = FindFont(kNameFont);
  ForOtherHolders(countryId_, [&](const SessionPlayer& player) {
    Disable(*this);
    // This equals Y() - 12, so the lag display sits 12 pixels above the shield.
    const int y = d - GetHeight() - 12;
    if (player.lag > 100) {
      if (font != nullptr && g_BackBuffer != nullptr)
        font->DrawCentred("Lagging", c, y, g_BackBuffer, CGraphics::MakeColour(255, 0, 0));
      // Leaves only the callback; the shield and its name are still drawn.
      return;
    }
    // Fewer dots mean more lag: 20 gives five, 21 gives four, 100 gives one. For a lag of 45 there
    // are three dots with frame 2, and at a width of 10 the row starts 15 pixels left of the
    // centre.
    const int dots = player.lag <= 20 ? 5 : player.lag <= 40 ? 4 : player.lag <= 60 ? 3 : player.lag <= 80 ? 2 : 1;
    const int w = lagDots_->GetWidth();
    int x = c - dots * w / 2;
    lagDots_->SetFrame(dots - 1);
    for (int i = 0; i < dots; ++i, x += w) {
      lagDots_->SetPosition(x, y);
      lagDots_->Draw(0);
    }
  });
  CImageButton::Draw(parameter);
  if (font != nullptr && g_BackBuffer != nullptr) {
    // Disabled is tested before down because a locked shield can be both, and then its name is
    // grey.
    const std::uint16_t colour = IsDisabled() ? CGraphics::MakeColour(128, 128, 128)
                                 : IsDown()   ? CGraphics::MakeColour(255, 255, 0)
                                              : CGraphics::MakeColour(255, 255, 255);
    font->DrawCentredShadow(GetCountryName(countryId_), c, d, g_BackBuffer, colour);
  }
  return 0;
}

// CCountryChoice

CCountryChoice::CCountryChoice(const std::string& path) : CElement("Drawable"), path_(path) {
  header_ = ReplaceScenarioInfo();
  context_ = std::make_unique<CParseContext>(path_ + ".kvg", "r");
  // The header is read only if the file opens and its first statement is the header keyword with a
  // block. A damaged header is logged and construction goes on with what was read.
  if (context_->IsOpen() && context_->ReadStatement() == 1 && context_->key.kind == kKeywordHeader &&
      context_->value.Is(kTokenLeftCurly)) {
    if (header_->Read(*context_) != 0) LogLine("Country choice: the header of %s.kvg is damaged", path_.c_str());
  }
  const std::vector<int>& order = header_->nationOrder;
  const int total = static_cast<int>(order.size());
  // The cap bounds each later loop over the shields; nations beyond it get no button.
  count_ = std::min(total, kMaxShields);
  if (total > kMaxShields)
    LogLine("Country choice: %s.kvg offers %d nations; the first %d are shown", path_.c_str(), total,
            kMaxShields);
  CPalette* palette = GetPalette(kPaletteName);
  // Seven shields fit at the full spacing; more share the row up to the screen's edge.
  const int spacing = count_ > 7 ? std::max(1, (800 - kFirstX - 64) / (count_ - 1)) : kSpacing;
  for (int i = 0; i < count_; ++i) {
    const int country = order[static_cast<std::size_t>(i)];
    const std::string file = std::string("gfx\\map\\shields\\btn\\shield_") + GetCountryTag(country) + ".bmp";
    auto shield = std::make_unique<CShieldButton>(file.c_str(), country);
    // In a crowded row the spacing is rounded down so that the last shield starts at 736 or less,
    // which leaves 64 pixels to the edge at 800.
    shield->SetPosition(kFirstX + spacing * i, kY);
    if (palette != nullptr) shield->SetPalette(palette);
    // A clicked shield must stay down, since HandleEvent tells selecting from deselecting by
    // IsDown.
    shield->SetAutoRelease(false);
    shields_[static_cast<std::size_t>(i)] = std::move(shield);
  }
  flare_ = std::make_unique<CPicture>(kFlareFile);
  flare_->SetFrameCount(kFlareFrames);
  flare_->CompressRle();
  if (flare_->Image() != nullptr) flare_->Image()->SetStorageMode(kStorageRleLight);
  shadow_ = std::make_unique<CPicture>(kShadowFile);
  shadow_->CompressRle();
  if (shadow_->Image() != nullptr) shadow_->Image()->SetStorageMode(kStorageRleDark);
  // Building a choice from a saved game changes the live settings. A value of -1 leaves the
  // present setting, and Sanitize runs last because the numbers come from a file.
  if (header_->saved && g_GameSettings != nullptr) {
    CGameSettingsRecord& record = g_GameSettings->record;
    if (header_->setAiAggresive != -1) record.aiAggressiveness = header_->setAiAggresive;
    if (header_->setDifficulty != -1) record.difficulty = header_->setDifficulty;
    if (header_->setFow != -1) record.fogOfWar = header_->setFow;
    if (header_->setGamespeed != -1) record.gameSpeed = header_->setGamespeed;
    CGameSettings::Sanitize(record);
  }
}

CCountryChoice::~CCountryChoice() {
  if (context_ != nullptr) context_->Close();
}

CShieldButton* CCountryChoice::Shield(int index) const {
  return index >= 0 && index < count_ ? shields_[static_cast<std::size_t>(index)].get() : nullptr;
}

// No selection is index -1, for which Shield gives null and this gives country 0.
int CCountryChoice::SelectedCountry() const {
  const CShieldButton* shield = Shield(selected_);
  return shield ? shield->CountryId() : 0;
}

// If another player has taken the selected nation, the selection is dropped here, without
// HandleEvent reporting it through its return value.
void CCountryChoice::MarkTakenShields() {
  if (g_Session == nullptr || !g_Session->IsOpen() || !g_Session->IsNetworked()) return;
  for (int i = 0; i < count_; ++i) {
    CShieldButton& shield = *shields_[static_cast<std::size_t>(i)];
    bool taken = false;
    ForOtherHolders(shield.CountryId(), [&](const SessionPlayer&) { taken = true; });
    if (taken) {
      shield.SetUp();
      shield.ShowDisabled();
      shield.SetDisabled(true);
      if (selected_ == i) selected_ = -1;
    } else {
      shield.ShowPlain();
      shield.SetDisabled(false);
    }
  }
}

int CCountryChoice::HandleEvent(CKVEvent* event) {
  // The frame wraps on reaching kFlareFrames - 1, so with 10 frames it would run from 0 to 8. It
  // advances once per call, even for a null event.
  if (++g_ShieldFlareFrame >= kFlareFrames - 1) g_ShieldFlareFrame = 0;
  flare_->SetFrame(g_ShieldFlareFrame);
  if (event == nullptr) return 0;
  MarkTakenShields();
  for (int i = 0; i < count_; ++i) {
    CShieldButton& shield = *shields_[static_cast<std::size_t>(i)];
    if (shield.IsDisabled()) continue;
    if (shield.HandleEvent(event) == 0) continue;
    // Pressing a shield raises the other enabled ones; clicking the selected shield again raises
    // it and leaves no selection. Both cases return 3, so the caller must read SelectedIndex to
    // tell them apart.
    if (shield.IsDown()) {
      for (int j = 0; j < count_; ++j) {
        CShieldButton& other = *shields_[static_cast<std::size_t>(j)];
        if (j != i && !other.IsDisabled()) other.SetUp();
      }
      selected_ = i;
    } else {
      selected_ = -1;
    }
    return 3;
  }
  return 0;
}

void CCountryChoice::ClearSelection() {
  for (int i = 0; i < count_; ++i) {
    CShieldButton& shield = *shields_[static_cast<std::size_t>(i)];
    if (!shield.IsDisabled()) shield.SetUp();
  }
  selected_ = -1;
}

// Works by country id and does not ask whether the shield is disabled. An id without a shield,
// such as a nation beyond the cap, clears the selection.
void CCountryChoice::SelectCountry(int countryId) {
  for (int i = 0; i < count_; ++i) {
    CShieldButton& shield = *shields_[static_cast<std::size_t>(i)];
    if (shield.CountryId() == countryId) {
      shield.SetDown();
      selected_ = i;
      return;
    }
  }
  ClearSelection();
}

// Only sets the flag; the button changes at its next Draw. An index out of range is ignored.
void CCountryChoice::LockShield(int index, bool locked) {
  if (CShieldButton* shield = Shield(index)) shield->locked = locked;
}

int CCountryChoice::Draw(int /*parameter*/) {
  for (int i = 0; i < count_; ++i) {
    if (i == selected_) continue;
    CShieldButton& shield = *shields_[static_cast<std::size_t>(i)];
    shadow_->SetPosition(shield.X(), shield.Y() - 4);
    shadow_->Draw(0);
    shield.Draw(0);
  }
  // The selected shield is drawn last, without a shadow, so its flare lies over the neighbours.
  // For a shield at (300, 60) the flare starts at (266, 26).
  if (CShieldButton* chosen = Shield(selected_)) {
    flare_->SetPosition(chosen->X() - 34, chosen->Y() - 34);
    flare_->Draw(0);
    chosen->Draw(0);
  }
  return 0;
}
