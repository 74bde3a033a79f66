/*
 * Checks how images in memory are drawn onto each other, without a display or graphics system. A
 * test typically builds a source with Image8, draws it onto a Target of one flat colour, then
 * looks at single pixels or at the box of changed ones. Palette images are converted through
 * tables that depend on g_PixelFormat, so the tables must be rebuilt whenever a test switches the
 * format. The cases cover zoom, clipping, wrapping at the target's edges, cover rectangles and the
 * transparent and shadow values.
 */
#include "media/image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "media/palette.h"
#include "tests/media/graphics_test_support.h"

namespace {

using graphics_test::PixelAt;

// Changed recognises drawn pixels by their difference from this value, so a source colour equal to
// it would go unnoticed.
constexpr std::uint16_t kBackground = 0x1234;

// Images in memory with a test palette, in 565 unless a test switches.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both are globals that other tests change, so they are set afresh for each test. 0x07E0 is
    // pure green in 565.
    g_PixelFormat = 0;
    g_ColourKey = 0x07E0;
    // The three channels run differently so that a swapped channel or a wrong index shows. Blue
    // wraps at 256: entry 200 is (200, 55, 120), as 1400 - 5 * 256 = 120.
    for (int i = 0; i < 256; ++i)
      palette_.SetColour(i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                         static_cast<std::uint8_t>(i * 7));
    // Comes last because the tables are made from the colours and the current pixel format.
    palette_.BuildTables();
  }

  std::uint16_t Colour(int index, int variant = 0) const {
    // Expected colours come from the same palette tables that drawing uses. The tests thus check
    // which index and table are chosen, not the colour conversion.
    return static_cast<std::uint16_t>(palette_.Table(variant)[index]);
  }

  // An 8-bit image whose pixel (x, y) is index(x, y).
  std::unique_ptr<CSurface> Image8(int w, int h, const std::function<int(int, int)>& index) {
    auto image = std::make_unique<CSurface>(w, h, 8, kStorageMemory);
    // The palette belongs to the fixture, which outlives the images made inside a test.
    image->SetPalette(&palette_);
    // index is called row by row from left to right. The pseudo-random images below depend on this
    // order.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image->Row(y)[x] = static_cast<std::uint8_t>(index(x, y));
    return image;
  }
  static std::unique_ptr<CSurface> Target(int w, int h, std::uint16_t fill = kBackground) {
    auto target = std::make_unique<CSurface>(w, h, 16, kStorageMemory);
    target->Fill(fill);
    return target;
  }
  // The columns and rows of the target that differ from the background.
  static CRect Changed(const CImageBase& target) {
    // Half-open box, started inside out: an untouched 16 x 16 target gives {16, 16, -1, -1}. The
    // box may contain unchanged pixels, such as transparent ones.
    CRect r{target.Width(), target.Height(), -1, -1};
    for (int y = 0; y < target.Height(); ++y)
      for (int x = 0; x < target.Width(); ++x)
        if (PixelAt(target, x, y) != kBackground) {
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
        }
    return r;
  }

  CPalette palette_;
};

TEST_F(ImageTest, PlainImagesAreDrawnAtEvenX) {
  auto image = Image8(4, 2, [](int, int) { return 5; });
  // Palette drawing rounds x down to an even column, so 5 becomes 4, while y is used as it is.
  auto target = Target(16, 4);
  EXPECT_TRUE(image->BlitTo(5, 1, target.get()));
  EXPECT_EQ(Changed(*target), (CRect{4, 1, 8, 3}));
  EXPECT_EQ(PixelAt(*target, 4, 1), Colour(5));
}

TEST_F(ImageTest, PaletteBlitRoundsItsSizes) {
  struct Case {
    int w, h, zoom;
    CRect changed;  // empty (right -1) when nothing is drawn
  };
  // Width is rounded down to a multiple of 2 << zoom and then shifted right by zoom; height is
  // only shifted, but must be at least 2 << zoom. For 10 x 10 at zoom 1 the width goes 10, 8, 4
  // and the height 10, 5.
  const Case cases[] = {
      {4, 1, 0, {16, 16, -1, -1}},   // one row: never drawn
      {7, 3, 0, {0, 0, 6, 3}},       // odd width: 6 columns
      {10, 10, 1, {0, 0, 4, 5}},     // width to 8, then halved; height halved
      {3, 10, 1, {16, 16, -1, -1}},  // width below 4 at zoom 1
      {16, 3, 1, {16, 16, -1, -1}},  // height below 4 at zoom 1
      {16, 16, 2, {0, 0, 4, 4}},
  };
  for (const Case& c : cases) {
    // Indices start at 2 because 0 and 1 do not draw a colour. In the 16 x 16 case the last two
    // pixels overflow a byte to 0 and 1, but zoom 2 reads only columns and rows 0, 4, 8 and 12.
    auto image = Image8(c.w, c.h, [](int x, int y) { return 2 + x + 16 * y; });
    image->SetZoomShift(c.zoom);
    auto target = Target(16, 16);
    image->BlitTo(0, 0, target.get());
    EXPECT_EQ(Changed(*target), c.changed) << c.w << "x" << c.h << " zoom " << c.zoom;
  }
}

