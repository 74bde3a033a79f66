/*
 * Loads small generated palettes and checks their colours, their lookup tables in both 16-bit
 * formats, the nearest-colour search and the registry behind GetPalette. The fixture writes each
 * file into gfx/palette under the working directory, and the tests then load it by its bare name.
 * Load failures show up as message boxes, which the test support records, so a test clears that
 * list before it counts them.
 */
#include "media/palette.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "media/graphics.h"
#include "tests/media/graphics_test_support.h"
#include "tests/support/test_support.h"

namespace {

using graphics_test::Bytes;

// Palette files written into gfx\palette for one test and removed afterwards.
class PaletteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pixel format is global and the table test leaves it at 1, so each test starts again from
    // 0, the 565 format.
    g_PixelFormat = 0;
    testing_support::ClearBoxes();
    std::filesystem::create_directories("gfx/palette");
  }
  void TearDown() override {
    // Only the files are removed. Registered palettes are not cleared here, which is why the names
    // must differ between tests.
    for (const auto& name : written_) std::filesystem::remove("gfx/palette/" + name);
  }
  // A unique file name in gfx\palette for this test, with the given ending.
  std::string Write(const std::string& stem, const std::string& ending, const Bytes& bytes) {
    // The running test's name goes into the file name, so neither a file nor a registered palette
    // of another test is picked up by mistake.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("test_graphics_") + info->name() + "_" + stem + ending;
    std::ofstream out("gfx/palette/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    written_.push_back(name);
    return name;
  }
  // An .act file whose entry i is (r(i), g(i), b(i)).
  static Bytes Act(const std::function<std::array<int, 3>(int)>& colour) {
    // 256 entries of three bytes make 768 bytes, with no header; red comes first.
    Bytes b;
    for (int i = 0; i < 256; ++i)
      for (int c : colour(i)) b.push_back(static_cast<std::uint8_t>(c));
    return b;
  }
  std::vector<std::string> written_;
};

TEST_F(PaletteFiles, TablesInBothFormats) {
  const std::string name = Write("tables", ".act", Act([](int i) -> std::array<int, 3> {
                                   if (i == 10) return {255, 255, 255};
                                   if (i == 11) return {200, 100, 0};
                                   return {i, i, i};
                                 }));
  CPalette* palette = GetPalette(name.c_str());
  ASSERT_NE(palette, nullptr);
  const std::uint32_t* normal = palette->Table(CPalette::kNormal);
  const std::uint32_t* half = palette->Table(CPalette::kHalf);
  const std::uint32_t* bright = palette->Table(CPalette::kBright);
  EXPECT_EQ(normal[10], 0xFFFFFFFFu);
  // Multiplying by 0x00010001 puts the same 16-bit colour into both halves of the entry, the form
  // in which the tables hold it. Halving rounds down, so 255 becomes 127.
  EXPECT_EQ(half[10], 0x00010001u * CGraphics::MakeColour(127, 127, 127));
  // Bright is one and a half times the colour, held at 255: 200 would be 300 and becomes 255, 100
  // becomes 150.
  EXPECT_EQ(bright[11], 0x00010001u * CGraphics::MakeColour(255, 150, 0));
  // 200 >> 3 and 100 >> 2 are both 25, and 25 << 11 plus 25 << 5 is 0xCB20.
  EXPECT_EQ(normal[11], 0x00010001u * 0xCB20u);  // 565 of (200, 100, 0)

  // After a switch to 555 every registered palette is rebuilt.
  g_PixelFormat = 1;
  // The table pointers fetched earlier are read again below without a new call to Table, so the
  // rebuild must refill the tables in place.
  RebuildAllPalettes();
  EXPECT_EQ(normal[10], 0x7FFF7FFFu);
  EXPECT_EQ(half[10], 0x00010001u * 0x3DEFu);
  EXPECT_EQ(bright[11], 0x00010001u * CGraphics::MakeColour(255, 150, 0));
  // In 555, 255 >> 3 is 31 and 150 >> 3 is 18: 31 << 10 plus 18 << 5 is 0x7E40.
  EXPECT_EQ(bright[11] & 0xFFFF, 0x7E40u);
}

TEST_F(PaletteFiles, FindNearestSkipsIndexZeroAndTakesTheFirstOfEquals) {
  const std::string name = Write("nearest", ".act", Act([](int i) -> std::array<int, 3> {
                                   if (i == 0 || i == 5 || i == 9) return {0, 0, 0};
                                   if (i == 20) return {250, 10, 10};
                                   return {100, 100, 100 + (i % 50)};
                                 }));
  CPalette* palette = GetPalette(name.c_str());
  // Entries 0, 5 and 9 are all black; 0 is passed over and 5 comes before 9.
  EXPECT_EQ(palette->FindNearest(0, 0, 0), 5);
  EXPECT_EQ(palette->FindNearest(255, 0, 0), 20);
  // Entries 50, 100, 150 and so on match exactly, as i % 50 is 0 there; the lowest one wins.
  EXPECT_EQ(palette->FindNearest(100, 100, 100), 50);
}

