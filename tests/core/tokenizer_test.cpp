#include "core/tokenizer.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/keywords.h"
#include "tests/core/data_file_helpers.h"
#include "tests/support/test_support.h"

using datafile_test::DumpFile;
using datafile_test::WriteScratch;

namespace {

// Every token of the file as "kind:text@line|"; with the end, "end@line" of the last line.
std::string DumpWithLines(const std::string& path, bool withEnd = false) {
  CTokenizer tokenizer(path, "r");
  std::string out;
  while (tokenizer.Next() == 1) {
    out += std::to_string(tokenizer.Current().kind) + ":" + tokenizer.Current().text + "@" +
           std::to_string(tokenizer.LineNumber()) + "|";
  }
  return withEnd ? out + "end@" + std::to_string(tokenizer.LineNumber()) : out;
}

}  // namespace

TEST(Tokenizer, GoldenStreamOfEveryReadKind) {
  const std::string file =
      "country = {\n"
      "\ttag=SWE ! to the end of the line\n"
      "  name = \"Sverige; #! = {\" # a hash comment\n"
      "  list = { 1, -2 3.5 - 1.2.3 }\n"
      "  a = +5 b = 1e5 c = 0x1F\n"
      "  yes no Yes NO \"id\" id\n"
      "  ( ) , word{ word} word=word;comment\n"
      "}\n";
  EXPECT_EQ(DumpFile("golden1.txt", file),
            "27:country|1:=|3:{|"
            "58:tag|1:=|504:SWE|"
            "23:name|1:=|504:Sverige; #! = {|"
            "24:list|1:=|3:{|501:1|8:,|501:-2|501:3.5|501:-|501:1.2.3|4:}|"
            "504:a|1:=|504:+5|504:b|1:=|504:1e5|504:c|1:=|504:0x1F|"
            "70:yes|71:no|70:Yes|71:NO|504:id|500:id|"
            "5:(|6:)|8:,|504:word|3:{|504:word|4:}|504:word|1:=|504:word|"
            "4:}");
}

TEST(Tokenizer, CommentFormsAndWhiteSpace) {
  // Comments in a row, a comment right after a word, every white-space byte, and a
  // comment that the end of the file ends without a line feed.
  const std::string file =
      "# one\n; two\n! three\n"
      "a\x0B=\x0C"
      "b\r\n"
      "c;d = e\n"
      "\"\"   ;last";
  EXPECT_EQ(DumpFile("comments.txt", file), "504:a|1:=|504:b|504:c|504:");
}

TEST(Tokenizer, HighBytesAreWordCharacters) {
  // Windows-1252 letters and the no-break space (0xA0) belong to words.
  EXPECT_EQ(DumpFile("high.txt",
                     "G\xF6teborg \xC5land a\xA0"
                     "b \x85x\n"),
            "504:G\xF6teborg|504:\xC5land|504:a\xA0"
            "b|504:\x85x");
  for (int c = 128; c < 256; ++c) {
    EXPECT_EQ(CTokenizer::ClassifyChar(static_cast<unsigned char>(c)), 0) << c;
  }
  struct Case {
    char c;
    int kind;
  } cases[] = {{'=', 1}, {'"', 2}, {'{', 3}, {'}', 4}, {'(', 5}, {')', 6},  {',', 8},
               {'!', 9}, {'#', 9}, {';', 9}, {'a', 0}, {' ', 0}, {'\n', 0}, {'\0', 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CTokenizer::ClassifyChar(static_cast<unsigned char>(c.c)), c.kind) << c.c;
  }
}

TEST(Tokenizer, WordKinds) {
  RegisterKeywords();
  struct Case {
    const char* word;
    int kind;
  } cases[] = {{"Country", 27},  {"COUNTRY", 27},      {"country", 27}, {"provinces", 246},
               {"-", 501},       {"1.2.3", 501},       {"-17", 501},    {".5", 501},
               {"+3", 504},      {"1e3", 504},         {"0x10", 504},   {"SWE", 504},
               {"siege_p", 415}, {"DATECOMPLETED", 35}};
  for (const Case& c : cases) EXPECT_EQ(CTokenizer::ClassifyWord(c.word), c.kind) << c.word;
}

