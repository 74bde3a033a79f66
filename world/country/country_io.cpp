// The country block of scenarios and saved games.
#include <cstdio>

#include "core/data_node.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "world/country/country.h"
#include "world/country/diplomacy_server.h"
#include "world/country/ledger.h"
#include "world/country/relations.h"
#include "world/country/technology.h"
#include "world/map/province.h"
#include "world/session/block_reading.h"
#include "world/session/date_block.h"
#include "world/session/save_game.h"
#include "world/session/save_services.h"

namespace {

// Reports the error and passes over the rest of the block: -2, or -1 when the file ended.
int FailBlock(CParseContext& context, const char* message) {
  // The value of the bad statement has to go first. In "x = { 1 } vp = 3 }" a lone SkipBlock would
  // stop at the inner brace and leave the reader in the middle of the block.
  ReportLoadError(context, message);
  if (SkipStatementValue(context) == -1) return -1;
  return SkipBlock(context) == -1 ? -1 : -2;
}

// A nested block failed after its reader reported: the rest of the country goes.
int FailAfterNested(CParseContext& context) {
  // Skips one level only, so the nested block must already be passed to its end when this is
  // called.
  NoteLoadError();
  return SkipBlock(context) == -1 ? -1 : -2;
}

// A value that is not a number leaves the field as it was, so callers that ignore the answer keep
// the earlier value.
bool TakeFloat(const CToken& value, float& field) {
  if (!value.Is(kTokenNumber)) return false;
  field = static_cast<float>(value.FloatValue());
  return true;
}

// One date per country: "TAG = { date }" statements. 0 after "}", -1 at the end of the
// file, -2 after a reported error (the rest of the table passed over).
int ReadDateTable(CParseContext& context, std::array<CDate, kCountrySlotCount>& dates) {
  for (;;) {
    int result = context.ReadStatement();
    if (result == 1) {
      // A key that is not a string becomes id 0 and fails the check below in the same way as an
      // unknown tag. A value that opens no block is reported with the same message.
      const int id = context.key.Is(kTokenString) ? GetCountryIdByTag(context.key.text) : 0;
      if (id < kFirstCountryId || !context.value.Is(kTokenLeftCurly)) {
        return FailBlock(context, "unknown tag");
      }
      // The date goes straight into the country's slot, so dates read before a later error stay in
      // the table.
      int read = ReadDateBlock(context, dates[id]);
      if (read == -1) return -1;
      if (read == -2) return FailAfterNested(context);
      continue;
    }
    if (result == -2) return FailBlock(context, "unknown tag");
    // AfterStatements answers 1 when there is more to read; any other answer ends the table and is
    // passed on unchanged.
    if (const int end = AfterStatements(context); end != 1) return end;
  }
}

// The position of a keyword is the type's index in the country's arrays: horse stands third, so
// its flag is troopAllowed[2]. Reader and writer share these tables, and a new type needs its
// keyword at the matching index.
constexpr int kTroopKeys[kTroopTypeCount] = {kKeywordSpear, kKeywordSword, kKeywordHorse,
                                             kKeywordKnight, kKeywordCrossbow};
constexpr int kShipKeys[kShipTypeCount] = {kKeywordLedung, kKeywordKorr, kKeywordKravell};

// Every type is written, the refused ones too, so loading overwrites whatever the country allowed
// before. The flags array must hold at least count entries.
CBlockNode* MakeFlagTable(const int* keys, const bool* flags, int count) {
  auto* block = new CBlockNode();
  for (int k = 0; k < count; ++k) block->Add(new CPairNode(keys[k], new CBoolNode(flags[k])));
  return block;
}

CBlockNode* MakeBonusTable(const int* keys, const int* values, int count) {
  auto* block = new CBlockNode();
  for (int k = 0; k < count; ++k) block->Add(new CPairNode(keys[k], new CIntNode(values[k])));
  return block;
}

// A table of one value per troop or ship type: "spear = yes" (flags) or "spear = 2"
// (bonuses). 0 after "}", -1 at the end of the file, -2 after a reported error.
int ReadTypeTable(CParseContext& context, const int* keys, int count, bool* flags, int* values) {
  for (;;) {
    const int result = context.ReadStatement();
    if (result == 1) {
      // With kTroopKeys, "horse = 2" matches at k = 2 and sets values[2] to 2. A ship keyword in a
      // troop table matches nothing, leaves -1 and fails the table.
      int type = -1;
      for (int k = 0; k < count; ++k) {
        if (keys[k] == context.key.kind) type = k;
      }
      const CToken& value = context.value;
      if (type < 0) return FailBlock(context, "Country : Unexpected field");
      // A non-null flags pointer selects the yes/no form. Otherwise values is used without a test,
      // so a caller must pass one of the two.
      if (flags) {
        if (!value.Is(kKeywordYes) && !value.Is(kKeywordNo)) {
          return FailBlock(context, "Illegal Argument");
        }
        flags[type] = value.Is(kKeywordYes);
      } else {
        if (!value.Is(kTokenNumber)) return FailBlock(context, "Illegal Argument");
        // Types the table does not name keep their value, and a type named twice keeps the later
        // one.
        values[type] = value.IntValue();
      }
      continue;
    }
    if (result == -2) return FailBlock(context, "Country : Unexpected field");
    if (const int end = AfterStatements(context); end != 1) return end;
  }
}

CBlockNode* MakeDateTable(const std::array<CDate, kCountrySlotCount>& dates) {
  auto* block = new CBlockNode();
  for (int id = kFirstCountryId; id < kCountrySlotCount; ++id) {
    // Zero dates are left out to keep the table short. ReadDateTable does not touch the slots of
    // absent tags, so they come back as zero only if they were zero before loading.
    if (dates[id].IsZero()) continue;
    block->Add(new CPairNode(new CIdNode(CObjectId(kIdKindCountry, id)), MakeDateNode(dates[id])));
  }
  return block;
}

// The owned-province list: every id is checked before it is used. The provinces before a
// bad id keep their new owner. 0, -1 at the end of the file, -2 after a reported error.
int ReadOwnedProvinces(CParseContext& context, CCountry& country) {
  CList<int> ids;
  // The whole list is collected before any province changes hands, so a list that cannot be read
  // changes no owner. Such a failure is answered with -1, which ends the reading of the country as
  // the end of the file does.
  if (context.ReadIntList(ids) != 0) {
    context.ReportError("country.ownedprovinces");
    return -1;
  }
  for (int id : ids) {
    // The range test comes before the lookup, so GetProvince is not asked for an id outside the
    // map. An id in range without a province is refused as well.
    CProvince* province =
        id >= kFirstMapProvince && id <= kLastMapProvince ? GetProvince(id) : nullptr;
    if (!province) {
      char message[64];
      std::snprintf(message, sizeof message, "Illegal province ID  %d", id);
      ReportLoadError(context, message);
      // The list's own brace was consumed with the list, so this passes over the rest of the
      // country, not the rest of the list.
      return SkipBlock(context) == -1 ? -1 : -2;
    }
    province->SetOwnerQuiet(&country);
  }
  return 0;
}

}  // namespace