TEST_F(PaletteFiles, RegistryIsCaseInsensitiveButEndingsAreNot) {
  const std::string act = Write("case", ".act", Act([](int i) -> std::array<int, 3> {
                                  return {i, 0, 0};
                                }));
  CPalette* first = GetPalette(act.c_str());
  std::string upper = act;
  // The ending is capitalised too, yet the lookup finds the palette already loaded, so no file
  // ending is judged again.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(GetPalette(upper.c_str()), first);
  EXPECT_EQ(first->Colour(200)[0], 200);

  // The same file asked for first with its ending in capitals loads no colours.
  const std::string other = Write("caps", ".act", Act([](int i) -> std::array<int, 3> {
                                    return {i, i, i};
                                  }));
  // Once registered, the black palette also answers for the correct spelling below, so the first
  // spelling asked for decides whether the colours are ever read.
  std::string caps = other.substr(0, other.size() - 4) + ".ACT";
  CPalette* black = GetPalette(caps.c_str());
  EXPECT_NE(black, first);
  EXPECT_EQ(black->Colour(200)[0], 0);
  EXPECT_EQ(GetPalette(other.c_str()), black);
  EXPECT_TRUE(testing_support::Boxes().empty());
}

TEST_F(PaletteFiles, BmpPaletteIsReadAsBlueGreenRed) {
  Bytes file = graphics_test::BuildBmp(8, 4, 1, false, [](int, int) { return 0u; });
  // Entry 3: blue 30, green 20, red 10.
  file[54 + 12] = 30;
  file[54 + 13] = 20;
  file[54 + 14] = 10;
  const std::string name = Write("bmp", ".bmp", file);
  CPalette palette;
  EXPECT_TRUE(palette.Load(name.c_str()));
  EXPECT_EQ(palette.Colour(3)[0], 10);
  EXPECT_EQ(palette.Colour(3)[1], 20);
  EXPECT_EQ(palette.Colour(3)[2], 30);
  EXPECT_EQ(palette.Table(0)[3] & 0xFFFF, CGraphics::MakeColour(10, 20, 30));

  std::uint8_t entries[1024];
  // This call takes the whole path and leaves the bytes in file order, so entry 3 still begins
  // with blue.
  EXPECT_EQ(ReadBmpPalette(("gfx\\palette\\" + name).c_str(), entries), 256);
  EXPECT_EQ(entries[12], 30);
}

TEST_F(PaletteFiles, FailuresAreReportedAndLeaveBlack) {
  // A missing .bmp palette: the file's box, then "Palette ... not found!".
  CPalette* missing = GetPalette("test_graphics_no_such_palette.bmp");
  // A failed load still yields a registered palette, so callers get black instead of null.
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(testing_support::AnyBoxContains("Could not open file"));
  EXPECT_TRUE(testing_support::AnyBoxContains(
      "Palette 'gfx\\palette\\test_graphics_no_such_palette.bmp' not found!"));
  EXPECT_EQ(missing->Table(0)[100], 0u);

  // A file that is not a BMP: only "not found".
  testing_support::ClearBoxes();
  const std::string notBmp = Write("notbmp", ".bmp", Bytes(2000, 'x'));
  CPalette bad;
  EXPECT_FALSE(bad.Load(notBmp.c_str()));
  // Exactly one box means that the file itself opened without complaint.
  ASSERT_EQ(testing_support::Boxes().size(), 1u);
  EXPECT_TRUE(testing_support::AnyBoxContains("not found!"));

  // A missing .act: the file's box only. A short one: no box, black.
  testing_support::ClearBoxes();
  CPalette act;
  EXPECT_FALSE(act.Load("test_graphics_no_such_palette.act"));
  ASSERT_EQ(testing_support::Boxes().size(), 1u);
  EXPECT_TRUE(testing_support::AnyBoxContains("Could not open file"));
  testing_support::ClearBoxes();
  // 700 bytes fall short of the 768 needed. Entry 5 lies well inside them and is still black, so a
  // partial read is not used.
  const std::string shortAct = Write("short", ".act", Bytes(700, 200));
  CPalette shortPalette;
  EXPECT_FALSE(shortPalette.Load(shortAct.c_str()));
  EXPECT_EQ(shortPalette.Colour(5)[0], 0);
  EXPECT_TRUE(testing_support::Boxes().empty());

  // Other endings read nothing and report nothing; the palette is still registered.
  CPalette* pal = GetPalette("test_graphics_unused.pal");
  EXPECT_EQ(GetPalette("test_graphics_unused.pal"), pal);
  EXPECT_TRUE(testing_support::Boxes().empty());
}

}  // namespace
