// Random numbers. The game rules draw only from the game generator, on the main thread,
// so every machine that seeds it alike draws the same numbers. Presentation (sound and
// sprite choices, music) has its own generator that never shifts the game stream.
#pragma once
#include <cstdint>

namespace platform {

inline constexpr int kRandMax = 32767;

// s = s * 214013 + 2531011; answers (s >> 16) & 0x7FFF.
class LcgRandom {
 public:
  explicit LcgRandom(std::uint32_t seed = 1) : state_(seed) {}
  void Seed(std::uint32_t seed) { state_ = seed; }
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  std::uint32_t State() const { return state_; }

 private:
  std::uint32_t state_;
};

void GameSrand(std::uint32_t seed);
int GameRand();
std::uint32_t GameRandState();

void PresentationSrand(std::uint32_t seed);
int PresentationRand();

}  // namespace platform
