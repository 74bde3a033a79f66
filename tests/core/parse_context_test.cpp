/*
 * Checks CParseContext, which reads data files as "key = value" statements and passes top-level
 * blocks to registered readers. The fixture installs fake readers that append what they see to
 * g_Seen, so a test can compare the order of blocks and statements with a list. Errors show up as
 * message boxes, which the test support collects. Both records are global and are cleared in
 * SetUp; a test that reads several files has to clear them itself where it needs a fresh start.
 * The rest covers includes, integer lists, error reports and use after Close.
 */
#include "core/parse_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/keywords.h"
#include "tests/core/data_file_helpers.h"
#include "tests/support/test_support.h"

using datafile_test::FinishesWithin;
using datafile_test::WriteScratch;

namespace {

// What the fake top-level readers saw, in order.
std::vector<std::string> g_Seen;

// Reads "key = value" statements of a block and records "block:key=value"; nested blocks
// are skipped.
int RecordBlock(CParseContext& context, const char* block) {
  // An answer other than 1 does not end the block by itself. After two words without "=" the loop
  // simply goes on, because ReadStatement has consumed them; only a "}" or the end of the file
  // returns.
  for (;;) {
    if (context.ReadStatement() == 1) {
      if (context.value.kind == kTokenLeftCurly) {
        // Starts at 1 because ReadStatement has already taken the opening brace as the value. For
        // "sub = { a = 1 }" the closing brace brings it to 0. The test on Next ends the loop if
        // the file is cut off inside the nested block.
        int depth = 1;
        while (depth > 0 && context.Tokenizer()->Next() == 1) {
          int kind = context.Tokenizer()->Current().kind;
          depth += kind == kTokenLeftCurly ? 1 : kind == kTokenRightCurly ? -1 : 0;
        }
        continue;
      }
      g_Seen.push_back(std::string(block) + ":" + context.key.text + "=" + context.value.text);
      continue;
    }
    int next = context.Tokenizer()->Peek().kind;
    if (next == kTokenRightCurly) {
      // ReadStatement leaves the closing brace unread, so it must be taken here, or the caller
      // would meet it as a stray one.
      context.Tokenizer()->Next();
      return 0;
    }
    if (next == kTokenEndOfFile) return -1;
  }
}

// The block name is recorded before the body is read, so it appears in g_Seen even if the block is
// empty or cut off.
int ReadCountry(CParseContext& c) {
  g_Seen.push_back("country");
  return RecordBlock(c, "country");
}
int ReadProvince(CParseContext& c) {
  g_Seen.push_back("province");
  return RecordBlock(c, "province");
}
int ReadGlobaldata(CParseContext& c) {
  g_Seen.push_back("globaldata");
  return RecordBlock(c, "globaldata");
}
int ReadInterfaceBlock(CParseContext& c) {
  g_Seen.push_back("interface");
  return RecordBlock(c, "interface");
}
int ReadHeader(CParseContext& c) {
  g_Seen.push_back("header");
  int result = RecordBlock(c, "header");
  // Gives the tests a header that fails on demand. The entry must be the last one in the block to
  // be noticed; back() is valid because "header" was pushed above.
  return result == 0 && g_Seen.back() == "header:fail=yes" ? -2 : result;
}
// A combat "block" is accepted when its value is "{" and fails otherwise.
int ReadCombat(CParseContext& c) {
  g_Seen.push_back("combat");
  // The combat reader is called even when no block follows, so it has to check the value itself
  // before reading a body.
  if (c.value.kind != kTokenLeftCurly) return -2;
  return RecordBlock(c, "combat");
}

class ParseContextTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterKeywords();
    TopLevelReaders readers;
    readers.country = ReadCountry;
    readers.province = ReadProvince;
    readers.globaldata = ReadGlobaldata;
    readers.interfaceBlock = ReadInterfaceBlock;
    readers.header = ReadHeader;
    readers.combat = ReadCombat;
    SetTopLevelReaders(readers);
    g_Seen.clear();
    testing_support::ClearBoxes();
  }
  // Removes the fakes, since the registered readers are global and would otherwise stay in place
  // for later tests.
  void TearDown() override { SetTopLevelReaders({}); }

  // Returns everything in g_Seen, not just what this file added, so a second call in one test
  // needs a clear() first. ReadFile is expected to answer 0 even for a file it stops reading
  // early, as with an unknown key.
  std::vector<std::string> ReadWhole(const std::string& name, const std::string& content) {
    CParseContext context(WriteScratch(name, content), "r");
    EXPECT_EQ(context.ReadFile(), 0);
    return g_Seen;
  }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(ParseContextTest, ReadStatementAnswers) {
  CParseContext context(
      WriteScratch("statements.txt", "tag=SWE\nname = \"A b\"\nx y z = 1 list{ 1 } } a ="), "r");
  ASSERT_EQ(context.ReadStatement(), 1);
  EXPECT_EQ(context.key.kind, kKeywordTag);
  EXPECT_EQ(context.equals.kind, kTokenEquals);
  EXPECT_STREQ(context.value.text, "SWE");
  ASSERT_EQ(context.ReadStatement(), 1);
  EXPECT_STREQ(context.value.text, "A b");
  EXPECT_EQ(context.value.kind, kTokenString);
  // Two words without "=": both consumed, the next statement starts after them.
  EXPECT_EQ(context.ReadStatement(), -2);
  ASSERT_EQ(context.ReadStatement(), 1);
  EXPECT_STREQ(context.key.text, "z");
  EXPECT_STREQ(context.value.text, "1");
  // A word followed directly by "{".
  EXPECT_EQ(context.ReadStatement(), -2);
  EXPECT_STREQ(context.key.text, "list");
  // "1 } }" remain: a "}" answers 0 and stays unread.
  context.Tokenizer()->Next();
  // Asked twice to show that the answer 0 takes nothing. A caller that loops on ReadStatement must
  // take the brace with Next, or it would never get on.
  EXPECT_EQ(context.ReadStatement(), 0);
  EXPECT_EQ(context.ReadStatement(), 0);
  EXPECT_EQ(context.Tokenizer()->Next(), 1);
  EXPECT_EQ(context.Tokenizer()->Next(), 1);
  EXPECT_EQ(context.Tokenizer()->Current().kind, kTokenRightCurly);
  // "a =" and then the end of the file.
  EXPECT_EQ(context.ReadStatement(), -1);
  // The end of the file can be asked for again and gives the same answer.
  EXPECT_EQ(context.ReadStatement(), -1);
}

