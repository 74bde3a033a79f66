/*
 * Lays out the greeting text in stacked scroll lists, draws it with the shields and medals into
 * the window image, and starts the game when the button is clicked. SetText must come before
 * AddCloseButton, because the latter calls Rebuild, which measures the filled sections to find the
 * window's height. The button is placed only after that, from the finished size.
 * RegisterStartDialog installs the hook that runs these steps in order, and a second hook for the
 * hint window.
 */
#include "interface/dialogs/start_dialog.h"

#include <string>
#include <string_view>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "interface/dialogs/dialog_hooks.h"
#include "interface/dialogs/hint_window.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"
#include "widgets/desktop.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "world/country/country.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"

namespace {

struct SectionStyle {
  const char* font;
  int r, g, b;
};
// Sections 0 to 7; the others keep the scroll list's own.
constexpr SectionStyle kStyles[] = {{"gfx\\fonts\\garamond14.bmp", 255, 255, 255},
                                    {"gfx\\fonts\\garamond14.bmp", 246, 237, 153},
                                    {"gfx\\fonts\\garamond14.bmp", 246, 237, 153},
                                    {"gfx\\fonts\\garamond14bold.bmp", 255, 255, 255},
                                    {"gfx\\fonts\\garamond14.bmp", 246, 237, 153},
                                    {"gfx\\fonts\\garamond14.bmp", 246, 237, 153},
                                    {"gfx\\fonts\\garamond14.bmp", 246, 237, 153},
                                    {"gfx\\fonts\\garamond14.bmp", 246, 237, 153}};

int LineHeight(const CScrollList& section) { return section.font ? section.font->GlyphHeight() : 0; }
// An empty section still takes 5 pixels; three lines of 14 take 3 * 14 + 5 = 47.
int SectionHeight(const CScrollList& section) { return section.Count() * LineHeight(section) + 5; }

void DrawAt(CPicture& picture, CSurface* image, int x, int y) {
  picture.SetTarget(image);
  picture.SetClipRect(0, 0, image->Width(), image->Height());
  picture.SetPosition(x, y);
  picture.Draw(0);
}

}  // namespace

CStartDialog::CStartDialog(int ownerCountry) : owner_(ownerCountry) {
  for (int i = 0; i < kSectionCount; ++i) {
    // The first five sections stand beside the shields: from x 80 they reach 420, short of the
    // right-hand pictures at 430. The others use 468 from x 16 and leave 16 free on the right of
    // the 500.
    auto section = std::make_unique<CScrollList>(i < 5 ? 340 : 468, 320, 0);
    section->centred = true;
    if (i < static_cast<int>(std::size(kStyles))) {
      // When the font is not found the scroll list keeps the one it has.
      if (CFont* font = FindFont(kStyles[i].font)) section->font = font;
      section->defaultColour = CGraphics::MakeColour(kStyles[i].r, kStyles[i].g, kStyles[i].b);
    }
    sections_[static_cast<std::size_t>(i)] = std::move(section);
  }
}

CStartDialog::~CStartDialog() {
  if (g_Desktop != nullptr) g_Desktop->RemoveWindow(this);
}

