/*
 * Runs the in-game menu and hands its results to the game session. Opening it registers hooks that
 * route input through OfferToMenu, which deletes the menu when HandleEvent answers 1. HandleEvent
 * passes events to the open child dialog or, with none open, to the buttons, and OnButton creates
 * the child or ends the menu. A confirmed file dialog only sets finished_, so the menu ends on the
 * event after it. Saving and loading are not done here: a file name and a pending flag are left in
 * g_GameSession.
 */
#include "interface/dialogs/game_menu.h"

#include <cstdio>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/game_clock.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "interface/dialogs/dialog_hooks.h"
#include "interface/dialogs/file_dialog.h"
#include "interface/dialogs/game_options_window.h"
#include "interface/player/player_country.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "platform/paths.h"
#include "widgets/button_label.h"
#include "widgets/desktop.h"
#include "widgets/image_button.h"
#include "widgets/message_box.h"
#include "widgets/question_box.h"
#include "widgets/widget_services.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"

// A plain pointer: clearing it deletes nothing, so whoever clears it needs a copy of its own to
// delete the menu.
CGameMenu* g_ModalDialog = nullptr;

namespace {

// Indexed by Button, as kButtonTops is, so the order here is not the order on screen: kLoad comes
// first but has its top at 157, below kSave at 110.
constexpr const char* kButtonKeys[CGameMenu::kButtonCount] = {
    "OPTBTN_LOAD", "OPTBTN_SAVE", "OPTBTN_OPTIONS", "OPTBTN_HINTS", "OPTBTN_QUIT", "OPTBTN_BACK"};
// Tops relative to the background's top, in field order.
constexpr int kButtonTops[CGameMenu::kButtonCount] = {157, 110, 204, 251, 298, 351};
// Index 0 is January.
constexpr const char* kMonthKeys[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                        "MAY",     "JUNE",     "JULY",      "AUGUST",
                                        "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// The router and the desktop offer input to the open menu first; a menu that is done is
// deleted here, once, before the next frame draws.
int OfferToMenu(CKVEvent* event) {
  // The copy is needed because HandleEvent may clear g_ModalDialog before it answers 1, and the
  // menu must still be deleted.
  CGameMenu* menu = g_ModalDialog;
  if (menu == nullptr) return 0;
  const int answer = menu->HandleEvent(event);
  if (answer == 1) {
    // The comparison spares a different menu that may have been put in the global during the call.
    if (g_ModalDialog == menu) g_ModalDialog = nullptr;
    delete menu;
  }
  return answer;
}

// Runs for each menu made; a repeat just stores the same two functions again.
void RegisterMenuHooks() {
  receivers::Registered().modalDialogHandleEvent = OfferToMenu;
  widget_services::Registered().modalDialogOpen = [] { return g_ModalDialog != nullptr; };
}

}  // namespace

CGameMenu::CGameMenu() : CElement("Drawable") {
  background_ = std::make_unique<CPicture>(kBackground);
  const int sw = g_BackBuffer != nullptr ? g_BackBuffer->Width() : 800;
  const int sh = g_BackBuffer != nullptr ? g_BackBuffer->Height() : 600;
  // On an 800 wide screen a background 400 wide starts at 200. Without a back buffer the layout
  // assumes 800 by 600.
  const int bx = (sw - background_->GetWidth()) / 2;
  const int by = (sh - background_->GetHeight()) / 2;
  background_->SetPosition(bx, by);
  CFont* font = FindFont(kButtonFont);
  for (int i = 0; i < kButtonCount; ++i) {
    auto button = std::make_unique<CImageButton>(kButtonFile, 0, static_cast<std::int8_t>(-1));
    LabelFrontEndButton(kButtonKeys[i], *button, font);
    button->SetPosition(bx + background_->GetWidth() / 2 - button->GetWidth() / 2,
                        by + kButtonTops[i]);
    buttons_[static_cast<std::size_t>(i)] = std::move(button);
  }
  if (g_DrawList != nullptr) g_DrawList->Add(this, kDrawPriority, 0);
  if (g_Desktop != nullptr) g_Desktop->AddInputHandler(this);
  // The destructor tests the same condition before it starts the clock, so stop and start belong
  // together and must be changed together.
  if (!game::IsMultiplayer() && g_GameClock != nullptr) g_GameClock->StopCounting();
  RegisterMenuHooks();
}

CGameMenu::~CGameMenu() {
  // Both children hold a plain pointer to background_, so they are destroyed while it still
  // exists.
  fileDialog_.reset();
  options_.reset();
  if (g_DrawList != nullptr) g_DrawList->RemoveAll(this);
  if (g_Desktop != nullptr) g_Desktop->RemoveInputHandler(this);
  if (g_ModalDialog == this) g_ModalDialog = nullptr;
  if (!game::IsMultiplayer() && g_GameClock != nullptr) g_GameClock->StartCounting();
}

std::string CGameMenu::DefaultSaveName() {
  const CPlayerCountry* player = PlayerCountry();
  const CDate today = Today();
  // Brings any month into 0 to 11, negative ones too: 12 becomes 0, and -1 becomes 11, where %
  // alone would leave -1 and read before the table.
  const int month = ((today.month % 12) + 12) % 12;
  char name[512];
  // snprintf cuts an overlong name at 511 characters and still ends it with a zero. Without a
  // player country the name starts with the underscore.
  std::snprintf(name, sizeof name, "%s_%s_%d", player != nullptr ? player->GetName() : "",
                GetText(kMonthKeys[month]), static_cast<int>(today.year));
  return name;
}

// Needs an open file dialog. The path is filled in even when the answer is false, so callers must
// go by the result.
bool CGameMenu::ChosenPath(std::string& path) const {
  path = fileDialog_->GetPath() + ".kvg";
  if (path.size() <= CGameSession::kFileNameMax) return true;
  new CMessageBox(GetText("NOFILE"), kMessageLifetime);
  return false;
}

void CGameMenu::FinishSave() {
  // Copied because the flag dies with the dialog, which is reset before the last test.
  const bool confirmed = fileDialog_->confirmed;
  if (confirmed) {
    std::string path;
    if (ChosenPath(path) && g_GameSession != nullptr) {
      g_GameSession->SetFileName(path);
      g_GameSession->pendingSave = true;
    }
  }
  fileDialog_.reset();
  saveOpen_ = false;
  // Confirming ends the menu, also when ChosenPath refused the path; cancelling returns to the six
  // buttons.
  if (confirmed) finished_ = true;
}

void CGameMenu::FinishLoad() {
  const bool confirmed = fileDialog_->confirmed;
  if (confirmed) {
    std::string path;
    if (ChosenPath(path)) {
      // Opening for reading only tests that the file is there, so it is closed at once. The load
      // is requested by name and flag afterwards.
      if (std::FILE* file = platform::OpenDataFile(path, "rb")) {
        std::fclose(file);
        if (g_GameSession != nullptr) {
          g_GameSession->SetFileName(path);
          g_GameSession->pendingLoad = true;
        }
      } else {
        new CMessageBox(GetText("NOFILE"), kMessageLifetime);
      }
    }
    finished_ = true;
  }
  fileDialog_.reset();
  loadOpen_ = false;
}

int CGameMenu::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  // Repeated on each event while the tutorial runs. A button that is held down is raised before it
  // is disabled.
  if (IsTutorial()) {
    for (int which : {kSave, kLoad}) {
      CImageButton& button = ButtonAt(which);
      if (button.IsDown()) button.SetUp();
      button.ShowDisabled();
      button.SetDisabled(true);
    }
  }
  // Set by an earlier event, for instance a confirmed save. The global is cleared and 1 tells the
  // holder to delete the menu, whatever this event is.
  if (finished_) {
    if (g_ModalDialog == this) g_ModalDialog = nullptr;
    return 1;
  }
  if (saveOpen_ && fileDialog_ != nullptr) {
    const int answer = fileDialog_->HandleEvent(event);
    // FinishSave destroys the dialog, so it may run only after the dialog's own HandleEvent has
    // returned and its answer has been stored.
    if (fileDialog_->finished) FinishSave();
    return answer;
  }
  if (optionsOpen_ && options_ != nullptr) {
    const int answer = options_->HandleEvent(event);
    if (options_->done) {
      options_.reset();
      optionsOpen_ = false;
    }
    return answer;
  }
  if (loadOpen_ && fileDialog_ != nullptr) {
    const int answer = fileDialog_->HandleEvent(event);
    if (fileDialog_->finished) FinishLoad();
    return answer;
  }
  // An answer does not stop the loop: the later buttons see the event too, and the first answer
  // that is not 0 is returned. Only a click ends it early.
  int first = 0;
  for (int i = 0; i < kButtonCount; ++i) {
    CImageButton& button = ButtonAt(i);
    const int answer = button.HandleEvent(event);
    if (button.WasClicked()) return OnButton(i, answer);
    if (first == 0) first = answer;
  }
  return first;
}

