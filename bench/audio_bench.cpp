/*
 * Times the shared mixer rendering with 16 and then 32 voices on one sample block, with the set-up
 * kept outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/audio.h"

namespace {

// One 1024-frame mix; the counter is the mix time as a fraction of the buffer's playing time.
void BM_Mix1024(benchmark::State& state) {
  auto& mixer = platform::AudioMixer::Instance();
  mixer.Open(platform::AudioMixer::Mode::Manual);
  auto block = std::make_shared<platform::SampleBlock>();
  block->format = {1, 22050, 16};
  block->bytes.resize(22050 * 2 * 2);
  for (std::size_t i = 0; i < block->bytes.size(); ++i) block->bytes[i] = static_cast<std::uint8_t>(i * 31);
  std::vector<int> voices;
  for (int i = 0; i < state.range(0); ++i) {
    int v = mixer.CreateVoice(block);
    mixer.SetVolume(v, -300);
    // Pans cycle through -2000 to 2000 in steps of 1000; voice 7 gets 0.
    mixer.SetPan(v, (i % 5 - 2) * 1000);
    mixer.Play(v, true);
    voices.push_back(v);
  }
  std::vector<std::int16_t> out(1024 * 2);
  for (auto _ : state) {
    mixer.Render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  double playSeconds = 1024.0 / platform::AudioMixer::kOutputRate;
  // The rate is played seconds per elapsed second; inverted, 0.01 means mixing takes 1% of playing
  // time.
  state.counters["fraction_of_play_time"] = benchmark::Counter(
      state.iterations() * playSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The mixer outlives this run, so voices left here would add to the next run's load.
  for (int v : voices) mixer.ReleaseVoice(v);
}
BENCHMARK(BM_Mix1024)->Arg(16)->Arg(32);

}  // namespace
