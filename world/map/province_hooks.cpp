/*
 * Holds the single hook table, which callers replace whole, read, or edit in place.
 */
#include "world/map/province_hooks.h"

namespace {

ProvinceHooks g_ProvinceHooks;

}  // namespace

void SetProvinceHooks(const ProvinceHooks& hooks) { g_ProvinceHooks = hooks; }

const ProvinceHooks& GetProvinceHooks() { return g_ProvinceHooks; }

ProvinceHooks& ProvinceHooksForUpdate() { return g_ProvinceHooks; }
