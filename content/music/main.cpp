// Writes the music tracks music\track01.wav .. track08.wav: short original pieces made
// from plucked strings, a drone and drums. Deterministic.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "content/common/image_io.h"

namespace {

// Synthesises seven short tunes and one second of silence and writes them as 16-bit mono wave
// files. Compose mixes Drone, Pluck and Drum into one float buffer by adding, so levels may pass 1
// until WriteWave scales the buffer by its peak. Notes, string noise and drum noise of a tune
// share a single Rng seeded from its Piece, so adding, dropping or reordering one draw changes
// what follows in that tune but leaves the other tunes alone.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// The state steps modulo 2^32 by unsigned wrap-around. The low 8 bits are dropped because they
// repeat after short periods in such a generator; the other 24 give a value from -1 up to, but not
// including, 1.
struct Rng {
  std::uint32_t s;
  double Next() {
    s = s * 1664525u + 1013904223u;
    return ((s >> 8) & 0xFFFFFF) / double(0x1000000) * 2.0 - 1.0;
  }
};

double NoteHz(int semitone) { return 220.0 * std::pow(2.0, semitone / 12.0); }

// A plucked string (Karplus-Strong) added into the buffer.
void Pluck(std::vector<float>& out, double start, int semitone, double seconds, float gain, Rng& rng) {
  // The length of the noise line sets the pitch: 220 Hz gives 22050 / 220 = 100.2, cut to 100
  // samples.
  int period = static_cast<int>(kRate / NoteHz(semitone));
  if (period < 2) return;
  std::vector<float> line(period);
  for (auto& v : line) v = static_cast<float>(rng.Next());
  std::size_t at = static_cast<std::size_t>(start * kRate);
  std::size_t n = static_cast<std::size_t>(seconds * kRate);
  for (std::size_t i = 0; i < n && at + i < out.size(); ++i) {
    std::size_t k = i % period;
    float v = line[k];
    // Averaging neighbours dulls the high partials first, and 0.996 lets the rest die away. The
    // last slot wraps to slot 0, which this round has already replaced.
    line[k] = 0.996f * 0.5f * (v + line[(k + 1) % period]);
    out[at + i] += v * gain;
  }
}

void Drone(std::vector<float>& out, int semitone, float gain) {
  double hz = NoteHz(semitone - 12);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / kRate;
    double swell = 0.6 + 0.4 * std::sin(2 * kPi * 0.1 * t);
    out[i] += static_cast<float>(gain * swell *
                                 (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * hz * 1.5 * t)));
  }
}

void Drum(std::vector<float>& out, double start, float gain, Rng& rng) {
  std::size_t at = static_cast<std::size_t>(start * kRate);
  for (int i = 0; i < kRate / 4 && at + i < out.size(); ++i) {
    double t = double(i) / kRate;
    double env = std::exp(-t * 18);
    // The phase gives a pitch of 70 - 60t Hz, falling from 70 to 55 Hz over the quarter second.
    out[at + i] += static_cast<float>(gain * env * (std::sin(2 * kPi * (70 - 30 * t) * t) + 0.2 * rng.Next()));
  }
}

struct Piece {
  int seconds;
  int root;               // semitones from A3
  std::vector<int> mode;  // scale steps
  double beat;            // seconds a beat
  bool drums;
  std::uint32_t seed;
};

