/*
 * Reads the text sources of the world from one folder into a WorldData and gathers complaints in a
 * Problems list, so that one run can report many mistakes instead of stopping at the first.
 * LoadWorldData runs the loaders in turn; each fills its own part of the shared WorldData, and
 * later ones look names up in what earlier ones stored. Countries and provinces must therefore be
 * in place before scenarios and events. Ids do not stand in the files: a province or country id is
 * the position of the entry in its vector plus one. A faulty entry may still be stored, so the
 * result of LoadWorldData decides whether the data may be used.
 */
#include "content/world/world_data.h"

#include <set>

#include "content/common/country_tags.h"

namespace worldgen {

// The order carries meaning: LoadProvinces takes 1 to 6 as land regions, 7 and 8 as sea regions
// and 9 as the lake region. Moving a name changes which provinces may use it.
const char* const kRegionNames[10] = {"-",      "Finland", "Sweden", "Norway",   "Denmark",
                                      "hansan", "livonia", "Baltic", "Atlantic", "Lake"};

// Compares exactly, case included: "Baltic" gives 7, "baltic" gives -1. The search starts at 1, so
// the placeholder "-" at index 0 is not accepted as a region.
int RegionIndex(const std::string& name) {
  for (int i = 1; i < 10; ++i)
    if (name == kRegionNames[i]) return i;
  return -1;
}

// Scans in id order, so the first of two equal names wins. Callers must test for 0 before calling
// Province, which would index one before the vector.
int WorldData::FindProvince(const std::string& name) const {
  for (const ProvinceDef& p : provinces)
    if (p.name == name) return p.id;
  return 0;
}

// The bound kRebelId stops the search after index 64, the rebels with id 65. MIN at index 65 is
// thus not found and gives 0, the same answer as an unknown tag.
int WorldData::CountryId(const std::string& tag) const {
  for (std::size_t i = 0; i < countries.size() && i < kRebelId; ++i)
    if (countries[i].tag == tag) return static_cast<int>(i) + 1;
  return 0;
}

namespace {

// Takes the zero-based line index and prints it counted from 1: index 0 of coast.txt becomes
// "coast.txt:1".
std::string Where(const std::string& file, std::size_t line) {
  return file + ":" + std::to_string(line + 1);
}

// An outline is a header line, "land NAME" or "lake NAME", followed by lines of corner numbers.
// Corners go to the latest outline, so the order of lines matters, and a long outline may spread
// over several lines.
void LoadCoast(const std::string& folder, WorldData* data, Problems* problems) {
  std::vector<std::string> lines;
  if (!ReadLines(folder + "/coast.txt", &lines)) {
    problems->Add("cannot read coast.txt");
    return;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsBlankOrComment(lines[i])) continue;
    std::string line = Trim(lines[i]);
    if (line.rfind("land ", 0) == 0 || line.rfind("lake ", 0) == 0) {
      Outline o;
      o.lake = line.rfind("lake ", 0) == 0;
      // Both prefixes are five characters long with their blank, so one offset serves both.
      o.name = Trim(line.substr(5));
      data->outlines.push_back(o);
      continue;
    }
    if (data->outlines.empty()) {
      problems->Add(Where("coast.txt", i) + ": corners before the first outline");
      continue;
    }
    std::vector<double> numbers;
    std::size_t pos = 0;
    while (pos < line.size()) {
      while (pos < line.size() && line[pos] == ' ') ++pos;
      // The last number on a line has no blank after it, so the line's end closes it.
      std::size_t end = line.find(' ', pos);
      if (end == std::string::npos) end = line.size();
      if (end > pos) {
        double v;
        if (!ParseDouble(line.substr(pos, end - pos), &v)) {
          problems->Add(Where("coast.txt", i) + ": not a number");
          // Numbers read before the bad one are still paired and stored below; the recorded
          // problem makes the load fail.
          break;
        }
        numbers.push_back(v);
      }
      pos = end;
    }
    if (numbers.size() % 2 != 0) problems->Add(Where("coast.txt", i) + ": odd count of numbers");
    // Pairs are longitude, then latitude. The bound k + 1 drops an unpaired last number: five
    // numbers give two corners.
    for (std::size_t k = 0; k + 1 < numbers.size(); k += 2)
      data->outlines.back().points.push_back({numbers[k], numbers[k + 1]});
  }
  // Checked after the whole file is read, because an outline is complete only when the next header
  // or the end is reached.
  for (const Outline& o : data->outlines)
    if (o.points.size() < 3) problems->Add("coast.txt: outline " + o.name + " has too few corners");
}

void LoadProvinces(const std::string& folder, WorldData* data, Problems* problems) {
  std::vector<std::string> lines;
  if (!ReadLines(folder + "/provinces.txt", &lines)) {
    problems->Add("cannot read provinces.txt");
    return;
  }
  // Crossings wait here until the provinces are all read, since a crossing line may name a
  // province that stands further down.
  std::vector<std::pair<std::string, std::string>> crossings;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsBlankOrComment(lines[i])) continue;
    std::vector<std::string> f = Split(lines[i], ';');
    std::string where = Where("provinces.txt", i);
    ProvinceDef p;
    GeoPoint seed;
    bool ok = true;
    if (f[0] == "land" && f.size() == 13) {
      p.kind = ProvinceKind::kLand;
      p.name = f[1];
      p.town = f[2];
      p.region = f[3];
      // ParseInt and ParseDouble are chained with &&, so the first bad field ends the parsing and
      // the later fields keep their defaults.
      ok = ParseInt(f[4], &p.terrain) && ParseDouble(f[5], &seed.lon) &&
           ParseDouble(f[6], &seed.lat) && ParseInt(f[7], &p.tax) && ParseInt(f[8], &p.grain) &&
           ParseInt(f[9], &p.trade) && ParseInt(f[10], &p.size);
      // "-" stands for no flags. It is turned into an empty text so that HasFlag finds nothing.
      p.flags = f[11] == "-" ? "" : f[11];
      p.owner = f[12];
      if (ok && (p.terrain < 0 || p.terrain > 4)) {
        problems->Add(where + ": a land terrain is 0 to 4");
      }
    } else if (f[0] == "sea" && f.size() == 5) {
      p.kind = ProvinceKind::kSea;
      p.name = f[1];
      p.region = f[2];
      // Water provinces have no terrain field; they get 5, just past the 0 to 4 allowed for land.
      p.terrain = 5;
      ok = ParseDouble(f[3], &seed.lon) && ParseDouble(f[4], &seed.lat);
    } else if (f[0] == "lake" && f.size() == 4) {
      p.kind = ProvinceKind::kLake;
      p.name = f[1];
      p.region = "Lake";
      p.terrain = 5;
      ok = ParseDouble(f[2], &seed.lon) && ParseDouble(f[3], &seed.lat);
    } else if (f[0] == "+" && f.size() == 3) {
      // A "+" line gives one more seed to the province stored last, so it must follow that
      // province's own line.
      if (data->provinces.empty() || !ParseDouble(f[1], &seed.lon) ||
          !ParseDouble(f[2], &seed.lat)) {
        problems->Add(where + ": a seed line needs a province before it and two numbers");
      } else {
        data->provinces.back().seeds.push_back(seed);
      }
      continue;
    } else if (f[0] == "crossing" && f.size() == 3) {
      crossings.push_back({f[1], f[2]});
      continue;
    } else {
      problems->Add(where + ": unknown line");
      continue;
    }
    if (!ok) {
      problems->Add(where + ": a field is not a number");
      continue;
    }
    // A lake always passes this check, because its region was set to "Lake" above. A land province
    // in "Atlantic" (8) or a sea province in "Finland" (1) is reported.
    p.regionIndex = RegionIndex(p.region);
    bool seaRegion = p.regionIndex == 7 || p.regionIndex == 8;
    if (p.regionIndex < 1 || (p.IsLand() && p.regionIndex > 6) ||
        (p.kind == ProvinceKind::kSea && !seaRegion)) {
      problems->Add(where + ": region " + p.region + " does not fit the province");
    }
    // Must run before the province is stored, or it would find itself and be reported as its own
    // duplicate.
    if (data->FindProvince(p.name) != 0) problems->Add(where + ": a second province " + p.name);
    if (p.name.find('"') != std::string::npos || p.town.find('"') != std::string::npos)
      problems->Add(where + ": a name may not hold a double quote");
    p.seeds.push_back(seed);
    // The id is the count so far plus one: the first province gets 1 and lies at index 0, as
    // Province(id) expects. Moving lines in the file therefore renumbers provinces.
    p.id = static_cast<int>(data->provinces.size()) + 1;
    data->provinces.push_back(p);
  }
  if (static_cast<int>(data->provinces.size()) != kProvinceCount)
    problems->Add("provinces.txt: " + std::to_string(data->provinces.size()) +
                  " provinces instead of 138");
  for (const auto& [a, b] : crossings) {
    int ia = data->FindProvince(a), ib = data->FindProvince(b);
    // The tests for 0 come first and guard the Province calls.
    if (ia == 0 || ib == 0 || !data->Province(ia).IsLand() || !data->Province(ib).IsLand()) {
      problems->Add("provinces.txt: the crossing " + a + " - " + b + " needs two land provinces");
      continue;
    }
    data->crossings.push_back({ia, ib});
  }
}

