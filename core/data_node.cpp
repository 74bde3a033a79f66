/*
 * Builds trees of reference-counted values and prints them as tokens through a CParseContext.
 * Write walks down from blocks to pairs to leaves, and the first result other than 0 stops the
 * walk and is passed up. Blocks and pairs hold one reference on each child and give it back when
 * destroyed, so freeing the last reference to a root frees what only that tree holds. ReadPoint
 * goes the other way and reads back the body of a block such as MakePointNode builds.
 */
#include "core/data_node.h"

#include <algorithm>

#include "core/country_tag_hook.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/tokenizer.h"

namespace {

// The tokens are built once, on the first call, and shared afterwards, so the returned references
// stay valid. A kind not listed gives the blank.
const CToken& FixedToken(int kind) {
  static const CToken kEquals = CToken::FromKind(kTokenEquals);
  static const CToken kQuote = CToken::FromKind(kTokenQuote);
  static const CToken kLeft = CToken::FromKind(kTokenLeftCurly);
  static const CToken kRight = CToken::FromKind(kTokenRightCurly);
  static const CToken kLineBreak = CToken::FromKind(kTokenLineBreak);
  static const CToken kIndent = CToken::FromKind(kTokenIndent);
  static const CToken kBlank = CToken::FromKind(kTokenBlank);
  switch (kind) {
    case kTokenEquals:
      return kEquals;
    case kTokenQuote:
      return kQuote;
    case kTokenLeftCurly:
      return kLeft;
    case kTokenRightCurly:
      return kRight;
    case kTokenLineBreak:
      return kLineBreak;
    case kTokenIndent:
      return kIndent;
    default:
      return kBlank;
  }
}

// Any number of tokens, stopping at the first failure.
template <typename... Tokens>
int WriteAll(CParseContext& writer, const Tokens&... tokens) {
  int result = 0;
  ((result == 0 ? (result = writer.WriteToken(tokens)) : 0), ...);
  return result;
}

}  // namespace

// The node may be gone on return. It must come from new, and a node with count 0 that nobody took
// can be freed with one call.
void CDataNode::Release() {
  if (--refCount_ <= 0) delete this;
}

const char* CDataNode::Name() {
  CDataNode* key = Key();
  // The test against this stops endless recursion in a node that is its own key.
  return key && key != this ? key->Name() : "";
}

bool CDataNode::Assign(const CDataNode&) { return false; }

int CDataNode::Write(CParseContext&, int) { return 0; }

CDataNode* CDataNode::Clone() const { return new CDataNode(Kind()); }

CBlockNode::~CBlockNode() {
  for (CDataNode* child : children_) child->Release();
}

void CBlockNode::Add(CDataNode* node) {
  if (!node) return;
  node->AddRef();
  children_.push_back(node);
}

void CBlockNode::Append(CDataNode* node) {
  // A block appended to itself would be emptied by the clear below.
  if (!node || node == this) return;
  CBlockNode* block = node->AsBlock();
  if (!block) {
    Add(node);
    return;
  }
  children_.insert(children_.end(), block->children_.begin(), block->children_.end());
  // The pointers now belong to this block together with their references. Without the clear,
  // destroying the other block would release them a second time.
  block->children_.clear();
  block->Release();
}

// Removes the first match only. The release may destroy the child, so a caller who still needs it
// must hold a reference.
bool CBlockNode::Remove(CDataNode* node) {
  auto it = std::find(children_.begin(), children_.end(), node);
  if (it == children_.end()) return false;
  children_.erase(it);
  node->Release();
  return true;
}

bool CBlockNode::Contains(const CDataNode* node) const {
  return std::find(children_.begin(), children_.end(), node) != children_.end();
}

int CBlockNode::Write(CParseContext& writer, int depth) {
  int result = writer.WriteToken(FixedToken(kTokenLeftCurly));
  if (result != 0) return result;
  // The size test comes before front(), which needs a child to exist.
  bool onePerLine = depth <= 2 && children_.size() >= 4 && !children_.front()->IsValue();
  // Indents one step deeper than the block: at depth 1, a line break and two indents. It also runs
  // after the last child, so the closing brace stands at the children's indent.
  auto newLine = [&]() {
    int r = writer.WriteToken(FixedToken(kTokenLineBreak));
    return r != 0 ? r : writer.WriteTokenTimes(FixedToken(kTokenIndent), depth + 1);
  };
  if (onePerLine && (result = newLine()) != 0) return result;
  for (CDataNode* child : children_) {
    if ((result = child->Write(writer, depth + 1)) != 0) return result;
    if (onePerLine && (result = newLine()) != 0) return result;
  }
  return writer.WriteToken(FixedToken(kTokenRightCurly));
}

// The children gain a second holder and are not copied, so a change inside one shows in both
// blocks.
CDataNode* CBlockNode::Clone() const {
  auto* block = new CBlockNode();
  for (CDataNode* child : children_) block->Add(child);
  return block;
}

bool CIntNode::Assign(const CDataNode& other) {
  // Without the kind test, another node's default IntValue of 0 would overwrite the number.
  if (other.Kind() != Kind()) return false;
  value_ = other.IntValue();
  return true;
}

int CIntNode::Write(CParseContext& writer, int) {
  return writer.WriteToken(CToken::FromInt(value_));
}

bool CFloatNode::Assign(const CDataNode& other) {
  if (other.Kind() != Kind()) return false;
  value_ = other.FloatValue();
  return true;
}

int CFloatNode::Write(CParseContext& writer, int) {
  return writer.WriteToken(CToken::FromFloat(value_));
}

