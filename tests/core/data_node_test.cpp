/*
 * Builds trees of data nodes by hand, writes them through a CParseContext and compares the bytes
 * with exact expected text, then checks ownership, value replacement and reading back. New nodes
 * start with a count of zero, so a test either hands a node to a parent or brackets its use with
 * AddRef and Release, the last Release destroying it. Destruction is observed through one global
 * counter that the tracked node types raise. Keywords and the country tag function are global too,
 * so the fixture registers the first before each test and clears the second after it.
 */
#include "core/data_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/country_tag_hook.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "tests/core/data_file_helpers.h"
#include "tests/support/test_support.h"

using datafile_test::ReadScratch;
using datafile_test::ScratchPath;

namespace {

// Counts tracked ints and tracked blocks together and is reset only in SetUp, so the expected
// values inside one test are running totals.
int g_Destroyed = 0;

// An int node that counts its destruction.
class TrackedInt : public CIntNode {
 public:
  explicit TrackedInt(int value) : CIntNode(value) {}
  ~TrackedInt() override { ++g_Destroyed; }
};

class TrackedBlock : public CBlockNode {
 public:
  ~TrackedBlock() override { ++g_Destroyed; }
};

// The key is a free word rather than a registered keyword. The new pair takes over the value, and
// the caller still has to reference the pair or give it to a parent.
CPairNode* Pair(const char* word, CDataNode* value) {
  return new CPairNode(new CIdentifierNode(word), value);
}

// Keys run from 'a' and values from first, so BlockOfPairs(3) holds a = 1, b = 2, c = 3. A count
// above 26 would run past the letter 'z'.
CBlockNode* BlockOfPairs(int count, int first = 1) {
  auto* block = new CBlockNode();
  for (int i = 0; i < count; ++i) {
    std::string word(1, static_cast<char>('a' + i));
    block->Add(Pair(word.c_str(), new CIntNode(first + i)));
  }
  return block;
}

// Prints the node at the depth into a scratch file and answers the file's bytes; the node
// is released afterwards. Printed into memory, it gives the same bytes.
std::string Print(CDataNode* node, int depth = 0) {
  // One file per test: the tests may run side by side.
  std::string path =
      ScratchPath(std::string("print_") +
                  testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
  // Holds the node through both writes. For a new node the Release below drops the count from 1 to
  // 0 and destroys it, so callers must not use the node after Print.
  node->AddRef();
  {
    CParseContext writer(path, "w");
    EXPECT_EQ(node->Write(writer, depth), 0);
    EXPECT_EQ(writer.Close(), 0);
  }
  std::string inMemory;
  {
    CParseContext writer(inMemory);
    EXPECT_TRUE(writer.IsOpen());
    EXPECT_EQ(node->Write(writer, depth), 0);
    EXPECT_EQ(writer.Close(), 0);
    // A closed writer must refuse the node. The comparison with the file's bytes further down also
    // proves that this refused write added nothing to the string.
    EXPECT_EQ(node->Write(writer, depth), -2) << "closed";
  }
  node->Release();
  std::string bytes = ReadScratch(path);
  EXPECT_EQ(inMemory, bytes);
  return bytes;
}

// Covers both ways of having no tag: id 0 answers an empty string, while ids other than 0 and 5
// answer null.
const char* TagOf(int id) { return id == 5 ? "SWE" : id == 0 ? "" : nullptr; }

class DataNodeTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterKeywords();
    g_Destroyed = 0;
    testing_support::ClearBoxes();
  }
  // The tag function outlives a test. Left set, it would make country id 5 print SWE in a later
  // test that expects MIN.
  void TearDown() override { SetCountryTagFunction(nullptr); }
};

}  // namespace

