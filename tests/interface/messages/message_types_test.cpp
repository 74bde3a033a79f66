#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/game_clock.h"
#include "core/game_settings.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "interface/messages/message_types.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"

namespace {

struct Shown {
  std::string kind;  // "log", "box" or "event"
  int type;
  std::string text;
  int value;
};

// Records every display; the flags and the clock are restored after each test.
class MessageTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_TextDatabase.Load(0));
    savedFlags_ = g_MessageTypeFlags;
    MessageDisplays& displays = MessageDisplaysForUpdate();
    displays.logLine = [this](int type, const std::string& line, int value) {
      shown.push_back({"log", type, line, value});
    };
    displays.showBox = [this](const MessageBoxRequest& r) {
      shown.push_back({"box", r.type, r.text, r.value});
      boxes.push_back(r);
    };
    displays.openEventWindow = [this](int type, int, const std::string& header,
                                      const std::string& intro, const std::string& body,
                                      int value) {
      shown.push_back({"event", type, header + "|" + intro + "|" + body, value});
    };
    g_GameClock = new CGameClock(15);
    g_GameClock->SetDate(CDate(0, 0, 1300));
  }
  void TearDown() override {
    MessageDisplaysForUpdate() = {};
    g_MessageTypeFlags = savedFlags_;
    delete g_GameClock;
    g_GameClock = nullptr;
    g_PlayerCountry = nullptr;
  }
  static void Set(int type, int shown, int box) {
    g_MessageTypeFlags[type].shown = static_cast<std::uint8_t>(shown);
    g_MessageTypeFlags[type].box = static_cast<std::uint8_t>(box);
  }
  std::vector<Shown> shown;
  std::vector<MessageBoxRequest> boxes;
  std::array<MessageTypeFlags, kMessageTypeCount> savedFlags_{};
};

TEST_F(MessageTypes, TheTableAsItStands) {
  ASSERT_EQ(g_MessageTypes.size(), 41u);
  for (int i = 0; i < kMessageTypeCount; ++i) EXPECT_EQ(g_MessageTypes[i].index, i);
  EXPECT_STREQ(g_MessageTypes[11].key, "MOYMARREJECT");
  EXPECT_STREQ(g_MessageTypes[18].key, "MILLALLJOINREJECTOTHER");
  EXPECT_STREQ(g_MessageTypes[20].key, "MILLALLINVACCEPTOTHER");
  EXPECT_STREQ(g_MessageTypes[22].key, "MILLALLINVDECLINEOTHER");
  EXPECT_EQ(g_MessageTypes[0].mode, 3);
  EXPECT_EQ(g_MessageTypes[4].mode, 4);
  EXPECT_EQ(g_MessageTypes[31].mode, 1);
  EXPECT_STREQ(g_MessageTypes[39].category, "mon");
  // The factory rows: the types that open as log lines or are off.
  for (int i = 0; i < kMessageTypeCount; ++i) {
    const bool logged = i == 4 || i == 8 || i == 12 || (i >= 15 && i <= 25) || i == 32 ||
                        i == 33 || i == 35 || i == 36;
    const bool off = (i >= 18 && i <= 22) || i == 35 || i == 36;
    EXPECT_EQ(g_MessageTypes[i].defaultBox(), logged ? 0 : 1) << i;
    EXPECT_EQ(g_MessageTypes[i].defaultShown(), off ? 0 : 1) << i;
  }
  // One copy of the flags: the table reads what the settings record loads.
  CGameSettingsRecord record;
  record.messageShown.fill(1);
  record.messageBox.fill(0);
  record.messageBox[7] = 1;
  record.messageShown[9] = 0;
  LoadMessageSettings(record);
  EXPECT_EQ(g_MessageTypes[7].box(), 1);
  EXPECT_EQ(g_MessageTypes[3].box(), 0);
  EXPECT_EQ(g_MessageTypes[9].shown(), 0);
  CGameSettingsRecord back;
  StoreMessageSettings(back);
  EXPECT_EQ(back.messageShown, record.messageShown);
  EXPECT_EQ(back.messageBox, record.messageBox);
}

