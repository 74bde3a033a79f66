/*
 * Reads BMP files into an aligned pixel buffer that the bitmap owns. Load checks the headers to
 * learn the sizes, allocates, then hands the open file to ReadPixels, which reads the headers
 * again and fills the rows through DecodeRle8 or row by row from one block. Rows end up top row
 * first in memory, whichever way the file stores them. AllocatePixels works from the size fields,
 * so they must be set before it is called. A failed Load or copy leaves the bitmap empty.
 */
#include "media/bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/file.h"
#include "media/graphics.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Little-endian: bytes 36 04 00 00 give 0x436 = 1078. Widening before the shift keeps a top byte
// of 0x80 or more out of the sign bit of int.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool SupportedBitCount(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24;
}

// Bytes per row in the file: rows are padded to 4 bytes.
int FileRowBytes(int bits, int width) {
  return static_cast<int>(((static_cast<std::int64_t>(bits) * width + 31) / 32) * 4);
}

// 24-bit files take 2 because they are converted to 16-bit. Depths below 8 count as 1, which makes
// the pitch larger than their packed rows need.
int MemoryBytesPerPixel(int fileBits) {
  if (fileBits == 24) return 2;
  return fileBits < 8 ? 1 : fileBits / 8;
}

// Rounds up to a multiple of 8: 5 pixels of 2 bytes give 10, so 16. With the aligned start from
// AllocatePixels, rows then begin on 8-byte boundaries.
int PitchFor(int bytesPerPixel, int width) { return (bytesPerPixel * width + 7) & ~7; }

// The RLE8 rules: runs, end of line, end of bitmap, delta, absolute runs padded to an even
// length. Rows are counted in file order; writes outside the image are dropped. False
// when the data ends before the end-of-bitmap code.
bool DecodeRle8(const std::uint8_t* data, std::size_t size, int width, int rows, bool topDown,
                std::uint8_t* destination, int pitch) {
  int x = 0, r = 0;
  auto put = [&](std::uint8_t v) {
    if (x >= 0 && x < width && r >= 0 && r < rows) {
      int y = topDown ? r : rows - 1 - r;
      destination[static_cast<std::ptrdiff_t>(y) * pitch + x] = v;
    }
    // x stops at width + 1, so the rest of an overlong run is dropped instead of flowing into the
    // next row.
    if (x <= width) ++x;
  };
  std::size_t p = 0;
  // Codes come in byte pairs: 03 07 00 00 00 01 writes three pixels of 7, ends the line, then ends
  // the bitmap. Pixels that no code reaches keep what the destination held.
  while (p + 2 <= size) {
    std::uint8_t count = data[p], value = data[p + 1];
    p += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        if (r <= rows) ++r;
        break;
      case 1:  // end of bitmap
        return true;
      case 2:  // delta: right and up the image (on in file order)
        if (p + 2 > size) return false;
        // Clamped just past the edge, so repeated deltas cannot overflow the position.
        x = std::min(x + data[p], width + 1);
        r = std::min(r + data[p + 1], rows + 1);
        p += 2;
        break;
      default: {  // absolute run
        std::size_t n = value;
        if (p + n > size) return false;
        for (std::size_t i = 0; i < n; ++i) put(data[p + i]);
        // A run of 3 takes 4 bytes, pad included.
        p += n + (n & 1);
        break;
      }
    }
  }
  return false;
}

}  // namespace

CBitmap::~CBitmap() = default;

void CBitmap::FreePixels() {
  buffer_.reset();
  pixels_ = nullptr;
}

void CBitmap::MakeEmpty() {
  FreePixels();
  width_ = height_ = pitch_ = 0;
  fileRowSize_ = 0;
}

int CBitmap::RowPixelBytes() const {
  // Depths below 8 stay packed: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
  if (bitsPerPixel_ < 8) return (bitsPerPixel_ * width_ + 7) / 8;
  return bytesPerPixel_ * width_;
}

bool CBitmap::AllocatePixels() {
  FreePixels();
  std::int64_t bytes = static_cast<std::int64_t>(pitch_) * height_;
  if (width_ <= 0 || height_ <= 0 || pitch_ <= 0 || bytes > kMaxBytes) return false;
  buffer_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(bytes) + 7);
  auto address = reinterpret_cast<std::uintptr_t>(buffer_.get());
  // Moves up to the next multiple of 8, using the 7 spare bytes: an address that is 3 modulo 8
  // moves by 5, an aligned one by 0. buffer_ keeps the original address for freeing.
  pixels_ = buffer_.get() + ((8 - (address & 7)) & 7);
  static std::atomic<std::uint64_t> made{0};
  // One counter serves all bitmaps, and CConvertedCopy compares the serial to notice a replaced
  // buffer.
  bufferSerial_ = ++made;
  return true;
}

bool CBitmap::CopyPixelsOf(const CBitmap& source) {
  // The old pixels go first, so the source must be a different bitmap.
  MakeEmpty();
  if (source.pixels_ == nullptr) return false;
  width_ = source.width_;
  height_ = source.height_;
  bytesPerPixel_ = source.bytesPerPixel_;
  bitsPerPixel_ = source.bitsPerPixel_;
  colours_ = source.colours_;
  pitch_ = source.pitch_;
  fileRowSize_ = source.fileRowSize_;
  if (!AllocatePixels()) {
    MakeEmpty();
    return false;
  }
  std::memcpy(pixels_, source.pixels_, static_cast<std::size_t>(pitch_) * height_);
  return true;
}

