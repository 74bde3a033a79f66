// The converted copy of a palette image: every draw through it must equal the plain
// 8-to-16-bit blit, while a scroll converts only what came into view.
#include "media/converted_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "media/image.h"
#include "media/palette.h"
#include "tests/media/graphics_test_support.h"

namespace {

using graphics_test::PixelAt;

constexpr int kTargetW = 80, kTargetH = 60;
// The window drawn: the target's area inside a margin, as the map viewport lies in the
// back buffer.
constexpr CRect kClip{8, 4, 72, 52};

class ConvertedCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_PixelFormat = 0;
    g_ColourKey = 0x07E0;
    for (int i = 0; i < 256; ++i)
      palette_.SetColour(i, static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(i),
                         static_cast<std::uint8_t>(255 - i));
    palette_.BuildTables();
    image_ = MakeImage(600, 400, 7);
  }

  // Plain indices (2 to 255) from a seed.
  std::unique_ptr<CSurface> MakeImage(int w, int h, std::uint32_t seed) {
    auto image = std::make_unique<CSurface>(w, h, 8, kStorageMemory);
    image->SetPalette(&palette_);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245u + 12345u;
        image->Row(y)[x] = static_cast<std::uint8_t>(2 + (seed >> 16) % 254);
      }
    return image;
  }

  // A target whose pixels all differ, so that halving and untouched pixels show.
  static std::unique_ptr<CSurface> Target() {
    auto target = std::make_unique<CSurface>(kTargetW, kTargetH, 16, kStorageMemory);
    for (int y = 0; y < kTargetH; ++y)
      for (int x = 0; x < kTargetW; ++x) {
        const auto p = static_cast<std::uint16_t>(x * 613 + y * 29);
        std::memcpy(target->Row(y) + 2 * x, &p, 2);
      }
    return target;
  }

  // Draws the source of the image at (x, y) within the clip through the copy and plainly,
  // and expects the same pixels.
  void DrawBoth(CImageBase& image, int x, int y, const CRect& source, const char* what) {
    auto through = Target();
    auto plain = Target();
    CRect clip = kClip;
    image.BlitRectTo(x, y, source, &clip, through.get(), nullptr, &copy_);
    clip = kClip;
    image.BlitRectTo(x, y, source, &clip, plain.get(), nullptr);
    for (int j = 0; j < kTargetH; ++j)
      for (int i = 0; i < kTargetW; ++i)
        ASSERT_EQ(PixelAt(*through, i, j), PixelAt(*plain, i, j))
            << what << " at " << x << "," << y << " zoom " << image.ZoomShift() << ", pixel "
            << i << "," << j;
  }
  // The whole image with its world origin at (-worldX, -worldY), as the map is drawn.
  void DrawBoth(CImageBase& image, int worldX, int worldY, const char* what) {
    const int z = image.ZoomShift();
    DrawBoth(image, kClip.left - (worldX >> z), kClip.top - (worldY >> z),
             CRect{0, 0, image.Width(), image.Height()}, what);
  }

  // The pixels converted by one draw.
  template <typename... Where>
  std::int64_t Converted(CImageBase& image, Where... where) {
    const std::int64_t before = copy_.ConvertedPixels();
    DrawBoth(image, where...);
    return copy_.ConvertedPixels() - before;
  }

  CPalette palette_;
  std::unique_ptr<CSurface> image_;
  CConvertedCopy copy_;
};

TEST_F(ConvertedCopyTest, ScrollsConvertOnlyWhatComesIntoView) {
  const int w = kClip.Width(), h = kClip.Height();
  for (int zoom : {0, 1}) {
    image_->SetZoomShift(zoom);
    const int s = 1 << zoom;  // world pixels per drawn pixel
    EXPECT_EQ(Converted(*image_, 40 * s, 30 * s, "first"), w * h);
    EXPECT_EQ(Converted(*image_, 40 * s, 30 * s, "again"), 0);
    struct Step {
      int dx, dy;  // in drawn pixels
    };
    // Each way, both together, across the copy's own wrap many times, and a jump.
    const Step steps[] = {{8, 0}, {8, 0},  {-2, 0}, {0, 6},    {0, -10}, {6, 4},
                          {-6, -4}, {30, -20}, {62, 47}, {-62, -47}, {100, 90}};
    int x = 40, y = 30;
    for (int round = 0; round < 3; ++round) {
      for (const Step& step : steps) {
        x += step.dx;
        y += step.dy;
        const int ax = std::abs(step.dx), ay = std::abs(step.dy);
        const std::int64_t expected =
            ax >= w || ay >= h ? w * h : static_cast<std::int64_t>(ay) * w + ax * (h - ay);
        ASSERT_EQ(Converted(*image_, x * s, y * s, "scroll"), expected)
            << "step " << step.dx << "," << step.dy << " zoom " << zoom;
      }
      // Back home for the next round.
      for (const Step& step : steps) {
        x -= step.dx;
        y -= step.dy;
        DrawBoth(*image_, x * s, y * s, "back");
      }
    }
  }
}

