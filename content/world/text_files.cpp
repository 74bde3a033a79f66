/*
 * Turns the loaded world data and the map raster into the game's text files: the text table, name
 * lists, events, revolt records, computer player preferences and scenarios. Each file is built
 * whole in a string and handed to WriteText, with display text passing through ToCp1252 on the
 * way. Owners and OwnedProvinces settle who holds what, and both the revolt records and the
 * scenarios rely on their order. The writers return false only for failed output; faults in the
 * content, such as a repeated key, go to Problems alone, so a caller has to look at both.
 */
#include "content/world/text_files.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "content/common/image_io.h"

namespace worldgen {
namespace {

// Indexed directly by DateDef::month, which therefore counts from 0: month 0 is written as january
// and 11 as december.
const char* const kMonths[12] = {"january",   "february", "march",    "april",
                                 "may",       "june",     "july",     "august",
                                 "september", "october",  "november", "december"};

bool WriteText(const std::string& path, const std::string& text, Problems* problems) {
  if (content::WriteFileText(path, text)) return true;
  problems->Add("cannot write " + path);
  return false;
}

// Gives six decimals, so 150 becomes 150.000000. The decimal sign follows the C locale of the
// process; the files get a point as long as that locale uses one.
std::string Float(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", v);
  return buf;
}

std::string DateBlock(const DateDef& d) {
  return "{ year = " + std::to_string(d.year) + " month = " + kMonths[d.month] +
         " day = " + std::to_string(d.day) + " }";
}

// The ids 3 and 7 give "{ 3 7 }", and an empty list still gives a complete block, "{ }".
std::string IntList(const std::vector<int>& ids) {
  std::string s = "{";
  for (int id : ids) s += " " + std::to_string(id);
  return s + " }";
}

// The owner of every land province in a scenario (tag by province id).
std::vector<std::string> Owners(const WorldData& data, const ScenarioDef& s) {
  // One slot more than there are provinces, so that an id is its own index. The scenario's entries
  // are applied after the defaults and override them; a province without an owner keeps an empty
  // tag.
  std::vector<std::string> owner(kProvinceCount + 1);
  for (const ProvinceDef& p : data.provinces) owner[p.id] = p.owner;
  for (const auto& [id, tag] : s.owners) owner[id] = tag;
  return owner;
}

// The provinces of a country: those it holds in provinces.txt first (its capital leads),
// then those a scenario gives it.
std::vector<int> OwnedProvinces(const WorldData& data, const std::vector<std::string>& owner,
                                const std::string& tag) {
  // Callers take the first id as the capital, so the order of data.provinces matters within each
  // pass. A country that lost its first province in the scenario is led by the next one it still
  // holds, and one that lost them all by the first it gained.
  std::vector<int> ids;
  for (const ProvinceDef& p : data.provinces)
    if (p.IsLand() && p.owner == tag && owner[p.id] == tag) ids.push_back(p.id);
  for (const ProvinceDef& p : data.provinces)
    if (p.IsLand() && p.owner != tag && owner[p.id] == tag) ids.push_back(p.id);
  return ids;
}

// Building levels of one province, as they are written into its scenario block.
struct Levels {
  int church, castle, market, farm, city, barrack, fortress, harbour;
};

// A flag outranks the figures of the province. Without one, market and farm are half of trade and
// grain, rounded down but at least 1: trade 7 gives 3, while trade 1 gives 0 and is raised to 1. A
// province with no harbour sea gets harbour 0 even if it has the 'H' flag.
Levels BuildingLevels(const ProvinceDef& p, const ProvinceLayout& L) {
  Levels v;
  v.city = p.size;
  v.church = p.HasFlag('B') ? 5 : (p.size >= 5 ? 2 : 1);
  v.castle = p.HasFlag('C') ? 5 : (p.size >= 4 ? 2 : 1);
  v.market = p.HasFlag('H') ? 5 : std::max(1, p.trade / 2);
  v.farm = std::max(1, p.grain / 2);
  v.barrack = p.HasFlag('C') ? 2 : 0;
  v.fortress = p.HasFlag('C') ? 3 : 0;
  v.harbour = L.harbourSea == 0 ? 0 : (p.HasFlag('H') ? 5 : 1);
  return v;
}

}  // namespace

bool WriteTextDatabase(const std::string& out, const WorldData& data, Problems* problems) {
  // Every line ends in ";": the reader skips to the next line feed after the cells it
  // reads, so a comment without ";" would swallow the following line.
  std::string csv =
      "# Texts of the game by key: English, then two more languages (English until "
      "translated);;;;\n";
  std::set<std::string> keys;
  auto add = [&](const std::string& key, const std::string& utf8) {
    // Country tags and text keys share this one set, so a text named like a tag is reported too.
    // The repeated line is still written; the entry in Problems is what marks the run as failed.
    if (!keys.insert(key).second) problems->Add("text key twice: " + key);
    std::string t = ToCp1252(utf8, "text " + key, problems);
    // Key K with text T gives "K;T;T;T;", the same converted text in all three language columns.
    csv += key + ";" + t + ";" + t + ";" + t + ";\n";
  };
  csv += "# Country names by tag;;;;\n";
  for (const CountryDef& c : data.countries) add(c.tag, c.name);
  csv += "# Interface and event texts;;;;\n";
  for (const TextDef& t : data.texts) add(t.key, t.text);
  csv += "#EOF;\n";
  return WriteText(out + "/config/text.csv", csv, problems);
}

bool WriteDatabases(const std::string& out, const WorldData& data, const MapRaster& map,
                    Problems* problems) {
  // The results are joined with &=, which does not short-circuit: after one failed file the others
  // are still tried, and each failure gets its own report.
  bool ok = true;
  auto names = [&](const std::vector<std::string>& list, const std::string& file) {
    std::string text;
    for (const std::string& n : list) text += ToCp1252(n, file, problems) + "\n";
    return WriteText(out + "/db/" + file, text, problems);
  };
  ok &= names(data.namesSwedish, "svenskar.csv");
  ok &= names(data.namesDanish, "danskar.csv");
  ok &= names(data.namesNorwegian, "norskar.csv");

  ok &= WriteText(out + "/db/event.txt", ToCp1252(data.events, "events.txt", problems), problems);
  ok &= WriteText(out + "/config/buttons.txt", ToCp1252(data.buttons, "buttons.txt", problems),
                  problems);
  // db\credits.txt: its lines end in CR LF, as the credits screen reads them.
  std::string credits;
  for (char c : ToCp1252(data.credits, "credits.txt", problems)) {
    // Dropping the CRs already there and adding one before each LF brings both kinds of source
    // line end to a single CR LF.
    if (c == '\r') continue;
    if (c == '\n') credits += '\r';
    credits += c;
  }
  ok &= WriteText(out + "/db/credits.txt", credits, problems);

  // db\revolt.txt: per country its capital, its home provinces and its neighbours.
  const ScenarioDef& first = data.scenarios.front();
  // All revolt records rest on the first scenario, both for ownership and for the two dates, so
  // the list of scenarios must not be empty.
  std::vector<std::string> owner = Owners(data, first);
  std::string revolt =
      "# Revolt records by country: the provinces it holds at home (minimum) and the\n"
      "# neighbouring lands it may claim (extra).\n";
  for (int id = 1; id <= kCountryCount; ++id) {
    // Country ids start at 1 while the vector starts at 0. The countries must therefore be stored
    // in id order.
    const std::string& tag = data.countries[id - 1].tag;
    std::vector<int> home = OwnedProvinces(data, owner, tag);
    // Several home provinces can touch the same neighbour; the set keeps it once and writes the
    // ids in rising order. Sea provinces are left out, but land without an owner counts as
    // claimable.
    std::set<int> extra;
    for (int p : home)
      for (const Neighbour& n : map.provinces[p].neighbours)
        if (data.Province(n.id).IsLand() && owner[n.id] != tag) extra.insert(n.id);
    std::string group = "latin";
    if (tag == "NVG" || tag == "KAR" || tag == "ING") group = "orthodox";
    if (tag == "SAM") group = "exotic";
    revolt += "\n" + tag + " = {\n";
    revolt += "    date = " + DateBlock(first.start) + "\n";
    revolt += "    expirydate = " + DateBlock(first.end) + "\n";
    // A country without land in the first scenario gets capital 0 here and an empty minimum list.
    revolt += "    capital = " + std::to_string(home.empty() ? 0 : home.front()) + "\n";
    revolt += "    group = " + group + "\n";
    revolt += "    minimum = " + IntList(home) + "\n";
    revolt += "    extra = " + IntList(std::vector<int>(extra.begin(), extra.end())) + "\n";
    revolt += "}\n";
  }
  ok &= WriteText(out + "/db/revolt.txt", revolt, problems);

  ok &= WriteText(out + "/ai/default.ai",
                  "# Preferences of the computer players, read for every country.\n"
                  "war = 2\n"
                  "expansion = 2\n"
                  "neighbour = 1\n"
                  "enemies = 1\n"
                  "traders = 1\n"
                  "monopoly = 0\n"
                  "tradingpost = 0\n"
                  "area = { Sweden Norway Denmark Finland hansan livonia }\n",
                  problems);
  return ok;
}

bool WriteScenarios(const std::string& out, const WorldData& data, const MapRaster& map,
                    Problems* problems) {
  bool ok = true;
  for (const ScenarioDef& s : data.scenarios) {
    std::string where = "scenario " + s.file;
    std::vector<std::string> owner = Owners(data, s);
    std::set<std::string> nations;
    for (const NationDef& n : s.nations) nations.insert(n.tag);

    // Units: the listed ones, and a levy for every country without an army.
    std::vector<UnitDef> units = s.units;
    for (int id = 1; id <= kCountryCount; ++id) {
      const std::string& tag = data.countries[id - 1].tag;
      // Fleets do not count, so a country that lists only ships still receives a levy.
      bool hasArmy = std::any_of(units.begin(), units.end(),
                                 [&](const UnitDef& u) { return u.tag == tag && !u.fleet; });
      std::vector<int> home = OwnedProvinces(data, owner, tag);
      // Checked before hasArmy, so that a country without land is reported even when it has an
      // army. Skipping it also protects home.front() below, which needs a non-empty list.
      if (home.empty()) {
        problems->Add(where + ": " + tag + " holds no province");
        continue;
      }
      if (hasArmy) continue;
      const ProvinceDef& p = data.Province(home.front());
      UnitDef levy;
      levy.tag = tag;
      levy.province = p.id;
      levy.name = "Levy of " + p.name;
      // The order is that of the troops table further down: spear, sword, horse, knight, crossbow.
      // A capital with tax 4 and grain 5 raises 540 spears, 40 swords, 20 horses, no knights and
      // 20 crossbows.
      levy.counts = {300 + 60 * p.tax, 10 * p.tax, p.grain >= 5 ? 20 : 0, 0, 5 * p.tax};
      units.push_back(levy);
    }

    // The header comes before the units in the file but needs their highest id, so the levies must
    // already be in the list when it is counted. With 12 units the ids run up to 12 and the header
    // gets 13.
    std::string kvg;
    // Header: years, the last object id used by the scenario, the selectable nations.
    int lastId = static_cast<int>(units.size());
    kvg += "header = {\n";
    kvg += "    tutorial = no\n";
    kvg += "    startyear = " + std::to_string(s.start.year) + "\n";
    kvg += "    endyear = " + std::to_string(s.end.year) + "\n";
    kvg += "    optionmode = 0\n";
    // One past the highest unit id, so that no unit of the file matches the series' last
    // number (a unit that does is given a new id when it is read).
    kvg += "    id = { type = 4712 id = " + std::to_string(lastId + 1) + " }\n";
    for (const NationDef& n : s.nations) {
      // Only the picture name uses the lower-case tag; the text keys keep the tag as it is. The
      // lambda takes an unsigned char because std::tolower is undefined for negative values.
      std::string lower = n.tag;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      kvg += "    " + n.tag + " = {\n";
      kvg += "        desc = \"" + n.tag + "_DESC\"\n";
      kvg += "        picture = \"gfx\\interface\\frontend\\nation_" + lower + ".bmp\"\n";
      kvg += "        scenariotactics = \"" + s.tactics + "\"\n";
      kvg += "        countrytactics = \"" + n.tag + "_TACTICS\"\n";
      kvg += "        countrydifficulty = " + std::to_string(n.difficulty) + "\n";
      kvg += "        countryeconomy = " + std::to_string(n.economy) + "\n";
      kvg += "        countrymilitary = " + std::to_string(n.military) + "\n";
      kvg += "        countrydiplomacy = " + std::to_string(n.diplomacy) + "\n";
      kvg += "    }\n";
    }
    kvg += "}\n\n";
    kvg += "globaldata = {\n";
    kvg += "    name = \"" + ToCp1252(s.name, where, problems) + "\"\n";
    kvg += "    startdate = " + DateBlock(s.start) + "\n";
    kvg += "    enddate = " + DateBlock(s.end) + "\n";
    kvg += "}\n";

    // Buildings of the land provinces.
    for (const ProvinceDef& p : data.provinces) {
      if (!p.IsLand()) continue;
      Levels v = BuildingLevels(p, map.provinces[p.id]);
      char buf[320];
      // The buffer has room for the fixed text and nine integers of full width, so the line is
      // never cut short.
      std::snprintf(
          buf, sizeof buf,
          "\nprovince = { id = %d church = %d castle = %d market = %d farm = %d city = %d "
          "barrack = %d fortress = %d harbour = %d }\n",
          p.id, v.church, v.castle, v.market, v.farm, v.city, v.barrack, v.fortress, v.harbour);
      kvg += buf;
    }

    // Countries in id order, the rebels last.
    int nextId = 1;
    // The unit numbers run on from one country to the next, in the order the blocks are written.
    for (int id = 1; id <= kRebelId; ++id) {
      const std::string& tag = data.countries[id - 1].tag;
      kvg += "\ncountry = {\n";
      kvg += "    tag = " + tag + "\n";
      // The rebels get a block with nothing but their tag. Leaving here means that units or
      // relations listed for them are not written in it.
      if (id == kRebelId) {
        kvg += "}\n";
        continue;
      }
      bool major = nations.count(tag) > 0;
      kvg += std::string("    major = ") + (major ? "yes" : "no") + "\n";
      auto t = s.treasury.find(tag);
      // An amount listed in the scenario wins; otherwise a nation the player can choose starts
      // with 150 and any other with 60.
      kvg +=
          "    treasury = " + Float(t != s.treasury.end() ? t->second : (major ? 150 : 60)) + "\n";
      kvg +=
          "    noble = 5.000000\n    priest = 5.000000\n    burger = 5.000000\n"
          "    peasant = 5.000000\n";
      std::string relations;
      for (const RelationDef& r : s.relations) {
        // A relation is stored once as a pair but written in the blocks of both sides, each naming
        // the other. The pointer stays null when this country is neither of the two.
        const std::string* other = r.a == tag ? &r.b : r.b == tag ? &r.a : nullptr;
        if (!other) continue;
        relations += "        relation = { tag = " + *other + " value = " + Float(r.value) + " }\n";
      }
      // The diplomacy block is left out altogether when the country has no relations.
      if (!relations.empty()) kvg += "    diplomacy = {\n" + relations + "    }\n";
      kvg += "    ownedprovinces = " + IntList(OwnedProvinces(data, owner, tag)) + "\n";
      for (const UnitDef& u : units) {
        // Units keep their listed order within a country, with a levy after them. The id is drawn
        // only when a unit is written, so the numbers have no holes.
        if (u.tag != tag) continue;
        std::string name = ToCp1252(u.name, where, problems);
        kvg += std::string("    ") + (u.fleet ? "navalunit" : "landunit") + " = {\n";
        kvg += "        id = { type = 4712 id = " + std::to_string(nextId++) + " }\n";
        kvg += "        name = \"" + name + "\"\n";
        kvg += "        location = " + std::to_string(u.province) + "\n";
        kvg += "        development = no\n";
        static const char* const troops[5] = {"spear", "sword", "horse", "knight", "crossbow"};
        static const char* const ships[3] = {"ledung", "korr", "kravell"};
        // The position in counts selects the name, so an army may hold at most five counts and a
        // fleet at most three; nothing in this loop checks that.
        for (std::size_t k = 0; k < u.counts.size(); ++k)
          kvg += std::string("        ") + (u.fleet ? ships[k] : troops[k]) + " = " +
                 Float(u.counts[k]) + "\n";
        kvg += "    }\n";
        // The unit is already in the text at this point, so the check reports it without removing
        // it. Fleets are exempt.
        if (!u.fleet && owner[u.province] != tag)
          problems->Add(where + ": the army " + u.name + " stands outside its own land");
      }
      kvg += "}\n";
    }
    ok &= WriteText(out + "/scenarios/" + s.file + ".kvg", kvg, problems);
  }
  // Creates the folder for saved games inside the scenario folder, although nothing is put in it
  // here.
  if (!content::MakeDirs(out + "/scenarios/save games")) {
    problems->Add("cannot make scenarios/save games");
    ok = false;
  }
  return ok;
}

}  // namespace worldgen
