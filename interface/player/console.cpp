/*
 * Runs a drop-down command line over the game. Key events edit one input line; Enter passes it to
 * Execute, which records the command and then its replies in a single history, kept newest first
 * so that Draw can work upward from the input line. Some commands act on the local player's
 * country, others flip switches that outlive the console object. RegisterConsole connects all this
 * to the rest of the program through hooks that look up g_Console when called, so they can be set
 * before a console exists.
 */
#include "interface/player/console.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <sstream>
#include <strings.h>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/input.h"
#include "core/object_id.h"
#include "interface/player/player_country.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/sound.h"
#include "platform/random.h"
#include "widgets/widget_input.h"
#include "widgets/widget_services.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/units/unit_services.h"

// Owned here: the newConsole hook replaces it and DestroyConsole deletes it. It is null in
// between, so the hooks test it first.
CConsole* g_Console = nullptr;

namespace {

constexpr const char* kFont = "gfx\\fonts\\garamond14.bmp";
constexpr int kToggleEvent = _CKVEVT_TOGGLE_CONSOLE_;
constexpr int kKeyUp = 1;
constexpr int kKeyDown = 2;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kTriggeredEvent = 115;

constexpr const char* kUnknown = "%007?unknown %006command %005error\n";
constexpr const char* kSuicide = "[CHEAT] No way! That would be suicide!\n";

// These two switches belong to the program and not to a console, so replacing the console keeps
// them. The game reads them through the rebelsOff and eventsOff hooks.
bool g_RebelsDefeated = false;
bool g_EventsOff = false;

// Whether a typed character goes into the line: ASCII letters and digits, the space and
// the characters ( ) * + , - . /.
bool Accepted(int code) {
  // The range test must come before isalnum, whose behaviour is undefined for negative values
  // other than EOF and for values beyond unsigned char.
  if (code < 32 || code > 126) return false;
  return std::isalnum(code) != 0 || code == ' ' || (code >= 40 && code <= 47);
}

// The local player's country: the first country marked local in the control types.
CCountry* LocalCountry() {
  for (std::size_t id = 0; id < g_ControlTypes.size(); ++id) {
    if (g_ControlTypes[id] == kControlLocalPlayer) return GetCountry(static_cast<int>(id));
  }
  return nullptr;
}

void PlaySound(int index) {
  if (g_Sound != nullptr) g_Sound->PlayEffect(index);
}

std::string FormatV(const char* format, va_list args) {
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // real pass. For "abc" it returns 3, the buffer takes 4 with the terminator, and the string
  // keeps 3. An empty result or a format error gives an empty string.
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  return std::string(buffer.data(), static_cast<std::size_t>(size));
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return text;
}

bool Is(const std::string& word, const char* command) { return strcasecmp(word.c_str(), command) == 0; }

}  // namespace

bool ConsoleRebelsDefeated() { return g_RebelsDefeated; }
bool ConsoleEventsOff() { return g_EventsOff; }
void SetConsoleSwitchesOff() {
  g_RebelsDefeated = false;
  g_EventsOff = false;
  g_HiddenSound = false;
  SetNoWarFlag(false);
}

CConsole::CConsole() : CNamedObject("Console") {}

CConsole::~CConsole() = default;

// Kind 0 is a typed command and kind 1 is output. commands_ must equal the number of kind 0
// entries held, so it drops when the oldest entry removed is a command. If three commands become
// two while recall_ is 3, recall_ falls to 2.
void CConsole::AddEntry(int kind, std::string text) {
  if (static_cast<int>(history_.size()) >= kHistorySize) {
    if (history_.back().kind == 0) --commands_;
    history_.pop_back();
    // A recall position past the commands left would name a dropped one.
    if (recall_ > commands_) recall_ = commands_;
  }
  history_.push_front(Entry{kind, std::move(text)});
  if (kind == 0) ++commands_;
}

void CConsole::Print(const char* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  AddEntry(1, std::move(text));
}

// Takes the text as it is, with no formatting, so markers such as %007 stay whole. Text that goes
// through Print or Format must double the percent sign, as in %%777.
void CConsole::PrintText(const std::string& text) { AddEntry(1, text); }

