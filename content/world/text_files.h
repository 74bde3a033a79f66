// Writers of the text and data files: config\text.csv, the name lists, db\event.txt,
// db\revolt.txt, ai\default.ai and the scenarios.
#pragma once
#include <string>

#include "content/world/map_builder.h"
#include "content/world/world_data.h"

namespace worldgen {

bool WriteTextDatabase(const std::string& out, const WorldData& data, Problems* problems);
bool WriteDatabases(const std::string& out, const WorldData& data, const MapRaster& map,
                    Problems* problems);
bool WriteScenarios(const std::string& out, const WorldData& data, const MapRaster& map,
                    Problems* problems);

}  // namespace worldgen