TEST_F(DataNodeTest, LeafLayouts) {
  // Each node is good for one Print, which releases it, so the table can be walked only once.
  // Identifiers end in two spaces and the other plain values in one, which is where the double
  // space before "=" in pairs comes from.
  struct Case {
    CDataNode* node;
    const char* printed;
  } cases[] = {
      {new CIntNode(12), "12 "},
      {new CIntNode(-7), "-7 "},
      {new CFloatNode(2.5f), "2.5 "},
      {new CFloatNode(-1234.125f), "-1234.125 "},
      {new CBoolNode(true), "yes "},
      {new CBoolNode(false), "no "},
      {new CStringNode("Sverige"), "\"Sverige\" "},
      {new CStringNode("He said \"hi\""), "\"He said 'hi'\" "},
      {new CIdentifierNode(kKeywordDateCompleted), "dateCompleted  "},
      {new CIdentifierNode("freeword"), "freeword  "},
      {new CIdNode(CObjectId(4712, 9)), "{ type = 4712 id = 9 } "},
      {new CIdNode(g_SystemId), "{ type = 65535 id = -1 } "},
      {new CIdNode(CObjectId(kIdKindCountry, 5)), "MIN  "},
      {MakePointNode(12, 34), "{ x  = 12 y  = 34 } "},
  };
  for (const Case& c : cases) EXPECT_EQ(Print(c.node), c.printed) << c.printed;

  SetCountryTagFunction(TagOf);
  // The same id printed MIN in the table above, when no tag function was set.
  EXPECT_EQ(Print(new CIdNode(CObjectId(kIdKindCountry, 5))), "SWE  ");
  // An id without a tag still writes one word.
  EXPECT_EQ(Print(new CIdNode(CObjectId(kIdKindCountry, 0))), "MIN  ");
  EXPECT_EQ(Print(new CIdNode(CObjectId(kIdKindCountry, 70))), "MIN  ");
}

TEST_F(DataNodeTest, BlockLayouts) {
  EXPECT_EQ(Print(new CPairNode(kKeywordTag, new CStringNode("SWE")), 1), "tag  = \"SWE\" ");
  // Three pairs stay on one line at depth 0, while the fourth pair in the next case makes the
  // block spread.
  EXPECT_EQ(Print(BlockOfPairs(3)), "{ a  = 1 b  = 2 c  = 3 } ");
  EXPECT_EQ(Print(BlockOfPairs(4)),
            "{ \n    a  = 1 \n    b  = 2 \n    c  = 3 \n    d  = 4 \n    } ");
  // Children are indented four spaces for each level below the block's own depth: depth 2 gives (2
  // + 1) * 4 = 12. The closing brace lines up with the children, not with the block's key.
  EXPECT_EQ(Print(BlockOfPairs(4), 2),
            "{ \n            a  = 1 \n            b  = 2 \n            c  = 3 \n"
            "            d  = 4 \n            } ");
  // At depth 3 even ten pairs stay on one line, so the number of pairs alone does not decide the
  // layout.
  EXPECT_EQ(Print(BlockOfPairs(10), 3),
            "{ a  = 1 b  = 2 c  = 3 d  = 4 e  = 5 f  = 6 g  = 7 h  = 8 i  = 9 j  = 10 } ");
  // Five bare numbers stay on one line at depth 0, where four pairs would spread.
  auto* ints = new CBlockNode();
  for (int i = 1; i <= 5; ++i) ints->Add(new CIntNode(i));
  EXPECT_EQ(Print(ints), "{ 1 2 3 4 5 } ");
  EXPECT_EQ(Print(new CBlockNode()), "{ } ");

  // A top-level pair whose block holds a block that spreads over lines one level down.
  auto* country = new CBlockNode();
  country->Add(new CPairNode(kKeywordTag, new CStringNode("SWE")));
  country->Add(new CPairNode(kKeywordMajor, new CBoolNode(true)));
  country->Add(new CPairNode(kKeywordVp, new CFloatNode(1.5f)));
  // This block is written one level down, so its pairs and closing brace get (1 + 1) * 4 = 8
  // spaces.
  country->Add(new CPairNode(kKeywordDiplomacy, BlockOfPairs(4)));
  EXPECT_EQ(Print(new CPairNode(kKeywordCountry, country)),
            "country  = { \n"
            "    tag  = \"SWE\" \n"
            "    major  = yes \n"
            "    vp  = 1.5 \n"
            "    diplomacy  = { \n"
            "        a  = 1 \n"
            "        b  = 2 \n"
            "        c  = 3 \n"
            "        d  = 4 \n"
            "        } \n"
            "    } ");
}

