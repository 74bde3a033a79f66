// Helpers for the world tests: data blocks read from small files of a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/data_node.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "tests/core/data_folder_fixture.h"
#include "tests/support/test_support.h"

class WorldFileTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    RegisterKeywords();
  }

  // Opens a reader on the text, positioned after the "{" of its first statement
  // (which must be "key = {").
  std::unique_ptr<CParseContext> OpenBlock(const std::string& text,
                                           const std::string& name = "block.txt") {
    WriteFile(name, text);
    auto context = std::make_unique<CParseContext>(name, "r");
    EXPECT_EQ(context->ReadStatement(), 1);
    EXPECT_TRUE(context->value.Is(kTokenLeftCurly)) << text;
    return context;
  }

  // Prints "key = node" as a data file and answers its text; the node is released.
  std::string Print(int keywordId, CDataNode* node, const std::string& name = "out.txt") {
    auto* pair = new CPairNode(keywordId, node);
    pair->AddRef();
    {
      CParseContext writer(name, "w");
      EXPECT_EQ(pair->Write(writer, 0), 0);
      EXPECT_EQ(writer.Close(), 0);
    }
    pair->Release();
    return ReadFile(name);
  }

  // The next token of the reader, as text ("<eof>" at the end).
  static std::string NextToken(CParseContext& context) {
    const CToken& token = context.Tokenizer()->Peek();
    return token.Is(kTokenEndOfFile) ? "<eof>" : token.text;
  }

  static int BoxCount() { return static_cast<int>(testing_support::Boxes().size()); }
  static bool BoxSays(const std::string& text) { return testing_support::AnyBoxContains(text); }
};