TEST_F(ImageTest, ZoomTakesEverySecondPixel) {
  auto image = Image8(10, 10, [](int x, int y) { return 2 + x + 10 * y; });
  image->SetZoomShift(1);
  auto target = Target(8, 8);
  image->BlitTo(0, 0, target.get());
  // Target pixel (i, j) takes source pixel (2i, 2j), so (3, 4) shows index 2 + 6 + 80 = 88. Source
  // columns 8 and 9 are lost to the rounding of the width.
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(*target, i, j), Colour(2 + 2 * i + 20 * j));
}

TEST_F(ImageTest, TransparentAndShadowIndices) {
  for (int format : {0, 1}) {
    g_PixelFormat = format;
    // The tables still hold colours of the previous format until they are rebuilt.
    palette_.BuildTables();
    auto image = Image8(4, 2, [](int x, int) { return x == 0 ? 0 : (x == 1 ? 1 : 7); });
    auto target = Target(4, 2, 0x7BDE);
    image->BlitTo(0, 0, target.get());
    EXPECT_EQ(PixelAt(*target, 0, 0), 0x7BDE);
    // Index 1 darkens the target by halving each channel. The shift moves the lowest bit of one
    // channel into the top of the next, and the mask removes it: 0x7BDE >> 1 is 0x3DEF, which
    // becomes 0x39EF in 565 and stays 0x3DEF in 555.
    EXPECT_EQ(PixelAt(*target, 1, 0),
              format == 0 ? (0x7BDE >> 1) & 0x7BEF : (0x7BDE >> 1) & 0x3DEF);
    EXPECT_EQ(PixelAt(*target, 2, 1), Colour(7));
  }
}

// The row loop takes eight pixels at a time; every mixture of plain, transparent and
// halving indices, at every zoom and with rows that fit or wrap, must come out as the
// pixel-by-pixel rule gives it.
TEST_F(ImageTest, PaletteBlitMatchesThePixelByPixelRule) {
  struct Mix {
    const char* what;
    int specialEvery;  // one pixel in that many is index 0 or 1 (0: none)
    int zeroRun;       // rows whose first so many pixels are 0
  };
  // Plain has only colours; sparse and dense put special indices at scattered places within groups
  // of eight; runs gives stretches of index 0 long enough to fill whole groups.
  const Mix mixes[] = {{"plain", 0, 0}, {"sparse", 37, 0}, {"dense", 3, 0}, {"runs", 0, 24}};
  // The halving mask for 565, the format SetUp chose.
  const std::uint16_t half = 0x7BEF;
  for (const Mix& mix : mixes) {
    // A fixed seed repeats the same image on every run, so a failure can be reproduced.
    std::uint32_t seed = 99;
    auto image = Image8(70, 41, [&](int x, int y) {
      // Advanced for every pixel before the early returns, so a position gets the same random
      // value in each mix. Unsigned overflow simply wraps.
      seed = seed * 1103515245u + 12345u;
      const int v = static_cast<int>((seed >> 16) & 0xFF);
      if (mix.zeroRun && x < mix.zeroRun && y % 2 == 0) return 0;
      if (mix.specialEvery && v % mix.specialEvery == 0) return v & 1;
      // Moves 0 and 1 up to 2 and 3, so special indices appear only where the mix asks for them.
      return v < 2 ? v + 2 : v;
    });
    for (int zoom = 0; zoom <= 4; ++zoom) {
      // All even, so rounding of x plays no part. At zoom 1 the source gives 34 columns: from 10
      // they fit into 64, from 36 they reach 70 and wrap.
      for (int x : {0, 2, 10, 36}) {  // 36: the rows reach past the right edge at zoom 0
        image->SetZoomShift(zoom);
        auto target = Target(64, 48);
        for (int y = 0; y < 48; ++y)
          for (int i = 0; i < 64; ++i) {
            // The background varies because halving depends on what is already there; on a flat
            // one, a pixel read from the wrong place could pass.
            const auto p = static_cast<std::uint16_t>(y * 977 + i * 131);
            std::memcpy(target->Row(y) + 2 * i, &p, 2);
          }
        auto expected = Target(64, 48);
        for (int y = 0; y < 48; ++y) std::memcpy(expected->Row(y), target->Row(y), 128);
        const CRect source{2, 1, 70, 41};
        // Larger than the target, so the clip cuts nothing and the rows are free to wrap.
        CRect clip{0, 0, 200, 200};
        image->BlitRectTo(x, 3, source, &clip, target.get(), nullptr);
        // The rule: whole pairs of zoomed pixels, wrapping at the target's edges.
        const int unit = 2 << zoom;
        const int w = ((source.Width()) & ~(unit - 1)) >> zoom;
        const int h = source.Height() >= unit ? source.Height() >> zoom : 0;
        // The order of the loops matters. At zoom 0 the 68 columns wrap around a 64-pixel row, so
        // four target pixels are drawn twice and a shadow then halves the colour just written.
        for (int j = 0; j < h && w > 0; ++j)
          for (int i = 0; i < w; ++i) {
            const std::uint8_t v = image->Row(source.top + (j << zoom))[source.left + (i << zoom)];
            std::uint8_t* at = expected->Row((3 + j) % 48) + 2 * ((x + i) % 64);
            std::uint16_t p;
            std::memcpy(&p, at, 2);
            if (v > 1) p = Colour(v);
            if (v == 1) p = static_cast<std::uint16_t>((p >> 1) & half);
            std::memcpy(at, &p, 2);
          }
        // Compares the entire target, so stray writes outside the drawn area are found as well.
        // ASSERT stops at the first difference instead of listing thousands.
        for (int y = 0; y < 48; ++y)
          for (int i = 0; i < 64; ++i)
            ASSERT_EQ(PixelAt(*target, i, y), PixelAt(*expected, i, y))
                << mix.what << " zoom " << zoom << " x " << x << " at " << i << "," << y;
      }
    }
  }
}