TEST_F(DataNodeTest, WriteFailuresAnswerMinusTwo) {
  auto* node = BlockOfPairs(4);
  node->AddRef();
  std::string path = datafile_test::WriteScratch("readonly.txt", "a = 1");
  CParseContext reader(path, "r");
  // The context is open, but for reading, and that is enough for Write to refuse.
  EXPECT_EQ(node->Write(reader, 0), -2);
  // The folder does not exist, so opening fails and reports it in a box. The context object
  // remains usable, and both Write and Close answer -2 on it. SetUp emptied the boxes, so the
  // message found comes from this test.
  CParseContext missing("datafile_scratch\\no folder\\out.txt", "w");
  EXPECT_TRUE(testing_support::AnyBoxContains("Couldn't open file:"));
  EXPECT_EQ(node->Write(missing, 0), -2);
  EXPECT_EQ(missing.Close(), -2);
  node->Release();
}

TEST_F(DataNodeTest, ReferenceCountingWithSharedChildren) {
  auto* block = new CBlockNode();
  auto* shared = new TrackedInt(3);
  EXPECT_EQ(shared->RefCount(), 0);
  block->Add(shared);
  EXPECT_EQ(shared->RefCount(), 1);
  block->AddRef();
  // Cloning a block shares its children instead of copying them: the count of the shared child
  // goes from 1 to 2, one for each block.
  CDataNode* clone = block->Clone();
  clone->AddRef();
  EXPECT_EQ(shared->RefCount(), 2);
  // Destroys the first block, which takes the shared child from 2 back to 1. It dies only when the
  // clone goes as well.
  block->Release();
  EXPECT_EQ(g_Destroyed, 0);
  EXPECT_EQ(clone->AsBlock()->Children().front(), shared);
  clone->Release();
  EXPECT_EQ(g_Destroyed, 1);

  // Leaves clone by value; a pair clones its key and value.
  CPairNode* pair = Pair("word", new CIntNode(8));
  CDataNode* pairClone = pair->Clone();
  EXPECT_NE(pairClone->Value(), pair->Value());
  EXPECT_EQ(pairClone->Value()->IntValue(), 8);
  EXPECT_STREQ(pairClone->Name(), "word");
  pair->AddRef();
  pair->Release();
  pairClone->AddRef();
  pairClone->Release();

  // Remove unlinks and releases.
  auto* holder = new CBlockNode();
  holder->AddRef();
  auto* child = new TrackedInt(1);
  holder->Add(child);
  EXPECT_TRUE(holder->Contains(child));
  EXPECT_TRUE(holder->Remove(child));
  // The block held the only reference, so removal destroys the child and the total goes from 1 to
  // 2.
  EXPECT_EQ(g_Destroyed, 2);
  EXPECT_FALSE(holder->Remove(child));
  holder->Release();
}

TEST_F(DataNodeTest, AppendMovesChildrenOfABlock) {
  auto* target = BlockOfPairs(2);
  target->AddRef();
  auto* source = new TrackedBlock();
  auto* moved = new CIntNode(9);
  source->Add(moved);
  source->Add(new CIntNode(10));
  // The children change owner without being copied: the moved node lands at index 2, behind the
  // two pairs, still with a count of 1.
  target->Append(source);
  EXPECT_EQ(g_Destroyed, 1);  // the emptied block was released
  ASSERT_EQ(target->ChildCount(), 4);
  EXPECT_EQ(target->Children()[2], moved);
  EXPECT_EQ(moved->RefCount(), 1);
  target->Append(new CIntNode(11));
  // Null and the block itself are both ignored, so the count is 4 moved or original children plus
  // the single node 11, giving 5.
  target->Append(nullptr);
  target->Append(target);
  EXPECT_EQ(target->ChildCount(), 5);
  EXPECT_EQ(target->Children()[4]->IntValue(), 11);
  target->Release();
}

