// sfx\wave\: the 98 sound files behind the 101 sound indices, synthesised: clicks and chimes
// for the interface, horns and drums for events, marching, hooves and battle noise for the
// troops, waves, oars and creaking hulls for the fleets. Mono, 16-bit PCM, 22050 Hz. Sounds
// that the game may loop are made seamless: their end runs straight into their start.
#include <iterator>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "media/sound_names.h"
#include "content/media/output.h"

namespace gen {
namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Track = std::vector<double>;

// Rounds down, so a track may be a fraction of a sample shorter than asked. This keeps s below len
// in the loops that fade out towards len.
int Samples(double seconds) { return static_cast<int>(seconds * kRate); }

// ---------------------------------------------------------------------------------------
// Building blocks.

class Biquad {
 public:
  // The usual two-pole band-pass with a gain of 1 at f; a higher q makes it narrower. Coefficients
  // are divided by a0 here so that the per-sample step needs no division. As in the other two
  // filters, f must stay below half the sample rate, 11025 Hz.
  static Biquad BandPass(double f, double q) {
    Biquad b;
    double w = 2 * kPi * f / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    double a0 = 1 + alpha;
    b.b0_ = alpha / a0;
    b.b1_ = 0;
    b.b2_ = -alpha / a0;
    b.a1_ = -2 * c / a0;
    b.a2_ = (1 - alpha) / a0;
    return b;
  }
  // The default q of 0.707 gives the flattest response without a bump at the cutoff. Horn asks for
  // 1.2 to get a slight emphasis there.
  static Biquad LowPass(double f, double q = 0.707) {
    Biquad b;
    double w = 2 * kPi * f / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    double a0 = 1 + alpha;
    b.b0_ = (1 - c) / 2 / a0;
    b.b1_ = (1 - c) / a0;
    b.b2_ = (1 - c) / 2 / a0;
    b.a1_ = -2 * c / a0;
    b.a2_ = (1 - alpha) / a0;
    return b;
  }
  static Biquad HighPass(double f, double q = 0.707) {
    Biquad b;
    double w = 2 * kPi * f / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    double a0 = 1 + alpha;
    b.b0_ = (1 + c) / 2 / a0;
    b.b1_ = -(1 + c) / a0;
    b.b2_ = (1 + c) / 2 / a0;
    b.a1_ = -2 * c / a0;
    b.a2_ = (1 - alpha) / a0;
    return b;
  }
  // Keeps the last two inputs and outputs, so samples must be fed in order, and separate signals
  // need separate filters. The history moves only after y is computed.
  double operator()(double x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  // These defaults pass the input through unchanged; the factories above overwrite them. The
  // history starts at zero, so a new filter begins from silence.
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Adds s into t starting at the given second and lengthens t when s runs past its end. Recipes can
// therefore start from an empty track, but a late sound makes the result longer than planned. A
// negative start is dropped without a message.
void Mix(Track& t, const Track& s, double at, double gain = 1.0) {
  int start = Samples(at);
  if (start < 0) return;
  if (static_cast<int>(t.size()) < start + static_cast<int>(s.size()))
    t.resize(start + s.size(), 0.0);
  for (std::size_t i = 0; i < s.size(); ++i) t[start + i] += s[i] * gain;
}

// A straight rise over the attack, then an exponential fall to about 37 percent after each decay
// time. An attack of 0 starts at full level without dividing by zero.
double Env(double t, double attack, double decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

Track Sine(double f0, double f1, double len, double attack, double decay) {
  Track t(Samples(len));
  double phase = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = static_cast<double>(i) / kRate;
    double f = f0 + (f1 - f0) * s / len;
    // The phase is summed sample by sample instead of computed from f times s, because with a
    // changing frequency the product would run at the wrong pitch during the glide.
    phase += 2 * kPi * f / kRate;
    t[i] = std::sin(phase) * Env(s, attack, decay);
  }
  return t;
}

Track NoiseBurst(Noise& n, double len, double attack, double decay, double lo, double hi) {
  Track t(Samples(len));
  // High-pass at lo and low-pass at hi together leave the band between them. The envelope is
  // applied after the filters, so they do not smear the attack.
  Biquad hp = Biquad::HighPass(lo), lp = Biquad::LowPass(hi);
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = static_cast<double>(i) / kRate;
    t[i] = lp(hp(n.Signed())) * Env(s, attack, decay);
  }
  return t;
}

// Bell: inharmonic partials with their own decays.
Track Bell(double f, double len, double decay) {
  const double ratio[5] = {0.5, 1.0, 1.19, 1.56, 2.0};
  const double amp[5] = {0.35, 1.0, 0.5, 0.35, 0.3};
  Track t(Samples(len), 0.0);
  for (int k = 0; k < 5; ++k) {
    // Higher partials die sooner: the fifth fades three times as fast as the first, so the bell
    // starts bright and ends with its low hum an octave below f.
    Track p = Sine(f * ratio[k], f * ratio[k], len, 0.002, decay / (1 + k * 0.5));
    Mix(t, p, 0, amp[k]);
  }
  return t;
}

// A brass-like horn: a saw with vibrato through a low-pass that opens with the attack.
Track Horn(double f, double len, double brightness = 1.0) {
  Track t(Samples(len));
  double phase = 0;
  Biquad lp = Biquad::LowPass(700 * brightness, 1.2), lp2 = Biquad::LowPass(1600 * brightness);
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = static_cast<double>(i) / kRate;
    // The vibrato is 0.6 percent deep and grows in over the first third of a second, so short
    // notes stay almost steady. The bend below starts the note 3 percent flat and closes within a
    // fraction of a second.
    double vib = 1 + 0.006 * std::sin(2 * kPi * 5.2 * s) * std::min(1.0, s * 3);
    double bend = 1 - 0.03 * std::exp(-s * 18);
    // Here the phase counts cycles, not radians. Wrapping it to 0..1 lets the next line turn it
    // straight into a saw from -1 to 1.
    phase += f * vib * bend / kRate;
    phase -= std::floor(phase);
    double saw = 2 * phase - 1;
    // Rises over 50 ms and falls to zero over the last 120 ms. A note shorter than their sum does
    // not reach full level.
    double env = std::min(1.0, s / 0.05) * std::min(1.0, (len - s) / 0.12);
    t[i] = lp2(lp(saw)) * env * 1.6;
  }
  return t;
}

// A drum hit: a falling sine and a noise slap.
Track Drum(Noise& n, double f, double decay) {
  // The pitch falls from 1.8 times f to f. A length of four decay times leaves less than 2 percent
  // of the level at the cut.
  Track body = Sine(f * 1.8, f, decay * 4, 0.001, decay);
  Track slap = NoiseBurst(n, 0.08, 0.001, 0.02, 80, 1800);
  Mix(body, slap, 0, 0.5);
  return body;
}

// A metallic clash: inharmonic high partials and hissing noise.
Track Clash(Noise& n, double pitch, double decay) {
  Track t(Samples(decay * 4 + 0.05), 0.0);
  const double ratio[6] = {1.0, 1.47, 2.09, 2.56, 3.31, 4.2};
  for (int k = 0; k < 6; ++k) {
    // The small random detuning makes two clashes at the same pitch sound different. Higher
    // partials are quieter and fade faster, down to half the decay for the last.
    double f = pitch * ratio[k] * (1 + n.Signed() * 0.02);
    Mix(t, Sine(f, f * 0.99, decay * 4, 0.001, decay * (1.0 - k * 0.1)), 0, 0.3 / (1 + k * 0.3));
  }
  Mix(t, NoiseBurst(n, decay * 2, 0.001, decay * 0.4, 2500, 9000), 0, 0.6);
  return t;
}

// A plucked string (crossbow, lute): Karplus-Strong.
Track Pluck(Noise& n, double f, double len, double damping = 0.996) {
  // The buffer length sets the pitch: 110 Hz gives 200 samples. The minimum of 2 keeps the modulo
  // valid and leaves a neighbour to average with.
  int period = std::max(2, static_cast<int>(kRate / f));
  std::vector<double> buf(period);
  for (double& v : buf) v = n.Signed();
  Track t(Samples(len));
  for (std::size_t i = 0; i < t.size(); ++i) {
    int j = static_cast<int>(i % period), k = static_cast<int>((i + 1) % period);
    double v = buf[j];
    // The stored sample becomes the damped average of itself and its neighbour. Repeated on each
    // pass, this wears away the high frequencies first, as on a real string. A lower damping
    // shortens the note.
    buf[j] = damping * 0.5 * (buf[j] + buf[k]);
    t[i] = v;
  }
  return t;
}

// A voice-like shout or groan: a buzzing source through vowel formants, with a pitch contour.
Track Voice(Noise& n, double f0, double f1, double len, double vowelA, double vowelB) {
  Track t(Samples(len));
  Biquad form1 = Biquad::BandPass(vowelA, 6), form2 = Biquad::BandPass(vowelB, 8),
         form3 = Biquad::BandPass(2600, 10);
  double phase = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = static_cast<double>(i) / kRate;
    double f = (f0 + (f1 - f0) * s / len) * (1 + 0.02 * n.Signed());
    phase += f / kRate;
    phase -= std::floor(phase);
    // The pulse is high for 30 percent of the cycle and low for the rest; 0.3 * 1.0 less 0.7 * 0.4
    // is close to zero, so almost no constant offset enters the filters. The noise adds breath.
    double src = (phase < 0.3 ? 1.0 : -0.4) + 0.3 * n.Signed();
    double env = std::min(1.0, s / 0.04) * std::min(1.0, (len - s) / 0.15);
    t[i] = (form1(src) * 1.0 + form2(src) * 0.7 + form3(src) * 0.2) * env * 2.5;
  }
  return t;
}