bool CBitmap::ReadHeader(CFile& file, CBmpHeader& header) {
  header = CBmpHeader{};
  std::uint8_t bytes[kFileHeaderSize + kInfoHeaderSize];
  if (file.Failed() || file.Size() < static_cast<int>(sizeof bytes)) return false;
  if (!file.SeekSet(0) || !file.Read(bytes, sizeof bytes)) return false;
  if (bytes[0] != 'B' || bytes[1] != 'M') return false;
  header.fileSize = U32(bytes + 2);
  header.pixelOffset = U32(bytes + 10);
  const std::uint8_t* info = bytes + kFileHeaderSize;
  header.infoSize = U32(info);
  header.width = static_cast<std::int32_t>(U32(info + 4));
  header.height = static_cast<std::int32_t>(U32(info + 8));
  header.planes = U16(info + 12);
  header.bitCount = U16(info + 14);
  header.compression = U32(info + 16);
  header.imageSize = U32(info + 20);
  header.coloursUsed = U32(info + 32);
  file.SeekSet(0);

  // The header is not trusted: sizes, depth, coding and the pixel offset must make sense.
  if (header.infoSize < kInfoHeaderSize ||
      header.infoSize > static_cast<std::uint32_t>(file.Size()))
    return false;
  if (header.width <= 0 || header.width > kMaxSide) return false;
  // The range test comes before Rows() is used, since negating the lowest 32-bit value would
  // overflow.
  if (header.height == 0 || header.height < -kMaxSide || header.height > kMaxSide) return false;
  if (!SupportedBitCount(header.bitCount)) return false;
  if (header.compression != kCompressionNone &&
      !(header.compression == kCompressionRle8 && header.bitCount == 8 && !header.TopDown()))
    return false;
  // Keeps the offset within the file, so the subtraction in ReadPixels cannot go below zero.
  if (header.pixelOffset < kFileHeaderSize + header.infoSize ||
      header.pixelOffset > static_cast<std::uint32_t>(file.Size()))
    return false;
  int bpp = MemoryBytesPerPixel(header.bitCount);
  // Both sides can be in range and the whole still too big: 16384 by 16384 at 8 bits is 256 MB
  // against a limit of 64.
  if (static_cast<std::int64_t>(PitchFor(bpp, header.width)) * header.Rows() > kMaxBytes)
    return false;
  if (header.imageSize == 0)
    header.imageSize = static_cast<std::uint32_t>(((header.width + 3) & ~3) * header.Rows());
  return true;
}

bool CBitmap::ReadPixels(CFile& file, std::uint8_t* destination, int destinationPitch) {
  CBmpHeader header;
  if (!destination || !ReadHeader(file, header)) return false;
  const int fileBits = header.bitCount;
  const bool convert = fileBits == 24;
  bytesPerPixel_ = MemoryBytesPerPixel(fileBits);
  bitsPerPixel_ = convert ? 16 : fileBits;
  width_ = header.width;
  height_ = header.Rows();
  fileRowSize_ = FileRowBytes(fileBits, width_);
  // Load has set pitch_ by now; a bitmap with no pitch yet takes the file's row size.
  if (destinationPitch == -1) {
    if (pitch_ == 0) pitch_ = fileRowSize_;
  } else {
    pitch_ = destinationPitch;
  }
  colours_ = static_cast<int>(header.coloursUsed);
  const int rowBytes = RowPixelBytes();
  if (pitch_ < rowBytes) return false;

  const std::size_t available = static_cast<std::size_t>(file.Size()) - header.pixelOffset;
  if (!file.SeekSet(static_cast<long>(header.pixelOffset))) return false;

  if (header.compression == kCompressionRle8) {
    std::vector<std::uint8_t> data(available);
    if (!data.empty() && !file.Read(data.data(), data.size())) return false;
    return DecodeRle8(data.data(), data.size(), width_, height_, header.TopDown(), destination,
                      pitch_);
  }

  const std::size_t blockSize = static_cast<std::size_t>(fileRowSize_) * height_;
  if (blockSize > available) return false;  // truncated
  std::vector<std::uint8_t> block(blockSize);
  if (!file.Read(block.data(), block.size())) return false;
  // The two row sizes are padded differently, so the smaller one bounds the copy: 5 pixels of 8
  // bits fill 8 bytes in the file, but a caller's pitch of 5 takes 5.
  const int copyBytes = std::min(fileRowSize_, pitch_);
  for (int r = 0; r < height_; ++r) {
    const std::uint8_t* src = block.data() + static_cast<std::size_t>(r) * fileRowSize_;
    // Bottom-up files store the last row first: with 600 rows, file row 0 goes to y = 599.
    int y = header.TopDown() ? r : height_ - 1 - r;
    std::uint8_t* dst = destination + static_cast<std::ptrdiff_t>(y) * pitch_;
    if (convert) {
      for (int x = 0; x < width_; ++x) {
        // The file stores blue, green, red, hence the reversed byte order.
        std::uint16_t c = CGraphics::MakeColour(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        dst[2 * x] = static_cast<std::uint8_t>(c & 0xFF);
        dst[2 * x + 1] = static_cast<std::uint8_t>(c >> 8);
      }
    } else {
      std::memcpy(dst, src, static_cast<std::size_t>(copyBytes));
    }
  }
  return true;
}

bool CBitmap::Load(const char* fileName) {
  MakeEmpty();
  CFile file(fileName ? fileName : "");
  if (file.Failed()) return false;
  CBmpHeader header;
  if (!ReadHeader(file, header)) return false;
  bytesPerPixel_ = MemoryBytesPerPixel(header.bitCount);
  bitsPerPixel_ = header.bitCount == 24 ? 16 : header.bitCount;
  width_ = header.width;
  height_ = header.Rows();
  pitch_ = PitchFor(bytesPerPixel_, width_);
  if (!AllocatePixels() || !ReadPixels(file, pixels_, -1)) {
    MakeEmpty();
    return false;
  }
  return true;
}