TEST(Tokenizer, LineCountingAcrossStringsAndComments) {
  RegisterKeywords();
  CTokenizer tokenizer(WriteScratch("lines.txt", "a = \"two\nlines\"\n# c\n\nb = 1"), "r");
  std::vector<std::pair<std::string, int>> seen;
  while (tokenizer.Next() == 1) seen.emplace_back(tokenizer.Current().text, tokenizer.LineNumber());
  std::vector<std::pair<std::string, int>> expected = {{"a", 0}, {"=", 0}, {"two\nlines", 1},
                                                       {"b", 4}, {"=", 4}, {"1", 4}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(tokenizer.Next(), 0);
}

TEST(Tokenizer, PeekHoldsTheTokenAndMarksTheEnd) {
  RegisterKeywords();
  CTokenizer tokenizer(WriteScratch("peek.txt", "x y"), "r");
  EXPECT_EQ(tokenizer.Peek().kind, kKeywordX);
  EXPECT_EQ(tokenizer.Peek().kind, kKeywordX);
  ASSERT_EQ(tokenizer.Next(), 1);
  EXPECT_EQ(tokenizer.Current().kind, kKeywordX);
  // A word that the end of the file ends still counts as read.
  ASSERT_EQ(tokenizer.Next(), 1);
  EXPECT_STREQ(tokenizer.Current().text, "y");
  EXPECT_EQ(tokenizer.Peek().kind, kTokenEndOfFile);
  EXPECT_EQ(tokenizer.Next(), 0);
  EXPECT_EQ(tokenizer.Next(), 0);
  EXPECT_EQ(tokenizer.Peek().kind, kTokenEndOfFile);
}

TEST(Tokenizer, LongTokensAreCutButConsumedWhole) {
  std::string word(3000, 'w');
  std::string quoted(2000, 'q');
  std::string dump = DumpFile("long.txt", word + " = \"" + quoted + "\" next");
  EXPECT_EQ(dump, "504:" + std::string(kTokenTextMax, 'w') +
                      "|1:=|504:" + std::string(kTokenTextMax, 'q') + "|504:next");
}

TEST(Tokenizer, WordKindsComeFromTheTextKept) {
  // A zero byte ends the text that a word's kind is taken from, and a word cut at the
  // longest token text takes its kind from what was kept; the rest is read and dropped.
  using namespace std::string_literals;
  const std::string digits(kTokenTextMax, '7');
  struct Case {
    std::string file;
    std::string dump;
  } cases[] = {
      {"id\0x = 1"s, "500:id|1:=|501:1"},
      {"12\0ab }"s, "501:12|4:}"},
      {"\0abc"s, "504:"},
      {"1.5- 1.5a -"s, "501:1.5-|504:1.5a|501:-"},
      {digits + "999a next", "501:" + digits + "|504:next"},
      {digits + "999", "501:" + digits},
      {"a" + digits + "99", "504:a" + digits.substr(1)},
  };
  int n = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(DumpFile("kept" + std::to_string(n++) + ".txt", c.file), c.dump)
        << c.file.substr(0, 20);
  }
}

TEST(Tokenizer, TokensAcrossTheEdgeOfTheReadBuffer) {
  // The tokenizer reads its file 64 KB at a time: every kind of token and run of white
  // space, with every byte of it in turn at the edge, reads as it reads anywhere else, with
  // the same line numbers.
  using namespace std::string_literals;
  RegisterKeywords();
  const std::string content =
      "\nprovince  = {\n\tid = 12 name = \"Two\nlines\" ; note\nx\0y=-7.25,SWE}"
      "# tail\n(country)"s;
  const auto dump = [](const std::string& path) { return DumpWithLines(path); };
  const std::string expected = dump(WriteScratch("edge_plain.txt", content));
  EXPECT_EQ(expected,
            "294:province@1|1:=@1|3:{@1|500:id@2|1:=@2|501:12@2|23:name@2|1:=@2|"
            "504:Two\nlines@3|236:x@4|1:=@4|501:-7.25@4|8:,@4|504:SWE@4|4:}@4|5:(@5|"
            "27:country@5|6:)@5|");
  constexpr std::size_t kBufferSize = 64 * 1024;
  for (std::size_t at = 0; at <= content.size(); ++at) {
    // A line of padding before the content puts its byte `at` first in the second read.
    const std::string padding = "pad" + std::string(kBufferSize - at - 4, ' ') + "\n";
    const std::string path = WriteScratch("edge.txt", padding + content);
    std::string got = dump(path);
    const std::string head = "504:pad@0|";
    ASSERT_EQ(got.substr(0, head.size()), head) << at;
    got = got.substr(head.size());
    // One line more than the plain file, in every line number.
    std::string shifted;
    for (std::size_t i = 0; i < expected.size();) {
      const std::size_t atSign = expected.find('@', i);
      const std::size_t bar = expected.find('|', atSign);
      shifted += expected.substr(i, atSign + 1 - i) +
                 std::to_string(std::stoi(expected.substr(atSign + 1, bar - atSign - 1)) + 1) +
                 "|";
      i = bar + 1;
    }
    EXPECT_EQ(got, shifted) << "byte " << at << " at the edge";
  }
}

