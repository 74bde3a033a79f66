// The message system's table of the 41 message types and the four posting operations
// through which world, combat and scripted-event code tell the human player what happens.
// A post looks its type up, builds the shown text from the text keys of the type's stem,
// and hands it to a log line, a message box or the event window by the player's settings.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "core/message_settings.h"

struct MessageTypeInfo {
  int index;  // the type number, the row's position
  // 0 one-button box, 1 two-button box with a location, 2 two-button box, 3 event,
  // 4 diplomatic proposal.
  int mode;
  const char* category;  // "mon", "dip" or "mil": the box's mode string
  const char* key;       // the stem of the type's text keys
  // The copy of the current flags taken when a settings editor opens (its CANCEL).
  std::uint8_t savedBox = 0;
  std::uint8_t savedShown = 0;

  // The flags live once, in g_MessageTypeFlags, which the settings record reads and writes.
  MessageTypeFlags& Flags() const { return g_MessageTypeFlags[static_cast<std::size_t>(index)]; }
  std::uint8_t& box() const { return Flags().box; }
  std::uint8_t& shown() const { return Flags().shown; }
  std::uint8_t defaultBox() const { return Flags().defaultBox; }
  std::uint8_t defaultShown() const { return Flags().defaultShown; }
};

extern std::array<MessageTypeInfo, kMessageTypeCount> g_MessageTypes;

inline constexpr int kMessageModeOneButton = 0;
inline constexpr int kMessageModeLocation = 1;
inline constexpr int kMessageModeTwoButton = 2;
inline constexpr int kMessageModeEvent = 3;
inline constexpr int kMessageModeProposal = 4;
inline constexpr int kMessageHistory = 1;      // RANEVENTHIST
inline constexpr int kMessageHistEvent = 2;    // HISTEVENT

// What a message box is asked to show.
struct MessageBoxRequest {
  int type = 0;
  int mode = 0;
  int country = 0;
  std::string category;
  std::string text;  // the sections, separated by ';'
  std::string button1;
  std::string button2;  // empty for a one-button box
  int value = -1;
  // Mode 3: the Goto box (value above 0) or the history box.
  bool gotoBox = false;
  // Section 4 in gfx\fonts\garamond14bold.bmp, colour (255, 255, 220), upper-cased.
  bool emphasiseSection4 = false;
};

// The displays the posts reach, for those that replace them. Unset, a log line goes to
// g_MessageLog, a box and the event window to the desktop's window layer (nothing without
// a desktop; the box's log line still comes first).
struct MessageDisplays {
  std::function<void(int type, const std::string& line, int value)> logLine;
  std::function<void(const MessageBoxRequest& request)> showBox;
  std::function<void(int type, int country, const std::string& header, const std::string& intro,
                     const std::string& body, int value)>
      openEventWindow;
  // The setup dialog of a type (0 to 40) at the screen point.
  std::function<void(int type, int x, int y)> openSetupDialog;
};
MessageDisplays& MessageDisplaysForUpdate();

void PostGameMessage(int type, int country, const std::string& detail, const std::string& logText);
void PostGameMessage5(int type, int country, const std::string& detail, const std::string& t1,
                      const std::string& t2, const std::string& t3, const std::string& t4);
void PostGameMessageAt(int type, int country, const std::string& detail,
                       const std::string& logText, int value);
void PostEventMessage(int type, int country, const std::string& header, const std::string& text1,
                      const std::string& text2, int value);

// The type's format into out (box sections or log text, "%t" replaced); false when the
// type is not shown.
bool BuildMessageFormat(int type, std::string& out);
// Shows a finished text by the type's box flag and mode.
void ShowMessage(int type, int country, const std::string& text, int value);
// Every "%t" of the text becomes the human player's form of address by his victory points.
void ReplaceMasterCall(std::string& text);
// The type's box flag for a proposal (mode 4); false otherwise.
bool IsProposalBoxed(int type);

// The two texts that the last boxed PostGameMessage5 remembered (t4, then t1) for the
// history button of an event box; own copies.
const std::string& RememberedHistoryText(int which);

// The date of a log line: "<month> <day>, <year>" of the current game date.
std::string MessageLogDate();

// Registers the posting operations into the world's notice tables and the message log into
// the desktop's and the game session's hooks; the reverse.
void RegisterMessages();
void UnregisterMessages();
