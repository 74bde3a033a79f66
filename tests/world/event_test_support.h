// A world for the scripted-event tests: the unit fixture's map and countries (A, id 1, is
// the local player), the rebels, the game listener and an empty event database that the
// tests fill from small files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/keywords.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "tests/support/test_support.h"
#include "tests/world/unit_test_support.h"
#include "world/country/country_notices.h"
#include "world/events/event_database.h"
#include "world/events/game_event.h"
#include "world/session/game_listener.h"
#include "world/session/globals.h"
#include "world/country/tags.h"

namespace event_test {

class EventWorldTest : public unit_test::UnitWorldTest {
 protected:
  void SetUp() override {
    gameFolder_ = std::filesystem::current_path();
    UnitWorldTest::SetUp();
    RegisterKeywords();
    RegisterCountryTags();
    g_ControlTypes[1] = kControlLocalPlayer;
    g_PlayerCountry = a_;
    rebels_ = Make(kRebelCountryId, kControlComputer);
    CreateGameListener();
    database_ = new CEventDatabase(CEventDatabase::EmptyTag{});
    g_Globals.eventDatabase = database_;
    SetCountryNotices({});
  }

  void TearDown() override {
    g_Globals.eventDatabase = nullptr;
    delete database_;
    database_ = nullptr;
    DestroyGameListener();
    SetCountryNotices({});
    std::filesystem::remove("config/text.csv");
    g_TextDatabase.Load(0);
    UnitWorldTest::TearDown();
  }

  // Writes db\event.txt and reads it into the database.
  void Load(const std::string& text) {
    WriteFile("db/event.txt", text);
    database_->LoadEvents();
  }

  // Lines "KEY;text" become the text database.
  static void Texts(const std::string& lines) {
    std::string csv;
    std::size_t begin = 0;
    while (begin < lines.size()) {
      std::size_t end = lines.find('\n', begin);
      if (end == std::string::npos) end = lines.size();
      csv += lines.substr(begin, end - begin) + ";x;x;\n";
      begin = end + 1;
    }
    WriteFile("config/text.csv", csv);
    ASSERT_TRUE(g_TextDatabase.Load(0));
  }

  static CKVEvent_EXECUTE_EVENT* Request(int type, const CObjectId& receiver, int eventId,
                                         int countryId, int number) {
    auto* event = new CKVEvent_EXECUTE_EVENT(type, receiver);
    event->Set(CKVEvent_EXECUTE_EVENT::kEvent, CObjectId(kIdKindScriptedEvent, eventId));
    event->Set(CKVEvent_EXECUTE_EVENT::kCountry, CObjectId(kIdKindCountry, countryId));
    event->Set(CKVEvent_EXECUTE_EVENT::kAction, number);
    return event;
  }
  // A start as the scheduler delivers it to the game listener (this machine only).
  static void Start(int eventId, int countryId) {
    DispatchAndDeleteEvent(
        Request(_CKVEVT_EXECUTE_EVENT_, g_GameListenerId, eventId, countryId, 0));
  }
  // The fire event as the player's machine sends it to the event.
  static int Fire(int eventId, int countryId, int number) {
    return DispatchAndDeleteEvent(Request(_CKVEVT_EXECUTE_EVENT_,
                                          CObjectId(kIdKindScriptedEvent, eventId), eventId,
                                          countryId, number));
  }
  static int Choose(int eventId, int countryId, int choice) {
    return DispatchAndDeleteEvent(Request(_CKVEVT_SET_EVENTSELECTION_,
                                          CObjectId(kIdKindScriptedEvent, eventId), eventId,
                                          countryId, choice));
  }

  // The event window stand-in: keeps the event shown, chooses nothing.
  static void HoldShownEvents() {
    CountryNotices notices = GetCountryNotices();
    notices.showScriptedEvent = [](CGameEvent* event) { shownEvent_ = event; };
    SetCountryNotices(notices);
    shownEvent_ = nullptr;
  }

  static void SetClient() {
    receivers::Registered().isServer = [] { return false; };
  }

  CGameEvent* Event(int id) const { return database_->FindEvent(id); }

  std::filesystem::path gameFolder_;
  CEventDatabase* database_ = nullptr;
  CCountry* rebels_ = nullptr;
  static inline CGameEvent* shownEvent_ = nullptr;
};

}  // namespace event_test
