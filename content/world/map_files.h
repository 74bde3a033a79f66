// Writers of the map files: the .tbl tables, the two semicolon tables, the map background
// with its palette, the minimap colours, db\province.txt and the preview picture.
#pragma once
#include <string>

#include "content/world/map_builder.h"
#include "content/world/world_data.h"

namespace worldgen {

// Each answers false after reporting what could not be written.
bool WriteMapTables(const std::string& out, const MapRaster& map, Problems* problems);
bool WriteMapPictures(const std::string& out, const WorldData& data, const MapRaster& map,
                      Problems* problems);
bool WriteProvinceDatabase(const std::string& out, const WorldData& data, const MapRaster& map,
                           Problems* problems);

}  // namespace worldgen
