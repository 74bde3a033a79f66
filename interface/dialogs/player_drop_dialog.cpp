/*
 * Builds, draws and steers the window shown while a network player lags, with the host's two ways
 * out of it. UpdatePlayerDropDialog creates the dialog and calls Build once; later it clears
 * active and the global pointer without deleting, and HandleEvent then answers 1 so that the
 * window closes. Rows refer to places in the player list read by Build, so HandleEvent and Draw
 * give up when the number of players differs. The clock that Build stops is started again by the
 * destructor.
 */
#include "interface/dialogs/player_drop_dialog.h"

#include <cstdio>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "widgets/desktop.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "widgets/widget_services.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"

CPlayerDropDialog* g_PlayerDropDialog = nullptr;

namespace {

constexpr const char* kTitleFont = "gfx\\fonts\\garamond18bold.bmp";
constexpr const char* kEntryFont = "gfx\\fonts\\garamond14.bmp";
constexpr const char* kButtonFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr int kListX = 20;
constexpr int kListY = 34;
constexpr int kListWidth = 20;
constexpr int kBottomMargin = 16;
constexpr int kButtonGap = 32;
constexpr int kTileSize = 16;

// Sizes go up to the next multiple of 16: 300 gives 315 / 16 = 19 tiles, so 304, while 304 stays
// 304.
int RoundUpToTile(int size) { return (size + kTileSize - 1) / kTileSize * kTileSize; }

}  // namespace

// The entries

CPlayerDropEntry::CPlayerDropEntry(int countryId, int slot)
    : countryId_(countryId), slot_(slot), font_(FindFont(kEntryFont)) {}

// The player is looked up by slot at each draw, so the lag and the name are current; a slot beyond
// the present list draws nothing.
int CPlayerDropEntry::Draw(int /*parameter*/) {
  if (target_ == nullptr || font_ == nullptr) return 0;
  const std::vector<widget_services::ChatPlayer> players = widget_services::Players();
  if (slot_ < 0 || slot_ >= static_cast<int>(players.size())) return 0;
  const widget_services::ChatPlayer& player = players[static_cast<std::size_t>(slot_)];
  if (player.lag >= kLaggingMark)
    font_->DrawRightShadow("Lagging", x_ + 140, y_, target_, CGraphics::MakeColour(255, 0, 0));
  font_->DrawShadow(player.name.c_str(), x_ + 56, y_ + font_->GlyphHeight(), target_,
                    CGraphics::MakeColour(246, 237, 153));
  return 0;
}

// The dialog

CPlayerDropDialog::CPlayerDropDialog() : titleFont_(FindFont(kTitleFont)) {}

CPlayerDropDialog::~CPlayerDropDialog() {
  if (g_Desktop != nullptr) g_Desktop->RemoveWindow(this);
  // UpdatePlayerDropDialog forgets the dialog before it closes, so a null pointer also means that
  // this one held the clock.
  const bool holder = g_PlayerDropDialog == nullptr || g_PlayerDropDialog == this;
  if (g_PlayerDropDialog == this) g_PlayerDropDialog = nullptr;
  // A newer dialog keeps the clock stopped.
  if (holder && g_GameClock != nullptr && GetCurrentDate().IsAfter(GetStartDate())) g_GameClock->StartCounting();
}

void CPlayerDropDialog::Build() {
  const std::vector<widget_services::ChatPlayer> players = widget_services::Players();
  playerCount_ = static_cast<int>(players.size());
  const bool host = receivers::IsServer();
  // The frame keeps whole tiles: rounded up, so the list and the buttons keep their room.
  const int width = RoundUpToTile(kWidth);
  // A host with 3 players needs 3 * 32 + 90 = 186, rounded up to 192, with room for the buttons; a
  // client needs 106, rounded up to 112.
  const int height = RoundUpToTile(playerCount_ * kRowHeight + (host ? 90 : 10));
  CPoint position{CGraphics::GetScreenWidth() / 2 - width / 2, CGraphics::GetScreenHeight() / 2 - height / 2};
  Init(&position, width, height, kTileSize);
  // One row less than there are players, since the local player is not listed.
  list_ = std::make_unique<CScrollList>(kListWidth, playerCount_ * kRowHeight - kRowHeight, 0);
  list_->SetPosition(kListX, kListY);
  const int own = receivers::LocalPlayerIndex();
  for (int i = 0; i < playerCount_; ++i) {
    const widget_services::ChatPlayer& player = players[static_cast<std::size_t>(i)];
    if (i == own || !player.ready) continue;
    // The entry keeps i, the place in the full player list, and not its row: the two differ after
    // a skipped player.
    list_->Append(new CPlayerDropEntry(player.countryId, i));
  }
  list_->SetSurface(Image());
  if (host) {
    CFont* font = FindFont(kButtonFont);
    saveQuit_ = std::make_unique<CTextButton>(GetText("BTN_SAVEQUIT"), font, 0);
    continue_ = std::make_unique<CTextButton>(GetText("BTN_DROPCONT"), font, 0);
    // Continue begins disabled; HandleEvent enables it when the waiting time has passed.
    continue_->SetDisabled(true);
    continue_->ShowDisabled();
    PlaceButtons();
  }
  if (g_Desktop != nullptr) g_Desktop->AddWindow(this);
  if (g_GameClock != nullptr) g_GameClock->StopCounting();
  saveRequested_ = false;
  waiting_ = 0;
}