// Counts from 1 for the newest command and passes over output; 0 or a number beyond the commands
// held gives null. The result points into the history, so HandleEvent copies the text at once.
const std::string* CConsole::RecentCommand(int n) const {
  int seen = 0;
  for (const Entry& entry : history_) {
    if (entry.kind != 0) continue;
    if (++seen == n) return &entry.text;
  }
  return nullptr;
}

int CConsole::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  if (event->GetType() == kToggleEvent) {
    open_ = !open_;
    // Set on closing as well as opening. After closing, the next event of another kind sets the
    // height to 0, and that is what stops Draw.
    height_ = kShownHeight;
    return 0;
  }
  if (!open_) {
    height_ = 0;
    return 0;
  }
  // While open, the console takes each key release with answer 3, even one it has no use for, and
  // lets other events go on.
  if (event->GetType() != _CKVEVT_KEYUP_) return 0;
  const int code = widget_input::EventKey(*event);
  if (!widget_input::IsTypedCharacter(*event)) {
    // Key codes: up and down recall the commands.
    if (code == kKeyUp && recall_ < commands_) {
      ++recall_;
      if (const std::string* command = RecentCommand(recall_)) input_ = command->substr(0, kMaxInput);
    } else if (code == kKeyDown && recall_ >= 2) {
      --recall_;
      if (const std::string* command = RecentCommand(recall_)) input_ = command->substr(0, kMaxInput);
    }
    return 3;
  }
  if (code == kBackspace) {
    if (!input_.empty()) input_.pop_back();
  } else if (code == kEnter) {
    const std::string line = input_;
    Execute(line);
    // Execute has just recorded this line, so the next Up recalls it first.
    recall_ = 0;
    input_.clear();
  } else if (static_cast<int>(input_.size()) < kMaxInput && Accepted(code)) {
    input_.push_back(static_cast<char>(code));
  }
  return 3;
}

void CConsole::Annex(int countryId) {
  CCountry* own = LocalCountry();
  if (own == nullptr) return;
  // The local player's own country can't be annexed: if its id is 2, Annex(2) only prints the
  // refusal.
  if (own->GetCountryId() == countryId) {
    PrintText(kSuicide);
    return;
  }
  own->AnnexCountry(countryId);
}

void CConsole::CountryReport(const std::string& tag) {
  for (int id = 0; id < static_cast<int>(g_Countries.size()); ++id) {
    CCountry* country = g_Countries[static_cast<std::size_t>(id)];
    // Empty slots are passed over, and the first country whose tag matches, in either case, ends
    // the search.
    if (country == nullptr || strcasecmp(country->tag.c_str(), tag.c_str()) != 0) continue;
    PrintText(Format("%%777Country: %s\n", country->GetName()));
    PrintText(Format("%%777Treasury: %d ducats\n", static_cast<int>(country->treasury)));
    PrintText(Format("%%777Est. Income: %d ducats/year\n", static_cast<int>(country->GetYearlyIncome())));
    // The extra lines appear only on the server, for a computer-controlled country, and only when
    // a report function has been set.
    if (game::IsServer() && g_ControlTypes[static_cast<std::size_t>(id)] == kControlComputer) {
      if (const auto& report = ConsoleKingReport()) {
        for (const std::string& line : report(id)) PrintText(line);
      }
    }
    return;
  }
  PrintText("%007Unknown country!\n");
}