// shown x box x mode: what each post displays, in order.
TEST_F(MessageTypes, PostsDisplayByTheirSettings) {
  struct Case {
    int type, shown, box;
    std::vector<std::string> kinds;
  } cases[] = {
      {3, 0, 0, {}},              // not shown
      {3, 0, 1, {}},              // not shown, also boxed
      {3, 1, 0, {"log"}},         // a log line
      {3, 1, 1, {"log", "box"}},  // log line first, then the box
      {5, 1, 1, {"log", "box"}},  // mode 0
      {1, 1, 1, {"box"}},         // the history box alone
      {1, 1, 0, {"log"}},
      {4, 1, 1, {"log"}},         // a proposal: the pop-up, no message box
  };
  for (const Case& c : cases) {
    shown.clear();
    Set(c.type, c.shown, c.box);
    PostGameMessage(c.type, 2, "Detail", "Name");
    std::vector<std::string> kinds;
    for (const Shown& s : shown) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, c.kinds) << "type " << c.type << " shown " << c.shown << " box " << c.box;
    EXPECT_EQ(g_MessageTypes[c.type].box(), c.box);  // the post leaves the flag as it was
  }
  // Event types reach the event window through PostEventMessage whatever their settings.
  for (int type : {0, 2}) {
    shown.clear();
    Set(type, 0, 0);
    PostEventMessage(type, 2, "Head", "Intro", "Body", 7);
    ASSERT_EQ(shown.size(), 1u) << type;
    EXPECT_EQ(shown[0].kind, "event");
    EXPECT_EQ(shown[0].text, "Head|Intro|Body");
    EXPECT_EQ(shown[0].value, 7);
  }
}

TEST_F(MessageTypes, TextsAreFilledFromTheirKeys) {
  // The war declaration: a dated log line with the name, then the box with the location.
  Set(3, 1, 1);
  PostGameMessageAt(3, 4, "", "Valdemar", 78);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "January 1, 1300 : Valdemar has declared war on us");
  EXPECT_EQ(shown[0].value, 78);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].mode, 1);
  EXPECT_EQ(boxes[0].value, 78);
  EXPECT_EQ(boxes[0].category, "dip");
  EXPECT_EQ(boxes[0].button1, GetText("DECLWAR_BTN1"));
  EXPECT_EQ(boxes[0].button2, GetText("DECLWAR_BTN2"));
  // Header; section 1 (detail and name filled); section 2; an empty section 3 ends them.
  EXPECT_EQ(boxes[0].text,
            std::string("War is declared;Valdemar has declared war on us, my lord!;") +
                GetText("DECLWAR_2"));
  // Battle results: header empty, then the two names.
  shown.clear();
  Set(31, 1, 0);
  PostEventMessage(31, 1, "", "Erik", "Uppland", 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "January 1, 1300 : Our army beats Erik in Uppland");
  // A history texts' post remembers its own copies.
  Set(27, 1, 1);
  {
    std::string t1 = "first", t4 = "fourth";
    PostGameMessage5(27, 1, "d", t1, "b", "c", t4);
    t1 = "changed";
    t4 = "changed";
  }
  EXPECT_EQ(RememberedHistoryText(0), "fourth");
  EXPECT_EQ(RememberedHistoryText(1), "first");
}

TEST_F(MessageTypes, AnUnfitTextShowsAsItStands) {
  // A log text with a conversion no post fills shows unfilled (the formatter logs it).
  Set(3, 1, 0);
  const std::string format = "%d of %s";
  std::string built;
  ASSERT_TRUE(BuildMessageFormat(3, built));
  EXPECT_EQ(built, GetText("DECLWAR_LOG"));
  EXPECT_FALSE(BuildMessageFormat(-1, built));
  EXPECT_FALSE(BuildMessageFormat(41, built));
  PostGameMessage(99, 1, "a", "b");  // an unknown type shows nothing
  EXPECT_TRUE(shown.empty());
}

TEST_F(MessageTypes, TheDateOfALogLine) {
  struct Case {
    CDate date;
    const char* text;
  } cases[] = {
      {CDate(0, 0, 1300), "January 1, 1300"},
      {CDate(29, 1, 1301), "February 28, 1301"},
      {CDate(29, 11, 1302), "December 30, 1302"},
      {CDate(0, 1, 1302), "February 1, 1302"},
      {CDate(15, 5, 1310), "June 16, 1310"},
  };
  for (const Case& c : cases) {
    g_GameClock->SetDate(c.date);
    EXPECT_EQ(MessageLogDate(), c.text);
  }
}

