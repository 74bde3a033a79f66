#include "media/progress_bar.h"

#include <algorithm>
#include <utility>

#include "core/error.h"
#include "media/image.h"
#include "media/palette.h"

CPalette* g_StatusPalette = nullptr;
std::array<int, kStatusColourCount> g_StatusColours{};

namespace {

constexpr const char* kBarImage = "gfx\\interface\\statusbar.bmp";
constexpr const char* kLampImage = "gfx\\interface\\onoff.bmp";
constexpr std::uint8_t kEmptyIndex = 255;

CCountryColour DefaultCountryColour(int /*countryId*/) { return {255, 192, 96}; }

CountryColourFunction g_CountryColour = nullptr;

}  // namespace

void SetCountryColourFunction(CountryColourFunction function) { g_CountryColour = function; }

void InitStatusColors() {
  if (g_StatusPalette == nullptr) return;
  const CountryColourFunction colourOf = g_CountryColour ? g_CountryColour : DefaultCountryColour;
  for (int country = 0; country < kStatusColourCount; ++country) {
    const CCountryColour c = colourOf(country);
    g_StatusColours[country] = g_StatusPalette->FindNearest(c.r, c.g, c.b);
  }
}

// Progress bars.

namespace {

// The bar fills rows 2 to 4 from x = 2 to width - 3 of an 8-bit picture.
bool HoldsABar(const CCachedImage* image) {
  return image != nullptr && image->BitsPerPixel() == 8 && image->Pixels() != nullptr &&
         image->Width() >= 5 && image->Height() >= 5;
}

// A picture that cannot hold the bar is reported once, not for every bar made of it; a
// missing file has been reported by the file already.
void ReportUnusableBar(const CCachedImage* image) {
  static std::pair<int, int> reported{-1, -1};
  if (image == nullptr || image->Width() <= 0 || HoldsABar(image)) return;
  const std::pair<int, int> size{image->Width(), image->Height()};
  if (size == reported) return;
  reported = size;
  CriticalError("%s : a picture of %d x %d pixels cannot hold a bar", kBarImage, size.first,
                size.second);
}

// The cached bar picture stays in the image cache once a bar was made of it, so the bars
// made after it (every unit and garrison of a saved game) copy its pixels without reading
// the file. Until the cache is cleared, which deletes it.
struct KeptBarImage {
  CCachedImage* image = nullptr;
  int generation = -1;
};
KeptBarImage g_KeptBarImage;

void KeepBarImage(CCachedImage* image) {
  if (g_KeptBarImage.image != nullptr && g_KeptBarImage.generation == g_ImageCache.Generation())
    return;
  image->AddRef();
  g_KeptBarImage = {image, g_ImageCache.Generation()};
}

}  // namespace

CProgressBar::CProgressBar() : CSprite(kBarImage) {
  // A missing picture is not read (and reported) a second time for the copy.
  if (image_ != nullptr && image_->Width() > 0) {
    KeepBarImage(image_);
    MakeOwnCopyFromCache();
  }
  SetPalette(g_StatusPalette);
  ReportUnusableBar(image_);
}

void CProgressBar::SetPercent(int percent, int index) {
  CCachedImage* image = image_;
  if (!HoldsABar(image)) return;
  const int width = image->Width();
  percent = std::clamp(percent, 0, 100);
  const int filled = std::max(percent * (width - 4) / 100, 2);
  for (int row = 2; row <= 4; ++row) {
    std::uint8_t* pixels = image->Row(row);
    for (int x = 2; x < width; ++x) {
      if (x < 2 + filled) {
        pixels[x] = static_cast<std::uint8_t>(index);
      } else if (x <= width - 3) {
        pixels[x] = kEmptyIndex;
      }
    }
  }
}

void CProgressBar::SetPercentColour(int percent, int countryId) {
  if (countryId < 0 || countryId >= kStatusColourCount) return;
  SetPercent(percent, g_StatusColours[countryId]);
}

// Lamp rows.

COnOffRow::COnOffRow(int width, int lamps)
    : width_(width), lamps_(lamps), picture_(std::make_unique<CPicture>(kLampImage)) {
  picture_->SetFrameCount(2);
}

COnOffRow::~COnOffRow() = default;

void COnOffRow::Draw(CImageBase* target) {
  picture_->SetTarget(target);
  if (lamps_ < 1) return;
  const int lampWidth = picture_->FrameWidth();
  // The first lamp starts at x and the last one ends at x + width; a single lamp is at x.
  const float step = lamps_ == 1 ? 0.0f
                                 : static_cast<float>(lampWidth) +
                                       static_cast<float>(width_ - lamps_ * lampWidth) /
                                           static_cast<float>(lamps_ - 1);
  for (int i = 0; i < lamps_; ++i) {
    picture_->SetFrame(i < lit ? 1 : 0);
    picture_->SetPosition(static_cast<int>(static_cast<float>(x) + static_cast<float>(i) * step),
                          y);
    picture_->Draw(0);
  }
}
