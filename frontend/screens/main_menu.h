// The main menu, front-end screen 0: single player, multiplayer, credits and exit.
#pragma once
#include <array>
#include <memory>

#include "frontend/front_end_screen.h"

class CImageButton;

class CMainMenuScreen : public CFrontEndScreen {
 public:
  static constexpr const char* kBackground = "GFX\\interface\\frontend\\bg_start.bmp";
  static constexpr const char* kButtonFile = "GFX\\interface\\frontend\\btn_frontend_big.bmp";
  static constexpr const char* kButtonFont = "gfx\\fonts\\garamond14bold.bmp";
  static constexpr const char* kVersionFont = "gfx\\fonts\\arial10.bmp";

  // Builds and labels the buttons; the victory condition back to standard, the player table
  // emptied, the front-end music.
  CMainMenuScreen();
  ~CMainMenuScreen() override;

  // The first button that takes the event decides: the first three finish forward to 1, 2
  // or 10; exit ends the program.
  int HandleInput(CKVEvent* event) override;
  int Draw(int parameter) override;
  int ScreenId() const override { return 0; }
  int NextScreenId() const override { return nextScreenId_; }

  CImageButton* Button(int index) const { return buttons_[static_cast<std::size_t>(index)].get(); }

 private:
  std::array<std::unique_ptr<CImageButton>, 4> buttons_;
  int nextScreenId_ = -1;
};
