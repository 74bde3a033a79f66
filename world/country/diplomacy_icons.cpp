/*
 * Defers the making and reading of a country's pictures until a getter asks for one. The
 * constructor and Load only set flags; each getter goes through Made, which first makes the empty
 * placeholders and then reads the files through LoadNow. Free cancels both pending steps, so the
 * getters answer null until the next Load.
 */
#include "world/country/diplomacy_icons.h"

#include "media/palette.h"
#include "media/picture.h"
#include "media/sprite.h"
#include "world/country/tags.h"

namespace {

ShieldFileNameFunction g_ShieldFileNameFunction = nullptr;

std::string DefaultShieldFileName(int countryId) {
  std::string tag = GetCountryTag(countryId);
  return "gfx\\map\\shields\\shield_" + tag.substr(0, 3) + ".bmp";
}

template <typename T>
T& MadeOne(std::unique_ptr<T>& picture) {
  // An existing picture is kept, so a pointer handed out earlier still points to the same object
  // after a reload.
  if (!picture) picture = std::make_unique<T>();
  return *picture;
}

}  // namespace

void SetShieldFileNameFunction(ShieldFileNameFunction function) {
  g_ShieldFileNameFunction = function;
}

std::string ShieldFileNameOf(int countryId) {
  return g_ShieldFileNameFunction ? g_ShieldFileNameFunction(countryId)
                                  : DefaultShieldFileName(countryId);
}

CDiplomacyIcons::CDiplomacyIcons() = default;

CDiplomacyIcons::~CDiplomacyIcons() { Free(); }

const CDiplomacyIcons& CDiplomacyIcons::Made() const {
  // Placeholders come before the load: they replace the pointers, so in the other order they would
  // discard the pictures just loaded.
  if (placeholdersDue_) {
    placeholdersDue_ = false;
    shield_ = std::make_unique<CSprite>();
    allianceIcon_ = std::make_unique<CSprite>();
    peaceIcon_ = std::make_unique<CSprite>();
    warIcon_ = std::make_unique<CSprite>();
    shieldPicture_ = std::make_unique<CPicture>();
  }
  if (loadDue_) {
    loadDue_ = false;
    LoadNow();
  }
  return *this;
}

void CDiplomacyIcons::Load(int countryId) {
  // The name is settled here, not at the first use, so a naming function registered in between has
  // no effect on it.
  shieldFile_ = ShieldFileNameOf(countryId);
  loadDue_ = true;
}

void CDiplomacyIcons::LoadNow() const {
  const std::string& shieldFile = shieldFile_;
  CPalette* flagPalette = GetPalette(kShieldPaletteFile);

  CSprite& shield = MadeOne(shield_);
  shield.Load(shieldFile.c_str());
  shield.SetFrameCount(1);
  shield.SetFrame(0);
  shield.MakeStatic();
  shield.SetPalette(flagPalette);

  CPicture& picture = MadeOne(shieldPicture_);
  picture.Load(shieldFile.c_str());
  picture.SetFrameCount(1);
  picture.SetFrame(0);
  picture.SetPalette(flagPalette);

  MadeOne(allianceIcon_).Load(kAllianceIconFile);
  MadeOne(peaceIcon_).Load(kPeaceIconFile);
  MadeOne(warIcon_).Load(kWarIconFile);
}

void CDiplomacyIcons::Free() {
  placeholdersDue_ = false;
  loadDue_ = false;
  shield_.reset();
  shieldPicture_.reset();
  allianceIcon_.reset();
  peaceIcon_.reset();
  warIcon_.reset();
}
