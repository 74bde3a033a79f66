/*
 * Maps event type numbers to readable names through one constant table indexed by the number
 * itself. A lookup by event takes the event's type and passes it to the lookup by number, which
 * asks the table accessor and, when that gives null, formats a substitute text holding the number.
 * Callers can thus choose between two answers for an unnamed type: null from the accessor, or
 * printable text from GetEventName. The table is read-only and needs no setup call; the one piece
 * of mutable state is the static buffer behind the substitute text, which successive lookups
 * share.
 */
#include "core/event_types.h"

#include <cstdio>

#include "core/event.h"

namespace {

// The position of an entry is its event type, so inserting or removing one in the middle shifts
// the names of the types after it; a type without a name keeps its place with nullptr. The numbers
// at the line ends are comments, which the compiler does not check. kEventTypeCount fixes the
// size: more initializers than that do not compile, while missing ones at the end become null and
// read as unnamed. Names are not unique, as 27, 28 and 29 share one text, so a name cannot be
// turned back into a type. Blanks inside the quotes belong to the names.
constexpr const char* kEventNames[kEventTypeCount] = {
    " APPMSG_CHATSTRING ",                              // 0
    " APPMSG_LOADGAME ",                                // 1
    " APPMSG_SCENARIO ",                                // 2
    " APPMSG_COUNTRY ",                                 // 3
    nullptr,                                            // 4
    " APPSET_VICTORY ",                                 // 5
    " APPSET_OPTIONS ",                                 // 6
    nullptr,                                            // 7
    "_CKVEVT_PLAYER_DATA_",                             // 8
    " _CKVEVT_PLAYER_REMOVE_ ",                         // 9
    "_CKVEVT_SESSION_REMOVED_ ",                        // 10
    " _CKVEVT_BOOTUP_READY_ ",                          // 11
    nullptr,                                            // 12
    " _CKVEVT_MOUSEMOVE_ ",                             // 13
    " _CKVEVT_MOUSELBUP_ ",                             // 14
    " _CKVEVT_MOUSERBUP_ ",                             // 15
    nullptr,                                            // 16
    " _CKVEVT_MOUSELBDOWN_ ",                           // 17
    " _CKVEVT_MOUSELBHELD_ ",                           // 18
    " _CKVEVT_MOUSELBDOUBLECLICK_ ",                    // 19
    " _CKVEVT_KEYUP_ ",                                 // 20
    " _CKVEVT_TIMER_MONTH_ ",                           // 21
    " _CKVEVT_TIMER_YEAR_ ",                            // 22
    " _CKVEVT_TIMER_TICK_LOOP_ ",                       // 23
    " _CKVEVT_TICK_ANIMATIONS_ ",                       // 24
    " _CKVEVT_COMBAT_CREATE_",                          // 25
    " _CKVEVT_COMBAT_DELETE_",                          // 26
    " _CKVEVT_COMBAT_REMOVE_UNIT_",                     // 27
    " _CKVEVT_COMBAT_REMOVE_UNIT_",                     // 28
    " _CKVEVT_COMBAT_REMOVE_UNIT_",                     // 29
    " _CKVEVT_COMBAT_PHASE_",                           // 30
    " _CKVEVT_COMBAT_STARTED_",                         // 31
    " _CKVEVT_COMBAT_ENDED_",                           // 32
    " _CKVEVT_SIEGE_ASSAULT_",                          // 33
    " _CKVEVT_SIEGE_CHANGEMODE_",                       // 34
    " _CKVEVT_COMBAT_RETREAT_",                         // 35
    " _CKVEVT_COMBAT_RETREAT_NOW_",                     // 36
    " _CKVEVT_COMBAT_RESULT_",                          // 37
    " _CKVEVT_SIEGE_RESULT_",                           // 38
    " _CKVEVT_CREATE_FORTRESS_UNIT_",                   // 39
    " _CKVEVT_FORTRESS_DAMAGE_",                        // 40
    " _CKVEVT_CITY_DAMAGE_",                            // 41
    " _CKVEVT_UNIT_ADD_DESTINATION_ ",                  // 42
    " _CKVEVT_UNIT_PATROL_ ",                           // 43
    nullptr,                                            // 44
    " _CKVEVT_UNITMOVE_ ",                              // 45
    " _CKVEVT_UNITMOVECANCEL_ ",                        // 46
    " _CKVEVT_UNITMOVE_INVALID_ ",                      // 47
    " _CKVEVT_UNITCONTINUE_ ",                          // 48
    " _CKVEVT_UNITMOVEPATH_",                           // 49
    " _CKVEVT_UNITMOVE_ADD_DEST_ ",                     // 50
    " _CKVEVT_UNITDELETE_ ",                            // 51
    " _CKVEVT_UNITLOSSES_ ",                            // 52
    " _CKVEVT_GOTO_FRIENDLY_PROVINCE_ ",                // 53
    "_CKVEVT_SET_IN_PROVINCE_",                         // 54
    " _CKVEVT_RENAME_OBJECT_",                          // 55
    nullptr,                                            // 56
    nullptr,                                            // 57
    " _CKVEVT_BUILD_FACILITY_ ",                        // 58
    " _CKVEVT_REQUEST_SPLIT_ARMY_ ",                    // 59
    " _CKVEVT_REQUEST_CREATE_DETACHMENT_ ",             // 60
    " _CKVEVT_REQUEST_CREATE_WARSHIPS_DETACHMENT_ ",    // 61
    " _CKVEVT_REQUEST_CREATE_GALLEYS_DETACHMENT_ ",     // 62
    " _CKVEVT_REQUEST_CREATE_TRANSPORTS_DETACHMENT_ ",  // 63
    " _CKVEVT_REQUEST_DETACH_SIEGE_FORCE_",             // 64
    " _CKVEVT_REQUEST_DETACH_COVER_FORCE_",             // 65
    " _CKVEVT_REQUEST_DISBAND_UNIT_ ",                  // 66
    " _CKVEVT_DISBAND_UNIT_ ",                          // 67
    " _CKVEVT_UNIT_HALT_ ",                             // 68
    " _CKVEVT_UNIT_ASSAULT_ ",                          // 69
    " _CKVEVT_UNIT_UNLOADONARRIVAL_ ",                  // 70
    " _CKVEVT_UNIT_REMAINONBOARD_ ",                    // 71
    "_CKVEVT_UNIT_FINISH_",                             // 72
    " _CKVEVT_REQUEST_MERGE_ ",                         // 73
    nullptr,                                            // 74
    " _CKVEVT_REFRESHWINDOWS_ ",                        // 75
    " _CKVEVT_CLOSEALLWINDOWS_ ",                       // 76
    " _CKVEVT_GAME_STARTED_ ",                          // 77
    " _CKVEVT_GAME_END_ ",                              // 78
    "_CKVEVT_GAME_WINNER_",                             // 79
    " _CKVEVT_TOGGLE_CONSOLE_ ",                        // 80
    " _CKVEVT_CHAT_WINDOW_ ",                           // 81
    " _CKVEVT_CHANGE_PLAYER_ ",                         // 82
    " _CKVEVT_EXCEPTIONAL_TAXES_ ",                     // 83
    " _CKVEVT_GAINMONEY_ ",                             // 84
    " _CKVEVT_LOSEMONEY_ ",                             // 85
    " _CKVEVT_REQUEST_TRANSFER_TROOPS_ ",               // 86
    " _CKVEVT_REQUEST_TRANSFER_WARSHIPS_ ",             // 87
    " _CKVEVT_REQUEST_TRANSFER_TRANSPORTS_ ",           // 88
    " _CKVEVT_REQUEST_TRANSFER_GALLEYS_ ",              // 89
    " _CKVEVT_TRANSFER_TROOPS_ ",                       // 90
    nullptr,                                            // 91
    nullptr,                                            // 92
    nullptr,                                            // 93
    " _CKVEVT_TRANSFER_ALL_ARMIES_ ",                   // 94
    " _CKVEVT_REQUEST_TRANSFER_OVERLOAD_FIX_ ",         // 95
    nullptr,                                            // 96
    " _CKVEVT_REQ_BUILD_FACILITY_ ",                    // 97
    " _CKVEVT_EXEC_BUILD_FACILITY_ ",                   // 98
    " _CKVEVT_BUILDFACILITY_FAILED_ ",                  // 99
    " _CKVEVT_INCREASE_STABILITY_ ",                    // 100
    " _CKVEVT_DECREASE_STABILITY_ ",                    // 101
    "_CKVEVT_REQ_BOOST_INVESTMENT_",                    // 102
    "_CKVEVT_EXEC_BOOST_INVESTMENT_",                   // 103
    " _CKVEVT_CREATE_ARMY_ ",                           // 104
    " _CKVEVT_BUILD_ARMY_ ",                            // 105
    " _CKVEVT_CREATE_ARMY_ON_FLEET_ ",                  // 106
    " _CKVEVT_BUILD_FLEET_ ",                           // 107
    " _CKVEVT_CREATE_FLEET_ ",                          // 108
    " _CKVEVT_PROVCHANGECONTROL_ ",                     // 109
    " _CKVEVT_PROVBATTLEWON_ ",                         // 110
    " _CKVEVT_PROVBATTLELOST_ ",                        // 111
    " _CKVEVT_PROVSIEGEWON_ ",                          // 112
    " _CKVEVT_PROVSIEGELOST_ ",                         // 113
    " _CKVEVT_DISCOVERPROVINCE_",                       // 114
    "_CKVEVT_SEND_STATUS_",                             // 115
    nullptr,                                            // 116
    " _CKVEVT_LOSE_TRADELEVEL_ ",                       // 117
    nullptr,                                            // 118
    nullptr,                                            // 119
    "_CKVEVT_EXPIRE_CONSTRUCTION_",                     // 120
    "_CKVEVT_REQUEST_INVESTMENT_CHANGE_",               // 121
    "_CKVEVT_INVESTMENT_CHANGE_",                       // 122
    nullptr,                                            // 123
    "_CKVEVT_INVITE_TO_WARPACT_",                       // 124
    "_CKVEVT_MERGE_WAR_",                               // 125
    "_CKVEVT_DECLINE_WARPACT_",                         // 126
    nullptr,                                            // 127
    "_CKVEVT_EXECUTE_EVENT_",                           // 128
    "_CKVEVT_SET_EVENTSELECTION_",                      // 129
    "_CKVEVT_CREATE_COUNTRY_",                          // 130
    "_CKVEVT_INFLATION_",                               // 131
    "_CKVEVT_REQUEST_CONQUISTADOR_TEST_",               // 132
    "_CKVEVT_REQUEST_NATIVE_ATTACK_",                   // 133
    "_CKVEVT_REQUEST_PERHAPS_NATIVE_ATTACK_",           // 134
    "_CKVVT_SET_NATIVES_",                              // 135
    "_CKVEVT_PACIFY_NATIVE_",                           // 136
    "_CKVEVT_SET_SEND_DATE_",                           // 137
    "_CKVEVT_SWITCH_ALLEGIANCE_",                       // 138
    "_CKVEVT_ENABLE_GODMODE_",                          // 139
    "_CKVEVT_DISABLE_GODMODE_",                         // 140
    "_CKVEVT_AI_TICK_",                                 // 141
    "_CKVEVT_KILL_",                                    // 142
    "_CKVEVT_PAUSE_",                                   // 143
    "_CKVEVT_UNPAUSE_",                                 // 144
    "_CKVEVT_PAUSEADD_",                                // 145
    "_CKVEVT_ECOTYPEGOODS_",                            // 146
    nullptr,                                            // 147
    "_CKVEVT_TICK_RESOURCE_",                           // 148
    "_CKVEVT_REQUEST_SET_MAINTENANCE_",                 // 149
    "_CKVEVT_SET_MAINTENANCE_",                         // 150
    " _CKVEVT_WE_DECLARE_WAR_ ",                        // 151
    " _CKVEVT_THEY_DECLARE_WAR_ ",                      // 152
    " _CKVEVT_REQ_OFFER_PEACE_ ",                       // 153
    " _CKVEVT_EXEC_OFFER_PEACE_ ",                      // 154
    " _CKVEVT_REQ_JOIN_ALLIANCE_ ",                     // 155
    " _CKVEVT_REQ_LEAVE_ALLIANCE_ ",                    // 156
    " _CKVEVT_REQ_INVITE_ALLIANCE_ ",                   // 157
    " _CKVEVT_REQ_DECLINE_ALLIANCE_OFFER_ ",            // 158
    " _CKVEVT_REQ_ACCEPT_PEACE_ ",                      // 159
    " _CKVEVT_REQ_DECLINE_PEACE_ ",                     // 160
    " _CKVEVT_REQ_SETUP_WAR_ ",                         // 161
    " _CKVEVT_EXEC_JOIN_ALLIANCE_ ",                    // 162
    " _CKVEVT_EXEC_LEAVE_ALLIANCE_ ",                   // 163
    " _CKVEVT_EXEC_INVITE_ALLIANCE_ ",                  // 164
    " _CKVEVT_EXEC_DECLINE_ALLIANCE_OFFER_ ",           // 165
    " _CKVEVT_EXEC_ACCEPT_PEACE_ ",                     // 166
    " _CKVEVT_EXEC_DECLINE_PEACE_ ",                    // 167
    " _CKVEVT_EXEC_SETUP_WAR_ ",                        // 168
    nullptr,                                            // 169
    nullptr,                                            // 170
    nullptr,                                            // 171
    nullptr,                                            // 172
    nullptr,                                            // 173
    nullptr,                                            // 174
    nullptr,                                            // 175
    nullptr,                                            // 176
    "_CKVEVT_SENDGIFT_",                                // 177
    "_CKVEVT_COUNTRY_BROKEN_",                          // 178
    "_CKVEVT_REVOLT_",                                  // 179
    "_CKVEVT_SETEVENTFLAG_",                            // 180
    "_CKVEVT_REQUEST_CANCEL_CONSTRUCTION_",             // 181
    "_CKVEVT_CANCEL_CONSTRUCTION_",                     // 182
    "_CKVEVT_CHANGE_INCOME_PROVINCE_",                  // 183
    "_CKVEVT_REQ_START_BUILD_IMPROVEMENT_",             // 184
    "_CKVEVT_EXEC_START_BUILD_IMPROVEMENT_",            // 185
    "_CKVEVT_FINISH_BUILD_IMPROVEMENT_",                // 186
    "_CKVEVT_CREATE_PRODUCTION_FACILITY_",              // 187
    nullptr,                                            // 188
    "_CKVEVT_ADD_OWNERAREA_",                           // 189
    "_CKVEVT_REQ_RELATION_",                            // 190
    "_CKVEVT_EXEC_RELATION_",                           // 191
    "_CKVEVT_START_GAME_TIMER_",                        // 192
    "_CKVEVT_PLAYER_START_",                            // 193
    nullptr,                                            // 194
    nullptr,                                            // 195
    nullptr,                                            // 196
    nullptr,                                            // 197
    "_CKVEVT_TIMER_DATE_",                              // 198
    "_CKVEVT_PING_",                                    // 199
    nullptr,                                            // 200
    nullptr,                                            // 201
    nullptr,                                            // 202
    nullptr,                                            // 203
    nullptr,                                            // 204
    "_CKVEVT_CHECK_ECO_DATA_",                          // 205
    "_CKVEVT_UNITSIZELOSSES_",                          // 206
};

}  // namespace

