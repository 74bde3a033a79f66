/*
 * Answers who hosts and whether a game runs by combining the router's answer, the registered hooks
 * and g_GameRunning at the moment of the call.
 */
#include "world/session/game_mode.h"

#include "core/receivers.h"
#include "world/session/save_services.h"

int g_GameRunning = 0;
VersionRecord g_VersionRecord;

void FormatVersionText() { g_VersionRecord.text = kVersionText; }

namespace game {
namespace {
ModeHooks g_ModeHooks;
}  // namespace

void SetModeHooks(const ModeHooks& hooks) { g_ModeHooks = hooks; }

bool IsServer() { return receivers::IsServer(); }

bool IsMultiplayer() { return g_ModeHooks.isMultiplayer && g_ModeHooks.isMultiplayer(); }

bool IsFrontEndActive() { return g_ModeHooks.frontEndActive && g_ModeHooks.frontEndActive(); }

bool IsGameRunning() { return !IsFrontEndActive() && g_GameRunning == 1; }

void RegisterGameMode() {
  // Because the lambda asks anew each time, mode hooks set after this registration still count.
  receivers::Registered().isGameRunning = [] { return IsGameRunning(); };
  SaveServices().isMultiplayer = [] { return IsMultiplayer(); };
}

}  // namespace game
