#include "core/keywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/string_map.h"
#include "core/tokenizer.h"
#include "tests/support/test_support.h"

namespace {

// Depth of the plain binary search tree that inserting the words in this order builds.
int TreeDepth(const std::vector<const char*>& words) {
  struct Node {
    const char* key;
    std::unique_ptr<Node> left, right;
  };
  std::unique_ptr<Node> root;
  int depth = 0;
  for (const char* word : words) {
    std::unique_ptr<Node>* slot = &root;
    int level = 1;
    while (*slot) {
      slot = CompareNoCase(word, (*slot)->key) <= 0 ? &(*slot)->left : &(*slot)->right;
      ++level;
    }
    *slot = std::make_unique<Node>(Node{word, nullptr, nullptr});
    depth = std::max(depth, level);
  }
  return depth;
}

std::string Upper(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

}  // namespace

TEST(Keywords, TableHoldsEveryIdOnce) {
  std::set<int> ids;
  std::set<std::string> words;
  for (const KeywordRecord& record : g_KeywordTable) {
    ids.insert(record.id);
    words.insert(Upper(record.word));
  }
  EXPECT_EQ(ids.size(), 498u);
  EXPECT_EQ(words.size(), 498u);
  EXPECT_EQ(*ids.begin(), 10);
  EXPECT_EQ(*ids.rbegin(), 519);
  // The token kinds 501..508 are never keywords.
  for (int id = 10; id <= 519; ++id) {
    const bool unused = (id >= 60 && id <= 62) || (id > 500 && id < 510);
    EXPECT_EQ(ids.count(id), unused ? 0u : 1u) << id;
  }
}

TEST(Keywords, EveryWordFindsItsIdInAnyCase) {
  testing_support::ClearBoxes();
  RegisterKeywords();
  RegisterKeywords();  // a second call adds nothing
  EXPECT_TRUE(testing_support::Boxes().empty());
  for (const KeywordRecord& record : g_KeywordTable) {
    EXPECT_EQ(FindKeyword(record.word), record.id) << record.word;
    EXPECT_EQ(FindKeyword(Upper(record.word).c_str()), record.id) << record.word;
    EXPECT_EQ(CTokenizer::ClassifyWord(record.word), record.id) << record.word;
    EXPECT_STREQ(KeywordText(record.id), record.word);
  }
  struct Case {
    const char* word;
    int id;
  } cases[] = {{"Province", 294}, {"PROVINCE", 294}, {"provinces", 246}, {"yes", 70},
               {"no", 71},        {"mil", 10},       {"Id", 500},        {"idx", -1},
               {"", -1},          {"countr", -1},    {"SpEaR", 13},      {"spear\xe9", -1},
               {"provinceprovinceprovinceprovince", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindKeyword(c.word), c.id) << c.word;
    // The flat table the tokenizer asks answers as the tree does.
    EXPECT_EQ(FindKeyword(c.word), g_KeywordMap.FindValue(c.word)) << c.word;
  }
  for (int id : {60, 61, 62, 9, 501, 508, 509, 520, 0, -5, 100000})
    EXPECT_EQ(KeywordText(id), nullptr) << id;
}

TEST(Keywords, WordsOneByteAwayFromAKeywordAnswerAsTheTreeDoes) {
  // Every keyword with one byte changed, one dropped or one added: the flat table must
  // answer what the tree answers (mostly no keyword), whatever slot the word lands in. The
  // bytes next to A to Z, and the bytes whose low seven bits are letters, must not fold.
  RegisterKeywords();
  const unsigned char bytes[] = {'a', 'e', 'o', 'z', 'A', 'Z', '@', '[', '`', '{',  '_',
                                 '1', '-', 0x7F, 0x80, 0xC1, 0xC5, 0xDA, 0xE1, 0xFF};
  int checked = 0;
  auto check = [&](const std::string& word) {
    EXPECT_EQ(FindKeyword(word.c_str()), g_KeywordMap.FindValue(word.c_str())) << word;
    ++checked;
  };
  for (const KeywordRecord& record : g_KeywordTable) {
    const std::string word = record.word;
    for (std::size_t i = 0; i < word.size(); ++i) {
      for (unsigned char b : bytes) {
        std::string changed = word;
        changed[i] = static_cast<char>(b);
        check(changed);
      }
      check(word.substr(0, i) + word.substr(i + 1));
      check(word.substr(0, i) + "s" + word.substr(i));
    }
    check(word + "s");
    check(Upper(word) + "\xC5");
  }
  EXPECT_GT(checked, 90000);
  EXPECT_EQ(FindKeyword("sp\xC5" "ar"), -1);
  EXPECT_EQ(FindKeyword("SIEGE_P"), kKeywordSiegeP);
  EXPECT_EQ(FindKeyword("siege\x7Fp"), -1);
}

TEST(Keywords, InsertionOrderKeepsTheTreeBalanced) {
  std::vector<int> order = KeywordInsertionOrder();
  ASSERT_EQ(order.size(), 498u);
  EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 498u);
  std::vector<const char*> words;
  for (int index : order) words.push_back(g_KeywordTable[index].word);
  // 498 keys fit in a tree of depth 9 (511 places).
  EXPECT_EQ(TreeDepth(words), 9);
  // Never in sorted order: that would make one chain of 498.
  EXPECT_FALSE(std::is_sorted(words.begin(), words.end(), [](const char* a, const char* b) {
    return CompareNoCase(a, b) < 0;
  }));
}
