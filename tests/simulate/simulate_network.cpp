// The headless network mode of bin/simulate: one machine of a network game over the real
// session. It plays what the set-up screens would (the file and the seed, the country
// requests and their confirmations, the load order), then the start handshake with the
// start dialog's confirmation, then the days: the host steps them and sends each date; a
// client never steps, its day ends when the host's next date arrives. A client whose copy
// of the announced file is missing or different fetches it from the host before it loads.
#include <cstdio>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/file.h"
#include "core/game_clock.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "net/session/network.h"
#include "net/session/save_transfer.h"
#include "net/session/session.h"
#include "platform/process.h"
#include "platform/socket.h"
#include "platform/timer.h"
#include "tests/simulate/simulate.h"
#include "world/country/country.h"
#include "world/country/country_requests.h"
#include "world/map/province.h"
#include "world/units/unit.h"
#include "world/country/tags.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"
#include "world/session/save_game.h"

namespace simulate {
namespace {

// What the run has learnt and where it stands; the router's observer and the set-up
// handler reach it here.
struct NetRun {
  std::FILE* out = nullptr;
  bool host = false;
  bool setup = true;  // the set-up "screens" are shown
  int country = 0;    // the country this machine asks for
  // Client: the host's announcement of the file and the seed.
  bool announced = false;
  std::string scenario;
  std::uint32_t seed = 0;
  int fileSize = 0;
  int byteSum = 0;
  // Client: the copy here is the announced file; until then no country is asked for, and
  // the file is asked for (again after a second without a chunk: a request sent before the
  // host listed this player under its index is dropped there).
  bool fileMatches = false;
  bool fileRequested = false;
  std::uint32_t transferHeardAt = 0;
  // Client: the file the next transfer writes, and the receiver; host: one sender per
  // requesting player's index.
  std::string transferTarget;
  std::unique_ptr<CSaveReceiver> receiver;
  std::array<std::unique_ptr<CSaveSender>, CSession::kMaxPlayers> senders;
  bool countryRequested = false;
  bool countryConfirmed = false;
  bool loadOrdered = false;
  bool startTimer = false;
  bool dateApplied = false;  // a client dispatched one of the host's dates
  int days = 0;              // the host's dates a client has applied
  // The month of the last digest line (-1: none yet); the client prints its digests from
  // the observer, just before a date of the host is applied.
  int printedMonth = -1;
  std::string dumpDate;  // YYYY-MM-DD
  std::string dumpPath;
  // --trace: the day counts of the first and the last traced day (-1: no trace).
  std::int64_t traceFrom = -1;
  std::int64_t traceTo = -1;
  bool sections = false;
};
NetRun g_Run;

void Print(const std::string& line) {
  if (g_Run.out == nullptr) return;
  std::fprintf(g_Run.out, "%s\n", line.c_str());
  std::fflush(g_Run.out);  // a run killed half-way leaves what it printed
}

void PrintDigestOnMonth() {
  const int month = GetCurrentDate().year * 12 + GetCurrentDate().month;
  if (month == g_Run.printedMonth) return;
  g_Run.printedMonth = month;
  const std::string digest = SharedDigest();
  Print(digest);
  if (g_Run.sections) Print(SharedDigestSections());
  if (!g_Run.dumpDate.empty() && digest.compare(0, g_Run.dumpDate.size(), g_Run.dumpDate) == 0) {
    if (SaveGameToFile(g_Run.dumpPath) != 0) std::fprintf(stderr, "simulate: no dump\n");
    g_Run.dumpDate.clear();
  }
}

bool Traced() {
  const std::int64_t today = GetCurrentDate().DayCount();
  return g_Run.traceFrom >= 0 && today >= g_Run.traceFrom && today <= g_Run.traceTo;
}

// "trace DATE TYPE KIND.NUMBER": what the router hands on, in this machine's order; "from P"
// names the session player it came from, "sent" marks a copy that goes to the network.
void Trace(const CKVEvent& event) {
  const CDate today = GetCurrentDate();
  const CObjectId receiver = event.GetReceiver();
  char text[160];
  std::snprintf(text, sizeof text, "trace %04d-%02d-%02d %d %u.%d", today.year, today.month + 1,
                today.day + 1, event.GetType(), static_cast<unsigned>(receiver.type),
                static_cast<int>(receiver.number));
  std::string line = text;
  if (event.GetOrigin().player != 0) line += " from " + std::to_string(event.GetOrigin().player);
  if (event.SendFlag()) line += " sent";
  Print(line);
}

// YYYY-MM-DD:YYYY-MM-DD into two day counts.
bool ParseTrace(const std::string& text, std::int64_t& from, std::int64_t& to) {
  int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d:%d-%d-%d%c", &y1, &m1, &d1, &y2, &m2, &d2, &tail) != 6)
    return false;
  const auto count = [](int y, int m, int d, std::int64_t& out) {
    if (y < 0 || y > 32767 || m < 1 || m > 12 || d < 1 || d > 30) return false;
    out = CDate(d - 1, m - 1, y).DayCount();
    return true;
  };
  return count(y1, m1, d1, from) && count(y2, m2, d2, to) && from <= to;
}

void Observe(const CKVEvent& event) {
  if (Traced()) Trace(event);
  switch (event.GetType()) {
    case APPMSG_CHATSTRING:
      Print("chat " + CKVEvent_APPMSG_CHATSTRING::Text(event));
      break;
    case _CKVEVT_START_GAME_TIMER_:
      if (!g_Run.startTimer) Print("start timer");
      g_Run.startTimer = true;
      if (g_GameSession) g_GameSession->waitingForStart = false;
      break;
    case _CKVEVT_TIMER_DATE_:
      // A client's day ends with the host's next date.
      if (!g_Run.host && g_Run.startTimer) PrintDigestOnMonth();
      g_Run.dateApplied = true;
      break;
    default:
      break;
  }
}

std::string TableLine() {
  std::string line = "table " + std::to_string(g_Session->PlayerCount()) + ":";
  for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i) {
    const SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
    line += " " + std::to_string(p.id) + "/" + p.name + "/" + std::to_string(p.country);
  }
  return line;
}

std::string ControlLine() {
  std::string local, remote;
  for (int id = 1; id < kCountrySlotCount; ++id) {
    const int type = g_ControlTypes[static_cast<std::size_t>(id)];
    if (type == kControlLocalPlayer) local += " " + std::to_string(id);
    if (type == kControlRemotePlayer) remote += " " + std::to_string(id);
  }
  return "control local" + local + " remote" + remote;
}

// The announced file is here: it reads whole, with the announced size and byte sum.
bool AnnouncedFileIsHere() {
  std::vector<std::uint8_t> bytes;
  {
    CErrorSinkScope quiet(ErrorSink::kLog);  // a missing file is no error here
    CFile file(g_Run.scenario + ".kvg");
    if (!file.IsOpen() || file.Size() < 0) return false;
    bytes.resize(static_cast<std::size_t>(file.Size()));
    if (!bytes.empty() && !file.Read(bytes.data(), bytes.size())) return false;
  }
  return static_cast<int>(bytes.size()) == g_Run.fileSize &&
         CSession::ByteSum(bytes, static_cast<int>(g_Run.seed)) == g_Run.byteSum;
}

// Host: a client asks for the file under its own index; one sender per index.
void StartSender(const CKVEvent& event) {
  const int index = ReadField(event, CKVEvent_AI_TICK::kValue);
  const SessionPlayer* player = g_Session->Player(index);
  if (index < 0 || index >= g_Session->PlayerCount() || index == g_Session->OwnIndex() || player == nullptr ||
      (event.GetOrigin().player != 0 && static_cast<int>(event.GetOrigin().player) != player->id)) {
    std::fprintf(stderr, "simulate: file request for index %d dropped\n", index);
    return;
  }
  std::unique_ptr<CSaveSender>& slot = g_Run.senders[static_cast<std::size_t>(index)];
  if (slot == nullptr) {
    Print("sending " + g_Run.scenario + " to " + player->name);
    slot = std::make_unique<CSaveSender>(g_Run.scenario, index);
  }
}

// The transfer's own events: the host's senders or the client's receiver take them first.
int TransferHandleEvent(CKVEvent* event) {
  if (!g_Run.host) {
    if (!g_Run.receiver) return 0;
    const int type = event->GetType();
    if ((type == kEventTransferStart && ReadField(*event, CKVEvent_Type201::kPlayer) == g_Session->OwnIndex()) ||
        (type == kEventTransferChunk && ReadField(*event, CKVEvent_Type202::kPlayer) == g_Session->OwnIndex()))
      g_Run.transferHeardAt = platform::MonotonicMs();
    return g_Run.receiver->HandleEvent(event);
  }
  bool consumed = false;
  for (std::unique_ptr<CSaveSender>& sender : g_Run.senders) {
    if (sender == nullptr) continue;
    const int answer = sender->PlayerGone() ? 1 : sender->HandleEvent(event);
    if (answer == 1) sender.reset();
    consumed = consumed || answer != 0;
  }
  return consumed ? 3 : 0;
}

// What the set-up screens do with the session's messages, while no game runs.
int SetupHandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  if (const int answer = TransferHandleEvent(event)) return answer;
  switch (event->GetType()) {
    case APPMSG_CHATSTRING:
      return 3;  // printed by the observer
    case APPMSG_SCENARIO: {
      if (g_Run.host) return 3;
      const std::string name = ReadText(*event, CKVEvent_APPMSG_SCENARIO::kFileName);
      if (!IsScenarioFileName(name)) {
        std::fprintf(stderr, "simulate: announced file \"%s\" lies outside the scenarios\n", name.c_str());
        return 3;
      }
      g_Run.announced = true;
      g_Run.scenario = name;
      g_Run.seed = static_cast<std::uint32_t>(ReadField(*event, CKVEvent_APPMSG_SCENARIO::kSeed));
      g_Run.fileSize = ReadField(*event, CKVEvent_APPMSG_SCENARIO::kFileSize);
      g_Run.byteSum = ReadField(*event, CKVEvent_APPMSG_SCENARIO::kChecksum);
      g_Run.fileMatches = AnnouncedFileIsHere();
      // Fetched into this file; the host announces again when every byte has come.
      if (!g_Run.fileMatches) g_Run.transferTarget = g_Run.scenario + ".kvg";
      return 3;
    }
    case APPMSG_COUNTRY: {
      const int id = ReadField(*event, CKVEvent_APPMSG_COUNTRY::kSessionPlayerId);
      const int country = ReadField(*event, CKVEvent_APPMSG_COUNTRY::kCountry);
      const bool fromHost = ReadField(*event, CKVEvent_APPMSG_COUNTRY::kIsHost) != 0;
      if (g_Run.host) {
        if (fromHost) return 3;
        // A client's request, for the record of the player who sent it: a country someone
        // holds already is refused by sending the requester's own again.
        const int requester = static_cast<int>(event->GetOrigin().player);
        bool taken = country < 1 || country >= kCountrySlotCount - 1;
        SessionPlayer* record = nullptr;
        for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i) {
          SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
          if (p.id == requester) record = &p;
          else if (p.country == country) taken = true;
        }
        if (record == nullptr) return 3;
        if (!taken) record->country = country;
        g_Session->SendPlayerInfoById(requester);
        return 3;
      }
      if (!fromHost) return 3;  // only the host's word counts
      for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i) {
        SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
        if (p.id != id || id == 0) continue;
        p.country = country;
        if (id == g_Session->ownId && country == g_Run.country) g_Run.countryConfirmed = true;
      }
      return 3;
    }
    case _CKVEVT_PLAYER_DATA_:
      if (!g_Run.host) g_Session->StorePlayer(*event);
      return 3;
    case APPMSG_LOADGAME:
      if (!g_Run.host) g_Run.loadOrdered = true;
      return 1;
    case kEventSettingsRequest:  // a newcomer, or a transfer's end: the host announces again
      if (g_Run.host && event->GetOrigin().player == 0)
        g_Network->AnnounceSaveFile(g_Run.scenario.c_str(), static_cast<int>(g_Run.seed));
      return 3;
    case kEventFileRequest:
      if (g_Run.host) StartSender(*event);
      return 3;
    default:
      return 0;
  }
}