TEST_F(ParseContextTest, TopLevelObjectsGoToTheirReaders) {
  Strings seen = ReadWhole("top.txt",
                           "header = { id = 3 }\n"
                           "globaldata = { name = \"Test\" }\n"
                           "province = { id = 5 winter = yes }\n"
                           "country = { tag = SWE sub = { a = 1 } major = yes }\n"
                           "country = SWE\n"  // not a block: passed over silently
                           "interface = { zoom = 1 }\n"
                           "combat = { id = 2 }\n");
  // "sub" is missing from the list because RecordBlock skips nested blocks, while "major" after it
  // shows that the skip ended at the right brace.
  EXPECT_EQ(seen, (Strings{"header", "header:id=3", "globaldata", "globaldata:name=Test",
                           "province", "province:id=5", "province:winter=yes", "country",
                           "country:tag=SWE", "country:major=yes", "interface", "interface:zoom=1",
                           "combat", "combat:id=2"}));
  EXPECT_TRUE(testing_support::Boxes().empty());
}

TEST_F(ParseContextTest, TopLevelErrors) {
  // A block key without "{" is reported and reading goes on.
  EXPECT_EQ(ReadWhole("nocurly.txt", "globaldata = 5\ncountry = { tag = A }"),
            (Strings{"country", "country:tag=A"}));
  EXPECT_TRUE(testing_support::AnyBoxContains("ERROR : (No left curly) 'globaldata = 5'"));

  // An unknown key stops the file.
  g_Seen.clear();
  testing_support::ClearBoxes();
  // The country with tag B is never reached, unlike the one after "globaldata = 5" above.
  EXPECT_EQ(ReadWhole("illegal.txt", "country = { tag = A }\nfoo = { }\ncountry = { tag = B }"),
            (Strings{"country", "country:tag=A"}));
  EXPECT_TRUE(testing_support::AnyBoxContains("ERROR : (Illegal top level object) 'foo = {'"));

  // A failing header or combat reader stops the file, as does a statement without "=".
  for (const char* file : {"header = { fail = yes } country = { }", "combat = 3 country = { }",
                           "country province country = { }"}) {
    // ReadWhole returns without clearing, so entries from the file before would spoil the count.
    g_Seen.clear();
    ReadWhole("stops.txt", file);
    EXPECT_EQ(std::count(g_Seen.begin(), g_Seen.end(), "country"), 0) << file;
  }
}

