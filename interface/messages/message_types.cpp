/*
 * Turns posts from the world code into log lines, message boxes or event windows. A post checks
 * its type, builds a format from the type's text keys, fills in the arguments and passes the
 * result to ShowMessage, which picks the display by the box flag and mode; event types coming
 * through PostEventMessage skip this path and open their window directly. The displays are reached
 * through g_Displays, whose callbacks take precedence over the built-in log and desktop.
 * RegisterMessages connects the posts to the notice tables of the other systems, and
 * UnregisterMessages clears those entries again.
 */
#include "interface/messages/message_types.h"

#include <cmath>
#include <vector>

#include "core/error.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "interface/messages/event_window.h"
#include "interface/messages/message_boxes.h"
#include "interface/messages/message_log.h"
#include "interface/messages/message_settings_window.h"
#include "interface/messages/message_setup.h"
#include "widgets/desktop.h"
#include "world/combat/combat.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/map/province_hooks.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"
#include "widgets/widget_services.h"

namespace {

// The arguments come in another order than the struct's fields: the key is second here but fourth
// there. The saved flags start at 0 until an editor fills them.
constexpr MessageTypeInfo Row(int index, const char* key, int mode, const char* category) {
  return MessageTypeInfo{index, mode, category, key};
}

MessageDisplays g_Displays;
// Index 0 holds t4 and index 1 holds t1 of the last boxed PostGameMessage5.
std::string g_HistoryTexts[2];

bool ValidType(int type) {
  if (type >= 0 && type < kMessageTypeCount) return true;
  LogLine("Message of unknown type %d ignored", type);
  return false;
}

// Puts the stem in place of "%s" and looks the key up: "%s_LOG" with "DECLWAR" reads
// "DECLWAR_LOG". The pattern must contain "%s", as replace throws on a position that was not
// found.
std::string KeyText(const char* pattern, const char* stem) {
  std::string key = pattern;
  key.replace(key.find("%s"), 2, stem);
  return GetText(key.c_str());
}

std::string Fill(const std::string& format, std::initializer_list<std::string> args) {
  std::vector<FormatArg> list;
  for (const std::string& a : args) list.push_back(FormatArg::Str(a));
  return FormatText(format, list);
}

// Steps 1 to 4 of a post: the log line, and for a boxed type its log line and its box.
void Post(int type, int country, std::initializer_list<std::string> boxArgs,
          std::initializer_list<std::string> logArgs, int value, bool boxOnly) {
  if (!ValidType(type)) return;
  // A reference to the live flag, not a copy: the switching below is what BuildMessageFormat and
  // ShowMessage see.
  std::uint8_t& box = g_MessageTypes[type].box();
  std::string format;
  // This format matches the flag as it stands now, so for a boxed type it holds the box sections.
  // A hidden type ends here with nothing logged or shown.
  if (!BuildMessageFormat(type, format)) return;
  if (box == 0) {
    ShowMessage(type, country, Fill(format, logArgs), value);
    return;
  }
  // A boxed type is also logged, unless the post is box only. With its box flag off, boxOnly has
  // no effect and the log line above is written.
  if (!boxOnly) {
    // The flag is lowered for a moment so that the same two functions build and show the log
    // version. It must be 1 again before the last call, or the box would come out as a second log
    // line and the player's setting would be lost.
    box = 0;
    std::string logFormat;
    BuildMessageFormat(type, logFormat);
    ShowMessage(type, country, Fill(logFormat, logArgs), value);
    box = 1;
  }
  ShowMessage(type, country, Fill(format, boxArgs), value);
}

}  // namespace

