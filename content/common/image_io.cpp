/*
 * Turns pixel arrays into BMP and PNG files. Each writer builds the complete file in a byte
 * vector, and WriteFileBytes then puts it on disk, so the file is opened only after encoding. The
 * BMP writers share BmpHeaders and store rows bottom up; the PNG writers prepare filtered rows,
 * wrap them in a zlib stream and share WriteRgbPng for the chunks. WritePng stores the rows
 * uncompressed, while WritePngCompressed sends them through Deflate, which emits its codes through
 * BitWriter. Pixel vectors must hold at least width * height entries.
 */
#include "content/common/image_io.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

namespace content {
namespace {

// BMP fields and stored-block lengths are little-endian, so the low byte goes first; PNG fields
// and the zlib checksum need PutBe32 instead.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back((v >> 24) & 0xFF);
  out.push_back((v >> 16) & 0xFF);
  out.push_back((v >> 8) & 0xFF);
  out.push_back(v & 0xFF);
}

// Writes the 14-byte file header and the 40-byte info header. Pixel data follows the palette of 4
// bytes per entry: 256 colours give offset 54 + 1024 = 1078, none gives 54.
void BmpHeaders(std::vector<std::uint8_t>& out, int width, int height, int bits, int paletteSize,
                std::uint32_t imageSize) {
  std::uint32_t offset = 54 + paletteSize * 4;
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageSize);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  // A positive height means bottom-up rows, which is why both BMP writers loop from the last row
  // to the first.
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);
  Put32(out, imageSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, paletteSize);
  Put32(out, 0);
}

// The CRC-32 that PNG chunks need, a byte at a time through a table built on first call. The
// inversion at both ends lets a previous result be passed as crc to continue over more data.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
  static std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The length counts the body alone, but the CRC covers the type and the body, so the two are
// joined before it is computed. type must have at least four characters.
void PngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
  PutBe32(out, static_cast<std::uint32_t>(body.size()));
  std::vector<std::uint8_t> tb(type, type + 4);
  tb.insert(tb.end(), body.begin(), body.end());
  out.insert(out.end(), tb.begin(), tb.end());
  PutBe32(out, Crc32(tb.data(), tb.size()));
}

}  // namespace

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::path p(path);
  // A failure here is not checked because the open below then fails and reports it.
  if (p.has_parent_path()) MakeDirs(p.parent_path().string());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the condition so that the file is closed even after a short write;
  // buffered data may also fail only at this point.
  return std::fclose(f) == 0 && ok;
}

namespace {

// The signature, the header of an 8-bit RGB image, the compressed rows and the end.
bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& idat) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  PutBe32(ihdr, static_cast<std::uint32_t>(width));
  PutBe32(ihdr, static_cast<std::uint32_t>(height));
  // 8 bits per channel, colour type 2 (RGB), then the standard compression and filter methods and
  // no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  PngChunk(out, "IHDR", ihdr);
  PngChunk(out, "IDAT", idat);
  PngChunk(out, "IEND", {});
  return WriteFileBytes(path, out);
}

}  // namespace

bool WriteFileText(const std::string& path, const std::string& text) {
  return WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool MakeDirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The error code decides, not the return value, which is false when the folder already exists.
  return !ec;
}

bool WriteBmp8(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
               const std::vector<Rgb>& palette) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives a stride of 8, so three zeros
  // follow each row.
  int stride = (width + 3) & ~3;
  std::vector<std::uint8_t> out;
  out.reserve(54 + 1024 + static_cast<std::size_t>(stride) * height);
  BmpHeaders(out, width, height, 8, 256, static_cast<std::uint32_t>(stride) * height);
  for (int i = 0; i < 256; ++i) {
    // The header promises 256 entries, so a shorter palette is filled up with black and entries
    // past 256 are ignored.
    Rgb c = i < static_cast<int>(palette.size()) ? palette[i] : Rgb{};
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    out.insert(out.end(), row, row + width);
    for (int p = width; p < stride; ++p) out.push_back(0);
  }
  return WriteFileBytes(path, out);
}

bool WriteBmp24(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
  // Three bytes per pixel before rounding: a width of 5 gives 15 bytes, padded to 16.
  int stride = (width * 3 + 3) & ~3;
  std::vector<std::uint8_t> out;
  out.reserve(54 + static_cast<std::size_t>(stride) * height);
  BmpHeaders(out, width, height, 24, 0, static_cast<std::uint32_t>(stride) * height);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Rgb& c = pixels[static_cast<std::size_t>(y) * width + x];
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (int p = width * 3; p < stride; ++p) out.push_back(0);
  }
  return WriteFileBytes(path, out);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    // Each PNG row starts with its filter type; 0 leaves the bytes as they are.
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      const Rgb& c = pixels[static_cast<std::size_t>(y) * width + x];
      raw.push_back(c.r);
      raw.push_back(c.g);
      raw.push_back(c.b);
    }
  }
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::size_t pos = 0;
  // A stored block has a 16-bit length, so the data is cut at 65535 bytes: 90300 bytes become
  // blocks of 65535 and 24765. The loop runs at least once, so empty data still gets its final
  // block.
  do {
    std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    Put16(z, static_cast<std::uint32_t>(n));
    // The format requires the length's complement as a check on it.
    Put16(z, static_cast<std::uint32_t>(~n & 0xFFFF));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  } while (pos < raw.size());
  // Adler-32 over the uncompressed bytes, which ends a zlib stream in big-endian order.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(z, (b << 16) | a);

  return WriteRgbPng(path, width, height, z);
}

}  // namespace content