TEST_F(DataNodeTest, SetValueKeepsAnAssignableValue) {
  auto* pair = new CPairNode(kKeywordTreasury, new CIntNode(1));
  pair->AddRef();
  CDataNode* original = pair->Value();
  // An int assigned to an int copies the number into the existing node, so pointers to the old
  // value stay good and the new node is destroyed.
  pair->SetValue(new TrackedInt(5));
  EXPECT_EQ(pair->Value(), original);
  EXPECT_EQ(pair->Value()->IntValue(), 5);
  EXPECT_EQ(g_Destroyed, 1);  // the new node was not kept

  // A node of another kind replaces the value, whatever it is.
  auto* block = new TrackedBlock();
  pair->SetValue(block);
  EXPECT_EQ(pair->Value(), block);
  // A string cannot be assigned to a block, so the tracked block is released and the total rises
  // to 2.
  pair->SetValue(new CStringNode("x"));
  EXPECT_EQ(g_Destroyed, 2);
  EXPECT_EQ(pair->Value()->Kind(), kNodeString);
  pair->SetValue(new CIntNode(4));
  EXPECT_EQ(pair->Value()->IntValue(), 4);
  // Int and float count as different kinds here: the value node is replaced, not converted.
  pair->SetValue(new CFloatNode(2.0f));
  EXPECT_EQ(pair->Value()->Kind(), kNodeFloat);
  EXPECT_EQ(pair->KeywordId(), kKeywordTreasury);
  // A pair keyed by a keyword id answers this fixed name, unlike a free-word pair, whose Name is
  // the word itself. Use KeywordId to tell such pairs apart.
  EXPECT_STREQ(pair->Name(), "identifier");
  pair->Release();
}

TEST_F(DataNodeTest, NodeQueries) {
  // The nodes in this test live on the stack, so they must never be given to a parent or released.
  CIdNode id(CObjectId(4712, 3));
  EXPECT_EQ(id.Kind(), kNodeIdentifier);
  EXPECT_EQ(id.KeywordId(), kKeywordId);
  EXPECT_EQ(id.IdValue(), CObjectId(4712, 3));
  EXPECT_TRUE(id.IsValue());
  CIntNode number(4);
  EXPECT_TRUE(number.IsValue());
  EXPECT_FALSE(number.IsPair());
  EXPECT_EQ(number.AsValue(), &number);
  EXPECT_EQ(number.AsPair(), nullptr);
  // A plain value answers itself as its value, so callers can ask for Value without first checking
  // for a pair.
  EXPECT_EQ(number.Value(), &number);
  EXPECT_STREQ(number.TextValue(), "");
  CStringNode text("abc");
  EXPECT_TRUE(text.Assign(CStringNode("def")));
  EXPECT_STREQ(text.TextValue(), "def");
  CDataNode base;
  EXPECT_FALSE(base.IsValue());
  EXPECT_FALSE(base.Assign(number));
  EXPECT_STREQ(base.Name(), "");
}