TEST_F(MessageTypes, MasterCallBands) {
  CCountry country;
  g_PlayerCountry = &country;
  struct Case {
    float points;
    const char* key;
  } cases[] = {
      {-5.0f, "MESS_MASTERCALL1"}, {99.9f, "MESS_MASTERCALL1"}, {100.0f, "MESS_MASTERCALL1"},
      {100.5f, "MESS_MASTERCALL2"}, {200.0f, "MESS_MASTERCALL2"}, {450.0f, "MESS_MASTERCALL5"},
      {500.0f, "MESS_MASTERCALL5"}, {600.0f, "MESS_MASTERCALL6"}, {5000.0f, "MESS_MASTERCALL6"},
  };
  for (const Case& c : cases) {
    country.vp = c.points;
    std::string text = "Hail, %t!";
    ReplaceMasterCall(text);
    EXPECT_EQ(text, std::string("Hail, ") + GetText(c.key) + "!") << c.points;
  }
  country.vp = 0.0f;
  const std::string address = GetText("MESS_MASTERCALL1");
  std::string two = "%t and %t";
  ReplaceMasterCall(two);
  EXPECT_EQ(two, address + " and " + address);
  std::string leading = "%t";
  ReplaceMasterCall(leading);
  EXPECT_EQ(leading, address);
  std::string none = "no address % t";
  ReplaceMasterCall(none);
  EXPECT_EQ(none, "no address % t");
  // A form of address that holds "%t" itself is not replaced again.
  const char selfNaming[] = "lord of %t";
  char* copy = new char[sizeof selfNaming];
  std::memcpy(copy, selfNaming, sizeof selfNaming);
  g_TextDatabase.Insert("MESS_MASTERCALL1", copy);
  std::string looped = "%t, %t";
  ReplaceMasterCall(looped);
  EXPECT_EQ(looped, "lord of %t, lord of %t");
  ASSERT_TRUE(g_TextDatabase.Load(0));
  // The world reaches it through its notices.
  RegisterMessages();
  std::string world = "%t";
  ASSERT_NE(GetCountryNotices().replaceMasterCall, nullptr);
  GetCountryNotices().replaceMasterCall(world);
  EXPECT_EQ(world, address);
  UnregisterMessages();
  EXPECT_EQ(GetCountryNotices().replaceMasterCall, nullptr);
}

// Every type's box and log texts fit the conversions its post fills, over all sections.
TEST_F(MessageTypes, EveryTypesTextsFitItsPost) {
  for (int type = 0; type < kMessageTypeCount; ++type) {
    const bool five = type == 27;
    const bool battle = type >= 29 && type <= 36;
    const char* boxKinds = five ? "sssss" : (battle ? "sss" : "ss");
    const char* logKinds = five ? "ssss" : (battle ? "ss" : "s");
    Set(type, 1, 1);
    std::string box, log;
    ASSERT_TRUE(BuildMessageFormat(type, box));
    EXPECT_TRUE(FormatTextFits(box, boxKinds)) << type << ": " << box;
    EXPECT_EQ(box.find("UNKNOWN STRING"), std::string::npos) << type;
    EXPECT_EQ(box.find("%t"), std::string::npos) << type;
    Set(type, 1, 0);
    ASSERT_TRUE(BuildMessageFormat(type, log));
    EXPECT_TRUE(FormatTextFits(log, logKinds)) << type << ": " << log;
    EXPECT_FALSE(log.empty()) << type;
  }
}

TEST_F(MessageTypes, IsProposalBoxed) {
  Set(4, 1, 1);
  EXPECT_TRUE(IsProposalBoxed(4));
  Set(4, 1, 0);
  EXPECT_FALSE(IsProposalBoxed(4));
  Set(3, 1, 1);
  EXPECT_FALSE(IsProposalBoxed(3));
  EXPECT_FALSE(IsProposalBoxed(-1));
  EXPECT_FALSE(IsProposalBoxed(41));
}

}  // namespace