int CGameMenu::OnButton(int which, int answer) {
  switch (which) {
    case kLoad:
      fileDialog_ = std::make_unique<CFileDialog>("Load Game", background_.get(), "", kSaveFolder,
                                                  "kvg");
      loadOpen_ = true;
      return answer;
    case kSave:
      // The temporary string from DefaultSaveName lives until the end of this statement, so the
      // dialog must not keep the pointer beyond its constructor.
      fileDialog_ = std::make_unique<CFileDialog>("Save Game", background_.get(),
                                                  DefaultSaveName().c_str(), kSaveFolder, "kvg");
      saveOpen_ = true;
      return answer;
    case kOptions:
      options_ = std::make_unique<CGameOptionsWindow>(background_.get());
      optionsOpen_ = true;
      return answer;
    case kHints:
      dialog_hooks::OpenHintWindow();
      // The hint window opens on its own and the menu ends with this same event: the global is
      // cleared and 1 returned, without waiting for the finished_ test.
      finished_ = true;
      if (g_ModalDialog == this) g_ModalDialog = nullptr;
      return 1;
    case kQuit: {
      // With no session open the question is QUIT; in an open one the server gets QUITHOST and the
      // others QUITCLIENT.
      const char* key = !receivers::IsSessionOpen() ? "QUIT"
                        : receivers::IsServer()     ? "QUITHOST"
                                                    : "QUITCLIENT";
      new CQuestionBox(key, 0);
      finished_ = true;
      if (g_ModalDialog == this) g_ModalDialog = nullptr;
      return 1;
    }
    default:
      finished_ = true;
      if (g_ModalDialog == this) g_ModalDialog = nullptr;
      return 1;
  }
}

int CGameMenu::Draw(int /*parameter*/) {
  background_->Draw(0);
  // An open child takes the place of the header and the buttons, but the background is still drawn
  // beneath it.
  if (fileDialog_ != nullptr) return fileDialog_->Draw(0);
  if (options_ != nullptr) return options_->Draw(0);
  if (g_BackBuffer != nullptr) {
    if (CFont* header = FindFont(kHeaderFont))
      header->DrawCentred(GetText("OPTHEADER"),
                          background_->X() + background_->GetWidth() / 2, background_->Y() + 32,
                          g_BackBuffer, CGraphics::MakeColour(246, 237, 153));
  }
  for (const auto& button : buttons_) button->Draw(0);
  return 0;
}

void OpenGameMenu() {
  if (g_ModalDialog != nullptr) return;
  g_ModalDialog = new CGameMenu;
}

void CloseGameMenu() {
  CGameMenu* menu = g_ModalDialog;
  // Cleared before the delete, so the global never points at a menu being destroyed. With no menu
  // open the delete does nothing.
  g_ModalDialog = nullptr;
  delete menu;
}
