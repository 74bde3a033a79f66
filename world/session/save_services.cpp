/*
 * Keeps the program's single service table, handed out by reference.
 */
#include "world/session/save_services.h"

namespace {
SaveGameServices g_SaveServices;
}  // namespace

SaveGameServices& SaveServices() { return g_SaveServices; }

void ResetSaveServices() { g_SaveServices = SaveGameServices(); }
