// gen_world SOURCES OUT: makes the map, the scenarios, the databases and the texts of the
// game's data folder OUT from the hand-written sources in SOURCES (content/world/data).
// The output depends on the sources alone: the same sources give the same bytes.
#include <chrono>
#include <cstdio>
#include <string>

#include "content/common/image_io.h"
#include "content/world/map_builder.h"
#include "content/world/map_files.h"
#include "content/world/text_files.h"
#include "content/world/world_data.h"

namespace {

int Report(const worldgen::Problems& problems) {
  for (const std::string& p : problems.List()) std::fprintf(stderr, "gen_world: %s\n", p.c_str());
  return problems.Empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_world SOURCE_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string source = argv[1], out = argv[2];
  auto started = std::chrono::steady_clock::now();
  worldgen::Problems problems;
  worldgen::WorldData data;
  if (!worldgen::LoadWorldData(source, &data, &problems)) return Report(problems);

  for (const char* dir : {"map", "db", "config", "ai", "scenarios", "gfx/map", "gfx/palette"}) {
    if (!content::MakeDirs(out + "/" + dir)) problems.Add(std::string("cannot make ") + dir);
  }
  if (!problems.Empty()) return Report(problems);

  static worldgen::MapRaster map;  // large; kept off the stack
  if (!worldgen::BuildMap(data, &map, &problems)) return Report(problems);
  worldgen::WriteMapTables(out, map, &problems);
  worldgen::WriteProvinceDatabase(out, data, map, &problems);
  worldgen::WriteMapPictures(out, data, map, &problems);
  worldgen::WriteTextDatabase(out, data, &problems);
  worldgen::WriteDatabases(out, data, map, &problems);
  worldgen::WriteScenarios(out, data, map, &problems);
  if (!problems.Empty()) return Report(problems);

  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("gen_world: wrote the map, scenarios, databases and texts in %.1f s\n", seconds);
  return 0;
}
