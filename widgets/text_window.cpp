/*
 * Composes a window image from a picture, shields and a stack of centred text sections. The
 * setters change just the sections or stored names; Rebuild then makes a new image sized to the
 * text and draws everything into it, so it has to run after changes for them to show. The window
 * adds itself to the desktop when made and leaves it when destroyed.
 */
#include "widgets/text_window.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/util.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"
#include "widgets/desktop.h"
#include "widgets/scroll_list.h"
#include "widgets/text_label.h"
#include "widgets/widget_services.h"

namespace {

struct SectionStyle {
  const char* font;
  int r, g, b;
};
// Sections 0 to 7; the others keep what the scroll list sets.
constexpr SectionStyle kSectionStyles[] = {{"gfx\\fonts\\garamond14.bmp", 246, 237, 153},
                                           {"gfx\\fonts\\garamond20bold.bmp", 255, 255, 255},
                                           {"gfx\\fonts\\garamond14.bmp", 246, 237, 153},
                                           {"gfx\\fonts\\garamond14bold.bmp", 255, 255, 255},
                                           {"gfx\\fonts\\garamond14.bmp", 246, 237, 153},
                                           {"gfx\\fonts\\garamond14bold.bmp", 255, 255, 255},
                                           {"gfx\\fonts\\garamond14.bmp", 246, 237, 153},
                                           {"gfx\\fonts\\garamond14.bmp", 246, 237, 153}};

// A picture of the file drawn once into the image.
void DrawPictureInto(const char* file, CSurface* image, int centreX, int y) {
  // The picture lives just for this call; its pixels stay in the image. A picture 100 wide centred
  // on 200 starts at x 150.
  CPicture picture(file);
  picture.SetTarget(image);
  picture.SetClipRect(0, 0, image->Width(), image->Height());
  picture.SetPosition(centreX - picture.GetWidth() / 2, y);
  picture.Draw(0);
}

}  // namespace

CTextWindow::CTextWindow(int owner) : owner_(owner), picture_(kDefaultPicture) {
  for (int i = 0; i < kSectionCount; ++i) {
    auto section = std::make_unique<CScrollList>(kSectionWidth, kSectionHeight, 0);
    section->centred = true;
    if (i < static_cast<int>(std::size(kSectionStyles))) {
      const SectionStyle& style = kSectionStyles[i];
      // A font that isn't found leaves the list's own font in place, while the colour is set
      // either way.
      if (CFont* font = FindFont(style.font)) section->font = font;
      section->defaultColour = CGraphics::MakeColour(style.r, style.g, style.b);
    }
    sections_[static_cast<std::size_t>(i)] = std::move(section);
  }
  if (g_Desktop != nullptr) g_Desktop->AddWindow(this);
}

CTextWindow::~CTextWindow() {
  if (g_Desktop != nullptr) g_Desktop->RemoveWindow(this);
}

int CTextWindow::SectionLineHeight(int i) const {
  const CFont* font = Section(i)->font;
  return font != nullptr ? font->GlyphHeight() : 0;
}

// Init comes before all drawing because the sections, picture and shields draw into the image it
// prepares. Each section is then placed below the text of the one before.
void CTextWindow::Rebuild() {
  int sum = kSectionsTop;
  for (int i = 2; i < kSectionCount; ++i) {
    const int lines = Section(i)->Count();
    if (lines > 0) sum += lines * SectionLineHeight(i) + kSectionGap;
  }
  // Rounds up to whole 16-pixel steps and adds three more: a total of 200 gives 13 + 3 steps, so
  // 256 pixels.
  const int height = ((GetExtraHeight() + sum + 15) / 16 + 3) * 16;
  Init(nullptr, kWidth, height, 16);
  for (auto& section : sections_) section->SetSurface(Image());
  if (picture_) DrawPictureInto(picture_->c_str(), Image(), Width() / 2, 16);
  DrawShields(owner_);
  int y = kSectionsTop;
  for (int i = 0; i < kSectionCount; ++i) {
    CScrollList& section = *Section(i);
    section.SetPosition((kWidth - section.GetWidth()) / 2, y);
    section.Draw(0);
    const int lines = section.Count();
    // An empty section takes no room, not even the gap.
    if (lines > 0) y += lines * SectionLineHeight(i) + kSectionGap;
  }
  textBottom_ = y;
}