// Waves: low-passed noise with slow swells.
Track Surf(Noise& n, double len, double swell, double brightness) {
  Track t(Samples(len));
  Biquad lp = Biquad::LowPass(500 * brightness), lp2 = Biquad::LowPass(900 * brightness);
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = static_cast<double>(i) / kRate;
    // The level moves between 0.45 and 1 with a period of swell seconds. Squaring makes the crests
    // short and the lulls long, and the offset of -1.2 starts the track close to a lull.
    double amp = 0.45 + 0.55 * std::pow(0.5 + 0.5 * std::sin(2 * kPi * s / swell - 1.2), 2);
    t[i] = lp2(lp(n.Signed())) * amp * 3.0;
  }
  return t;
}

// A gull's cry: a sine gliding up then down, slightly rough.
Track Gull(Noise& n, double f) {
  Track t(Samples(0.35));
  double phase = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = static_cast<double>(i) / kRate;
    // g climbs to 1 in 0.08 s and sinks to 0.55 at the end. For f = 1400 the cry goes from 1120 to
    // 1680 and back to about 1430 Hz.
    double g = s < 0.08 ? s / 0.08 : 1 - (s - 0.08) / 0.27 * 0.45;
    phase += 2 * kPi * f * (0.8 + 0.4 * g) / kRate;
    t[i] =
        (std::sin(phase) + 0.3 * std::sin(phase * 2.01) + 0.05 * n.Signed()) * Env(s, 0.02, 0.12);
  }
  return t;
}