// Serves callers that must tell a named type from an unnamed one. Null covers two cases without
// telling them apart: a number outside the table, such as -1, and a number inside it whose entry
// is nullptr, such as 4. A non-null result points at a string literal, so it stays valid for the
// whole run, must not be freed or written to, and is not changed by later lookups, unlike the
// substitute text of GetEventName.
const char* EventTypeNameOrNull(int type) {
  // Both bounds are needed because the type is a signed int taken straight from the caller:
  // without the first test -1 would read before the table, and without the second a number equal
  // to kEventTypeCount would read one past its end. The last valid index is kEventTypeCount - 1,
  // hence >= and not >. Testing against the constant that also sizes the array keeps the check
  // right when the table grows.
  if (type < 0 || type >= kEventTypeCount) return nullptr;
  // Gives the entry as stored, null included, with no trimming. Type 5 gives " APPSET_VICTORY "
  // with a blank on both sides, type 25 has a blank in front only and type 8 has none, so code
  // that compares or aligns these names must allow for the differing padding.
  return kEventNames[type];
}

// Answers with non-null text for any int, so the result can go straight into a %s. The two kinds
// of result live differently: a table name is permanent, while the text built for an unnamed type
// lasts until the next call with an unnamed type. A caller that keeps the result, or wants the
// names of two events in one message, should copy the first before asking for the second.
const char* GetEventName(int type) {
  // One null test handles both an out-of-range number and a gap in the table. Type 199 returns
  // "_CKVEVT_PING_" here and leaves the buffer untouched; types 200 and -1 go on to the formatting
  // below.
  if (const char* name = EventTypeNameOrNull(type)) return name;
  // Static because the function returns its address: an automatic array would be gone by the time
  // the caller reads it. One array serves all calls, so after GetEventName(4) and then
  // GetEventName(7) both returned pointers are equal and both show event 7.
  static char buffer[32];
  // The fixed text takes 13 characters, the longest 32-bit int, -2147483648, takes 11, and the
  // terminator makes 25, so 32 bytes hold any result uncut. If the wording grows, snprintf still
  // stays within the buffer and terminates it, but the number at the end would be cut first, and
  // that number is what identifies the event.
  std::snprintf(buffer, sizeof buffer, "Uknown event %d", type);
  // Hands out the array's address and not a copy; the const in the return type keeps callers from
  // writing into the shared text.
  return buffer;
}

// The event must not be null, since its type is read without a test. Nothing but the type is used,
// so two events of one type give the same text whatever data they carry. The result points at a
// table literal or the static buffer and never into the event, so it stays usable after the event
// is deleted, within the buffer's limit described above.
const char* GetEventName(const CKVEvent* event) { return GetEventName(event->GetType()); }
