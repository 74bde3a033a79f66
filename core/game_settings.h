// The settings record: every setting that outlives a run, kept byte for byte in config.kv
// (and in the option files that scenarios and saved games name).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int kMessageTypeCount = 41;

// The record's fields; Encode and Decode give the 244-byte little-endian file image.
struct CGameSettingsRecord {
  static constexpr std::size_t kSize = 244;
  static constexpr std::int32_t kFormatNumber = 261;

  std::int32_t formatNumber = kFormatNumber;                   // 0
  std::int32_t recordSize = static_cast<std::int32_t>(kSize);  // 4
  std::int32_t messageTypeCount = kMessageTypeCount;           // 8
  std::array<std::uint8_t, kMessageTypeCount> messageShown{};  // 12
  std::array<std::uint8_t, kMessageTypeCount> messageBox{};    // 53
  std::array<char, 64> playerName{};                           // 94
  std::array<char, 32> hostAddress{};                          // 158
  std::array<std::uint8_t, 2> padding{};                       // 190
  std::int32_t aiAggressiveness = 1;                           // 192, 0 to 4
  std::int32_t difficulty = 2;                                 // 196, 0 to 4
  std::int32_t gameSpeed = 1;                                  // 200, 0 to 7
  std::int32_t fogOfWar = 1;                                   // 204
  std::int32_t randomOption = 1;                               // 208
  std::int32_t monarchOption = 1;                              // 212
  std::int32_t missionsOption = 1;                             // 216
  std::int32_t baseVpOption = 1;                               // 220
  std::int32_t reserved = 255;                                 // 224
  std::int32_t musicLevel = 1;                                 // 228, 0 turns music off
  std::int32_t autoSave = 0;                                   // 232, 0 to 4
  std::int32_t showHints = 1;                                  // 236
  std::int32_t hintPage = 1;                                   // 240

  using Image = std::array<std::uint8_t, kSize>;
  Image Encode() const;
  // Every field from a file image, as stored (no checks).
  void Decode(const Image& image);
  // True when the image starts with this format's header (261, 244, 41).
  static bool HasHeader(const std::uint8_t* image);
};

// The offset in the file image of each block of fields.
namespace settings_offset {
constexpr std::size_t kMessageShown = 12;
constexpr std::size_t kMessageBox = 53;
constexpr std::size_t kPlayerName = 94;
constexpr std::size_t kHostAddress = 158;
constexpr std::size_t kPadding = 190;
constexpr std::size_t kOptions = 192;  // 13 ints: aggressiveness to hint page
}  // namespace settings_offset

class CGameSettings {
 public:
  static constexpr const char* kFileName = "config.kv";

  // The header is set; the other fields hold the defaults until Load.
  CGameSettings() = default;

  // Reads config.kv; a missing, short or foreign file is replaced by the defaults, which
  // are written at once. A good record is written back.
  void Load();
  // The defaults (message flags from the message type table), then Save.
  void Reset();
  // Message flags into the record, then the record to config.kv. True when written.
  bool Save();
  // The same to the named file.
  bool SaveAs(std::string_view path);
  // Reads a named option file; a missing, short or foreign one changes nothing. A good
  // record is applied to the message types and written to config.kv.
  void LoadFrom(std::string_view path);
  // Cut to 63 and 31 characters; neither saves.
  void SetPlayerName(std::string_view text);
  void SetHostAddress(std::string_view text);

  // Keeps a record's option values within their ranges and its texts terminated.
  static void Sanitize(CGameSettingsRecord& record);

  CGameSettingsRecord record;

 private:
  void SetDefaults();
  // Reads a whole record of this format from the file; false when it is missing, short or
  // foreign. A missing file gives no box.
  static bool ReadRecord(std::string_view path, CGameSettingsRecord& out);
};

// Made and loaded at start-up, saved and deleted at shutdown.
extern CGameSettings* g_GameSettings;