// One pass of the main loop and the frame's network steps, without a screen.
void Pass(int& lastPingTick) {
  g_Network->Poll();
  g_Network->CheckStart();
  if (g_Run.host || g_Run.setup) {
    g_Scheduler.DispatchDue();
  } else {
    // The frame's tick loop follows each of the host's dates, as it follows the host's own.
    while (g_Scheduler.DispatchOneDue()) {
      if (!g_Run.dateApplied) continue;
      g_Run.dateApplied = false;
      ++g_Run.days;
      DispatchAndDeleteEvent(new CKVEventPlain(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId));
    }
  }
  g_Network->CheckStart();
  if (!g_Run.setup && g_GameClock) {
    const int now = static_cast<int>(platform::MonotonicMs() / 15);
    g_Network->PingIfDue(lastPingTick, now);
    g_Network->AddLag(now);
  }
  g_Scheduler.FlushOutgoing();
}

bool ReadPort(const std::string& file, std::uint16_t& port) {
  std::ifstream in(file);
  long value = -1;
  if (!(in >> value) || value <= 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

class Deadline {
 public:
  explicit Deadline(int seconds) : end_(platform::MonotonicMs() + static_cast<std::uint32_t>(seconds) * 1000u) {}
  bool Passed() const { return static_cast<std::int32_t>(platform::MonotonicMs() - end_) >= 0; }

 private:
  std::uint32_t end_;
};

// The session, the observer and the set-up handler, undone when the run ends.
class NetScope {
 public:
  NetScope() {
    g_Network = new CNetwork(false);
    receivers::Registered().frontEndHandleEvent = [](CKVEvent* e) { return SetupHandleEvent(e); };
    game::SetModeHooks({[] { return g_Network != nullptr && g_Network->IsMultiplayer(); },
                        [] { return g_Run.setup; }});
    SetDispatchObserver(&Observe);
  }
  ~NetScope() {
    SetDispatchObserver(nullptr);
    game::SetModeHooks({});
    receivers::Registered().frontEndHandleEvent = nullptr;
    g_Network->DestroySession();
    delete g_Network;
    g_Network = nullptr;
  }
  NetScope(const NetScope&) = delete;
  NetScope& operator=(const NetScope&) = delete;
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "simulate: %s\n", why.c_str());
  return kNotPrepared;
}

// One line of an orders script: on day `day` of the game (0 the first), what the player's
// country asks, as its interface would.
struct Order {
  int day = 0;
  std::string what;               // move, raise, build, war, peace, alliance, gift, insult
  std::vector<std::string> args;  // "-" lets the driver choose
  int line = 0;
};

bool ReadOrders(const std::string& path, std::vector<Order>& orders, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (const auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    std::istringstream words(text);
    Order order;
    order.line = line;
    if (!(words >> order.day)) continue;  // an empty line
    if (!(words >> order.what) || order.day < 0) {
      error = path + ":" + std::to_string(line) + ": a day and an order";
      return false;
    }
    for (std::string word; words >> word;) order.args.push_back(word);
    static const char* const kKnown[] = {"move", "raise", "build", "war", "peace", "alliance",
                                         "gift", "insult"};
    if (std::find(std::begin(kKnown), std::end(kKnown), order.what) == std::end(kKnown)) {
      error = path + ":" + std::to_string(line) + ": no order " + order.what;
      return false;
    }
    orders.push_back(order);
  }
  return true;
}

int ArgInt(const Order& order, std::size_t i, int otherwise) {
  if (i >= order.args.size() || order.args[i] == "-") return otherwise;
  return std::atoi(order.args[i].c_str());
}

// What the order asks, through the country's own requests; a line that cannot be carried
// out is told and skipped (false).
bool Carry(const Order& order, CCountry& country) {
  auto skip = [&](const char* why) {
    std::fprintf(stderr, "simulate: order of line %d skipped: %s\n", order.line, why);
    return false;
  };
  const int id = country.GetCountryId();
  const int home = country.ownedprovinces.IsEmpty() ? 0 : *country.ownedprovinces.begin();
  if (order.what == "move") {
    CUnit* army = nullptr;
    for (CUnit* unit : country.units)
      if (!army && unit->path.IsEmpty() && !unit->IsInCombat() && unit->IsLandUnit()) army = unit;
    if (army == nullptr) return skip("no army stands idle");
    int target = ArgInt(order, 0, 0);
    if (target == 0) {
      const CProvince* at = GetProvince(army->location);
      for (int j = 0; at && j < at->NeighbourCount() && target == 0; ++j) {
        const CProvince* next = GetProvince(at->NeighbourAt(j));
        if (next && next->IsLand()) target = next->Number();
      }
    }
    if (target == 0) return skip("no province to go to");
    auto* move = new CKVEvent_UNITMOVE_ADD_DEST(_CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId);
    move->Set(CKVEvent_UNITMOVE_ADD_DEST::kUnit, army->Id());
    move->Set(CKVEvent_UNITMOVE_ADD_DEST::kTarget, target);
    move->Set(CKVEvent_UNITMOVE_ADD_DEST::kNewDestination, static_cast<std::uint8_t>(1));
    DispatchEventNow(move);
    return true;
  } else if (order.what == "raise") {
    int troops[kTroopTypeCount] = {};
    for (int k = 0; k < kTroopTypeCount; ++k) troops[k] = ArgInt(order, 1 + k, k == 0 ? 100 : 0);
    country.RequestBuildArmy(NewObjectId(), ArgInt(order, 0, home), troops, g_NullId);
    return true;
  } else if (order.what == "build") {
    int province = ArgInt(order, 0, 0), building = ArgInt(order, 1, -1);
    for (int number : country.ownedprovinces) {
      if (province != 0 && number != province) continue;
      for (int kind = 0; kind < 8 && building < 0; ++kind)
        if (country.CheckBuildInProvince(number, kind) == 0) building = kind, province = number;
      if (building >= 0) break;
    }
    if (province == 0 || building < 0) return skip("nothing to build");
    country.RequestStartImprovement(province, building);
    return true;
  } else {
    const int other = order.args.empty() ? 0 : GetCountryIdByTag(order.args[0].c_str());
    if (other <= 0 || other == id || !g_Countries[other]) return skip("no such country");
    if (order.what == "war") country.RequestSetupWar(other);
    else if (order.what == "peace") country.RequestOfferPeace(other);
    else if (order.what == "alliance") country.RequestInviteAlliance(other);
    else if (order.what == "gift") country.RequestRelationChange(kRelationGift, other);
    else country.RequestRelationChange(kRelationInsult, other);
  }
  return true;
}

// Carries out the orders of the day, once each; "order LINE WHAT" tells each one asked.
void CarryOrders(std::vector<Order>& orders, int day, int countryId) {
  CCountry* country = GetCountry(countryId);
  for (Order& order : orders) {
    if (order.day != day || order.what.empty()) continue;
    if (country && Carry(order, *country)) {
      Print("order " + std::to_string(order.line) + " " + order.what);
    }
    order.what.clear();
  }
}

}  // namespace

