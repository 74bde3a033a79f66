/*
 * Draws progress over a saved piece of the screen. Prepare copies the covered back-buffer rows, so
 * it must run once the background is there and before the first Draw. Each Draw puts those rows
 * back first, so that captions and bar lengths from earlier calls do not pile up, and then paints
 * the bar, picture and caption. Callers set percent and the caption in between.
 */
#include "widgets/loading_bar.h"

#include <algorithm>
#include <cstring>

#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "media/rect.h"
#include "widgets/gradient_bar.h"

CLoadingBar::CLoadingBar() : CElement("LoadingBar") {}

CLoadingBar::~CLoadingBar() = default;

void CLoadingBar::Prepare() {
  strip_.clear();
  stripRows_ = 0;
  stripRowBytes_ = 0;
  if (g_BackBuffer != nullptr && g_BackBuffer->Pixels() != nullptr) {
    // Rows the back buffer does not have are not kept (a smaller screen).
    stripRows_ = std::clamp(g_BackBuffer->Height() - kTop, 0, kRows);
    stripRowBytes_ = g_BackBuffer->Width() * 2;
    strip_.resize(static_cast<std::size_t>(stripRows_) * stripRowBytes_);
    for (int i = 0; i < stripRows_; ++i) {
      std::memcpy(strip_.data() + static_cast<std::size_t>(i) * stripRowBytes_,
                  g_BackBuffer->Row(kTop + i), static_cast<std::size_t>(stripRowBytes_));
    }
  }
  // A new bar on each Prepare takes the current g_BackBuffer as its target.
  bar_ = std::make_unique<CGradientBar>(100, 400, 26, 101, 0);
  bar_->x = 200;
  bar_->y = 528;
  bar_->height = 25;
  bar_->frame = false;
  bar_->numberShown = false;
  picture_ = std::make_unique<CPicture>(kFrameFile);
  picture_->SetPosition(160, kTop);
}

void CLoadingBar::SetCaption(const char* text) {
  if (text == nullptr) {
    caption_.reset();
  } else {
    caption_.emplace(text);
  }
}

int CLoadingBar::Draw(int /*parameter*/) {
  if (g_BackBuffer == nullptr) return 0;
  // The saved rows fit only a buffer of the same width. Before Prepare the row size is 0, so
  // nothing is copied.
  if (g_BackBuffer->Width() * 2 == stripRowBytes_) {
    for (int i = 0; i < stripRows_; ++i) {
      std::memcpy(g_BackBuffer->Row(kTop + i),
                  strip_.data() + static_cast<std::size_t>(i) * stripRowBytes_,
                  static_cast<std::size_t>(stripRowBytes_));
    }
  }
  if (bar_ != nullptr) {
    bar_->fill = std::clamp(percent, 0, 100);
    // The number is not shown here, but the bar paints its fill only while it is above 0, so a
    // percent of 0 leaves the bar empty.
    bar_->number = percent;
    bar_->Draw(0);
  }
  if (picture_ != nullptr) picture_->Draw(0);
  if (captionShown && caption_) {
    if (CFont* font = FindFont(kCaptionFont)) {
      font->DrawCentredShadow(caption_->c_str(), kCaptionX, kCaptionY, g_BackBuffer,
                              CGraphics::MakeColour(246, 237, 153));
    }
  }
  const CRect strip{0, kTop, CGraphics::GetScreenWidth(), kTop + kRows};
  CGraphics::PresentRect(strip);
  CGraphics::PresentRect(strip);
  return 0;
}
