/*
 * Connects the map view to the layers below it by filling their hook tables with functions that
 * forward to g_MapView, g_MiniMap, g_Input and the view state. CreateMapView makes the view before
 * it registers the hooks, and DestroyMapView clears the hooks before it deletes the view. The
 * forwarders read the globals at each call, so they can be registered while the minimap does not
 * exist yet.
 */
#include "interface/map_view/map_view_hooks.h"

#include "core/draw_list.h"
#include "core/input.h"
#include "core/receivers.h"
#include "interface/map_view/drawn_unit_sprite.h"
#include "interface/map_view/map_view.h"
#include "interface/map_view/mini_map.h"
#include "interface/map_view/view_state.h"
#include "widgets/desktop.h"
#include "widgets/widget_services.h"
#include "world/map/province_hooks.h"
#include "world/session/game_session.h"
#include "world/session/save_services.h"
#include "world/units/unit_services.h"

namespace {

// Draw-list priorities of the four passes.
constexpr int kBackgroundPriority = 100;
// The pass numbers do not follow the priorities: the provinces are pass 4 but stand at 500, ahead
// of the minimap, which is pass 3 at 2150.
constexpr int kBuildingsPriority = 250;
constexpr int kProvincesPriority = 500;
constexpr int kMinimapPriority = 2150;

// One object is entered four times; the last argument is the pass that tells CMapView::Draw which
// part to draw.
void AddMapViewToDrawList() {
  if (!g_DrawList || !g_MapView) return;
  g_DrawList->Add(g_MapView, kBackgroundPriority, CMapView::kPassBackground);
  g_DrawList->Add(g_MapView, kBuildingsPriority, CMapView::kPassBuildings);
  g_DrawList->Add(g_MapView, kProvincesPriority, CMapView::kPassProvinces);
  g_DrawList->Add(g_MapView, kMinimapPriority, CMapView::kPassMinimap);
}

void RemoveMapViewFromDrawList() {
  // Needs g_MapView still set to find its entries, so it has to run before DestroyMapView, after
  // which it does nothing.
  if (g_DrawList && g_MapView) g_DrawList->RemoveAll(g_MapView);
}

void RefreshMinimap() {
  if (g_MiniMap) g_MiniMap->Refresh();
}

void SetMapRedraw() { g_MapRedraw = 1; }

bool MousePosition(int& x, int& y) {
  // On false x and y keep the caller's values, unlike the save hook getMouse, which sets them to
  // 0.
  if (!g_Input) return false;
  g_Input->GetMousePosition(x, y);
  return true;
}

bool IsCoveredByWindow(int x, int y) { return g_Desktop && g_Desktop->IsCoveredByWindow(x, y); }

}  // namespace

// Each entry set here is set to null again in UnregisterMapViewHooks; a new hook needs a line in
// both.
void RegisterMapViewHooks() {
  SetWorldToScreenFunction(&MapViewWorldToScreenChecked);

  receivers::Registered().mapViewHandleEvent = [](CKVEvent* event) {
    return g_MapView ? g_MapView->HandleEvent(event) : 0;
  };
  widget_services::Hooks& widgets = widget_services::Registered();
  widgets.mapViewInput = [](CKVEvent* event) { return g_MapView ? g_MapView->OnKey(event) : 0; };
  // InitMapView makes g_MiniMap later and ShutdownMapView deletes it earlier than the view, so the
  // pointer is tested at each event.
  widgets.miniMapHandleEvent = [](CKVEvent* event) {
    return g_MiniMap ? g_MiniMap->HandleEvent(event) : 0;
  };

  GameSessionHooks& session = GetGameSessionHooks();
  session.addMapView = &AddMapViewToDrawList;
  session.removeMapView = &RemoveMapViewFromDrawList;
  session.invalidateAllProvinces = &InvalidateAllProvinces;
  session.refreshMinimap = &RefreshMinimap;

  ProvinceHooks& province = ProvinceHooksForUpdate();
  // Through these two entries the map start-up and shutdown make and free the background side
  // without knowing this layer.
  province.initMapView = &InitMapView;
  province.shutdownMapView = &ShutdownMapView;
  province.refreshMinimap = &RefreshMinimap;
  province.requestMapRedraw = &SetMapRedraw;
  province.mousePosition = &MousePosition;
  province.isCoveredByWindow = &IsCoveredByWindow;

  UnitServicesForUpdate().isProvinceOnScreen = &IsProvinceOnScreen;

  SaveGameServices& save = SaveServices();
  save.getViewCenter = [](int& x, int& y) {
    x = g_ViewCenter.x;
    y = g_ViewCenter.y;
  };
  save.setViewCenter = [](int x, int y) { SetViewCenter(x, y); };
  save.getZoomLevel = [] { return GetZoomLevel(); };
  save.setZoomLevel = [](int level) { SetZoomLevel(level); };
  save.getMouse = [](int& x, int& y) {
    // Zeros first, so that the caller gets a defined position when there is no input object.
    x = 0;
    y = 0;
    if (g_Input) g_Input->GetMousePosition(x, y);
  };
  save.setMouse = [](int x, int y) {
    if (g_Input) g_Input->SetMousePosition(x, y);
  };
}

void UnregisterMapViewHooks() {
  SetWorldToScreenFunction(nullptr);
  receivers::Registered().mapViewHandleEvent = nullptr;
  widget_services::Hooks& widgets = widget_services::Registered();
  widgets.mapViewInput = nullptr;
  widgets.miniMapHandleEvent = nullptr;

  GameSessionHooks& session = GetGameSessionHooks();
  session.addMapView = nullptr;
  session.removeMapView = nullptr;
  session.invalidateAllProvinces = nullptr;
  session.refreshMinimap = nullptr;

  ProvinceHooks& province = ProvinceHooksForUpdate();
  province.initMapView = nullptr;
  province.shutdownMapView = nullptr;
  province.refreshMinimap = nullptr;
  province.requestMapRedraw = nullptr;
  province.mousePosition = nullptr;
  province.isCoveredByWindow = nullptr;

  UnitServicesForUpdate().isProvinceOnScreen = nullptr;

  SaveGameServices& save = SaveServices();
  save.getViewCenter = nullptr;
  save.setViewCenter = nullptr;
  save.getZoomLevel = nullptr;
  save.setZoomLevel = nullptr;
  save.getMouse = nullptr;
  save.setMouse = nullptr;
}

void CreateMapView() {
  // A second call keeps the existing view and only registers again.
  if (!g_MapView) g_MapView = new CMapView;
  RegisterMapViewHooks();
  // The province records of the map start-up are the first sprites; they load the library.
  RegisterUnitSpriteFactories();
}

void DestroyMapView() {
  // The hooks go first, so that none of them can reach the view while it is being deleted.
  UnregisterMapViewHooks();
  UnregisterUnitSpriteFactories();
  delete g_MapView;
  g_MapView = nullptr;
}
