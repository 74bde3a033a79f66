/*
 * Tests the mixer, the sound slots built on it and the wave parser. The mixer is opened in manual
 * mode, so playback moves only when a test renders frames, and positions can be checked exactly.
 * Waves hold one constant value, which makes each output sample easy to predict. The mixer is a
 * single instance shared by all the tests, so the fixture releases the voices it made. The slot
 * tests add a CDirectSound and a temporary current folder, where their wave files are written and
 * loaded by bare name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "media/sound.h"
#include "media/wave.h"
#include "platform/audio.h"
#include "platform/paths.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using platform::AudioMixer;

namespace {

// Wave files store numbers with the lowest byte first, whatever the byte order of the machine.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}

// A mono 16-bit wave of `frames` samples of one value.
std::vector<std::uint8_t> Wave(int frames, std::int16_t value, int rate = 44100, int fmtSize = 16) {
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own eight bytes of header. Ten frames with a 16-byte format chunk
  // give 4 + 8 + 16 + 8 + 20 = 56 in a file of 64 bytes.
  Put32(b, 4 + 8 + fmtSize + 8 + frames * 2);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, fmtSize);
  Put16(b, 1);
  Put16(b, 1);
  Put32(b, rate);
  Put32(b, rate * 2);
  Put16(b, 2);
  // A format size below 16 leaves out the bits per sample, and a larger one is padded with zeros.
  if (fmtSize >= 16) Put16(b, 16);
  for (int i = 16; i < fmtSize; ++i) b.push_back(0);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, frames * 2);
  for (int i = 0; i < frames; ++i) Put16(b, static_cast<std::uint16_t>(value));
  return b;
}

std::shared_ptr<platform::SampleBlock> Block(int frames, std::int16_t value) {
  auto b = std::make_shared<platform::SampleBlock>();
  // At the mixer's own output rate one rendered frame advances a voice by one sample, which the
  // position checks rely on.
  b->format = {1, AudioMixer::kOutputRate, 16};
  for (int i = 0; i < frames; ++i) {
    b->bytes.push_back(value & 0xFF);
    b->bytes.push_back((value >> 8) & 0xFF);
  }
  return b;
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override { AudioMixer::Instance().Open(AudioMixer::Mode::Manual); }
  void TearDown() override {
    for (int v : voices_) AudioMixer::Instance().ReleaseVoice(v);
  }
  // Each voice is noted so that TearDown can release it, since the mixer outlives the test.
  int Voice(int frames, std::int16_t value) {
    int v = AudioMixer::Instance().CreateVoice(Block(frames, value));
    voices_.push_back(v);
    return v;
  }
  std::vector<std::int16_t> Render(int frames) {
    // The output is interleaved stereo: frame f has its left sample at 2 * f and its right one at
    // 2 * f + 1.
    std::vector<std::int16_t> out(frames * 2);
    AudioMixer::Instance().Render(out.data(), frames);
    return out;
  }
  std::vector<int> voices_;
};

TEST_F(MixerTest, VolumeAndPanFollowTheDecibelFormulas) {
  struct Case {
    int volume;  // hundredths of a dB, 0 full
    int pan;
    double left, right;
  } cases[] = {
      {0, 0, 10000, 10000},
      {-600, 0, 10000 * std::pow(10.0, -0.3), 10000 * std::pow(10.0, -0.3)},
      {0, 1000, 10000 * std::pow(10.0, -0.5), 10000},
      {0, -2000, 10000, 1000},
      {-10000, 0, 0, 0},
      {0, 10000, 0, 10000},
  };
  // A volume of -600 is -6 dB, a factor of 10^(-600 / 2000), or about 5012 out of 10000. Pan
  // weakens one side only: positive values the left, negative ones the right, so -2000 leaves 1000
  // on the right.
  for (const auto& c : cases) {
    int v = Voice(64, 10000);
    auto& m = AudioMixer::Instance();
    m.SetVolume(v, c.volume);
    m.SetPan(v, c.pan);
    m.Play(v, false);
    auto out = Render(8);
    EXPECT_NEAR(out[0], c.left, 2.0) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], c.right, 2.0) << c.volume << " " << c.pan;
    // Only 8 of the 64 frames have been played, so without this the voice would be mixed into the
    // next case.
    m.Stop(v);
  }
}

TEST_F(MixerTest, LoopingWrapsAndOneShotStops) {
  auto& m = AudioMixer::Instance();
  int loop = Voice(100, 1000);
  int once = Voice(100, 2000);
  m.Play(loop, true);
  m.Play(once, false);
  // In 250 frames the loop wraps at 100 and 200 and stands at 50, while the one-shot ends at 100.
  auto out = Render(250);
  EXPECT_EQ(m.Status(loop), unsigned(platform::kVoicePlaying | platform::kVoiceLooping));
  EXPECT_EQ(m.Position(loop), 50u);
  EXPECT_EQ(m.Status(once), 0u);
  EXPECT_EQ(out[99 * 2], 3000);   // both
  EXPECT_EQ(out[100 * 2], 1000);  // the one-shot has ended, the loop goes on
  EXPECT_EQ(out[249 * 2], 1000);
}

TEST_F(MixerTest, MixIsClampedOnce) {
  auto& m = AudioMixer::Instance();
  for (int i = 0; i < 5; ++i) m.Play(Voice(10, 10000), false);
  int neg = Voice(10, -20000);
  m.Play(neg, false);
  auto out = Render(1);
  EXPECT_EQ(out[0], 30000);  // 50000 - 20000: clamping each add would give 12767
}

TEST_F(MixerTest, EndNoticeOnlyWhenATrackPlaysToItsEnd) {
  auto& m = AudioMixer::Instance();
  int a = Voice(10, 1), b = Voice(10, 1);
  m.SetEndNotice(a, true, 7);
  m.SetEndNotice(b, true, 8);
  m.Play(a, false);
  m.Play(b, false);
  Render(5);
  // Voice b is stopped halfway, while a goes on to its tenth frame in the next render. The second
  // take must then find nothing, which shows that b left no notice.
  m.Stop(b);
  Render(10);
  int voice = -1;
  std::int64_t id = 0;
  ASSERT_TRUE(m.TakeEndNotice(voice, id));
  EXPECT_EQ(voice, a);
  EXPECT_EQ(id, 7);
  EXPECT_FALSE(m.TakeEndNotice(voice, id));
}

class SoundTest : public MixerTest {
 protected:
  void SetUp() override {
    // The sound object is made first, so the fixture opens the mixer in manual mode after that
    // constructor has run.
    sound_ = std::make_unique<CDirectSound>();
    MixerTest::SetUp();
    // The test's name is part of the folder's, so tests do not see each other's files.
    dir_ = fs::temp_directory_path() / ("vrek_sound_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
    // The folder is the data folder while the test runs: the files are data paths in it.
    old_ = fs::current_path();
    fs::current_path(dir_);
    // Paths looked up under the previous current folder must not be reused here.
    platform::ForgetPathCache();
    testing_support::ClearBoxes();
  }
  void TearDown() override {
    // The sound object goes first, and the current folder is changed back before the removal,
    // because Windows does not delete a folder that is in use as the current one.
    sound_.reset();
    fs::current_path(old_);
    platform::ForgetPathCache();
    fs::remove_all(dir_);
  }
  std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return name;
  }
  std::unique_ptr<CDirectSound> sound_;
  fs::path dir_;
  fs::path old_;
};

TEST_F(SoundTest, SixtyFiveClicksReuseVoiceZero) {
  std::string click = WriteFile("click.wav", Wave(1000, 100));
  ASSERT_TRUE(sound_->Load(0, click.c_str(), true));
  auto& m = AudioMixer::Instance();
  // Each play takes a voice of its own until all 64 are busy. The wave has 1000 frames, so after
  // 300 none has ended and the next play has to take over a running one.
  for (int i = 0; i < 64; ++i) sound_->Play(0, 0, 10000, 0);
  for (int v = 0; v < 64; ++v) EXPECT_NE(m.Status(sound_->MixerVoice(0, v)), 0u);
  Render(300);
  EXPECT_EQ(m.Position(sound_->MixerVoice(0, 0)), 300u);
  sound_->Play(0, 0, 10000, 0);  // the 65th restarts voice 0
  EXPECT_EQ(m.Position(sound_->MixerVoice(0, 0)), 0u);
  EXPECT_EQ(m.Position(sound_->MixerVoice(0, 1)), 300u);
}

TEST_F(SoundTest, PauseAndResumeKeepPositionsAndLooping) {
  std::string f = WriteFile("loop.wav", Wave(100, 100));
  ASSERT_TRUE(sound_->Load(3, f.c_str(), true));
  ASSERT_TRUE(sound_->Load(4, f.c_str(), false));
  auto& m = AudioMixer::Instance();
  sound_->Play(3, 1, 10000, 0);
  sound_->Play(4, 0, 10000, 0);
  // After 130 frames the loop has wrapped to 30 and the one-shot has ended. A paused voice then
  // reports state 2, but pausing an ended one leaves it at 0.
  Render(130);
  EXPECT_TRUE(sound_->IsPlaying(3));
  EXPECT_FALSE(sound_->IsPlaying(4));  // the one-shot has ended
  sound_->Pause(3);
  sound_->Pause(4);
  EXPECT_FALSE(sound_->IsPlaying(3));
  EXPECT_EQ(sound_->VoiceState(3, 0), 2);
  EXPECT_EQ(sound_->VoiceState(4, 0), 0);
  // Rendering while paused must not move the position, so it is still 30 afterwards. The 90 frames
  // after the resume take it to 120, which wraps to 20.
  Render(40);
  EXPECT_EQ(m.Position(sound_->MixerVoice(3, 0)), 30u);
  sound_->Resume(3);
  sound_->Resume(4);
  EXPECT_FALSE(sound_->IsPlaying(4));  // an ended sound plays nothing on resume
  Render(90);
  EXPECT_TRUE(sound_->IsPlaying(3));  // still looping
  EXPECT_EQ(m.Position(sound_->MixerVoice(3, 0)), 20u);
  sound_->Stop(3);
  EXPECT_FALSE(sound_->IsPlaying(3));
}

TEST_F(SoundTest, SettingsAreClamped) {
  std::string f = WriteFile("s.wav", Wave(100, 10000));
  ASSERT_TRUE(sound_->Load(1, f.c_str(), false));
  auto& m = AudioMixer::Instance();
  int v = sound_->MixerVoice(1, 0);
  sound_->SetFrequency(1, 50);
  EXPECT_EQ(m.Frequency(v), 100u);
  sound_->SetFrequency(1, 200000);
  EXPECT_EQ(m.Frequency(v), 100000u);
  sound_->SetFrequency(1, AudioMixer::kOutputRate);
  // Slot volumes run from 0, silent, to 10000, full, unlike the mixer's, where 0 is full. So -5
  // counts as 0 and 20000 as 10000, which leaves the sample unchanged.
  sound_->Play(1, 1, -5, 0);
  EXPECT_EQ(Render(1)[0], 0);
  sound_->SetVolume(1, 20000);
  EXPECT_EQ(Render(1)[0], 10000);
  // Unloaded indices do nothing.
  sound_->Play(500, 0, 10000, 0);
  EXPECT_FALSE(sound_->IsPlaying(500));
  EXPECT_FALSE(sound_->IsPlaying(-1));
}

TEST_F(SoundTest, AFileLoadedAgainSharesTheFirstSlotsData) {
  std::string f = WriteFile("if_click.wav", Wave(50, 7));
  ASSERT_TRUE(sound_->Load(0, f.c_str(), true));
  fs::remove(f);  // a second load must not read the file again
  ASSERT_TRUE(sound_->Load(6, f.c_str(), true));
  ASSERT_TRUE(sound_->Load(9, f.c_str(), true));
  // The count is of loaded slots, not of the highest index: 0, 6 and 9 make three.
  EXPECT_EQ(sound_->SlotCount(), 3);
  sound_->Play(9, 0, 10000, 0);
  EXPECT_EQ(Render(1)[1], 7);
}

TEST_F(SoundTest, DamagedWavesAreRefused) {
  auto shortFmt = Wave(10, 1, 44100, 12);
  auto truncated = Wave(1000, 1);
  truncated.resize(200);  // the data chunk claims more than the file holds
  std::vector<std::uint8_t> notRiff(64, 'x');
  auto noData = Wave(0, 0);
  // The RIFF header takes 12 bytes and the format chunk 24, so the cut at 36 falls just before the
  // data chunk.
  noData.resize(36);
  EXPECT_FALSE(sound_->Load(1, WriteFile("a.wav", shortFmt).c_str(), false));
  EXPECT_FALSE(sound_->Load(2, WriteFile("b.wav", notRiff).c_str(), false));
  EXPECT_FALSE(sound_->Load(3, WriteFile("c.wav", noData).c_str(), false));
  EXPECT_FALSE(sound_->Load(4, "missing.wav", false));
  EXPECT_TRUE(testing_support::AnyBoxContains("Could not open file"));
  // A data chunk cut short is accepted with what is there: 200 bytes less the 44 of the headers
  // leave 156.
  ASSERT_TRUE(sound_->Load(5, WriteFile("d.wav", truncated).c_str(), false));
  WaveData w;
  std::string error;
  ASSERT_TRUE(ParseWave(truncated.data(), truncated.size(), w, error));
  EXPECT_EQ(w.length, truncated.size() - 44);
  // Only the truncated wave was loaded, so the refused files must not have taken up slots.
  EXPECT_EQ(sound_->SlotCount(), 1);
}

}  // namespace
