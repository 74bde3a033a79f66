#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/paths.h"

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("vrek_paths_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "GFX" / "Interface" / "Info Pics");
    fs::current_path(root_);
    Touch("GFX/Interface/Info Pics/InfoPic1.bmp");
    Touch("GFX/town.bmp");
    platform::ForgetPathCache();
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
    platform::ForgetPathCache();
  }
  static void Touch(const std::string& p) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
  }
  fs::path old_, root_;
};

TEST_F(PathsTest, ResolvesWindowsFormCaseInsensitively) {
  struct Case {
    const char* given;
    const char* expected;
  } cases[] = {
      {"gfx\\town.bmp", "GFX/town.bmp"},
      {"GFX\\TOWN.BMP", "GFX/town.bmp"},
      {"gfx\\interface\\info pics\\infopic1.bmp", "GFX/Interface/Info Pics/InfoPic1.bmp"},
      {"gfx/Interface\\INFO PICS/infopic1.BMP", "GFX/Interface/Info Pics/InfoPic1.bmp"},
      // Missing components keep the case given; existing parents are still found.
      {"gfx\\New Folder\\Save.kvg", "GFX/New Folder/Save.kvg"},
      {".\\gfx\\town.bmp", "GFX/town.bmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ResolveDataPath(c.given), c.expected) << c.given;
}

TEST_F(PathsTest, NewFilesKeepTheirCaseAndAreFoundAfterwards) {
  std::FILE* f = platform::OpenDataFile("gfx\\ScreenSave1.bmp", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(root_ / "GFX" / "ScreenSave1.bmp"));
  // The cached scan of the folder was forgotten, so a differently cased name finds it.
  EXPECT_EQ(platform::ResolveDataPath("gfx\\screensave1.BMP"), "GFX/ScreenSave1.bmp");
  EXPECT_TRUE(platform::DataFileExists("GFX\\SCREENSAVE1.bmp"));
}

TEST_F(PathsTest, RenameReplacesTargetAndListsMatch) {
  Touch("GFX/a.tmp");
  Touch("GFX/b.kvg");
  ASSERT_TRUE(platform::RenameDataFile("gfx\\a.tmp", "gfx\\B.KVG"));
  EXPECT_FALSE(fs::exists(root_ / "GFX" / "a.tmp"));
  auto names = platform::ListDataFiles("gfx", "*.KVG");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "b.kvg");
  EXPECT_EQ(platform::ListDataFiles("gfx", "*").size(), 2u);  // town.bmp and b.kvg
}

TEST(Wildcard, Matches) {
  EXPECT_TRUE(platform::WildcardMatch("*.kvg", "Quick Save.KVG"));
  EXPECT_TRUE(platform::WildcardMatch("save?.kvg", "save1.kvg"));
  EXPECT_FALSE(platform::WildcardMatch("save?.kvg", "save10.kvg"));
  EXPECT_TRUE(platform::WildcardMatch("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(platform::WildcardMatch("a*b*c", "aXXbYY"));
}