// Country ids come from the order of the lines, so the file has to match the tag table entry by
// entry.
void LoadCountries(const std::string& folder, WorldData* data, Problems* problems) {
  std::vector<std::string> lines;
  if (!ReadLines(folder + "/countries.txt", &lines)) {
    problems->Add("cannot read countries.txt");
    return;
  }
  // The tag table of the game, in id order.
  const std::vector<std::string>& tags = content::CountryTags();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsBlankOrComment(lines[i])) continue;
    std::vector<std::string> f = Split(lines[i], ';');
    if (f.size() != 2 || f[1].empty()) {
      problems->Add(Where("countries.txt", i) + ": a line is TAG;name");
      continue;
    }
    data->countries.push_back({f[0], f[1]});
  }
  if (data->countries.size() != 66) {
    problems->Add("countries.txt: 66 lines (64 countries, REB and MIN) are needed");
    // Returns before the comparison, which indexes 66 entries and would run past a shorter list.
    return;
  }
  for (int i = 0; i < 66; ++i)
    if (data->countries[i].tag != tags[static_cast<std::size_t>(i)])
      problems->Add("countries.txt: line " + std::to_string(i + 1) + " must be the tag " +
                    tags[static_cast<std::size_t>(i)]);
}

void LoadTexts(const std::string& folder, WorldData* data, Problems* problems) {
  std::vector<std::string> lines;
  if (!ReadLines(folder + "/texts.txt", &lines)) {
    problems->Add("cannot read texts.txt");
    return;
  }
  std::set<std::string> keys;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsBlankOrComment(lines[i])) continue;
    std::size_t sep = lines[i].find(';');
    // A separator at position 0 would mean an empty key.
    if (sep == std::string::npos || sep == 0) {
      problems->Add(Where("texts.txt", i) + ": a line is KEY;text");
      continue;
    }
    // The blanks at a text's end are kept: a value follows some texts.
    std::string text = lines[i].substr(sep + 1);
    // For a text of blanks only, find_first_not_of gives npos and erase clears the whole text,
    // leaving it empty.
    text.erase(0, text.find_first_not_of(" \t"));
    TextDef t{Trim(lines[i].substr(0, sep)), text};
    if (t.key.find(' ') != std::string::npos || t.key[0] == '#' || t.key.size() < 2)
      problems->Add(Where("texts.txt", i) + ": a key has two or more characters and no blank");
    // Only the first ';' splits the line, so a second one would end up inside the text.
    if (t.text.find(';') != std::string::npos)
      problems->Add(Where("texts.txt", i) + ": a text may not hold ';'");
    // insert answers false in second when the key was already there. The repeated entry is still
    // stored, but the load fails.
    if (!keys.insert(t.key).second) problems->Add(Where("texts.txt", i) + ": key twice: " + t.key);
    data->texts.push_back(t);
  }
}

