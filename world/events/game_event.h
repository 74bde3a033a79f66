// Scripted events: one event of db\event.txt with its title, picture, date, country and up
// to four actions, each a list of commands that change the country that chose it.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/list.h"
#include "core/named_object.h"
#include "core/object_id.h"

class CCountry;
class CKVEvent;
class CParseContext;
class CProvince;

// Command types, in the order of their keywords.
enum EventCommandType : int {
  kCommandChangeLevel = 0,
  kCommandSilver = 1,
  kCommandHonor = 2,
  kCommandLoyalty = 3,
  kCommandRelation = 4,
  kCommandDiplomacy = 5,
  kCommandRecruit = 6,
  kCommandRecruitPool = 7,
  kCommandTroopPrice = 8,
  kCommandTroop = 9,
  kCommandGarrison = 10,
  kCommandDurability = 11,
  kCommandBuild = 12,
  kCommandShip = 13,
  kCommandShipPrice = 14,
  kCommandTrade = 15,
  kCommandGrain = 16,
  kCommandTax = 17,
  kCommandTrigger = 18,
  kCommandRevolt = 19,
  kCommandBlock = 20,
};
inline constexpr int kEventCommandTypeCount = 21;
inline constexpr int kEventActionCount = 4;

// The event whose title carries a personal name instead of the province name.
inline constexpr int kNamedTitleEventId = 115;

// Ledger income category of the silver command.
inline constexpr int kEventIncomeCategory = 6;

// Texts are cut to this many characters.
inline constexpr std::size_t kEventTextMax = 2047;

class CEventCommand {
 public:
  virtual ~CEventCommand() = default;
  // The content of a command block after its "{": 0 after the closing "}", -1 at the end
  // of the file, -2 after "unknown lhs in command" (the rest of the block is passed over).
  virtual int Read(CParseContext& context);

  int type = 0;
  int value = 0;
  int which = 0;
};

// The value of a target word of `which` (spear, church, noble...), -1 for any other word.
int EventTargetWord(int keywordId);
// The command type of a `type` keyword; silver for any other keyword or word.
int EventCommandTypeOf(int keywordId);

class CGameEvent : public CNamedObject, public CReceiverObject {
 public:
  CGameEvent();
  ~CGameEvent() override;
  CGameEvent(const CGameEvent&) = delete;
  CGameEvent& operator=(const CGameEvent&) = delete;

  // _CKVEVT_EXECUTE_EVENT_ and _CKVEVT_SET_EVENTSELECTION_ addressed to the event; 3.
  virtual int Fire(CKVEvent* event);
  int HandleEvent(CKVEvent* event) override { return Fire(event); }
  // The content of an event block after its "{": 0 after the closing "}", -1 at the end of
  // the file, -2 after a reported error (the rest of the block is passed over; what was
  // read stays).
  int Read(CParseContext& context) override;
  // Takes the id (7, number) in the receiver index.
  virtual void SetEventId(int number);

  // The window's pick: _CKVEVT_SET_EVENTSELECTION_ with the event, its country and the
  // choice 0..3, sent to every machine and applied at once.
  void PostChoice(int choice);
  // Applies action A..D (0..3) for the event's country; any other choice does nothing.
  void ExecuteAction(int choice);

  int EventId() const { return Id().number; }
  // The country the event is shown or applied for; null when it is gone.
  CCountry* GetCountry() const;
  int GetCountryId() const { return countryId_; }
  void SetCountry(int countryId) { countryId_ = countryId; }
  // The event's province (drawn when it fired for its country); null for none.
  CProvince* GetProvince() const;
  int GetProvinceId() const;
  // The target of command index of an action as resolved for the event's country (the
  // file's value before the event fired for it).
  int ResolvedTarget(int action, int index) const;

  const std::string& Title() const { return title_; }
  const std::string& Description() const { return description_; }
  const CList<CEventCommand*>& Action(int choice) const;
  // The first action with commands; 0 when every action is empty.
  int FirstAction() const;

  int style = 0;
  bool random = false;
  CDate date;
  // 0: every major country.
  int fileCountryId = 0;
  bool shown = false;

  // The event's province and the targets of every command, as resolved for one country.
  struct Targets {
    int province = 0;
    std::array<std::vector<int>, kEventActionCount> which;
  };
  // By country id: what the event resolved for each country it fired for (saved games).
  const std::map<int, Targets>& ResolvedTargets() const { return targets_; }
  void RestoreTargets(int countryId, const Targets& targets) { targets_[countryId] = targets; }

 private:
  int ReadAction(CParseContext& context, CList<CEventCommand*>& action);
  void Resolve(int countryId, int number);
  void BuildTexts(const std::string& personalName);
  void ApplyCommand(const CEventCommand& command, int which, int province, CCountry& country);

  std::array<CList<CEventCommand*>, kEventActionCount> actions_;
  std::map<int, Targets> targets_;
  int countryId_ = 0;
  std::string title_;
  std::string description_;
};

// The text's one "%s" becomes the replacement and "%t" stays for the form of address; a
// text with any other conversion shows as it stands. The result is cut at kEventTextMax
// characters.
std::string ReplaceEventPlaceholder(const std::string& text, const std::string& replacement);
