// Entries of the fuzz targets over the core's file readers: the text database, the
// semicolon tables and the option record. Each writes its input to the data file the
// reader opens in the working folder (a scratch folder) and checks what the reader promises.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/file.h"
#include "core/game_settings.h"
#include "core/text_database.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

// The record's options stay in their ranges and its texts stay terminated.
inline void ExpectSaneSettings(const CGameSettingsRecord& r) {
  Expect(std::memchr(r.playerName.data(), 0, r.playerName.size()) != nullptr);
  Expect(std::memchr(r.hostAddress.data(), 0, r.hostAddress.size()) != nullptr);
  Expect(r.aiAggressiveness >= 0 && r.aiAggressiveness <= 4);
  Expect(r.difficulty >= 0 && r.difficulty <= 4);
  Expect(r.gameSpeed >= 0 && r.gameSpeed <= 7);
  Expect(r.autoSave >= 0 && r.autoSave <= 4);
}

// config\text.csv in the language column chosen by the size.
inline int RunTextDatabase(const std::uint8_t* data, std::size_t size) {
  WriteDataFile(CTextDatabase::kFileName, data, size);
  CTextDatabase texts;
  texts.Load(static_cast<int>(size % 3));
  unsigned sum = 0;
  for (const char* key : {"", "a", "TEXT", "OK", "CANCEL"}) {
    const char* text = texts.Get(key);
    Expect(text != nullptr);
    sum += static_cast<unsigned>(std::strlen(text));
  }
  g_readerSink = sum;
  return 0;
}

// A semicolon table read cell by cell with every cell reader in turn, to its end.
inline int RunCsvTable(const std::uint8_t* data, std::size_t size) {
  WriteDataFile("db\\fuzz.csv", data, size);
  CCsvFile table("db\\fuzz.csv");
  unsigned sum = 0;
  // Each read takes at least one byte, so the file ends within size + 1 reads.
  for (std::size_t i = 0; i <= size + 1; ++i) {
    bool more = false;
    switch (i % 5) {
      case 0: {
        char cell[16];
        more = table.ReadCell(cell, sizeof cell);
        Expect(std::memchr(cell, 0, sizeof cell) != nullptr);
        sum += static_cast<unsigned>(std::strlen(cell));
        break;
      }
      case 1: {
        int value = 0;
        more = table.ReadInt(value);
        sum += static_cast<unsigned>(value);
        break;
      }
      case 2: {
        double value = 0.0;
        more = table.ReadDouble(value);
        sum += value > 0.0 ? 1u : 0u;
        break;
      }
      case 3: {
        std::string cell;
        more = table.ReadCell(cell, 40);
        Expect(cell.size() <= 40);
        sum += static_cast<unsigned>(cell.size());
        break;
      }
      default:
        more = (i & 8) ? table.SkipLines(1) : table.SkipCells(2);
        break;
    }
    if (!more) break;
  }
  g_readerSink = sum;
  return 0;
}

// config.kv at start-up, then the same bytes as a saved game's option file.
inline int RunGameSettings(const std::uint8_t* data, std::size_t size) {
  WriteDataFile(CGameSettings::kFileName, data, size);
  CGameSettings settings;
  settings.Load();
  ExpectSaneSettings(settings.record);
  WriteDataFile("save\\fuzz.sav.cfg", data, size);
  settings.LoadFrom("save\\fuzz.sav.cfg");
  ExpectSaneSettings(settings.record);
  return 0;
}

}  // namespace fuzz
