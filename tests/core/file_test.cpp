/*
 * Checks the binary file class, the reader for semicolon-separated tables and the writer that
 * replaces a file by renaming, all against real files in the fixture's data folder. The file tests
 * take one object through open, read, write and seek and watch the return value, the message or
 * box, and g_FileErrorFlag. That flag is global, so it is cleared before a step that should raise
 * it. The table tests write short texts and compare the cells with the end-of-file answers. The
 * last tests look at what a replacement leaves on disk.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/file.h"
#include "platform/paths.h"
#include "tests/core/data_folder_fixture.h"
#include "tests/support/test_support.h"

using testing_support::AnyBoxContains;
using testing_support::Boxes;

namespace {

using FileTest = DataFolderTest;
using CsvTest = DataFolderTest;

// Every cell of a table with the answer of ReadCell, until the file has ended.
std::vector<std::pair<std::string, bool>> AllCells(CCsvFile& csv) {
  std::vector<std::pair<std::string, bool>> cells;
  for (;;) {
    char buffer[64];
    bool ended = csv.ReadCell(buffer, sizeof buffer);
    // Stored before the answer is tested, because the cell closed by the end of the file comes
    // with false and can still hold text.
    cells.emplace_back(buffer, ended);
    if (!ended) return cells;
  }
}

}  // namespace

// The failure is reported once, at the open; later calls answer false or -1 without a second box.
// The constructors differ: without a mode the size of a missing file is 0, with a mode it is -1.
TEST_F(FileTest, MissingFileShowsOneBoxAndFailsEveryRead) {
  g_FileErrorFlag = false;
  CFile file("data\\missing.bin");
  EXPECT_TRUE(file.Failed());
  EXPECT_EQ(file.Size(), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(AnyBoxContains(" Could not open file data\\missing.bin! \r\n"));
  EXPECT_TRUE(g_FileErrorFlag);
  char byte;
  EXPECT_FALSE(file.Read(&byte, 1));
  EXPECT_FALSE(file.SeekSet(0));
  EXPECT_EQ(file.Tell(), -1);
  EXPECT_EQ(Boxes().size(), 1u);

  CFile withMode("missing.bin", "rb");
  EXPECT_TRUE(withMode.Failed());
  EXPECT_EQ(withMode.Size(), -1);
}

// Open answers the other way round from Read: true means failure. Opening again replaces the
// current file, so the size goes from 3 to 5, and a failed open leaves size 0.
TEST_F(FileTest, OpenAnswersTrueOnFailure) {
  WriteFile("a.bin", "abc");
  WriteFile("b.bin", "hello");
  CFile file("a.bin");
  EXPECT_FALSE(file.Failed());
  EXPECT_EQ(file.Size(), 3);
  EXPECT_FALSE(file.Open("b.bin"));  // success answers false
  EXPECT_EQ(file.Size(), 5);
  char text[6] = {};
  EXPECT_TRUE(file.Read(text, 5));
  EXPECT_STREQ(text, "hello");
  EXPECT_TRUE(file.Open("none.bin"));
  EXPECT_EQ(file.Size(), 0);
  // A failed object opens again.
  EXPECT_FALSE(file.Open("A.BIN"));  // names are found case-insensitively
  EXPECT_TRUE(file.Read(text, 3));
}

// Size 0 does not tell an empty file from a missing one; Failed() does. Asking the empty file for
// one byte is an error that stays with the object, described in Message() and without a box.
TEST_F(FileTest, EmptyFileOpensButAShortReadFailsForGood) {
  WriteFile("empty.bin", "");
  WriteFile("three.bin", "xyz");
  {
    CFile file("empty.bin");
    EXPECT_FALSE(file.Failed());
    EXPECT_EQ(file.Size(), 0);
    g_FileErrorFlag = false;
    char byte;
    EXPECT_FALSE(file.Read(&byte, 1));
    EXPECT_TRUE(file.Failed());
    EXPECT_TRUE(g_FileErrorFlag);
    EXPECT_NE(file.Message().find(" Error reading file empty.bin ("), std::string::npos);
  }
  CFile file("three.bin");
  char two[2];
  EXPECT_FALSE(file.ReadItems(two, 2, 2));  // 4 bytes wanted, 3 there
  // Once failed, later reads answer false without touching the stream.
  EXPECT_TRUE(file.SeekSet(0));
  EXPECT_FALSE(file.Read(two, 1));
  EXPECT_EQ(file.Tell(), -1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(FileTest, WritesReadsAndSeeks) {
  {
    CFile out("out.bin", "wb");
    ASSERT_FALSE(out.Failed());
    EXPECT_EQ(out.Size(), 0);
    EXPECT_TRUE(out.Write("abcdef", 6));
    EXPECT_EQ(out.Tell(), 6);
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(out.IsOpen());
  }
  CFile in("out.bin");
  EXPECT_EQ(in.Size(), 6);
  char two[3] = {};
  // Traced through abcdef: from 2, two bytes give cd and position 4; three back is 1, which gives
  // bc; one before the end is f.
  EXPECT_TRUE(in.SeekSet(2));
  EXPECT_TRUE(in.Read(two, 2));
  EXPECT_STREQ(two, "cd");
  EXPECT_EQ(in.Tell(), 4);
  EXPECT_TRUE(in.SeekCur(-3));
  EXPECT_TRUE(in.Read(two, 2));
  EXPECT_STREQ(two, "bc");
  EXPECT_TRUE(in.SeekEnd(-1));
  EXPECT_TRUE(in.Read(two, 1));
  EXPECT_EQ(two[0], 'f');
  g_FileErrorFlag = false;
  EXPECT_FALSE(in.SeekSet(-5));
  EXPECT_TRUE(in.Failed());
  EXPECT_TRUE(g_FileErrorFlag);
  EXPECT_NE(in.Message().find(" Error seeking in file out.bin!\n"), std::string::npos);
}

TEST_F(FileTest, WriteToAReadOnlyStreamFails) {
  WriteFile("r.bin", "abc");
  CFile file("r.bin");
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_TRUE(file.Failed());
  // Close answers false after the failed write, so a caller that checks just Close still learns of
  // the error.
  EXPECT_EQ(file.Message(), " Error writing file r.bin!\n");
  EXPECT_FALSE(file.Close());
}

// The answer is true when a semicolon or line feed closed the cell and false when the end of the
// file did. A text that ends in a line feed therefore gives one more empty cell. A carriage return
// is dropped right before a line feed and kept elsewhere, even as the last byte.
TEST_F(CsvTest, CellsEndAtSemicolonOrLineFeed) {
  struct Case {
    const char* name;
    const char* bytes;
    std::vector<std::pair<std::string, bool>> cells;
  } cases[] = {
      {"lf", "a;b\nc;\n", {{"a", true}, {"b", true}, {"c", true}, {"", true}, {"", false}}},
      {"cr lf", "a;b\r\nc\r\n", {{"a", true}, {"b", true}, {"c", true}, {"", false}}},
      {"cr inside a cell stays", "a\rb;\r", {{"a\rb", true}, {"\r", false}}},
      {"trailing semicolons",
       "k;v;;\n",
       {{"k", true}, {"v", true}, {"", true}, {"", true}, {"", false}}},
      {"last line without line feed", "x;y\nlast", {{"x", true}, {"y", true}, {"last", false}}},
      {"empty file", "", {{"", false}}},
  };
  for (const auto& c : cases) {
    WriteFile("t.csv", c.bytes);
    CCsvFile csv("t.csv");
    EXPECT_EQ(AllCells(csv), c.cells) << c.name;
  }
  EXPECT_TRUE(Boxes().empty());
}

// The buffer size includes the terminator, so 4 bytes hold abc, while the limit for a std::string
// counts characters, so 2 gives ne. The cut part is read past; otherwise the second cell would
// start at defgh.
TEST_F(CsvTest, LongCellKeepsItsStartAndSkipsTheRest) {
  WriteFile("t.csv", "abcdefgh;next\n");
  CCsvFile csv("t.csv");
  char small[4];
  EXPECT_TRUE(csv.ReadCell(small, sizeof small));
  EXPECT_STREQ(small, "abc");
  std::string text;
  EXPECT_TRUE(csv.ReadCell(text, 2));
  EXPECT_EQ(text, "ne");
  EXPECT_FALSE(csv.ReadCell(text, 100));
}

// Reading stops at the first character that does not fit, and a cell without a number gives 0 with
// the answer true, so 0 can also mean an empty cell. Past the end the variable keeps its value, as
// 42 and 4.0 show.
TEST_F(CsvTest, NumbersFollowTheCLibrary) {
  WriteFile("t.csv", "12abc;;  -7;x;2.5;-1e1\n3;9");
  CCsvFile csv("t.csv");
  int value = 99;
  EXPECT_TRUE(csv.ReadInt(value));
  EXPECT_EQ(value, 12);
  EXPECT_TRUE(csv.ReadInt(value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(csv.ReadInt(value));
  EXPECT_EQ(value, -7);
  EXPECT_TRUE(csv.ReadInt(value));
  EXPECT_EQ(value, 0);
  double real = 0;
  EXPECT_TRUE(csv.ReadDouble(real));
  EXPECT_DOUBLE_EQ(real, 2.5);
  EXPECT_TRUE(csv.ReadDouble(real));
  EXPECT_DOUBLE_EQ(real, -10.0);
  EXPECT_TRUE(csv.ReadInt(value));
  EXPECT_EQ(value, 3);
  // The last cell of a file without a line feed still counts; then the file has ended.
  EXPECT_TRUE(csv.ReadInt(value));
  EXPECT_EQ(value, 9);
  value = 42;
  EXPECT_FALSE(csv.ReadInt(value));
  EXPECT_EQ(value, 42);
  real = 4.0;
  EXPECT_FALSE(csv.ReadDouble(real));
  EXPECT_EQ(real, 4.0);
}

TEST_F(CsvTest, NumbersBeyondTheirRangeSaturate) {
  // A damaged table: what the C library leaves undefined reads as the nearest value.
  WriteFile("t.csv", "99999999999;-99999999999;2147483647;1e999;-1e999;1e-999;0x10\n");
  CCsvFile csv("t.csv");
  int value = 0;
  for (int expected : {INT_MAX, INT_MIN, INT_MAX}) {
    EXPECT_TRUE(csv.ReadInt(value));
    EXPECT_EQ(value, expected);
  }
  double real = 0;
  // 1e-999 is too small for a double and gives 0. In 0x10 reading stops at the x, so the result is
  // 0 and not 16.
  for (double expected : {HUGE_VAL, -HUGE_VAL, 0.0, 0.0}) {
    EXPECT_TRUE(csv.ReadDouble(real));
    EXPECT_EQ(real, expected);
  }
}

TEST_F(CsvTest, CountSkipAndRewind) {
  WriteFile("t.csv", "a;b;c\nd\ne;f\n");
  CCsvFile csv("t.csv");
  // Counting rewinds the table, so the next read starts at a; further down it does so from the end
  // of the file too.
  EXPECT_EQ(csv.CountLines(), 3);
  char cell[8];
  EXPECT_TRUE(csv.ReadCell(cell, sizeof cell));
  EXPECT_STREQ(cell, "a");
  EXPECT_TRUE(csv.SkipCells(1));
  EXPECT_TRUE(csv.ReadCell(cell, sizeof cell));
  EXPECT_STREQ(cell, "c");
  EXPECT_TRUE(csv.SkipLines(1));  // past "d\n"
  EXPECT_TRUE(csv.ReadCell(cell, sizeof cell));
  EXPECT_STREQ(cell, "e");
  EXPECT_FALSE(csv.SkipLines(2));
  EXPECT_EQ(csv.CountLines(), 3);
  EXPECT_TRUE(csv.SkipCells(4));   // a, b, c, d
  EXPECT_FALSE(csv.SkipCells(3));  // e, f, then the end
}

// A missing table gives one box and then acts like a table at its end. ReadCell still empties the
// buffer, so no old text remains, while ReadInt keeps the old value.
TEST_F(CsvTest, MissingTableIsReportedAndReadsAsEmpty) {
  CCsvFile csv("config\\nothing.csv");
  EXPECT_FALSE(csv.IsOpen());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(AnyBoxContains("excel file not found\n"));
  char cell[8] = "junk";
  EXPECT_FALSE(csv.ReadCell(cell, sizeof cell));
  EXPECT_STREQ(cell, "");
  int value = 5;
  EXPECT_FALSE(csv.ReadInt(value));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(csv.CountLines(), 0);
  EXPECT_FALSE(csv.SkipLines(1));
  EXPECT_FALSE(csv.SkipCells(1));
}

TEST_F(CsvTest, FindsWindowsPathsCaseInsensitively) {
  WriteFile("Config/Table.CSV", "v\n");
  CCsvFile csv("config\\table.csv");
  std::string cell;
  EXPECT_TRUE(csv.ReadCell(cell, 10));
  EXPECT_EQ(cell, "v");
}

namespace {
bool FailingRename(std::string_view, std::string_view) { return false; }
}  // namespace

TEST_F(FileTest, ReplaceDataFileLeavesTheOldFileWhenTheRenameFails) {
  WriteFile("keep.dat", "old contents");
  EXPECT_TRUE(ReplaceDataFile("keep.dat", "new", 3));
  EXPECT_EQ(ReadFile("keep.dat"), "new");
  EXPECT_TRUE(TemporaryFiles().empty());

  // The replaced rename function is global and is put back right after the call, or later
  // replacements would fail too. The failed attempt must leave the earlier contents and remove its
  // temporary.
  SetReplaceRenameFunction(&FailingRename);
  EXPECT_FALSE(ReplaceDataFile("keep.dat", "newer", 5));
  SetReplaceRenameFunction(nullptr);
  EXPECT_EQ(ReadFile("keep.dat"), "new");
  EXPECT_TRUE(TemporaryFiles().empty());

  // A folder that does not exist: the box of the open, nothing written.
  EXPECT_FALSE(ReplaceDataFile("nofolder\\x.dat", "a", 1));
  EXPECT_TRUE(AnyBoxContains("Could not open file nofolder\\x.dat."));
}

TEST_F(FileTest, ReplaceDataFileWritesThroughATemporaryOfItsOwn) {
  // The fixed name of an older writer, blocked by a folder, and another writer's temporary:
  // neither is used, and neither is touched.
  std::filesystem::create_directories("keep.dat.tmp");
  const std::string other = platform::UniqueTemporaryName("keep.dat");
  WriteFile(other, "another writer");
  EXPECT_TRUE(ReplaceDataFile("keep.dat", "mine", 4));
  EXPECT_EQ(ReadFile("keep.dat"), "mine");
  EXPECT_EQ(ReadFile(other), "another writer");
  EXPECT_TRUE(std::filesystem::is_directory("keep.dat.tmp"));
  EXPECT_TRUE(testing_support::Boxes().empty());

  const std::string a = platform::UniqueTemporaryName("scenarios\\x.kvg");
  const std::string b = platform::UniqueTemporaryName("scenarios\\x.kvg");
  EXPECT_NE(a, b);
  for (const std::string& name : {a, b}) {
    // The temporary keeps the whole target path as its beginning, so it lies in the same folder as
    // the file it will replace.
    EXPECT_EQ(name.rfind("scenarios\\x.kvg.", 0), 0u) << name;
    EXPECT_TRUE(name.ends_with(".tmp")) << name;
  }
}