// A row's index must equal its position: types index this array directly, while the flags are
// found through the index field. The keys are stems of text keys, so changing one changes which
// texts are looked up. A row left out would leave a null key at the end.
std::array<MessageTypeInfo, kMessageTypeCount> g_MessageTypes = {
    Row(0, "RANEVENT", 3, "mon"),
    Row(1, "RANEVENTHIST", 0, "mon"),
    Row(2, "HISTEVENT", 3, "mon"),
    Row(3, "DECLWAR", 1, "dip"),
    Row(4, "PEACEPROP", 4, "dip"),
    Row(5, "PEACEACCEPT", 0, "dip"),
    Row(6, "PEACEREJECT", 0, "dip"),
    Row(7, "GIFTREC", 0, "dip"),
    Row(8, "GIFTTOOTHER", 0, "dip"),
    Row(9, "ROYMARPROP", 4, "dip"),
    Row(10, "ROYMARACCEPT", 0, "dip"),
    Row(11, "MOYMARREJECT", 0, "dip"),
    Row(12, "MILALLPROP", 4, "dip"),
    Row(13, "MILALLACCEPT", 0, "dip"),
    Row(14, "MILALLREJECT", 0, "dip"),
    Row(15, "MILALLINVPROP", 4, "dip"),
    Row(16, "DECLWAROTHERALLY", 0, "dip"),
    Row(17, "PEACEACCEPTOTHERALLY", 0, "dip"),
    Row(18, "MILLALLJOINREJECTOTHER", 0, "dip"),
    Row(19, "MILALLLEAVE", 0, "dip"),
    Row(20, "MILLALLINVACCEPTOTHER", 1, "dip"),
    Row(21, "MILALLJOINACCEPTOTHER", 1, "dip"),
    Row(22, "MILLALLINVDECLINEOTHER", 1, "dip"),
    Row(23, "DECLWAROTHER", 1, "dip"),
    Row(24, "PEACEACCEPTOTHER", 1, "dip"),
    Row(25, "MILALLBREAK", 0, "dip"),
    Row(26, "ROYMARBREAK", 0, "dip"),
    Row(27, "RELCHANGE", 0, "dip"),
    Row(28, "REVOLT", 1, "mil"),
    Row(29, "PROVOWNOCC", 1, "mil"),
    Row(30, "LBLOSS", 1, "mil"),
    Row(31, "LBWIN", 1, "mil"),
    Row(32, "NBLOSS", 1, "mil"),
    Row(33, "NBWIN", 1, "mil"),
    Row(34, "SBWIN", 1, "mil"),
    Row(35, "SBWINOTHER", 1, "mil"),
    Row(36, "LBWINOTHER", 1, "mil"),
    Row(37, "ARMYDESTROY", 1, "mil"),
    Row(38, "NAVYDESTROY", 1, "mil"),
    Row(39, "PROMOTED", 0, "mon"),
    Row(40, "DEMOTED", 0, "mon"),
};

MessageDisplays& MessageDisplaysForUpdate() { return g_Displays; }

// For a box the result is the header, section 1 and then sections 2 to 6 up to the first empty
// one, joined by ';'. If section 3 is empty, the text is "header;1;2", and a filled section 4 is
// not reached. The output is cleared even when the answer is false.
bool BuildMessageFormat(int type, std::string& out) {
  out.clear();
  if (!ValidType(type)) return false;
  const MessageTypeInfo& info = g_MessageTypes[type];
  if (info.shown() == 0) return false;
  if (info.box() == 1) {
    out = KeyText("%s_HEADER", info.key);
    out += ';';
    out += KeyText("%s_1", info.key);
    for (const char* pattern : {"%s_2", "%s_3", "%s_4", "%s_5", "%s_6"}) {
      const std::string section = KeyText(pattern, info.key);
      if (section.empty()) break;
      out += ';';
      out += section;
    }
  } else {
    out = KeyText("%s_LOG", info.key);
  }
  // Done before the arguments are filled in, so a "%t" inside an argument is left alone and
  // FormatText does not meet the ones from the key texts.
  ReplaceMasterCall(out);
  return true;
}

