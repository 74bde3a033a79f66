// The options page of the in-game menu, over the menu's background: game speed, fog of
// war, auto-save and music as option rows, OK to store them (the settings record, music and
// fog at once, config.kv), CANCEL to leave everything as it was, and a button that opens
// the message settings over the same background.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/element.h"

class CKVEvent;
class CPicture;
class COptionRow;
class CRadioOptionRow;
class CScrollList;
class CTextButton;

class CGameOptionsWindow : public CElement {
 public:
  static constexpr const char* kFont = "gfx\\fonts\\garamond14.bmp";
  static constexpr const char* kHeaderFont = "gfx\\fonts\\garamond20bold.bmp";
  static constexpr int kRowCount = 4;

  // The working copies come from the settings record; the background is not owned.
  explicit CGameOptionsWindow(CPicture* background);
  ~CGameOptionsWindow() override;
  CGameOptionsWindow(const CGameOptionsWindow&) = delete;
  CGameOptionsWindow& operator=(const CGameOptionsWindow&) = delete;

  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  // Rows 0 to 3: speed, fog of war, auto-save, music.
  CRadioOptionRow* Row(int index) const;
  COptionRow* OpenRow() const { return openRow_; }
  CTextButton& OkButton() const { return *ok_; }
  CTextButton& CancelButton() const { return *cancel_; }
  CTextButton& MessagesButton() const { return *messages_; }
  bool MessageSettingsOpen() const { return messageSettings_ != nullptr; }

  bool done = false;

 private:
  void Store();

  CPicture* background_;
  std::unique_ptr<CElement> messageSettings_;
  // Working copies: aggressiveness, speed, fog, reserved, music, auto-save.
  std::int32_t aiAggressiveness_ = 1;
  std::int32_t gameSpeed_ = 1;
  std::int32_t fogOfWar_ = 1;
  std::int32_t reserved_ = 255;
  std::int32_t music_ = 1;
  std::int32_t autoSave_ = 0;
  std::unique_ptr<CScrollList> list_;
  COptionRow* openRow_ = nullptr;
  std::unique_ptr<CTextButton> ok_;
  std::unique_ptr<CTextButton> cancel_;
  std::unique_ptr<CTextButton> messages_;
};