// Builds a new node tree and hands it to the caller. Most statements could change places without
// harm to ReadCountry, but the two vp statements could not.
CBlockNode* WriteCountry(const CCountry& country) {
  auto* block = new CBlockNode();
  // ReadCountry has no case for this key and would fail on it, so whoever calls it must have taken
  // the tag statement first.
  block->Add(
      new CPairNode(kKeywordTag, new CIdNode(CObjectId(kIdKindCountry, country.GetCountryId()))));
  block->Add(new CPairNode(kKeywordMajor, new CBoolNode(country.major)));
  // The same keyword is written twice and only the order tells the two apart: the first is vp, the
  // second announcedVp. Exchanging these lines would exchange the values on loading.
  block->Add(new CPairNode(kKeywordVp, new CFloatNode(country.vp)));
  block->Add(new CPairNode(kKeywordVp, new CFloatNode(country.announcedVp)));
  block->Add(new CPairNode(kKeywordTreasury, new CFloatNode(country.treasury)));
  block->Add(new CPairNode(kKeywordIncome, new CFloatNode(country.income)));
  block->Add(new CPairNode(kKeywordNoble, new CFloatNode(country.estates.GetNoble())));
  block->Add(new CPairNode(kKeywordPriest, new CFloatNode(country.estates.GetPriest())));
  block->Add(new CPairNode(kKeywordBurger, new CFloatNode(country.estates.GetBurger())));
  block->Add(new CPairNode(kKeywordPeasant, new CFloatNode(country.estates.GetPeasant())));
  // Left out when the country has no relation table; ReadCountry likewise refuses a diplomacy
  // block for a country without one.
  if (country.relations) {
    block->Add(new CPairNode(kKeywordDiplomacy, country.relations->Write()));
  }
  // Ids go out in list order and ReadOwnedProvinces assigns them in that order. A country without
  // provinces still gets an empty block.
  auto* owned = new CBlockNode();
  for (int id : country.ownedprovinces) owned->Add(new CIntNode(id));
  block->Add(new CPairNode(kKeywordOwnedprovinces, owned));
  // The rest of the country's state, so that a loaded game is the game that was saved.
  if (country.ledger) block->Add(new CPairNode(kKeywordLedger, country.ledger->Write()));
  block->Add(new CPairNode(kKeywordBasevp, country.basevp.Write()));
  // Unlike the entries of the date tables, these two dates are written even when they are zero.
  block->Add(new CPairNode(kKeywordLastpeace, MakeDateNode(country.lastpeace)));
  block->Add(new CPairNode(kKeywordWar, MakeDateNode(country.lastWarDate)));
  block->Add(new CPairNode(kKeywordDiplomaticdates, MakeDateTable(country.diplomaticdates)));
  block->Add(new CPairNode(kKeywordWardates, MakeDateTable(country.wardates)));
  block->Add(new CPairNode(kKeywordGrain, new CIntNode(country.grain)));
  // What scripted events granted or took: the types the country may raise, the price and
  // toughness bonuses; god mode; the offers the country made that are not yet answered.
  block->Add(new CPairNode(kKeywordRecruit,
                           MakeFlagTable(kTroopKeys, country.troopAllowed, kTroopTypeCount)));
  block->Add(
      new CPairNode(kKeywordRecruitpool,
                    MakeBonusTable(kTroopKeys, country.troopGrainPriceBonus, kTroopTypeCount)));
  block->Add(
      new CPairNode(kKeywordTroopprice,
                    MakeBonusTable(kTroopKeys, country.troopSilverPriceBonus, kTroopTypeCount)));
  block->Add(
      new CPairNode(kKeywordDurability,
                    MakeBonusTable(kTroopKeys, country.troopToughnessBonus, kTroopTypeCount)));
  block->Add(
      new CPairNode(kKeywordBuild, MakeFlagTable(kShipKeys, country.shipAllowed, kShipTypeCount)));
  block->Add(new CPairNode(kKeywordShipprice,
                           MakeBonusTable(kShipKeys, country.shipPriceBonus, kShipTypeCount)));
  block->Add(new CPairNode(kKeywordGodmode, new CBoolNode(country.godMode)));
  // Offers are held by the diplomacy server, not by the country. Each country writes only those it
  // made, with itself as the first argument, and without a server none are written.
  if (g_DiplomacyServer) {
    const int self = country.GetCountryId();
    for (int other = kFirstCountryId; other < kCountrySlotCount; ++other) {
      if (g_DiplomacyServer->IsPeaceOffered(self, other)) {
        block->Add(
            new CPairNode(kKeywordPeaceoffer, new CIdNode(CObjectId(kIdKindCountry, other))));
      }
    }
    for (int other = kFirstCountryId; other < kCountrySlotCount; ++other) {
      if (g_DiplomacyServer->IsMarriageProposed(self, other)) {
        block->Add(
            new CPairNode(kKeywordMarriageoffer, new CIdNode(CObjectId(kIdKindCountry, other))));
      }
    }
  }
  // The unit writer adds its statements directly to this block, after all others. Without one
  // registered, the country is saved without units.
  const SaveGameServices& services = SaveServices();
  if (services.writeUnits) services.writeUnits(country, *block);
  return block;
}