void CConsole::Execute(const std::string& line) {
  // Recorded before the command runs, so the replies land in front of it in the history and are
  // drawn below it. Blank lines are recorded and can be recalled too.
  AddEntry(0, line);
  std::istringstream words(line);
  std::string word;
  std::string second;
  // Only the first two words count: "info abc xyz" looks up abc. With one word, second stays
  // empty.
  words >> word >> second;
  if (word.empty()) {
    PrintText("\n");
    return;
  }
  // In a multiplayer game the commands guarded by this flag fall through to the unknown-command
  // reply; the three sound commands at the end of the chain work in both modes.
  const bool cheats = !game::IsMultiplayer();
  CCountry* own = LocalCountry();
  bool matched = true;
  if (cheats && Is(word, "quaxelbront")) {
    g_FogOff = !g_FogOff;
    if (CPlayerCountry* player = PlayerCountry()) player->RequestRefresh();
    PrintText(g_FogOff ? "[CHEAT ON] The fog of war is now gone!\n"
                       : "[CHEAT OFF] A misty fog of war suddenly appears!\n");
  } else if (cheats && Is(word, "flenzo")) {
    g_RebelsDefeated = !g_RebelsDefeated;
    PrintText(g_RebelsDefeated ? "[CHEAT ON] All rebels have been defeated!\n"
                               : "[CHEAT OFF] Rebels are hiding in the closet again!\n");
  } else if (cheats && Is(word, "yeck")) {
    g_EventsOff = !g_EventsOff;
    PrintText(g_EventsOff ? "[CHEAT ON] No Events will happen.!\n" : "[CHEAT OFF] Events will occurr again!\n");
  } else if (cheats && Is(word, "tramol")) {
    SetNoWarFlag(!NoWarFlag());
    PrintText(NoWarFlag() ? "[CHEAT ON] The AI is a chicken and won't declare war!\n"
                          : "[CHEAT OFF] The AI gets courageous and may declare war again!\n");
  } else if (cheats && Is(word, "zorpwindle")) {
    Annex(2);
  } else if (cheats && Is(word, "gribnastel")) {
    Annex(3);
  } else if (cheats && Is(word, "wumpfarlot")) {
    Annex(1);
  } else if (cheats && Is(word, "drosnapt")) {
    Annex(5);
  } else if (cheats && Is(word, "plinkvortesh")) {
    Annex(4);
  } else if (cheats && Is(word, "brumfesh")) {
    Annex(6);
  } else if (cheats && Is(word, "toddlewacky")) {
    if (own != nullptr) own->AddVictoryPoints(1000.0f);
    PrintText("[CHEAT] Brannok IS nice, and gives you 1000 Victory Points!\n");
  } else if (cheats && Is(word, "snelgrumpo")) {
    if (own != nullptr) own->SubtractVictoryPoints(1000.0f);
    PrintText("[CHEAT] Brannok IS NOT bad, and restracts 1000 Victory Points from you!\n");
  } else if (cheats && Is(word, "woblicrast")) {
    if (own != nullptr) own->RequestGodMode(!own->godMode);
    if (CPlayerCountry* player = PlayerCountry()) player->RefreshShieldButton();
    // Reads the field again after the request, so the reply reports the country's state and not
    // the value asked for.
    PrintText(own != nullptr && own->godMode ? "[CHEAT ON] Playing like a god !\n"
                                             : "[CHEAT OFF] Playing like everybody else...\n");
  } else if (cheats && Is(word, "pelvoharg")) {
    if (own != nullptr) own->AddIncome(6, 50000.0f);
    PrintText("[CHEAT] Yeah, gimme those $50000!\n");
  } else if (cheats && Is(word, "ozu")) {
    if (own != nullptr) own->AddExpense(14, 50000.0f);
    PrintText("[CHEAT] Oh oh, you lost $50000!\n");
  } else if (cheats && Is(word, "info")) {
    if (second.empty()) {
      PrintText("\n%007Usage :  %077info cid\n");
    } else {
      CountryReport(second);
    }
  } else if (cheats && Is(word, "dump")) {
    // The computer player's trace goes to the debug trace, which shows nothing.
    if (second.empty()) PrintText("\n%007Usage :  %077dump cid\n");
  } else if (cheats && Is(word, "quimbolt")) {
    if (own != nullptr) {
      auto* start = new CKVEvent_EXECUTE_EVENT(_CKVEVT_EXECUTE_EVENT_, g_GameListenerId);
      start->Set(CKVEvent_EXECUTE_EVENT::kEvent, CObjectId(kIdKindScriptedEvent, kTriggeredEvent));
      start->Set(CKVEvent_EXECUTE_EVENT::kCountry, CObjectId(kIdKindCountry, own->GetCountryId()));
      // The presentation generator: the game's stream stays untouched.
      start->Set(CKVEvent_EXECUTE_EVENT::kAction, platform::PresentationRand());
      DispatchEventByRole(start);
    }
  } else if (Is(word, "fantomwiskel")) {
    g_HiddenSound = !g_HiddenSound;
    PlaySound(98);
  } else if (Is(word, "jolb")) {
    PlaySound(14);
    // The hex escape ends before the g, which is no hex digit. A digit or a letter from a to f in
    // that place would become part of the escape.
    PrintText("%070May the m\xF6gel be with you.\n");
  } else if (Is(word, "purnez")) {
    PlaySound(13);
  } else {
    matched = false;
  }
  if (!matched) PrintText(kUnknown);
  PrintText("\n");
}

