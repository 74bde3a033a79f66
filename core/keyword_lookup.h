// The keywords as a flat open-addressed table, for the tokenizer's lookup of every word it
// reads. The lookup is inline: a word's first eight bytes, folded from A to Z to a to z in
// one operation on a 64-bit word, give the slot and are compared whole; longer words
// compare their other bytes eight at a time. Filled by RegisterKeywords; empty before.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class KeywordLookup {
 public:
  static constexpr std::size_t kMaxWord = 31;

  // Enters a word (1 to kMaxWord bytes) with its id; a word already entered (in any case)
  // keeps its first id.
  void Add(const char* word, int id);
  void Clear();

  // The id of the first length bytes of the text, compared without regard to the case of A
  // to Z; -1 when they are no keyword. kMaxWord + 1 bytes from the text's start must be
  // readable (the text of a token).
  int Find(const char* text, std::size_t length) const {
    if (length - 1 >= kMaxWord) return -1;
    const auto* word = reinterpret_cast<const unsigned char*>(text);
    const std::uint64_t head = FoldChunk(LoadChunk(word)) & KeepBytes(length);
    for (std::size_t at = Slot(head, length);; at = (at + 1) & kMask) {
      const std::uint16_t slot = slots_[at];
      if (slot == 0) return -1;
      const Entry& entry = entries_[slot - 1];
      if (entry.length == length && entry.chunks[0] == head &&
          (length <= 8 || TailMatches(entry, word, length))) {
        return entry.id;
      }
    }
  }

 private:
  static constexpr std::size_t kSlots = 2048;  // a power of two, four times the keywords
  static constexpr std::size_t kMask = kSlots - 1;
  static constexpr std::size_t kChunks = (kMaxWord + 1) / 8;

  struct Entry {
    // The folded word, zero after its length.
    std::uint64_t chunks[kChunks] = {};
    std::uint32_t length = 0;
    int id = -1;
  };

  // Eight bytes, the first in the lowest bits.
  static std::uint64_t LoadChunk(const unsigned char* p) {
    std::uint64_t chunk = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&chunk, p, 8);
    } else {
      for (int i = 7; i >= 0; --i) chunk = chunk << 8 | p[i];
    }
    return chunk;
  }

  // The bits of the first n bytes of a chunk (all of them from 8 on).
  static constexpr std::uint64_t KeepBytes(std::size_t n) {
    return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
  }

  // A to Z folded to a to z in each byte of a chunk.
  static constexpr std::uint64_t FoldChunk(std::uint64_t chunk) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const std::uint64_t low = chunk & kLow7;
    const std::uint64_t atLeastA = low + 0x3F3F3F3F3F3F3F3Full;  // high bit: byte >= 'A'
    const std::uint64_t pastZ = low + 0x2525252525252525ull;     // high bit: byte > 'Z'
    const std::uint64_t upper = atLeastA & ~pastZ & ~chunk & kHigh;
    return chunk | (upper >> 2);
  }

  static std::size_t Slot(std::uint64_t head, std::size_t length) {
    return static_cast<std::size_t>(((head + length) * 0x9E3779B97F4A7C15ull) >> 53) & kMask;
  }

  // Out of line: inlined, its masks would be made before every lookup's probe, not only
  // for the long words that reach it.
  [[gnu::noinline]] static bool TailMatches(const Entry& entry, const unsigned char* word,
                                            std::size_t length) {
    for (std::size_t i = 8; i < length; i += 8) {
      const std::uint64_t chunk = FoldChunk(LoadChunk(word + i)) & KeepBytes(length - i);
      if (chunk != entry.chunks[i / 8]) return false;
    }
    return true;
  }

  // Entry number plus 1; 0 empty.
  std::array<std::uint16_t, kSlots> slots_{};
  std::array<Entry, kSlots / 4> entries_{};
  std::size_t count_ = 0;
};

extern KeywordLookup g_KeywordLookup;