TEST(Tokenizer, TokensAtEveryPointOfTheScanWindow) {
  // White space and words are found 64 bytes at a time: every kind of token, with every
  // byte of it in turn at the edge of that span, reads the same, with the same line numbers.
  using namespace std::string_literals;
  RegisterKeywords();
  const std::string content =
      "province  = {\n\tid = 12 name = \"Two\nlines\" ; note\nx\0y=-7.25,SWE}\x01z w\x02v "
      "averyveryverylongwordthatgoesonpastsixtyfourbytesofthebufferwindowatleast = yes\n"
      "# tail\n(country)\n\n\n"s + std::string(70, ' ') + "\n" + std::string(65, '9') + " END";
  const auto dump = [](const std::string& path) { return DumpWithLines(path, true); };
  const std::string expected = dump(WriteScratch("window_plain.txt", content));
  EXPECT_NE(expected.find("236:x@3|1:=@3|501:-7.25@3|"), std::string::npos) << expected;
  EXPECT_NE(expected.find("504:\x01z@3|504:w\x02v@3|"), std::string::npos) << expected;
  EXPECT_NE(expected.find("501:" + std::string(65, '9') + "@9|504:END@9|end@9"), std::string::npos)
      << expected;
  for (std::size_t shift = 1; shift <= 130; ++shift) {
    // A word and blanks before the content move each of its bytes along the window.
    const std::string padding = "pad" + std::string(shift, ' ');
    std::string got = dump(WriteScratch("window.txt", padding + content));
    const std::string head = "504:pad@0|";
    ASSERT_EQ(got.substr(0, head.size()), head) << shift;
    EXPECT_EQ(got.substr(head.size()), expected) << "shifted by " << shift;
  }
}

TEST(Tokenizer, UnterminatedStringEndsAtTheEndOfTheFile) {
  EXPECT_EQ(DumpFile("open_quote.txt", "a = \"never closed\n"), "504:a|1:=|504:never closed\n");
}

TEST(Tokenizer, MissingFileIsReportedAndReadsAsEmpty) {
  testing_support::ClearBoxes();
  CTokenizer tokenizer("datafile_scratch\\no such file.txt", "r");
  EXPECT_FALSE(tokenizer.IsOpen());
  EXPECT_TRUE(
      testing_support::AnyBoxContains("Couldn't open file:datafile_scratch\\no such file.txt"));
  EXPECT_EQ(tokenizer.Next(), 0);
  EXPECT_EQ(tokenizer.Peek().kind, kTokenEndOfFile);
}

TEST(Token, MakersAndFixedTexts) {
  RegisterKeywords();
  EXPECT_STREQ(CToken::FromInt(-12).text, "-12");
  EXPECT_EQ(CToken::FromInt(7).kind, kTokenNumber);
  EXPECT_STREQ(CToken::FromFloat(2.5f).text, "2.5");
  EXPECT_STREQ(CToken::FromFloat(-0.1f).text, "-0.1");
  EXPECT_EQ(CToken::FromFloat(1.0f).kind, kTokenFloat);
  EXPECT_STREQ(CToken::FromYesNo(true).text, "yes");
  EXPECT_EQ(CToken::FromYesNo(false).kind, kTokenYesNo);
  EXPECT_EQ(CToken::FromString(std::string(1500, 's')).text, std::string(kTokenTextMax, 's'));
  CToken token = CToken::FromString("abc");
  token.Reset();
  EXPECT_EQ(token.kind, kTokenNone);
  EXPECT_STREQ(token.text, "");

  struct Case {
    int kind;
    const char* text;
  } cases[] = {{1, "="},    {2, "\""},
               {3, "{"},    {4, "}"},
               {5, "("},    {6, ")"},
               {8, ","},    {9, "#"},
               {505, "\n"}, {506, "    "},
               {507, " "},  {58, "tag"},
               {10, "MIL"}, {35, "dateCompleted"},
               {500, "id"}};
  for (const Case& c : cases) EXPECT_STREQ(CTokenizer::TokenText(c.kind), c.text) << c.kind;
  for (int kind : {0, 7, 60, 61, 62, 501, 502, 503, 504, 508, 509, -1}) {
    EXPECT_EQ(CTokenizer::TokenText(kind), nullptr) << kind;
  }
}

