// gfx\palette\: every palette the game asks for by name.
#include <set>
#include <tuple>

#include "content/media/output.h"

namespace gen {

std::vector<TeamColours> AssignTeamColours(const std::vector<Arms>& arms) {
  // Countries in id order keep the colours of their arms while that pair is free; a later
  // country of a taken pair gets a third tincture (its charge's first, then any), and when
  // every pair of its first colour is taken, the darker shade of that colour.
  std::set<std::tuple<int, int, bool>> taken;
  std::vector<TeamColours> teams;
  for (const Arms& a : arms) {
    std::vector<int> wishes = {a.second, a.chargeTincture};
    for (int t = 0; t < kTinctureCount; ++t) wishes.push_back(t);
    TeamColours chosen{a.field, a.second, false};
    bool found = false;
    for (bool darker : {false, true}) {
      for (int second : wishes) {
        if (second == a.field || taken.count({a.field, second, darker})) continue;
        chosen = {a.field, second, darker};
        found = true;
        break;
      }
      if (found) break;
    }
    taken.insert({chosen.primary, chosen.secondary, chosen.darker});
    teams.push_back(chosen);
  }
  return teams;
}

void WritePalettes(Output& out, const std::vector<Arms>& arms) {
  const Palette master = MasterPalette();
  // Palettes of the master layout, under the names their users ask for.
  const char* kMasterNames[] = {"palette.act",
                                "arrows.act",
                                "dialogue.act",
                                "topblob.act",
                                "blob.bmp",
                                "cred_backgroundpic_palette.bmp",
                                "tb.bmp",
                                "armypalette 3.bmp",
                                "storm_strip_palette.bmp",
                                "landscape_palette.bmp",
                                "dipstrip.bmp",
                                "palette_medal.bmp"};
  for (const char* name : kMasterNames)
    out.PaletteFile(std::string("gfx\\palette\\") + name, master);
  out.PaletteFile("gfx\\palette\\statusbar.act", StatusPalette());
  // The map view's colour table takes the first 64 entries of "map_palette1.bmp", one per
  // row: a ramp from dark to light.
  Palette mapTable = master;
  for (int j = 0; j < 64; ++j) {
    auto v = static_cast<std::uint8_t>(j * 255 / 63);
    mapTable[j] = {v, v, v};
  }
  out.PaletteFile("gfx\\palette\\map_palette1.bmp", mapTable);
  out.PaletteFile("gfx\\palette\\flag palette.bmp", FlagPalette());

  // Unit palettes: the first six countries by fixed names, the others "units_TAG.bmp".
  const char* kFixed[] = {"BIR.bmp", "HAA.bmp", "MER.bmp", "VAL.bmp", "ERI.bmp", "STI.bmp"};
  const std::vector<TeamColours> teams = AssignTeamColours(arms);
  for (std::size_t id = 1; id <= 65 && id <= arms.size(); ++id) {
    const Arms& a = arms[id - 1];
    const TeamColours& team = teams[id - 1];
    std::string name = id <= 6 ? kFixed[id - 1] : "units_" + a.tag + ".bmp";
    out.PaletteFile("gfx\\palette\\" + name,
                    UnitPalette(team.primary, team.secondary, team.darker));
  }

  ImageRgb swatches(16 * 6 * 3 + 8, 16 * 6, {64, 64, 64});
  const Palette shown[3] = {master, FlagPalette(), StatusPalette()};
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < 256; ++i) {
      FillRectRgb(swatches, p * 100 + (i % 16) * 6, (i / 16) * 6, p * 100 + (i % 16) * 6 + 5,
                  (i / 16) * 6 + 5, Solid(shown[p][i]));
    }
  }
  out.AddToSheet("Palettes", "master, flag, status", swatches);
}

}  // namespace gen