namespace content {
namespace {

// Packs bits into bytes from the lowest bit up, as deflate requires. fill_ stays between 0 and 7
// between calls, and the vector is borrowed, so it must outlive the writer.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Bits(std::uint32_t value, int count) {  // least significant bit first
    for (int i = 0; i < count; ++i) {
      acc_ |= ((value >> i) & 1u) << fill_;
      if (++fill_ == 8) Flush();
    }
  }
  void Code(std::uint32_t code, int length) {  // Huffman codes go most significant bit first
    for (int i = length - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
  }
  // Pads the last partial byte with zero bits; without this call up to seven bits would be lost.
  void Finish() {
    if (fill_ > 0) Flush();
  }

 private:
  void Flush() {
    out_.push_back(static_cast<std::uint8_t>(acc_));
    acc_ = 0;
    fill_ = 0;
  }
  std::vector<std::uint8_t>& out_;
  std::uint32_t acc_ = 0;
  int fill_ = 0;
};

// The fixed Huffman table of deflate: the symbol's range sets the code's start and length. Symbol
// 65 becomes 0x71 in 8 bits, and 256, the end of the block, seven zero bits.
void FixedLiteral(BitWriter& w, int symbol) {
  if (symbol < 144) {
    w.Code(0x30 + symbol, 8);
  } else if (symbol < 256) {
    w.Code(0x190 + symbol - 144, 9);
  } else if (symbol < 280) {
    w.Code(symbol - 256, 7);
  } else {
    w.Code(0xC0 + symbol - 280, 8);
  }
}

// Sends the symbol of the largest base not above length, then the remainder in extra bits. Length
// 20 finds base 19 at index 12: symbol 269, then 1 in two bits. Lengths must be 3 to 258.
void FixedLength(BitWriter& w, int length) {
  static const int kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  int i = 28;
  while (kBase[i] > length) --i;
  FixedLiteral(w, 257 + i);
  w.Bits(static_cast<std::uint32_t>(length - kBase[i]), kExtra[i]);
}

// Same scheme with plain 5-bit codes: distance 100 gives code 13 (base 97) and 3 in five bits.
// Distances run from 1 to 32768.
void FixedDistance(BitWriter& w, int distance) {
  static const int kBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const int kExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  int i = 29;
  while (kBase[i] > distance) --i;
  w.Code(static_cast<std::uint32_t>(i), 5);
  w.Bits(static_cast<std::uint32_t>(distance - kBase[i]), kExtra[i]);
}

// zlib stream of one fixed-code deflate block with greedy hash-chain matches.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& in) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  BitWriter w(out);
  w.Bits(1, 1);  // final block
  w.Bits(1, 2);  // fixed codes
  constexpr int kWindow = 32768, kHashSize = 1 << 15, kMaxChain = 24;
  // head holds the latest position for each hash and prev the one before it, with -1 ending a
  // chain.
  std::vector<int> head(kHashSize, -1), prev(in.size(), -1);
  auto hash = [&](std::size_t i) {
    // Different triples can share a hash; that costs only time, as the bytes are compared before a
    // match is used.
    return ((in[i] << 10) ^ (in[i + 1] << 5) ^ in[i + 2]) & (kHashSize - 1);
  };
  std::size_t i = 0;
  while (i < in.size()) {
    int bestLen = 0, bestDist = 0;
    if (i + 2 < in.size()) {
      int h = hash(i);
      int cand = head[h];
      for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain, cand = prev[cand]) {
        int dist = static_cast<int>(i) - cand;
        // Chains run from newest to oldest, so all later candidates would be even farther away.
        if (dist > kWindow) break;
        int len = 0;
        // 258 is deflate's longest match. A match may run into the bytes it produces: seven equal
        // bytes become one literal and a match of length 6 at distance 1.
        int limit = static_cast<int>(std::min<std::size_t>(258, in.size() - i));
        while (len < limit && in[cand + len] == in[i + len]) ++len;
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
          if (len == limit) break;
        }
      }
    }
    std::size_t step = bestLen >= 3 ? static_cast<std::size_t>(bestLen) : 1;
    if (bestLen >= 3) {
      FixedLength(w, bestLen);
      FixedDistance(w, bestDist);
    } else {
      FixedLiteral(w, in[i]);
    }
    // Positions inside a match are entered too, so later matches can start there.
    for (std::size_t k = 0; k < step; ++k, ++i) {
      if (i + 2 < in.size()) {
        int h = hash(i);
        prev[i] = head[h];
        head[h] = static_cast<int>(i);
      }
    }
  }
  FixedLiteral(w, 256);
  // The last bits must be out before the checksum, which starts on a byte boundary.
  w.Finish();
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : in) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(out, (b << 16) | a);
  return out;
}

}  // namespace

bool WritePngCompressed(const std::string& path, int width, int height,
                        const std::vector<Rgb>& pixels) {
  // Each row uses the "up" filter (difference to the row above), which flattens gradients.
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    // The first row has no row above it, so it goes unfiltered.
    raw.push_back(y == 0 ? 0 : 2);
    for (int x = 0; x < width; ++x) {
      const Rgb& c = pixels[static_cast<std::size_t>(y) * width + x];
      if (y == 0) {
        raw.insert(raw.end(), {c.r, c.g, c.b});
      } else {
        const Rgb& u = pixels[static_cast<std::size_t>(y - 1) * width + x];
        // Differences wrap modulo 256, and the decoder's addition wraps back: 10 below 12 is
        // stored as 254.
        raw.insert(raw.end(),
                   {static_cast<std::uint8_t>(c.r - u.r), static_cast<std::uint8_t>(c.g - u.g),
                    static_cast<std::uint8_t>(c.b - u.b)});
      }
    }
  }
  return WriteRgbPng(path, width, height, Deflate(raw));
}

}  // namespace content
