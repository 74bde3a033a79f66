// The output folder of the media generator and the pieces that every module shares.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "content/common/country_tags.h"
#include "content/media/palette.h"
#include "content/media/raster.h"

namespace gen {

// One picture for the contact sheet.
struct SheetItem {
  std::string section;
  std::string caption;
  ImageRgb image;
};

class Output {
 public:
  Output(std::string root, std::string sources)
      : root_(std::move(root)), sources_(std::move(sources)) {}

  // The disk path of a data path in Windows form ("gfx\\fonts\\arial8.bmp").
  std::string Path(std::string_view dataPath) const;
  const std::string& Sources() const { return sources_; }

  void Bmp8(std::string_view dataPath, const Image8& img, const Palette& pal);
  void Bmp24(std::string_view dataPath, const ImageRgb& img);
  void PaletteFile(std::string_view dataPath, const Palette& pal);
  void Bytes(std::string_view dataPath, const std::vector<std::uint8_t>& bytes);
  void Text(std::string_view dataPath, const std::string& text);
  void Png(std::string_view dataPath, const ImageRgb& img);

  void Fail(const std::string& message) { errors_.push_back(message); }
  const std::vector<std::string>& Errors() const { return errors_; }
  int FileCount() const { return files_; }

  void AddToSheet(std::string section, std::string caption, ImageRgb image);
  const std::vector<SheetItem>& Sheet() const { return sheet_; }

 private:
  void Done(bool ok, std::string_view dataPath);

  std::string root_;
  std::string sources_;
  std::vector<std::string> errors_;
  std::vector<SheetItem> sheet_;
  int files_ = 0;
};

// A country's arms, read from heraldry.txt.
struct Arms {
  std::string tag;
  std::string division;  // "plain", "pale", "fess", "bend", ...
  int field = 0;         // tincture of the field (and the country's first colour)
  int second = 0;        // tincture of the division's other part or the ordinary
  std::string charge;    // "none", "crown", "lion", ...
  int chargeTincture = 0;
};

using content::CountryTags;
// Reads and checks the heraldry table (every tag once, distinct designs).
bool LoadArms(Output& out, std::vector<Arms>* arms);

// The colours of a country's armies and fleets: the team ramps of its unit palette. No two
// countries share them.
struct TeamColours {
  int primary = 0;
  int secondary = 0;
  bool darker = false;  // the primary a shade darker
};
std::vector<TeamColours> AssignTeamColours(const std::vector<Arms>& arms);

// The generator's parts.
void WritePalettes(Output& out, const std::vector<Arms>& arms);
void WriteShields(Output& out, const std::vector<Arms>& arms);
void WriteUnitSprites(Output& out, const std::vector<Arms>& arms);
void WriteMapSprites(Output& out);
void WriteInterface(Output& out);
void WriteLandscape(Output& out);
void WriteSplash(Output& out);
// The front end; the sizes of one frame of its buttons.
inline constexpr int kBigButtonWidth = 200, kBigButtonHeight = 34;
inline constexpr int kButtonWidth = 128, kButtonHeight = 30;
inline constexpr int kOptionsBoxWidth = 464, kOptionsBoxHeight = 200;
void WriteFrontEnd(Output& out);
// gfx\interface\frontend\nation_<tag>.bmp for every country of the arms table.
void WriteNationPictures(Output& out, const std::vector<Arms>& arms);
void WriteFonts(Output& out);
void WriteSounds(Output& out);
void WriteContactSheet(Output& out);

// Text rendering for the generator's own pictures (splash title, sheet captions), with the
// fonts the font strips use. Answers false (and reports) when the font is missing.
enum class Face { kSerif, kSerifBold, kSans, kSansBold };
bool DrawTextRgb(Output& out, ImageRgb& img, Face face, int pixelSize, double x, double baseline,
                 const std::string& text, content::Rgb colour, bool centred = false);
// The path of a face's font file, or empty after reporting which package provides it.
std::string FindFace(Output& out, Face face);

}  // namespace gen
