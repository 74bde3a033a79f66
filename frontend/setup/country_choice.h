// The choice of the country to lead: one shield button per selectable nation of the chosen
// scenario or saved game, in a row at the top of the screen, with a turning flare behind the
// chosen one. In a network game the shields other players hold are shown taken, with those
// players' lag.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "core/element.h"
#include "widgets/image_button.h"

class CParseContext;
class CPicture;
struct ScenarioInfo;

// The frame of every country choice's flare; each event offered to a choice turns it on.
extern int g_ShieldFlareFrame;

class CShieldButton : public CImageButton {
 public:
  static constexpr const char* kLagDotFile = "gfx\\interface\\prickar.bmp";
  static constexpr const char* kNameFont = "gfx\\fonts\\garamond14.bmp";

  CShieldButton(const char* fileName, int countryId);
  ~CShieldButton() override;

  // Locked and taken shields disabled; the lag of the players who hold it; the shield; the
  // country's name under it, coloured by the state.
  int Draw(int parameter) override;

  int CountryId() const { return countryId_; }
  // Set by the owning screen for a country another player holds.
  bool locked = false;

 private:
  int countryId_;
  std::unique_ptr<CPicture> lagDots_;
};

class CCountryChoice : public CElement {
 public:
  static constexpr int kMaxShields = 20;
  static constexpr int kFirstX = 246;
  static constexpr int kSpacing = 88;
  static constexpr int kY = 27;
  static constexpr int kFlareFrames = 100;
  static constexpr const char* kFlareFile = "gfx\\interface\\frontend\\shield_flare.bmp";
  static constexpr const char* kShadowFile = "gfx\\interface\\frontend\\shield_shadow.bmp";
  static constexpr const char* kPaletteName = "flag palette.bmp";

  // Reads the header of path + ".kvg" into g_ScenarioInfo and makes the shields; a saved
  // game's fixed options go into the settings record as they stand. A file that does not
  // open gives an empty header (and the parse context's report).
  explicit CCountryChoice(const std::string& path);
  // Closes the file.
  ~CCountryChoice() override;

  // 3 when a shield took the event (the selection then follows it), else 0.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  // The shield of the country goes down and is selected; without one, every enabled shield
  // goes up and nothing is selected.
  void SelectCountry(int countryId);
  void LockShield(int index, bool locked);
  // Clears the selection and puts every enabled shield up.
  void ClearSelection();

  int SelectedIndex() const { return selected_; }
  // The selected shield's country, 0 without one.
  int SelectedCountry() const;
  int ShieldCount() const { return count_; }
  CShieldButton* Shield(int index) const;
  const std::string& Path() const { return path_; }
  ScenarioInfo* Header() const { return header_; }
  CPicture* Flare() const { return flare_.get(); }

 private:
  // Takes or frees the shields other players hold.
  void MarkTakenShields();

  std::string path_;
  std::array<std::unique_ptr<CShieldButton>, kMaxShields> shields_;
  int selected_ = -1;
  std::unique_ptr<CPicture> flare_;
  std::unique_ptr<CPicture> shadow_;
  int count_ = 0;
  ScenarioInfo* header_ = nullptr;
  std::unique_ptr<CParseContext> context_;
};