std::string MessageLogDate() {
  static const char* const kMonths[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                          "MAY",     "JUNE",     "JULY",      "AUGUST",
                                          "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  const CDate date = GetCurrentDate();
  // Months count from 0, and one out of range reads as January rather than running past the table.
  const int month = date.month >= 0 && date.month < 12 ? date.month : 0;
  // The calendar day counts from 0 as well: month 2, day 14 of 1700 gives the text of MARCH, then
  // "15, 1700".
  return FormatText("%s %d, %d", {FormatArg::Str(GetText(kMonths[month])),
                                  FormatArg::Int(date.CalendarDay() + 1), FormatArg::Int(date.year)});
}

// The shown flag is not looked at here; the posts have already stopped hidden types in
// BuildMessageFormat.
void ShowMessage(int type, int country, const std::string& text, int value) {
  if (!ValidType(type)) return;
  const MessageTypeInfo& info = g_MessageTypes[type];
  if (info.box() == 0) {
    const std::string line = MessageLogDate() + " : " + text;
    // A replaced display gets the finished line, date included. With neither a callback nor a log,
    // the line is dropped.
    if (g_Displays.logLine) {
      g_Displays.logLine(type, line, value);
    } else if (g_MessageLog) {
      auto* record = new CMessageRecord(line);
      record->value = value;
      g_MessageLog->AddEntry(record, type);
    }
    return;
  }
  MessageBoxRequest request;
  request.type = type;
  request.mode = info.mode;
  request.country = country;
  request.category = info.category;
  request.text = text;
  request.button1 = KeyText("%s_BTN1", info.key);
  request.value = value;
  switch (info.mode) {
    case kMessageModeOneButton:
      break;
    case kMessageModeLocation:
    case kMessageModeTwoButton:
      request.button2 = KeyText("%s_BTN2", info.key);
      break;
    case kMessageModeEvent:
      // A value above 0 makes it a Goto box; 0 and the default -1 both give the history box.
      request.gotoBox = value > 0;
      request.button2 = request.gotoBox ? "Goto" : KeyText("%s_BTN2", info.key);
      // Only the history event without a value goes unemphasised: type 2 with -1 gives false, type
      // 2 with 57 or type 0 with -1 gives true.
      request.emphasiseSection4 = request.gotoBox || type != kMessageHistEvent;
      break;
    default:
      // Proposals are answered through the diplomacy pop-ups, not a message box.
      return;
  }
  if (g_Displays.showBox) {
    g_Displays.showBox(request);
  } else if (g_Desktop != nullptr) {
    OpenMessageBox(request);
  }
}

void ReplaceMasterCall(std::string& text) {
  // The step is the victory points times the single-precision 0.01, truncated: just under
  // 0.01, so 100, 200, ... 500 points stay in the lower band.
  const double points = g_PlayerCountry ? static_cast<double>(g_PlayerCountry->vp) : 0.0;
  // Traced: 100 points give 0.9999..., so step 0 and band 1; 101 give step 1 and band 2; 500 still
  // give step 4 and band 5; 501 reach band 6. Without a player country the points are 0 and the
  // band is 1.
  const double step = std::trunc(points * static_cast<double>(0.01f));
  int band = 1;
  if (step >= 5) {
    band = 6;
  } else if (step >= 1) {
    band = static_cast<int>(step) + 1;
  }
  const std::string address = GetText(("MESS_MASTERCALL" + std::to_string(band)).c_str());
  // Scanning goes on after each inserted form of address, so one that holds "%t" itself
  // is never replaced again.
  std::size_t at = 0;
  while ((at = text.find("%t", at)) != std::string::npos) {
    text.replace(at, 2, address);
    at += address.size();
  }
}

bool IsProposalBoxed(int type) {
  // Tested here instead of through ValidType, so that a mere query writes no log line for a bad
  // number.
  if (type < 0 || type >= kMessageTypeCount) return false;
  return g_MessageTypes[type].mode == kMessageModeProposal && g_MessageTypes[type].box() != 0;
}

// Any index but 0 means the second text. The reference is to the live string, which the next boxed
// PostGameMessage5 overwrites; keep a copy to hold on to it.
const std::string& RememberedHistoryText(int which) { return g_HistoryTexts[which == 0 ? 0 : 1]; }

void PostGameMessage(int type, int country, const std::string& detail, const std::string& logText) {
  // For this type the box stands alone, without the extra log line that other boxed types get.
  const bool boxOnly = type == kMessageHistory;
  Post(type, country, {detail, logText}, {logText}, -1, boxOnly);
}

void PostGameMessage5(int type, int country, const std::string& detail, const std::string& t1,
                      const std::string& t2, const std::string& t3, const std::string& t4) {
  // Stored before the post, so that a box opened by it can already read the new texts. An unboxed
  // post leaves the earlier pair in place.
  if (ValidType(type) && g_MessageTypes[type].box() != 0) {
    g_HistoryTexts[0] = t4;
    g_HistoryTexts[1] = t1;
  }
  Post(type, country, {detail, t1, t2, t3, t4}, {t1, t2, t3, t4}, -1, false);
}

// As PostGameMessage, but the value travels on to the log record or the box, and type 1 gets no
// box-only treatment.
void PostGameMessageAt(int type, int country, const std::string& detail,
                       const std::string& logText, int value) {
  Post(type, country, {detail, logText}, {logText}, value, false);
}

void PostEventMessage(int type, int country, const std::string& header, const std::string& text1,
                      const std::string& text2, int value) {
  if (!ValidType(type)) return;
  // Type numbers are checked above, as the mode is read from the table before Post could do so.
  if (g_MessageTypes[type].mode == kMessageModeEvent) {
    // An event is shown whatever the type's settings.
    if (g_Displays.openEventWindow) {
      g_Displays.openEventWindow(type, country, header, text1, text2, value);
    } else if (g_Desktop != nullptr) {
      new CEventWindow(header, text1, text2, value);
    }
    return;
  }
  // The header goes to the box version only; the log format is filled from the two texts.
  Post(type, country, {header, text1, text2}, {text1, text2}, value, false);
}

void RegisterMessages() {
  // SetCountryNotices replaces the whole table: the other entries are kept as they are.
  CountryNotices notices = GetCountryNotices();
  notices.postGameMessage = [](int type, int country, const std::string& a, const std::string& b) {
    PostGameMessage(type, country, a, b);
  };
  notices.postGameMessage5 = [](int type, int country, const std::string& a, const std::string& b,
                                const std::string& c, const std::string& d, const std::string& e) {
    PostGameMessage5(type, country, a, b, c, d, e);
  };
  notices.postGameMessageAt = [](int type, int country, const std::string& a,
                                 const std::string& b, int value) {
    PostGameMessageAt(type, country, a, b, value);
  };
  notices.replaceMasterCall = [](std::string& text) { ReplaceMasterCall(text); };
  SetCountryNotices(notices);
  // These hooks pass plain C strings, and a null one becomes "" because a std::string must not be
  // built from null.
  ProvinceHooksForUpdate().postGameMessageAt = [](int type, int country, const char* detail,
                                                  const char* log, int value) {
    PostGameMessageAt(type, country, detail ? detail : "", log ? log : "", value);
  };
  CombatNoticesForUpdate().postEventMessage = [](int type, int country, const char* first,
                                                 const char* second, const char* third, int value) {
    PostEventMessage(type, country, first ? first : "", second ? second : "", third ? third : "",
                     value);
  };
  g_Displays.openSetupDialog = [](int type, int x, int y) {
    // The range is tested first because the dialog would turn a bad type into type 0. No pointer
    // is kept here: the dialog enters the desktop's window layer in its constructor.
    if (g_Desktop != nullptr && type >= 0 && type < kMessageTypeCount) new CMessageSetupDialog(type, CPoint{x, y});
  };
  RegisterMessageSettingsWindow();
  RegisterMessageLog();
}

// Reads and writes back the notice table as registering does, so entries of others survive. The
// logLine, showBox and openEventWindow callbacks stay as they were set.
void UnregisterMessages() {
  CountryNotices notices = GetCountryNotices();
  notices.postGameMessage = nullptr;
  notices.postGameMessage5 = nullptr;
  notices.postGameMessageAt = nullptr;
  notices.replaceMasterCall = nullptr;
  SetCountryNotices(notices);
  ProvinceHooksForUpdate().postGameMessageAt = nullptr;
  CombatNoticesForUpdate().postEventMessage = nullptr;
  g_Displays.openSetupDialog = nullptr;
  UnregisterMessageSettingsWindow();
  UnregisterMessageLog();
}
