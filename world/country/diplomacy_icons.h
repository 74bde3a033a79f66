// The pictures a country loads for itself: its shield on the map and in the windows, and
// the three small relation icons.
#pragma once
#include <memory>
#include <string>

class CPicture;
class CSprite;

// The country's shield file. The country registers its own naming; until then (and after
// null) the default answers "gfx\map\shields\shield_xxx.bmp" with xxx the first three
// characters of the id's tag.
using ShieldFileNameFunction = std::string (*)(int countryId);
void SetShieldFileNameFunction(ShieldFileNameFunction function);
std::string ShieldFileNameOf(int countryId);

inline constexpr const char* kAllianceIconFile = "gfx\\interface\\diplomacy\\small_all.bmp";
inline constexpr const char* kPeaceIconFile = "gfx\\interface\\diplomacy\\small_pea.bmp";
inline constexpr const char* kWarIconFile = "gfx\\interface\\diplomacy\\small_war.bmp";
inline constexpr const char* kShieldPaletteFile = "flag palette.bmp";

// The pictures are made when first asked for, so that reading a world (a saved game, the
// headless driver, a host without a screen) reads no picture files.
class CDiplomacyIcons {
 public:
  // The five pictures as placeholders.
  CDiplomacyIcons();
  ~CDiplomacyIcons();
  CDiplomacyIcons(const CDiplomacyIcons&) = delete;
  CDiplomacyIcons& operator=(const CDiplomacyIcons&) = delete;

  // The shield (one frame, static, the flag palette), the window shield (one frame, the
  // flag palette) and the alliance, peace and war icons. Pictures freed before are made
  // again. A missing file leaves its picture without image. The files are read when a
  // picture is first asked for.
  void Load(int countryId);
  // Deletes the pictures that exist: shield, window shield, alliance, peace, war icon.
  void Free();

  // Null after Free.
  CSprite* Shield() const { return Made().shield_.get(); }
  CPicture* ShieldPicture() const { return Made().shieldPicture_.get(); }
  CSprite* AllianceIcon() const { return Made().allianceIcon_.get(); }
  CSprite* PeaceIcon() const { return Made().peaceIcon_.get(); }
  CSprite* WarIcon() const { return Made().warIcon_.get(); }

 private:
  // Carries out what the constructor and Load left to be done.
  const CDiplomacyIcons& Made() const;
  void LoadNow() const;

  mutable bool placeholdersDue_ = true;
  mutable bool loadDue_ = false;
  std::string shieldFile_;
  mutable std::unique_ptr<CSprite> shield_;
  mutable std::unique_ptr<CSprite> allianceIcon_;
  mutable std::unique_ptr<CSprite> peaceIcon_;
  mutable std::unique_ptr<CSprite> warIcon_;
  mutable std::unique_ptr<CPicture> shieldPicture_;
};
