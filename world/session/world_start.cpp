/*
 * Brings the world up in four stages and takes it down in two. A failed map does not stop
 * StartWorld: the globals are still loaded, and the map's result is what the caller gets.
 */
#include "world/session/world_start.h"

#include "core/keywords.h"
#include "world/country/tags.h"
#include "world/map/map_tables.h"
#include "world/session/game_listener.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"
#include "world/session/save_game.h"
#include "world/units/unit_io.h"
#include "world/units/unit_services.h"

void StartWorldReaders() {
  LoadTerrainTypes();
  RegisterKeywords();
  RegisterCountryTags();
  RegisterSaveGameReaders();
  RegisterUnitSaveIO();
}

void StartWorldSession() {
  RegisterGameSession();
  CreateGameListener();
}

bool StartWorldMap() {
  // The result is held back so that the units' hooks are registered whether or not the map
  // started.
  const bool started = InitMap();
  RegisterUnitHooks();
  return started;
}

void StartWorldGlobals() { g_Globals.Load(); }

bool StartWorld() {
  StartWorldReaders();
  StartWorldSession();
  const bool map = StartWorldMap();
  StartWorldGlobals();
  return map;
}

void StopWorldMap() { ShutdownMap(); }

void StopWorldGlobals() {
  g_Globals.Free();
  DestroyGameListener();
}

void StopWorld() {
  StopWorldMap();
  StopWorldGlobals();
}