void CTextWindow::SetSectionFont(int section, CFont* font, std::uint16_t colour) {
  if (section < 0 || section >= kSectionCount) return;
  Section(section)->font = font;
  Section(section)->defaultColour = colour;
}

void CTextWindow::ClearSection(int section) {
  if (section < 0 || section >= kSectionCount) return;
  CScrollList& lines = *Section(section);
  // The pointers are copied first because RemoveAll empties the list. Deleting after that means
  // the list never holds a destroyed item.
  std::vector<Drawable*> items;
  for (Drawable* item : lines) items.push_back(item);
  lines.RemoveAll();
  for (Drawable* item : items) delete item;
}

// Changes the shown text of labels and leaves their full text alone; items of other types are
// skipped.
void CTextWindow::UpperCaseSection(int section) {
  if (section < 0 || section >= kSectionCount) return;
  for (Drawable* item : *Section(section)) {
    auto* label = dynamic_cast<CTextLabel*>(item);
    if (label == nullptr) continue;
    std::string text = label->ShownText();
    ToFontUpper(text.data());
    label->SetShownText(text.c_str());
  }
}

// Hands the pieces between semicolons to the sections in order: "A;;B" gives "A" to section 0, an
// empty text to 1 and "B" to 2. Sections without a piece aren't touched, and text after the last
// allowed piece is ignored.
void CTextWindow::SetText(const char* text) {
  if (text == nullptr) return;
  std::string_view rest(text);
  for (int i = 0; i < kTextPieces; ++i) {
    const std::size_t end = rest.find(';');
    // Without a further semicolon end is the largest size value, so the minimum is the length
    // limit. The excess of a long piece is dropped, since the next one starts after the semicolon.
    std::string piece(rest.substr(0, std::min(end, kMaxPieceLength)));
    if (i == 3 || i == 5) ToFontUpper(piece.data());
    Section(i)->AddText(piece.c_str());
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

// Stores just the file name, which Rebuild loads; null means no picture.
void CTextWindow::SetPicture(const char* file) {
  if (file == nullptr) {
    picture_.reset();
  } else {
    picture_.emplace(file);
  }
}

// Null counts as an empty mode, and longer names are cut to the limit.
void CTextWindow::SetMode(const char* mode) {
  mode_ = std::string(mode != nullptr ? mode : "").substr(0, kMaxModeLength);
}

// Replaces both shield pictures on each call, even when there is no image to draw on. The corner
// shield is drawn twice, 12 pixels from either side: in an image 400 wide, a shield 40 wide goes
// to x 12 and x 348.
void CTextWindow::DrawShields(int countryId) {
  const std::string file = widget_services::ShieldFileName(countryId);
  CPalette* palette = GetPalette(kShieldPalette);
  smallShield_ = std::make_unique<CPicture>(file.c_str());
  smallShield_->SetFrame(0);
  smallShield_->SetPalette(palette);
  smallShield_->SetZoomShift(1);
  cornerShield_ = std::make_unique<CPicture>(file.c_str());
  cornerShield_->SetFrame(0);
  cornerShield_->SetPalette(palette);
  CSurface* image = Image();
  if (image == nullptr) return;
  cornerShield_->SetTarget(image);
  cornerShield_->SetClipRect(0, 0, image->Width(), image->Height());
  cornerShield_->SetPosition(12, 14);
  cornerShield_->Draw(0);
  cornerShield_->SetPosition(image->Width() - cornerShield_->GetWidth() - 12, 14);
  cornerShield_->Draw(0);
}
