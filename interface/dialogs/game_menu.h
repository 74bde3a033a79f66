// The in-game menu: six big buttons over a centred background (save, load, options, hints,
// quit, back). While it is open (g_ModalDialog) it takes every input event, and outside a
// network game the game clock stands still. Save and load go through the file dialog into
// the game session's pending save or load, which the game frame carries out at its end.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "core/element.h"
#include "widgets/drawable.h"

class CFileDialog;
class CGameOptionsWindow;
class CImageButton;
class CKVEvent;
class CPicture;

class CGameMenu : public CElement, public CInputHandler {
 public:
  static constexpr const char* kBackground = "gfx\\settings\\setupscreen_bg.bmp";
  static constexpr const char* kButtonFile = "GFX\\interface\\frontend\\btn_frontend_big.bmp";
  static constexpr const char* kButtonFont = "gfx\\fonts\\garamond14bold.bmp";
  static constexpr const char* kHeaderFont = "gfx\\fonts\\garamond18bold.bmp";
  static constexpr const char* kSaveFolder = "scenarios\\save games";
  static constexpr int kDrawPriority = 8999;
  static constexpr int kMessageLifetime = 666;
  enum Button : int { kLoad = 0, kSave, kOptions, kHints, kQuit, kBack, kButtonCount };

  // Enters the draw list and the desktop's input handlers; stops the clock outside a
  // network game.
  CGameMenu();
  // Leaves both, clears g_ModalDialog when it is this menu, and restarts the clock outside
  // a network game.
  ~CGameMenu() override;
  CGameMenu(const CGameMenu&) = delete;
  CGameMenu& operator=(const CGameMenu&) = delete;

  // 1 when the menu is done (its holder deletes it), else the answer of the child that
  // took the event, or 0.
  int HandleEvent(CKVEvent* event) override;
  int HandleInput(CKVEvent* event) override { return HandleEvent(event); }
  int Draw(int parameter) override;

  // "<country>_<month>_<year>" of the local player's country and today's date.
  static std::string DefaultSaveName();

  CPicture& Background() const { return *background_; }
  CImageButton& ButtonAt(int which) const { return *buttons_[static_cast<std::size_t>(which)]; }
  CFileDialog* FileDialog() const { return fileDialog_.get(); }
  CGameOptionsWindow* OptionsWindow() const { return options_.get(); }
  bool SaveDialogOpen() const { return saveOpen_; }
  bool LoadDialogOpen() const { return loadOpen_; }
  bool Finished() const { return finished_; }

 private:
  // The dialog's path with ".kvg": false (and the "NOFILE" message) when it would not fit
  // the session's file name.
  bool ChosenPath(std::string& path) const;
  void FinishSave();
  void FinishLoad();
  int OnButton(int which, int answer);

  std::unique_ptr<CPicture> background_;
  std::array<std::unique_ptr<CImageButton>, kButtonCount> buttons_;
  bool saveOpen_ = false;
  bool loadOpen_ = false;
  bool optionsOpen_ = false;
  bool finished_ = false;
  std::unique_ptr<CFileDialog> fileDialog_;
  std::unique_ptr<CGameOptionsWindow> options_;
};

// The open in-game menu; null when none is open.
extern CGameMenu* g_ModalDialog;

// Makes the menu (button 25) unless one is open.
void OpenGameMenu();
// Deletes an open menu (a game torn down under it).
void CloseGameMenu();
