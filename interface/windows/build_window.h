// The window that lists, for one of the player's provinces, the kinds of building it does not
// have yet, one button each, and asks the player's country to start the chosen one.
#pragma once

#include "widgets/button_window.h"

class CBuildWindow : public CButtonWindow {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kButtonWidth = 256;
  static constexpr int kCloseButton = 0;
  static constexpr const char* kPicture = "gfx\\interface\\infopics\\closeup_platta.bmp";

  // Registered, so it becomes the player's info window. The creator calls Rebuild at once.
  explicit CBuildWindow(int province);

  void Rebuild() override;
  // 0 closes; 1 to 8 start building kind id - 1; both answer 1. Any other id 0.
  int OnButton(int id) override;
  bool IsButtonDisabled(int id) override;
  const char* GetButtonRollover(int id) override;

  int ProvinceId() const { return province_; }

  // The key of a disabled building button by the building check's code.
  static const char* DisabledKey(int code);

 private:
  int province_;
};
