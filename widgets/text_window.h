// The 320-pixel-wide window of the in-game notices and info windows: a picture at the top,
// the owner country's shield in both top corners and up to sixteen centred text sections,
// whose heights decide the window's height.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "widgets/framed_window.h"

class CFont;
class CPicture;
class CScrollList;

class CTextWindow : public CFramedWindow {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kSectionCount = 16;
  static constexpr int kSectionWidth = 288;
  static constexpr int kSectionHeight = 320;
  // The sections start below the picture.
  static constexpr int kSectionsTop = 116;
  static constexpr int kSectionGap = 5;
  // SetText fills sections 0 to 6; a piece holds at most 511 characters.
  static constexpr int kTextPieces = 7;
  static constexpr std::size_t kMaxPieceLength = 511;
  static constexpr std::size_t kMaxModeLength = 3;
  static constexpr const char* kDefaultPicture = "gfx\\interface\\infopics\\infopic_1.bmp";
  static constexpr const char* kShieldPalette = "flag palette.bmp";

  // The fields as at construction; joins the desktop's window layer. The subclass fills the
  // sections and calls Rebuild before the window is first drawn.
  explicit CTextWindow(int owner);
  // Leaves the window layer.
  ~CTextWindow() override;

  // Lays the window out again: height from the sections, a new image at the next cascade
  // position, the picture, the shields and the sections drawn into it.
  virtual void Rebuild();
  // Pixels added to the height for what the sections do not cover.
  virtual int GetExtraHeight() { return 48; }
  virtual int GetFurtherHeight() { return 0; }

  void SetSectionFont(int section, CFont* font, std::uint16_t colour);
  // Deletes the section's lines.
  void ClearSection(int section);
  // Upper-cases (for the bitmap fonts) the shown text of every line of the section.
  void UpperCaseSection(int section);
  // Pieces between ';' into sections 0 to 6 (pieces 3 and 5 upper-cased); the rest is
  // dropped.
  void SetText(const char* text);
  // Null for no picture.
  void SetPicture(const char* file);
  void SetMode(const char* mode);
  // Both shields become the country's; the corner shield is drawn into the image.
  void DrawShields(int countryId);

  CScrollList* Section(int i) const { return sections_.at(static_cast<std::size_t>(i)).get(); }
  int Owner() const { return owner_; }
  const char* PictureFile() const { return picture_ ? picture_->c_str() : nullptr; }
  const std::string& Mode() const { return mode_; }
  int TextBottom() const { return textBottom_; }
  CPicture* SmallShield() const { return smallShield_.get(); }
  CPicture* CornerShield() const { return cornerShield_.get(); }
  void SetExtraElement(CElement* element) { extra_.reset(element); }
  CElement* ExtraElement() const { return extra_.get(); }

 protected:
  // The line height of a section's font.
  int SectionLineHeight(int i) const;

  std::unique_ptr<CPicture> smallShield_;
  std::unique_ptr<CPicture> cornerShield_;
  std::unique_ptr<CElement> extra_;
  int owner_;
  std::optional<std::string> picture_;
  std::array<std::unique_ptr<CScrollList>, kSectionCount> sections_;
  std::string mode_ = "dip";
  int textBottom_ = 0;
};
