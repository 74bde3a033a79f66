// Text buttons: image buttons whose four frames are composed from a three-part skin (left
// cap, repeated centre tile, right cap, one set per state) with the text drawn over it.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "widgets/image_button.h"

class CFont;
class CPicture;

// Twelve pictures: centre, left cap and right cap for the states plain, over, down and
// disabled, from "gfx\interface\<name>_<state>_<c|l|r>.bmp" in the palette "tb.bmp".
class CButtonSkin {
 public:
  static constexpr int kStates = 4;

  explicit CButtonSkin(const char* name);
  ~CButtonSkin();
  CButtonSkin(const CButtonSkin&) = delete;
  CButtonSkin& operator=(const CButtonSkin&) = delete;

  CPicture* Centre(int state) const { return pictures_[static_cast<std::size_t>(state)].get(); }
  CPicture* Left(int state) const { return pictures_[static_cast<std::size_t>(4 + state)].get(); }
  CPicture* Right(int state) const { return pictures_[static_cast<std::size_t>(8 + state)].get(); }

 private:
  std::array<std::unique_ptr<CPicture>, 12> pictures_;
};

// The skin "tb" for fonts of 15 pixels or more, "tbsmall" for smaller ones; made at
// start-up, deleted at shutdown (null outside).
extern CButtonSkin* g_ButtonSkinTb;
extern CButtonSkin* g_ButtonSkinTbSmall;
void LoadButtonSkins();
void FreeButtonSkins();

class CTextButton : public CImageButton {
 public:
  static constexpr std::size_t kMaxTextLength = 1023;
  static constexpr const char* kDefaultFont = "gfx\\fonts\\garamond14bold.bmp";

  // On the placeholder picture, without frames (composed later by its owner).
  CTextButton();
  // Frames of the text in the font, the width (0: sized to the text).
  CTextButton(const char* text, CFont* font, int width);
  // Frames in garamond14bold at (x, y) drawing into the target; a negative x centres the
  // button on -x.
  CTextButton(const char* text, int id, int x, int y, int width, CSurface* target);
  ~CTextButton() override;

  // Composes the four frames into a private image; the second text (null for none) is
  // shown in the down frame instead of the text.
  void ComposeFrames(const char* text, CFont* font, int width, const char* secondText);

  const char* Text() const { return text_.c_str(); }
  // The number of centre tiles of the last composition.
  int CentreCount() const { return centreCount_; }

 private:
  std::string text_;
  int centreCount_ = 0;
};
