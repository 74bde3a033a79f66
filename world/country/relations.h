// A country's view of every other country: one Relation per country id, stored as the
// diplomacy block of the country in saved games and scenarios.
#pragma once
#include <array>
#include <string>

#include "core/named_object.h"
#include "world/country/tags.h"

class CBlockNode;
class CCountry;

class Relation {
 public:
  static constexpr float kMinValue = -200.0f;
  static constexpr float kMaxValue = 200.0f;

  Relation() = default;
  virtual ~Relation() = default;

  // value := 0 and id := id; the flags stay.
  void Reset(int countryId);
  // The value clamped to -200..200 (a value read from a file may lie beyond).
  float GetValue() const;
  // value := v, then kept within -200..200 (anything not at or above -200 becomes -200).
  void SetValue(float v);
  // The value as stored, unclamped.
  float RawValue() const { return value_; }

  // The small relation icon: war before alliance before peace.
  const char* GetIconFileName() const;
  // The diplomacy window's illustration of the entry.
  const char* GetIllustrationFileName() const;

  // Reads the content of a relation block after its "{": tag (which also resets the
  // value), value, war, alliance, marriage. Other keys report "Relation : Unexpected
  // field" and reading goes on. 0 after the closing "}", -1 at the end of the file.
  int Read(CParseContext& context);
  // tag, value, war, alliance, marriage.
  CBlockNode* Write() const;

  int id = 0;
  // The tag text last read for the entry; empty otherwise.
  std::string tag;
  bool war = false;
  // The host granted the owner's war and the declaration events are not yet handled.
  bool warDeclared = false;
  // An alliance invitation is pending.
  bool allianceOffer = false;
  bool alliance = false;
  bool marriage = false;
  CCountry* owner = nullptr;

 private:
  friend class CRelationTable;

  float value_ = 0.0f;
};

class CRelationTable : public CNamedObject {
 public:
  explicit CRelationTable(CCountry* owner = nullptr) : owner_(owner) {}

  // Every entry takes the table's owner and is reset to its own id.
  void Init();

  // The entry toward a country id; null outside 0..65.
  Relation* Get(int countryId);
  const Relation* Get(int countryId) const;
  // False for an id outside 0..65.
  bool IsAtWar(int countryId) const;
  bool HasMarriage(int countryId) const;

  // atWar := some existing country (CountryById, world/country/country_hooks.h) is at war with the
  // owner, as the war flags say.
  void UpdateAtWarFlag();
  bool AtWar() const { return atWar_; }

  // Updates the at-war flag; never consumes the event (answers 0).
  int HandleEvent(CKVEvent* event) override;
  // Reads the content of the diplomacy block after its "{". Each relation block fills the
  // entry of its tag's id (0 for a tag not in the table) with its tag, value and flags;
  // a relation without a block reports "No left curly"; other keys are passed over.
  // 0 after the closing "}", -1 at the end of the file.
  int Read(CParseContext& context) override;
  // One relation block for every existing country (CountryById), in id order.
  CBlockNode* Write() const;

  CCountry* GetOwner() const { return owner_; }
  void SetOwner(CCountry* owner) { owner_ = owner; }

 private:
  std::array<Relation, kCountrySlotCount> entries_;
  CCountry* owner_ = nullptr;
  bool atWar_ = false;
};
