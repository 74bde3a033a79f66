// What the single-player and the network set-up screens share: their background, their
// eight buttons and how they are made and drawn, the choice of the country a saved game's
// player line names, and what a chosen file's header sets.
#pragma once
#include <array>
#include <memory>
#include <string_view>

#include "frontend/setup/victory_panel.h"

class CCountryChoice;
class CImageButton;
class CKVEvent;
struct ScenarioInfo;

struct SetupScreenNames {
  static constexpr const char* kBackground = "GFX\\interface\\frontend\\bg_frontend.bmp";
  static constexpr const char* kButtonFile = "GFX\\interface\\frontend\\btn_frontend.bmp";
  static constexpr int kChooseSound = 27;
  enum Button : int {
    kOptions = 0,
    kStart = 1,
    kAccept = 2,
    kStrategy = 3,
    kBack = 4,
    kInfoBack = 5,
    kOptionsBack = 6,
    kCancel = 7,
  };
};

using SetupButtons = std::array<std::unique_ptr<CImageButton>, 8>;

// The eight buttons labelled and out of sight; OPTIONS stays down when clicked and stands
// at (642, 458), BACK at (642, 504).
void MakeSetupButtons(SetupButtons& buttons);
// The shadows of OPTIONS, START and BACK.
void DrawSetupButtonShadows(const SetupButtons& buttons);
// OPTIONS, START and BACK.
void DrawSetupButtons(const SetupButtons& buttons);
// Enables (plain look) or disables (disabled look) a button that is not so already.
void SetButtonEnabled(CImageButton& button, bool enabled);
// The button took the event and was clicked.
bool ButtonClicked(CImageButton& button, CKVEvent* event);

// The country of the first id from 1 to 65 whose name is the given one (in any letter case),
// when it is one of the choice's nations: every other shield locked and the country
// selected. The nation's index among the file's nations (and its id), or -1 when the
// first country so named is not one of them or there is none.
struct NamedNation {
  int index = -1;
  int id = 0;
};
NamedNation ChooseNamedCountry(CCountryChoice& choice, std::string_view country);

// What a chosen file's header sets: its option file read into the settings, the victory
// condition (0 when the header names none) and the victory panel's values from its years.
void ApplyHeaderVictory(const ScenarioInfo& header, CVictoryPanel& panel,
                        CVictoryPanel::Values& values, int& condition);
