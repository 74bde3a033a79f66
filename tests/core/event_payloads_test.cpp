/*
 * Holds the event payload classes to a fixed byte layout by comparing them with hand-written
 * tables of types, classes and fields. The table tests build events through the class factory and
 * look at the raw bytes. Later tests cover variable parts, bounds and senders, and pass payloads
 * through a packed network copy and the received-event factory, where a type may come back in
 * another class. Payloads share a 20-byte header that starts with the type number, so class fields
 * begin at offset 20. The dispatch test at the end swaps global hooks and the draw list and puts
 * them back.
 */
#include "core/event_payloads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/draw_list.h"
#include "core/event_factory.h"
#include "core/event_types.h"
#include "core/net_event.h"
#include "core/receivers.h"

namespace {

using E = EventClass;

// Every type number: its name text, the class senders build it with, the class it is
// rebuilt as from the network (kNone: refused).
struct TypeCase {
  // Rows run from 0 upwards without gaps, so the row count can be compared with kEventTypeCount.
  int type;
  // Null where the type has no name text. Otherwise the text is compared to the letter, leading
  // and trailing blanks included, so the uneven spacing in the rows is part of what is checked.
  const char* name;
  // kNone here does not mean that the type is unused: type 9 has no class for senders but is
  // rebuilt as PLAYER_REMOVE. The reverse happens too, as with type 13, which is built on this
  // machine and refused from the network.
  EventClass built;
  // May differ from the built class even in size. Type 98 is built with 60 bytes as
  // EXEC_BUILD_FACILITY and comes back as REQ_BUILD_FACILITY, whose own size is 44, so code that
  // reads a received event must not infer its length from its class.
  EventClass rebuilt;
};
// Order matters beyond the first test: TypeOfClass takes the first row that mentions a class, and
// that number is stamped into the events the later tests build. For COMBAT_CREATE it is 25, for
// MOUSEMOVE the nameless 12.
const TypeCase kTypeCases[] = {
    {0, " APPMSG_CHATSTRING ", E::APPMSG_CHATSTRING, E::APPMSG_CHATSTRING},
    {1, " APPMSG_LOADGAME ", E::Plain, E::Plain},
    {2, " APPMSG_SCENARIO ", E::APPMSG_SCENARIO, E::APPMSG_SCENARIO},
    {3, " APPMSG_COUNTRY ", E::APPMSG_COUNTRY, E::APPMSG_COUNTRY},
    {4, nullptr, E::kNone, E::kNone},
    {5, " APPSET_VICTORY ", E::APPSET_VICTORY, E::APPSET_VICTORY},
    {6, " APPSET_OPTIONS ", E::APPSET_OPTIONS, E::APPSET_OPTIONS},
    {7, nullptr, E::Plain, E::kNone},
    {8, "_CKVEVT_PLAYER_DATA_", E::PLAYER_DATA, E::PLAYER_DATA},
    {9, " _CKVEVT_PLAYER_REMOVE_ ", E::kNone, E::PLAYER_REMOVE},
    {10, "_CKVEVT_SESSION_REMOVED_ ", E::Plain, E::Plain},
    {11, " _CKVEVT_BOOTUP_READY_ ", E::BOOTUP_READY, E::BOOTUP_READY},
    {12, nullptr, E::MOUSEMOVE, E::kNone},
    {13, " _CKVEVT_MOUSEMOVE_ ", E::MOUSEMOVE, E::kNone},
    {14, " _CKVEVT_MOUSELBUP_ ", E::MOUSEMOVE, E::kNone},
    {15, " _CKVEVT_MOUSERBUP_ ", E::MOUSEMOVE, E::kNone},
    {16, nullptr, E::MOUSEMOVE, E::kNone},
    {17, " _CKVEVT_MOUSELBDOWN_ ", E::MOUSEMOVE, E::kNone},
    {18, " _CKVEVT_MOUSELBHELD_ ", E::MOUSEMOVE, E::kNone},
    {19, " _CKVEVT_MOUSELBDOUBLECLICK_ ", E::MOUSEMOVE, E::kNone},
    {20, " _CKVEVT_KEYUP_ ", E::MOUSEMOVE, E::kNone},
    {21, " _CKVEVT_TIMER_MONTH_ ", E::TIMER_MONTH, E::TIMER_MONTH},
    {22, " _CKVEVT_TIMER_YEAR_ ", E::TIMER_MONTH, E::TIMER_MONTH},
    {23, " _CKVEVT_TIMER_TICK_LOOP_ ", E::Plain, E::Plain},
    {24, " _CKVEVT_TICK_ANIMATIONS_ ", E::TICK_ANIMATIONS, E::kNone},
    {25, " _CKVEVT_COMBAT_CREATE_", E::COMBAT_CREATE, E::COMBAT_CREATE},
    {26, " _CKVEVT_COMBAT_DELETE_", E::COMBAT_CREATE, E::COMBAT_CREATE},
    {27, " _CKVEVT_COMBAT_REMOVE_UNIT_", E::COMBAT_REMOVE_UNIT, E::COMBAT_CREATE},
    {28, " _CKVEVT_COMBAT_REMOVE_UNIT_", E::COMBAT_REMOVE_UNIT, E::COMBAT_CREATE},
    {29, " _CKVEVT_COMBAT_REMOVE_UNIT_", E::COMBAT_REMOVE_UNIT, E::COMBAT_CREATE},
    {30, " _CKVEVT_COMBAT_PHASE_", E::COMBAT_CREATE, E::kNone},
    {31, " _CKVEVT_COMBAT_STARTED_", E::COMBAT_CREATE, E::COMBAT_CREATE},
    {32, " _CKVEVT_COMBAT_ENDED_", E::COMBAT_CREATE, E::COMBAT_CREATE},
    {33, " _CKVEVT_SIEGE_ASSAULT_", E::COMBAT_CREATE, E::COMBAT_CREATE},
    {34, " _CKVEVT_SIEGE_CHANGEMODE_", E::COMBAT_CREATE, E::COMBAT_CREATE},
    {35, " _CKVEVT_COMBAT_RETREAT_", E::COMBAT_RETREAT, E::COMBAT_RETREAT},
    {36, " _CKVEVT_COMBAT_RETREAT_NOW_", E::COMBAT_RETREAT, E::COMBAT_RETREAT},
    {37, " _CKVEVT_COMBAT_RESULT_", E::COMBAT_RESULT, E::COMBAT_RESULT},
    {38, " _CKVEVT_SIEGE_RESULT_", E::SIEGE_RESULT, E::SIEGE_RESULT},
    {39, " _CKVEVT_CREATE_FORTRESS_UNIT_", E::CREATE_FORTRESS_UNIT, E::CREATE_FORTRESS_UNIT},
    {40, " _CKVEVT_FORTRESS_DAMAGE_", E::FORTRESS_DAMAGE, E::FORTRESS_DAMAGE},
    {41, " _CKVEVT_CITY_DAMAGE_", E::FORTRESS_DAMAGE, E::FORTRESS_DAMAGE},
    {42, " _CKVEVT_UNIT_ADD_DESTINATION_ ", E::UNIT_ADD_DESTINATION, E::UNIT_ADD_DESTINATION},
    {43, " _CKVEVT_UNIT_PATROL_ ", E::UNIT_ADD_DESTINATION, E::UNIT_ADD_DESTINATION},
    {44, nullptr, E::kNone, E::kNone},
    {45, " _CKVEVT_UNITMOVE_ ", E::UNIT_ADD_DESTINATION, E::UNIT_ADD_DESTINATION},
    {46, " _CKVEVT_UNITMOVECANCEL_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {47, " _CKVEVT_UNITMOVE_INVALID_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {48, " _CKVEVT_UNITCONTINUE_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {49, " _CKVEVT_UNITMOVEPATH_", E::UNITMOVEPATH, E::UNITMOVEPATH},
    {50, " _CKVEVT_UNITMOVE_ADD_DEST_ ", E::UNITMOVE_ADD_DEST, E::UNITMOVE_ADD_DEST},
    {51, " _CKVEVT_UNITDELETE_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {52, " _CKVEVT_UNITLOSSES_ ", E::UNITLOSSES, E::UNITLOSSES},
    {53, " _CKVEVT_GOTO_FRIENDLY_PROVINCE_ ", E::Plain, E::Plain},
    {54, "_CKVEVT_SET_IN_PROVINCE_", E::kNone, E::SET_IN_PROVINCE},
    {55, " _CKVEVT_RENAME_OBJECT_", E::kNone, E::RENAME_OBJECT},
    {56, nullptr, E::Type56, E::kNone},
    {57, nullptr, E::kNone, E::SET_IN_PROVINCE},
    {58, " _CKVEVT_BUILD_FACILITY_ ", E::kNone, E::SET_IN_PROVINCE},
    {59, " _CKVEVT_REQUEST_SPLIT_ARMY_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {60, " _CKVEVT_REQUEST_CREATE_DETACHMENT_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {61, " _CKVEVT_REQUEST_CREATE_WARSHIPS_DETACHMENT_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {62, " _CKVEVT_REQUEST_CREATE_GALLEYS_DETACHMENT_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {63, " _CKVEVT_REQUEST_CREATE_TRANSPORTS_DETACHMENT_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {64, " _CKVEVT_REQUEST_DETACH_SIEGE_FORCE_", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {65, " _CKVEVT_REQUEST_DETACH_COVER_FORCE_", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {66, " _CKVEVT_REQUEST_DISBAND_UNIT_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {67, " _CKVEVT_DISBAND_UNIT_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {68, " _CKVEVT_UNIT_HALT_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {69, " _CKVEVT_UNIT_ASSAULT_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {70, " _CKVEVT_UNIT_UNLOADONARRIVAL_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {71, " _CKVEVT_UNIT_REMAINONBOARD_ ", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {72, "_CKVEVT_UNIT_FINISH_", E::UNIT_FINISH, E::UNITMOVECANCEL},
    {73, " _CKVEVT_REQUEST_MERGE_ ", E::REQUEST_MERGE, E::REQUEST_MERGE},
    {74, nullptr, E::Plain, E::Plain},
    {75, " _CKVEVT_REFRESHWINDOWS_ ", E::Plain, E::Plain},
    {76, " _CKVEVT_CLOSEALLWINDOWS_ ", E::Plain, E::Plain},
    {77, " _CKVEVT_GAME_STARTED_ ", E::Plain, E::Plain},
    {78, " _CKVEVT_GAME_END_ ", E::Plain, E::Plain},
    {79, "_CKVEVT_GAME_WINNER_", E::GAME_WINNER, E::GAME_WINNER},
    {80, " _CKVEVT_TOGGLE_CONSOLE_ ", E::Plain, E::kNone},
    {81, " _CKVEVT_CHAT_WINDOW_ ", E::Plain, E::Plain},
    {82, " _CKVEVT_CHANGE_PLAYER_ ", E::Plain, E::Plain},
    {83, " _CKVEVT_EXCEPTIONAL_TAXES_ ", E::Plain, E::Plain},
    {84, " _CKVEVT_GAINMONEY_ ", E::kNone, E::GAINMONEY},
    {85, " _CKVEVT_LOSEMONEY_ ", E::kNone, E::GAINMONEY},
    {86, " _CKVEVT_REQUEST_TRANSFER_TROOPS_ ", E::REQUEST_TRANSFER_TROOPS,
     E::REQUEST_TRANSFER_TROOPS},
    {87, " _CKVEVT_REQUEST_TRANSFER_WARSHIPS_ ", E::REQUEST_TRANSFER_TROOPS,
     E::REQUEST_TRANSFER_TROOPS},
    {88, " _CKVEVT_REQUEST_TRANSFER_TRANSPORTS_ ", E::REQUEST_TRANSFER_TROOPS,
     E::REQUEST_TRANSFER_TROOPS},
    {89, " _CKVEVT_REQUEST_TRANSFER_GALLEYS_ ", E::REQUEST_TRANSFER_TROOPS,
     E::REQUEST_TRANSFER_TROOPS},
    {90, " _CKVEVT_TRANSFER_TROOPS_ ", E::REQUEST_TRANSFER_TROOPS, E::REQUEST_TRANSFER_TROOPS},
    {91, nullptr, E::kNone, E::kNone},
    {92, nullptr, E::kNone, E::kNone},
    {93, nullptr, E::kNone, E::kNone},
    {94, " _CKVEVT_TRANSFER_ALL_ARMIES_ ", E::REQUEST_TRANSFER_TROOPS, E::REQUEST_TRANSFER_TROOPS},
    {95, " _CKVEVT_REQUEST_TRANSFER_OVERLOAD_FIX_ ", E::REQUEST_TRANSFER_TROOPS,
     E::REQUEST_TRANSFER_TROOPS},
    {96, nullptr, E::kNone, E::SET_IN_PROVINCE},
    {97, " _CKVEVT_REQ_BUILD_FACILITY_ ", E::kNone, E::REQ_BUILD_FACILITY},
    {98, " _CKVEVT_EXEC_BUILD_FACILITY_ ", E::EXEC_BUILD_FACILITY, E::REQ_BUILD_FACILITY},
    {99, " _CKVEVT_BUILDFACILITY_FAILED_ ", E::kNone, E::REQ_BUILD_FACILITY},
    {100, " _CKVEVT_INCREASE_STABILITY_ ", E::kNone, E::REQ_BUILD_FACILITY},
    {101, " _CKVEVT_DECREASE_STABILITY_ ", E::kNone, E::REQ_BUILD_FACILITY},
    {102, "_CKVEVT_REQ_BOOST_INVESTMENT_", E::REQ_BOOST_INVESTMENT, E::REQ_BOOST_INVESTMENT},
    {103, "_CKVEVT_EXEC_BOOST_INVESTMENT_", E::REQ_BOOST_INVESTMENT, E::REQ_BOOST_INVESTMENT},
    {104, " _CKVEVT_CREATE_ARMY_ ", E::CREATE_ARMY, E::CREATE_ARMY},
    {105, " _CKVEVT_BUILD_ARMY_ ", E::CREATE_ARMY, E::CREATE_ARMY},
    {106, " _CKVEVT_CREATE_ARMY_ON_FLEET_ ", E::CREATE_ARMY_ON_FLEET, E::CREATE_ARMY_ON_FLEET},
    {107, " _CKVEVT_BUILD_FLEET_ ", E::BUILD_FLEET, E::BUILD_FLEET},
    {108, " _CKVEVT_CREATE_FLEET_ ", E::BUILD_FLEET, E::BUILD_FLEET},
    {109, " _CKVEVT_PROVCHANGECONTROL_ ", E::PROVCHANGECONTROL, E::SET_IN_PROVINCE},
    {110, " _CKVEVT_PROVBATTLEWON_ ", E::PROVBATTLEWON, E::PROVBATTLEWON},
    {111, " _CKVEVT_PROVBATTLELOST_ ", E::PROVBATTLELOST, E::PROVBATTLEWON},
    {112, " _CKVEVT_PROVSIEGEWON_ ", E::PROVBATTLEWON, E::PROVBATTLEWON},
    {113, " _CKVEVT_PROVSIEGELOST_ ", E::PROVBATTLELOST, E::PROVBATTLEWON},
    {114, " _CKVEVT_DISCOVERPROVINCE_", E::kNone, E::SET_IN_PROVINCE},
    {115, "_CKVEVT_SEND_STATUS_", E::kNone, E::kNone},
    {116, nullptr, E::kNone, E::kNone},
    {117, " _CKVEVT_LOSE_TRADELEVEL_ ", E::kNone, E::kNone},
    {118, nullptr, E::kNone, E::kNone},
    {119, nullptr, E::kNone, E::kNone},
    {120, "_CKVEVT_EXPIRE_CONSTRUCTION_", E::EXPIRE_CONSTRUCTION, E::EXPIRE_CONSTRUCTION},
    {121, "_CKVEVT_REQUEST_INVESTMENT_CHANGE_", E::REQUEST_INVESTMENT_CHANGE,
     E::REQUEST_INVESTMENT_CHANGE},
    {122, "_CKVEVT_INVESTMENT_CHANGE_", E::REQUEST_INVESTMENT_CHANGE, E::REQUEST_INVESTMENT_CHANGE},
    {123, nullptr, E::kNone, E::kNone},
    {124, "_CKVEVT_INVITE_TO_WARPACT_", E::kNone, E::kNone},
    {125, "_CKVEVT_MERGE_WAR_", E::kNone, E::kNone},
    {126, "_CKVEVT_DECLINE_WARPACT_", E::kNone, E::kNone},
    {127, nullptr, E::kNone, E::kNone},
    {128, "_CKVEVT_EXECUTE_EVENT_", E::EXECUTE_EVENT, E::EXECUTE_EVENT},
    {129, "_CKVEVT_SET_EVENTSELECTION_", E::EXECUTE_EVENT, E::EXECUTE_EVENT},
    {130, "_CKVEVT_CREATE_COUNTRY_", E::kNone, E::CREATE_COUNTRY},
    {131, "_CKVEVT_INFLATION_", E::kNone, E::INFLATION},
    {132, "_CKVEVT_REQUEST_CONQUISTADOR_TEST_", E::kNone, E::kNone},
    {133, "_CKVEVT_REQUEST_NATIVE_ATTACK_", E::kNone, E::kNone},
    {134, "_CKVEVT_REQUEST_PERHAPS_NATIVE_ATTACK_", E::kNone, E::kNone},
    {135, "_CKVVT_SET_NATIVES_", E::kNone, E::kNone},
    {136, "_CKVEVT_PACIFY_NATIVE_", E::kNone, E::kNone},
    {137, "_CKVEVT_SET_SEND_DATE_", E::SET_SEND_DATE, E::SET_SEND_DATE},
    {138, "_CKVEVT_SWITCH_ALLEGIANCE_", E::UNITMOVECANCEL, E::UNITMOVECANCEL},
    {139, "_CKVEVT_ENABLE_GODMODE_", E::Plain, E::Plain},
    {140, "_CKVEVT_DISABLE_GODMODE_", E::Plain, E::Plain},
    {141, "_CKVEVT_AI_TICK_", E::AI_TICK, E::kNone},
    {142, "_CKVEVT_KILL_", E::KILL, E::KILL},
    {143, "_CKVEVT_PAUSE_", E::PAUSE, E::PAUSE},
    {144, "_CKVEVT_UNPAUSE_", E::PAUSE, E::PAUSE},
    {145, "_CKVEVT_PAUSEADD_", E::PAUSE, E::PAUSE},
    {146, "_CKVEVT_ECOTYPEGOODS_", E::kNone, E::kNone},
    {147, nullptr, E::kNone, E::Type147},
    {148, "_CKVEVT_TICK_RESOURCE_", E::TICK_RESOURCE, E::TICK_RESOURCE},
    {149, "_CKVEVT_REQUEST_SET_MAINTENANCE_", E::kNone, E::kNone},
    {150, "_CKVEVT_SET_MAINTENANCE_", E::SET_MAINTENANCE, E::kNone},
    {151, " _CKVEVT_WE_DECLARE_WAR_ ", E::WE_DECLARE_WAR, E::WE_DECLARE_WAR},
    {152, " _CKVEVT_THEY_DECLARE_WAR_ ", E::WE_DECLARE_WAR, E::WE_DECLARE_WAR},
    {153, " _CKVEVT_REQ_OFFER_PEACE_ ", E::REQ_OFFER_PEACE, E::REQ_OFFER_PEACE},
    {154, " _CKVEVT_EXEC_OFFER_PEACE_ ", E::REQ_OFFER_PEACE, E::REQ_OFFER_PEACE},
    {155, " _CKVEVT_REQ_JOIN_ALLIANCE_ ", E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {156, " _CKVEVT_REQ_LEAVE_ALLIANCE_ ", E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {157, " _CKVEVT_REQ_INVITE_ALLIANCE_ ", E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {158, " _CKVEVT_REQ_DECLINE_ALLIANCE_OFFER_ ", E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {159, " _CKVEVT_REQ_ACCEPT_PEACE_ ", E::REQ_OFFER_PEACE, E::REQ_OFFER_PEACE},
    {160, " _CKVEVT_REQ_DECLINE_PEACE_ ", E::REQ_OFFER_PEACE, E::REQ_OFFER_PEACE},
    {161, " _CKVEVT_REQ_SETUP_WAR_ ", E::WE_DECLARE_WAR, E::WE_DECLARE_WAR},
    {162, " _CKVEVT_EXEC_JOIN_ALLIANCE_ ", E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {163, " _CKVEVT_EXEC_LEAVE_ALLIANCE_ ", E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {164, " _CKVEVT_EXEC_INVITE_ALLIANCE_ ", E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {165, " _CKVEVT_EXEC_DECLINE_ALLIANCE_OFFER_ ", E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {166, " _CKVEVT_EXEC_ACCEPT_PEACE_ ", E::REQ_OFFER_PEACE, E::REQ_OFFER_PEACE},
    {167, " _CKVEVT_EXEC_DECLINE_PEACE_ ", E::REQ_OFFER_PEACE, E::REQ_OFFER_PEACE},
    {168, " _CKVEVT_EXEC_SETUP_WAR_ ", E::WE_DECLARE_WAR, E::WE_DECLARE_WAR},
    {169, nullptr, E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {170, nullptr, E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {171, nullptr, E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {172, nullptr, E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {173, nullptr, E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {174, nullptr, E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {175, nullptr, E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {176, nullptr, E::REQ_JOIN_ALLIANCE, E::REQ_JOIN_ALLIANCE},
    {177, "_CKVEVT_SENDGIFT_", E::kNone, E::SENDGIFT},
    {178, "_CKVEVT_COUNTRY_BROKEN_", E::Plain, E::Plain},
    {179, "_CKVEVT_REVOLT_", E::Plain, E::Plain},
    {180, "_CKVEVT_SETEVENTFLAG_", E::kNone, E::kNone},
    {181, "_CKVEVT_REQUEST_CANCEL_CONSTRUCTION_", E::KILL, E::KILL},
    {182, "_CKVEVT_CANCEL_CONSTRUCTION_", E::KILL, E::KILL},
    {183, "_CKVEVT_CHANGE_INCOME_PROVINCE_", E::kNone, E::CHANGE_INCOME_PROVINCE},
    {184, "_CKVEVT_REQ_START_BUILD_IMPROVEMENT_", E::REQ_START_BUILD_IMPROVEMENT,
     E::REQ_START_BUILD_IMPROVEMENT},
    {185, "_CKVEVT_EXEC_START_BUILD_IMPROVEMENT_", E::REQ_START_BUILD_IMPROVEMENT,
     E::REQ_START_BUILD_IMPROVEMENT},
    {186, "_CKVEVT_FINISH_BUILD_IMPROVEMENT_", E::REQ_START_BUILD_IMPROVEMENT,
     E::REQ_START_BUILD_IMPROVEMENT},
    {187, "_CKVEVT_CREATE_PRODUCTION_FACILITY_", E::kNone, E::kNone},
    {188, nullptr, E::Plain, E::kNone},
    {189, "_CKVEVT_ADD_OWNERAREA_", E::Plain, E::Plain},
    {190, "_CKVEVT_REQ_RELATION_", E::REQ_RELATION, E::REQ_RELATION},
    {191, "_CKVEVT_EXEC_RELATION_", E::REQ_RELATION, E::REQ_RELATION},
    {192, "_CKVEVT_START_GAME_TIMER_", E::Plain, E::Plain},
    {193, "_CKVEVT_PLAYER_START_", E::BOOTUP_READY, E::BOOTUP_READY},
    {194, nullptr, E::Type194, E::Type194},
    {195, nullptr, E::Type195, E::kNone},
    {196, nullptr, E::Type195, E::kNone},
    {197, nullptr, E::AI_TICK, E::AI_TICK},
    {198, "_CKVEVT_TIMER_DATE_", E::AI_TICK, E::AI_TICK},
    {199, "_CKVEVT_PING_", E::AI_TICK, E::AI_TICK},
    {200, nullptr, E::AI_TICK, E::AI_TICK},
    {201, nullptr, E::Type201, E::Type201},
    {202, nullptr, E::Type202, E::Type202},
    {203, nullptr, E::AI_TICK, E::AI_TICK},
    {204, nullptr, E::kNone, E::Type204},
    {205, "_CKVEVT_CHECK_ECO_DATA_", E::AI_TICK, E::AI_TICK},
    {206, "_CKVEVT_UNITSIZELOSSES_", E::kNone, E::UNITSIZELOSSES},
};

TEST(EventPayloadTables, EveryTypeHasItsNameAndClasses) {
  // A differing count stops the test at once, so a type added without a row shows up here and not
  // as a silent gap in coverage.
  ASSERT_EQ(std::size(kTypeCases), static_cast<std::size_t>(kEventTypeCount));
  for (const TypeCase& c : kTypeCases) {
    SCOPED_TRACE(c.type);
    // EXPECT_STREQ compares characters, where plain equality would compare pointers. A nameless
    // type is looked up through the function that can answer null.
    if (c.name) {
      EXPECT_STREQ(GetEventName(c.type), c.name);
    } else {
      EXPECT_EQ(EventTypeNameOrNull(c.type), nullptr);
    }
    EXPECT_EQ(BuiltEventClass(c.type), c.built);
    EXPECT_EQ(ReceivingEventClass(c.type), c.rebuilt);
  }
  // -1 lies below the first type and 207 is the first number past the last row. A type number
  // taken from a network payload can be any 32-bit value, so both lookups have to answer kNone
  // outside the table.
  for (int type : {-1, 207, 1000}) {
    EXPECT_EQ(BuiltEventClass(type), E::kNone);
    EXPECT_EQ(ReceivingEventClass(type), E::kNone);
  }
}

// Every class: its name, its size (a variable class without entries), the variable part and
// the sender rule.
struct ClassCase {
  // kNone has no row, since it stands for the lack of a class; the rows alone must add up to
  // kEventClassCount.
  EventClass cls;
  const char* name;
  // Bytes including the 20-byte header, so 20 means no fields at all. A variable class counts its
  // closing bytes too: UNITMOVEPATH has its entries from 32 on but is 38 bytes long when empty, as
  // six zero bytes follow the last entry.
  int size;
  // Where the entry count lies, where the first entry starts and how many bytes one entry takes.
  // {28, 32, 4} puts entry 2 at 32 + 2 * 4 = 40.
  EntryList entries;
  // How GetSender finds its answer. SenderAnswers shows the rules at work: kCountryAt20 and
  // kCountryAt24 read a country number at that payload offset, and kNull gives g_NullId.
  SenderRule sender;
};
// A fixed class reports zero for all three numbers, and the class test compares each of them, so a
// fixed class that gains a variable part fails there.
constexpr EntryList kNoEntries{0, 0, 0};
// The sizes agree with the field table further down: Type202, the largest, is 20 bytes of header,
// 16384 of data and two 4-byte numbers, 16412 in all. These bytes are what a packed copy carries,
// so a changed size changes what another machine receives.
const ClassCase kClassCases[] = {
    {E::Plain, "CKVEventPlain", 20, kNoEntries, SenderRule::kNull},
    {E::APPMSG_CHATSTRING, "CKVEvent_APPMSG_CHATSTRING", 30, {24, 26, 1}, SenderRule::kNull},
    {E::APPMSG_SCENARIO, "CKVEvent_APPMSG_SCENARIO", 160, kNoEntries, SenderRule::kNull},
    {E::APPMSG_COUNTRY, "CKVEvent_APPMSG_COUNTRY", 32, kNoEntries, SenderRule::kNull},
    {E::APPSET_VICTORY, "CKVEvent_APPSET_VICTORY", 36, kNoEntries, SenderRule::kNull},
    {E::APPSET_OPTIONS, "CKVEvent_APPSET_OPTIONS", 72, kNoEntries, SenderRule::kNull},
    {E::PLAYER_DATA, "CKVEvent_PLAYER_DATA", 108, kNoEntries, SenderRule::kNull},
    {E::PLAYER_REMOVE, "CKVEvent_PLAYER_REMOVE", 24, kNoEntries, SenderRule::kNull},
    {E::BOOTUP_READY, "CKVEvent_BOOTUP_READY", 24, kNoEntries, SenderRule::kNull},
    {E::MOUSEMOVE, "CKVEvent_MOUSEMOVE", 36, kNoEntries, SenderRule::kNull},
    {E::TIMER_MONTH, "CKVEvent_TIMER_MONTH", 28, kNoEntries, SenderRule::kNull},
    {E::TICK_ANIMATIONS, "CKVEvent_TICK_ANIMATIONS", 24, kNoEntries, SenderRule::kNull},
    {E::COMBAT_CREATE, "CKVEvent_COMBAT_CREATE", 40, kNoEntries, SenderRule::kNull},
    {E::COMBAT_REMOVE_UNIT, "CKVEvent_COMBAT_REMOVE_UNIT", 40, kNoEntries, SenderRule::kNull},
    {E::COMBAT_RETREAT, "CKVEvent_COMBAT_RETREAT", 36, kNoEntries, SenderRule::kNull},
    {E::COMBAT_RESULT, "CKVEvent_COMBAT_RESULT", 40, kNoEntries, SenderRule::kNull},
    {E::SIEGE_RESULT, "CKVEvent_SIEGE_RESULT", 32, kNoEntries, SenderRule::kNull},
    {E::CREATE_FORTRESS_UNIT, "CKVEvent_CREATE_FORTRESS_UNIT", 52, kNoEntries, SenderRule::kNull},
    {E::FORTRESS_DAMAGE, "CKVEvent_FORTRESS_DAMAGE", 24, kNoEntries, SenderRule::kNull},
    {E::UNIT_ADD_DESTINATION, "CKVEvent_UNIT_ADD_DESTINATION", 32, kNoEntries, SenderRule::kNull},
    {E::UNITMOVECANCEL, "CKVEvent_UNITMOVECANCEL", 28, kNoEntries, SenderRule::kNull},
    {E::UNIT_FINISH, "CKVEvent_UNIT_FINISH", 24, kNoEntries, SenderRule::kNull},
    {E::UNITMOVEPATH, "CKVEvent_UNITMOVEPATH", 38, {30, 32, 2}, SenderRule::kUnitServer},
    {E::UNITMOVE_ADD_DEST, "CKVEvent_UNITMOVE_ADD_DEST", 36, kNoEntries, SenderRule::kNull},
    {E::UNITLOSSES, "CKVEvent_UNITLOSSES", 32, kNoEntries, SenderRule::kNull},
    {E::SET_IN_PROVINCE, "CKVEvent_SET_IN_PROVINCE", 24, kNoEntries, SenderRule::kNull},
    {E::PROVCHANGECONTROL, "CKVEvent_PROVCHANGECONTROL", 24, kNoEntries, SenderRule::kNull},
    {E::RENAME_OBJECT, "CKVEvent_RENAME_OBJECT", 92, kNoEntries, SenderRule::kNull},
    {E::Type56, "CKVEvent_Type56", 32, kNoEntries, SenderRule::kNull},
    {E::REQUEST_MERGE, "CKVEvent_REQUEST_MERGE", 36, kNoEntries, SenderRule::kNull},
    {E::GAME_WINNER, "CKVEvent_GAME_WINNER", 24, kNoEntries, SenderRule::kNull},
    {E::GAINMONEY, "CKVEvent_GAINMONEY", 28, kNoEntries, SenderRule::kNull},
    {E::REQUEST_TRANSFER_TROOPS, "CKVEvent_REQUEST_TRANSFER_TROOPS", 44, kNoEntries,
     SenderRule::kNull},
    {E::REQ_BUILD_FACILITY, "CKVEvent_REQ_BUILD_FACILITY", 44, kNoEntries, SenderRule::kNull},
    {E::EXEC_BUILD_FACILITY, "CKVEvent_EXEC_BUILD_FACILITY", 60, kNoEntries, SenderRule::kNull},
    {E::REQ_BOOST_INVESTMENT, "CKVEvent_REQ_BOOST_INVESTMENT", 32, kNoEntries, SenderRule::kNull},
    {E::CREATE_ARMY, "CKVEvent_CREATE_ARMY", 88, kNoEntries, SenderRule::kNull},
    {E::CREATE_ARMY_ON_FLEET, "CKVEvent_CREATE_ARMY_ON_FLEET", 88, kNoEntries, SenderRule::kNull},
    {E::BUILD_FLEET, "CKVEvent_BUILD_FLEET", 80, kNoEntries, SenderRule::kNull},
    {E::PROVBATTLEWON, "CKVEvent_PROVBATTLEWON", 38, {28, 32, 4}, SenderRule::kNull},
    {E::PROVBATTLELOST, "CKVEvent_PROVBATTLELOST", 28, kNoEntries, SenderRule::kNull},
    {E::EXPIRE_CONSTRUCTION, "CKVEvent_EXPIRE_CONSTRUCTION", 32, kNoEntries, SenderRule::kNull},
    {E::REQUEST_INVESTMENT_CHANGE, "CKVEvent_REQUEST_INVESTMENT_CHANGE", 48, kNoEntries,
     SenderRule::kNull},
    {E::EXECUTE_EVENT, "CKVEvent_EXECUTE_EVENT", 40, kNoEntries, SenderRule::kNull},
    {E::CREATE_COUNTRY, "CKVEvent_CREATE_COUNTRY", 38, {28, 32, 4}, SenderRule::kNull},
    {E::INFLATION, "CKVEvent_INFLATION", 24, kNoEntries, SenderRule::kNull},
    {E::SET_SEND_DATE, "CKVEvent_SET_SEND_DATE", 32, kNoEntries, SenderRule::kNull},
    {E::KILL, "CKVEvent_KILL", 28, kNoEntries, SenderRule::kNull},
    {E::PAUSE, "CKVEvent_PAUSE", 24, kNoEntries, SenderRule::kNull},
    {E::Type147, "CKVEvent_Type147", 36, kNoEntries, SenderRule::kNull},
    {E::TICK_RESOURCE, "CKVEvent_TICK_RESOURCE", 24, kNoEntries, SenderRule::kNull},
    {E::SET_MAINTENANCE, "CKVEvent_SET_MAINTENANCE", 32, kNoEntries, SenderRule::kNull},
    {E::WE_DECLARE_WAR, "CKVEvent_WE_DECLARE_WAR", 28, kNoEntries, SenderRule::kCountryAt20},
    {E::REQ_OFFER_PEACE, "CKVEvent_REQ_OFFER_PEACE", 28, kNoEntries, SenderRule::kCountryAt20},
    {E::REQ_JOIN_ALLIANCE, "CKVEvent_REQ_JOIN_ALLIANCE", 28, kNoEntries, SenderRule::kCountryAt24},
    {E::SENDGIFT, "CKVEvent_SENDGIFT", 28, kNoEntries, SenderRule::kNull},
    {E::CHANGE_INCOME_PROVINCE, "CKVEvent_CHANGE_INCOME_PROVINCE", 24, kNoEntries,
     SenderRule::kNull},
    {E::REQ_START_BUILD_IMPROVEMENT, "CKVEvent_REQ_START_BUILD_IMPROVEMENT", 40, kNoEntries,
     SenderRule::kNull},
    {E::REQ_RELATION, "CKVEvent_REQ_RELATION", 40, kNoEntries, SenderRule::kNull},
    {E::Type194, "CKVEvent_Type194", 28, kNoEntries, SenderRule::kNull},
    {E::Type195, "CKVEvent_Type195", 24, kNoEntries, SenderRule::kNull},
    {E::AI_TICK, "CKVEvent_AI_TICK", 24, kNoEntries, SenderRule::kNull},
    {E::Type201, "CKVEvent_Type201", 28, kNoEntries, SenderRule::kNull},
    {E::Type202, "CKVEvent_Type202", 16412, kNoEntries, SenderRule::kNull},
    {E::Type204, "CKVEvent_Type204", 28, kNoEntries, SenderRule::kNull},
    {E::UNITSIZELOSSES, "CKVEvent_UNITSIZELOSSES", 40, kNoEntries, SenderRule::kNull},
};

// A type that the class carries (built or rebuilt).
int TypeOfClass(EventClass cls) {
  // First match wins, and either column counts, so a class met only on the receiving side also
  // gets a type: SET_IN_PROVINCE gives 54. The result is a number that fits the class, not
  // necessarily the type the class is named after.
  for (const TypeCase& c : kTypeCases) {
    if (c.built == cls || c.rebuilt == cls) return c.type;
  }
  return -1;
}

TEST(EventPayloadTables, EveryClassHasItsSizeAndSender) {
  ASSERT_EQ(std::size(kClassCases), static_cast<std::size_t>(kEventClassCount));
  for (const ClassCase& c : kClassCases) {
    SCOPED_TRACE(c.name);
    const EventClassInfo& info = GetEventClassInfo(c.cls);
    EXPECT_STREQ(info.name, c.name);
    EXPECT_EQ(info.size, c.size);
    EXPECT_EQ(info.entries.countOffset, c.entries.countOffset);
    EXPECT_EQ(info.entries.firstOffset, c.entries.firstOffset);
    EXPECT_EQ(info.entries.entrySize, c.entries.entrySize);
    EXPECT_EQ(info.sender, c.sender);
    // Not a table column, as just two classes leave the router: window input goes to the desktop
    // and animation ticks go to the draw list.
    const DispatchRule dispatch = c.cls == E::MOUSEMOVE         ? DispatchRule::kDesktopInput
                                  : c.cls == E::TICK_ANIMATIONS ? DispatchRule::kDrawList
                                                                : DispatchRule::kRouter;
    EXPECT_EQ(info.dispatch, dispatch);
    // An unused class would give -1 here, and the tests below would then build it with a type
    // number that does not exist.
    EXPECT_GE(TypeOfClass(c.cls), 0) << "no type uses the class";
  }
}

TEST(EventPayloadTables, EveryClassBuildsAZeroedPayloadWithItsHeader) {
  // Both parts are non-zero, so a header that was never filled in could not pass for this
  // receiver.
  const CObjectId receiver(4713, 77);
  for (const ClassCase& c : kClassCases) {
    SCOPED_TRACE(c.name);
    const int type = TypeOfClass(c.cls);
    // CreateEventOfClass hands over a raw pointer; the unique_ptr frees the event at the end of
    // each round.
    std::unique_ptr<CKVPayloadEvent> event(CreateEventOfClass(c.cls, type, receiver));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Class(), c.cls);
    // The chat line holds at least the zero of its empty text.
    const int size = c.cls == E::APPMSG_CHATSTRING ? 31 : c.size;
    // An empty chat text still stores its closing zero: 30 bytes for the class plus 1 gives 31.
    // For the other classes the table size is the whole payload. Storage of the same size means
    // that no spare bytes are held behind it.
    EXPECT_EQ(event->PayloadSize(), size);
    EXPECT_EQ(event->StorageSize(), static_cast<std::size_t>(size));
    EXPECT_EQ(event->GetType(), type);
    EXPECT_EQ(event->GetReceiver(), receiver);
    EXPECT_TRUE(event->GetDate().IsZero());
    EXPECT_FALSE(event->SendFlag());
    // A new event is to be handled here and not sent. Both flags live outside the payload, as
    // RebuiltEventsKeepTheirBytes shows: there the bytes match while the send flag does not.
    EXPECT_TRUE(event->HandleLocallyFlag());
    const std::uint8_t* p = event->Payload();
    // Bytes 4 to 11 are the header's date, still zero. The loops pass over 0 to 3 and 12 to 19,
    // which hold the type and the receiver just set.
    for (int i = 4; i < 12; ++i) EXPECT_EQ(p[i], 0) << i;
    for (int i = 20; i < size; ++i) {
      // Skips only the low byte, which is 1 for the closing zero; byte 25, the high half of the
      // length, is still checked.
      if (c.cls == E::APPMSG_CHATSTRING && i == 24) continue;  // the length field
      EXPECT_EQ(p[i], 0) << i;
    }
  }
  EXPECT_EQ(CreateEventOfClass(E::kNone, 1, receiver), nullptr);
}

// Field layouts: every descriptor against its offset and width in the payload.
using AnyField = std::variant<I32Field, U16Field, U8Field, F32Field, IdField, DateField,
                              I32ArrayField, TextField, RawField>;
struct FieldCase {
  EventClass cls;
  const char* field;
  // The alternative held here decides how WriteAndExpect writes the field, so a row needs no
  // column for the type. A field changed from 32 to 16 bits picks another branch and then fails on
  // its width.
  AnyField descriptor;
  int offset;
  int width;
};

// Builds a row from one spelling of class and field, so trace text and descriptor cannot drift
// apart. The descriptor is the class's own member: renaming a field stops the build, and only
// offset and width are written by hand.
#define FIELD(CLASS, NAME, OFFSET, WIDTH) \
  FieldCase { E::CLASS, #CLASS "::" #NAME, CKVEvent_##CLASS::NAME, OFFSET, WIDTH }

// Gaps between rows are real: REQ_BOOST_INVESTMENT has a one-byte flag at 24 and its next field at
// 28, which leaves 25 to 27 unclaimed. The test covers such bytes as well, since it demands that
// everything outside the written field stays put. Apart from the chat length, the counts and
// entries of variable classes have no row here; the path and battle tests look at those.
const FieldCase kFieldCases[] = {
    FIELD(APPMSG_CHATSTRING, kPlayer, 20, 4),
    FIELD(APPMSG_CHATSTRING, kTextLength, 24, 2),
    FIELD(APPMSG_SCENARIO, kSeed, 20, 4),
    FIELD(APPMSG_SCENARIO, kFileName, 24, 128),
    FIELD(APPMSG_SCENARIO, kFileSize, 152, 4),
    FIELD(APPMSG_SCENARIO, kChecksum, 156, 4),
    FIELD(APPMSG_COUNTRY, kSessionPlayerId, 20, 4),
    FIELD(APPMSG_COUNTRY, kCountry, 24, 4),
    FIELD(APPMSG_COUNTRY, kIsHost, 28, 1),
    FIELD(APPSET_VICTORY, kValues, 20, 16),
    FIELD(APPSET_OPTIONS, kOptions, 20, 52),
    FIELD(PLAYER_DATA, kPlayerIndex, 20, 4),
    FIELD(PLAYER_DATA, kSessionPlayerId, 24, 4),
    FIELD(PLAYER_DATA, kRecordWord1, 28, 4),
    FIELD(PLAYER_DATA, kName, 32, 64),
    FIELD(PLAYER_DATA, kRecordWord6, 96, 4),
    FIELD(PLAYER_DATA, kCountry, 100, 4),
    FIELD(PLAYER_DATA, kPlayerCount, 104, 4),
    FIELD(PLAYER_REMOVE, kValue, 20, 4),
    FIELD(BOOTUP_READY, kPlayer, 20, 4),
    FIELD(MOUSEMOVE, kKey, 20, 4),
    FIELD(MOUSEMOVE, kExtra, 24, 4),
    FIELD(MOUSEMOVE, kX, 28, 4),
    FIELD(MOUSEMOVE, kY, 32, 4),
    FIELD(TIMER_MONTH, kNewDate, 20, 8),
    FIELD(TICK_ANIMATIONS, kPeriods, 20, 4),
    FIELD(COMBAT_CREATE, kKind, 20, 4),
    FIELD(COMBAT_CREATE, kCombat, 24, 8),
    FIELD(COMBAT_CREATE, kSentDate, 32, 8),
    FIELD(COMBAT_REMOVE_UNIT, kCombat, 20, 8),
    FIELD(COMBAT_REMOVE_UNIT, kUnit, 28, 8),
    FIELD(COMBAT_REMOVE_UNIT, kSide, 36, 1),
    FIELD(COMBAT_RETREAT, kCombat, 20, 8),
    FIELD(COMBAT_RETREAT, kProvince, 28, 4),
    FIELD(COMBAT_RETREAT, kSide, 32, 1),
    FIELD(COMBAT_RESULT, kCombat, 20, 8),
    FIELD(COMBAT_RESULT, kKind, 28, 4),
    FIELD(COMBAT_RESULT, kResult, 32, 4),
    FIELD(COMBAT_RESULT, kFlag, 36, 1),
    FIELD(SIEGE_RESULT, kCombat, 20, 8),
    FIELD(SIEGE_RESULT, kResult, 28, 4),
    FIELD(CREATE_FORTRESS_UNIT, kCombat, 20, 8),
    FIELD(CREATE_FORTRESS_UNIT, kPeriodCount, 28, 4),
    FIELD(CREATE_FORTRESS_UNIT, kFortress, 32, 8),
    FIELD(CREATE_FORTRESS_UNIT, kStrength, 40, 4),
    FIELD(CREATE_FORTRESS_UNIT, kZero1, 44, 4),
    FIELD(CREATE_FORTRESS_UNIT, kZero2, 48, 4),
    FIELD(FORTRESS_DAMAGE, kDamage, 20, 4),
    FIELD(UNIT_ADD_DESTINATION, kProvince, 20, 4),
    FIELD(UNIT_ADD_DESTINATION, kUnit, 24, 8),
    FIELD(UNITMOVECANCEL, kUnit, 20, 8),
    FIELD(UNIT_FINISH, kFlag, 20, 1),
    FIELD(UNITMOVEPATH, kReplace, 28, 2),
    FIELD(UNITMOVE_ADD_DEST, kUnit, 20, 8),
    FIELD(UNITMOVE_ADD_DEST, kTarget, 28, 4),
    FIELD(UNITMOVE_ADD_DEST, kNewDestination, 32, 1),
    FIELD(UNITLOSSES, kUnit, 20, 8),
    FIELD(UNITLOSSES, kLosses, 28, 4),
    FIELD(SET_IN_PROVINCE, kValue, 20, 4),
    FIELD(PROVCHANGECONTROL, kCountry, 20, 4),
    FIELD(RENAME_OBJECT, kBytes, 20, 72),
    FIELD(Type56, kUnit, 20, 8),
    FIELD(Type56, kProvince, 28, 4),
    FIELD(REQUEST_MERGE, kFirst, 20, 8),
    FIELD(REQUEST_MERGE, kSecond, 28, 8),
    FIELD(GAME_WINNER, kWinner, 20, 4),
    FIELD(GAINMONEY, kValue1, 20, 4),
    FIELD(GAINMONEY, kValue2, 24, 4),
    FIELD(REQUEST_TRANSFER_TROOPS, kFirst, 20, 8),
    FIELD(REQUEST_TRANSFER_TROOPS, kSecond, 28, 8),
    FIELD(REQUEST_TRANSFER_TROOPS, kTroopType, 36, 4),
    FIELD(REQUEST_TRANSFER_TROOPS, kAmount, 40, 4),
    FIELD(REQ_BUILD_FACILITY, kBytes, 20, 24),
    FIELD(EXEC_BUILD_FACILITY, kValue20, 20, 4),
    FIELD(EXEC_BUILD_FACILITY, kValue24, 24, 4),
    FIELD(EXEC_BUILD_FACILITY, kDate, 28, 8),
    FIELD(EXEC_BUILD_FACILITY, kNullId, 36, 8),
    FIELD(EXEC_BUILD_FACILITY, kValue44, 44, 4),
    FIELD(EXEC_BUILD_FACILITY, kObject, 48, 8),
    FIELD(EXEC_BUILD_FACILITY, kCountry, 56, 4),
    FIELD(REQ_BOOST_INVESTMENT, kInvestment, 20, 4),
    FIELD(REQ_BOOST_INVESTMENT, kFlag, 24, 1),
    FIELD(REQ_BOOST_INVESTMENT, kProvince, 28, 4),
    FIELD(CREATE_ARMY, kProvince, 20, 4),
    FIELD(CREATE_ARMY, kZeroDate, 28, 8),
    FIELD(CREATE_ARMY, kAgent, 36, 8),
    FIELD(CREATE_ARMY, kSentDate, 44, 8),
    FIELD(CREATE_ARMY, kArmy, 52, 8),
    FIELD(CREATE_ARMY, kTroops, 60, 20),
    FIELD(CREATE_ARMY, kMarker, 80, 8),
    FIELD(CREATE_ARMY_ON_FLEET, kZeroDate, 28, 8),
    FIELD(CREATE_ARMY_ON_FLEET, kArmy, 44, 8),
    FIELD(CREATE_ARMY_ON_FLEET, kFleet, 52, 8),
    FIELD(CREATE_ARMY_ON_FLEET, kSecondId, 60, 8),
    FIELD(CREATE_ARMY_ON_FLEET, kTroops, 68, 20),
    FIELD(BUILD_FLEET, kProvince, 20, 4),
    FIELD(BUILD_FLEET, kZeroDate, 28, 8),
    FIELD(BUILD_FLEET, kAgent, 36, 8),
    FIELD(BUILD_FLEET, kSentDate, 44, 8),
    FIELD(BUILD_FLEET, kFleet, 52, 8),
    FIELD(BUILD_FLEET, kShips, 60, 12),
    FIELD(BUILD_FLEET, kMarker, 72, 8),
    FIELD(PROVBATTLEWON, kProvince, 20, 4),
    FIELD(PROVBATTLEWON, kFlag, 24, 2),
    FIELD(PROVBATTLELOST, kProvince, 20, 4),
    FIELD(PROVBATTLELOST, kFlag, 24, 2),
    FIELD(EXPIRE_CONSTRUCTION, kObject, 20, 8),
    FIELD(EXPIRE_CONSTRUCTION, kValue, 28, 4),
    FIELD(REQUEST_INVESTMENT_CHANGE, kCountry, 20, 4),
    FIELD(REQUEST_INVESTMENT_CHANGE, kValues, 24, 24),
    FIELD(EXECUTE_EVENT, kEvent, 20, 8),
    FIELD(EXECUTE_EVENT, kCountry, 28, 8),
    FIELD(EXECUTE_EVENT, kAction, 36, 4),
    FIELD(INFLATION, kValue, 20, 4),
    FIELD(SET_SEND_DATE, kValue, 20, 4),
    FIELD(SET_SEND_DATE, kDate, 24, 8),
    FIELD(KILL, kObject, 20, 8),
    FIELD(PAUSE, kPlayer, 20, 4),
    FIELD(Type147, kBytes, 20, 16),
    FIELD(TICK_RESOURCE, kResource, 20, 4),
    FIELD(SET_MAINTENANCE, kCountry, 20, 4),
    FIELD(SET_MAINTENANCE, kValue1, 24, 4),
    FIELD(SET_MAINTENANCE, kValue2, 28, 4),
    FIELD(WE_DECLARE_WAR, kCountry, 20, 4),
    FIELD(WE_DECLARE_WAR, kOtherCountry, 24, 4),
    FIELD(REQ_OFFER_PEACE, kCountry, 20, 4),
    FIELD(REQ_OFFER_PEACE, kOtherCountry, 24, 4),
    FIELD(REQ_JOIN_ALLIANCE, kCountry, 20, 4),
    FIELD(REQ_JOIN_ALLIANCE, kOtherCountry, 24, 4),
    FIELD(SENDGIFT, kValue1, 20, 4),
    FIELD(SENDGIFT, kValue2, 24, 4),
    FIELD(CHANGE_INCOME_PROVINCE, kValue, 20, 4),
    FIELD(REQ_START_BUILD_IMPROVEMENT, kProvince, 20, 4),
    FIELD(REQ_START_BUILD_IMPROVEMENT, kBuilding, 24, 4),
    FIELD(REQ_START_BUILD_IMPROVEMENT, kConstruction, 28, 8),
    FIELD(REQ_START_BUILD_IMPROVEMENT, kCountry, 36, 4),
    FIELD(REQ_RELATION, kZero, 20, 4),
    FIELD(REQ_RELATION, kAmount, 24, 4),
    FIELD(REQ_RELATION, kKind, 28, 4),
    FIELD(REQ_RELATION, kCountry, 32, 4),
    FIELD(REQ_RELATION, kOtherCountry, 36, 4),
    FIELD(Type194, kLeader, 20, 4),
    FIELD(Type194, kFlag, 24, 1),
    FIELD(Type195, kValue, 20, 4),
    FIELD(AI_TICK, kValue, 20, 4),
    FIELD(Type201, kPlayer, 20, 4),
    FIELD(Type201, kFileSize, 24, 4),
    FIELD(Type202, kData, 20, 16384),
    FIELD(Type202, kPlayer, 16404, 4),
    FIELD(Type202, kByteCount, 16408, 4),
    FIELD(Type204, kValue1, 20, 4),
    FIELD(Type204, kValue2, 24, 4),
    FIELD(UNITSIZELOSSES, kBytes, 20, 20),
};
#undef FIELD

// Writes a distinct value through the descriptor and answers the bytes it expects at the
// field's offset (little-endian); checks the value reads back.
std::vector<std::uint8_t> WriteAndExpect(CKVPayloadEvent& event, const AnyField& descriptor,
                                         int seed) {
  std::vector<std::uint8_t> bytes;
  // Shifts put the lowest byte first whatever the byte order of the machine: 0xA101 with width 2
  // becomes 01 A1.
  auto little = [&bytes](std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  // The generic lambda is compiled once for each alternative, and if constexpr drops the branches
  // that would not compile for that type. A new descriptor type without a branch would return no
  // bytes, which the width check in the calling test catches.
  std::visit(
      [&](auto field) {
        using F = decltype(field);
        if constexpr (std::is_same_v<F, I32Field>) {
          // Negative, with four different bytes: seed 1 gives -0x12345601, stored as FF A9 CB ED.
          // A field that is too narrow fails on reading back, and one with its bytes swapped fails
          // on the byte comparison.
          const std::int32_t v = -0x12345600 - seed;
          EXPECT_TRUE(event.Set(field, v));
          EXPECT_EQ(event.Get(field), v);
          little(static_cast<std::uint32_t>(v), 4);
        } else if constexpr (std::is_same_v<F, U16Field>) {
          const std::uint16_t v = static_cast<std::uint16_t>(0xA100 + seed);
          EXPECT_TRUE(event.Set(field, v));
          EXPECT_EQ(event.Get(field), v);
          little(v, 2);
        } else if constexpr (std::is_same_v<F, U8Field>) {
          // Once the seed reaches 128 the sum passes 255, and the cast lets it wrap around.
          const std::uint8_t v = static_cast<std::uint8_t>(0x80 + seed);
          EXPECT_TRUE(event.Set(field, v));
          EXPECT_EQ(event.Get(field), v);
          little(v, 1);
        } else if constexpr (std::is_same_v<F, F32Field>) {
          // A small whole number plus a half is exact in a float, so plain equality holds after
          // the round trip.
          const float v = 2.5f + seed;
          EXPECT_TRUE(event.Set(field, v));
          EXPECT_EQ(event.Get(field), v);
          std::uint32_t image;
          // Copying the bits avoids reading a float through an integer pointer, which C++ does not
          // allow. 3.5f becomes 0x40600000.
          std::memcpy(&image, &v, 4);
          little(image, 4);
        } else if constexpr (std::is_same_v<F, IdField>) {
          // An id takes eight bytes: the 16-bit type, two zero bytes, then the 32-bit number. Seed
          // 1 gives type 0x1269 and number -1001, stored as 69 12 00 00 17 FC FF FF.
          const CObjectId v(static_cast<std::uint16_t>(0x1268 + seed), -1000 - seed);
          EXPECT_TRUE(event.Set(field, v));
          EXPECT_EQ(event.Get(field), v);
          little(v.type, 2);
          little(0, 2);
          little(static_cast<std::uint32_t>(v.number), 4);
        } else if constexpr (std::is_same_v<F, DateField>) {
          // A date starts with four reserved bytes, zero in a fresh event, then come day, month
          // and a 16-bit year. The negative year checks that the sign survives: -1201 is stored as
          // 4F FB.
          const CDate v(29, 11, -1200 - seed);
          EXPECT_TRUE(event.Set(field, v));
          EXPECT_EQ(event.Get(field), v);
          little(0, 4);
          little(29, 1);
          little(11, 1);
          little(static_cast<std::uint16_t>(v.year), 2);
        } else if constexpr (std::is_same_v<F, I32ArrayField>) {
          // Each element gets its own value, so two elements that share bytes or lie in the wrong
          // order show up.
          for (int i = 0; i < field.count; ++i) {
            EXPECT_TRUE(event.Set(field, i, 1000 * seed + i));
            EXPECT_EQ(event.Get(field, i), 1000 * seed + i);
            little(static_cast<std::uint32_t>(1000 * seed + i), 4);
          }
          // One past the end and one before the start are refused. That they also leave the
          // payload alone is checked by the caller, which compares the bytes after this function
          // returns.
          EXPECT_FALSE(event.Set(field, field.count, 1));
          EXPECT_FALSE(event.Set(field, -1, 1));
        } else if constexpr (std::is_same_v<F, TextField>) {
          // Ten characters too many force a cut. A field with a capacity of 64 keeps 63 letters
          // and a closing zero, so the stored text ends inside its field.
          const std::string text(field.capacity + 10, 'a' + seed % 26);
          EXPECT_TRUE(WriteText(event, field, text));
          EXPECT_EQ(ReadText(event, field), text.substr(0, field.capacity - 1));
          bytes.assign(field.capacity, static_cast<std::uint8_t>('a' + seed % 26));
          bytes.back() = 0;
        } else if constexpr (std::is_same_v<F, RawField>) {
          // FieldBytes gives a view into the payload itself, so writing to the span is the write
          // under test and no Set is needed.
          auto span = FieldBytes(event, field);
          EXPECT_EQ(span.size(), field.size);
          for (std::size_t i = 0; i < span.size(); ++i) {
            span[i] = static_cast<std::uint8_t>(i + seed);
            bytes.push_back(span[i]);
          }
        }
      },
      descriptor);
  return bytes;
}

TEST(EventPayloadTables, FieldsLieAtTheirOffsets) {
  // Fields of one class are written in turn; each write changes exactly its own bytes.
  std::map<EventClass, std::unique_ptr<CKVPayloadEvent>> events;
  // A new seed for each row gives the fields of one class different values, so a write that strays
  // onto a neighbour changes its bytes and is noticed.
  int seed = 1;
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(c.field);
    // The first row of a class finds an empty pointer in the map and builds the event. Later rows
    // reuse it with the earlier fields still filled, which is what makes overlapping fields
    // visible.
    auto& event = events[c.cls];
    if (!event) event.reset(CreateEventOfClass(c.cls, TypeOfClass(c.cls), g_NullId));
    // A row that reached past the payload would have its tail silently left out of the loop below,
    // which ends at PayloadSize.
    ASSERT_LE(c.offset + c.width, event->PayloadSize());
    // A copy and not a pointer, since the payload is about to change.
    const std::vector<std::uint8_t> before(event->Payload(),
                                           event->Payload() + event->PayloadSize());
    const std::vector<std::uint8_t> expected = WriteAndExpect(*event, c.descriptor, seed++);
    // Guards the indexing below, where expected[i - c.offset] runs up to width - 1.
    ASSERT_EQ(static_cast<int>(expected.size()), c.width);
    const std::uint8_t* p = event->Payload();
    for (int i = 0; i < event->PayloadSize(); ++i) {
      if (i >= c.offset && i < c.offset + c.width) {
        EXPECT_EQ(p[i], expected[i - c.offset]) << "byte " << i;
      } else {
        EXPECT_EQ(p[i], before[i]) << "byte " << i << " outside the field changed";
      }
    }
  }
}

// Variable payloads.

TEST(EventPayloads, ChatLineSizes) {
  // The size is 26 bytes up to the text, the text, its zero and four more bytes: 26 + n + 1 + 4,
  // or 31 + n. Five characters give 36.
  for (int n : {0, 5, 200}) {
    SCOPED_TRACE(n);
    const std::string text(n, 'x');
    CKVEvent_APPMSG_CHATSTRING chat(text, 3, g_SystemId);
    EXPECT_EQ(chat.PayloadSize(), 31 + n);
    EXPECT_EQ(chat.GetType(), 0);
    EXPECT_EQ(chat.GetReceiver(), g_SystemId);
    EXPECT_EQ(chat.Get(CKVEvent_APPMSG_CHATSTRING::kPlayer), 3);
    // The stored length counts the closing zero, so even an empty text has length 1.
    EXPECT_EQ(chat.Get(CKVEvent_APPMSG_CHATSTRING::kTextLength), n + 1);
    EXPECT_EQ(CKVEvent_APPMSG_CHATSTRING::Text(chat), text);
    const std::uint8_t* p = chat.Payload();
    for (int i = 26 + n; i < 31 + n; ++i) EXPECT_EQ(p[i], 0) << i;
  }
  CKVEvent_APPMSG_CHATSTRING chat("Hello", 0, g_SystemId);
  CKVNetEvent copy;
  ASSERT_TRUE(copy.Pack(chat));
  // Two more than the payload of 36, which is what a packed copy adds.
  EXPECT_EQ(copy.WireLength(), 38);
}

TEST(EventPayloads, ChatTextWithWindows1252Bytes) {
  // Two of the characters are single bytes above 0x7F. They must come back as they were; a
  // conversion to UTF-8 would make two bytes of each and change the length. The hex escapes end by
  // themselves, since the letter l is no hex digit.
  const std::string text = "Sk\xE5l \xF6l";
  CKVEvent_APPMSG_CHATSTRING chat(text, 1, g_SystemId);
  EXPECT_EQ(CKVEvent_APPMSG_CHATSTRING::Text(chat), text);
}

TEST(EventPayloads, PathOfThreeProvinces) {
  const CObjectId unit(4712, 9);
  const int provinces[] = {17, 138, 2};
  // Steps are 16-bit province numbers behind the fixed part, so three of them give 38 + 3 * 2 = 44
  // bytes. The event goes to the unit itself, while the unit server is named as its sender.
  CKVEvent_UNITMOVEPATH path(unit, true, provinces);
  EXPECT_EQ(path.PayloadSize(), 44);
  EXPECT_EQ(path.GetType(), _CKVEVT_UNITMOVEPATH_);
  EXPECT_EQ(path.GetReceiver(), unit);
  EXPECT_EQ(path.GetSender(), g_UnitServerId);
  EXPECT_EQ(path.Get(CKVEvent_UNITMOVEPATH::kReplace), 1);
  const std::uint8_t* p = path.Payload();
  // The shift binds tighter than the bitwise or, so this joins the low byte with the high one
  // moved up. 138 is stored as 8A 00.
  EXPECT_EQ(p[30] | p[31] << 8, 3);
  EXPECT_EQ(p[32] | p[33] << 8, 17);
  EXPECT_EQ(p[34] | p[35] << 8, 138);
  EXPECT_EQ(p[36] | p[37] << 8, 2);
  // The six closing bytes move along with the steps: they begin at 32 + 3 * 2 = 38.
  for (int i = 38; i < 44; ++i) EXPECT_EQ(p[i], 0) << i;
  // The unit travels as the receiver in the header, and the bytes from 20 to 27 stay zero.
  for (int i = 20; i < 28; ++i) EXPECT_EQ(p[i], 0) << i;
  ASSERT_EQ(CKVEvent_UNITMOVEPATH::StepCount(path), 3);
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::Step(path, 1), 138);
  // A step past the count reads as 0 and not as an error, so a caller needs StepCount to tell a
  // missing step from a stored 0.
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::Step(path, 3), 0);

  // An empty path is allowed and has the bare class size of 38 bytes.
  CKVEvent_UNITMOVEPATH append(unit, false, {});
  EXPECT_EQ(append.PayloadSize(), 38);
  EXPECT_EQ(append.Get(CKVEvent_UNITMOVEPATH::kReplace), 0);
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::StepCount(append), 0);
}

TEST(EventPayloads, BattleWonEntries) {
  // -1 and 70000 do not fit an unsigned 16-bit number, so the read-back fails if entries are
  // stored as narrowly as the steps of a path.
  const std::int32_t entries[] = {5, -1, 70000, 3};
  CKVEvent_PROVBATTLEWON won(_CKVEVT_PROVBATTLEWON_, CObjectId(3, 12), entries);
  won.Set(CKVEvent_PROVBATTLEWON::kProvince, 44);
  won.Set(CKVEvent_PROVBATTLEWON::kFlag, std::uint16_t{1});
  EXPECT_EQ(won.PayloadSize(), 38 + 16);
  ASSERT_EQ(EntryCount(won, CKVEvent_PROVBATTLEWON::kEntries), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(ReadEntry(won, CKVEvent_PROVBATTLEWON::kEntries, i), entries[i]);
  std::int32_t third;
  // Entry 2 starts at 32 + 2 * 4 = 40. It is copied out with memcpy, because a byte pointer
  // promises nothing about the alignment of an int.
  std::memcpy(&third, won.Payload() + 32 + 8, 4);
  EXPECT_EQ(third, 70000);
  // Four entries end before 48, and the six closing zeros run to 53, the last byte of 54.
  for (int i = 48; i < 54; ++i) EXPECT_EQ(won.Payload()[i], 0) << i;
}

// Counts that disagree with the payload.

TEST(EventPayloads, CountLargerThanThePayloadIsClamped) {
  const int provinces[] = {1, 2, 3};
  CKVEvent_UNITMOVEPATH path(CObjectId(4712, 1), true, provinces);
  // Overwrites the count directly: offset 30 is where this class keeps it. The storage stays at 44
  // bytes, so taking a count of 65535 at its word would read far outside it.
  path.Set(U16Field{30}, std::uint16_t{0xFFFF});
  // Never more than the bytes held: 44, with room for 6 entries after +32.
  EXPECT_EQ(path.PayloadSize(), 44);
  // (44 - 32) / 2 = 6: the room up to the end of the storage counts, the six closing bytes
  // included. Steps 3 to 5 therefore exist but read as the zeros of that tail.
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::StepCount(path), 6);
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::Step(path, 5), 0);
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::Step(path, 6), 0);
  // Writing has the same limit as reading: index 6 would start at byte 44, the first one not held.
  EXPECT_FALSE(WriteEntry(path, CKVEvent_UNITMOVEPATH::kSteps, 6, 9));
  CKVNetEvent copy;
  ASSERT_TRUE(copy.Pack(path));
  EXPECT_EQ(copy.WireLength(), 46);

  CKVEvent_APPMSG_CHATSTRING chat("abc", 0, g_SystemId);
  // The size stays 31 + 3 = 34. The text ends at its first zero and not at the stored length,
  // hence abc with nothing after it.
  chat.Set(CKVEvent_APPMSG_CHATSTRING::kTextLength, std::uint16_t{60000});
  EXPECT_EQ(chat.PayloadSize(), 34);
  EXPECT_EQ(CKVEvent_APPMSG_CHATSTRING::Text(chat), "abc");
}

TEST(EventPayloads, CountSmallerThanTheEntriesShortensThePayload) {
  const int provinces[] = {7, 8, 9};
  CKVEvent_UNITMOVEPATH path(CObjectId(4712, 1), true, provinces);
  // With a count of 1 the size is worked out as 38 + 1 * 2 = 40, although 44 bytes are held. The 8
  // and the 9 are still in the storage, yet step 1 reads as 0: a low count limits what can be
  // read, as the storage did in the test above.
  path.Set(U16Field{30}, std::uint16_t{1});
  EXPECT_EQ(path.PayloadSize(), 40);
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::StepCount(path), 1);
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::Step(path, 0), 7);
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::Step(path, 1), 0);
}

// A payload as another machine sends it, rebuilt by the received-event factory; the whole
// payload arrives, as in a wire copy packed on this machine.
std::unique_ptr<CKVPayloadEvent> Received(std::span<const std::uint8_t> payload) {
  struct Raw : CKVEvent {
    // The base is built before the vector exists, so it starts with a null payload and gets the
    // real pointer in the body. That pointer is good only as long as the vector is neither resized
    // nor destroyed.
    explicit Raw(std::span<const std::uint8_t> bytes) : CKVEvent(nullptr), storage(bytes.begin(), bytes.end()) {
      SetPayload(storage.data());
    }
    // Reports exactly the bytes given, so a test can send a length that no sender would build. The
    // cast limits it to 16 bits.
    std::uint16_t PayloadSize() const override { return static_cast<std::uint16_t>(storage.size()); }
    std::vector<std::uint8_t> storage;
  };
  Raw raw(payload);
  CKVNetEvent copy;
  // Null therefore has two sources, a payload that cannot be packed and one that the factory
  // refuses. Callers check the pointer before they use it.
  if (!copy.Pack(raw)) return nullptr;
  return std::unique_ptr<CKVPayloadEvent>(CreateReceivedEvent(copy));
}

TEST(EventPayloads, ReceivedChatWithoutItsZeroStopsAtThePayloadEnd) {
  // 34 bytes of z, of which the first 26 are then cleared: type 0, a null receiver and player 0.
  // That leaves eight z up to the end and no closing zero behind the text.
  std::vector<std::uint8_t> bytes(34, 'z');
  std::memset(bytes.data(), 0, 26);
  // Claims far more than arrived. With 26 bytes ahead of the text and four behind it, 34 bytes
  // leave room for 34 - 26 - 4 = 4. The last of these becomes the closing zero, which leaves three
  // z.
  const std::uint16_t length = 9000;
  std::memcpy(bytes.data() + 24, &length, 2);
  std::unique_ptr<CKVPayloadEvent> chat(Received(bytes));
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->PayloadSize(), 34);
  // The length is cut to the bytes that arrived, and the text ends with its zero.
  EXPECT_EQ(chat->Get(CKVEvent_APPMSG_CHATSTRING::kTextLength), 4);
  EXPECT_EQ(CKVEvent_APPMSG_CHATSTRING::Text(*chat), std::string(3, 'z'));
}

TEST(EventPayloads, FieldsOutsideThePayloadReadZeroAndAreNotWritten) {
  // Only the bytes 20 to 23 lie behind the header here, so an eight-byte field at 20 does not fit.
  CKVEvent_UNIT_FINISH finish(_CKVEVT_UNIT_FINISH_, CObjectId(4712, 4));
  // A 24-byte payload read through the 28-byte layout of its receiving class.
  EXPECT_EQ(ReadField(finish, CKVEvent_UNITMOVECANCEL::kUnit), g_NullId);
  EXPECT_FALSE(WriteField(finish, CKVEvent_UNITMOVECANCEL::kUnit, CObjectId(1, 1)));
  // Four bytes from 21 would end at 24, one past the last; a number is read whole or not at all.
  // From 20 it just fits.
  EXPECT_EQ(ReadField(finish, I32Field{21}), 0);
  EXPECT_FALSE(WriteField(finish, I32Field{21}, 5));
  EXPECT_TRUE(WriteField(finish, I32Field{20}, 5));
  EXPECT_EQ(ReadField(finish, DateField{20}), CDate());
  // Raw fields differ from numbers: the view is cut to what is there. Starting at 24 leaves
  // nothing, starting at 20 leaves four of the ten bytes asked for.
  EXPECT_TRUE(FieldBytes(finish, RawField{24, 10}).empty());
  EXPECT_EQ(FieldBytes(finish, RawField{20, 10}).size(), 4u);
  // A text is refused for writing if its whole capacity does not fit, but reading makes do with
  // the bytes there are. Those are 05 00 00 00 from the write of 5 above, so the text is one
  // character long. Moving that write changes this result.
  EXPECT_FALSE(WriteText(finish, TextField{20, 8}, "abc"));
  EXPECT_EQ(ReadText(finish, TextField{20, 8}), "\x05");
  // The count itself would lie beyond the payload, which is taken as no entries.
  EXPECT_EQ(EntryCount(finish, EntryList{60, 64, 4}), 0);
}

// Rebuilding received payloads.

std::vector<std::uint8_t> PayloadOf(const CKVEvent& event) {
  // Two pointers in braces pick the vector's range constructor, so this copies the bytes between
  // them. The end comes from PayloadSize, so bytes held beyond a lowered count are left out.
  return {event.Payload(), event.Payload() + event.PayloadSize()};
}

TEST(EventPayloads, RebuiltEventsKeepTheirBytes) {
  for (const TypeCase& c : kTypeCases) {
    // Types refused from the network have nothing to compare; a selection of them is tried in
    // RefusedAndShortPayloadsAreNotRebuilt.
    if (c.rebuilt == E::kNone) continue;
    SCOPED_TRACE(c.type);
    // Some types have a receiving class and no building class, such as 84. Those are built in the
    // receiving class to begin with.
    const EventClass sent = c.built != E::kNone ? c.built : c.rebuilt;
    std::unique_ptr<CKVPayloadEvent> original(CreateEventOfClass(sent, c.type, CObjectId(3, 7)));
    original->SetDate(CDate(4, 5, 1250));
    // Starts behind the header, so type, date and receiver keep the values set above. Neighbouring
    // bytes get different values, so a shifted copy cannot match.
    for (std::size_t i = 20; i < original->PayloadSize(); ++i) {
      // A count filled with the pattern would disagree with the entries held and be mended by the
      // factory, and the bytes would no longer match. Stopping here leaves the true count and an
      // empty variable part.
      if (original->Info().IsVariable() && i == original->Info().entries.countOffset) break;
      original->Payload()[i] = static_cast<std::uint8_t>(i * 7);
    }
    // Texts end with their zero and a chunk holds no more than a chunk, as senders make them
    // (the factory mends anything else).
    switch (original->Class()) {
      case E::APPMSG_SCENARIO: WriteText(*original, CKVEvent_APPMSG_SCENARIO::kFileName, "s"); break;
      case E::PLAYER_DATA: WriteText(*original, CKVEvent_PLAYER_DATA::kName, "p"); break;
      // Byte 91 is the last of the 92 in this class, so whatever the pattern put into the text
      // ends inside the payload.
      case E::RENAME_OBJECT: original->Payload()[91] = 0; break;
      // The pattern would make a negative byte count; 100 lies within the 16384 bytes of kData, so
      // the factory leaves it alone.
      case E::Type202: original->Set(CKVEvent_Type202::kByteCount, 100); break;
      default: break;
    }
    original->SetSendFlag(true);
    // Taken after the changes above, as the rebuilt event is compared with these bytes.
    const auto bytes = PayloadOf(*original);
    std::unique_ptr<CKVPayloadEvent> rebuilt(Received(bytes));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->Class(), c.rebuilt);
    // Holds across a change of class as well: type 72 goes out as UNIT_FINISH and comes back as
    // UNITMOVECANCEL with the same bytes.
    EXPECT_EQ(PayloadOf(*rebuilt), bytes);
    EXPECT_EQ(rebuilt->GetType(), c.type);
    EXPECT_EQ(rebuilt->GetDate(), CDate(4, 5, 1250));
    EXPECT_EQ(rebuilt->GetReceiver(), CObjectId(3, 7));
    // The original had its send flag set, and the flag does not travel. Were it kept, an event
    // that came from the network would be marked for sending again.
    EXPECT_FALSE(rebuilt->SendFlag());
    EXPECT_TRUE(rebuilt->HandleLocallyFlag());
  }
}

TEST(EventPayloads, RebuiltSizeIsTheReceivedSize) {
  // A battle lost (28 bytes) rebuilt in the class of a battle won keeps its 28 bytes.
  CKVEvent_PROVBATTLELOST lost(_CKVEVT_PROVBATTLELOST_, CObjectId(3, 2));
  lost.Set(CKVEvent_PROVBATTLELOST::kProvince, 61);
  lost.Set(CKVEvent_PROVBATTLELOST::kFlag, std::uint16_t{1});
  std::unique_ptr<CKVPayloadEvent> won(Received(PayloadOf(lost)));
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won->Class(), E::PROVBATTLEWON);
  EXPECT_EQ(won->PayloadSize(), 28);
  // Read with the descriptor of the class that was sent, not of the class that came back.
  // ReadField goes by the bytes present, so it works across classes.
  EXPECT_EQ(ReadField(*won, CKVEvent_PROVBATTLELOST::kProvince), 61);
  EXPECT_EQ(ReadField(*won, CKVEvent_PROVBATTLELOST::kFlag), 1);
  // The count would start at 28, the first byte that did not arrive, so there are no entries.
  EXPECT_EQ(EntryCount(*won, CKVEvent_PROVBATTLEWON::kEntries), 0);

  // A unit finish (24 bytes) stays 24 bytes in its 28-byte receiving class.
  CKVEvent_UNIT_FINISH finish(_CKVEVT_UNIT_FINISH_, CObjectId(4712, 1));
  finish.Set(CKVEvent_UNIT_FINISH::kFlag, std::uint8_t{1});
  std::unique_ptr<CKVPayloadEvent> cancel(Received(PayloadOf(finish)));
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->Class(), E::UNITMOVECANCEL);
  EXPECT_EQ(cancel->PayloadSize(), 24);
  EXPECT_EQ(ReadField(*cancel, CKVEvent_UNIT_FINISH::kFlag), 1);
  CKVNetEvent copy;
  // Packing a rebuilt event again must not grow it to the 28 bytes of its class: 24 and the 2 that
  // packing adds give 26.
  ASSERT_TRUE(copy.Pack(*cancel));
  EXPECT_EQ(copy.WireLength(), 26);

  // The host's 60-byte facility answer keeps its country at +56 in the 44-byte class.
  CKVEvent_EXEC_BUILD_FACILITY exec(_CKVEVT_EXEC_BUILD_FACILITY_, CObjectId(3, 9));
  exec.Set(CKVEvent_EXEC_BUILD_FACILITY::kCountry, 9);
  std::unique_ptr<CKVPayloadEvent> request(Received(PayloadOf(exec)));
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->Class(), E::REQ_BUILD_FACILITY);
  // +56 lies past the receiving class's own 44 bytes and can be read only because the received
  // length was kept.
  EXPECT_EQ(ReadField(*request, CKVEvent_EXEC_BUILD_FACILITY::kCountry), 9);
}

TEST(EventPayloads, RefusedAndShortPayloadsAreNotRebuilt) {
  // Window input, ticks, the host's own timed steps and the local services never come from
  // another machine.
  for (int type : {4, 7, 13, 20, 24, 30, 56, 80, 141, 150, 188, 195, 207, -1}) {
    SCOPED_TRACE(type);
    // Long enough that the refusal comes from the type number and not from a missing header. 207
    // and -1 have no row in the type table at all.
    std::vector<std::uint8_t> bytes(60, 0);
    std::memcpy(bytes.data(), &type, 4);
    EXPECT_EQ(Received(bytes), nullptr);
  }
  std::vector<std::uint8_t> shortPayload(19, 0);  // type 0 but no room for the header
  EXPECT_EQ(Received(shortPayload), nullptr);
  EXPECT_EQ(Received({}), nullptr);
  // A header alone, for a class with fields: shorter than any sender builds it.
  std::vector<std::uint8_t> header(20, 0);
  // The class takes 36 bytes and 20 arrive. Being shorter than the receiving class is not in
  // itself the reason, as the 24-byte unit finish above was accepted in a 28-byte class.
  const int type = _CKVEVT_UNITMOVE_ADD_DEST_;
  std::memcpy(header.data(), &type, 4);
  EXPECT_EQ(Received(header), nullptr);
}

TEST(EventPayloads, CopyConstructorPadsAShortPayloadToTheHeader) {
  // The factory's constructor, reached as the factory reaches it: from a derived class.
  struct ReceivedPlain : CKVEventPlain {
    explicit ReceivedPlain(std::span<const std::uint8_t> bytes)
        : CKVEventPlain(kReceivedPayload, bytes) {}
  };
  // Not even the four bytes of a type number. The missing ones are filled with zeros, so the type
  // still reads as 1 and the receiver as null. The factory refuses payloads without a full header,
  // but the constructor copes with them on its own.
  const std::uint8_t three[] = {1, 0, 0};
  ReceivedPlain plain(three);
  EXPECT_EQ(plain.PayloadSize(), 20);
  EXPECT_EQ(plain.GetType(), 1);
  EXPECT_EQ(plain.GetReceiver(), g_NullId);
}

// Dates, senders, special constructors.

TEST(EventPayloads, ReservedBytesOfADateAreKeptAndIgnored) {
  CKVEvent_SET_SEND_DATE a(_CKVEVT_SET_SEND_DATE_, CObjectId(3, 1));
  CKVEvent_SET_SEND_DATE b(_CKVEVT_SET_SEND_DATE_, CObjectId(3, 1));
  // 24 to 27 are the reserved first half of kDate. Filling them beforehand shows both sides:
  // reading ignores them, and Set writes only day, month and year from 28 on.
  std::memset(b.Payload() + 24, 0xEE, 4);
  const CDate date(15, 6, 1066);
  a.Set(CKVEvent_SET_SEND_DATE::kDate, date);
  b.Set(CKVEvent_SET_SEND_DATE::kDate, date);
  EXPECT_EQ(a.Get(CKVEvent_SET_SEND_DATE::kDate), b.Get(CKVEvent_SET_SEND_DATE::kDate));
  for (int i = 24; i < 28; ++i) EXPECT_EQ(b.Payload()[i], 0xEE);
}

TEST(EventPayloads, SenderAnswers) {
  CKVEvent_WE_DECLARE_WAR war(_CKVEVT_WE_DECLARE_WAR_, g_DiplomacyServerId);
  // The two countries differ, so an answer taken from the wrong field cannot pass.
  war.Set(CKVEvent_WE_DECLARE_WAR::kCountry, 12);
  war.Set(CKVEvent_WE_DECLARE_WAR::kOtherCountry, 30);
  EXPECT_EQ(war.GetSender(), CObjectId(3, 12));
  CKVEvent_REQ_OFFER_PEACE peace(_CKVEVT_REQ_OFFER_PEACE_, g_DiplomacyServerId);
  peace.Set(CKVEvent_REQ_OFFER_PEACE::kCountry, 5);
  EXPECT_EQ(peace.GetSender(), CObjectId(3, 5));
  CKVEvent_REQ_JOIN_ALLIANCE join(_CKVEVT_REQ_JOIN_ALLIANCE_, g_DiplomacyServerId);
  join.Set(CKVEvent_REQ_JOIN_ALLIANCE::kCountry, 5);
  join.Set(CKVEvent_REQ_JOIN_ALLIANCE::kOtherCountry, 40);
  // 40 and not 5: this class names its sender at 24, where the two classes above use 20.
  EXPECT_EQ(join.GetSender(), CObjectId(3, 40));
  CKVEvent_BOOTUP_READY ready(_CKVEVT_BOOTUP_READY_, g_SystemId);
  ready.Set(CKVEvent_BOOTUP_READY::kPlayer, 2);
  // BOOTUP_READY has a player field, but its rule is kNull, so no sender is derived from it.
  EXPECT_EQ(ready.GetSender(), g_NullId);
  // A rebuilt request answers its sender the same way.
  std::unique_ptr<CKVPayloadEvent> rebuilt(Received(PayloadOf(join)));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->GetSender(), CObjectId(3, 40));
}

TEST(EventPayloads, ScenarioAnnouncement) {
  // The name field holds 128 bytes, so 200 characters are cut to 127 and a zero. Without the cut
  // they would run over the file size at 152 and the checksum at 156.
  const std::string longName(200, 'n');
  CKVEvent_APPMSG_SCENARIO scenario(1234, longName, 5000, -77);
  EXPECT_EQ(scenario.GetType(), APPMSG_SCENARIO);
  EXPECT_EQ(scenario.GetReceiver(), g_SystemId);
  EXPECT_EQ(scenario.PayloadSize(), 160);
  EXPECT_EQ(scenario.Get(CKVEvent_APPMSG_SCENARIO::kSeed), 1234);
  EXPECT_EQ(ReadText(scenario, CKVEvent_APPMSG_SCENARIO::kFileName), longName.substr(0, 127));
  EXPECT_EQ(scenario.Payload()[24 + 127], 0);
  EXPECT_EQ(scenario.Get(CKVEvent_APPMSG_SCENARIO::kFileSize), 5000);
  EXPECT_EQ(scenario.Get(CKVEvent_APPMSG_SCENARIO::kChecksum), -77);
  CKVEvent_APPMSG_SCENARIO shortName(1, "saves\\game1", 10, 11);
  EXPECT_EQ(ReadText(shortName, CKVEvent_APPMSG_SCENARIO::kFileName), "saves\\game1");
}

TEST(EventPayloads, OverlongVariablePartsAreCutToAMessage) {
  // 70000 characters do not fit the 16-bit length, and the payload has a limit too. The text gives
  // way: what remains is kMaxPayloadSize less the 31 bytes that an empty chat line needs.
  const std::string huge(70000, 'h');
  CKVEvent_APPMSG_CHATSTRING chat(huge, 0, g_SystemId);
  EXPECT_EQ(chat.PayloadSize(), CKVPayloadEvent::kMaxPayloadSize);
  EXPECT_EQ(CKVEvent_APPMSG_CHATSTRING::Text(chat).size(), CKVPayloadEvent::kMaxPayloadSize - 31);
  CKVNetEvent copy;
  EXPECT_TRUE(copy.Pack(chat));

  // 40000 steps would need 38 + 80000 bytes, more than a 16-bit payload size can express.
  const std::vector<int> steps(40000, 5);
  CKVEvent_UNITMOVEPATH path(CObjectId(4712, 1), true, steps);
  // Not an equality, because two-byte steps may stop one byte short of the limit. The lines below
  // tie the size to the count that was kept and check that the last step kept is a real 5 and not
  // part of the closing zeros.
  EXPECT_LE(path.PayloadSize(), CKVPayloadEvent::kMaxPayloadSize);
  EXPECT_EQ(path.PayloadSize(), 38 + 2 * CKVEvent_UNITMOVEPATH::StepCount(path));
  EXPECT_EQ(CKVEvent_UNITMOVEPATH::Step(path, CKVEvent_UNITMOVEPATH::StepCount(path) - 1), 5);
}

// Dispatch: window input to the desktop, animation ticks to the draw list.

struct CountingElement : CElement {
  // Points at the test's counter, which has to outlive the element; both elements add to the same
  // one.
  int* seen;
  explicit CountingElement(int* seen) : seen(seen) {}
  int HandleEvent(CKVEvent* event) override {
    if (event->GetType() == _CKVEVT_TICK_ANIMATIONS_) ++*seen;
    return 0;
  }
};

TEST(EventPayloads, InputAndTicksBypassTheRouter) {
  // Hooks are shared by the whole process, so whatever an earlier test registered is dropped
  // first.
  receivers::ResetHooks();
  int inputs = 0;
  // Captures inputs by reference, so the hook must not outlast this test; the ResetHooks below
  // removes it. The answer 3 shows that Dispatch passes the hook's result back.
  receivers::Registered().desktopDispatchInput = [&](CKVEvent* event) {
    ++inputs;
    return event->GetType() == _CKVEVT_KEYUP_ ? 3 : 0;
  };
  // The null receiver would make the router drop the event.
  CKVEvent_MOUSEMOVE key(_CKVEVT_KEYUP_, g_NullId);
  EXPECT_EQ(key.Dispatch(), 3);
  EXPECT_EQ(inputs, 1);
  receivers::ResetHooks();

  CDrawList list;
  // The draw list is a global, so the old pointer is kept and put back at the end. The checks in
  // between are EXPECTs, which carry on after a failure, so the restoring line is still reached.
  CDrawList* saved = g_DrawList;
  g_DrawList = &list;
  int ticks = 0;
  CountingElement a(&ticks), b(&ticks);
  list.Add(&a, 100, 0);
  list.Add(&b, 200, 0);
  CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_NullId);
  tick.Set(CKVEvent_TICK_ANIMATIONS::kPeriods, 2);
  EXPECT_EQ(tick.Dispatch(), 0);
  // Two elements, one call each. kPeriods is also 2 but only travels inside the event; a call for
  // each period would have given 4.
  EXPECT_EQ(ticks, 2);
  // Locals are destroyed in reverse order, so the elements go before the list. Taking them out
  // first leaves the list without pointers to dead objects.
  list.RemoveAll(&a);
  list.RemoveAll(&b);
  g_DrawList = nullptr;
  // Without a draw list a tick still answers 0, so Dispatch has to check the global before using
  // it.
  EXPECT_EQ(tick.Dispatch(), 0);
  g_DrawList = saved;

  // Any other class goes through the router, which drops the null receiver.
  CKVEvent_AI_TICK other(_CKVEVT_AI_TICK_, g_NullId);
  EXPECT_EQ(other.Dispatch(), 0);
}

}  // namespace