TEST_F(ImageTest, PaletteVariantSelectsTheTable) {
  for (int variant : {0, 1, 2}) {
    auto image = Image8(2, 2, [](int, int) { return 200; });
    image->SetPaletteVariant(variant);
    auto target = Target(2, 2);
    image->BlitTo(0, 0, target.get());
    // The same index must give the colour of the chosen table, not that of table 0.
    EXPECT_EQ(PixelAt(*target, 1, 1), Colour(200, variant));
  }
}

TEST_F(ImageTest, PaletteBlitWrapsPastTheRightAndBottomEdges) {
  auto image = Image8(4, 4, [](int x, int y) { return 2 + x + 4 * y; });
  auto target = Target(6, 6);
  // With a clip inside the target nothing would wrap. The blit does not cut this clip to the
  // target's size.
  CRect clip{0, 0, 100, 100};  // wider than the target
  EXPECT_TRUE(image->BlitRectTo(4, 4, CRect{0, 0, 4, 4}, &clip, target.get(), nullptr));
  // Columns 4, 5 then 0, 1 of the same row; rows 4, 5 then 0, 1.
  EXPECT_EQ(PixelAt(*target, 4, 4), Colour(2));
  EXPECT_EQ(PixelAt(*target, 5, 4), Colour(3));
  EXPECT_EQ(PixelAt(*target, 0, 4), Colour(4));
  EXPECT_EQ(PixelAt(*target, 1, 4), Colour(5));
  // Source row 2 lands on target row 0, so its first pixel has index 2 + 8 = 10. The last source
  // pixel, index 17, ends at (1, 1).
  EXPECT_EQ(PixelAt(*target, 4, 0), Colour(2 + 8));
  EXPECT_EQ(PixelAt(*target, 1, 1), Colour(5 + 12));
  EXPECT_EQ(PixelAt(*target, 2, 2), kBackground);
}

TEST_F(ImageTest, ClipRectangleIsRoundedToEvenInPlace) {
  auto image = Image8(8, 4, [](int, int) { return 9; });
  auto target = Target(16, 8);
  // Both odd edges are rounded down, 3 to 2 and 7 to 6. The caller's rectangle itself is changed,
  // so one that is used again must be copied first.
  CRect clip{3, 0, 7, 8};
  EXPECT_TRUE(image->BlitRectTo(0, 0, CRect{0, 0, 8, 4}, &clip, target.get(), nullptr));
  EXPECT_EQ(clip, (CRect{2, 0, 6, 8}));
  EXPECT_EQ(Changed(*target), (CRect{2, 0, 6, 4}));
}