// Floats are written in the shortest fixed text that reads back, through the readers' own
// conversion, as the very same float: a saved game holds the counts it was saved with.
TEST(Token, FloatTextsReadBackExactly) {
  // The largest count a file can hold: the largest float within the readers' number range.
  const float largestCount = std::nextafter(4294967295.0f, 0.0f);
  struct Case {
    float value;
    const char* text;  // null: only the round trip is checked
  } cases[] = {{0.1f, "0.1"},
               {1e-7f, "0.0000001"},
               {123456.789f, "123456.79"},
               {largestCount, "4294967040"},
               {-1234.125f, "-1234.125"},
               {1200.0f, "1200"},
               {0.0f, "0"},
               {1.0f / 3.0f, nullptr},
               {std::numeric_limits<float>::denorm_min(), nullptr},
               {std::numeric_limits<float>::min(), nullptr},
               {16777217.0f, nullptr}};
  for (const Case& c : cases) {
    const CToken token = CToken::FromFloat(c.value);
    SCOPED_TRACE(token.text);
    EXPECT_EQ(std::strchr(token.text, 'e'), nullptr) << "no exponent";
    if (c.text) { EXPECT_STREQ(token.text, c.text); }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(DataTextToDouble(token.text))),
              std::bit_cast<std::uint32_t>(c.value));
  }
  // Every float of a sweep over the counts the game meets.
  for (float f = 0.001f; f < 1e9f; f *= 1.37f) {
    const float value = f + 0.013f;
    EXPECT_EQ(static_cast<float>(DataTextToDouble(CToken::FromFloat(value).text)), value);
  }
}

TEST(DataText, ConversionsIgnoreTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous ? previous : "C";
  bool switched = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "sv_SE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name)) {
      switched = true;
      break;
    }
  }
  EXPECT_STREQ(CToken::FromFloat(1234.5f).text, "1234.5");
  EXPECT_DOUBLE_EQ(DataTextToDouble("3.25"), 3.25);
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed";
}

TEST(DataText, DecimalConversions) {
  struct IntCase {
    const char* text;
    int value;
  } ints[] = {{"12", 12},
              {"-7", -7},
              {"  +4", 4},
              {"12abc", 12},
              {"1.9", 1},
              {"-", 0},
              {"", 0},
              {"abc", 0},
              {"99999999999", 2147483647},
              {"-99999999999", -2147483647 - 1}};
  for (const IntCase& c : ints) EXPECT_EQ(DataTextToInt(c.text), c.value) << c.text;
  struct FloatCase {
    const char* text;
    double value;
  } floats[] = {{"2.5", 2.5}, {"-0.125", -0.125}, {"1.5.3", 1.5}, {".5", 0.5},
                {"-", 0.0},   {"x", 0.0},         {" +3", 3.0},   {"1e-400", 0.0}};
  for (const FloatCase& c : floats) EXPECT_DOUBLE_EQ(DataTextToDouble(c.text), c.value) << c.text;
  EXPECT_EQ(DataTextToInt(nullptr), 0);
}

TEST(DataText, WholeNumbersReadAsTheGeneralConversionReadsThem) {
  // Whole numbers take a shorter road; every form near its limits gives the same double,
  // the sign of a negative zero included.
  const char* texts[] = {"0",          "-0",          "7",          "-7",         "000123",
                         "123456789",  "-123456789",  "999999999",  "1234567890", "-9999999999",
                         "12345678901234567890",      " 42",        "\t-42",      "+42",
                         "42x",        "4 2",         "-",          "--1",        "1-"};
  for (const char* text : texts) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+') ++p;
    double expected = 0.0;
    std::from_chars(p, p + std::strlen(p), expected);
    const double got = DataTextToDouble(text);
    EXPECT_EQ(got, expected) << text;
    EXPECT_EQ(std::signbit(got), std::signbit(expected)) << text;
  }
}
