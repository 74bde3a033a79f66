// Start-up and shutdown of the map view: g_MapView and every hook through which the lower
// layers reach it, the minimap and the view state.
#pragma once

// Makes g_MapView and registers its hooks, entry by entry; before InitMap, so that the map
// start-up makes the view side too.
void CreateMapView();
// Deletes g_MapView (after ShutdownMap) and clears the hooks set by CreateMapView.
void DestroyMapView();
// Only the hooks (tests that make their own map view).
void RegisterMapViewHooks();
void UnregisterMapViewHooks();
