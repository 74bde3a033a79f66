/*
 * Announces that a country has been beaten, with a picture between two copies of its shield, a
 * title, a description and an OK button. The constructor plays the sound and Rebuild does the
 * layout and painting, so the creator must call both, as the callback set by
 * RegisterEliminatedWindow does. Texts exist for ids 1 to 6; for other ids the two keys are null
 * and the layout closes up around the missing lines.
 */
#include "interface/windows/eliminated_window.h"

#include <string>

#include "core/text_database.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"
#include "media/sound.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "world/country/country.h"
#include "world/country/country_services.h"

namespace {

// The key numbers do not follow the country ids.
constexpr const char* kTitles[] = {"ELIMPLAYNAME3", "ELIMPLAYNAME2", "ELIMPLAYNAME1",
                                   "ELIMPLAYNAME5", "ELIMPLAYNAME4", "ELIMPLAYNAME6"};
// In the same order as kTitles, indexed by country id minus one: id 1 takes the key ending in 3
// from both tables.
constexpr const char* kDescriptions[] = {"ELIMPLAYDESC3", "ELIMPLAYDESC2", "ELIMPLAYDESC1",
                                         "ELIMPLAYDESC5", "ELIMPLAYDESC4", "ELIMPLAYDESC6"};
constexpr int kKeyedCountries = 6;

}  // namespace

CEliminatedWindow::CEliminatedWindow(int beatenCountry)
    : CButtonWindow(true, beatenCountry), beaten_(beatenCountry) {
  // Played here and not in Rebuild, so laying the window out again stays silent.
  if (g_Sound) g_Sound->PlayEffect(kSound);
}

const char* CEliminatedWindow::TitleKey(int countryId) {
  return countryId >= 1 && countryId <= kKeyedCountries ? kTitles[countryId - 1] : nullptr;
}

const char* CEliminatedWindow::DescriptionKey(int countryId) {
  return countryId >= 1 && countryId <= kKeyedCountries ? kDescriptions[countryId - 1] : nullptr;
}

void CEliminatedWindow::Rebuild() {
  const char* titleKey = TitleKey(beaten_);
  const char* descriptionKey = DescriptionKey(beaten_);
  // A null key is never passed to GetText; the null is kept and the section stays empty.
  title_ = titleKey ? GetText(titleKey) : nullptr;
  description_ = descriptionKey ? GetText(descriptionKey) : nullptr;

  SetPicture(kPicture);
  int pictureWidth = 0, pictureHeight = 0;
  {
    // Only the size is needed at this point; the picture is drawn from a second object after Init.
    CPicture probe(kPicture);
    pictureWidth = probe.GetWidth();
    pictureHeight = probe.GetHeight();
  }
  SetSectionFont(0, FindFont("gfx\\fonts\\garamond14bold.bmp"), CGraphics::MakeColour(255, 255, 255));
  SetSectionFont(1, FindFont("gfx\\fonts\\garamond14.bmp"), CGraphics::MakeColour(246, 237, 153));
  ClearSection(0);
  ClearSection(1);
  if (title_) Section(0)->AddText(title_);
  if (description_) Section(1)->AddText(description_);
  // The picture starts at 16, so this leaves another 16 between it and the title.
  const int titleY = pictureHeight + 32;
  // An empty title section counts no lines, so the description then starts just 5 below the
  // title's place.
  const int descriptionY = titleY + Section(0)->Count() * SectionLineHeight(0) + 5;
  const int okY = descriptionY + Section(1)->Count() * SectionLineHeight(1) + 15;

  for (CElement* button : Buttons()) delete button;
  Buttons().RemoveAll();
  auto* ok = new CTextButton(GetText("OK"), 0, -(kWidth / 2), okY, kOkWidth, nullptr);
  AddButton(ok);
  // A multiple of 16 with at least 20 below the button: an end at 320 gives 339 / 16 * 16 + 16 =
  // 352.
  Init(nullptr, kWidth, (okY + ok->GetHeight() + 19) / 16 * 16 + 16, 16);
  for (int i = 0; i < 2; ++i) Section(i)->SetSurface(Image());
  ok->SetTarget(Image());
  CSurface* image = Image();
  if (image) {
    const int pictureX = kWidth / 2 - pictureWidth / 2;
    CPicture shown(kPicture);
    shown.SetTarget(image);
    shown.SetClipRect(0, 0, image->Width(), image->Height());
    shown.SetPosition(pictureX, 16);
    shown.Draw(0);
    // The country may already be gone from the table: its shield is drawn now or never.
    const std::string file = GetShieldFileName(beaten_);
    CPicture shield(file.c_str());
    shield.SetPalette(GetPalette(kShieldPalette));
    shield.SetTarget(image);
    shield.SetClipRect(0, 0, image->Width(), image->Height());
    const int y = 16 + pictureHeight / 2 - shield.GetHeight() / 2;
    // One shield object is drawn twice, touching the picture on either side. With a picture 200
    // wide, pictureX is 60, so a shield 40 wide goes to 20 and then to 260.
    shield.SetPosition(pictureX - shield.GetWidth(), y);
    shield.Draw(0);
    shield.SetPosition(pictureX + pictureWidth, y);
    shield.Draw(0);
  }
  Section(0)->SetPosition((kWidth - Section(0)->GetWidth()) / 2, titleY);
  Section(0)->Draw(0);
  Section(1)->SetPosition((kWidth - Section(1)->GetWidth()) / 2, descriptionY);
  Section(1)->Draw(0);
}

void RegisterEliminatedWindow() {
  // The callback captures nothing and keeps no pointer to the window it creates. Rebuild has to
  // follow at once, because the constructor makes no content.
  CountryServicesForUpdate().openEliminatedWindow = [](int countryId) {
    auto* window = new CEliminatedWindow(countryId);
    window->Rebuild();
  };
}

// Clears the entry, so the services no longer lead to this window until it is registered again.
void UnregisterEliminatedWindow() { CountryServicesForUpdate().openEliminatedWindow = nullptr; }