// Accepts lower-case English names and gives a zero-based month: "january" is 0, "december" is 11.
// On false, month is left untouched.
bool ParseMonth(const std::string& text, int* month) {
  static const char* const kMonths[12] = {"january",   "february", "march",    "april",
                                          "may",       "june",     "july",     "august",
                                          "september", "october",  "november", "december"};
  for (int m = 0; m < 12; ++m)
    if (text == kMonths[m]) {
      *month = m;
      return true;
    }
  return false;
}

// Reads one scenario, a list of keyword lines in free order. It needs the countries and provinces
// loaded first, since needTag and FindProvince resolve names against them.
void LoadScenario(const std::string& folder, const std::string& file, WorldData* data,
                  Problems* problems) {
  std::vector<std::string> lines;
  std::string source = "scenario_" + file + ".txt";
  if (!ReadLines(folder + "/" + source, &lines)) {
    problems->Add("cannot read " + source);
    return;
  }
  ScenarioDef s;
  s.file = file;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsBlankOrComment(lines[i])) continue;
    std::vector<std::string> f = Split(lines[i], ';');
    std::string where = Where(source, i);
    const std::string& k = f[0];
    bool ok = true;
    // Reports the tag by name and clears ok, so an unknown tag yields two problems for its line:
    // this one and "bad values" at the end of the loop. Branches that parse afterwards start with
    // "ok &&" to keep this failure.
    auto needTag = [&](const std::string& tag) {
      if (data->CountryId(tag) == 0) {
        problems->Add(where + ": unknown tag " + tag);
        ok = false;
      }
    };
    if (k == "name" && f.size() == 2) {
      s.name = f[1];
    } else if ((k == "start" || k == "end") && f.size() == 4) {
      DateDef& d = k == "start" ? s.start : s.end;
      // Days run from 0 to 29 because DateDef::Key counts 30 days to a month. Day 30 of one month
      // would have the same key as day 0 of the next.
      ok = ParseInt(f[1], &d.year) && ParseMonth(f[2], &d.month) && ParseInt(f[3], &d.day) &&
           d.day >= 0 && d.day <= 29;
    } else if (k == "tactics" && f.size() == 2) {
      s.tactics = f[1];
    } else if (k == "nation" && f.size() == 6) {
      NationDef n;
      n.tag = f[1];
      needTag(n.tag);
      ok = ok && ParseInt(f[2], &n.difficulty) && ParseInt(f[3], &n.economy) &&
           ParseInt(f[4], &n.military) && ParseInt(f[5], &n.diplomacy);
      s.nations.push_back(n);
    } else if (k == "owner" && f.size() == 3) {
      int id = data->FindProvince(f[1]);
      needTag(f[2]);
      if (id == 0 || !data->Province(id).IsLand()) {
        problems->Add(where + ": " + f[1] + " is no land province");
        ok = false;
      }
      // Stored only when both names are known; a later line for the same province replaces the
      // earlier one.
      if (ok) s.owners[id] = f[2];
    } else if (k == "treasury" && f.size() == 3) {
      int v = 0;
      needTag(f[1]);
      ok = ok && ParseInt(f[2], &v);
      s.treasury[f[1]] = v;
    } else if (k == "relation" && f.size() == 4) {
      RelationDef r{f[1], f[2], 0};
      needTag(r.a);
      needTag(r.b);
      ok = ok && ParseInt(f[3], &r.value) && r.a != r.b;
      s.relations.push_back(r);
    } else if ((k == "army" && f.size() == 9) || (k == "fleet" && f.size() == 7)) {
      UnitDef u;
      u.fleet = k == "fleet";
      u.tag = f[1];
      needTag(u.tag);
      u.province = data->FindProvince(f[2]);
      u.name = f[3];
      // IsLand() == fleet catches an army at sea and a fleet on land. A lake is not land either,
      // so it needs its own test to keep fleets out.
      if (u.province == 0 || data->Province(u.province).IsLand() == u.fleet ||
          data->Province(u.province).kind == ProvinceKind::kLake) {
        problems->Add(where + ": " + f[2] +
                      (u.fleet ? " is no sea province" : " is no land province"));
        ok = false;
      }
      // The counts start at field 4. An army line has 9 fields and so gives five counts; a fleet
      // line has 7 and gives three.
      for (std::size_t c = 4; c < f.size(); ++c) {
        int v = 0;
        if (!ParseInt(f[c], &v) || v < 0) ok = false;
        u.counts.push_back(v);
      }
      if (u.name.find('"') != std::string::npos) ok = false;
      s.units.push_back(u);
    } else {
      problems->Add(where + ": unknown line");
      continue;
    }
    if (!ok) problems->Add(where + ": bad values");
  }
  // Year 0 means that no start line was read. Keys order dates as whole numbers: year 2, month 1,
  // day 5 gives (2 * 12 + 1) * 30 + 5 = 755. Equal dates are refused too.
  if (s.name.empty() || s.start.year == 0 || s.end.Key() <= s.start.Key())
    problems->Add(source + ": a name and an end date after the start date are needed");
  if (s.nations.empty() || s.nations.size() > 6)
    problems->Add(source + ": one to six selectable nations are needed");
  data->scenarios.push_back(s);
}

