// RIFF wave parsing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio.h"

struct WaveData {
  platform::SampleFormat format;
  const std::uint8_t* samples = nullptr;  // inside the parsed bytes
  std::size_t length = 0;
};

// Walks the chunks of a RIFF WAVE image. Chunk sizes are bounded by the bytes given; the
// first "fmt " chunk must be at least 14 bytes long; PCM of 8 or 16 bits, 1 or 2 channels.
// False with a reason on any fault.
bool ParseWave(const std::uint8_t* bytes, std::size_t size, WaveData& out, std::string& error);
// The same from the first bytes of a file of fileSize bytes: the format and the sample
// data's length, without the samples.
bool ParseWaveHeader(const std::uint8_t* head, std::size_t headSize, std::size_t fileSize,
                     platform::SampleFormat& format, std::size_t& dataLength, std::string& error);
