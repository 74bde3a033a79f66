// The game world's share of the program's start-up and shutdown. The program runs the stages
// between steps of its own (the text database, fonts, the map view...); a program without a
// screen (the headless driver, the fuzz targets, the tests and benchmarks of a whole world)
// runs StartWorld, the same stages in the same order, so both play in one world.
#pragma once

// Terrain types and the readers of the data-file language: the keyword table, the country
// tags, the saved-game readers and the units' save readers.
void StartWorldReaders();
// The game session's hooks and the game listener.
void StartWorldSession();
// The map: InitMap (the province records, the map tables, the view side of the map and, while
// no map view hands the system events to the provinces, the forwarding that does), then the
// units' hooks.
bool StartWorldMap();
// Globals: the revolt records and an empty scenario header.
void StartWorldGlobals();

// The four stages in order; false when the map did not start.
bool StartWorld();

// The shutdown's two stages: the map (the province records, the lightmaps, the forwarding),
// then Globals' contents and the game listener.
void StopWorldMap();
void StopWorldGlobals();
// Both in order.
void StopWorld();
