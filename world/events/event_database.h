// The scripted events of a game: db\event.txt and the three name lists, the dated events
// scheduled for their days, the random events drawn for each country in turn, and the
// start of an event when its day comes.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/list.h"
#include "core/object_id.h"

class CGameEvent;
class CKVEvent;

class CEventDatabase {
 public:
  static constexpr int kRandomTableSize = 256;
  static constexpr std::size_t kNameMax = 1023;
  static constexpr const char* kEventFile = "db\\event.txt";
  static constexpr const char* kSwedishNames = "db\\svenskar.csv";
  static constexpr const char* kDanishNames = "db\\danskar.csv";
  static constexpr const char* kNorwegianNames = "db\\norskar.csv";

  // Loads the name lists, then the events (scheduling the dated ones).
  CEventDatabase();
  // Empty: nothing read (tests fill it through LoadEvents, LoadNames and AddEvent).
  struct EmptyTag {};
  explicit CEventDatabase(EmptyTag);
  ~CEventDatabase();
  CEventDatabase(const CEventDatabase&) = delete;
  CEventDatabase& operator=(const CEventDatabase&) = delete;

  // Reads the events of the data file and adds each one.
  void LoadEvents(const char* path = kEventFile);
  // Reads the three name lists.
  void LoadNames();

  // The game listener's entry: _CKVEVT_EXECUTE_EVENT_ addressed to g_GameListenerId starts
  // the event; 0 for anything else.
  int ExecuteEvent(CKVEvent* event);
  // Starts the event of a fire request for its country; 3.
  int StartEvent(CKVEvent* event);
  // Keeps the event; a random one joins the table, a dated one is scheduled for its day
  // (for its country, or every major country) unless the day has come.
  void AddEvent(CGameEvent* event);
  // The next random event of the country, 50 to 295 days ahead.
  void ScheduleRandomEvent(int countryId);
  // A name from the country's list, given out once; "" when the list is empty. The draw
  // picks the name (draw mod count); without one the game generator draws.
  std::string GetRandomName(int countryId);
  std::string GetRandomName(int countryId, int draw);

  CGameEvent* FindEvent(int eventId) const;
  const CList<CGameEvent*>& Events() const { return events_; }
  int RandomCount() const { return randomCount_; }
  const CObjectId& RandomEntry(int index) const;
  std::size_t NameCount(int countryId) const { return NamesOf(countryId).size(); }

  // The block date of a province (the block command); the zero date when none was set.
  CDate GetBlockDate(int province) const;
  void SetBlockDate(int province, const CDate& date);

 private:
  std::vector<std::string>& NamesOf(int countryId);
  const std::vector<std::string>& NamesOf(int countryId) const;
  static void LoadNameList(const char* path, std::vector<std::string>& names);

  CList<CGameEvent*> events_;
  std::array<CObjectId, kRandomTableSize> randomTable_{};
  int randomCount_ = 0;
  std::vector<std::string> swedish_;
  std::vector<std::string> danish_;
  std::vector<std::string> norwegian_;
  std::array<CDate, 139> blockDates_{};
};

// The database of the running game (held by g_Globals); null outside a game.
CEventDatabase* GetEventDatabase();