TEST_F(DataNodeTest, WrittenTreeReadsBack) {
  SetCountryTagFunction(TagOf);
  std::string longText(1500, 'L');
  auto* root = new CBlockNode();
  root->Add(new CPairNode(kKeywordName, new CStringNode("Quote \" and ; # ! { } = kept")));
  root->Add(new CPairNode(kKeywordTreasury, new CFloatNode(-12.75f)));
  root->Add(new CPairNode(kKeywordLevel, new CIntNode(-3)));
  root->Add(new CPairNode(kKeywordMajor, new CBoolNode(true)));
  root->Add(new CPairNode(kKeywordId, new CIdNode(CObjectId(4713, 77))));
  root->Add(new CPairNode(kKeywordOwningCountry, new CIdNode(CObjectId(kIdKindCountry, 5))));
  root->Add(new CPairNode(kKeywordOrigin, MakePointNode(-1, 2)));
  root->Add(new CPairNode(kKeywordDesc, new CStringNode(longText)));
  auto* top = new CPairNode(kKeywordProvince, root);
  top->AddRef();
  std::string path = ScratchPath("roundtrip.txt");
  {
    CParseContext writer(path, "w");
    ASSERT_EQ(top->Write(writer, 0), 0);
    ASSERT_EQ(writer.Close(), 0);
  }
  top->Release();

  CParseContext reader(path, "r");
  ASSERT_EQ(reader.ReadStatement(), 1);
  EXPECT_EQ(reader.key.kind, kKeywordProvince);
  ASSERT_EQ(reader.value.kind, kTokenLeftCurly);
  // Reads exactly one statement and answers a copy of its value, so the calls below must follow
  // the order in which the pairs were added.
  auto next = [&](int key) {
    EXPECT_EQ(reader.ReadStatement(), 1);
    EXPECT_EQ(reader.key.kind, key);
    return reader.value;
  };
  CToken value = next(kKeywordName);
  EXPECT_EQ(value.kind, kTokenString);
  // Double quotes are written as single ones, so this character does not survive the round trip,
  // while the other special characters do.
  EXPECT_STREQ(value.text, "Quote ' and ; # ! { } = kept");
  value = next(kKeywordTreasury);
  EXPECT_EQ(value.kind, kTokenNumber);
  EXPECT_FLOAT_EQ(static_cast<float>(value.FloatValue()), -12.75f);
  EXPECT_EQ(next(kKeywordLevel).IntValue(), -3);
  EXPECT_EQ(next(kKeywordMajor).kind, kKeywordYes);
  ASSERT_EQ(next(kKeywordId).kind, kTokenLeftCurly);
  EXPECT_EQ(next(kKeywordType).IntValue(), 4713);
  EXPECT_EQ(next(kKeywordId).IntValue(), 77);
  // Zero means the closing brace of the id block was reached. It is not consumed, so the Next call
  // below has to step over it before the next pair can be read.
  EXPECT_EQ(reader.ReadStatement(), 0);
  reader.Tokenizer()->Next();
  value = next(kKeywordOwningCountry);
  EXPECT_STREQ(value.text, "SWE");
  ASSERT_EQ(next(kKeywordOrigin).kind, kTokenLeftCurly);
  int x = 0, y = 0;
  // ReadPoint takes the closing brace itself, so the next statement follows without an extra Next.
  EXPECT_EQ(ReadPoint(reader, x, y), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, 2);
  // The 1500 characters written come back as only the first kTokenTextMax, the most a token's text
  // holds.
  EXPECT_EQ(next(kKeywordDesc).text, std::string(kTokenTextMax, 'L'));
  EXPECT_EQ(reader.ReadStatement(), 0);
  EXPECT_EQ(reader.Tokenizer()->Next(), 1);
  // With the outer brace consumed, the file is at its end, which answers -1 rather than the 0 of a
  // closing brace.
  EXPECT_EQ(reader.ReadStatement(), -1);
}

TEST_F(DataNodeTest, ReadPointSkipsOtherKeysAndStopsAtTheEnd) {
  // The first call skips z, takes y and x in either order and stops at the brace. The rest, "x =
  // 9", is left for the second call and has no brace.
  std::string path = datafile_test::WriteScratch("point.txt", "z = 4 y = 7 x = 3 } x = 9");
  CParseContext reader(path, "r");
  int x = 0, y = 0;
  EXPECT_EQ(ReadPoint(reader, x, y), 0);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 7);
  // The file ends before a brace, so the answer is -1, yet x has already been stored: a failed
  // call can still change its outputs.
  EXPECT_EQ(ReadPoint(reader, x, y), -1);
  EXPECT_EQ(x, 9);
}
