// A country's technology record. It holds no technology data; a technology block of a
// data file is passed over whole.
#pragma once
#include "core/named_object.h"

class CBlockNode;
class CCountry;

class CTechnology : public CNamedObject {
 public:
  CTechnology() = default;

  void SetOwner(CCountry* owner) { owner_ = owner; }
  CCountry* GetOwner() const { return owner_; }

  // 0: no event concerns it.
  int HandleEvent(CKVEvent* event) override;
  // Passes over the content of the technology block after its "{", nested blocks
  // included: 0 after its closing "}", -1 at the end of the file.
  int Read(CParseContext& context) override;
  // An empty block.
  CBlockNode* Write() const;

 private:
  CCountry* owner_ = nullptr;
};
