/*
 * Moves the game's settings between one record in memory and fixed-size binary files: config.kv
 * for the running game and option files named by path. A read goes into a separate record, is
 * checked and clamped, and replaces the live one only when it succeeds. The message flags also
 * live outside the record, in the message types: they are pushed there after a read and pulled
 * back before a write. Both loaders therefore have to apply the flags before they save.
 */
#include "core/game_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/file.h"
#include "core/message_settings.h"
#include "platform/paths.h"
#include "platform/process.h"

CGameSettings* g_GameSettings = nullptr;

namespace {

constexpr std::size_t kHeaderSize = 12;

// Written byte by byte so that the file is little-endian on any machine; 261 (0x105) becomes 05 01
// 00 00.
void Put32(std::uint8_t* at, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t Get32(const std::uint8_t* at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

// The 13 option ints in file order, from offset 192.
template <typename Record>
auto Options(Record& r) {
  // Encode and Decode both walk this array, so its order is the file layout: entry i lies at 192 +
  // 4 * i, and hintPage, entry 12, at 240. A const record gives const pointers, which lets Encode
  // share it.
  return std::array{&r.aiAggressiveness, &r.difficulty,    &r.gameSpeed,      &r.fogOfWar,
                    &r.randomOption,     &r.monarchOption, &r.missionsOption, &r.baseVpOption,
                    &r.reserved,         &r.musicLevel,    &r.autoSave,       &r.showHints,
                    &r.hintPage};
}

template <std::size_t N>
void CopyText(std::array<char, N>& field, std::string_view text) {
  // Clearing the whole field first keeps the tail of a longer old text out of the saved file; at
  // most N - 1 bytes are then copied, so a terminator remains.
  field.fill('\0');
  std::size_t length = std::min(text.size(), N - 1);
  std::memcpy(field.data(), text.data(), length);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CGameSettingsRecord

CGameSettingsRecord::Image CGameSettingsRecord::Encode() const {
  Image image{};
  Put32(&image[0], formatNumber);
  Put32(&image[4], recordSize);
  Put32(&image[8], messageTypeCount);
  std::memcpy(&image[settings_offset::kMessageShown], messageShown.data(), kMessageTypeCount);
  std::memcpy(&image[settings_offset::kMessageBox], messageBox.data(), kMessageTypeCount);
  std::memcpy(&image[settings_offset::kPlayerName], playerName.data(), playerName.size());
  std::memcpy(&image[settings_offset::kHostAddress], hostAddress.data(), hostAddress.size());
  std::memcpy(&image[settings_offset::kPadding], padding.data(), padding.size());
  std::size_t at = settings_offset::kOptions;
  for (const std::int32_t* field : Options(*this)) {
    Put32(&image[at], *field);
    at += 4;
  }
  return image;
}

void CGameSettingsRecord::Decode(const Image& image) {
  formatNumber = Get32(&image[0]);
  recordSize = Get32(&image[4]);
  messageTypeCount = Get32(&image[8]);
  std::memcpy(messageShown.data(), &image[settings_offset::kMessageShown], kMessageTypeCount);
  std::memcpy(messageBox.data(), &image[settings_offset::kMessageBox], kMessageTypeCount);
  std::memcpy(playerName.data(), &image[settings_offset::kPlayerName], playerName.size());
  std::memcpy(hostAddress.data(), &image[settings_offset::kHostAddress], hostAddress.size());
  std::memcpy(padding.data(), &image[settings_offset::kPadding], padding.size());
  std::size_t at = settings_offset::kOptions;
  for (std::int32_t* field : Options(*this)) {
    *field = Get32(&image[at]);
    at += 4;
  }
}

bool CGameSettingsRecord::HasHeader(const std::uint8_t* image) {
  // Looks at the first 12 bytes alone, so ReadRecord can call it before the rest is read.
  return Get32(image) == kFormatNumber && Get32(image + 4) == static_cast<std::int32_t>(kSize) &&
         Get32(image + 8) == kMessageTypeCount;
}

// ---------------------------------------------------------------------------------------
// CGameSettings

void CGameSettings::Sanitize(CGameSettingsRecord& r) {
  auto clamp = [](std::int32_t& value, std::int32_t high) { value = std::clamp(value, 0, high); };
  clamp(r.gameSpeed, 7);
  clamp(r.aiAggressiveness, 4);
  clamp(r.difficulty, 4);
  clamp(r.autoSave, 4);
  for (std::int32_t* onOff : {&r.fogOfWar, &r.randomOption, &r.monarchOption, &r.missionsOption,
                              &r.baseVpOption, &r.musicLevel, &r.showHints})
    clamp(*onOff, 1);
  // Decode copies the text bytes as they are in the file, so a field filled to its last byte would
  // have no end.
  r.playerName.back() = '\0';
  r.hostAddress.back() = '\0';
}

bool CGameSettings::ReadRecord(std::string_view path, CGameSettingsRecord& out) {
  // Tried before CFile opens the path, so a missing file just returns false.
  if (std::FILE* probe = platform::OpenDataFile(path, "rb")) {
    std::fclose(probe);
  } else {
    return false;
  }
  CGameSettingsRecord::Image image{};
  CFile file(path, "rb");
  if (!file.Read(image.data(), kHeaderSize)) return false;
  if (!CGameSettingsRecord::HasHeader(image.data())) return false;
  // The header is read again with the rest, since Decode wants the image from offset 0.
  if (!file.SeekSet(0) || !file.Read(image.data(), image.size())) return false;
  out.Decode(image);
  Sanitize(out);
  return true;
}

void CGameSettings::SetDefaults() {
  record = CGameSettingsRecord{};
  SetPlayerName(platform::ComputerName());
}

void CGameSettings::Load() {
  CGameSettingsRecord loaded;
  if (!ReadRecord(kFileName, loaded)) {
    Reset();
    return;
  }
  record = loaded;
  // Must precede Save, which copies the message types' flags over those in the record and would
  // lose the ones just read.
  LoadMessageSettings(record);
  Save();
}

void CGameSettings::Reset() {
  SetDefaults();
  StoreMessageSettings(record);
  Save();
}

bool CGameSettings::Save() { return SaveAs(kFileName); }

bool CGameSettings::SaveAs(std::string_view path) {
  StoreMessageSettings(record);
  CGameSettingsRecord::Image image = record.Encode();
  return ReplaceDataFile(path, image.data(), image.size());
}

void CGameSettings::LoadFrom(std::string_view path) {
  CGameSettingsRecord loaded;
  if (!ReadRecord(path, loaded)) return;
  record = loaded;
  LoadMessageSettings(record);
  Save();
}

void CGameSettings::SetPlayerName(std::string_view text) { CopyText(record.playerName, text); }

void CGameSettings::SetHostAddress(std::string_view text) { CopyText(record.hostAddress, text); }