std::vector<float> Compose(const Piece& p) {
  std::vector<float> out(static_cast<std::size_t>(p.seconds) * kRate, 0.0f);
  Rng rng{p.seed};
  Drone(out, p.root, 0.08f);
  int degree = 0;
  // Two beats stay free at the end so that notes can ring: 40 s at 0.42 s a beat gives 95 - 2 =
  // 93.
  int beats = static_cast<int>(p.seconds / p.beat) - 2;
  for (int b = 0; b < beats; ++b) {
    double t = b * p.beat;
    // A melody that walks the mode, leaning back to the root every bar.
    int step = static_cast<int>((rng.Next() + 1.0) * 2.0) - 2;
    // The reset comes before the step of -2 to 1 is added, so these beats land near the root, not
    // exactly on it.
    if (b % 8 == 0) degree = 0;
    degree = std::max(-3, std::min(9, degree + step));
    // Degree -3 in a seven-step mode gives octave -1 and index 4, the fifth note one octave down.
    // A single octave below is enough because degree stops at -3.
    int octave = degree >= 0 ? degree / int(p.mode.size()) : -1;
    int idx = ((degree % int(p.mode.size())) + int(p.mode.size())) % int(p.mode.size());
    int semi = p.root + 12 + octave * 12 + p.mode[idx];
    if (rng.Next() > -0.6) Pluck(out, t, semi, p.beat * 3, 0.35f, rng);
    if (b % 4 == 0) Pluck(out, t, p.root + p.mode[(b / 4 * 3) % p.mode.size()], p.beat * 4, 0.25f, rng);
    if (p.drums && (b % 2 == 0 || rng.Next() > 0.7)) Drum(out, t, b % 4 == 0 ? 0.5f : 0.3f, rng);
  }
  // Fade in and out so a track starts and ends cleanly.
  std::size_t fade = kRate / 2;
  for (std::size_t i = 0; i < fade && i < out.size(); ++i) {
    float g = float(i) / fade;
    out[i] *= g;
    out[out.size() - 1 - i] *= g;
  }
  return out;
}

bool WriteWave(const std::string& path, const std::vector<float>& samples) {
  // The tiny starting peak keeps the silent track from dividing by zero.
  float peak = 1e-6f;
  for (float v : samples) peak = std::max(peak, std::fabs(v));
  float scale = 0.8f * 32767.0f / peak;
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                 16, 0, 0, 0, 1, 0, 1, 0};
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
  };
  put32(kRate);
  put32(kRate * 2);
  b.insert(b.end(), {2, 0, 16, 0, 'd', 'a', 't', 'a'});
  put32(static_cast<std::uint32_t>(samples.size() * 2));
  for (float v : samples) {
    auto s = static_cast<std::int16_t>(std::lround(v * scale));
    b.push_back(s & 0xFF);
    b.push_back((s >> 8) & 0xFF);
  }
  // The size field, left zero above, leaves out the first 8 bytes of the file.
  std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = (riff >> (8 * i)) & 0xFF;
  return content::WriteFileBytes(path, b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_music <output folder>\n");
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/music";
  content::MakeDirs(dir);
  const std::vector<int> dorian = {0, 2, 3, 5, 7, 9, 10};
  const std::vector<int> aeolian = {0, 2, 3, 5, 7, 8, 10};
  const std::vector<int> mixolydian = {0, 2, 4, 5, 7, 9, 10};
  const std::vector<int> phrygian = {0, 1, 3, 5, 7, 8, 10};
  const Piece pieces[] = {
      {40, -3, dorian, 0.42, false, 11},      // 2: the menu theme
      {36, 0, aeolian, 0.35, true, 23},       // 3: in game
      {36, 2, mixolydian, 0.30, true, 37},    // 4: in game
      {30, -5, mixolydian, 0.40, false, 41},  // 5: credits and victory
      {36, -2, dorian, 0.33, true, 53},       // 6: in game
      {30, -7, phrygian, 0.55, false, 67},    // 7: defeat (also in the in-game pool)
      {36, 3, aeolian, 0.28, true, 71},       // 8: in game
  };
  bool ok = WriteWave(dir + "/track01.wav", std::vector<float>(kRate, 0.0f));  // never played
  int track = 2;
  for (const auto& p : pieces) {
    char name[32];
    std::snprintf(name, sizeof name, "/track%02d.wav", track++);
    // Writing comes before the test of ok, so one failure does not skip the remaining tracks.
    ok = WriteWave(dir + name, Compose(p)) && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "gen_music: could not write %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