void LoadNames(const std::string& folder, const std::string& file, std::vector<std::string>* out,
               Problems* problems) {
  std::vector<std::string> lines;
  if (!ReadLines(folder + "/" + file, &lines)) {
    problems->Add("cannot read " + file);
    return;
  }
  // Each line that is not blank counts as a name; there is no test for comment lines here.
  for (const std::string& line : lines) {
    std::string t = Trim(line);
    if (t.empty()) continue;
    if (t.find(';') != std::string::npos) problems->Add(file + ": a name may not hold ';'");
    out->push_back(t);
  }
}

// Copies events.txt, putting the id of the named province in place of every "@Name"
// (the name runs to the end of the word).
void LoadEvents(const std::string& folder, WorldData* data, Problems* problems) {
  std::string text;
  if (!ReadWholeFile(folder + "/events.txt", &text)) {
    problems->Add("cannot read events.txt");
    return;
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '@') {
      out.push_back(text[i]);
      continue;
    }
    std::size_t end = i + 1;
    // A blank ends the name, so a province with a blank in its name cannot be referred to this
    // way.
    while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\r' &&
           text[end] != '}')
      ++end;
    std::string name = text.substr(i + 1, end - i - 1);
    int id = data->FindProvince(name);
    if (id == 0) problems->Add("events.txt: unknown province @" + name);
    // An unknown name puts "0" in the text, besides the recorded problem.
    out += std::to_string(id);
    // The loop's ++i then lands on the character that ended the name, which is copied as usual.
    i = end - 1;
  }
  data->events = out;
}

}  // namespace

