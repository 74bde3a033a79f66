/*
 * Helpers for set-up screens: they make, draw and switch the row of buttons, tie a choice to one
 * named country, and carry a scenario's victory terms into the panel. MakeSetupButtons must run
 * before the drawing functions, which dereference the buttons without a test.
 */
#include "frontend/setup/setup_parts.h"

#include <algorithm>
#include <vector>

#include "core/game_settings.h"
#include "core/util.h"
#include "frontend/front_end_screen.h"
#include "frontend/setup/country_choice.h"
#include "media/font.h"
#include "widgets/image_button.h"
#include "world/country/tags.h"
#include "world/session/scenario_info.h"

namespace {

constexpr const char* kButtonFont = "gfx\\fonts\\garamond14bold.bmp";
// Indexed like SetupButtons, so each text must stay at its button's position.
constexpr const char* kButtonKeys[8] = {"FEBTN_OPTIONS", "FEBTN_START", "FEBTN_ACCEPT",
                                        "FEBTN_STRATEGY", "FEBTN_BACK", "FEBTN_BACK",
                                        "FEBTN_BACK", "FEBTN_CANCEL"};
constexpr int kDrawnButtons[3] = {SetupScreenNames::kOptions, SetupScreenNames::kStart,
                                  SetupScreenNames::kBack};

}  // namespace

void MakeSetupButtons(SetupButtons& buttons) {
  CFont* font = FindFont(kButtonFont);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto button = std::make_unique<CImageButton>(SetupScreenNames::kButtonFile, 0,
                                                 static_cast<std::int8_t>(-1));
    LabelFrontEndButton(kButtonKeys[i], *button, font);
    // Buttons start off the screen and stay there until placed; only options and back get their
    // places here.
    button->SetPosition(-100, -100);
    buttons[i] = std::move(button);
  }
  buttons[SetupScreenNames::kOptions]->SetAutoRelease(false);
  buttons[SetupScreenNames::kOptions]->SetPosition(642, 458);
  buttons[SetupScreenNames::kBack]->SetPosition(642, 504);
}

void DrawSetupButtonShadows(const SetupButtons& buttons) {
  for (int index : kDrawnButtons) {
    const CImageButton& button = *buttons[static_cast<std::size_t>(index)];
    DrawFrontEndShadow(kShadowButton, button.X(), button.Y());
  }
}

void DrawSetupButtons(const SetupButtons& buttons) {
  for (int index : kDrawnButtons) buttons[static_cast<std::size_t>(index)]->Draw(0);
}

// Acts only when the state changes, so repeated calls do not reset the picture of a button that is
// already right.
void SetButtonEnabled(CImageButton& button, bool enabled) {
  if (enabled && button.IsDisabled()) {
    button.SetDisabled(false);
    button.ShowPlain();
  } else if (!enabled && !button.IsDisabled()) {
    button.SetDisabled(true);
    button.ShowDisabled();
  }
}

bool ButtonClicked(CImageButton& button, CKVEvent* event) {
  return button.HandleEvent(event) != 0 && button.WasClicked();
}

// Finds the country id whose name matches, then its place in the scenario's list, and locks every
// shield but that one. If id 7 is third in the list, index 2 stays free and {2, 7} is returned. A
// name that is unknown or not selectable returns the default value and leaves the shields alone.
// The choice must have a header.
NamedNation ChooseNamedCountry(CCountryChoice& choice, std::string_view country) {
  for (int id = 1; id <= 65; ++id) {
    if (!EqualIgnoringCase(country, GetCountryName(id))) continue;
    const std::vector<int>& order = choice.Header()->nationOrder;
    const auto at = std::find(order.begin(), order.end(), id);
    if (at == order.end()) return {};
    const int index = static_cast<int>(at - order.begin());
    for (int i = 0; i < choice.ShieldCount(); ++i) choice.LockShield(i, i != index);
    choice.SelectCountry(id);
    return {index, id};
  }
  return {};
}

// A game type of -1 becomes condition 0. The caller's values and the panel get the same end year,
// 500 and 50, so the two start out in step.
void ApplyHeaderVictory(const ScenarioInfo& header, CVictoryPanel& panel,
                        CVictoryPanel::Values& values, int& condition) {
  if (!header.optionFileName.empty() && g_GameSettings != nullptr)
    g_GameSettings->LoadFrom(header.optionFileName);
  condition = header.gametype != -1 ? header.gametype : 0;
  values = {header.endyear, 500, 50};
  panel.Init(header.startyear, header.endyear, header.endyear, 500, 50, condition);
}
