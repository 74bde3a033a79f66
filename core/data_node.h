// The value tree that writers build and print in the curly-brace data-file language.
//
// Nodes are reference-counted: whoever stores a pointer to a node (a block, a pair, a
// writer's local) calls AddRef, and Release destroys the node when its count falls to 0 or
// below. New nodes start at 0, so a node handed straight to a holder has count 1.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/object_id.h"

class CParseContext;
class CBlockNode;
class CPairNode;

// Node kinds.
inline constexpr int kNodeBase = 0;
inline constexpr int kNodeBlock = 2;
inline constexpr int kNodeInt = 4;
inline constexpr int kNodeFloat = 5;
inline constexpr int kNodeYesNo = 6;
inline constexpr int kNodeString = 7;
inline constexpr int kNodeIdentifier = 10;  // also the id node
inline constexpr int kNodePair = 13;

class CDataNode {
 public:
  explicit CDataNode(int kind = kNodeBase) : kind_(kind) {}
  virtual ~CDataNode() = default;
  CDataNode(const CDataNode&) = delete;
  CDataNode& operator=(const CDataNode&) = delete;

  int Kind() const { return kind_; }
  int RefCount() const { return refCount_; }
  void AddRef() { ++refCount_; }
  // Subtracts 1 and destroys the node at 0 or below.
  void Release();

  virtual int KeywordId() const { return 0; }
  virtual int IntValue() const { return 0; }
  virtual float FloatValue() const { return 0.0f; }
  virtual bool BoolValue() const { return false; }
  virtual const char* TextValue() const { return ""; }
  virtual CBlockNode* AsBlock() { return nullptr; }
  // The key of a pair; identifier and id nodes are their own key.
  virtual CDataNode* Key() { return nullptr; }
  // The key's name; an identifier's label ("identifier" when made from a keyword) or word.
  virtual const char* Name();
  virtual CObjectId IdValue() const { return g_NullId; }
  // A pair's value; any other node itself.
  virtual CDataNode* Value() { return this; }
  // A leaf takes the value of another leaf of its own kind and answers true; false for
  // any other node, and for blocks, pairs and identifiers.
  virtual bool Assign(const CDataNode& other);
  // Blocks and leaves are values; pairs and the plain base are not.
  virtual bool IsValue() const { return false; }
  virtual bool IsPair() const { return false; }
  CDataNode* AsValue() { return IsValue() ? this : nullptr; }
  virtual CPairNode* AsPair() { return nullptr; }

  // Prints the node at the depth: 0, or -2 when printing failed.
  virtual int Write(CParseContext& writer, int depth);
  // A new node of the same class (count 0); a block shares its children.
  virtual CDataNode* Clone() const;

 private:
  int kind_;
  int refCount_ = 0;
};

class CBlockNode : public CDataNode {
 public:
  CBlockNode() : CDataNode(kNodeBlock) {}
  ~CBlockNode() override;

  // Takes a reference on the node and appends it.
  void Add(CDataNode* node);
  // Null adds nothing; a block is not nested: its children move to the end of this block
  // and it is released; any other node is added.
  void Append(CDataNode* node);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  const std::vector<CDataNode*>& Children() const { return children_; }
  // Unlinks the child and releases it; false when it is no child.
  bool Remove(CDataNode* node);
  bool Contains(const CDataNode* node) const;

  CBlockNode* AsBlock() override { return this; }
  bool IsValue() const override { return true; }
  // "{", the children, "}"; one child per line at depth 2 or less when there are 4 or more
  // children and the first is a pair.
  int Write(CParseContext& writer, int depth) override;
  CDataNode* Clone() const override;

 private:
  std::vector<CDataNode*> children_;
};

class CIntNode : public CDataNode {
 public:
  explicit CIntNode(int value) : CDataNode(kNodeInt), value_(value) {}
  int IntValue() const override { return value_; }
  bool Assign(const CDataNode& other) override;
  bool IsValue() const override { return true; }
  int Write(CParseContext& writer, int depth) override;
  CDataNode* Clone() const override { return new CIntNode(value_); }

