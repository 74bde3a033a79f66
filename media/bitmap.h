// A bitmap in memory and its BMP reader: 8-bit and 16-bit files as stored, 24-bit files
// converted to the screen's 16-bit format, 8-bit run-length coded files decoded.
#pragma once
#include <cstdint>
#include <memory>

class CFile;

// The fields of a BMP file's headers that the reader uses.
struct CBmpHeader {
  std::uint32_t fileSize = 0;
  std::uint32_t pixelOffset = 0;
  std::uint32_t infoSize = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // as stored: negative for top-down files
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::uint32_t coloursUsed = 0;

  int Rows() const { return height < 0 ? -height : height; }
  bool TopDown() const { return height < 0; }
};

class CBitmap {
 public:
  // The largest width or height a file may give, and the largest pixel buffer.
  static constexpr int kMaxSide = 16384;
  static constexpr std::int64_t kMaxBytes = 64 * 1024 * 1024;

  CBitmap() = default;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;
  virtual ~CBitmap();

  // Reads a BMP file into a new buffer. False (with an empty bitmap) when the file is
  // missing (reported by CFile) or malformed (no message).
  bool Load(const char* fileName);
  // Reads and checks the headers, then returns to the start of the file.
  bool ReadHeader(CFile& file, CBmpHeader& header);
  // Reads the headers again and the pixel rows into destination, whose rows are
  // destinationPitch bytes apart (-1: this bitmap's pitch). The destination must hold
  // the image's rows of at least its pixel bytes each.
  bool ReadPixels(CFile& file, std::uint8_t* destination, int destinationPitch);
  void FreePixels();

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BytesPerPixel() const { return bytesPerPixel_; }
  int BitsPerPixel() const { return bitsPerPixel_; }
  int Colours() const { return colours_; }
  int Pitch() const { return pitch_; }
  int FileRowSize() const { return fileRowSize_; }
  std::uint8_t* Pixels() { return pixels_; }
  const std::uint8_t* Pixels() const { return pixels_; }
  std::uint8_t* Row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
  const std::uint8_t* Row(int y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
  // Different for every pixel buffer the program allocates (0 before the first), so that
  // a buffer made where a freed one lay is not taken for it.
  std::uint64_t BufferSerial() const { return bufferSerial_; }

 protected:
  // A zeroed buffer of pitch x height bytes (plus alignment) for the current sizes.
  bool AllocatePixels();
  // Clears sizes and pixels: the empty bitmap that draws nothing.
  void MakeEmpty();
  // The sizes and a copy of the pixels of the source; false (empty) when it has none.
  bool CopyPixelsOf(const CBitmap& source);
  // Bytes of one row's pixels at the current sizes.
  int RowPixelBytes() const;

  int width_ = 0;
  int height_ = 0;
  int bytesPerPixel_ = 0;
  int bitsPerPixel_ = 0;
  int colours_ = 0;
  int pitch_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint8_t* pixels_ = nullptr;
  std::uint64_t bufferSerial_ = 0;
  int fileRowSize_ = 0;
};
