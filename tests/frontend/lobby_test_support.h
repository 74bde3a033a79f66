// The lobby screen's tests: the lobby test server as a child process with the screen's
// texts pointed at it, and the steps a player takes on the screen (events through the
// manager, the main loop's passes between them).
#pragma once
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/text_database.h"
#include "frontend/screens/connection.h"
#include "frontend/screens/lobby.h"
#include "frontend/screens/lobby_line.h"
#include "tests/frontend/network_setup_test_support.h"
#include "tests/lobby/lobby_test_support.h"
#include "widgets/desktop.h"
#include "widgets/dropdown.h"
#include "widgets/edit_box.h"
#include "widgets/message_box.h"
#include "widgets/scroll_list.h"
#include "widgets/text_label.h"

namespace frontend_test {

class LobbyScreenTest : public NetworkSetupTest {
 protected:
  void SetUp() override {
    NetworkSetupTest::SetUp();
    CTcpIpScreen::SearchRounds() = 10;
  }
  void TearDown() override {
    Manager().ShowScreen(0);
    CTcpIpScreen::SearchRounds() = CTcpIpScreen::kSearchRounds;
    NetworkSetupTest::TearDown();
  }

  static void SetText(const char* key, const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    g_TextDatabase.Insert(key, copy);
  }
  // The server with the game "VREK" in the channels "Norden" and "Svealand", and the
  // screen's texts pointed at its name server.
  bool StartServer(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--game", "VREK", "--channel", "Norden", "--channel", "Svealand"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!server_.Start(args)) return false;
    SetText("KB_NAME_SERVER_PORT", std::to_string(server_.NamePort()));
    return true;
  }
  // The lobby as the connection screen (a stand-in that keeps the player's name) opens it.
  CLobbyScreen* Open() {
    Record(2, 2, 12, "scenarios\\test", g_GameSettings->record.playerName.data());
    Manager().ShowScreen(2);
    PassDelay();
    Send('f');
    PassDelay();
    return Lobby();
  }
  CLobbyScreen* Lobby() { return dynamic_cast<CLobbyScreen*>(Manager().CurrentScreen()); }

  // Passes of the main loop, each with an event for the screen, until the condition holds.
  template <class Done>
  bool Until(Done done, int limitMs = 8000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      Pump();
      if (Manager().CurrentScreen() != nullptr) Nudge();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Passes for the given time.
  void PassFor(int ms) {
    Until([] { return false; }, ms);
  }

  static std::vector<std::string> Texts(CScrollList* list) {
    std::vector<std::string> texts;
    if (list == nullptr) return texts;
    for (Drawable* item : *list) {
      if (auto* label = dynamic_cast<CTextLabel*>(item)) texts.emplace_back(label->FullText());
      else if (auto* line = dynamic_cast<CLobbyLine*>(item)) texts.push_back(line->Name());
    }
    return texts;
  }
  static int CountOf(const std::vector<std::string>& texts, const std::string& text) {
    int n = 0;
    for (const std::string& t : texts) n += t == text;
    return n;
  }
  static bool HasText(CScrollList* list, const std::string& text) {
    return CountOf(Texts(list), text) > 0;
  }
  // The message boxes open now.
  static std::vector<CMessageBox*> Boxes() {
    std::vector<CMessageBox*> boxes;
    if (g_Desktop == nullptr) return boxes;
    for (CElement* element : g_Desktop->WindowLayer())
      if (auto* box = dynamic_cast<CMessageBox*>(element)) boxes.push_back(box);
    return boxes;
  }
  static CMessageBox* BoxSaying(const std::string& text) {
    for (CMessageBox* box : Boxes())
      if (box->Text() == text) return box;
    return nullptr;
  }

  bool ChannelsListed() {
    return Until([&] { return Lobby() != nullptr && Lobby()->Channels()->Entries().Count() == 3; });
  }
  // Opens the drop-down and clicks the channel's entry.
  void ChooseChannel(const std::string& name) {
    CDropdown& channels = *Lobby()->Channels();
    if (channels.IsClosed()) ClickButton(channels.ClosedButton());
    Manager().Draw(0);
    const std::string shown = CDropdown::ShownForm(name.c_str());
    for (Drawable* item : channels.Entries()) {
      auto* entry = dynamic_cast<CEntryLabel*>(item);
      if (entry != nullptr && shown == entry->ShownText()) {
        Click(entry->X() + 5, entry->Y() + 4);
        return;
      }
    }
    ADD_FAILURE() << "no channel " << name;
  }
  // In the channel and logged in: HOST enabled.
  bool Enter(const std::string& channel) {
    if (!ChannelsListed()) return false;
    ChooseChannel(channel);
    return Until([&] {
      return Lobby() != nullptr && !Lobby()->ButtonAt(CLobbyScreen::kHost)->IsDisabled() &&
             Lobby()->CurrentChannel() == channel;
    });
  }
  void ChooseGame(const std::string& name) {
    Manager().Draw(0);
    for (Drawable* item : *Lobby()->GameList()) {
      auto* line = dynamic_cast<CLobbyLine*>(item);
      if (line != nullptr && line->Name() == name) {
        Click(line->X() + 3, line->Y() + 4);
        return;
      }
    }
    ADD_FAILURE() << "no game " << name;
  }
  // A click into the chat's entry box, then the text.
  void TypeChat(const char* text) {
    CEditBox& box = *Lobby()->ChatEdit();
    Click(box.X() + 10, box.Y() + 6);
    for (const char* c = text; *c != 0; ++c) Manager().HandleEvent(TypedEvent(*c).get());
  }
  int PressEnter() { return Manager().HandleEvent(TypedEvent(13).get()); }

  lobby_test::ServerProcess server_;
};

}  // namespace frontend_test