TEST_F(ParseContextTest, StrayClosingCurlyIsTakenAndReported) {
  // The "}" after the globaldata block must not run the globaldata reader again.
  Strings seen = ReadWhole("stray.txt", "globaldata = { a = 1 } }\ncountry = { tag = B }\n}");
  EXPECT_EQ(seen, (Strings{"globaldata", "globaldata:a=1", "country", "country:tag=B"}));
  // One box for each stray brace: the one after the globaldata block and the one at the end of the
  // file.
  ASSERT_EQ(testing_support::Boxes().size(), 2u);
  EXPECT_NE(testing_support::Boxes()[0].text.find("(Unexpected right curly) '}  ' Line = 1"),
            std::string::npos)
      << testing_support::Boxes()[0].text;
}

TEST_F(ParseContextTest, IncludesReadInPlaceAndInOrder) {
  WriteScratch("inc_b.txt", "country = { tag = B }\n");
  WriteScratch("inc_a.txt",
               "country = { tag = A1 }\ninclude = datafile_scratch\\inc_b.txt\n"
               "country = { tag = A2 }\n");
  Strings seen = ReadWhole("inc_main.txt",
                           "country = { tag = M1 }\n"
                           "include = \"DATAFILE_SCRATCH\\INC_A.TXT\"\n"
                           "include = datafile_scratch\\missing.txt\n"
                           "country = { tag = M2 }\n");
  // B stands between A1 and A2, so an included file is read to its end before the including one
  // goes on. M2 shows that a missing file is reported without stopping the reading. The upper-case
  // path must find inc_a.txt as well.
  EXPECT_EQ(seen,
            (Strings{"country", "country:tag=M1", "country", "country:tag=A1", "country",
                     "country:tag=B", "country", "country:tag=A2", "country", "country:tag=M2"}));
  EXPECT_TRUE(testing_support::AnyBoxContains("Couldn't open file:datafile_scratch\\missing.txt"));
}

TEST_F(ParseContextTest, IncludeCannotRecurse) {
  WriteScratch("self.txt", "country = { tag = S }\ninclude = datafile_scratch\\self.txt\n");
  WriteScratch("loop_a.txt", "country = { tag = A }\ninclude = datafile_scratch\\loop_b.txt\n");
  WriteScratch("loop_b.txt", "country = { tag = B }\ninclude = datafile_scratch\\Loop_A.txt\n");
  // The lambda holds its own share of the result, so the vector lives as long as either side needs
  // it.
  auto seen = std::make_shared<Strings>();
  ASSERT_TRUE(FinishesWithin([seen] {
    for (const char* file : {"datafile_scratch\\self.txt", "datafile_scratch\\loop_a.txt"}) {
      CParseContext context(file, "r");
      context.ReadFile();
    }
    *seen = g_Seen;
  }));
  // Each file is read once. loop_b names its includer as "Loop_A.txt", so the check for a file
  // already being read must ignore case. One refusal for self.txt and one for the loop make the
  // two boxes.
  EXPECT_EQ(*seen, (Strings{"country", "country:tag=S", "country", "country:tag=A", "country",
                            "country:tag=B"}));
  EXPECT_EQ(testing_support::Boxes().size(), 2u);
  EXPECT_TRUE(testing_support::AnyBoxContains("(Recursive include)"));
}

TEST_F(ParseContextTest, IncludeDepthIsLimited) {
  // Longer than the limit, so that the limit ends the chain and not a missing file. Without it the
  // count below would be kMaxIncludeDepth + 4.
  const int files = kMaxIncludeDepth + 4;
  for (int k = 0; k < files; ++k) {
    WriteScratch("chain" + std::to_string(k) + ".txt", "country = { tag = C" + std::to_string(k) +
                                                           " }\ninclude = datafile_scratch\\chain" +
                                                           std::to_string(k + 1) + ".txt\n");
  }
  CParseContext context("datafile_scratch\\chain0.txt", "r");
  context.ReadFile();
  // chain0 is opened directly and does not count as an include, hence the one extra file.
  EXPECT_EQ(std::count(g_Seen.begin(), g_Seen.end(), "country"), kMaxIncludeDepth + 1);
  EXPECT_EQ(g_Seen.back(), "country:tag=C" + std::to_string(kMaxIncludeDepth));
  EXPECT_TRUE(testing_support::AnyBoxContains("(Includes nested too deep)"));
}

