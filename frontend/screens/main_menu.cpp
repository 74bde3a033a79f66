/*
 * Builds a column of buttons from one table and turns a press into either the next screen's number
 * or a request to close the program. Constructing the menu also resets shared state: the victory
 * condition, the network's players and the music mood. Input goes to the base screen first, then
 * to the buttons in table order until one answers.
 */
#include "frontend/screens/main_menu.h"

#include "core/event.h"
#include "media/cd_player.h"
#include "media/font.h"
#include "media/graphics.h"
#include "net/session/network.h"
#include "platform/window.h"
#include "widgets/image_button.h"
#include "world/session/game_mode.h"
#include "world/session/scenario_info.h"

namespace {

struct MenuButton {
  const char* textKey;
  int shortcut;
  int y;
  int next;  // -1: exit
};
// Row i describes buttons_[i], so this table needs a row for each element of that array, in the
// same order.
constexpr MenuButton kButtons[4] = {
    {"FEMAINBTN_SINGLE", 's', 340, 1},
    {"FEMAINBTN_MULTIPLAYER", 'm', 380, 2},
    {"FEMAINBTN_CREDITS", 'c', 420, 10},
    {"FEMAINBTN_EXIT", 14, 460, -1},
};

}  // namespace

CMainMenuScreen::CMainMenuScreen() : CFrontEndScreen(kBackground) {
  CFont* font = FindFont(kButtonFont);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto button = std::make_unique<CImageButton>(kButtonFile, 0,
                                                 static_cast<std::int8_t>(kButtons[i].shortcut));
    LabelFrontEndButton(kButtons[i].textKey, *button, font);
    // Centred on x 400: a button 200 pixels wide starts at 300.
    button->SetPosition(400 - button->GetWidth() / 2, kButtons[i].y);
    buttons_[i] = std::move(button);
  }
  g_VictoryCondition = 0;
  if (g_Network != nullptr) g_Network->ResetPlayers();
  if (g_MusicMood != nullptr) {
    g_MusicMood->mood = 1;
    g_MusicMood->Update();
  }
}

CMainMenuScreen::~CMainMenuScreen() = default;

int CMainMenuScreen::HandleInput(CKVEvent* event) {
  if (const int answer = CFrontEndScreen::HandleInput(event)) return answer;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const int answer = buttons_[i]->HandleEvent(event);
    if (answer == 0) continue;
    if (kButtons[i].next >= 0) {
      nextScreenId_ = kButtons[i].next;
      return 1;
    }
    // The exit row leaves nextScreenId_ as it was and returns the button's own answer.
    platform::PostMessage(WM_DESTROY, 0, 0);
    return answer;
  }
  return 0;
}

int CMainMenuScreen::Draw(int parameter) {
  CFrontEndScreen::Draw(parameter);
  for (const auto& button : buttons_) {
    // The shadow is drawn first so that the button lies over it.
    DrawFrontEndShadow(kShadowBigButton, button->X(), button->Y());
    button->Draw(0);
  }
  if (CFont* font = FindFont(kVersionFont); font != nullptr && g_BackBuffer != nullptr)
    font->DrawShadow(g_VersionRecord.text.c_str(), 1, 1, g_BackBuffer,
                     CGraphics::MakeColour(255, 255, 255));
  return 0;
}
