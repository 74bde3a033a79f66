/*
 * Translates keywords to numeric ids and back, from one static table. RegisterKeywords enters the
 * table into a search tree, in an order that keeps the tree shallow, and then builds a flat hash
 * table whose entries copy the tree's answers. Both find functions ask the flat table alone and
 * give -1 until registration has run. The way back, from id to word, reads the static table
 * through an index made on first use and does not depend on registration.
 */
#include "core/keywords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// Ids rise through the table but leave gaps, at 60 to 62 and 501 to 509, so an id is not an index:
// "stability" has id 63 and index 50. Lookups match the spelling exactly apart from case, so
// changing one such as "manuever" or "moonsoon" would stop text that uses it from being
// recognised. An id must not exceed kLastKeywordId, because WordsById uses it as an array index.
const KeywordRecord g_KeywordTable[kKeywordCount] = {
    {10, "MIL"},
    {11, "DIP"},
    {12, "ADM"},
    {13, "spear"},
    {14, "sword"},
    {15, "horse"},
    {16, "knight"},
    {17, "crossbow"},
    {18, "ledung"},
    {19, "korr"},
    {20, "kravell"},
    {21, "technology"},
    {22, "platta"},
    {23, "name"},
    {24, "list"},
    {25, "religion"},
    {26, "values"},
    {27, "country"},
    {28, "unit"},
    {29, "landunit"},
    {30, "navalunit"},
    {31, "city"},
    {32, "level"},
    {33, "monopoly"},
    {34, "location"},
    {35, "dateCompleted"},
    {36, "datePurchased"},
    {37, "owningCountry"},
    {38, "controllingCountry"},
    {39, "gold"},
    {40, "dateupgraded"},
    {41, "globaldata"},
    {42, "year"},
    {43, "month"},
    {44, "day"},
    {45, "date"},
    {46, "january"},
    {47, "february"},
    {48, "march"},
    {49, "april"},
    {50, "may"},
    {51, "june"},
    {52, "july"},
    {53, "august"},
    {54, "september"},
    {55, "october"},
    {56, "november"},
    {57, "december"},
    {58, "tag"},
    {59, "control"},
    {63, "stability"},
    {64, "colonists"},
    {65, "merchants"},
    {66, "manufactory"},
    {67, "mine"},
    {68, "major"},
    {69, "tradingpost"},
    {70, "yes"},
    {71, "no"},
    {72, "monarch"},
    {73, "deathdate"},
    {74, "controlledprovinces"},
    {75, "knownprovinces"},
    {76, "ownedprovinces"},
    {77, "nationalprovinces"},
    {78, "treasury"},
    {79, "capital"},
    {80, "leader"},
    {81, "rank"},
    {82, "manuever"},
    {83, "negotiation"},
    {84, "fire"},
    {85, "shock"},
    {86, "siege"},
    {87, "expirydate"},
    {88, "diplomacy"},
    {89, "diplomats"},
    {90, "relation"},
    {91, "war"},
    {92, "casusbelli"},
    {93, "permanent"},
    {94, "temporary"},
    {95, "alliance"},
    {96, "against"},
    {97, "action"},
    {98, "dynasticalliance"},
    {99, "militaryalliance"},
    {100, "vassalization"},
    {101, "annexation"},
    {102, "iamvassal"},
    {103, "type"},
    {104, "loan"},
    {105, "interest"},
    {106, "amount"},
    {107, "latin"},
    {108, "exotic"},
    {109, "land"},
    {110, "naval"},
    {111, "trade"},
    {112, "infra"},
    {113, "value"},
    {114, "group"},
    {115, "te"},
    {116, "pe"},
    {117, "research"},
    {118, "landthresholds"},
    {119, "navalthresholds"},
    {120, "startdate"},
    {121, "enddate"},
    {122, "refusetrade"},
    {123, "bank"},
    {124, "stock"},
    {125, "cancelledloans"},
    {126, "increase"},
    {127, "colonialnation"},
    {128, "colonialattempts"},
    {129, "conquistador"},
    {130, "explorer"},
    {131, "general"},
    {132, "admiral"},
    {133, "privateer"},
    {134, "traders"},
    {135, "tweakable"},
    {136, "tiv"},
    {137, "fortress"},
    {138, "coastal"},
    {139, "gim_merchant"},
    {140, "basevalue"},
    {141, "monarchadm"},
    {142, "nations"},
    {143, "rtp"},
    {144, "mti"},
    {145, "tradelevel"},
    {146, "gim_alliance"},
    {147, "monarchdip"},
    {148, "canceled"},
    {149, "running"},
    {150, "nation"},
    {151, "gim_efficiency"},
    {152, "gim_prod_facility"},
    {153, "gim_prod_facility_result"},
    {154, "perfect"},
    {155, "success"},
    {156, "failure"},
    {157, "mpi"},
    {158, "gim_tech"},
    {159, "monarchmil"},
    {160, "manuf"},
    {161, "delay"},
    {162, "gim_tech_result"},
    {163, "citylimit"},
    {164, "colony"},
    {165, "buildingtime"},
    {166, "carrack"},
    {167, "galleon"},
    {168, "battery"},
    {169, "vaisseau"},
    {170, "triple"},
    {171, "galley"},
    {172, "transport"},
    {173, "mercenaries"},
    {174, "terrain_cost"},
    {175, "clear"},
    {176, "marsh"},
    {177, "forest"},
    {178, "mountain"},
    {179, "desert"},
    {180, "sea"},
    {181, "terrain_cost_mod"},
    {182, "river"},
    {183, "load"},
    {184, "unload"},
    {185, "undiscovered"},
    {186, "winter"},
    {187, "storm"},
    {188, "land_attrition"},
    {189, "food"},
    {190, "terrain"},
    {191, "weather"},
    {192, "poor"},
    {193, "moonsoon"},
    {194, "climate"},
    {195, "tropical"},
    {196, "arctic"},
    {197, "looted"},
    {198, "leader_man"},
    {199, "distance"},
    {200, "lastbankruptcy"},
    {201, "lastpeace"},
    {202, "extendedloans"},
    {203, "monarchtable"},
    {204, "leadertable"},
    {205, "cot"},
    {206, "merchant"},
    {207, "participant"},
    {208, "vassal"},
    {209, "desc"},
    {210, "picture"},
    {211, "selectablenations"},
    {212, "header"},
    {213, "special"},
    {214, "remark"},
    {215, "category"},
    {216, "movement"},
    {217, "port"},
    {218, "attackers"},
    {219, "defenders"},
    {220, "attackerscore"},
    {221, "defenderscore"},
    {222, "reformed"},
    {223, "counterreform"},
    {224, "catholic"},
    {225, "protestant"},
    {226, "orthodox"},
    {227, "muslim"},
    {228, "sunni"},
    {229, "shiite"},
    {230, "pagan"},
    {231, "sprite"},
    {232, "bitmap"},
    {233, "origin"},
    {234, "frames"},
    {235, "speed"},
    {236, "x"},
    {237, "y"},
    {238, "static"},
    {239, "palette"},
    {240, "inflation"},
    {241, "manpower"},
    {242, "peace"},
    {243, "from"},
    {244, "to"},
    {245, "numberofcolonies"},
    {246, "provinces"},
    {247, "newowners"},
    {248, "cash"},
    {249, "demanding"},
    {250, "seperatefrom"},
    {251, "seperateto"},
    {252, "isbetter"},
    {253, "scheduled"},
    {254, "background"},
    {255, "shortcut"},
    {256, "upper"},
    {257, "lower"},
    {258, "position"},
    {259, "lighted"},
    {260, "press"},
    {261, "hold"},
    {262, "up"},
    {263, "shadow"},
    {264, "victorycondition"},
    {265, "vpvalue"},
    {266, "penvalue"},
    {267, "vpdesc"},
    {268, "vpcondition"},
    {269, "scenariotactics"},
    {270, "countrytactics"},
    {271, "modifiers"},
    {272, "morale"},
    {273, "populationgrowth"},
    {274, "historicalleader"},
    {275, "historicalmonarch"},
    {276, "navalpercentage"},
    {277, "landpercentage"},
    {278, "tepercentage"},
    {279, "pepercentage"},
    {280, "stabilitypercentage"},
    {281, "treasurypercentage"},
    {282, "ledger"},
    {283, "opinion"},
    {284, "income"},
    {285, "military"},
    {286, "economy"},
    {287, "lastmonthincome"},
    {288, "lastmonthexpense"},
    {289, "lastyearincome"},
    {290, "lastyearexpense"},
    {291, "expense"},
    {292, "thismonthincome"},
    {293, "thismonthexpense"},
    {294, "province"},
    {295, "construction"},
    {296, "flags"},
    {297, "vp"},
    {298, "basevp"},
    {299, "discoveries"},
    {300, "america"},
    {301, "asia"},
    {302, "quebec"},
    {303, "greatlake"},
    {304, "capehorn"},
    {305, "goodhope"},
    {306, "hudsonbay"},
    {307, "alaska"},
    {308, "panama"},
    {309, "inlandchina"},
    {310, "amazones"},
    {311, "northam"},
    {312, "india"},
    {313, "kamtchatska"},
    {314, "california"},
    {315, "pacific"},
    {316, "australia"},
    {317, "beuraucracy"},
    {318, "dynamism"},
    {319, "emperor"},
    {320, "shipyard"},
    {321, "barrack"},
    {322, "bailiff"},
    {323, "cityrights"},
    {324, "courthouse"},
    {325, "establishments"},
    {326, "colonyamerica"},
    {327, "colonyafrica"},
    {328, "colonysiberia"},
    {329, "colonyoceania"},
    {330, "tpindia"},
    {331, "tpchina"},
    {332, "tpjapan"},
    {333, "changedreligion"},
    {334, "event"},
    {335, "ai"},
    {336, "same"},
    {337, "neighbour"},
    {338, "enemies"},
    {339, "natives"},
    {340, "empty"},
    {341, "importance"},
    {342, "continent"},
    {343, "area"},
    {344, "region"},
    {345, "exploration"},
    {346, "budget"},
    {347, "activemissions"},
    {348, "archivedmissions"},
    {349, "archivedgameevents"},
    {350, "generic"},
    {351, "population"},
    {352, "attrition"},
    {353, "revolt"},
    {354, "whiteman"},
    {355, "tutorial"},
    {356, "diplomaticdates"},
    {357, "combatlosses"},
    {358, "attritionlosses"},
    {359, "disbandlosses"},
    {360, "minimum"},
    {361, "extra"},
    {362, "conquerable"},
    {363, "annexable"},
    {364, "vassalable"},
    {365, "luxury"},
    {366, "weapons"},
    {367, "navalequipment"},
    {368, "refinery"},
    {369, "goods"},
    {370, "transparency"},
    {371, "opacity"},
    {372, "colonycost"},
    {373, "tpcost"},
    {374, "merchantplacementcost"},
    {375, "fortresscost"},
    {376, "unitcost"},
    {377, "manufacturycost"},
    {378, "efficiencymod"},
    {379, "taxincomemod"},
    {380, "inflationmod"},
    {381, "revoltmod"},
    {382, "landmaintenance"},
    {383, "navalmaintenance"},
    {384, "countrydifficulty"},
    {385, "countryeconomy"},
    {386, "countrymilitary"},
    {387, "countrydiplomacy"},
    {388, "startyear"},
    {389, "endyear"},
    {390, "development"},
    {391, "style"},
    {392, "wealth"},
    {393, "landtech"},
    {394, "navaltech"},
    {395, "army"},
    {396, "navy"},
    {397, "size"},
    {398, "source"},
    {399, "destination"},
    {400, "mecenat"},
    {401, "expansion"},
    {402, "interface"},
    {403, "mouse"},
    {404, "mapmode"},
    {405, "map"},
    {406, "zoom"},
    {407, "state"},
    {408, "units"},
    {409, "trigger"},
    {410, "marriage"},
    {411, "cover"},
    {412, "assault"},
    {413, "combat"},
    {414, "movetime"},
    {415, "siege_p"},
    {416, "siege_d"},
    {417, "siege_breaches"},
    {418, "retreat"},
    {419, "wardates"},
    {420, "event2start"},
    {421, "missiontype"},
    {422, "missionarea"},
    {423, "missionalliance"},
    {424, "missionareaname"},
    {425, "missionname"},
    {426, "missionpercentage"},
    {427, "missiondescription"},
    {428, "numcities"},
    {429, "numcolonies"},
    {430, "numtradingposts"},
    {431, "numgold"},
    {432, "missioncountry"},
    {433, "missiontactics"},
    {434, "playername"},
    {435, "optionfile"},
    {436, "gametype"},
    {437, "mod"},
    {438, "saved"},
    {439, "optionmode"},
    {440, "set_ai_aggresive"},
    {441, "set_difficulty"},
    {442, "set_gamespeed"},
    {443, "set_fow"},
    {444, "set_rand_events"},
    {445, "set_hist_events"},
    {446, "set_conq_capital"},
    {447, "set_missions"},
    {448, "set_basevp"},
    {449, "tutorialfile"},
    {450, "group1"},
    {451, "group2"},
    {452, "group3"},
    {453, "group4"},
    {454, "group5"},
    {455, "group6"},
    {456, "group7"},
    {457, "group8"},
    {458, "group9"},
    {459, "group0"},
    {460, "include"},
    {461, "mission"},
    {462, "dutch"},
    {463, "progress"},
    {464, "fill"},
    {465, "church"},
    {466, "castle"},
    {467, "market"},
    {468, "farm"},
    {469, "harbour"},
    {470, "battle"},
    {471, "shield"},
    {472, "tax"},
    {473, "grain"},
    {474, "town"},
    {475, "which"},
    {476, "action_a"},
    {477, "action_b"},
    {478, "action_c"},
    {479, "action_d"},
    {480, "command"},
    {481, "changelevel"},
    {482, "silver"},
    {483, "honor"},
    {484, "loyalty"},
    {485, "recruit"},
    {486, "recruitpool"},
    {487, "troopprice"},
    {488, "troop"},
    {489, "garrison"},
    {490, "durability"},
    {491, "build"},
    {492, "ship"},
    {493, "shipprice"},
    {494, "block"},
    {495, "random"},
    {496, "noble"},
    {497, "priest"},
    {498, "burger"},
    {499, "peasant"},
    {500, "id"},
    {510, "randomstate"},
    {511, "eventschedule"},
    {512, "eventqueue"},
    {513, "eventtargets"},
    {514, "namesgiven"},
    {515, "godmode"},
    {516, "peaceoffer"},
    {517, "marriageoffer"},
    {518, "marker"},
    {519, "endofsave"},
};

