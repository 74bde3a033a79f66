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
T& Made(std::unique_ptr<T>& picture) {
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

CDiplomacyIcons::CDiplomacyIcons()
    : shield_(std::make_unique<CSprite>()),
      allianceIcon_(std::make_unique<CSprite>()),
      peaceIcon_(std::make_unique<CSprite>()),
      warIcon_(std::make_unique<CSprite>()),
      shieldPicture_(std::make_unique<CPicture>()) {}

CDiplomacyIcons::~CDiplomacyIcons() { Free(); }

void CDiplomacyIcons::Load(int countryId) {
  const std::string shieldFile = ShieldFileNameOf(countryId);
  CPalette* flagPalette = GetPalette(kShieldPaletteFile);

  CSprite& shield = Made(shield_);
  shield.Load(shieldFile.c_str());
  shield.SetFrameCount(1);
  shield.SetFrame(0);
  shield.MakeStatic();
  shield.SetPalette(flagPalette);

  CPicture& picture = Made(shieldPicture_);
  picture.Load(shieldFile.c_str());
  picture.SetFrameCount(1);
  picture.SetFrame(0);
  picture.SetPalette(flagPalette);

  Made(allianceIcon_).Load(kAllianceIconFile);
  Made(peaceIcon_).Load(kPeaceIconFile);
  Made(warIcon_).Load(kWarIconFile);
}

void CDiplomacyIcons::Free() {
  shield_.reset();
  shieldPicture_.reset();
  allianceIcon_.reset();
  peaceIcon_.reset();
  warIcon_.reset();
}
