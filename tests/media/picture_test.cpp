/*
 * Exercises pictures, the image cache they share and the group that passes events and drawing to
 * its children. A picture holds its own frame, position, alpha and clock, while the image is
 * counted and shared between pictures of one file until a picture takes its own copy. Tests write
 * 8-bit bitmaps whose index tells the source column or frame, then read pixels back from a 16-bit
 * target. Drawing needs a target and a clip rectangle set first.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "tests/media/draw_test_support.h"

namespace {

using draw_test::Bmp8;
using draw_test::MediaTest;
using draw_test::Pixel;
using draw_test::Target16;

class PictureTest : public MediaTest {
 protected:
  // A 100x10 strip: index 0 in column 0, 1 in column 1, else 20 + x.
  std::string Strip() {
    // The index tells the source column, so a pixel drawn as index 70 must come from column 50.
    // Columns 0 and 1 keep indices 0 and 1 for the transparency tests.
    return Write("gfx\\strip.bmp", Bmp8(100, 10, [](int x, int) { return x < 2 ? x : 20 + x; }));
  }
};

TEST_F(PictureTest, PicturesOfOneFileShareTheCachedImage) {
  const std::string file = Strip();
  auto first = std::make_unique<CPicture>(file.c_str());
  auto second = std::make_unique<CPicture>(file.c_str());
  ASSERT_NE(first->Image(), nullptr);
  EXPECT_EQ(first->Image(), second->Image());
  EXPECT_EQ(first->Image()->RefCount(), 2);
  EXPECT_EQ(g_ImageCache.Count(), 1);
  EXPECT_EQ(g_ImageCache.Find("GFX\\STRIP.BMP"), nullptr);  // another bucket
  EXPECT_EQ(std::string(first->GetName()), file);

  // The pointer stays good after first is gone because second still holds a reference. Once that
  // is released too, the image leaves the cache, so only lookups by name are made from there on.
  CCachedImage* image = first->Image();
  first.reset();
  EXPECT_EQ(g_ImageCache.Find(file.c_str()), image);
  EXPECT_EQ(image->RefCount(), 1);
  second.reset();
  EXPECT_EQ(g_ImageCache.Find(file.c_str()), nullptr);
  EXPECT_EQ(g_ImageCache.Count(), 0);
}

TEST_F(PictureTest, NamesDifferingInCaseShareOnlyWithinOneBucket) {
  Write("gfx\\ab.bmp", Bmp8(4, 4, [](int, int) { return 5; }));
  // "Ab" sums to 65 + 98 and "aB" to 97 + 66, both 163, while "ab" gives 195. Names compare
  // without case, but only inside the bucket that the sum selects, so the third picture loads an
  // image of its own.
  CPicture upper("gfx\\Ab.bmp");
  CPicture swapped("gfx\\aB.bmp");  // the same byte sum: the same bucket
  CPicture lower("gfx\\ab.bmp");    // 32 less: another bucket
  EXPECT_EQ(upper.Image(), swapped.Image());
  EXPECT_NE(upper.Image(), lower.Image());
  EXPECT_EQ(g_ImageCache.Count(), 2);
  EXPECT_EQ(lower.Image()->Width(), 4);
}

TEST(ImageKeyTest, HashSumsSignedBytes) {
  EXPECT_EQ(CImageKey("ab").Hash(511), (97u + 98u) % 511);
  // The byte counts as -23, not 233. Converted to 32 bits unsigned and reduced by 511 it lands in
  // bucket 9, so the sign changes where such names are found.
  EXPECT_EQ(CImageKey("\xE9").Hash(511), static_cast<std::uint32_t>(-23) % 511);
  EXPECT_EQ(CImageKey("").Hash(511), 0u);
  EXPECT_TRUE(CImageKey("Gfx\\A.bmp").Equals("gFX\\a.BMP"));
  // One name being the start of the other is not enough; the lengths must agree.
  EXPECT_FALSE(CImageKey("a.bmp").Equals("a.bm"));
}

TEST_F(PictureTest, MissingFileGivesAnEmptyCachedImage) {
  CPicture picture("gfx\\nothing.bmp");
  EXPECT_TRUE(testing_support::AnyBoxContains("nothing.bmp"));
  // The failed load leaves an image of width 0 in the cache, so the picture has something to point
  // to and drawing it touches no pixel.
  ASSERT_NE(picture.Image(), nullptr);
  EXPECT_EQ(picture.GetWidth(), 0);
  EXPECT_EQ(g_ImageCache.Find("gfx\\nothing.bmp"), picture.Image());
  auto target = Target16(8, 8, 0x1111);
  picture.SetTarget(target.get());
  picture.SetClipRect(0, 0, 8, 8);
  picture.Draw(0);
  EXPECT_EQ(Pixel(*target, 0, 0), 0x1111);
  // True comes back even though the file is missing, so the result does not tell whether there are
  // pixels.
  EXPECT_TRUE(picture.LoadImage("gfx\\nothing.bmp"));
}

TEST_F(PictureTest, FramesOfAStrip) {
  CPicture picture(Strip().c_str());
  picture.SetFrameCount(3);
  // 100 / 3 rounds down to 33, so frame 2 ends at column 99 and the last column belongs to no
  // frame.
  EXPECT_EQ(picture.FrameWidth(), 33);
  EXPECT_EQ(picture.FrameRect(), (CRect{0, 0, 33, 10}));
  picture.SetFrame(2);
  EXPECT_EQ(picture.FrameRect(), (CRect{66, 0, 99, 10}));
  picture.SetFrame(7);  // beyond the strip
  EXPECT_EQ(picture.CurrentFrame(), 2);
  picture.SetFrame(-1);
  EXPECT_EQ(picture.CurrentFrame(), 0);
  picture.SetFrameCount(0);  // counts as 1
  EXPECT_EQ(picture.FrameCount(), 1);
  EXPECT_EQ(picture.FrameWidth(), 100);
  // The shift is held between 0 and 4: 9 acts as 4 and gives a width of 6, -2 acts as 0 and leaves
  // the height at 10.
  picture.SetZoomShift(9);
  EXPECT_EQ(picture.GetWidth(), 100 >> 4);
  picture.SetZoomShift(-2);
  EXPECT_EQ(picture.GetHeight(), 10);
}

// One run of Animate: the first six values set the picture up, the last four are what it must show
// afterwards.
struct AnimateCase {
  int frames, ticks, startFrame, startAccumulator, elapsed;
  bool oneShot;
  int frame, accumulator;
  bool ended, animated;
};

class AnimateTest : public PictureTest, public ::testing::WithParamInterface<AnimateCase> {};

TEST_P(AnimateTest, AdvancesByElapsedPeriods) {
  const AnimateCase& c = GetParam();
  CPicture picture(Strip().c_str());
  picture.SetFrameCount(c.frames);
  picture.SetFrame(c.startFrame);
  picture.SetTicksPerFrame(c.ticks);
  // The accumulator holds periods left over from earlier ticks, too few to make up a frame.
  picture.SetTimeAccumulator(c.startAccumulator);
  picture.SetOneShot(c.oneShot);
  picture.Animate(c.elapsed);
  EXPECT_EQ(picture.CurrentFrame(), c.frame);
  EXPECT_EQ(picture.TimeAccumulator(), c.accumulator);
  EXPECT_EQ(picture.HasEnded(), c.ended);
  EXPECT_EQ(picture.IsAnimated(), c.animated);
}

// Elapsed periods join the accumulator, and each full ticks-per-frame moves one frame on. In the
// first row 100 is three steps of 30 with 10 left. In the second, 10 + 20 makes one step from
// frame 3, which wraps to 0 and sets ended; the one-shot row does the same and stops animating. In
// the fifth, 95 is nine steps, so frame 9 % 4 = 1 with 5 left. Negative time changes nothing.
INSTANTIATE_TEST_SUITE_P(Ticks, AnimateTest,
                         ::testing::Values(AnimateCase{4, 30, 0, 0, 100, false, 3, 10, false, true},
                                           AnimateCase{4, 30, 3, 10, 20, false, 0, 0, true, true},
                                           AnimateCase{4, 30, 3, 10, 20, true, 0, 0, true, false},
                                           AnimateCase{4, 30, 1, 0, 29, false, 1, 29, false, true},
                                           AnimateCase{4, 10, 0, 0, 95, false, 1, 5, true, true},
                                           AnimateCase{4, 10, 0, 0, -5, false, 0, 0, false, true}));

TEST_F(PictureTest, AnimationTickAnswersOneWhenAnEndedPictureIsToBeRemoved) {
  CPicture picture(Strip().c_str());
  picture.SetFrameCount(4);
  picture.SetTicksPerFrame(30);
  picture.SetOneShot(true);
  picture.SetRemoveWhenEnded(true);
  CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
  // 90 periods are three steps, which reach the last frame without passing it, so the answer is
  // still 0. The next 30 wrap to frame 0, and only then does the picture ask for removal.
  tick.Set(CKVEvent_TICK_ANIMATIONS::kPeriods, 90);
  EXPECT_EQ(picture.HandleEvent(&tick), 0);
  EXPECT_EQ(picture.CurrentFrame(), 3);
  tick.Set(CKVEvent_TICK_ANIMATIONS::kPeriods, 30);
  EXPECT_EQ(picture.HandleEvent(&tick), 1);
  EXPECT_EQ(picture.CurrentFrame(), 0);
  EXPECT_FALSE(picture.IsAnimated());

  // The same payload class under another event id gets the answer 0.
  CKVEvent_TICK_ANIMATIONS other(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId);
  EXPECT_EQ(picture.HandleEvent(&other), 0);
}

TEST_F(PictureTest, NextFrameCountsCalls) {
  CPicture picture(Strip().c_str());
  picture.SetFrameCount(2);
  picture.SetTicksPerFrame(3);
  // Each call counts as one period whatever time has passed: with three ticks a frame, the third
  // call moves on and the sixth wraps.
  picture.NextFrame();
  picture.NextFrame();
  EXPECT_EQ(picture.CurrentFrame(), 0);
  picture.NextFrame();
  EXPECT_EQ(picture.CurrentFrame(), 1);
  EXPECT_FALSE(picture.HasEnded());
  for (int i = 0; i < 3; ++i) picture.NextFrame();
  EXPECT_EQ(picture.CurrentFrame(), 0);
  EXPECT_TRUE(picture.HasEnded());
}

TEST_F(PictureTest, HitTestFollowsTheDrawPlacement) {
  CPicture picture(Strip().c_str());
  picture.SetFrameCount(2);  // frames of 50
  // The corner is position minus hotspot plus offset: 100 - 10 + 2 = 92 and 40 - 5 + 1 = 36.
  picture.SetPosition(100, 40);
  picture.SetHotspot(10, 5);
  picture.SetOffset(2, 1);
  // The frame's corner is at (92, 36).
  EXPECT_FALSE(picture.HitTest(92, 36));  // index 0
  // Indices 0 and 1 both count as transparent and are not hit, unless the picture is solid.
  EXPECT_FALSE(picture.HitTest(93, 36));  // index 1
  EXPECT_TRUE(picture.HitTest(94, 36));
  EXPECT_TRUE(picture.HitTest(141, 45));
  // The right and bottom edges are exclusive: 92 + 50 = 142 is already outside.
  EXPECT_FALSE(picture.HitTest(142, 45));
  EXPECT_FALSE(picture.HitTest(94, 46));
  EXPECT_FALSE(picture.HitTest(91, 40));
  picture.SetSolid(true);
  EXPECT_TRUE(picture.HitTest(92, 36));
  picture.SetSolid(false);
  picture.SetFrame(1);  // columns 50 to 99
  EXPECT_TRUE(picture.HitTest(92, 36));
  picture.SetFrame(0);
  // Zoom halves the size but not the hotspot, so the corner stays at 92. A screen column is
  // shifted back to find its source: 93 - 92 = 1 becomes column 2, the first opaque one.
  picture.SetZoomShift(1);               // 25 x 5
  EXPECT_TRUE(picture.HitTest(93, 36));  // source column 2
  EXPECT_TRUE(picture.HitTest(116, 40));
  EXPECT_FALSE(picture.HitTest(117, 40));
  // The reported position includes the offset but not the hotspot.
  EXPECT_EQ(picture.GetPosition(), (CPoint{102, 41}));
}

TEST_F(PictureTest, DrawPlacesTheFrameAndSetsTheRunLengthMode) {
  CPicture picture(Strip().c_str());
  auto target = Target16(120, 20, 0);
  picture.SetTarget(target.get());
  picture.SetClipRect(0, 0, 120, 20);
  picture.SetFrameCount(2);
  picture.SetFrame(1);
  picture.SetPosition(10, 5);
  picture.SetHotspot(4, 2);
  picture.Draw(0);
  // Frame 1 (source columns 50 to 99) at (6, 3).
  EXPECT_EQ(Pixel(*target, 6, 3), Colour(70));
  // The frame covers 6 to 55 and 3 to 12, so this is its last pixel: source column 99, index 119.
  EXPECT_EQ(Pixel(*target, 55, 12), Colour(119));
  EXPECT_EQ(Pixel(*target, 56, 3), 0);
  EXPECT_EQ(Pixel(*target, 6, 2), 0);

  ASSERT_TRUE(picture.CompressRle());
  // Draw writes the storage mode into the shared image from the picture's alpha. Below 32 it
  // selects blending at that level; at 32, fully opaque, it goes back to the plain mode and level
  // 0.
  picture.SetAlpha(12);
  picture.Draw(0);
  EXPECT_EQ(picture.Image()->StorageMode(), kStorageRleBlended);
  EXPECT_EQ(picture.Image()->AlphaLevel(), 12);
  picture.SetAlpha(32);
  picture.Draw(0);
  EXPECT_EQ(picture.Image()->StorageMode(), kStorageMemory);
  EXPECT_EQ(picture.Image()->AlphaLevel(), 0);
  // The dark mode is set on the image itself and survives the draw, even with an alpha that would
  // otherwise select blending.
  picture.Image()->SetStorageMode(kStorageRleDark);
  picture.SetAlpha(5);
  picture.Draw(0);
  EXPECT_EQ(picture.Image()->StorageMode(), kStorageRleDark);

  // A fresh target is needed, as the earlier draws have already coloured the old one.
  auto hidden = Target16(120, 20, 0);
  picture.SetTarget(hidden.get());
  picture.SetHidden(true);
  picture.Draw(0);
  EXPECT_EQ(Pixel(*hidden, 6, 3), 0);
}

TEST_F(PictureTest, OddFrameWidthsDrawTheirOwnFrame) {
  // Three coded frames of 33 columns: frame f holds index 40 + f.
  Write("gfx\\odd.bmp", Bmp8(99, 4, [](int x, int) { return 40 + x / 33; }));
  // As each frame has a single index of its own, a row read from the wrong place would show up as
  // another colour.
  CPicture picture("gfx\\odd.bmp");
  auto target = Target16(40, 4, 0);
  picture.SetTarget(target.get());
  picture.SetClipRect(0, 0, 40, 4);
  picture.SetFrameCount(3);
  ASSERT_TRUE(picture.CompressRle());
  picture.SetFrame(1);
  picture.Draw(0);
  EXPECT_EQ(Pixel(*target, 0, 0), Colour(41));
  EXPECT_EQ(Pixel(*target, 31, 3), Colour(41));
  EXPECT_EQ(Pixel(*target, 32, 0), 0);  // the last column of an odd frame is not shown
}

TEST_F(PictureTest, OwnCopiesAndSizedImagesStayOutOfTheCache) {
  const std::string file = Strip();
  CPicture shared(file.c_str());
  CPicture own(file.c_str());
  // Taking an own copy gives up the reference to the cached image, so shared is left as its only
  // holder.
  ASSERT_TRUE(own.MakeOwnCopy());
  EXPECT_NE(own.Image(), shared.Image());
  EXPECT_EQ(shared.Image()->RefCount(), 1);
  EXPECT_EQ(g_ImageCache.Count(), 1);
  CPalette other;
  // The palette now changes for this picture alone; shared keeps the fixture's.
  own.SetPalette(&other);
  EXPECT_EQ(shared.GetPalette(), &palette_);
  EXPECT_EQ(std::string(own.GetImageName()), file);

  CPicture sized(6, 4, 8);
  EXPECT_EQ(std::string(sized.GetName()), "sized image");
  // The last pixel of a new 6 by 4 image is 0: sized images start cleared.
  EXPECT_EQ(sized.Image()->Row(3)[5], 0);
  // There is no file behind a sized image from which a copy could be made.
  EXPECT_FALSE(sized.MakeOwnCopy());
  sized.CreateSized(10, 2, 16);
  EXPECT_EQ(sized.Image()->Width(), 10);
  EXPECT_EQ(g_ImageCache.Count(), 1);
  EXPECT_TRUE(sized.ReleaseImage());
  // The second release finds no image left and answers false.
  EXPECT_FALSE(sized.ReleaseImage());
}

// A copy from the cache holds the cached pixels under the file's name, stays out of the
// cache and changes alone; a run-length image is loaded again from its file instead.
TEST_F(PictureTest, OwnCopiesFromTheCacheCopyItsPixels) {
  const std::string file = Strip();
  CPicture shared(file.c_str());
  CPicture own(file.c_str());
  ASSERT_TRUE(own.MakeOwnCopyFromCache());
  ASSERT_NE(own.Image(), shared.Image());
  EXPECT_EQ(shared.Image()->RefCount(), 1);
  EXPECT_EQ(g_ImageCache.Count(), 1);
  EXPECT_EQ(std::string(own.GetImageName()), file);
  EXPECT_EQ(own.Image()->Key().Name(), file);
  ASSERT_EQ(own.Image()->Width(), shared.Image()->Width());
  ASSERT_EQ(own.Image()->Height(), shared.Image()->Height());
  for (int y = 0; y < own.Image()->Height(); ++y) {
    const auto* mine = own.Image()->Row(y);
    const auto* theirs = shared.Image()->Row(y);
    EXPECT_TRUE(std::equal(mine, mine + own.Image()->Width(), theirs)) << y;
  }
  const std::uint8_t before = shared.Image()->Row(0)[0];
  // Changing one pixel of the copy shows that the two images do not share memory.
  own.Image()->Row(0)[0] = static_cast<std::uint8_t>(before + 1);
  EXPECT_EQ(shared.Image()->Row(0)[0], before);

  CPicture coded(file.c_str());
  // This compresses the cached image that shared holds as well, so the next picture of the file
  // starts out with run-length data.
  ASSERT_TRUE(coded.CompressRle());
  CPicture fromFile(file.c_str());
  ASSERT_TRUE(fromFile.MakeOwnCopyFromCache());
  EXPECT_FALSE(fromFile.Image()->IsCompressed()) << "read again from the file";
  EXPECT_GT(fromFile.Image()->Width(), 0);

  CPicture sized(6, 4, 8);
  EXPECT_FALSE(sized.MakeOwnCopyFromCache());
}

TEST_F(PictureTest, DefaultPictureIsThePlaceholder) {
  // The file has to exist before the picture is built, because the default constructor loads it by
  // this fixed name.
  Write("gfx\\dummy.bmp", Bmp8(4, 4, [](int, int) { return 9; }));
  CPicture placeholder;
  EXPECT_EQ(std::string(placeholder.GetName()), "gfx\\dummy.bmp");
  EXPECT_EQ(placeholder.GetWidth(), 4);
  EXPECT_EQ(placeholder.GetAlpha(), 32);
}

// A child that answers a fixed value and records what happened to it.
struct Log {
  // Child ids in the order in which they were asked, drawn and deleted.
  std::vector<int> asked, drawn, deleted;
};
class Child : public CElement {
 public:
  Child(int id, int answer, Log& log) : id_(id), answer_(answer), log_(log) {}
  // Deletion is seen only through this entry, so the log must outlive the group.
  ~Child() override { log_.deleted.push_back(id_); }
  int HandleEvent(CKVEvent*) override {
    log_.asked.push_back(id_);
    return answer_;
  }
  int Draw(int) override {
    log_.drawn.push_back(id_);
    return 0;
  }

 private:
  int id_, answer_;
  Log& log_;
};

TEST(DrawableGroupTest, AnswersFollowTheProtocol) {
  // Children are asked from the last added to the first, the reverse of drawing, so the one drawn
  // on top answers first. 0 passes the event on. Any other answer here ends the round and makes
  // the group answer 3: 1 also deletes the child, and 2 moves it to the end of the draw order.
  // With {2, 0, 0}, child 0 is asked last and then drawn last, giving 1, 2, 0.
  struct Case {
    std::vector<int> answers;  // by child, first added first
    int groupAnswer;
    std::vector<int> asked;
    std::vector<int> deleted;
    std::vector<int> drawOrder;  // after the event
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, {2, 1, 0}, {}, {0, 1, 2}}, {{0, 3, 0}, 3, {2, 1}, {}, {0, 1, 2}},
      {{0, 1, 0}, 3, {2, 1}, {1}, {0, 2}},      {{2, 0, 0}, 3, {2, 1, 0}, {}, {1, 2, 0}},
      {{0, 0, 2}, 3, {2}, {}, {0, 1, 2}},       {{0, 7, 1}, 3, {2}, {2}, {0, 1}},
  };
  for (const Case& c : cases) {
    // Declared outside the inner block because the children still write to it while the group is
    // being destroyed. The final count shows that those deleted during the event are not deleted
    // again.
    Log log;
    {
      CDrawableGroup group;
      for (int i = 0; i < static_cast<int>(c.answers.size()); ++i)
        group.Add(new Child(i, c.answers[i], log));
      EXPECT_EQ(group.HandleEvent(nullptr), c.groupAnswer);
      EXPECT_EQ(log.asked, c.asked);
      EXPECT_EQ(log.deleted, c.deleted);
      group.Draw(0);
      EXPECT_EQ(log.drawn, c.drawOrder);
      // Emptied so that the reverse pass is compared alone.
      log.drawn.clear();
      group.DrawReverse(0);
      EXPECT_EQ(log.drawn, std::vector<int>(c.drawOrder.rbegin(), c.drawOrder.rend()));
    }
    // The group deletes its children with itself.
    EXPECT_EQ(log.deleted.size(), c.answers.size());
  }
}

}  // namespace