int CConsole::Draw(int) {
  // The height decides, not open_, so HandleEvent must have set it to the full value.
  if (height_ != kShownHeight || g_BackBuffer == nullptr) return 0;
  g_BackBuffer->HalveBrightness(CRect{0, 0, kWidth, kShownHeight});
  CFont* font = FindFont(kFont);
  if (font == nullptr) return 0;
  const int lineHeight = font->GlyphHeight();
  const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
  const std::string shown = "%070" + input_;
  // The returned x is where the cursor block starts, so it follows the typed text.
  const int end = font->Draw(shown.c_str(), 0, kShownHeight - lineHeight, g_BackBuffer, white);
  for (int i = 0; i < static_cast<int>(history_.size()); ++i) {
    // With a line height of 14 the input line starts 14 above the bottom edge, the newest entry 28
    // and the next 42. Entries that would reach the top edge are left out.
    const int y = kShownHeight - lineHeight * (i + 2);
    if (y <= 0) break;
    font->Draw(history_[static_cast<std::size_t>(i)].text.c_str(), 0, y, g_BackBuffer, white);
  }
  ++frames_;
  // Bit 2 of the counter makes the cursor blink: it shows in frames 4 to 7, is gone in 8 to 11,
  // then shows again.
  if ((frames_ & 4) != 0) {
    const std::uint16_t pen = g_BackBuffer->PenColour();
    g_BackBuffer->SetPenColour(CGraphics::MakeColour(255, 0, 255));
    for (int y = 292; y <= 299; ++y) g_BackBuffer->DrawLine(end, y, end + 7, y);
    // The back buffer is shared, so its pen colour is put back for whoever draws next.
    g_BackBuffer->SetPenColour(pen);
  }
  return 0;
}

// Returns a reference so that other code can install the function by assignment. The local static
// is built on first use, so it doesn't depend on initialisation order between source files.
std::function<std::vector<std::string>(int countryId)>& ConsoleKingReport() {
  static std::function<std::vector<std::string>(int)> report;
  return report;
}

void RegisterConsole() {
  GetGameSessionHooks().newConsole = [] {
    delete g_Console;
    g_Console = new CConsole;
  };
  // This hook and the CInput one below lead to the same handler. An event delivered through both
  // would be handled twice, and a toggle would cancel itself.
  widget_services::Registered().consoleHandleEvent = [](CKVEvent* event) {
    return g_Console != nullptr ? g_Console->HandleEvent(event) : 0;
  };
  CInput::SetConsoleHook([](CKVEvent* event) { return g_Console != nullptr ? g_Console->HandleEvent(event) : 0; });
  UnitServicesForUpdate().consolePrint = [](const char* text) {
    if (g_Console != nullptr && text != nullptr) g_Console->PrintText(text);
  };
  CountryNoticesForUpdate().rebelsOff = [] { return g_RebelsDefeated; };
  CountryNoticesForUpdate().eventsOff = [] { return g_EventsOff; };
}

// Clears the hooks that RegisterConsole sets, so a hook added there needs its line here. The
// console itself stays until DestroyConsole.
void UnregisterConsole() {
  GetGameSessionHooks().newConsole = nullptr;
  widget_services::Registered().consoleHandleEvent = nullptr;
  CInput::SetConsoleHook(nullptr);
  UnitServicesForUpdate().consolePrint = nullptr;
  CountryNoticesForUpdate().rebelsOff = nullptr;
  CountryNoticesForUpdate().eventsOff = nullptr;
}

void DestroyConsole() {
  delete g_Console;
  g_Console = nullptr;
}
