// The window of a scripted event that fires for the human player: its picture, title and
// description, and one button for each of its actions, whose rollover tells what the action
// does. A click posts the choice; the game applies it when the choice comes back.
#pragma once
#include <string>

#include "widgets/button_window.h"

class CEventCommand;
class CGameEvent;

class CEventChoiceWindow : public CButtonWindow {
 public:
  static constexpr int kWidth = 384;
  static constexpr int kButtonWidth = 320;
  static constexpr int kShowSound = 25;

  // Outside a network game the game clock stands still while the window exists.
  explicit CEventChoiceWindow(CGameEvent* event);
  ~CEventChoiceWindow() override;

  void Rebuild() override;
  // Actions 0 to 3: the local player's country chooses, the choice is posted; answer 1.
  int OnButton(int id) override;
  bool IsButtonDisabled(int) override { return false; }
  // The effect text of action 0 to 3; empty for any other id.
  const char* GetButtonRollover(int id) override;

  CGameEvent* Event() const { return event_; }

 private:
  CGameEvent* event_;
  std::string rollover_;
};

// The effect text of one command of the event's action, and of a whole action (the texts of
// its commands one after another).
std::string EventCommandText(const CGameEvent& event, int action, int index, const CEventCommand& command);
std::string EventActionText(const CGameEvent& event, int action);

// The window becomes the world's way of showing the local player a scripted event.
void RegisterEventChoiceWindow();
void UnregisterEventChoiceWindow();
