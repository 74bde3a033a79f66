// The computer players' invariants, checked by the headless driver once a month.
#pragma once
#include <string>

// Caps measured on the generated scenario (about twice the largest seen): a country's own
// agents (the King, the diplomat with its relation agents, the builder and their plans),
// and for each of its Generals and Admirals its prototypes, queue and plans.
inline constexpr int kMaxAgentsPerCountry = 150;
inline constexpr int kMaxAgentsPerMinister = 40;
inline constexpr double kMaxPendingEventsPerAgent = 5.0;

// Empty when they hold: each King's money is within the treasury less what its plans hold
// (+0.0001); every subscription, commanding agent, watcher and province planning agent is
// a live agent; no country has more than kMaxAgentsPerCountry agents and kMaxAgentsPerMinister for
// each of its military ministers; the agents' queued
// events average at most kMaxPendingEventsPerAgent. Otherwise what broke.
std::string CheckComputerPlayers();