// Expects an empty WorldData, because the loaders append and do not clear. A missing file is
// recorded and the other loaders still run.
bool LoadWorldData(const std::string& folder, WorldData* data, Problems* problems) {
  LoadCoast(folder, data, problems);
  LoadCountries(folder, data, problems);
  LoadProvinces(folder, data, problems);
  // Owners are checked here, where countries and provinces are both loaded.
  for (const ProvinceDef& p : data->provinces)
    if (p.IsLand() && data->CountryId(p.owner) == 0)
      problems->Add("provinces.txt: " + p.name + " has no known owner");
  LoadTexts(folder, data, problems);
  LoadScenario(folder, "test", data, problems);
  LoadScenario(folder, "nykoping", data, problems);
  LoadEvents(folder, data, problems);
  if (!ReadWholeFile(folder + "/buttons.txt", &data->buttons)) problems->Add("cannot read buttons.txt");
  if (!ReadWholeFile(folder + "/credits.txt", &data->credits)) problems->Add("cannot read credits.txt");
  LoadNames(folder, "names_svenskar.txt", &data->namesSwedish, problems);
  LoadNames(folder, "names_danskar.txt", &data->namesDanish, problems);
  LoadNames(folder, "names_norskar.txt", &data->namesNorwegian, problems);
  return problems->Empty();
}

}  // namespace worldgen
