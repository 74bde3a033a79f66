#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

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

// True when the work ends within the time; a hanging one is left behind (and the test fails).
bool FinishesWithin(std::function<void()> work, std::chrono::seconds limit = std::chrono::seconds(10)) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  }).detach();
  return finished.wait_for(limit) == std::future_status::ready;
}

// Names that a data file, a saved game, a typed name or another machine may give: each stays
// inside the data folder or is refused as a missing file would be.
TEST_F(PathsTest, HostileNamesStayInTheDataFolder) {
  // root_ holds the secret; root_/game is the data folder.
  Touch("secret.txt");
  fs::create_directories(root_ / "game" / "GFX");
  fs::current_path(root_ / "game");
  Touch("GFX/town.bmp");
  fs::create_symlink("/dev/zero", root_ / "game" / "zero.bin");
  ASSERT_EQ(::mkfifo((root_ / "game" / "pipe.txt").c_str(), 0600), 0);
  platform::ForgetPathCache();
  const std::string secret = (root_ / "secret.txt").string();

  enum Expect { kRefused, kNotAFile, kFound };
  struct Case {
    std::string name;
    Expect expect;
  } cases[] = {
      {"..\\secret.txt", kRefused},
      {"gfx\\..\\..\\secret.txt", kRefused},
      {"gfx/../town.bmp", kRefused},
      {"..", kRefused},
      {secret, kRefused},
      {"\\etc\\hostname", kRefused},
      {"/etc/hostname", kRefused},
      {"\\dev\\zero", kRefused},
      {"\\\\server\\share\\x.kvg", kRefused},
      {"C:\\secret.txt", kRefused},
      {"c:secret.txt", kRefused},
      {"gfx\\town.bmp:stream", kRefused},
      {std::string("gfx\\town.bmp\0..\\x", 17), kRefused},
      {"gfx", kNotAFile},       // a folder
      {"zero.bin", kNotAFile},  // a device behind a symbolic link
      {"pipe.txt", kNotAFile},  // a pipe with no writer: the open must not wait for one
      {"GFX\\TOWN.BMP", kFound},
      {".\\gfx\\.\\town.bmp", kFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string resolved = platform::ResolveDataPath(c.name);
    EXPECT_EQ(platform::IsRefusedDataPath(c.name), c.expect == kRefused);
    EXPECT_EQ(resolved.empty(), c.expect == kRefused) << resolved;
    EXPECT_EQ(platform::DataFileExists(c.name), c.expect == kFound);
    auto opened = std::make_shared<bool>(false);
    const std::string name = c.name;
    ASSERT_TRUE(FinishesWithin([name, opened] {
      if (std::FILE* f = platform::OpenDataFile(name, "rb")) {
        *opened = true;
        std::fclose(f);
      }
    }));
    EXPECT_EQ(*opened, c.expect == kFound);
  }

  // Nothing outside is written, removed, renamed over or listed.
  EXPECT_EQ(platform::OpenDataFile("..\\new.txt", "wb"), nullptr);
  EXPECT_FALSE(fs::exists(root_ / "new.txt"));
  EXPECT_FALSE(platform::RemoveDataFile("..\\secret.txt"));
  EXPECT_FALSE(platform::RenameDataFile("gfx\\town.bmp", "..\\secret.txt"));
  EXPECT_FALSE(platform::RenameDataFile("..\\secret.txt", "gfx\\stolen.txt"));
  EXPECT_FALSE(platform::MakeDataDir("..\\made"));
  EXPECT_TRUE(platform::ListDataFiles("..", "*").empty());
  EXPECT_TRUE(fs::exists(root_ / "secret.txt"));
  EXPECT_TRUE(fs::exists(root_ / "game" / "GFX" / "town.bmp"));
  EXPECT_EQ(platform::ResolveDataPath(""), ".");
}

TEST_F(PathsTest, AFolderMadeAfterTheFirstScanIsFound) {
  // The scan of the data folder is cached by a lookup that needs it...
  EXPECT_EQ(platform::ResolveDataPath("gfx\\town.bmp"), "GFX/town.bmp");
  // ...and then a folder and a file appear behind the resolver's back.
  fs::create_directories(root_ / "Later");
  Touch("Later/Made.txt");
  EXPECT_EQ(platform::ResolveDataPath("later\\made.TXT"), "Later/Made.txt");
  EXPECT_TRUE(platform::DataFileExists("LATER\\MADE.TXT"));
}

TEST_F(PathsTest, APersonsOwnPathMayLieAnywhere) {
  Touch("GFX/own.kvg");
  Touch("GFX/own_3.kvg");
  const std::string own = (root_ / "GFX" / "own").string();
  EXPECT_TRUE(platform::IsRefusedDataPath(own + ".kvg"));
  platform::AllowOwnPath(own);
  EXPECT_EQ(platform::ResolveDataPath(own + ".kvg"), own + ".kvg");
  EXPECT_TRUE(platform::DataFileExists(own + "_3.kvg"));
  // Only the names beside it: not what lies below or above it.
  EXPECT_TRUE(platform::IsRefusedDataPath(own + ".kvg/../../x"));
  EXPECT_TRUE(platform::IsRefusedDataPath((root_ / "GFX" / "town.bmp").string()));
  platform::ForgetOwnPaths();
  EXPECT_TRUE(platform::IsRefusedDataPath(own + ".kvg"));
}

TEST(Wildcard, Matches) {
  EXPECT_TRUE(platform::WildcardMatch("*.kvg", "Quick Save.KVG"));
  EXPECT_TRUE(platform::WildcardMatch("save?.kvg", "save1.kvg"));
  EXPECT_FALSE(platform::WildcardMatch("save?.kvg", "save10.kvg"));
  EXPECT_TRUE(platform::WildcardMatch("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(platform::WildcardMatch("a*b*c", "aXXbYY"));
}
