// The computer players' invariants, checked by the headless driver once a month.
#pragma once
#include <string>

// Caps measured on the generated scenario (about twice the largest seen).
inline constexpr int kMaxAgentsPerCountry = 150;
inline constexpr double kMaxPendingEventsPerAgent = 5.0;

// Empty when they hold: each King's money is within the treasury less what its plans hold
// (+0.0001); every subscription, commanding agent, watcher and province planning agent is
// a live agent; no country has more than kMaxAgentsPerCountry agents; the agents' queued
// events average at most kMaxPendingEventsPerAgent. Otherwise what broke.
std::string CheckComputerPlayers();
