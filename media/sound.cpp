/*
 * Plays sound effects by index through the one shared audio mixer. Load reads a wave file, or
 * duplicates a voice of the same file, into the next slot and enters that slot in the index table.
 * The other calls look the slot up by index and do nothing, or answer false, when there is none,
 * so Load has to come first. The mixer makes the sound; each voice record keeps only the mixer's
 * voice number, a state (1 started, 2 paused, 0 neither) and whether it loops, which Pause and
 * Resume rely on.
 */
#include "media/sound.h"

#include <algorithm>
#include <cstdio>

#include "core/error.h"
#include "core/file.h"
#include "media/wave.h"
#include "platform/audio.h"
#include "platform/random.h"

CSoundBase* g_Sound = nullptr;

// Plays once, without looping; CDirectSound::Play turns the volume 10000 into mixer level 0, the
// top of its range.
void CSoundBase::PlayEffect(int index) { Play(index, 0, 10000, 128); }
// Which sound sounds is presentation only: its own generator.
void CSoundBase::PlayOneOf2(int a, int b) {
  const int n[] = {a, b};
  PlayEffect(n[platform::PresentationRand() & 1]);
}
void CSoundBase::PlayOneOf3(int a, int b, int c) {
  const int n[] = {a, b, c};
  PlayEffect(n[platform::PresentationRand() % 3]);
}
void CSoundBase::PlayOneOf4(int a, int b, int c, int d) {
  const int n[] = {a, b, c, d};
  // The mask keeps the two low bits, giving 0 to 3: a random 6 picks c.
  PlayEffect(n[platform::PresentationRand() & 3]);
}
void CSoundBase::PlayOneOf5(int a, int b, int c, int d, int e) {
  const int n[] = {a, b, c, d, e};
  PlayEffect(n[platform::PresentationRand() % 5]);
}

namespace {

platform::AudioMixer& Mixer() { return platform::AudioMixer::Instance(); }

// Reads a whole wave file into a sample block; null (with a report) on failure.
std::shared_ptr<platform::SampleBlock> ReadWave(const char* file) {
  std::vector<std::uint8_t> bytes;
  {
    // The inner block closes the file before the bytes are parsed.
    CFile f(file);
    if (f.Failed() || f.Size() < 0) return nullptr;
    bytes.resize(static_cast<std::size_t>(f.Size()));
    if (!bytes.empty() && !f.Read(bytes.data(), bytes.size())) return nullptr;
  }
  WaveData wave;
  std::string error;
  if (!ParseWave(bytes.data(), bytes.size(), wave, error)) {
    LogLine("DirectSound: %s: %s", file, error.c_str());
    return nullptr;
  }
  auto block = std::make_shared<platform::SampleBlock>();
  block->format = wave.format;
  // The block gets its own copy of the samples, because the local buffers end with this function.
  block->bytes.assign(wave.samples, wave.samples + wave.length);
  if (block->Frames() == 0) {
    LogLine("DirectSound: %s: no samples", file);
    return nullptr;
  }
  return block;
}

}  // namespace

// An entry of -1 marks an index without a slot.
CDirectSound::CDirectSound() : slots_(kSlots), indexTable_(kIndices, -1) {
  Mixer().Open(platform::AudioMixer::Mode::Device);
}

CDirectSound::~CDirectSound() {
  for (int s = 0; s < slotCount_; ++s)
    for (auto& v : slots_[s].voices) Mixer().ReleaseVoice(v.mixerVoice);
}

CDirectSound::Slot* CDirectSound::SlotFor(int index) {
  if (index < 0 || index >= kIndices) return nullptr;
  int s = indexTable_[index];
  return s >= 0 ? &slots_[s] : nullptr;
}

int CDirectSound::SlotOf(int index) const {
  return index >= 0 && index < kIndices ? indexTable_[index] : -1;
}

// Answers -1 for an unknown index or a voice number out of range.
int CDirectSound::MixerVoice(int index, int v) const {
  int s = SlotOf(index);
  return s >= 0 && v >= 0 && v < kVoices ? slots_[s].voices[v].mixerVoice : -1;
}

// Answers 0 for an unknown voice too, the same as for one neither started nor paused.
int CDirectSound::VoiceState(int index, int v) const {
  int s = SlotOf(index);
  return s >= 0 && v >= 0 && v < kVoices ? slots_[s].voices[v].state : 0;
}