// A creaking beam: a slow buzzing through a narrow band.
Track Creak(Noise& n, double f, double len) {
  Track t(Samples(len));
  Biquad bp = Biquad::BandPass(f * 6, 4);
  double phase = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = static_cast<double>(i) / kRate;
    double rate = f * (1 + 0.4 * std::sin(2 * kPi * 1.3 * s)) * (1 + 0.1 * n.Signed());
    phase += rate / kRate;
    // One short tick in the first 5 percent of each cycle, so f is the number of ticks a second.
    // The band-pass, tuned to six times f, makes each tick ring; the half sine swells the creak in
    // and out.
    double tick = phase - std::floor(phase) < 0.05 ? 1.0 : 0.0;
    t[i] = bp(tick + 0.05 * n.Signed()) * std::sin(kPi * s / len) * 4.0;
  }
  return t;
}

Track Step(Noise& n, double weight) {
  // A heavier step lets through more of the high noise and starts its low tone higher: weight 0.5
  // gives a cutoff of 1200 Hz and a tone falling from 105 Hz.
  Track t = NoiseBurst(n, 0.09, 0.002, 0.025, 60, 900 + 600 * weight);
  Mix(t, Sine(90 + 30 * weight, 60, 0.08, 0.001, 0.02), 0, 0.6);
  return t;
}

Track Hoof(Noise& n) {
  Track t = NoiseBurst(n, 0.06, 0.001, 0.012, 300, 2600);
  Mix(t, Sine(140, 90, 0.06, 0.001, 0.015), 0, 0.8);
  return t;
}

Track Splash(Noise& n, double size) {
  Track t = NoiseBurst(n, 0.4 * size, 0.01, 0.12 * size, 200, 5000);
  for (int k = 0; k < 6; ++k) {
    double f = 500 + n.Unit() * 900;
    // Short rising tones scattered after the first burst stand for bubbles. A larger splash
    // spreads them over a longer time.
    Mix(t, Sine(f, f * 1.6, 0.06, 0.002, 0.02), 0.05 + n.Unit() * 0.25 * size, 0.15);
  }
  return t;
}

Track Whoosh(Noise& n, double len, double f0, double f1) {
  Track t(Samples(len));
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = static_cast<double>(i) / kRate;
    t[i] = n.Signed() * std::sin(kPi * s / len);
  }
  Track out(t.size());
  // A band that sweeps: rebuilt in short blocks.
  for (std::size_t start = 0; start < t.size(); start += 256) {
    double s = static_cast<double>(start) / t.size();
    // Each block of 256 samples, about 12 ms, gets a new filter with its centre moved towards f1.
    // The filter also starts from silence, so its history does not carry over from the block
    // before.
    Biquad bp = Biquad::BandPass(f0 + (f1 - f0) * s, 3);
    for (std::size_t i = start; i < std::min(t.size(), start + 256); ++i) out[i] = bp(t[i]) * 2.0;
  }
  return out;
}

Track Thud(Noise& n, double f, double len) {
  Track t = Sine(f, f * 0.6, len, 0.002, len * 0.25);
  Mix(t, NoiseBurst(n, len * 0.6, 0.002, len * 0.1, 40, 600), 0, 0.8);
  return t;
}

// A small room: a few comb filters.
void Reverb(Track& t, double mix, double size = 1.0) {
  // Delays of about 51 to 71 ms at size 1. They share no simple ratio, so their echoes do not pile
  // up on the same samples.
  const int delays[4] = {1117, 1277, 1423, 1559};
  // The result is longer than the input by 0.6 s times size, room for the echoes to die away.
  // Callers that need an exact length must cut it afterwards.
  Track wet(t.size() + Samples(0.6 * size), 0.0);
  Track dry = t;
  dry.resize(wet.size(), 0.0);
  for (int d0 : delays) {
    int d = static_cast<int>(d0 * size);
    std::vector<double> buf(d, 0.0);
    for (std::size_t i = 0; i < wet.size(); ++i) {
      double y = buf[i % d];
      // The comb feeds on the dry copy and its own delayed output. The feedback of 0.72 must stay
      // below 1 or the echoes would grow.
      buf[i % d] = dry[i] + y * 0.72;
      wet[i] += y * 0.25;
    }
  }
  for (std::size_t i = 0; i < wet.size(); ++i) wet[i] = dry[i] * (1 - mix) + wet[i] * mix;
  t = wet;
}

