/*
 * Finds the format and the sample data in a RIFF wave image without copying the samples. Both
 * entry points run the same chunk walk. ParseWave has the whole file, while ParseWaveHeader has
 * its first bytes and the full size, so there the data length may reach beyond the bytes held.
 */
#include "media/wave.h"

#include <algorithm>
#include <cstring>

namespace {
std::uint32_t Le32(const std::uint8_t* p) {
  // The top byte is widened to unsigned first, since 128 or more shifted by 24 does not fit a
  // signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

namespace {
// Walks the chunks of a file of fileSize bytes of which the first `size` are given.
bool Walk(const std::uint8_t* bytes, std::size_t size, std::size_t fileSize, WaveData& out,
          std::string& error) {
  out = WaveData{};
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  // The RIFF size leaves out the 8 bytes of its own id and size field.
  std::size_t end = std::min<std::size_t>(fileSize, static_cast<std::size_t>(Le32(bytes + 4)) + 8);
  const std::uint8_t* fmt = nullptr;
  std::size_t fmtSize = 0;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  std::size_t pos = 12;
  while (pos + 8 <= end && pos + 8 <= size) {
    const std::uint8_t* id = bytes + pos;
    std::size_t chunk = Le32(bytes + pos + 4);
    std::size_t body = pos + 8;
    std::size_t available = end - body;
    if (chunk > available) chunk = available;  // a cut file: only what is there
    if (!fmt && std::memcmp(id, "fmt ", 4) == 0) {
      // The format fields are read below, so they must lie within the bytes given; the data chunk
      // is only pointed at and measured.
      chunk = std::min(chunk, size > body ? size - body : 0);  // read bytes only
      fmt = bytes + body;
      fmtSize = chunk;
      if (fmtSize < 14) {
        error = "\"fmt \" chunk shorter than 14 bytes";
        return false;
      }
    } else if (!data && std::memcmp(id, "data", 4) == 0) {
      data = bytes + body;
      dataSize = chunk;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 6.
    pos = body + chunk + (chunk & 1);
  }
  if (!fmt || !data) {
    error = fmt ? "no \"data\" chunk" : "no \"fmt \" chunk";
    return false;
  }
  int formatTag = Le16(fmt);
  int channels = Le16(fmt + 2);
  std::uint32_t rate = Le32(fmt + 4);
  // A format chunk of 14 or 15 bytes has no room for the bit depth, so 8 is taken.
  int bits = fmtSize >= 16 ? Le16(fmt + 14) : 8;
  if (formatTag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 100 ||
      rate > 200000) {
    error = "unsupported wave format";
    return false;
  }
  out.format = platform::SampleFormat{channels, static_cast<int>(rate), bits};
  std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
  out.samples = data;
  // Cut to whole frames: 1003 bytes of 16-bit stereo become 1000.
  out.length = dataSize - dataSize % frameBytes;
  return true;
}
}  // namespace

bool ParseWave(const std::uint8_t* bytes, std::size_t size, WaveData& out, std::string& error) {
  return Walk(bytes, size, size, out, error);
}

bool ParseWaveHeader(const std::uint8_t* head, std::size_t headSize, std::size_t fileSize,
                     platform::SampleFormat& format, std::size_t& dataLength, std::string& error) {
  WaveData w;
  if (!Walk(head, headSize, std::max(fileSize, headSize), w, error)) return false;
  format = w.format;
  dataLength = w.length;
  return true;
}
