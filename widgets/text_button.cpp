/*
 * Composes text buttons from small skin pictures: a left cap, repeated centre pieces and a right
 * cap, with the text drawn on top. One image holds the frames for all button states side by side.
 * The two shared skins are loaded and freed separately from the buttons and are read only while
 * frames are composed, so they should be loaded before a button is built.
 */
#include "widgets/text_button.h"

#include <algorithm>
#include <cstdio>

#include "media/font.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"

CButtonSkin* g_ButtonSkinTb = nullptr;
CButtonSkin* g_ButtonSkinTbSmall = nullptr;

namespace {

constexpr const char* kStateNames[CButtonSkin::kStates] = {"plain", "over", "down", "dis"};
// The order fixes each part's number and so its place in the skin's picture array, part * kStates
// + state. Part 1 in state 2 of skin "tb" is read from tb_down_l.bmp.
constexpr const char kPartNames[3] = {'c', 'l', 'r'};

int WidthOf(const CPicture* picture) { return picture != nullptr ? picture->GetWidth() : 0; }
int HeightOf(const CPicture* picture) { return picture != nullptr ? picture->GetHeight() : 0; }

void DrawPart(CPicture* part, CSurface* image, int x, int y) {
  if (part == nullptr) return;
  part->SetTarget(image);
  part->SetClipRect(0, 0, image->Width(), image->Height());
  part->SetPosition(x, y);
  part->Draw(0);
}

}  // namespace

CButtonSkin::CButtonSkin(const char* name) {
  CPalette* palette = GetPalette("tb.bmp");
  for (int part = 0; part < 3; ++part) {
    for (int state = 0; state < kStates; ++state) {
      char file[256];
      std::snprintf(file, sizeof file, "gfx\\interface\\%s_%s_%c.bmp", name, kStateNames[state],
                    kPartNames[part]);
      auto picture = std::make_unique<CPicture>(file);
      picture->SetPalette(palette);
      if (picture->Image() != nullptr) picture->Image()->SetKeyPixels(true);
      pictures_[static_cast<std::size_t>(part * kStates + state)] = std::move(picture);
    }
  }
}

CButtonSkin::~CButtonSkin() = default;

void LoadButtonSkins() {
  // Frees the old pair first, so loading again does not leak it.
  FreeButtonSkins();
  g_ButtonSkinTb = new CButtonSkin("tb");
  g_ButtonSkinTbSmall = new CButtonSkin("tbsmall");
}

void FreeButtonSkins() {
  delete g_ButtonSkinTb;
  delete g_ButtonSkinTbSmall;
  // Nulled after the delete, so a second call is harmless and ComposeFrames sees that there is no
  // skin.
  g_ButtonSkinTb = nullptr;
  g_ButtonSkinTbSmall = nullptr;
}

CTextButton::CTextButton() = default;

CTextButton::CTextButton(const char* text, CFont* font, int width) {
  ComposeFrames(text, font, width, nullptr);
}

CTextButton::CTextButton(const char* text, int id, int x, int y, int width, CSurface* target) {
  ComposeFrames(text, FindFont(kDefaultFont), width, nullptr);
  SetId(id);
  // A negative x names the middle of the button: -400 with a frame 100 wide gives a left edge of
  // 350. This needs the frame width, so the frames are composed first.
  if (x < 0) x = -x - FrameWidth() / 2;
  SetPosition(x, y);
  SetTarget(target);
}

CTextButton::~CTextButton() = default;

