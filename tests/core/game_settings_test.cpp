/*
 * Pins the layout of the 244-byte options file and checks what loading and saving do to it, to the
 * record in memory and to the message table. A test writes or edits an image in the data folder,
 * calls a load or save method and reads bytes back at fixed offsets. Load also rewrites config.kv,
 * so its result shows on disk. The message flags live in the global g_MessageTypeFlags as well as
 * in the record, and would carry over between tests if the fixture did not reset them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "core/file.h"
#include "core/game_settings.h"
#include "core/message_settings.h"
#include "platform/process.h"
#include "tests/core/data_folder_fixture.h"
#include "tests/support/test_support.h"

namespace {

std::int32_t IntAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  // The lowest byte comes first, whatever the byte order of the machine. The step through unsigned
  // char keeps a byte of 128 or more from being sign-extended over the others.
  for (int i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

void PutInt(std::string& bytes, std::size_t offset, std::int32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
}

std::string TextAt(const std::string& bytes, std::size_t offset) {
  // Stops at the first zero byte, so bytes after the terminator of a field are not compared.
  return std::string(bytes.c_str() + offset);
}

// Default box and shown flag of every message type, as the message type table lists them.
constexpr std::uint8_t kDefaultBox[kMessageTypeCount] = {1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1,
                                                         1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                                         1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1};
constexpr std::uint8_t kDefaultShown[kMessageTypeCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                           1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1,
                                                           1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1};

// The options that defaults give, by file offset.
constexpr std::pair<std::size_t, std::int32_t> kDefaultOptions[] = {
    {192, 1}, {196, 2},   {200, 1}, {204, 1}, {208, 1}, {212, 1}, {216, 1},
    {220, 1}, {224, 255}, {228, 1}, {232, 0}, {236, 1}, {240, 1}};

bool FailingRename(std::string_view, std::string_view) { return false; }

class SettingsTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // The table is global, so flags changed by an earlier test would otherwise end up in the next
    // saved file.
    for (auto& flags : g_MessageTypeFlags) {
      flags.box = flags.defaultBox;
      flags.shown = flags.defaultShown;
    }
  }
  void TearDown() override {
    // Puts the real rename back even when a failed ASSERT ends a test early.
    SetReplaceRenameFunction(nullptr);
    DataFolderTest::TearDown();
  }

  // A stored record made by this system with a few options changed.
  static std::string StoredRecord() {
    CGameSettings settings;
    settings.record.gameSpeed = 5;
    settings.SetPlayerName("Ragnhild");
    auto image = settings.record.Encode();
    return std::string(image.begin(), image.end());
  }

  static void ExpectDefaults(const std::string& file) {
    // The layout adds up: 12 header bytes, 41 shown flags up to 53, 41 box flags up to 94, 64
    // bytes of player name up to 158, 32 of host address up to 190, 2 of padding, then 13 integers
    // from 192 to 244. A wrong size ends the helper, as the later offsets could lie outside the
    // string.
    ASSERT_EQ(file.size(), 244u);
    EXPECT_EQ(IntAt(file, 0), 261);
    EXPECT_EQ(IntAt(file, 4), 244);
    EXPECT_EQ(IntAt(file, 8), 41);
    for (int type = 0; type < kMessageTypeCount; ++type) {
      EXPECT_EQ(file[12 + type], kDefaultShown[type]) << "shown " << type;
      EXPECT_EQ(file[53 + type], kDefaultBox[type]) << "box " << type;
    }
    // The default name depends on the machine, so it is worked out here. The field holds 63
    // characters and a terminator at 157.
    std::string name = platform::ComputerName().substr(0, 63);
    EXPECT_EQ(TextAt(file, 94), name.empty() ? "Player" : name);
    EXPECT_EQ(file[157], '\0');
    EXPECT_EQ(TextAt(file, 158), "");
    for (auto [offset, value] : kDefaultOptions) EXPECT_EQ(IntAt(file, offset), value) << offset;
  }
};

}  // namespace

TEST_F(SettingsTest, FirstRunWritesTheDefaults) {
  CGameSettings settings;
  settings.Load();
  ExpectDefaults(ReadFile("config.kv"));
  EXPECT_EQ(settings.record.gameSpeed, 1);
  EXPECT_EQ(settings.record.reserved, 255);
  EXPECT_TRUE(testing_support::Boxes().empty());  // a missing config.kv is no error
  EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_F(SettingsTest, AStoredRecordIsReadBackAndRewritten) {
  {
    CGameSettings settings;
    settings.Load();
    settings.record.gameSpeed = 3;
    settings.record.difficulty = 4;
    settings.record.hintPage = 12;
    settings.SetHostAddress("10.0.0.7");
    // Both values are the opposite of their defaults, so finding them after the next load proves
    // that they came from the file. Save takes the flags from this table.
    g_MessageTypeFlags[4].box = 1;     // a proposal opened at once
    g_MessageTypeFlags[39].shown = 0;  // promotions off
    EXPECT_TRUE(settings.Save());
  }
  std::string file = ReadFile("config.kv");
  EXPECT_EQ(IntAt(file, 200), 3);
  EXPECT_EQ(file[53 + 4], 1);
  EXPECT_EQ(file[12 + 39], 0);
  // The next start: the message table begins at its defaults again.
  g_MessageTypeFlags[4].box = 0;
  g_MessageTypeFlags[39].shown = 1;
  CGameSettings next;
  next.Load();
  EXPECT_EQ(next.record.gameSpeed, 3);
  EXPECT_EQ(next.record.difficulty, 4);
  EXPECT_EQ(next.record.hintPage, 12);
  EXPECT_STREQ(next.record.hostAddress.data(), "10.0.0.7");
  EXPECT_EQ(g_MessageTypeFlags[4].box, 1);
  EXPECT_EQ(g_MessageTypeFlags[39].shown, 0);
  // Loading rewrites the file, and with valid contents the bytes must not change from one start to
  // the next.
  EXPECT_EQ(ReadFile("config.kv"), file);
}

TEST_F(SettingsTest, PaddingBytesOfAStoredRecordAreKept) {
  std::string stored = StoredRecord();
  // Bytes 190 and 191 lie between the host address and the first integer and hold no option.
  stored[190] = '\x5A';
  stored[191] = '\xA5';
  WriteFile("config.kv", stored);
  CGameSettings settings;
  settings.Load();
  EXPECT_EQ(ReadFile("config.kv"), stored);
}

TEST_F(SettingsTest, ShortOrForeignFilesAreReplacedByTheDefaults) {
  std::string stored = StoredRecord();
  // A file is accepted with its full 244 bytes and three matching header numbers. The cut at 243
  // lacks one byte, the cut at 12 has a good header but no options, and the last three cases have
  // one wrong number.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"shorter than the header", stored.substr(0, 10)},
      {"header only", stored.substr(0, 12)},
      {"short record", stored.substr(0, 243)},
      {"older format number",
       [&] {
         auto b = stored;
         PutInt(b, 0, 260);
         return b;
       }()},
      {"other size",
       [&] {
         auto b = stored;
         PutInt(b, 4, 240);
         return b;
       }()},
      {"other message count",
       [&] {
         auto b = stored;
         PutInt(b, 8, 40);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    WriteFile("config.kv", c.bytes);
    CGameSettings settings;
    settings.record.gameSpeed = 6;  // no earlier value survives
    settings.Load();
    EXPECT_EQ(settings.record.gameSpeed, 1) << c.name;
    ExpectDefaults(ReadFile("config.kv"));
  }
}

TEST_F(SettingsTest, OutOfRangeValuesAreClampedAndTextsTerminated) {
  std::string bytes = StoredRecord();
  PutInt(bytes, 192, 9);     // aggressiveness
  PutInt(bytes, 196, -2);    // difficulty
  PutInt(bytes, 200, 8);     // game speed
  PutInt(bytes, 204, 5);     // fog of war
  PutInt(bytes, 216, -1);    // missions
  PutInt(bytes, 224, 1234);  // reserved: as read
  PutInt(bytes, 228, 100);   // music
  PutInt(bytes, 232, 7);     // auto-save
  PutInt(bytes, 236, 2);     // hints
  PutInt(bytes, 240, 777);   // hint page: as read
  // Fills both text fields to their last byte without a terminator. Loading must place one at 157
  // and at 189, which leaves 63 and 31 characters.
  for (int i = 94; i < 190; ++i) bytes[i] = 'N';
  WriteFile("config.kv", bytes);
  CGameSettings settings;
  settings.Load();
  const auto& r = settings.record;
  // A value outside its range moves to the nearest end: 9 becomes 4, -2 becomes 0, 8 becomes 7.
  // The reserved number and the hint page pass through unchanged. The corrected values are also
  // written back to the file.
  EXPECT_EQ(r.aiAggressiveness, 4);
  EXPECT_EQ(r.difficulty, 0);
  EXPECT_EQ(r.gameSpeed, 7);
  EXPECT_EQ(r.fogOfWar, 1);
  EXPECT_EQ(r.missionsOption, 0);
  EXPECT_EQ(r.reserved, 1234);
  EXPECT_EQ(r.musicLevel, 1);
  EXPECT_EQ(r.autoSave, 4);
  EXPECT_EQ(r.showHints, 1);
  EXPECT_EQ(r.hintPage, 777);
  EXPECT_EQ(std::strlen(r.playerName.data()), 63u);
  EXPECT_EQ(std::strlen(r.hostAddress.data()), 31u);
  std::string file = ReadFile("config.kv");
  EXPECT_EQ(IntAt(file, 200), 7);
  EXPECT_EQ(file[157], '\0');
  EXPECT_EQ(file[189], '\0');
}

TEST_F(SettingsTest, NamesAreCutToTheirFields) {
  CGameSettings settings;
  settings.SetPlayerName(std::string(100, 'p'));
  EXPECT_EQ(std::string(settings.record.playerName.data()), std::string(63, 'p'));
  settings.SetHostAddress(std::string(40, '1'));
  EXPECT_EQ(std::string(settings.record.hostAddress.data()), std::string(31, '1'));
  // A shorter text set after a longer one must end at its own length, without leftover letters.
  settings.SetPlayerName("Eirik");
  EXPECT_STREQ(settings.record.playerName.data(), "Eirik");
  EXPECT_FALSE(Exists("config.kv"));  // neither saves
}

TEST_F(SettingsTest, LoadFromAppliesAMatchingFileAndRewritesConfig) {
  CGameSettings settings;
  settings.Load();
  std::string option = StoredRecord();
  option[12 + 0] = 0;  // RANEVENT not shown
  WriteFile("scenarios/viking.cfg", option);
  settings.LoadFrom("scenarios\\viking.cfg");
  EXPECT_EQ(settings.record.gameSpeed, 5);
  EXPECT_STREQ(settings.record.playerName.data(), "Ragnhild");
  EXPECT_EQ(g_MessageTypeFlags[0].shown, 0);
  // Applying an option file also makes it the current configuration, here byte for byte.
  EXPECT_EQ(ReadFile("config.kv"), option);
}

TEST_F(SettingsTest, LoadFromLeavesTheRecordForBadFiles) {
  CGameSettings settings;
  settings.Load();
  settings.record.gameSpeed = 4;
  // The file still holds speed 1 while memory holds 4, so an unwanted save would show. Unlike
  // Load, LoadFrom does not fall back to the defaults when the file is unusable.
  std::string config = ReadFile("config.kv");
  std::string stored = StoredRecord();
  std::string foreign = stored;
  PutInt(foreign, 0, 1);
  WriteFile("foreign.cfg", foreign);
  WriteFile("short.cfg", stored.substr(0, 200));
  for (const char* path : {"missing.cfg", "foreign.cfg", "short.cfg"}) {
    settings.LoadFrom(path);
    EXPECT_EQ(settings.record.gameSpeed, 4) << path;
    EXPECT_EQ(ReadFile("config.kv"), config) << path;
  }
  EXPECT_TRUE(testing_support::Boxes().empty());
}

TEST_F(SettingsTest, SaveAsWritesTheOptionFile) {
  CGameSettings settings;
  settings.Load();
  settings.record.fogOfWar = 0;
  g_MessageTypeFlags[30].box = 0;
  EXPECT_TRUE(settings.SaveAs("game.cfg"));
  std::string file = ReadFile("game.cfg");
  ASSERT_EQ(file.size(), 244u);
  EXPECT_EQ(IntAt(file, 204), 0);
  EXPECT_EQ(file[53 + 30], 0);
}

TEST_F(SettingsTest, AnInterruptedWriteLeavesTheOldFile) {
  std::string stored = StoredRecord();
  WriteFile("config.kv", stored);
  CGameSettings settings;
  settings.Load();
  ASSERT_EQ(settings.record.gameSpeed, 5);
  settings.record.gameSpeed = 2;
  // With the rename failing, the old file must survive and the temporary must be gone. The record
  // keeps its new speed, so a second Save can write it.
  SetReplaceRenameFunction(&FailingRename);
  EXPECT_FALSE(settings.Save());
  EXPECT_EQ(ReadFile("config.kv"), stored);
  EXPECT_TRUE(TemporaryFiles().empty());
  EXPECT_EQ(settings.record.gameSpeed, 2);  // the record in memory stays
  SetReplaceRenameFunction(nullptr);
  EXPECT_TRUE(settings.Save());
  EXPECT_EQ(IntAt(ReadFile("config.kv"), 200), 2);
}

TEST_F(SettingsTest, MessageSettingsCopyBothWays) {
  CGameSettingsRecord record;
  // Type 8 has the defaults box 0 and shown 1. Filling the record with the reverse would reveal a
  // copy that also overwrote the defaults.
  record.messageShown.fill(0);
  record.messageBox.fill(1);
  LoadMessageSettings(record);
  for (const auto& flags : g_MessageTypeFlags) {
    EXPECT_EQ(flags.shown, 0);
    EXPECT_EQ(flags.box, 1);
  }
  g_MessageTypeFlags[7].shown = 1;
  g_MessageTypeFlags[7].box = 0;
  StoreMessageSettings(record);
  EXPECT_EQ(record.messageShown[7], 1);
  EXPECT_EQ(record.messageBox[7], 0);
  EXPECT_EQ(record.messageShown[8], 0);
  // The factory setting is untouched.
  EXPECT_EQ(g_MessageTypeFlags[8].defaultBox, 0);
  EXPECT_EQ(g_MessageTypeFlags[8].defaultShown, 1);
}