// Answers 0 after the closing brace, -1 when the file ended or the province list could not be
// read, and -2 after a reported error with the rest of the country passed over. What was read
// before an error stays in the country; nothing is rolled back.
int ReadCountry(CCountry& country, CParseContext& context) {
  CTokenizer& tokenizer = *context.Tokenizer();
  bool vpRead = false;
  for (;;) {
    int result = context.ReadStatement();
    if (result == -2) return FailBlock(context, "Country : Unexpected field");
    if (result == 1) {
      const CToken& value = context.value;
      const int key = context.key.kind;
      const bool block = value.Is(kTokenLeftCurly);
      switch (key) {
        case kKeywordMajor:
          if (value.Is(kKeywordYes)) {
            country.major = true;
          } else if (!value.Is(kKeywordNo)) {
            // Not fatal: the flag keeps its value and the rest of the country is still read.
            context.ReportError("Illegal Argument");
          }
          continue;
        case kKeywordVp: {
          float points = 0.0f;
          if (!TakeFloat(value, points)) continue;
          // A lone "vp = 8" sets both fields to 8, while "vp = 8" followed by "vp = 5" gives vp 8
          // and announcedVp 5. Any further one changes announcedVp only.
          if (!vpRead) country.vp = points;
          country.announcedVp = points;
          vpRead = true;
          continue;
        }
        case kKeywordTreasury:
          // The answer is ignored on purpose of the flow here: a value that is not a number is
          // passed over without a report and the treasury stays as it was.
          TakeFloat(value, country.treasury);
          continue;
        case kKeywordIncome:
          TakeFloat(value, country.income);
          continue;
        case kKeywordNoble:
        case kKeywordPriest:
        case kKeywordBurger:
        case kKeywordPeasant: {
          float rating = 0.0f;
          if (!TakeFloat(value, rating)) continue;
          if (key == kKeywordNoble) country.estates.SetNoble(rating);
          if (key == kKeywordPriest) country.estates.SetPriest(rating);
          if (key == kKeywordBurger) country.estates.SetBurger(rating);
          if (key == kKeywordPeasant) country.estates.SetPeasant(rating);
          continue;
        }
        case kKeywordGrain:
          if (value.Is(kTokenNumber)) country.grain = value.IntValue();
          continue;
        case kKeywordGodmode:
          if (value.Is(kKeywordYes) || value.Is(kKeywordNo)) {
            country.godMode = value.Is(kKeywordYes);
          } else {
            context.ReportError("Illegal Argument");
          }
          continue;
        case kKeywordPeaceoffer:
        case kKeywordMarriageoffer: {
          // The tag is checked before the server is looked at, so a bad tag fails the country even
          // when there is no server to restore to. The country's own tag is refused too.
          const int other = value.Is(kTokenString) ? GetCountryIdByTag(value.text) : 0;
          if (other < kFirstCountryId || other == country.GetCountryId()) {
            return FailBlock(context, "unknown tag");
          }
          // The country being read is the one that made the offer, the same argument order
          // WriteCountry uses when it asks the server. Its id must therefore be set before reading
          // starts.
          if (g_DiplomacyServer && key == kKeywordPeaceoffer) {
            g_DiplomacyServer->RestorePeaceOffer(country.GetCountryId(), other);
          }
          if (g_DiplomacyServer && key == kKeywordMarriageoffer) {
            g_DiplomacyServer->RestoreMarriageProposal(country.GetCountryId(), other);
          }
          continue;
        }
        case kKeywordRecruit:
        case kKeywordRecruitpool:
        case kKeywordTroopprice:
        case kKeywordDurability:
        case kKeywordBuild:
        case kKeywordShipprice: {
          // ReadTypeTable starts behind the left curly, which has already been taken as this
          // statement's value.
          if (!block) return FailBlock(context, "No Left curly");
          int read = 0;
          switch (key) {
            case kKeywordRecruit:
              read = ReadTypeTable(context, kTroopKeys, kTroopTypeCount, country.troopAllowed,
                                   nullptr);
              break;
            case kKeywordRecruitpool:
              read = ReadTypeTable(context, kTroopKeys, kTroopTypeCount, nullptr,
                                   country.troopGrainPriceBonus);
              break;
            case kKeywordTroopprice:
              read = ReadTypeTable(context, kTroopKeys, kTroopTypeCount, nullptr,
                                   country.troopSilverPriceBonus);
              break;
            case kKeywordDurability:
              read = ReadTypeTable(context, kTroopKeys, kTroopTypeCount, nullptr,
                                   country.troopToughnessBonus);
              break;
            case kKeywordBuild:
              read =
                  ReadTypeTable(context, kShipKeys, kShipTypeCount, country.shipAllowed, nullptr);
              break;
            default:
              read = ReadTypeTable(context, kShipKeys, kShipTypeCount, nullptr,
                                   country.shipPriceBonus);
              break;
          }
          if (read == -1) return -1;
          // ReadTypeTable has passed over its own table by now, so the block skipped here is the
          // country.
          if (read == -2) return FailAfterNested(context);
          continue;
        }
        case kKeywordDiplomacy:
        case kKeywordOwnedprovinces:
        case kKeywordLandunit:
        case kKeywordNavalunit:
        case kKeywordTechnology:
        case kKeywordWar:
        case kKeywordLastpeace:
        case kKeywordLedger:
        case kKeywordBasevp:
        case kKeywordDiplomaticdates:
        case kKeywordWardates:
          if (!block) {
            // Milder than for the type tables above: the error is reported, and reading goes on
            // with the next statement.
            context.ReportError("No Left curly");
            continue;
          }
          // Only keys whose block has been opened leave the switch this way; the other cases
          // continue or return. The second switch can therefore hand the context straight to a
          // nested reader.
          break;
        default:
          return FailBlock(context, "Country : Unexpected field");
      }

      // The block-valued keys.
      int read = 0;
      switch (key) {
        case kKeywordDiplomacy:
          // A country without a relation table has nowhere to put the block, so it is an error,
          // not something to ignore. Technology and ledger follow the same rule.
          if (!country.relations) return FailBlock(context, "Country : Unexpected field");
          read = country.relations->Read(context);
          break;
        case kKeywordOwnedprovinces:
          read = ReadOwnedProvinces(context, country);
          // ReadOwnedProvinces has already skipped to the end of the country. Going on to
          // FailAfterNested would skip a second time, into whatever encloses the country.
          if (read == -2) return -2;
          break;
        case kKeywordLandunit:
        case kKeywordNavalunit: {
          const SaveGameServices& services = SaveServices();
          if (!services.readUnit) return FailBlock(context, "Country : Unexpected field");
          // The last argument tells the unit reader which kind it has: true for a naval unit,
          // false for a land unit.
          read = services.readUnit(context, country, key == kKeywordNavalunit);
          break;
        }
        case kKeywordTechnology:
          if (!country.technology) return FailBlock(context, "Country : Unexpected field");
          read = country.technology->Read(context);
          break;
        case kKeywordWar:
          read = ReadDateBlock(context, country.lastWarDate);
          break;
        case kKeywordLastpeace:
          read = ReadDateBlock(context, country.lastpeace);
          break;
        case kKeywordLedger:
          if (!country.ledger) return FailBlock(context, "Country : Unexpected field");
          read = country.ledger->Read(context);
          if (read == -2) {
            // The ledger stopped at its bad statement: the rest of the ledger, then the rest
            // of the country.
            if (SkipStatementValue(context) == -1 || SkipBlock(context) == -1) return -1;
            return FailAfterNested(context);
          }
          break;
        case kKeywordBasevp:
          read = country.basevp.Read(context);
          break;
        case kKeywordDiplomaticdates:
          read = ReadDateTable(context, country.diplomaticdates);
          if (read == -2) return FailAfterNested(context);
          break;
        case kKeywordWardates:
          read = ReadDateTable(context, country.wardates);
          if (read == -2) return FailAfterNested(context);
          break;
        default:
          break;
      }
      if (read == -1) return -1;
      // Apart from the two dates, the readers that arrive here with -2 are taken to have passed
      // their own closing brace, so that FailAfterNested ends the country. A new reader that stops
      // inside its block needs its own skipping first, as the ledger has.
      if (read == -2) {
        // A date block: "Date : Unexpected field" with the date's rest still unread.
        if (key == kKeywordWar || key == kKeywordLastpeace) {
          if (SkipStatementValue(context) == -1 || SkipBlock(context) == -1) return -1;
        }
        return FailAfterNested(context);
      }
      continue;
    }
    // Peek leaves the token in place, so only the country's own right curly is consumed here. Any
    // token other than that or the end of the file sends the loop round for another statement.
    const CToken& next = tokenizer.Peek();
    if (next.Is(kTokenRightCurly)) {
      tokenizer.Next();
      // Runs once all statements are in, and only on this path; a country that failed to load
      // returns without it.
      country.FinishReading();
      return 0;
    }
    if (next.Is(kTokenEndOfFile)) return -1;
  }
}