// Name and text are joined by ';' and cut at each ';', so a text "One;Two" fills sections 1 and 2
// under the name in section 0. What follows the eighth piece is not shown.
void CStartDialog::SetText() {
  const std::string text = std::string(GetText("START_NAME")) + ";" + GetText("START_TEXT") + "\n";
  std::string_view rest(text);
  for (int i = 0; i < kTextPieces; ++i) {
    const std::size_t end = rest.find(';');
    // Without another ';' end is npos, the largest value, so the minimum is the piece limit and
    // the rest is taken up to 2047 characters.
    const std::string piece(rest.substr(0, std::min(end, kPieceLength)));
    Section(i)->AddText(piece.c_str());
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

void CStartDialog::Rebuild() {
  // Section 0 is not in the sum; the fixed 50 covers the top of the window. With sections 1 to 15
  // empty the height is 50 + 15 * 5 = 125.
  int height = 50;
  for (int i = 1; i < kSectionCount; ++i) height += SectionHeight(*Section(i));
  const CPoint at{CGraphics::GetScreenWidth() / 2 - kWidth / 2,
                  CGraphics::GetScreenHeight() / 2 - height / 2 - 40};
  Init(&at, kWidth, height, 16);
  // The sections draw into the window's image, so they get it after Init has set the window up.
  for (auto& section : sections_) section->SetSurface(Image());
  if (CSurface* image = Image()) {
    const std::string shieldFile = GetShieldFileName(owner_);
    CPicture shield(shieldFile.c_str());
    shield.SetPalette(GetPalette("flag palette.bmp"));
    DrawAt(shield, image, 12, 14);
    DrawAt(shield, image, 434, 14);
    const std::string medalFile = std::string("gfx\\map\\shields\\shield_flarp_") + kMedalWord + ".bmp";
    CPicture medal(medalFile.c_str());
    medal.SetPalette(GetPalette("palette_medal.bmp"));
    DrawAt(medal, image, 8, 52);
    DrawAt(medal, image, 430, 52);
  }
  int y = 17;
  for (int i = 0; i < kSectionCount; ++i) {
    CScrollList& section = *Section(i);
    section.SetPosition(i < 5 ? 80 : 16, y);
    section.Draw(0);
    // Each section starts where the one before it ends, by the same measure that gave the window
    // its height.
    y += SectionHeight(section);
  }
  // Rebuild may run more than once, and the window must join the layer only once.
  if (g_Desktop != nullptr && !g_Desktop->WindowLayer().Contains(this)) g_Desktop->AddWindow(this);
}

void CStartDialog::AddCloseButton() {
  Rebuild();
  close_ = std::make_unique<CTextButton>(GetText("BOX_BUTTON"), FindFont(CTextButton::kDefaultFont), 0);
  close_->SetShortcut(kCloseKey);
  PlaceButton();
}

void CStartDialog::PlaceButton() {
  if (!close_) return;
  close_->SetPosition(Width() / 2 - close_->GetWidth() / 2, Height() - kButtonBottomGap - close_->GetHeight());
  // The image is handed over at each placing, as Draw calls this again, so the button follows the
  // window's present image.
  close_->SetTarget(Image());
  if (Image()) close_->SetClipRect(0, 0, Image()->Width(), Image()->Height());
}

// A single-player game starts its timer directly. In a network game the local player's index goes
// along, in the payload type of BOOTUP_READY; the server posts the event on its own machine and a
// client sends it over the network.
void CStartDialog::PostStart() {
  if (!game::IsMultiplayer()) {
    PostEvent(new CKVEventPlain(_CKVEVT_START_GAME_TIMER_, g_SystemId));
    return;
  }
  auto* start = new CKVEvent_BOOTUP_READY(_CKVEVT_PLAYER_START_, g_SystemId);
  start->Set(CKVEvent_BOOTUP_READY::kPlayer, receivers::LocalPlayerIndex());
  if (game::IsServer()) {
    PostEvent(start);
  } else {
    PostNetworkEvent(start);
  }
}

int CStartDialog::HandleEvent(CKVEvent* event) {
  if (close_) {
    // Screen coordinates for the mouse; Draw sets the offset back to zero because it paints into
    // the window's image.
    close_->SetOffset(x_, y_);
    const int answer = close_->HandleEvent(event);
    if (answer != 0 && close_->WasClicked()) {
      PostStart();
      // The start signal is posted first, so the game does not wait for the hint window.
      if (g_GameSettings != nullptr && g_GameSettings->record.showHints != 0) dialog_hooks::OpenHintWindow();
      return 1;
    }
    if (answer != 0) return answer;
  }
  return CFramedWindow::HandleEvent(event);
}

int CStartDialog::Draw(int parameter) {
  if (close_ && Image()) {
    close_->SetOffset(0, 0);
    PlaceButton();
    close_->Draw(parameter);
  }
  return CFramedWindow::Draw(parameter);
}

void RegisterStartDialog() {
  GetGameSessionHooks().openStartDialog = [] {
    // No pointer is kept: Rebuild, called through AddCloseButton, puts the window into the
    // desktop's layer. Without a player country the owner is 0.
    auto* dialog = new CStartDialog(g_PlayerCountry ? g_PlayerCountry->GetCountryId() : 0);
    dialog->SetText();
    dialog->AddCloseButton();
  };
  dialog_hooks::Registered().openHintWindow = [] { new CHintWindow; };
}

// Empties both hooks, so that neither can open a window after this.
void UnregisterStartDialog() {
  GetGameSessionHooks().openStartDialog = nullptr;
  dialog_hooks::Registered().openHintWindow = nullptr;
}