bool CDirectSound::Load(int index, const char* file, bool duplicates) {
  if (!file || index < 0 || index >= kIndices || slotCount_ >= kSlots) return false;
  std::string name(file);
  // Only the first 63 characters are kept and compared; the file itself is opened under its full
  // name.
  name.resize(std::min<std::size_t>(name.size(), 63));
  int voice0 = -1;
  for (int s = 0; s < slotCount_; ++s) {
    // A slot whose first voice is negative has nothing to duplicate and is passed over.
    if (slots_[s].name == name && slots_[s].voices[0].mixerVoice >= 0) {
      voice0 = Mixer().DuplicateVoice(slots_[s].voices[0].mixerVoice);
      break;
    }
  }
  // Also reached when the duplication failed, so the file is then read afresh.
  if (voice0 < 0) {
    auto block = ReadWave(file);
    if (!block) return false;
    voice0 = Mixer().CreateVoice(block);
    if (voice0 < 0) {
      LogLine("DirectSound: no free voice for %s", file);
      return false;
    }
  }
  Slot& slot = slots_[slotCount_];
  slot.name = name;
  slot.voices[0] = VoiceRecord{voice0, 0, false};
  if (duplicates)
    for (int v = 1; v < kVoices; ++v) slot.voices[v] = VoiceRecord{Mixer().DuplicateVoice(voice0), 0, false};
  // The index is entered only once a first voice exists, so a failed load leaves the table and the
  // slot count unchanged.
  indexTable_[index] = slotCount_;
  ++slotCount_;
  return true;
}

void CDirectSound::Release(int index) {
  Slot* s = SlotFor(index);
  if (!s) return;
  for (auto& v : s->voices) {
    Mixer().ReleaseVoice(v.mixerVoice);
    // Clears the voice record but keeps the slot and its index entry; a later Load takes a new
    // slot.
    v = VoiceRecord{};
  }
}

void CDirectSound::Play(int index, int loop, int volume, int pan) {
  Slot* s = SlotFor(index);
  if (!s || s->voices[0].mixerVoice < 0) return;
  // Voice 0 is the fallback: when every voice is busy, it is restarted. With voices 0 and 1 busy
  // and 2 idle, voice 2 is chosen.
  int chosen = 0;
  if (MultiVoice(*s)) {
    for (int v = 0; v < kVoices; ++v) {
      if (Mixer().Status(s->voices[v].mixerVoice) == 0) {
        chosen = v;
        break;
      }
    }
  }
  VoiceRecord& rec = s->voices[chosen];
  // Shifts 0 to 10000 down to -10000 to 0: 7500 gives -2500.
  Mixer().SetVolume(rec.mixerVoice, std::clamp(volume, 0, 10000) - 10000);
  Mixer().SetPan(rec.mixerVoice, pan);
  Mixer().SetPosition(rec.mixerVoice, 0);
  // Only the value 1 loops; any other plays once.
  Mixer().Play(rec.mixerVoice, loop == 1);
  rec.state = 1;
  rec.looping = loop == 1;
}

void CDirectSound::Stop(int index) {
  Slot* s = SlotFor(index);
  if (!s) return;
  for (int v = 0; v < VoiceCount(*s); ++v) Mixer().Stop(s->voices[v].mixerVoice);
}

void CDirectSound::Pause(int index) {
  Slot* s = SlotFor(index);
  if (!s) return;
  for (int v = 0; v < VoiceCount(*s); ++v) {
    VoiceRecord& rec = s->voices[v];
    if (Mixer().Status(rec.mixerVoice) != 0) {
      Mixer().Stop(rec.mixerVoice);
      rec.state = 2;
    } else {
      rec.state = 0;
    }
  }
}

void CDirectSound::Resume(int index) {
  Slot* s = SlotFor(index);
  if (!s) return;
  for (int v = 0; v < VoiceCount(*s); ++v) {
    VoiceRecord& rec = s->voices[v];
    // Restarts just the voices that Pause stopped, with the looping that Play recorded.
    if (rec.state != 2) continue;
    Mixer().Play(rec.mixerVoice, rec.looping);
    rec.state = 1;
  }
}

void CDirectSound::SetFrequency(int index, int hertz) {
  Slot* s = SlotFor(index);
  if (!s) return;
  // Limited while still signed, so a negative rate becomes 100 instead of a huge unsigned number.
  auto hz = static_cast<std::uint32_t>(std::clamp(hertz, 100, 100000));
  for (int v = 0; v < VoiceCount(*s); ++v) Mixer().SetFrequency(s->voices[v].mixerVoice, hz);
}

void CDirectSound::SetPan(int index, int pan) {
  Slot* s = SlotFor(index);
  if (!s) return;
  for (int v = 0; v < VoiceCount(*s); ++v) Mixer().SetPan(s->voices[v].mixerVoice, std::clamp(pan, -10000, 10000));
}

void CDirectSound::SetVolume(int index, int volume) {
  Slot* s = SlotFor(index);
  if (!s) return;
  int db = std::clamp(volume, 0, 10000) - 10000;
  for (int v = 0; v < VoiceCount(*s); ++v) Mixer().SetVolume(s->voices[v].mixerVoice, db);
}

// Lasts for each voice until its next Play, which sets the volume from its own argument.
void CDirectSound::SetVolumeAll(int volume) {
  for (int i = 0; i < kIndices; ++i)
    if (indexTable_[i] >= 0) SetVolume(i, volume);
}

// Asks the mixer, since a sound that runs out leaves its recorded state at 1.
bool CDirectSound::IsPlaying(int index) {
  Slot* s = SlotFor(index);
  if (!s) return false;
  for (int v = 0; v < VoiceCount(*s); ++v)
    if (Mixer().Status(s->voices[v].mixerVoice) != 0) return true;
  return false;
}