TEST_F(ImageTest, ClipToRectCutsTheSourceWithZoom) {
  struct Case {
    int x, y, zoom;
    CRect source, clip;
    bool result;
    int outX, outY;
    CRect outSource;
  };
  // Cuts on screen count 1 << zoom source pixels each. In the third case x = -2 moves the source
  // left edge by 4 and y = -1 moves the top by 2. The remaining 16 source columns would draw 8,
  // the clip allows 6, and the 2 extra take 4 off the right edge, leaving 16.
  const Case cases[] = {
      {-3, 2, 0, {0, 0, 10, 10}, {0, 0, 20, 20}, true, 0, 2, {3, 0, 10, 10}},
      {15, 15, 0, {0, 0, 10, 10}, {0, 0, 20, 20}, true, 15, 15, {0, 0, 5, 5}},
      {-2, -1, 1, {0, 0, 20, 20}, {0, 0, 6, 100}, true, 0, 0, {4, 2, 16, 20}},
      {30, 0, 0, {0, 0, 10, 10}, {0, 0, 20, 20}, false, 30, 0, {0, 0, -10, 10}},
  };
  for (const Case& c : cases) {
    auto image = Image8(4, 4, [](int, int) { return 2; });
    image->SetZoomShift(c.zoom);
    // Position and source are changed by the call, so the table's values are copied first.
    int x = c.x, y = c.y;
    CRect source = c.source;
    // False means nothing is left to draw. The source has been altered even then: at x = 30 its
    // right edge becomes -10, so it must not be used.
    EXPECT_EQ(image->ClipToRect(x, y, source, c.clip), c.result);
    EXPECT_EQ(x, c.outX);
    EXPECT_EQ(y, c.outY);
    EXPECT_EQ(source, c.outSource);
  }
}

TEST_F(ImageTest, CoverRectangle) {
  auto image = Image8(4, 4, [](int, int) { return 9; });
  auto target = Target(16, 16);
  const CRect whole{0, 0, 10, 10};
  // The drawn area {2, 2, 6, 6} lies completely under the cover, so drawing is skipped and the
  // result is false.
  EXPECT_FALSE(image->BlitRectTo(2, 2, CRect{0, 0, 4, 4}, nullptr, target.get(), &whole));
  EXPECT_EQ(Changed(*target).right, -1);
  const CRect part{0, 0, 4, 4};
  // A cover that hides only a part has no effect: the image is drawn whole, including the hidden
  // pixels.
  EXPECT_TRUE(image->BlitRectTo(2, 2, CRect{0, 0, 4, 4}, nullptr, target.get(), &part));
  EXPECT_EQ(Changed(*target), (CRect{2, 2, 6, 6}));
}

TEST_F(ImageTest, EightToEightCopiesAllButIndexZero) {
  // Between two 8-bit images the indices are copied as they are, without going through the
  // palette. Index 0 still leaves the target alone.
  auto image = Image8(4, 2, [](int x, int) { return x == 1 ? 0 : 40 + x; });
  CSurface target(6, 3, 8, kStorageMemory);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) target.Row(y)[x] = 99;
  image->BlitTo(2, 1, &target);
  EXPECT_EQ(target.Row(1)[2], 40);
  EXPECT_EQ(target.Row(1)[3], 99);
  EXPECT_EQ(target.Row(2)[5], 43);
  EXPECT_EQ(target.Row(0)[2], 99);
}