TEST_F(ConvertedCopyTest, ColoursZoomAndImageChangesConvertEverything) {
  const std::int64_t all = kClip.Width() * kClip.Height();
  image_->SetZoomShift(0);
  EXPECT_EQ(Converted(*image_, 10, 10, "first"), all);
  // A colour changed in the palette itself.
  palette_.SetColour(100, 1, 2, 3);
  palette_.BuildTables();
  EXPECT_EQ(Converted(*image_, 10, 10, "new colour"), all);
  // Another table of the same palette.
  image_->SetPaletteVariant(CPalette::kBright);
  EXPECT_EQ(Converted(*image_, 10, 10, "bright"), all);
  image_->SetPaletteVariant(CPalette::kNormal);
  EXPECT_EQ(Converted(*image_, 10, 10, "normal"), all);
  // Zoom 2 from a source corner off its grid: the sampled pixels start half a step in.
  image_->SetZoomShift(2);
  const auto at = [](int left, int top) { return CRect{left, top, left + 256, top + 192}; };
  EXPECT_EQ(Converted(*image_, kClip.left, kClip.top, at(6, 2), "zoom 2"), all);
  EXPECT_EQ(Converted(*image_, kClip.left, kClip.top, at(6 + 32, 2), "zoom 2 scroll"),
            8 * kClip.Height());
  EXPECT_EQ(Converted(*image_, kClip.left, kClip.top, at(4, 2), "zoom 2 other phase"), all);
  // Another image of the same size in its place, and one loaded where the first lay.
  image_->SetZoomShift(0);
  auto other = MakeImage(600, 400, 8);
  EXPECT_EQ(Converted(*other, 10, 10, "other image"), all);
  image_.reset();
  image_ = MakeImage(600, 400, 9);
  EXPECT_EQ(Converted(*image_, 10, 10, "new image"), all);
  // Forgotten: everything again.
  copy_.Forget();
  EXPECT_EQ(Converted(*image_, 10, 10, "forgotten"), all);
}

TEST_F(ConvertedCopyTest, TransparentAndHalvingIndicesDrawTheOrdinaryWay) {
  // A patch of index 0 and 1 at the image's right.
  for (int y = 100; y < 120; ++y)
    for (int x = 200; x < 220; ++x) image_->Row(y)[x] = static_cast<std::uint8_t>((x + y) & 1);
  image_->Row(30)[150] = 1;  // one alone
  for (int zoom : {0, 1}) {
    image_->SetZoomShift(zoom);
    copy_.Forget();
    const int s = 1 << zoom;
    EXPECT_EQ(Converted(*image_, 0, 0, "clear of the patch"), kClip.Width() * kClip.Height());
    // Scrolling onto the lone pixel and the patch, then away again: the copy stops serving
    // and the blit draws every frame, rightly.
    for (int x = 0; x <= 200 / s; x += 8) DrawBoth(*image_, x * s, (x / 2) * s, "onto");
    const std::int64_t refused = copy_.ConvertedPixels();
    for (int x = 200 / s; x >= 0; x -= 8) DrawBoth(*image_, x * s, (x / 2) * s, "away");
    EXPECT_EQ(copy_.ConvertedPixels(), refused);
  }
}

TEST_F(ConvertedCopyTest, RowsPastTheTargetsEdgesAreLeftToTheBlit) {
  image_->SetZoomShift(0);
  auto through = Target();
  auto plain = Target();
  // A clip wider than the target: the rows run past its right and bottom edges and wrap.
  for (CImageBase* target : {static_cast<CImageBase*>(through.get()),
                             static_cast<CImageBase*>(plain.get())}) {
    CRect clip{0, 0, 200, 200};
    image_->BlitRectTo(40, 30, CRect{0, 0, 100, 90}, &clip, target, nullptr,
                       target == through.get() ? &copy_ : nullptr);
  }
  EXPECT_EQ(copy_.ConvertedPixels(), 0);
  for (int y = 0; y < kTargetH; ++y)
    for (int x = 0; x < kTargetW; ++x)
      ASSERT_EQ(PixelAt(*through, x, y), PixelAt(*plain, x, y)) << x << "," << y;
}

}  // namespace