// Makes a loop of n samples whose end flows into its start, from a longer take.
Track Seamless(const Track& take, int n) {
  // The take must hold at least n samples, and should hold the fade, up to 0.25 s, beyond that.
  // Missing tail samples count as silence.
  int fade = std::min(Samples(0.25), n / 3);
  Track out(take.begin(), take.begin() + n);
  for (int i = 0; i < fade; ++i) {
    double w = static_cast<double>(i) / fade;
    // The start of the loop is blended with what followed its end in the take: at i = 0 the output
    // is take[n], the natural successor of take[n - 1]. Sine and cosine weights keep the power
    // even for noise-like material.
    double a = std::sin(w * kPi / 2), b = std::cos(w * kPi / 2);
    double tail = n + i < static_cast<int>(take.size()) ? take[n + i] : 0.0;
    out[i] = take[i] * a + tail * b;
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Composite scenes.

Track Footsteps(Noise& n, double len, double interval, double weight, int men) {
  Track t(Samples(len), 0.0);
  for (int m = 0; m < men; ++m) {
    // Each man starts at a random point of the step and drifts by a few percent, so the group is
    // not in lockstep. Dividing the gain by the root of their number keeps the loudness about the
    // same, as unrelated sounds add in power.
    double offset = n.Unit() * interval;
    for (double at = offset; at < len; at += interval * (1 + n.Signed() * 0.03)) {
      Mix(t, Step(n, weight), at, 0.6 / std::sqrt(men));
    }
  }
  return t;
}

Track Gallop(Noise& n, double len, double interval, int horses) {
  Track t(Samples(len), 0.0);
  for (int h = 0; h < horses; ++h) {
    double offset = n.Unit() * interval;
    for (double at = offset; at < len; at += interval) {
      const double beat[3] = {0, 0.09, 0.17};
      // Three beats and then a pause make one stride. The beat times suit a stride of 0.5 s and
      // are scaled to the interval: at 0.4 s the second beat falls at 0.072 s.
      for (double b : beat) Mix(t, Hoof(n), at + b * interval / 0.5, 0.5 / std::sqrt(horses));
    }
  }
  return t;
}

Track Crowd(Noise& n, double len, int voices, double pitch) {
  Track t(Samples(len), 0.0);
  for (int v = 0; v < voices; ++v) {
    // Each voice calls again after a random gap of at least 0.35 s, on a new pitch and one of four
    // vowels. A call begun just before len runs past it, so the track may come out longer.
    for (double at = n.Unit() * 0.5; at < len; at += 0.35 + n.Unit() * 0.6) {
      double f = pitch * (0.8 + n.Unit() * 0.5);
      const double vowels[4][2] = {{700, 1150}, {450, 900}, {350, 2000}, {550, 1700}};
      int k = n.Below(4);
      Mix(t,
          Voice(n, f, f * (0.9 + n.Unit() * 0.2), 0.2 + n.Unit() * 0.3, vowels[k][0], vowels[k][1]),
          at, 0.25 / std::sqrt(voices));
    }
  }
  return t;
}

Track Battle(Noise& n, double len, double intensity) {
  Track t = Crowd(n, len, 5, 160);
  // A higher intensity shortens only the random part of the gap between clashes; 0.12 s stays as
  // the minimum. About three in ten clashes also get a thud.
  for (double at = n.Unit() * 0.2; at < len; at += 0.12 + n.Unit() * 0.35 / intensity) {
    Mix(t, Clash(n, 900 + n.Unit() * 1400, 0.05 + n.Unit() * 0.05), at, 0.5);
    if (n.Unit() < 0.3) Mix(t, Thud(n, 90 + n.Unit() * 40, 0.2), at + 0.05, 0.5);
  }
  return t;
}

Track Fanfare(const std::vector<std::pair<double, double>>& notes, double step) {
  Track t;
  double at = 0;
  for (const auto& [f, beats] : notes) {
    // Notes sound 0.05 s longer than their place in the tune, so the fade of one overlaps the
    // start of the next. The second, softer horn plays a fifth above.
    Mix(t, Horn(f, beats * step + 0.05, 1.2), at, 0.5);
    Mix(t, Horn(f * 1.5, beats * step + 0.05, 1.0), at, 0.18);
    at += beats * step;
  }
  return t;
}

Track Rowing(Noise& n, double len, double interval) {
  Track t = Surf(n, len, 2.2, 1.0);
  for (auto& v : t) v *= 0.4;
  for (double at = 0.1; at < len; at += interval) {
    Mix(t, Splash(n, 0.6), at, 0.5);
    // The creak comes 45 percent of the way through the stroke, between two splashes, over a quiet
    // sea.
    Mix(t, Creak(n, 30, 0.25), at + interval * 0.45, 0.25);
  }
  return t;
}

// ---------------------------------------------------------------------------------------

struct Unit {
  // Read for the marching sound of units on foot; units with horses use Gallop instead.
  double stepWeight;
  bool horses;
  double voice;
};

std::map<std::string, Unit> UnitKinds() {
  return {{"spjm", {0.5, false, 150}},
          {"armb", {0.4, false, 170}},
          {"ridd", {1.0, true, 120}},
          {"kava", {0.8, true, 140}},
          {"tungka", {1.2, true, 105}}};
}

// The sound of one file; `loop` marks those made seamless.
Track Make(const std::string& name, Noise& n, bool* loop) {
  *loop = false;
  // The length test comes first, because the subtraction would wrap round for a name shorter than
  // the suffix.
  auto ends = [&](const char* s) {
    std::string e = s;
    return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  auto begins = [&](const char* s) { return name.rfind(s, 0) == 0; };
  // Recipes start empty and are filled by Mix. Their gains set only the balance within one sound,
  // since WriteSounds rescales the result. The noise is drawn in sequence, so adding a draw early
  // in a recipe changes the random details after it.
  Track t;
  // Interface.
  if (name == "if_click") {
    t = NoiseBurst(n, 0.04, 0.0005, 0.006, 1500, 7000);
    Mix(t, Sine(1800, 1500, 0.03, 0.0005, 0.006), 0, 0.5);
  } else if (name == "if_dragover") {
    t = Sine(1200, 1100, 0.05, 0.001, 0.01);
    for (auto& v : t) v *= 0.5;
  } else if (name == "if_blip") {
    t = Sine(880, 1320, 0.09, 0.002, 0.04);
  } else if (name == "if_event") {
    const double notes[4] = {523.3, 659.3, 784.0, 1046.5};
    for (int i = 0; i < 4; ++i) Mix(t, Bell(notes[i], 1.2, 0.5), i * 0.11, 0.3);
    Reverb(t, 0.25);
  } else if (name == "if_done_navy") {
    Mix(t, Bell(740, 1.4, 0.6), 0, 0.5);
    Mix(t, Bell(740, 1.4, 0.6), 0.45, 0.45);
    Mix(t, Surf(n, 1.2, 1.5, 1.0), 0, 0.25);
  } else if (name == "if_disband_army") {
    const double f[3] = {150, 120, 95};
    for (int i = 0; i < 3; ++i) Mix(t, Drum(n, f[i], 0.12), i * 0.22, 0.7);
  } else if (name == "if_done_army") {
    t = Fanfare({{349.2, 1}, {440, 1}, {523.3, 2}}, 0.16);
    Mix(t, Drum(n, 110, 0.12), 0, 0.4);
    Reverb(t, 0.2);
  } else if (name == "if_tb_colonist") {
    Mix(t, Thud(n, 220, 0.12), 0, 0.6);
    Mix(t, Bell(988, 0.8, 0.3), 0.12, 0.35);
  } else if (name == "if_explore") {
    // Each step multiplies the pitch by 1.189, a quarter of an octave, so the fifth bell lies an
    // octave above the first.
    for (int i = 0; i < 5; ++i) Mix(t, Bell(440 * std::pow(1.189, i), 0.8, 0.3), i * 0.07, 0.25);
    Reverb(t, 0.3);
  } else if (name == "if_tb_diplomat") {
    t = NoiseBurst(n, 0.3, 0.05, 0.08, 2000, 8000);  // parchment
    Mix(t, Thud(n, 160, 0.15), 0.28, 0.7);           // the seal
  } else if (name == "if_done_structure") {
    for (int i = 0; i < 3; ++i) Mix(t, Thud(n, 300, 0.1), i * 0.16, 0.5);
    Mix(t, Bell(660, 1.0, 0.4), 0.5, 0.4);
  } else if (name == "sea_init") {
    t = Surf(n, 2.0, 2.0, 1.0);
    for (auto& v : t) v *= 0.5;
    Mix(t, Horn(146.8, 1.3, 0.8), 0.3, 0.6);
  } else if (name == "land_death") {
    for (int i = 0; i < 3; ++i) {
      Mix(t, Voice(n, 180 - i * 20, 90, 0.7, 500, 900), i * 0.15, 0.5);
      Mix(t, Thud(n, 80, 0.3), 0.3 + i * 0.2, 0.5);
    }
  } else if (name == "sea_death") {
    Mix(t, Splash(n, 2.0), 0, 0.9);
    Mix(t, Creak(n, 20, 0.8), 0, 0.4);
    for (int k = 0; k < 12; ++k)
      Mix(t, Sine(300 + n.Unit() * 500, 700 + n.Unit() * 500, 0.05, 0.002, 0.015),
          0.4 + n.Unit() * 0.8, 0.15);
  } else if (name == "bondgard_valj") {
    t = Voice(n, 110, 95, 1.0, 400, 800);  // a cow
    Mix(t, Bell(1200, 0.5, 0.15), 0.1, 0.15);
  } else if (name == "hamn_loop" || name == "hamn_loop2") {
    *loop = true;
    double len = 3.0;
    // Swells of 1.5 and 3 s both fit a whole number of times into the loop of 3 s, so the waves
    // are at the same height at its end and its start.
    t = Surf(n, len + 0.3, name == "hamn_loop" ? 1.5 : 3.0, 1.0);
    for (auto& v : t) v *= 0.5;
    if (name == "hamn_loop") {
      Mix(t, Gull(n, 1400), 0.4, 0.3);
      Mix(t, Gull(n, 1600), 1.9, 0.25);
      Mix(t, Creak(n, 25, 0.7), 1.2, 0.3);
    } else {
      Mix(t, Bell(520, 1.6, 0.7), 0.8, 0.15);
      Mix(t, Creak(n, 18, 1.0), 2.0, 0.3);
    }
    // The gulls and creaks may have lengthened the take. It is cut to the loop plus 0.3 s, enough
    // for the crossfade of 0.25 s.
    t.resize(Samples(len + 0.3), 0.0);
    t = Seamless(t, Samples(len));
  } else if (name == "kyrka_loop") {
    *loop = true;
    double len = 3.0;
    // A choir drone: detuned voices on a fifth.
    const double f[4] = {130.8, 131.4, 196.0, 261.6};
    for (double ff : f) Mix(t, Voice(n, ff, ff, len + 0.6, 500, 850), 0, 0.25);
    for (std::size_t i = 0; i < t.size(); ++i) {
      double s = static_cast<double>(i) / kRate;
      // The slow throb makes exactly two cycles in the loop, so the level at its end matches the
      // start. The extra 0.6 s of the voices keeps their fade-out beyond the seam.
      t[i] *= 0.8 + 0.2 * std::sin(2 * kPi * s / (len / 2));
    }
    Reverb(t, 0.35, 1.6);
    t = Seamless(t, Samples(len));
  } else if (name == "kyrka2") {
    t = Bell(392, 2.5, 1.0);
    Mix(t, Bell(196, 2.5, 1.4), 0, 0.5);
    Reverb(t, 0.3, 1.5);
  } else if (name == "marknad_valj" || name == "marknad_valj2") {
    t = Crowd(n, 1.1, 6, name == "marknad_valj" ? 170 : 200);
    for (int k = 0; k < 4; ++k)
      Mix(t, Bell(2200 + n.Unit() * 800, 0.3, 0.08), 0.2 + k * 0.13, 0.12);  // coins
  } else if (name == "stad_valj") {
    t = Crowd(n, 1.0, 8, 160);
    Mix(t, Bell(587, 1.2, 0.5), 0.1, 0.25);
  } else if (name == "historiskh") {
    t = Fanfare({{392, 1}, {392, 0.5}, {523.3, 1.5}, {659.3, 1}, {784, 2}}, 0.2);
    Mix(t, Drum(n, 90, 0.2), 0, 0.4);
    Mix(t, Drum(n, 90, 0.2), 0.8, 0.4);
    Reverb(t, 0.3);
  } else if (name == "forklkrig") {
    t = Horn(98, 1.6, 0.7);
    Mix(t, Horn(146.8, 1.2, 0.7), 0.3, 0.4);
    for (int i = 0; i < 6; ++i) Mix(t, Drum(n, 75, 0.2), 0.2 + i * 0.25, 0.6);
    Reverb(t, 0.25);
  } else if (name == "skoldar") {
    for (int i = 0; i < 4; ++i) Mix(t, Thud(n, 180 + n.Unit() * 40, 0.15), i * 0.18, 0.6);
    Mix(t, Crowd(n, 0.8, 4, 150), 0, 0.5);
  } else if (name == "trummor") {
    *loop = true;
    double len = 2.0;
    const double pattern[8] = {0, 0.25, 0.5, 0.625, 0.75, 1.0, 1.25, 1.5};
    // The pattern is played twice although the loop holds one round. The opening of the second
    // round is the tail that Seamless blends in, which keeps the first drum beat at full strength.
    for (int r = 0; r < 2; ++r) {
      for (int i = 0; i < 8; ++i)
        Mix(t, Drum(n, i % 4 == 0 ? 80 : 110, 0.12), r * len + pattern[i] * (len / 2) * 1.0,
            i % 4 == 0 ? 0.8 : 0.5);
    }
    t.resize(Samples(len * 2), 0.0);
    t = Seamless(t, Samples(len));
  } else if (name == "mur_valj") {
    t = Thud(n, 70, 0.4);
    Mix(t, NoiseBurst(n, 0.5, 0.02, 0.15, 300, 3000), 0.05, 0.3);
  } else if (name == "fort_valj") {
    t = Creak(n, 22, 0.8);
    Mix(t, Thud(n, 60, 0.5), 0.7, 0.8);
  } else if (name == "tr_flyt") {
    t = Footsteps(n, 1.2, 0.5, 0.6, 6);
    for (int k = 0; k < 6; ++k) Mix(t, Clash(n, 2500, 0.02), 0.1 + k * 0.18, 0.08);
  } else if (name == "tr_att") {
    t = Crowd(n, 1.0, 8, 190);
    for (int k = 0; k < 5; ++k) Mix(t, Clash(n, 1200, 0.06), 0.4 + k * 0.1, 0.35);
  } else if (name == "march1" || name == "march2") {
    *loop = true;
    double len = 2.0;
    t = Footsteps(n, len + 0.4, name == "march1" ? 0.5 : 0.4, 0.7, 8);
    // The beat at 2.0 s falls at the start of the tail and takes the place of the one at 0, whose
    // attack the crossfade would otherwise swallow.
    for (double at = 0; at < len + 0.4; at += 1.0) Mix(t, Drum(n, 95, 0.12), at, 0.35);
    t.resize(Samples(len + 0.4), 0.0);
    t = Seamless(t, Samples(len));
  } else if (name == "belagring") {
    *loop = true;
    double len = 3.0;
    for (double at = 0.2; at < len + 0.4; at += 1.4) {
      Mix(t, Creak(n, 30, 0.4), at, 0.3);
      Mix(t, Thud(n, 55, 0.6), at + 0.5, 0.8);
      Mix(t, NoiseBurst(n, 0.7, 0.01, 0.25, 200, 2500), at + 0.55, 0.35);  // stones falling
    }
    Mix(t, Crowd(n, len + 0.4, 3, 150), 0, 0.3);
    t.resize(Samples(len + 0.4), 0.0);
    t = Seamless(t, Samples(len));
  } else if (begins("strid_mix")) {
    *loop = true;
    double len = 3.0;
    // The last character of the name sets the density of the fight: 1 gives 1.0, 2 gives 1.3 and 3
    // gives 1.6.
    double intensity = 1.0 + (name.back() - '1') * 0.3;
    t = Battle(n, len + 0.4, intensity);
    t.resize(Samples(len + 0.4), 0.0);
    t = Seamless(t, Samples(len));
  } else if (begins("litenbat") || begins("mellanbat") || begins("storstabat") ||
             begins("hav_strid")) {
    double size = begins("litenbat") ? 0.6 : begins("mellanbat") ? 1.0 : 1.4;
    // Names beginning with hav_strid count as loops even without a loop ending, so this test must
    // come before the one-shot endings below.
    if (ends("_loop") || ends("_loop2") || begins("hav_strid")) {
      *loop = true;
      double len = 3.0;
      if (begins("hav_strid")) {
        t = Surf(n, len + 0.4, 2.0, 1.0);
        for (auto& v : t) v *= 0.4;
        Track b = Battle(n, len + 0.4, name == "hav_strid_melvsstor" ? 1.4 : 1.0);
        Mix(t, b, 0, 0.8);
        for (int k = 0; k < 3; ++k) Mix(t, Splash(n, 1.0), 0.3 + k * 1.0, 0.4);
      } else if (begins("litenbat")) {
        // The second variant rows more slowly, with 1.2 s between strokes instead of 1.0.
        t = Rowing(n, len + 0.4, ends("_loop2") ? 1.2 : 1.0);
      } else {
        t = Surf(n, len + 0.4, 2.5, 0.8);
        for (auto& v : t) v *= 0.5;
        Mix(t, Creak(n, 20, 1.2), 0.4, 0.4);
        Mix(t, Creak(n, 26, 0.9), 1.9, 0.3);
      }
      t.resize(Samples(len + 0.4), 0.0);
      t = Seamless(t, Samples(len));
    } else if (ends("_att") || ends("_att2")) {
      t = Crowd(n, 1.0, 5, 170);
      for (int k = 0; k < 3; ++k) Mix(t, Whoosh(n, 0.25, 800, 3000), 0.2 + k * 0.15, 0.4);
      Mix(t, Splash(n, size), 0.5, 0.5);
      if (begins("storstabat")) Mix(t, Horn(110, 0.8, 0.7), 0, 0.5);
    } else if (ends("_str")) {
      t = Battle(n, 1.4, 1.0);
      Mix(t, Splash(n, size), 0.6, 0.5);
    } else {  // storstabat_valj
      Mix(t, Bell(659, 1.2, 0.5), 0, 0.4);
      Mix(t, Creak(n, 22, 0.9), 0.2, 0.4);
      Mix(t, Surf(n, 1.0, 1.0, 1.0), 0, 0.2);
    }
  } else if (name == "kunglpabud") {
    t = Fanfare({{523.3, 1}, {523.3, 0.5}, {523.3, 0.5}, {659.3, 1}, {523.3, 1}, {784, 2}}, 0.17);
    Mix(t, Drum(n, 100, 0.15), 0, 0.4);
    Reverb(t, 0.3);
  } else if (name == "rberg") {
    const double tune[8] = {392, 440, 494, 392, 587, 494, 440, 392};
    for (int i = 0; i < 8; ++i) Mix(t, Pluck(n, tune[i], 0.5), i * 0.14, 0.4);
  } else if (name == "countrylose") {
    t = Fanfare({{392, 1.5}, {349.2, 1}, {311.1, 1}, {261.6, 3}}, 0.3);
    Mix(t, Drum(n, 70, 0.4), 1.5, 0.5);
    Reverb(t, 0.35, 1.4);
  } else {
    // Troop voices: spjm, armb, ridd, kava and tungka with _valj, _fly, _att, _str, _do.
    auto kinds = UnitKinds();
    // The part before the first underscore picks the unit. An unknown one returns an empty track,
    // which WriteSounds reports as a missing recipe; a known unit with an unknown ending also
    // leaves t empty.
    std::string kind = name.substr(0, name.find('_'));
    auto it = kinds.find(kind);
    if (it == kinds.end()) return {};
    const Unit& u = it->second;
    // Second variants speak 12 percent higher. The _fly and _str sounds do not use the pitch, so
    // there the variants differ through their noise.
    bool second = name.back() == '2';
    double pitch = u.voice * (second ? 1.12 : 1.0);
    if (name.find("_valj") != std::string::npos) {
      if (kind == "armb") {
        for (int k = 0; k < 6; ++k)
          Mix(t, NoiseBurst(n, 0.02, 0.0005, 0.004, 2500, 8000), k * 0.045, 0.5);  // ratchet
        Mix(t, Voice(n, pitch, pitch * 1.1, 0.35, 650, 1100), 0.3, 0.6);
      } else if (u.horses) {
        Mix(t, Voice(n, pitch * 3.2, pitch * 2.0, 0.5, 800, 1800), 0, 0.4);  // a whinny
        Mix(t, Gallop(n, 0.5, 0.5, 1), 0.3, 0.6);
        for (int k = 0; k < 5; ++k) Mix(t, Clash(n, 3000, 0.015), 0.05 + k * 0.08, 0.1);
      } else {
        Mix(t, Voice(n, pitch, pitch * 1.2, 0.3, 700, 1150), 0, 0.7);
        Mix(t, Thud(n, 200, 0.1), 0.3, 0.5);
      }
    } else if (name.find("_fly") != std::string::npos) {
      t = u.horses ? Gallop(n, 1.2, kind == "kava" ? 0.4 : 0.5, 3)
                   : Footsteps(n, 1.2, 0.45, u.stepWeight, 5);
    } else if (name.find("_att") != std::string::npos) {
      Mix(t, Crowd(n, 0.8, 4, pitch * 1.2), 0, 0.7);
      if (kind == "armb") {
        for (int k = 0; k < 3; ++k) {
          Mix(t, Pluck(n, 110 + k * 7, 0.3, 0.99), 0.1 + k * 0.12, 0.6);
          Mix(t, Whoosh(n, 0.2, 1500, 4000), 0.12 + k * 0.12, 0.3);
        }
      } else {
        if (u.horses) Mix(t, Gallop(n, 0.8, 0.35, 3), 0, 0.6);
        for (int k = 0; k < 3; ++k)
          Mix(t, Clash(n, u.horses ? 900 : 1300, 0.07), 0.35 + k * 0.12, 0.45);
      }
    } else if (name.find("_str") != std::string::npos) {
      t = Battle(n, 1.2, u.horses ? 1.3 : 1.0);
      if (u.horses) Mix(t, Gallop(n, 1.2, 0.5, 2), 0, 0.4);
    } else if (name.find("_do") != std::string::npos) {
      Mix(t, Voice(n, pitch * 1.2, pitch * 0.6, 0.7, 500, 900), 0, 0.7);
      // The fall comes after the cry has begun: metal for riders, a dull thud for the others,
      // followed by a deeper thud for both.
      Mix(t, u.horses ? Clash(n, 600, 0.12) : Thud(n, 90, 0.3), 0.45, 0.6);
      Mix(t, Thud(n, 70, 0.3), 0.55, 0.6);
    }
  }
  return t;
}

void WriteWave(Output& out, const std::string& name, const Track& t) {
  std::vector<std::uint8_t> b;
  // Writes the low byte first, as the format demands, whatever the byte order of the machine.
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  std::uint32_t dataBytes = static_cast<std::uint32_t>(t.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
  // data header and the samples. Two bytes a sample keep the data even, so no padding byte is
  // needed.
  put32(36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(kRate);
  // Bytes per second, which must agree with the two fields after it: 2 bytes per sample frame and
  // 16 bits per sample.
  put32(kRate * 2);
  put16(2);
  put16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(dataBytes);
  for (double v : t) {
    // Clamping comes before the conversion, since a value out of range would wrap round to the
    // other sign and crackle. Full level maps to 32767 in both directions.
    int s = static_cast<int>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
  }
  out.Bytes("sfx\\wave\\" + name + ".wav", b);
}

const std::vector<std::string>& SoundNames() {
  static const std::vector<std::string> names(std::begin(kSoundNames), std::end(kSoundNames));
  return names;
}

}  // namespace

void WriteSounds(Output& out) {
  std::vector<std::string> done;
  std::size_t bytes = 0;
  for (const std::string& name : SoundNames()) {
    // Several sound indices can share one file, so a repeated name is skipped after its first use.
    if (std::find(done.begin(), done.end(), name) != done.end()) continue;
    done.push_back(name);
    std::uint32_t seed = 2166136261u;
    // An FNV-1a hash of the name seeds the noise, so a sound keeps its random details when names
    // are added or reordered, but changes when it is renamed.
    for (char c : name) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    Noise n(seed);
    bool loop = false;
    Track t = Make(name, n, &loop);
    // A missing recipe is reported and the loop goes on, so one run lists the names that failed.
    if (t.empty()) {
      out.Fail("no recipe for the sound " + name);
      continue;
    }
    // Peak at -3 dB; the interface clicks a little softer.
    double peak = 1e-9;
    for (double v : t) peak = std::max(peak, std::fabs(v));
    // Interface sounds peak at 0.55 of full scale, about 5 dB down. As both targets are below 1,
    // the clamp in WriteWave does not cut these tracks.
    double target = name.rfind("if_", 0) == 0 ? 0.55 : 0.7;
    for (double& v : t) v *= target / peak;
    if (!loop) {
      // Short fades at both ends, so that no sound starts or stops with a click.
      int fade = std::min<int>(Samples(0.01), static_cast<int>(t.size()));
      // Counts back from the last sample, which becomes zero, over 10 ms; the start rises over
      // only 2 ms to keep its attack. Loops skip both, as the fades would be heard as a gap at the
      // seam.
      for (int i = 0; i < fade; ++i) t[t.size() - 1 - i] *= static_cast<double>(i) / fade;
      int rise = std::min<int>(Samples(0.002), static_cast<int>(t.size()));
      for (int i = 0; i < rise; ++i) t[i] *= static_cast<double>(i) / rise;
    }
    WriteWave(out, name, t);
    bytes += t.size() * 2;
  }
  // Counts distinct names, which are recorded before their recipes run. A change to the name table
  // therefore needs this number changed as well.
  if (done.size() != 98) out.Fail("expected 98 sound files, made " + std::to_string(done.size()));
  (void)bytes;
}

}  // namespace gen
