// The scripted events of a game: db\event.txt and the three name lists, the dated events
// scheduled for their days, the random events drawn for each country in turn, and the
// start of an event when its day comes.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/list.h"
#include "core/object_id.h"

class CBlockNode;
class CGameEvent;
class CKVEvent;
class CParseContext;

// What the scripted events of a saved game did already: the block dates, the targets the
// events resolved and the personal names given out. (Their pending starts are events of
// the saved event queue.)
struct SavedEventSchedule {
  struct Resolved {
    int eventId = 0;
    int countryId = 0;
    int province = 0;
    std::array<std::vector<int>, 4> which;
  };
  std::vector<std::pair<int, CDate>> blockDates;
  std::vector<Resolved> targets;
  std::vector<std::pair<int, std::string>> names;  // (country id, name) in the order given
};

class CEventDatabase {
 public:
  static constexpr int kRandomTableSize = 256;
  static constexpr std::size_t kNameMax = 1023;
  static constexpr const char* kEventFile = "db\\event.txt";
  static constexpr const char* kSwedishNames = "db\\svenskar.csv";
  static constexpr const char* kDanishNames = "db\\danskar.csv";
  static constexpr const char* kNorwegianNames = "db\\norskar.csv";

  // Loads the name lists, then the events (scheduling the dated ones). After a saved game
  // that held its schedule (TakeSavedEventSchedule), that schedule is restored instead.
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

  // The schedule of a saved game was restored: the dated and random starts come from its
  // event queue.
  bool ScheduleRestored() const { return scheduleRestored_; }
  // The names given out so far, (country id, name) in order.
  const std::vector<std::pair<int, std::string>>& GivenNames() const { return givenNames_; }
  // The name leaves the country's list as if it had been drawn; false when it is not there.
  bool TakeName(int countryId, const std::string& name);
  // The block dates, targets and given names.
  CBlockNode* WriteSchedule() const;
  // Restores a saved schedule: block dates, targets, and the names taken from the lists.
  void RestoreSchedule(const SavedEventSchedule& saved);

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
  std::vector<std::pair<int, std::string>> givenNames_;
  bool scheduleRestored_ = false;
};

// The eventschedule block of a saved game: read into a pending schedule that the next
// CEventDatabase restores. 0 after the closing "}", -2 after a reported error.
int ReadEventSchedule(CParseContext& context);
// Drops a pending schedule (a new file is about to be read).
void ClearSavedEventSchedule();
bool HasSavedEventSchedule();
// Hands the pending schedule over (and drops it); empty when the file held none.
std::optional<SavedEventSchedule> TakeSavedEventSchedule();

// The database of the running game (held by g_Globals); null outside a game.
CEventDatabase* GetEventDatabase();