 private:
  int value_;
};

class CFloatNode : public CDataNode {
 public:
  explicit CFloatNode(float value) : CDataNode(kNodeFloat), value_(value) {}
  float FloatValue() const override { return value_; }
  bool Assign(const CDataNode& other) override;
  bool IsValue() const override { return true; }
  int Write(CParseContext& writer, int depth) override;
  CDataNode* Clone() const override { return new CFloatNode(value_); }

 private:
  float value_;
};

class CBoolNode : public CDataNode {
 public:
  explicit CBoolNode(bool value) : CDataNode(kNodeYesNo), value_(value) {}
  bool BoolValue() const override { return value_; }
  bool Assign(const CDataNode& other) override;
  bool IsValue() const override { return true; }
  int Write(CParseContext& writer, int depth) override;
  CDataNode* Clone() const override { return new CBoolNode(value_); }

 private:
  bool value_;
};

// Written quoted. A double quote in the text is written as a single quote, and the text is
// cut to the longest token, so that the file reads back as written.
class CStringNode : public CDataNode {
 public:
  explicit CStringNode(std::string_view text) : CDataNode(kNodeString), text_(text) {}
  const char* TextValue() const override { return text_.c_str(); }
  bool Assign(const CDataNode& other) override;
  bool IsValue() const override { return true; }
  int Write(CParseContext& writer, int depth) override;
  CDataNode* Clone() const override { return new CStringNode(text_); }

 private:
  std::string text_;
};

// A keyword (printed as the table spells it) or a free word; two blanks follow it.
class CIdentifierNode : public CDataNode {
 public:
  explicit CIdentifierNode(int keywordId);
  explicit CIdentifierNode(std::string_view word);
  int KeywordId() const override { return keywordId_; }
  CDataNode* Key() override { return this; }
  const char* Name() override { return text_.c_str(); }
  bool IsValue() const override { return true; }
  int Write(CParseContext& writer, int depth) override;
  CDataNode* Clone() const override;

 private:
  int keywordId_;
  std::string text_;
};

// An object id: a country id as its tag, any other id as "{ type = T id = N }".
class CIdNode : public CIdentifierNode {
 public:
  explicit CIdNode(const CObjectId& id);
  CObjectId IdValue() const override { return id_; }
  bool Assign(const CDataNode& other) override;
  int Write(CParseContext& writer, int depth) override;
  CDataNode* Clone() const override { return new CIdNode(id_); }

 private:
  CObjectId id_;
};

// "key = value". Takes a reference on both.
class CPairNode : public CDataNode {
 public:
  CPairNode(CDataNode* key, CDataNode* value);
  // The key as a keyword identifier.
  CPairNode(int keywordId, CDataNode* value);
  ~CPairNode() override;

  // When the current value can take the new node's value, it does, and the new node is
  // not kept (it is destroyed when nobody else holds it); otherwise the old value is
  // released and the new node becomes the value.
  void SetValue(CDataNode* node);

  int KeywordId() const override { return key_ ? key_->KeywordId() : 0; }
  CDataNode* Key() override { return key_; }
  const char* Name() override { return key_ ? key_->Name() : ""; }
  CDataNode* Value() override { return value_; }
  bool IsPair() const override { return true; }
  CPairNode* AsPair() override { return this; }
  // The key and the value at the same depth, "=" and one blank between them.
  int Write(CParseContext& writer, int depth) override;
  CDataNode* Clone() const override;

 private:
  CDataNode* key_;
  CDataNode* value_;
};

// A block of two pairs: x = x and y = y.
CBlockNode* MakePointNode(int x, int y);
// Reads the body of a point block (after "key = {"): x and y as decimal integers, other
// keys skipped. 0 after the closing "}", -1 at the end of the file.
int ReadPoint(CParseContext& context, int& x, int& y);