bool CBoolNode::Assign(const CDataNode& other) {
  if (other.Kind() != Kind()) return false;
  value_ = other.BoolValue();
  return true;
}

int CBoolNode::Write(CParseContext& writer, int) {
  return writer.WriteToken(CToken::FromYesNo(value_));
}

bool CStringNode::Assign(const CDataNode& other) {
  if (other.Kind() != Kind()) return false;
  if (&other != this) text_ = other.TextValue();
  return true;
}

int CStringNode::Write(CParseContext& writer, int) {
  CToken text = CToken::FromString(text_);
  // Works on the token's own copy; text_ keeps its double quotes. One left in the output would end
  // the quoted text early.
  std::replace(text.text, text.text + std::char_traits<char>::length(text.text), '"', '\'');
  return WriteAll(writer, FixedToken(kTokenQuote), text, FixedToken(kTokenQuote),
                  FixedToken(kTokenBlank));
}

// The text is only a label; Write takes the spelling from the keyword table. Id 0 marks a free
// word, so it must not be passed here.
CIdentifierNode::CIdentifierNode(int keywordId)
    : CDataNode(kNodeIdentifier), keywordId_(keywordId), text_("identifier") {}

CIdentifierNode::CIdentifierNode(std::string_view word)
    : CDataNode(kNodeIdentifier), keywordId_(0), text_(word) {}

int CIdentifierNode::Write(CParseContext& writer, int) {
  const char* text = text_.c_str();
  if (keywordId_ != 0) {
    text = KeywordText(keywordId_);
    if (!text) text = "";
  }
  int result = writer.WriteText(text);
  return result != 0 ? result : writer.WriteToken(FixedToken(kTokenBlank));
}

CDataNode* CIdentifierNode::Clone() const {
  return keywordId_ != 0 ? new CIdentifierNode(keywordId_) : new CIdentifierNode(text_);
}

CIdNode::CIdNode(const CObjectId& id) : CIdentifierNode(kKeywordId), id_(id) {}

bool CIdNode::Assign(const CDataNode& other) {
  // Id nodes share their kind with plain identifiers, so comparing Kind() would not tell them
  // apart.
  if (!dynamic_cast<const CIdNode*>(&other)) return false;
  id_ = other.IdValue();
  return true;
}

int CIdNode::Write(CParseContext& writer, int) {
  if (id_.type == kIdKindCountry) {
    int result = writer.WriteText(CountryTagOf(id_.number));
    return result != 0 ? result : writer.WriteToken(FixedToken(kTokenBlank));
  }
  // Type 4 with number 12 is written as { type = 4 id = 12 }.
  return WriteAll(writer, FixedToken(kTokenLeftCurly), CToken::FromKind(kKeywordType),
                  FixedToken(kTokenEquals), CToken::FromInt(id_.type), CToken::FromKind(kKeywordId),
                  FixedToken(kTokenEquals), CToken::FromInt(id_.number),
                  FixedToken(kTokenRightCurly));
}

CPairNode::CPairNode(CDataNode* key, CDataNode* value)
    : CDataNode(kNodePair), key_(key), value_(value) {
  if (key_) key_->AddRef();
  if (value_) value_->AddRef();
}

CPairNode::CPairNode(int keywordId, CDataNode* value)
    : CPairNode(new CIdentifierNode(keywordId), value) {}

CPairNode::~CPairNode() {
  if (key_) key_->Release();
  if (value_) value_->Release();
}

// After a successful Assign the new node is not stored. If its count is 0, AddRef and Release take
// it to 1 and back to 0, which destroys it, so the caller must not use it again.
void CPairNode::SetValue(CDataNode* node) {
  if (value_ && node && value_->Assign(*node)) {
    if (node->RefCount() <= 0) {
      node->AddRef();
      node->Release();
    }
    return;
  }
  // The new node is taken before the old one is released; if both are the same node, the other
  // order could destroy it.
  if (node) node->AddRef();
  if (value_) value_->Release();
  value_ = node;
}

int CPairNode::Write(CParseContext& writer, int depth) {
  // An incomplete pair fails before any token is written.
  if (!key_ || !value_) return -2;
  int result = key_->Write(writer, depth);
  if (result == 0) result = writer.WriteToken(FixedToken(kTokenEquals));
  if (result == 0) result = value_->Write(writer, depth);
  return result;
}

// Key and value are cloned, but a block as the value still shares its children with the original.
CDataNode* CPairNode::Clone() const {
  return new CPairNode(key_ ? key_->Clone() : nullptr, value_ ? value_->Clone() : nullptr);
}

// The block is returned with count 0; the caller must hand it to a holder or release it.
CBlockNode* MakePointNode(int x, int y) {
  auto* block = new CBlockNode();
  block->Add(new CPairNode(kKeywordX, new CIntNode(x)));
  block->Add(new CPairNode(kKeywordY, new CIntNode(y)));
  return block;
}

// A coordinate missing from the block leaves its variable unchanged, so callers should set x and y
// beforehand. On -1 one of them may already have been changed.
int ReadPoint(CParseContext& context, int& x, int& y) {
  for (;;) {
    if (context.ReadStatement() == 1) {
      if (context.key.kind == kKeywordX) {
        x = context.value.IntValue();
      } else if (context.key.kind == kKeywordY) {
        y = context.value.IntValue();
      }
      continue;
    }
    const CToken& next = context.Tokenizer()->Peek();
    if (next.kind == kTokenRightCurly) {
      // Consumes the closing brace, so the caller continues after the block.
      context.Tokenizer()->Next();
      return 0;
    }
    if (next.kind == kTokenEndOfFile) return -1;
  }
}
