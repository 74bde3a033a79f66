/*
 * Checks that event numbers turn into the expected name texts, blanks and spelling included, and
 * that the named constants agree with those texts. Lookups go through GetEventName by number or by
 * event, and unknown numbers are answered from one shared buffer. A returned pointer therefore has
 * to be compared or copied before the next unknown lookup.
 */
#include "core/event_types.h"

#include <gtest/gtest.h>

#include <string>

#include "core/event_payloads.h"

namespace {

TEST(EventTypes, NamesKeepTheirBlanks) {
  EXPECT_STREQ(GetEventName(45), " _CKVEVT_UNITMOVE_ ");
  EXPECT_STREQ(GetEventName(8), "_CKVEVT_PLAYER_DATA_");
  EXPECT_STREQ(GetEventName(0), " APPMSG_CHATSTRING ");
  EXPECT_STREQ(GetEventName(10), "_CKVEVT_SESSION_REMOVED_ ");
  EXPECT_STREQ(GetEventName(49), " _CKVEVT_UNITMOVEPATH_");
  EXPECT_STREQ(GetEventName(135), "_CKVVT_SET_NATIVES_");
  EXPECT_STREQ(GetEventName(206), "_CKVEVT_UNITSIZELOSSES_");
  for (int type : {27, 28, 29}) EXPECT_STREQ(GetEventName(type), " _CKVEVT_COMBAT_REMOVE_UNIT_");
}

TEST(EventTypes, UnnamedAndOutOfRangeNumbersAreUnknown) {
  for (int type : {12, 207, -1, 4, 200, 100000}) {
    EXPECT_EQ(std::string(GetEventName(type)), "Uknown event " + std::to_string(type));
    EXPECT_EQ(EventTypeNameOrNull(type), nullptr);
  }
  // One buffer: the next unknown number overwrites the text.
  const char* first = GetEventName(12);
  const char* second = GetEventName(16);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "Uknown event 16");
}

TEST(EventTypes, NameOfAnEvent) {
  CKVEvent_UNIT_ADD_DESTINATION move(_CKVEVT_UNITMOVE_, g_NullId);
  EXPECT_STREQ(GetEventName(&move), " _CKVEVT_UNITMOVE_ ");
  // The name follows the type number and not the C++ class: this AI_TICK object carries 200, which
  // has no name.
  CKVEvent_AI_TICK unnamed(200, g_NullId);
  EXPECT_STREQ(GetEventName(&unnamed), "Uknown event 200");
}

TEST(EventTypes, ConstantsMatchTheirNames) {
  // Each constant's number answers the name the constant is spelled after.
  struct Case {
    int type;
    const char* spelled;
  };
  const Case cases[] = {
      {APPMSG_CHATSTRING, "APPMSG_CHATSTRING"},
      {APPSET_OPTIONS, "APPSET_OPTIONS"},
      {_CKVEVT_KEYUP_, "_CKVEVT_KEYUP_"},
      {_CKVEVT_COMBAT_REMOVE_UNIT_, "_CKVEVT_COMBAT_REMOVE_UNIT_"},
      {_CKVEVT_UNITMOVE_, "_CKVEVT_UNITMOVE_"},
      {_CKVEVT_UNITMOVE_ADD_DEST_, "_CKVEVT_UNITMOVE_ADD_DEST_"},
      {_CKVEVT_KILL_, "_CKVEVT_KILL_"},
      {_CKVVT_SET_NATIVES_, "_CKVVT_SET_NATIVES_"},
      {_CKVEVT_START_GAME_TIMER_, "_CKVEVT_START_GAME_TIMER_"},
      {_CKVEVT_TIMER_DATE_, "_CKVEVT_TIMER_DATE_"},
      {_CKVEVT_UNITSIZELOSSES_, "_CKVEVT_UNITSIZELOSSES_"},
  };
  for (const Case& c : cases) {
    std::string name = GetEventName(c.type);
    // Strips the blanks around the name. For number 45 the first erase removes one leading blank,
    // then the last other character sits at index 16 and everything from 17 on goes.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(name, c.spelled) << c.type;
  }
  // The table above would still pass if a constant and its name moved to another number together,
  // so a few numbers are pinned here.
  EXPECT_EQ(_CKVEVT_UNITMOVE_, 45);
  EXPECT_EQ(_CKVEVT_TIMER_DATE_, 198);
  EXPECT_EQ(_CKVEVT_GAME_WINNER_, 79);
}

}  // namespace
