/*
 * Keeps one entry per country slot, found by using the country id as the index. Reading a
 * diplomacy block parses each relation into a temporary and then copies the saved fields into the
 * slot its tag leads to; writing walks the slots in id order. Init has to run first, because until
 * then the entries all carry id 0 and no owner. The at-war flag is a cached summary of the war
 * flags: Read leaves it alone, so it is current only after UpdateAtWarFlag or an event.
 */
#include "world/country/relations.h"

#include "core/data_node.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "world/session/block_reading.h"
#include "world/country/country_hooks.h"

namespace {

constexpr bool IsCountrySlot(int countryId) {
  return countryId >= 0 && countryId < kCountrySlotCount;
}

bool CountryExists(int countryId) { return CountryById(countryId) != nullptr; }

}  // namespace

void Relation::Reset(int countryId) {
  value_ = 0.0f;
  id = countryId;
}

// Clamps on the way out and leaves the stored number alone: after a file gives 250 this answers
// 200, while Write still saves 250.
float Relation::GetValue() const {
  if (value_ < kMinValue) return kMinValue;
  if (value_ > kMaxValue) return kMaxValue;
  return value_;
}

void Relation::SetValue(float v) {
  value_ = v;
  if (value_ > kMaxValue) value_ = kMaxValue;
  // Written as a negation so that NaN, which fails both comparisons, also ends at -200; a plain
  // "less than" test would let it through.
  if (!(value_ >= kMinValue)) value_ = kMinValue;
}

const char* Relation::GetIconFileName() const {
  if (war) return "gfx\\interface\\diplomacy\\small_war.bmp";
  if (alliance) return "gfx\\interface\\diplomacy\\small_all.bmp";
  return "gfx\\interface\\diplomacy\\small_pea.bmp";
}

const char* Relation::GetIllustrationFileName() const {
  // The combined cases come before the single flags they contain; tested later, they could not be
  // reached.
  if (warDeclared && alliance) return "gfx\\interface\\diplomacy\\ill_all_war.bmp";
  if (warDeclared) return "gfx\\interface\\diplomacy\\ill_pea_war.bmp";
  if (allianceOffer && war) return "gfx\\interface\\diplomacy\\ill_war_all.bmp";
  if (allianceOffer) return "gfx\\interface\\diplomacy\\ill_pea_all.bmp";
  if (alliance) return "gfx\\interface\\diplomacy\\ill_all.bmp";
  if (war) return "gfx\\interface\\diplomacy\\ill_war.bmp";
  return "gfx\\interface\\diplomacy\\ill_pea.bmp";
}

int Relation::Read(CParseContext& context) {
  for (;;) {
    if (context.ReadStatement() == 1) {
      const CToken& value = context.value;
      switch (context.key.kind) {
        case kKeywordTag:
          if (value.Is(kTokenString)) tag = value.text;
          // Runs even when the value was not a string, and then looks up the text already held.
          // The value is zeroed here, so a value statement ahead of the tag is lost; Write puts
          // the tag first for this reason.
          id = GetCountryIdByTag(tag.c_str());
          value_ = 0.0f;
          break;
        case kKeywordWar:
          war = value.Is(kKeywordYes);
          break;
        case kKeywordAlliance:
          alliance = value.Is(kKeywordYes);
          break;
        case kKeywordMarriage:
          marriage = value.Is(kKeywordYes);
          break;
        case kKeywordValue:
          // A value that is not a number leaves the earlier one in place.
          if (value.Is(kTokenNumber)) value_ = static_cast<float>(value.FloatValue());
          break;
        default:
          context.ReportError("Relation : Unexpected field");
          break;
      }
      // A block in place of a plain value is passed over whole.
      if (SkipStatementValue(context) == -1) return -1;
      continue;
    }
    // 1 means go on with the next statement; other answers end the block and go to the caller.
    if (int result = AfterStatements(context); result != 1) return result;
  }
}

CBlockNode* Relation::Write() const {
  auto* block = new CBlockNode();
  block->Add(new CPairNode(kKeywordTag, new CIdNode(CObjectId(kIdKindCountry, id))));
  block->Add(new CPairNode(kKeywordValue, new CFloatNode(value_)));
  block->Add(new CPairNode(kKeywordWar, new CBoolNode(war)));
  block->Add(new CPairNode(kKeywordAlliance, new CBoolNode(alliance)));
  block->Add(new CPairNode(kKeywordMarriage, new CBoolNode(marriage)));
  return block;
}

void CRelationTable::Init() {
  for (int i = 0; i < kCountrySlotCount; ++i) {
    // Reset leaves the owner alone, so it is set separately.
    entries_[i].owner = owner_;
    entries_[i].Reset(i);
  }
}

Relation* CRelationTable::Get(int countryId) {
  // The pointer leads into the table's own fixed array, so it holds as long as the table does.
  return IsCountrySlot(countryId) ? &entries_[countryId] : nullptr;
}

const Relation* CRelationTable::Get(int countryId) const {
  return IsCountrySlot(countryId) ? &entries_[countryId] : nullptr;
}

bool CRelationTable::IsAtWar(int countryId) const {
  const Relation* relation = Get(countryId);
  return relation != nullptr && relation->war;
}

bool CRelationTable::HasMarriage(int countryId) const {
  const Relation* relation = Get(countryId);
  return relation != nullptr && relation->marriage;
}

void CRelationTable::UpdateAtWarFlag() {
  atWar_ = false;
  for (int id = 0; id < kCountrySlotCount; ++id) {
    // A war flag toward a slot without a country does not count.
    if (entries_[id].war && CountryExists(id)) {
      atWar_ = true;
      return;
    }
  }
}

int CRelationTable::HandleEvent(CKVEvent*) {
  // Recomputed for whatever event arrives, without looking at it.
  UpdateAtWarFlag();
  return 0;
}

int CRelationTable::Read(CParseContext& context) {
  for (;;) {
    if (context.ReadStatement() == 1) {
      int result = 0;
      if (!context.key.Is(kKeywordRelation)) {
        result = SkipStatementValue(context);
      } else if (!context.value.Is(kTokenLeftCurly)) {
        context.ReportError("No left curly");
      } else {
        // Parsed apart from the table because the slot is known only once the tag has been read.
        // The temporary starts from defaults, so a block that omits war clears the entry's war
        // flag, and a second block for the same country replaces the first entirely. The entry's
        // id, warDeclared and allianceOffer are not copied and stay.
        Relation read;
        read.owner = owner_;
        result = read.Read(context);
        // Tag lookups answer only ids of the table (0 for an unknown tag).
        Relation& entry = entries_[read.id];
        entry.tag = read.tag;
        entry.value_ = read.value_;
        entry.war = read.war;
        entry.alliance = read.alliance;
        entry.marriage = read.marriage;
        entry.owner = owner_;
      }
      // Tested after the copy, so a block cut off by the end of the file still leaves what it had
      // read in the entry.
      if (result == -1) return -1;
      continue;
    }
    if (int result = AfterStatements(context); result != 1) return result;
  }
}

CBlockNode* CRelationTable::Write() const {
  auto* block = new CBlockNode();
  for (int id = 0; id < kCountrySlotCount; ++id) {
    if (CountryExists(id)) block->Add(new CPairNode(kKeywordRelation, entries_[id].Write()));
  }
  return block;
}
