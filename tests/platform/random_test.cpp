/*
 * Pins the game's random numbers to a fixed recurrence, so a seed gives the same draws again, and
 * checks that presentation draws leave that stream alone.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/random.h"

TEST(GameRandom, FollowsTheRecurrenceAfterASeed) {
  for (std::uint32_t seed : {1u, 0u, 12345u, 0xFFFFFFFFu}) {
    platform::GameSrand(seed);
    std::uint32_t s = seed;
    for (int i = 0; i < 1000; ++i) {
      // Unsigned arithmetic wraps modulo 2^32. Seed 1 gives 2745024, whose bits 16 to 30 are 41,
      // the first number the next test expects.
      s = s * 214013u + 2531011u;
      int expected = static_cast<int>((s >> 16) & 0x7FFF);
      ASSERT_EQ(platform::GameRand(), expected) << "seed " << seed << " draw " << i;
    }
  }
}

TEST(GameRandom, KnownFirstNumbersForSeedOne) {
  platform::GameSrand(1);
  EXPECT_EQ(platform::GameRand(), 41);
  EXPECT_EQ(platform::GameRand(), 18467);
  EXPECT_EQ(platform::GameRand(), 6334);
}

TEST(GameRandom, PresentationDrawsNeverShiftTheGameStream) {
  platform::GameSrand(77);
  int a1 = platform::GameRand();
  int a2 = platform::GameRand();
  platform::GameSrand(77);
  platform::GameRand();
  for (int i = 0; i < 10; ++i) platform::PresentationRand();
  platform::GameRand();
  platform::GameSrand(77);
  EXPECT_EQ(platform::GameRand(), a1);
  for (int i = 0; i < 3; ++i) platform::PresentationRand();
  EXPECT_EQ(platform::GameRand(), a2);
}
