// The console: a drop-down text panel over the top left of the game screen with a history
// of 200 lines, an input line, recall of earlier commands, and a few commands of its own.
// Game code prints into it; Tab opens and closes it.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/named_object.h"

class CKVEvent;

class CConsole : public CNamedObject {
 public:
  static constexpr int kHistorySize = 200;
  static constexpr int kMaxInput = 100;
  static constexpr int kShownHeight = 300;
  static constexpr int kWidth = 400;

  struct Entry {
    int kind;  // 0 a typed command, 1 printed output
    std::string text;
  };

  CConsole();
  ~CConsole() override;

  // printf-style; the result becomes the newest history line.
  void Print(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // A finished text as the newest history line.
  void PrintText(const std::string& text);
  // The toggle (80) opens and closes it; while open, key events edit and run the line.
  int HandleEvent(CKVEvent* event) override;
  // Darkens its rectangle and draws the history, the line and the caret while shown.
  int Draw(int parameter);
  // Runs the line as a command.
  void Execute(const std::string& line);

  bool IsOpen() const { return open_; }
  int ShownHeight() const { return height_; }
  const std::string& Input() const { return input_; }
  int HistoryCount() const { return static_cast<int>(history_.size()); }
  int CommandCount() const { return commands_; }
  int RecallPosition() const { return recall_; }
  // 0 is the newest.
  const Entry& HistoryEntry(int index) const { return history_[static_cast<std::size_t>(index)]; }

 private:
  void AddEntry(int kind, std::string text);
  // The n-th most recent command (1 the newest).
  const std::string* RecentCommand(int n) const;
  void CountryReport(const std::string& tag);
  void Annex(int countryId);

  bool open_ = false;
  int height_ = 0;
  std::string input_;
  std::deque<Entry> history_;
  int commands_ = 0;
  int recall_ = 0;
  int frames_ = 0;
};

extern CConsole* g_Console;

// The console's switches (off at start): rebels defeated, scripted events off, and the
// hidden sound of g_HiddenSound. The no-war switch is the world's (NoWarFlag).
bool ConsoleRebelsDefeated();
bool ConsoleEventsOff();
void SetConsoleSwitchesOff();

// The game session makes the console (a new one for each game); the desktop, the input
// layer's Tab and the units' print reach it; the switches answer the world's notices.
void RegisterConsole();
// The computer players' lines of "info" for a country they lead (host only); unset until
// they register it.
std::function<std::vector<std::string>(int countryId)>& ConsoleKingReport();
void UnregisterConsole();
void DestroyConsole();