// Works from the bottom up: in a window 192 high with buttons 20 high, save stands at 192 - 16 -
// 20 = 156 and continue at 156 - 32 - 20 = 104. A client has no buttons, so nothing happens there.
void CPlayerDropDialog::PlaceButtons() {
  if (!saveQuit_ || !continue_) return;
  const int saveY = Height() - kBottomMargin - saveQuit_->GetHeight();
  saveQuit_->SetPosition(Width() / 2 - saveQuit_->GetWidth() / 2, saveY);
  continue_->SetPosition(Width() / 2 - continue_->GetWidth() / 2, saveY - kButtonGap - continue_->GetHeight());
}

bool CPlayerDropDialog::SessionUnchanged() const {
  return receivers::IsSessionOpen() && static_cast<int>(widget_services::Players().size()) == playerCount_;
}

// Walks its own copy of the list, so a drop cannot shift the indexes, and names each player by id.
// The list marks a player from 50 but he is dropped from 1000, so one shown as lagging may stay.
void CPlayerDropDialog::DropLaggingPlayers() {
  const int own = receivers::LocalPlayerIndex();
  const std::vector<widget_services::ChatPlayer> players = widget_services::Players();
  for (int i = 0; i < static_cast<int>(players.size()); ++i) {
    const widget_services::ChatPlayer& player = players[static_cast<std::size_t>(i)];
    if (i != own && player.ready && player.lag >= kDropLag) widget_services::DropPlayer(player.playerId);
  }
}

void CPlayerDropDialog::PostNoWinner() {
  auto* winner = new CKVEvent_GAME_WINNER(_CKVEVT_GAME_WINNER_, g_SystemId);
  winner->Set(CKVEvent_GAME_WINNER::kWinner, -1);
  PostNetworkEvent(winner);
}

int CPlayerDropDialog::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  PlaceButtons();
  // Draw leaves the offsets at zero, so the window's screen place is put back before the buttons
  // see the event.
  if (saveQuit_) saveQuit_->SetOffset(x_, y_);
  if (continue_) continue_->SetOffset(x_, y_);
  if (event->GetType() == _CKVEVT_TICK_ANIMATIONS_) {
    waiting_ += ReadField(*event, CKVEvent_TICK_ANIMATIONS::kPeriods);
    // The comparison is strict: a counter of 989 leaves the button disabled and 990 enables it.
    if (waiting_ > kWaitingPeriods && continue_ && continue_->IsDisabled()) {
      continue_->SetDisabled(false);
      continue_->ShowPlain();
    }
  }
  // Answer 1 closes the window; a dialog that UpdatePlayerDropDialog has let go of ends here.
  if (!active) return 1;
  if (!SessionUnchanged()) return 1;
  if (saveRequested_) {
    // The game ends only once the frame has written the save: ended earlier, the session
    // would be gone before the save.
    if (g_GameSession != nullptr && g_GameSession->pendingSave) return 0;
    PostNoWinner();
    return 1;
  }
  if (saveQuit_) {
    if (const int answer = saveQuit_->HandleEvent(event)) {
      if (saveQuit_->WasClicked() && g_GameSession != nullptr) {
        char name[64];
        // The name takes 35 fixed characters and at most 11 for the year, so it fits into the 64.
        std::snprintf(name, sizeof name, kSaveFormat, static_cast<int>(GetCurrentDate().year));
        g_GameSession->SetFileName(name);
        g_GameSession->pendingSave = true;
        saveRequested_ = true;
      }
      (void)answer;
      return 3;
    }
  }
  if (continue_) {
    if (continue_->HandleEvent(event) != 0) {
      // Whatever the button takes short of a click answers 3 and leaves the dialog open.
      if (!continue_->WasClicked()) return 3;
      DropLaggingPlayers();
      return 1;
    }
  }
  return CFramedWindow::HandleEvent(event);
}

int CPlayerDropDialog::Draw(int parameter) {
  if (!active || !SessionUnchanged() || Image() == nullptr) return 0;
  CSurface* image = Image();
  RenderFrame();
  if (titleFont_ != nullptr) titleFont_->DrawCentredShadow("Lag", Width() / 2, 8, image, CGraphics::MakeColour(246, 237, 153));
  if (list_) list_->Draw(0);
  PlaceButtons();
  for (CTextButton* button : {saveQuit_.get(), continue_.get()}) {
    if (button == nullptr) continue;
    // The buttons are drawn into the window's image, where places count from its corner, so the
    // screen offset must be zero.
    button->SetOffset(0, 0);
    button->SetTarget(image);
    button->SetClipRect(0, 0, image->Width(), image->Height());
    button->Draw(0);
  }
  return CFramedWindow::Draw(parameter);
}

void UpdatePlayerDropDialog(bool lagging) {
  if (lagging) {
    if (g_PlayerDropDialog == nullptr) {
      if (g_Desktop == nullptr) return;
      g_PlayerDropDialog = new CPlayerDropDialog;
      g_PlayerDropDialog->Build();
    }
    g_PlayerDropDialog->active = true;
    return;
  }
  if (g_PlayerDropDialog != nullptr) {
    // The object is not deleted here, since the desktop may still hold it. Clearing the pointer
    // lets a new lag make a new dialog before the old one has closed.
    g_PlayerDropDialog->active = false;
    g_PlayerDropDialog = nullptr;
  }
}