// Filled by RegisterKeywords. The flat table copies its values once, so a word inserted here later
// is not seen by FindKeyword.
CStringMap g_KeywordMap;

namespace {

// Set at the first registration and not cleared again. It is a plain bool, so registration has to
// finish before another thread looks words up.
bool g_Registered = false;

// A to Z folded to a to z; every other byte as it is.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> fold{};
  for (int c = 0; c < 256; ++c) {
    // Works on byte values, whatever the locale: 'K' (75) becomes 75 - 65 + 97 = 107, 'k', while
    // 0xC4 stays 0xC4.
    fold[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return fold;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

// The keywords again as a flat open-addressed table of their words with A to Z folded to
// a to z, compared by length first: what the tokenizer asks for every word it reads. The
// slot comes from the length and three folded bytes, so a lookup reads each byte of the
// word once, in the comparison; slots hold entry numbers only, so that the table stays
// small. Each entry holds the tree's own answer for its word, so both always agree.
class FlatKeywordTable {
 public:
  // With one byte more this makes 32, four whole chunks of eight, which is what Matches may read
  // for the longest word.
  static constexpr std::size_t kMaxWord = 31;

  // Fills the table by linear probing: each word starts at its hash slot and moves on until it
  // meets a free slot or itself. The tree must already hold the keywords, since the stored values
  // are asked from it.
  void Build() {
    slots_.fill(0);
    count_ = 0;
    for (const KeywordRecord& record : g_KeywordTable) {
      const std::size_t length = std::strlen(record.word);
      // Hash reads the first and last byte, so an empty word has no slot; a word over 31 bytes
      // would not fit an entry, and Find refuses that length too.
      if (length == 0 || length > kMaxWord) continue;
      // Matches reads whole chunks.
      unsigned char word[kMaxWord + 1] = {};
      std::memcpy(word, record.word, length);
      std::size_t at = Hash(word, length);
      while (slots_[at] != 0 && !Matches(entries_[slots_[at] - 1], word, length)) {
        at = (at + 1) & kMask;
      }
      // The probe stopped at an equal word, perhaps in another case, so the first entry stays and
      // no second one is made.
      if (slots_[at] != 0) continue;
      Entry& entry = entries_[count_++];
      // count_ has already been raised, so this is the entry's index plus 1: the first word goes
      // to entries_[0] and its slot holds 1, leaving 0 free to mean empty.
      slots_[at] = static_cast<std::uint16_t>(count_);
      entry.length = static_cast<std::uint8_t>(length);
      for (std::size_t i = 0; i < length; ++i) entry.word[i] = kFold[word[i]];
      entry.value = g_KeywordMap.FindValue(record.word);
    }
  }

  // The text is read in whole chunks: kMaxWord + 1 bytes from its start must be readable.
  int Find(const char* text, std::size_t length) const {
    // Also the exit for the too-long words of FindKeyword, which reports them with length 32.
    if (length == 0 || length > kMaxWord) return -1;
    const auto* word = reinterpret_cast<const unsigned char*>(text);
    // Repeats the probe order of Build. The loop has no bound of its own: it ends at a match or an
    // empty slot, so the table must always keep some slots free.
    for (std::size_t at = Hash(word, length);; at = (at + 1) & kMask) {
      const std::uint16_t slot = slots_[at];
      // Build would have used this free slot for the word, so nothing further along can match.
      if (slot == 0) return -1;
      const Entry& entry = entries_[slot - 1];
      if (Matches(entry, word, length)) return entry.value;
    }
  }

 private:
  static constexpr std::size_t kSlots = 2048;  // a power of two, four times the keywords
  // Wraps the probe from slot 2047 to slot 0; this works only while kSlots is a power of two.
  static constexpr std::size_t kMask = kSlots - 1;

  struct Entry {
    // Folded, zero after its length.
    unsigned char word[kMaxWord + 1] = {};
    std::uint8_t length = 0;
    int value = -1;
  };

  // A to Z folded to a to z in each byte of a chunk.
  static std::uint64_t FoldChunk(std::uint64_t chunk) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    // Dropping the top bit of each byte leaves room for the sums below: the largest, 0x7F + 0x3F =
    // 0xBE, does not carry into the next byte.
    const std::uint64_t low = chunk & kLow7;
    // 'A' is 0x41, and 0x41 + 0x3F = 0x80 just sets the high bit, while 0x40 gives 0x7F and does
    // not.
    const std::uint64_t atLeastA = low + 0x3F3F3F3F3F3F3F3Full;  // high bit: byte >= 'A'
    // In the same way 'Z', 0x5A, gives 0x7F and the byte after it, 0x5B, gives 0x80.
    const std::uint64_t pastZ = low + 0x2525252525252525ull;     // high bit: byte > 'Z'
    // ~chunk rules out bytes from 0x80 up: without it 0xC1, whose low seven bits are those of 'A',
    // would be folded as a letter.
    const std::uint64_t upper = atLeastA & ~pastZ & ~chunk & kHigh;
    // The mark 0x80 moved down two places is 0x20, the bit by which the two cases differ: 0x41 |
    // 0x20 = 0x61, 'a'. It stays within its own byte.
    return chunk | (upper >> 2);
  }

  static bool Matches(const Entry& entry, const unsigned char* word, std::size_t length) {
    // Comparing lengths first stops a word from matching a longer one that begins with it, such as
    // "land" and "landunit", and bounds the loops below.
    if (entry.length != length) return false;
    // The mask below keeps the low bits, which are the first bytes only on a little-endian
    // machine; others compare byte by byte.
    if constexpr (std::endian::native == std::endian::little) {
      // Eight bytes at a time; the bytes past the word are masked off.
      for (std::size_t i = 0; i < length; i += 8) {
        std::uint64_t chunk;
        std::uint64_t expected;
        // memcpy allows a word at any alignment. It takes eight bytes even when fewer are left:
        // for length 31 the last chunk covers bytes 24 to 31, hence the 32 readable bytes asked of
        // the caller.
        std::memcpy(&chunk, word + i, 8);
        std::memcpy(&expected, entry.word + i, 8);
        const std::size_t left = length - i;
        // For a word of 10 bytes the second chunk has 2 left, and the mask is 0xFFFF. Full chunks
        // are a separate case because shifting a 64-bit value by 64 is undefined.
        const std::uint64_t keep = left >= 8 ? ~0ull : (1ull << (8 * left)) - 1;
        // Only the text's side is masked; the entry's bytes past its length have to be zero for
        // this to hold.
        if ((FoldChunk(chunk) & keep) != expected) return false;
      }
    } else {
      for (std::size_t i = 0; i < length; ++i) {
        if (kFold[word[i]] != entry.word[i]) return false;
      }
    }
    return true;
  }

  // The slot of a word of 1 to kMaxWord bytes, the same for any case.
  static std::size_t Hash(const unsigned char* word, std::size_t length) {
    // Mixes the length with the first, middle and last bytes: for "kravell" these are 7, 'k', 'v'
    // (index 3) and 'l'. A one-letter word uses its byte three times. Words that agree in all four
    // values share a starting slot and are told apart by the probe. The bytes are folded first, or
    // "MIL" and "mil" would start at different slots.
    std::uint32_t hash = static_cast<std::uint32_t>(length);
    hash = hash * 131u + kFold[word[0]];
    hash = hash * 131u + kFold[word[length / 2]];
    hash = hash * 131u + kFold[word[length - 1]];
    // The 32-bit product wraps, and its top 11 bits are the slot, as 2^11 = 2048. The 11 is tied
    // to kSlots: a larger table would need more bits here, or its upper slots would not be
    // starting points.
    return (hash * 2654435761u) >> (32 - 11) & kMask;
  }

  // Entry number plus 1; 0 empty.
  std::array<std::uint16_t, kSlots> slots_{};
  // Filled from the front in table order; the slots refer to entries by number, so entries must
  // not be moved once entered.
  std::array<Entry, kKeywordCount> entries_{};
  std::size_t count_ = 0;
};

FlatKeywordTable g_FlatKeywords;

// Word by id, for constant-time lookup.
const std::array<const char*, kLastKeywordId + 1>& WordsById() {
  // Built on the first call and kept for the rest of the run; the language makes this
  // initialisation happen once even when several threads arrive together.
  static const std::array<const char*, kLastKeywordId + 1> words = [] {
    std::array<const char*, kLastKeywordId + 1> w{};
    // Ids without a record keep the null pointer they were initialised with.
    for (const KeywordRecord& record : g_KeywordTable) w[record.id] = record.word;
    return w;
  }();
  return words;
}

// Median first, then the medians of each half: the tree of a plain binary search tree
// built in this order is as shallow as it can be.
void AppendBalanced(const std::vector<int>& sorted, int low, int high, std::vector<int>& out) {
  // An empty range ends the recursion; this is also what an empty keyword list would meet at once.
  if (low > high) return;
  // For seven sorted words the order becomes 3, 1, 0, 2, 5, 4, 6, so a tree built from it has
  // three levels. With an even count the lower of the two middle ones is taken.
  int middle = low + (high - low) / 2;
  out.push_back(sorted[middle]);
  AppendBalanced(sorted, low, middle - 1, out);
  AppendBalanced(sorted, middle + 1, high, out);
}

}  // namespace

// Gives indexes into g_KeywordTable, not ids. The table itself is constant and keeps its order;
// only a list of indexes is sorted.
std::vector<int> KeywordInsertionOrder() {
  std::vector<int> sorted(kKeywordCount);
  for (int i = 0; i < kKeywordCount; ++i) sorted[i] = i;
  // The tree comes out shallow only if this is also the order in which the map compares its words.
  std::sort(sorted.begin(), sorted.end(), [](int a, int b) {
    return CompareNoCase(g_KeywordTable[a].word, g_KeywordTable[b].word) < 0;
  });
  std::vector<int> order;
  order.reserve(kKeywordCount);
  AppendBalanced(sorted, 0, kKeywordCount - 1, order);
  return order;
}

// Must run before the find functions can give an id. A second call returns at once, so callers
// need not agree on who makes the first.
void RegisterKeywords() {
  if (g_Registered) return;
  g_Registered = true;
  for (int index : KeywordInsertionOrder()) {
    const KeywordRecord& record = g_KeywordTable[index];
    g_KeywordMap.Insert(record.word, record.word, record.id);
  }
  // Has to follow the loop, because Build asks the tree for the value of each word.
  g_FlatKeywords.Build();
}

// For terminated strings of any length; null and the empty string give -1. The word is copied
// first because Find reads 32 bytes from its start, which may be more than the caller's buffer
// holds.
int FindKeyword(const char* word) {
  if (word == nullptr || !g_Registered) return -1;
  // Longer words are no keywords; their length need not be known.
  char copy[FlatKeywordTable::kMaxWord + 1] = {};
  std::size_t length = 0;
  // Counting stops at 32, so a 40-letter word arrives at Find as length 32 and is refused there,
  // with its remaining bytes unread.
  while (length <= FlatKeywordTable::kMaxWord && word[length] != '\0') {
    // Byte 31 of the copy is left zero, so the copy holds at most 31 letters.
    if (length < FlatKeywordTable::kMaxWord) copy[length] = word[length];
    ++length;
  }
  return g_FlatKeywords.Find(copy, length);
}

// Saves the copy that FindKeyword makes, in exchange for a stricter rule: 32 bytes from text must
// be readable however short the word is. No terminator is needed; "tag=" with length 3 gives 58.
int FindKeywordInTokenText(const char* text, std::size_t length) {
  if (text == nullptr || !g_Registered) return -1;
  return g_FlatKeywords.Find(text, length);
}

const char* KeywordText(int id) {
  // Keeps the index inside the array. An id in range may still have no word: 500 gives "id", but
  // 505 gives null, so callers have to check the result.
  if (id < 0 || id > kLastKeywordId) return nullptr;
  return WordsById()[id];
}
