/*
 * Holds two generators that share no state; each runs from seed 1 until its own seeding function
 * replaces that.
 */
#include "platform/random.h"

namespace platform {
namespace {
LcgRandom g_game;
LcgRandom g_presentation;
}  // namespace

void GameSrand(std::uint32_t seed) { g_game.Seed(seed); }
int GameRand() { return g_game.Next(); }
std::uint32_t GameRandState() { return g_game.State(); }

void PresentationSrand(std::uint32_t seed) { g_presentation.Seed(seed); }
int PresentationRand() { return g_presentation.Next(); }

}  // namespace platform