int RunNetwork(const Options& options, std::FILE* out) {
  g_Run = NetRun{};
  g_Run.out = out;
  g_Run.host = options.hostPort >= 0;
  g_Run.scenario = options.scenario;
  g_Run.seed = options.seed;
  g_Run.dumpDate = options.dump;
  g_Run.sections = options.sections;
  if (!options.trace.empty() && !ParseTrace(options.trace, g_Run.traceFrom, g_Run.traceTo))
    return Fail("bad trace days " + options.trace + " (YYYY-MM-DD:YYYY-MM-DD)");
  std::vector<Order> orders;
  if (!options.orders.empty()) {
    std::string error;
    if (!ReadOrders(options.orders, orders, error)) return Fail(error);
  }
  g_Run.dumpPath = options.save + "_dump.kvg";
  const Deadline deadline(options.timeLimit);
  std::string portFile;
  if (!options.portFile.empty()) portFile = std::filesystem::absolute(options.portFile).string();

  Game game(options, false);
  if (!game.Failure().empty()) return Fail(game.Failure());
  // The texts of the session's lines.
  if (!g_TextDatabase.Load(0)) return Fail("no text database");
  g_Run.country = GetCountryIdByTag(options.country.c_str());
  if (g_Run.country <= 0) return Fail("no country " + options.country);
  NetScope scope;
  int lastPingTick = 0;
  const std::string name = !options.name.empty() ? options.name : g_Run.host ? "Host" : "Client";

  if (g_Run.host) {
    g_Session->hostPort = static_cast<std::uint16_t>(options.hostPort);
    if (!g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, "") ||
        !g_Network->HostSession(name.c_str()))
      return Fail("cannot host on port " + std::to_string(options.hostPort));
    const std::uint16_t port = g_Session->Transport().Port();
    Print("port " + std::to_string(port));
    if (!portFile.empty()) {
      // Written whole under another name first, so a client never reads half of it.
      const std::string part = portFile + ".part";
      { std::ofstream(part) << port << "\n"; }
      std::error_code error;
      std::filesystem::rename(part, portFile, error);
      if (error) return Fail("cannot write " + portFile);
    }
    // The set-up: the players come and choose. The load begins once the table has held N
    // players and every player has a country, with nothing changed for a second.
    bool reached = false;
    std::uint32_t quietSince = platform::MonotonicMs();
    std::string lastTable;
    while (true) {
      if (deadline.Passed()) return Fail("the set-up did not end in time: " + TableLine());
      Pass(lastPingTick);
      g_Network->RefreshPlayers();
      SessionPlayer* own = g_Session->OwnPlayer();
      if (own != nullptr && own->id != 0 && own->country != g_Run.country) {
        own->country = g_Run.country;
        g_Network->SendPlayerInfo();
        g_Network->AnnounceSaveFile(g_Run.scenario.c_str(), static_cast<int>(g_Run.seed));
      }
      if (g_Session->PlayerCount() >= options.players) reached = true;
      const std::string table = TableLine();
      if (table != lastTable) {
        lastTable = table;
        quietSince = platform::MonotonicMs();
      }
      bool chosen = g_Session->PlayerCount() > 0;
      for (int i = 0; i < g_Session->PlayerCount(); ++i)
        chosen = chosen && g_Session->players[static_cast<std::size_t>(i)].country > 0;
      if (reached && chosen && platform::MonotonicMs() - quietSince >= 1000) break;
      platform::SleepMs(2);
    }
    Print(TableLine());
    g_Network->MarkPlayerCountries();
    Print(ControlLine());
    g_Network->ResetReady();  // APPMSG_LOADGAME
    g_Scheduler.FlushOutgoing();
  } else {
    std::string hostText = options.join;
    if (!portFile.empty()) {
      std::uint16_t port = 0;
      while (!ReadPort(portFile, port)) {
        if (deadline.Passed()) return Fail("no port in " + portFile);
        platform::SleepMs(10);
      }
      hostText += ":" + std::to_string(port);
    }
    if (!g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, hostText.c_str()))
      return Fail("cannot reach " + hostText);
    while (true) {
      if (deadline.Passed()) return Fail("no session at " + hostText);
      g_Network->SetSessionCount(0);
      g_Network->EnumSessions();
      if (g_Network->GetSessionCount() > 0 && g_Network->JoinSession(name.c_str(), 0) == 0) break;
      platform::SleepMs(20);
    }
    // The transfer writes the file the last mismatching announcement named, and empties it.
    g_Run.receiver = std::make_unique<CSaveReceiver>([] { return std::exchange(g_Run.transferTarget, {}); });
    std::uint32_t requestedAt = 0;
    while (!g_Run.loadOrdered) {
      if (deadline.Passed()) return Fail("no load order in time: " + TableLine());
      if (!g_Network->IsSessionOpen()) return Fail("the session ended during the set-up");
      Pass(lastPingTick);
      g_Network->RefreshPlayers();
      const SessionPlayer* own = g_Session->OwnPlayer();
      // The file, while the copy here is not the announced one and no transfer runs.
      if (g_Run.announced && !g_Run.fileMatches && !g_Run.receiver->IsReceiving() && own != nullptr &&
          own->id == g_Session->ownId &&
          (!g_Run.fileRequested || platform::MonotonicMs() - g_Run.transferHeardAt > 1000)) {
        if (!g_Run.fileRequested) Print("fetching " + g_Run.scenario);
        g_Run.fileRequested = true;
        g_Run.transferHeardAt = platform::MonotonicMs();
        SendTransferEvent(kEventFileRequest, g_Session->OwnIndex());
      }
      // Asked again every half second until the host confirms it (a request that arrives
      // before the host lists this player is refused).
      if (g_Run.countryRequested && !g_Run.countryConfirmed &&
          platform::MonotonicMs() - requestedAt > 500)
        g_Run.countryRequested = false;
      if (!g_Run.countryRequested && g_Run.announced && g_Run.fileMatches && own != nullptr &&
          own->id == g_Session->ownId) {
        requestedAt = platform::MonotonicMs();
        auto* request = new CKVEvent_APPMSG_COUNTRY(APPMSG_COUNTRY, g_SystemId);
        request->Set(CKVEvent_APPMSG_COUNTRY::kSessionPlayerId, g_Session->ownId);
        request->Set(CKVEvent_APPMSG_COUNTRY::kCountry, g_Run.country);
        request->Set(CKVEvent_APPMSG_COUNTRY::kIsHost, static_cast<std::uint8_t>(0));
        SendEventNow(request);
        g_Run.countryRequested = true;
      }
      // (Once the table holds --players records, so that the host has seen them all.)
      if (options.leaveInSetup && g_Run.countryConfirmed &&
          g_Session->PlayerCount() >= options.players) {
        g_Scheduler.FlushOutgoing();
        g_Session->Close();
        Print("left");
        return kOk;
      }
      platform::SleepMs(2);
    }
    if (options.quitWhileLoading) {
      g_Session->Close();
      Print("quit while loading");
      return kOk;
    }
    Print(TableLine());
    g_Network->MarkPlayerCountries();
    Print(ControlLine());
    // The announced file must be the one here.
    std::vector<std::uint8_t> bytes;
    {
      CFile file(g_Run.scenario + ".kvg");
      if (file.Size() > 0) {
        bytes.resize(static_cast<std::size_t>(file.Size()));
        if (!file.Read(bytes.data(), bytes.size())) bytes.clear();
      }
    }
    if (static_cast<int>(bytes.size()) != g_Run.fileSize ||
        CSession::ByteSum(bytes, static_cast<int>(g_Run.seed)) != g_Run.byteSum)
      return Fail("the host's " + g_Run.scenario + " is not the file here");
  }

  // The load, the handshake and the start dialog.
  g_Run.setup = false;
  g_Run.receiver.reset();
  for (std::unique_ptr<CSaveSender>& sender : g_Run.senders) sender.reset();
  if (!game.Prepare(g_Run.scenario + ".kvg", g_Run.seed, true)) return Fail(game.Failure());
  bool confirmed = false;
  while (!g_Run.startTimer) {
    if (deadline.Passed()) return Fail("the game did not start in time");
    if (!g_Network->IsSessionOpen()) return Fail("the session ended before the start");
    Pass(lastPingTick);
    if (!confirmed && g_GameSession && g_GameSession->started) {
      // The start dialog, confirmed at once.
      confirmed = true;
      auto* start = new CKVEvent_BOOTUP_READY(_CKVEVT_PLAYER_START_, g_SystemId);
      start->Set(CKVEvent_BOOTUP_READY::kPlayer, g_Session->OwnIndex());
      if (g_Run.host) PostEvent(start);
      else PostNetworkEvent(start);
    }
    platform::SleepMs(1);
  }

  int code = kOk;
  if (g_Run.host) {
    for (int day = 0; day < options.days && !game.Ended(); ++day) {
      if (deadline.Passed()) return Fail("the days did not end in time");
      // What the clients sent comes first, then the day's digest at a new month.
      Pass(lastPingTick);
      PrintDigestOnMonth();
      CarryOrders(orders, day, g_Run.country);
      const std::uint32_t dayStart = platform::MonotonicMs();
      StepNetworkDay();
      Pass(lastPingTick);
      while (platform::MonotonicMs() - dayStart < static_cast<std::uint32_t>(options.dayMs)) {
        platform::SleepMs(1);
        Pass(lastPingTick);
      }
      if (std::string broken = CheckInvariants(); !broken.empty()) {
        std::fprintf(stderr, "simulate: %s on day %d\n", broken.c_str(), day + 1);
        code = kInvariantBroken;
        break;
      }
    }
    // The clients' last messages, then the last digest; the game's end goes to every machine
    // (the clients save while the session still stands).
    for (std::uint32_t until = platform::MonotonicMs() + 200; platform::MonotonicMs() < until;) {
      Pass(lastPingTick);
      platform::SleepMs(2);
    }
    Print(SharedDigest());
    PostNetworkEvent(new CKVEventPlain(_CKVEVT_GAME_END_, g_SystemId));
    Pass(lastPingTick);
  } else {
    // Until the host ends the game or goes: everything it sent is applied first.
    while (g_Network->IsSessionOpen() && !g_Session->players[0].gone && !game.Ended()) {
      if (deadline.Passed()) return Fail("the host did not end the game in time");
      Pass(lastPingTick);
      CarryOrders(orders, g_Run.days, g_Run.country);
      if (options.killAt > 0 && g_Run.days >= options.killAt) platform::KillThisProcess();
      if (!g_Session->HasPending()) platform::SleepMs(1);
    }
    Pass(lastPingTick);
    g_Scheduler.DispatchDue();
    Print(game.Ended() ? "game ended" : "host gone");
    Print(SharedDigest());
    if (std::string broken = CheckInvariants(); !broken.empty()) {
      std::fprintf(stderr, "simulate: %s at the end\n", broken.c_str());
      code = kInvariantBroken;
    }
  }
  if (code == kOk && !options.save.empty() && SaveGameToFile(options.save + ".kvg") != 0) {
    std::fprintf(stderr, "simulate: could not save %s\n", options.save.c_str());
    code = kNotPrepared;
  }
  if (g_Run.host) {
    // The end reaches the clients before the session closes.
    for (std::uint32_t until = platform::MonotonicMs() + 300; platform::MonotonicMs() < until;) {
      Pass(lastPingTick);
      platform::SleepMs(2);
    }
  }
  g_Session->Close();
  return code;
}

}  // namespace simulate