TEST_F(ParseContextTest, IncludePathsStayInTheDataFolder) {
  Strings seen = ReadWhole("escape.txt",
                           "include = ..\\outside.txt\n"
                           "include = \"/etc/passwd\"\n"
                           "include = \"datafile_scratch/../../x\"\n"
                           "include = \"C:\\x.txt\"\n"
                           "country = { tag = OK }\n");
  // The paths try a leading "..", an absolute path, a ".." that climbs out from within the folder,
  // and a drive letter. None of them stops the file, so the country after them is still read.
  EXPECT_EQ(seen, (Strings{"country", "country:tag=OK"}));
  // Each is refused by the resolver and fails to open, as a missing file does.
  EXPECT_EQ(testing_support::Boxes().size(), 4u);
  EXPECT_TRUE(testing_support::AnyBoxContains("Couldn't open file:/etc/passwd"));
  EXPECT_TRUE(testing_support::AnyBoxContains("Couldn't open file:..\\outside.txt"));
}

// The files hold just what follows the opening brace. Commas are optional, and words, strings and
// "{" are passed over. The first "}" ends the list, so "-5 12 } 7 }" never gets to 7. At the end
// of the file the answer is -1, but the numbers read so far stay in the list.
TEST_F(ParseContextTest, IntegerLists) {
  struct Case {
    const char* body;
    std::vector<int> numbers;
    int answer;
  } cases[] = {
      {"1, 2 3,4, }", {1, 2, 3, 4}, 0},
      {"}", {}, 0},
      {"-5 12 } 7 }", {-5, 12}, 0},
      {"1 junk = \"s\" { 2 } 3 }", {1, 2}, 0},  // the nested "}" ends the list
      {"1 2", {1, 2}, -1},
      {"1 junk", {1}, -1},
  };
  for (const Case& c : cases) {
    std::string path = WriteScratch("intlist.txt", c.body);
    auto numbers = std::make_shared<std::vector<int>>();
    // 99 is none of the expected answers, so a body that never stores its result cannot pass.
    auto answer = std::make_shared<int>(99);
    ASSERT_TRUE(FinishesWithin([path, numbers, answer] {
      CParseContext context(path, "r");
      CList<int> list;
      *answer = context.ReadIntList(list);
      for (int n : list) numbers->push_back(n);
    })) << c.body;
    EXPECT_EQ(*numbers, c.numbers) << c.body;
    EXPECT_EQ(*answer, c.answer) << c.body;
  }
}

TEST_F(ParseContextTest, ReportErrorNamesFileAndLineAndNeverFormatsDataText) {
  std::string path = WriteScratch("report.txt", "\n\nname = \"%s%n%d\"\n");
  CParseContext context(path, "r");
  ASSERT_EQ(context.ReadStatement(), 1);
  // Both the message and the data text contain percent signs and must come out unchanged. Used as
  // a format string, "%n" would write through an argument that was never passed. The line is 3
  // because two empty lines come first.
  context.ReportError("Bad %s field");
  ASSERT_EQ(testing_support::Boxes().size(), 1u);
  EXPECT_TRUE(testing_support::AnyBoxContains(
      "ERROR : (Bad %s field) 'name = %s%n%d' Line = 3 file = " + path))
      << testing_support::Boxes()[0].text;
}

TEST_F(ParseContextTest, ReadsAfterCloseSeeTheEnd) {
  CParseContext context(WriteScratch("closed.txt", "a = 1"), "r");
  EXPECT_EQ(context.Close(), 0);
  // The statement "a = 1" was never read, yet a closed context answers as if the file had ended. A
  // second Close and a write answer -2 instead.
  EXPECT_EQ(context.ReadStatement(), -1);
  EXPECT_EQ(context.Close(), -2);
  EXPECT_EQ(context.WriteText("x"), -2);
}