TEST_F(ImageTest, SixteenBitKeyPixels) {
  graphics_test::FixtureFolder folder;
  // Column 1 holds the 565 colour key and the others distinct values, such as 0x0303 in column 2.
  // Loading must keep these 16-bit words unchanged.
  const auto pixel = [](int x, int) { return x == 1 ? 0x07E0u : 0x0101u * (x + 1); };
  const std::string path = folder.Write("key.bmp", graphics_test::BuildBmp(16, 4, 2, false, pixel));

  // Without key pixels (a sized image) the green is copied too.
  CSurface plain(4, 2, 16, kStorageMemory);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<std::uint16_t*>(plain.Row(y))[x] = static_cast<std::uint16_t>(pixel(x, y));
  // An image created by size has key drawing switched off, and writing the key colour through Row
  // does not switch it on.
  EXPECT_FALSE(plain.KeyPixels());
  auto target = Target(4, 2);
  plain.BlitTo(0, 0, target.get());
  EXPECT_EQ(PixelAt(*target, 1, 0), 0x07E0);

  // A loaded image with key pixels skips them.
  CSurface keyed(path.c_str(), kStorageMemory, false);
  ASSERT_EQ(keyed.Width(), 4);
  // Here loading has switched it on, for a file that contains the key colour.
  EXPECT_TRUE(keyed.KeyPixels());
  target = Target(4, 2);
  keyed.BlitTo(0, 0, target.get());
  EXPECT_EQ(PixelAt(*target, 1, 0), kBackground);
  EXPECT_EQ(PixelAt(*target, 2, 1), 0x0303);

  // At zoom 1 the key is skipped even without key pixels; every second pixel is taken.
  CSurface wide(8, 4, 16, kStorageMemory);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      reinterpret_cast<std::uint16_t*>(wide.Row(y))[x] =
          x == 2 ? 0x07E0 : static_cast<std::uint16_t>(100 * y + x);
  wide.SetZoomShift(1);
  target = Target(8, 8);
  wide.BlitTo(0, 0, target.get());
  // The box spans all four columns although column 1 is transparent, because its neighbours are
  // drawn.
  EXPECT_EQ(Changed(*target), (CRect{0, 0, 4, 2}));
  EXPECT_EQ(PixelAt(*target, 0, 1), 200);
  EXPECT_EQ(PixelAt(*target, 1, 1), kBackground);
  // Comes from source pixel (6, 2), which holds 100 * 2 + 6.
  EXPECT_EQ(PixelAt(*target, 3, 1), 206);
}

TEST_F(ImageTest, SixteenBitBlitIsCutAtTheTargetEdges) {
  CSurface image(6, 6, 16, kStorageMemory);
  image.Fill(0x4444);
  auto target = Target(8, 8);
  // Reaches beyond the target on all sides, so the cut comes from the target's own edges. Unlike
  // palette images, 16-bit ones do not wrap: columns -2 to 3 leave 0 to 3, and rows 4 to 9 leave 4
  // to 7.
  CRect clip{-10, -10, 40, 40};
  image.BlitRectTo(-2, 4, CRect{0, 0, 6, 6}, &clip, target.get(), nullptr);
  EXPECT_EQ(Changed(*target), (CRect{0, 4, 4, 8}));
}

TEST_F(ImageTest, TransparencyKeysClearAndFill) {
  auto image = Image8(4, 1, [](int x, int) { return x; });
  EXPECT_TRUE(image->IsTransparentAt(0, 0));
  // In an 8-bit image the shadow index 1 counts as transparent too, not just index 0.
  EXPECT_TRUE(image->IsTransparentAt(1, 0));
  EXPECT_FALSE(image->IsTransparentAt(2, 0));
  image->Clear();
  EXPECT_TRUE(image->IsTransparentAt(3, 0));

  CSurface image16(3, 2, 16, kStorageMemory);
  image16.Fill(0x1111);
  EXPECT_FALSE(image16.IsTransparentAt(2, 1));
  EXPECT_FALSE(image16.HasKeyPixels());
  // Clearing a 16-bit image fills it with the colour key, so it becomes transparent and not black.
  image16.Clear();
  EXPECT_TRUE(image16.IsTransparentAt(2, 1));
  EXPECT_TRUE(image16.HasKeyPixels());

  // Row padding counts: a 3-pixel row has one padding word.
  CSurface padded(3, 1, 16, kStorageMemory);
  padded.Fill(0x1111);
  // Three pixels take 6 bytes, padded to 8, so word 3 lies behind the last visible pixel. The
  // search covers whole rows with their padding.
  reinterpret_cast<std::uint16_t*>(padded.Row(0))[3] = 0x07E0;
  EXPECT_TRUE(padded.HasKeyPixels());
  g_PixelFormat = 1;
  // g_ColourKey still holds 0x07E0 here, so the answer changes with g_PixelFormat alone: in 555
  // that word is no longer the key.
  EXPECT_FALSE(padded.HasKeyPixels());
}

TEST_F(ImageTest, SourceRectanglesOutsideTheImageAreCut) {
  auto image = Image8(4, 4, [](int, int) { return 9; });
  auto target = Target(16, 16);
  // The cut moves the target position along with the source, so the pixels stay where an uncut
  // image would put them: 4 columns and 2 rows in from (0, 0). The null clip sets no further
  // limit.
  image->BlitRectTo(0, 0, CRect{-4, -2, 40, 40}, nullptr, target.get(), nullptr);
  EXPECT_EQ(Changed(*target), (CRect{4, 2, 8, 6}));
}

}  // namespace
