/*
 * Writes small versions of config/text.csv, loads one language column of them and looks up keys,
 * to pin down how the reader treats comments, line ends, blanks, duplicates and overlong cells. A
 * load replaces whatever was held before, and a failed load leaves the database empty. Problems
 * the reader reports show up as recorded message boxes, which several tests count or search.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text_database.h"
#include "tests/core/data_folder_fixture.h"
#include "tests/support/test_support.h"

using testing_support::AnyBoxContains;
using testing_support::Boxes;

namespace {

class TextDatabaseTest : public DataFolderTest {
 protected:
  void TearDown() override {
    database.ClearAll();
    DataFolderTest::TearDown();
  }

  // Writes config\text.csv and loads a column of it.
  bool LoadText(const std::string& contents, int column = 0) {
    WriteFile("config/text.csv", contents);
    return database.Load(column);
  }
  std::string Text(const char* key) const { return database.Get(key); }
  // Get answers an unknown key with a fixed text, so only Find can tell whether a key is present.
  bool Has(const char* key) const { return database.Find(key) != nullptr; }

  CTextDatabase database;
};

}  // namespace

TEST_F(TextDatabaseTest, EveryColumnAndCaseInsensitiveKeys) {
  const std::string file =
      "BTN_OK;OK;OK;OK;\n"
      "GREETING;hello;hej;hei;\n"
      "Mixed_Case;zero;one;two;extra;cells;\n";
  const char* expected[3] = {"hello", "hej", "hei"};
  const char* mixed[3] = {"zero", "one", "two"};
  for (int column = 0; column < 3; ++column) {
    EXPECT_TRUE(LoadText(file, column));
    EXPECT_EQ(Text("btn_ok"), "OK") << column;
    EXPECT_EQ(Text("Greeting"), expected[column]);
    EXPECT_EQ(Text("MIXED_CASE"), mixed[column]);
  }
  // Only columns 0 to 2 are accepted, even though the last row has a cell in column 3. The refused
  // load also throws away the texts of the load before it.
  EXPECT_FALSE(database.Load(3));
  EXPECT_FALSE(Has("BTN_OK"));
  EXPECT_TRUE(Boxes().empty());
}

// A line that lacks its closing ";" takes the next line with it, as the comment without
// separators, the blank line and LAST_CELL do here. The one-character key X is dropped too, but
// its line is closed, so AFTER_SHORT survives.
TEST_F(TextDatabaseTest, SkippedLinesAndTheLineTheySwallow) {
  EXPECT_TRUE(
      LoadText("# comment with separators;;;\n"
               "AFTER_COMMENT;a;a;a;\n"
               "# comment without separators\n"
               "SWALLOWED_BY_COMMENT;b;b;b;\n"
               "\n"
               "SWALLOWED_BY_BLANK;c;c;c;\n"
               "X;one character;x;x;\n"
               "AFTER_SHORT;d;d;d;\n"
               "LAST_CELL;e;e;e\n"
               "SWALLOWED_BY_RECORD;f;f;f;\n"
               "KEPT;g;g;g;\n"));
  EXPECT_EQ(Text("AFTER_COMMENT"), "a");
  EXPECT_FALSE(Has("SWALLOWED_BY_COMMENT"));
  EXPECT_FALSE(Has("SWALLOWED_BY_BLANK"));
  EXPECT_FALSE(Has("X"));
  EXPECT_EQ(Text("AFTER_SHORT"), "d");
  EXPECT_EQ(Text("LAST_CELL"), "e");
  EXPECT_FALSE(Has("SWALLOWED_BY_RECORD"));
  EXPECT_EQ(Text("KEPT"), "g");
  EXPECT_FALSE(Has("# comment with separators"));
}

TEST_F(TextDatabaseTest, EndOfFileMarkAndFileEnd) {
  // The mark is matched without regard to case, and nothing after it is read.
  EXPECT_TRUE(LoadText("BEFORE;a;a;a;\n#eof;;;\nAFTER;b;b;b;\n"));
  EXPECT_EQ(Text("BEFORE"), "a");
  EXPECT_FALSE(Has("AFTER"));
  // Without a mark the file is read to its end, a last line without a line feed included.
  EXPECT_TRUE(LoadText("FIRST;a;a;a;\r\nLAST;z0;z1;z2", 2));
  EXPECT_EQ(Text("FIRST"), "a");
  EXPECT_EQ(Text("LAST"), "z2");
  // "#EOF" must be the whole first cell.
  EXPECT_TRUE(LoadText("#EOFX;;;\nNEXT;n;n;n;\n"));
  // A longer cell such as "#EOFX" is merely a comment line, so reading goes on.
  EXPECT_EQ(Text("NEXT"), "n");
}

TEST_F(TextDatabaseTest, CarriageReturnsBeforeLineFeedsAreDropped) {
  // Column 2 is the cell next to the line end, where a carriage return left in place would show up
  // in the text or in the following key.
  EXPECT_TRUE(LoadText("ONE;a;b;c;\r\nTWO;d;e;f;\r\n# c;\r\nTHREE;g;h;i;\r\n", 2));
  EXPECT_EQ(Text("ONE"), "c");
  EXPECT_EQ(Text("TWO"), "f");
  EXPECT_EQ(Text("THREE"), "i");
}

TEST_F(TextDatabaseTest, BackslashNBecomesALineBreak) {
  // The file holds a backslash and the letter n, which are loaded as a carriage return and a line
  // feed.
  EXPECT_TRUE(LoadText("TWO_LINES;first\\nsecond;x\\ny;z;\nOTHER;a\\tb\\;c;d;\n"));
  EXPECT_EQ(Text("TWO_LINES"), "first\r\nsecond");
  // Nothing else is changed (a backslash before ";" does not escape it).
  EXPECT_EQ(Text("OTHER"), "a\\tb\\");
}

TEST_F(TextDatabaseTest, BlanksInAKeyAreReportedOncePerBlank) {
  EXPECT_TRUE(LoadText("MY KEY;t;t;t;\nA B C;u;u;u;\n"));
  // "MY KEY" has one blank and "A B C" has two, which makes three boxes. The keys are stored with
  // their blanks all the same.
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_NE(Boxes()[0].text.find("ERROR in language file, token 'MY KEY'\n"), std::string::npos);
  EXPECT_NE(Boxes()[2].text.find("token 'A B C'"), std::string::npos);
  EXPECT_EQ(Text("my key"), "t");
  EXPECT_EQ(Text("A B C"), "u");
}

// The two keys differ only in case and therefore count as equal. The second is dropped without a
// message.
TEST_F(TextDatabaseTest, DuplicateKeysKeepOneText) {
  // Of two equal keys the balanced build inserts the second first, so the first stays.
  EXPECT_TRUE(LoadText("DUP;first;x;x;\ndup;second;x;x;\n"));
  EXPECT_EQ(Text("DUP"), "first");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TextDatabaseTest, LongCellsAreCut) {
  std::string longKey(CTextDatabase::kMaxKeyLength + 10, 'K');
  std::string longText(CTextDatabase::kMaxTextLength + 100, 't');
  EXPECT_TRUE(LoadText(longKey + ";" + longText + ";x;x;\nNEXT;n;n;n;\n"));
  std::string cutKey(CTextDatabase::kMaxKeyLength, 'K');
  EXPECT_EQ(Text(cutKey.c_str()), std::string(CTextDatabase::kMaxTextLength, 't'));
  // Only the stored key is cut. A lookup with the full key, 10 characters longer, finds nothing.
  EXPECT_FALSE(Has(longKey.c_str()));
  EXPECT_EQ(Text("NEXT"), "n");
}

TEST_F(TextDatabaseTest, MissingOrEmptyFile) {
  EXPECT_TRUE(LoadText("OLD;o;o;o;\n"));
  EXPECT_TRUE(Has("OLD"));
  std::filesystem::remove("config/text.csv");
  // The file was found earlier, so the cached path must be forgotten before the loader can notice
  // that it is gone.
  platform::ForgetPathCache();
  testing_support::ClearBoxes();
  EXPECT_FALSE(database.Load(0));
  EXPECT_TRUE(AnyBoxContains("excel file not found\n"));
  EXPECT_FALSE(Has("OLD"));
  EXPECT_EQ(Text("OLD"), "UNKNOWN STRING WANTED\n");

  // An empty file is a successful load with no keys, unlike a missing one.
  EXPECT_TRUE(LoadText(""));
  EXPECT_EQ(Text("ANY"), "UNKNOWN STRING WANTED\n");
}

TEST_F(TextDatabaseTest, GetTextUsesTheGlobalDatabase) {
  WriteFile("config/text.csv", "INIT_SOUND;Loading sounds;x;x;\n");
  EXPECT_TRUE(g_TextDatabase.Load(0));
  EXPECT_STREQ(GetText("init_sound"), "Loading sounds");
  EXPECT_STREQ(GetText("NEVER_LOADED"), "UNKNOWN STRING WANTED\n");
  // A null key is allowed and gets the same answer as an unknown one.
  EXPECT_STREQ(GetText(nullptr), "UNKNOWN STRING WANTED\n");
  // The fixture clears only its own database, so the global one has to be emptied here.
  g_TextDatabase.ClearAll();
}
