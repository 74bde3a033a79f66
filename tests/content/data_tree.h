// A small reader for the content check: loads a curly-brace data file through the game's
// statement reader into a tree of statements, so that the tests can look at its blocks.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "core/parse_context.h"

namespace content_check {

struct Statement {
  std::string key;
  int keyKind = 0;
  std::string value;  // the value token's text; "{" for a block
  int valueKind = 0;
  int line = 0;
  std::vector<Statement> children;  // statements of an object block
  std::vector<std::string> items;   // tokens of an integer or word list
  bool IsBlock() const { return valueKind == kTokenLeftCurly; }
  const Statement* Find(const std::string& k) const {
    for (const Statement& s : children)
      if (s.key == k) return &s;
    return nullptr;
  }
  int Count(const std::string& k) const {
    int n = 0;
    for (const Statement& s : children) n += s.key == k;
    return n;
  }
};

// Keys whose block holds a list of tokens rather than statements.
inline const std::set<std::string>& ListKeys() {
  static const std::set<std::string> keys = {"ownedprovinces", "minimum", "extra", "area",
                                             "movement"};
  return keys;
}

// Reads the tokens of a list after "key = {" up to its closing brace.
inline bool ReadList(CParseContext& context, Statement* list, std::string* error) {
  for (;;) {
    int kind = context.Tokenizer()->Peek().kind;
    if (kind == kTokenEndOfFile) {
      *error = "the file ends inside a list";
      return false;
    }
    context.Tokenizer()->Next();
    if (kind == kTokenRightCurly) return true;
    list->items.push_back(context.Tokenizer()->Current().text);
  }
}

inline bool ReadBlock(CParseContext& context, Statement* block, std::string* error);

// The statement the context has just read, with the content of its block when it opens one.
inline bool TakeStatement(CParseContext& context, Statement* s, std::string* error) {
  s->key = context.key.text;
  s->keyKind = context.key.kind;
  s->value = context.value.text;
  s->valueKind = context.value.kind;
  s->line = context.Tokenizer()->LineNumber() + 1;
  if (!s->IsBlock()) return true;
  return ListKeys().count(s->key) ? ReadList(context, s, error) : ReadBlock(context, s, error);
}

// Reads the content of a block after "key = {". False with a message on a malformed
// statement or an end of file inside the block.
inline bool ReadBlock(CParseContext& context, Statement* block, std::string* error) {
  for (;;) {
    int r = context.ReadStatement();
    if (r == 0) {
      context.Tokenizer()->Next();  // the closing brace
      return true;
    }
    if (r != 1) {
      *error = "line " + std::to_string(context.Tokenizer()->LineNumber() + 1) +
               (r == -1 ? ": the file ends inside a block" : ": a statement without '='");
      return false;
    }
    Statement s;
    if (!TakeStatement(context, &s, error)) return false;
    block->children.push_back(std::move(s));
  }
}

// Reads a whole file of top-level statements. False with a message when it does not open
// or holds a malformed statement.
inline bool ReadDataFile(const std::string& path, Statement* root, std::string* error) {
  CParseContext context(path, "r");
  if (!context.IsOpen()) {
    *error = "cannot open " + path;
    return false;
  }
  for (;;) {
    int r = context.ReadStatement();
    if (r == -1) return true;
    if (r != 1) {
      *error = path + " line " + std::to_string(context.Tokenizer()->LineNumber() + 1) +
               ": not a top-level statement";
      return false;
    }
    Statement s;
    if (!TakeStatement(context, &s, error)) {
      *error = path + " " + *error;
      return false;
    }
    root->children.push_back(std::move(s));
  }
}

}  // namespace content_check