void CTextButton::ComposeFrames(const char* text, CFont* font, int width, const char* secondText) {
  ReleaseImage();
  text_.assign(text != nullptr ? text : "");
  if (text_.size() > kMaxTextLength) text_.resize(kMaxTextLength);

  const int lineHeight = font != nullptr ? font->GlyphHeight() : 0;
  // Without a font the line height is 0, which picks the small skin.
  const CButtonSkin* skin = lineHeight < 15 ? g_ButtonSkinTbSmall : g_ButtonSkinTb;
  CPicture* left = skin != nullptr ? skin->Left(0) : nullptr;
  CPicture* centre = skin != nullptr ? skin->Centre(0) : nullptr;
  const int leftWidth = WidthOf(left);
  const int caps = 2 * leftWidth;
  const int cw = WidthOf(centre);
  int h = HeightOf(centre);
  if (h <= 0) h = std::max(lineHeight, 1);

  auto textWidth = [&](const std::string& s) {
    return font != nullptr ? font->GetTextWidth(s.c_str()) : 0;
  };
  const int width1 = textWidth(text_);
  const int width2 = secondText != nullptr ? textWidth(secondText) : 0;

  // Without a centre piece the button is the caps around the text.
  int n = 0;
  int frameWidth = 0;
  if (width > 0) {
    // Division rounds down and the loop then adds the missing piece: for a width of 100, caps of
    // 20 and pieces of 30 it goes from 2 to 3, since 80 falls short.
    if (cw > 0) {
      n = std::max((width - caps) / cw, 0);
      while (caps + cw * n < width) ++n;
    }
    frameWidth = width;
  } else if (cw > 0) {
    // One piece more than the whole ones that fit keeps room around the text: 95 wide with pieces
    // of 30 gives 4, so the frame is 120 plus the caps. A wider second text raises the count for
    // every frame.
    n = width1 / cw + 1;
    if (secondText != nullptr) n = std::max(n, width2 / cw + 1);
    frameWidth = n * cw + caps;
  } else {
    frameWidth = std::max(std::max(width1, width2) + caps, 1);
  }
  centreCount_ = n;

  CreateSized(CImageButton::kFrameCount * frameWidth, h, 16);
  CCachedImage* image = Image();
  // The text is already stored by now, but no frame is drawn.
  if (image == nullptr) return;
  image->Clear();
  Reset();

  const std::string plain = "%000" + text_;
  const std::string lit = "%077" + text_;
  const std::string grey = "%333" + text_;
  const std::uint16_t white = 0xFFFF;
  for (int k = 0; k < CButtonSkin::kStates; ++k) {
    const int ox = k * FrameWidth();
    if (skin != nullptr) {
      DrawPart(skin->Left(k), image, ox, 0);
      for (int i = 0; i < n; ++i) DrawPart(skin->Centre(k), image, ox + leftWidth + i * cw, 0);
      DrawPart(skin->Right(k), image, ox + leftWidth + n * cw, 0);
    }
    if (font == nullptr) continue;
    // Centres the text in its own frame: 140 wide with a text of 95 starts it at 70 - 47 = 23 from
    // the frame's left edge.
    const int tx = ox + frameWidth / 2 - width1 / 2;
    const int ty = h / 2 - lineHeight / 2;
    switch (k) {
      case 0:
        // The copy one pixel right and down goes first, so the text proper covers it and only a
        // shadow shows.
        font->Draw(plain.c_str(), tx + 1, ty + 1, image, white);
        font->Draw(text_.c_str(), tx, ty, image, white);
        break;
      case 1:
        font->Draw(plain.c_str(), tx + 1, ty + 1, image, white);
        font->Draw(lit.c_str(), tx, ty, image, white);
        break;
      case 2:
        // The down frame has no shadow; its text is shifted by a pixel instead. A second text
        // replaces it in this frame alone and is centred by its own width.
        if (secondText == nullptr) {
          font->Draw(lit.c_str(), tx + 1, ty + 1, image, white);
        } else {
          const std::string second = std::string("%077") + secondText;
          font->Draw(second.c_str(), ox + frameWidth / 2 - width2 / 2, ty, image, white);
        }
        break;
      default:
        font->Draw(grey.c_str(), tx, ty, image, white);
        break;
    }
  }
  image->SetKeyPixels(true);
}
