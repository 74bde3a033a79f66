// The window that tells the player a country has been knocked out of the game: a picture
// between the beaten country's shields, a title and a description chosen by its id, and OK.
// Everything it shows is drawn when it is laid out, since the country itself goes at once.
#pragma once
#include "widgets/button_window.h"

class CEliminatedWindow : public CButtonWindow {
 public:
  static constexpr int kWidth = 384;
  static constexpr int kOkWidth = 128;
  static constexpr int kSound = 100;
  static constexpr const char* kPicture = "gfx\\interface\\infopics\\infopic2.bmp";

  // The player's current info window for the beaten country; plays its sound.
  explicit CEliminatedWindow(int beatenCountry);

  void Rebuild() override;
  // OK (id 0) closes the window.
  int OnButton(int id) override { return id == 0 ? 1 : 0; }
  bool IsButtonDisabled(int) override { return false; }

  int BeatenCountry() const { return beaten_; }
  // The title and description keys of a beaten country; null when its id has none.
  static const char* TitleKey(int countryId);
  static const char* DescriptionKey(int countryId);
  // The texts of the last layout; null when the id has none.
  const char* Title() const { return title_; }
  const char* Description() const { return description_; }

 private:
  int beaten_;
  const char* title_ = nullptr;
  const char* description_ = nullptr;
};

// The window becomes the world's way of telling the player of a beaten major country.
void RegisterEliminatedWindow();
void UnregisterEliminatedWindow();
