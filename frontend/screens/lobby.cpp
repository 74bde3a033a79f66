/*
 * Runs the lobby in which players pick a channel, chat, and host or join a game. Waiting on
 * servers is left to worker threads, which do not touch the widgets: they queue requests that
 * RunRequests carries out on the main thread at the start of HandleInput. Each request bears the
 * generation it was started under, and generation_ goes up when a client is dropped or replaced,
 * so late words of an old client are skipped. The lists are rebuilt from the client's registry
 * under its mutex. The workers hold a bare pointer to the client, so they must be joined before it
 * is destroyed.
 */
#include "frontend/screens/lobby.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "core/error.h"
#include "core/event.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/game_settings.h"
#include "core/string_map.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "frontend/front_end_manager.h"
#include "frontend/screens/connection.h"
#include "frontend/screens/lobby_line.h"
#include "frontend/screens/network_setup.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_identity.h"
#include "net/lobby/lobby_link.h"
#include "net/lobby/lobby_sync.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "platform/window.h"
#include "widgets/dropdown.h"
#include "widgets/edit_box.h"
#include "widgets/image_button.h"
#include "widgets/message_box.h"
#include "widgets/scroll_list.h"
#include "widgets/text_label.h"
#include "widgets/widget_input.h"

namespace {

// Where the lists stand: width, height in lines of the list font (and extra pixels).
struct ListPlace {
  int width;
  int lines;
  int extra;
  int x;
  int y;
};
constexpr ListPlace kChatPlace{310, 24, 1, 60, 134};
constexpr ListPlace kPlayerPlace{295, 8, 1, 428, 173};
constexpr ListPlace kGamePlace{40, 6, 0, 610, 128};
constexpr ListPlace kInfoPlace{140, 10, 1, 610, 286};
// These repeat the widths of kChatPlace and kPlayerPlace for the labels that are made by hand; a
// change to one needs the other.
constexpr int kChatWidth = 310;
constexpr int kPlayerWidth = 295;
constexpr int kButtonCentre = 710;
constexpr int kButtonY[3] = {470, 510, 550};
// In the order of kHost, kJoin and kBack, since one index picks the key, the height and the action
// in HandleInput.
constexpr const char* kButtonKeys[3] = {"FETCPIPXBTN_HOST", "FETCPIPXBTN_JOIN", "FEBTN_BACK"};

// A port from 1 to 65535 written in decimal digits alone; 0 otherwise.
int ParsePort(const std::string& text) {
  // Five digits at most keep the sum below 100000, so it cannot overflow before the range test.
  // "00080" gives 80, while "70000" and "0" both give 0.
  if (text.empty() || text.size() > 5) return 0;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

// An empty list of the place, in the list font.
std::unique_ptr<CScrollList> NewList(const ListPlace& place, CFont* font) {
  // Without a font a line counts as 14 pixels: the chat list is then 24 * 14 + 1 = 337 pixels
  // high.
  const int lineHeight = font != nullptr ? font->GlyphHeight() : 14;
  auto list = std::make_unique<CScrollList>(place.width, place.lines * lineHeight + place.extra, 0);
  list->SetPosition(place.x, place.y);
  list->font = font;
  return list;
}

// Empty text fails, so a missing host or a missing port is refused by the same test as a wrong
// character.
bool AllOf(const std::string& text, bool (*allowed)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}

bool IsHostNameChar(char c) {
  // The cast matters: isalnum is undefined for a negative char, which a letter outside ASCII can
  // be.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
}

bool IsIpv6Char(char c) {
  // The dot lets an IPv6 address end in IPv4 notation.
  return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string StoredPlayerName() {
  // The record's characters are read up to the first zero, so the stored name must be terminated.
  return g_GameSettings != nullptr ? std::string(g_GameSettings->record.playerName.data()) : "";
}

// Outcome 0 is success and is handled before this is called; a number not listed gets the general
// text.
const char* ConnectOutcomeKey(int outcome) {
  switch (outcome) {
    case 1: return "KB_NO_NAME_SERVER";
    case 2: return "KB_SERVER_TIMED_OUT";
    case 3: return "KB_CONNECTION_BROKE";
    case 4: return "KB_GAME_NOT_FOUND";
    case 5: return "KB_CHANNEL_NOT_FOUND";
    default: return "KB_NO_CONNECTION";
  }
}

}  // namespace

// Takes a name or an IPv6 address in brackets, each with an optional port. Without brackets the
// first colon ends the host, so "host:2300" passes, but "a:b:1" fails because its port text is
// "b:1"; a bare IPv6 address fails the same way.
bool CLobbyScreen::IsUsableHostAddress(const std::string& address) {
  if (address.empty() || address.size() > kHostAddressLength) return false;
  std::string host;
  std::string portText;
  bool hasPort = false;
  if (address[0] == '[') {
    const std::size_t close = address.find(']');
    if (close == std::string::npos) return false;
    // For "[ab]" the closing bracket is at 3, so two characters are taken from position 1.
    host = address.substr(1, close - 1);
    const std::string rest = address.substr(close + 1);
    if (!rest.empty()) {
      // Behind the bracket only a colon and a port may follow; "[ab]80" is refused.
      if (rest[0] != ':') return false;
      hasPort = true;
      portText = rest.substr(1);
    }
    if (!AllOf(host, IsIpv6Char)) return false;
  } else {
    const std::size_t colon = address.find(':');
    host = address.substr(0, colon);
    if (colon != std::string::npos) {
      hasPort = true;
      portText = address.substr(colon + 1);
    }
    if (!AllOf(host, IsHostNameChar)) return false;
  }
  if (!hasPort) return true;
  // A colon with nothing behind it fails the first test, port 0 or one above 65535 the second.
  return AllOf(portText, IsDigit) && ParsePort(portText) != 0;
}

CLobbyScreen::CLobbyScreen() : CFrontEndScreen(kBackground) {
  nameServerAddress_ = GetText("KB_NAME_SERVER_IP");
  nameServerPort_ = ParsePort(GetText("KB_NAME_SERVER_PORT"));
  gameKey_ = GetText("KB_GAME_NAME");
  boxHeader_ = GetText("KB_NAME");
  noChannelText_ = GetText("KB_NO_CHANNEL");
  // Thrown before any thread or client exists, so nothing has to be stopped on this way out.
  if (nameServerPort_ == 0) throw std::runtime_error("Couldn't init Kolbrin!");
  currentChannel_ = noChannelText_;
  if (g_GameClock != nullptr) g_GameClock->StopCounting();
  ReplaceSessionProvider("");

  CFont* buttonFont = FindFont(kButtonFont);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const int shortcut = i == kBack ? 14 : -1;
    auto button = std::make_unique<CImageButton>(kBigButton, 0, static_cast<std::int8_t>(shortcut));
    LabelFrontEndButton(kButtonKeys[i], *button, buttonFont);
    // Centred on x 710 as far as the screen's right edge allows.
    const int x = std::min(kButtonCentre - button->GetWidth() / 2, 800 - button->GetWidth());
    // A button 160 wide stands at min(630, 640) = 630, properly centred; one 200 wide at min(610,
    // 600) = 600, so that it ends at the edge.
    button->SetPosition(x, kButtonY[i]);
    buttons_[i] = std::move(button);
  }
  // HOST waits for a login to a channel, JOIN for a chosen game.
  SetEnabled(kHost, false);
  SetEnabled(kJoin, false);

  listFont_ = FindFont(kListFont);
  chatList_ = NewList(kChatPlace, listFont_);
  playerList_ = NewList(kPlayerPlace, listFont_);
  gameList_ = NewList(kGamePlace, listFont_);
  gameInfoList_ = NewList(kInfoPlace, listFont_);
  chatEdit_ = std::make_unique<CEditBox>(54, 526, 390, kChatLength, listFont_, g_BackBuffer, nullptr);
  chatEdit_->SetColourCode("%777");
  channels_ = std::make_unique<CDropdown>();
  channels_->SetPosition(420, 100);

  client_ = std::make_unique<CKBClient>(kMaximumFrame);
  // Copied here and captured by value, so the workers keep the number they were started under
  // while the main thread raises generation_.
  const std::uint64_t generation = generation_;
  // Only made here; Connect starts it, once the flag that keeps it running has been set.
  statusThread_ = std::make_unique<PThread>([this, generation] { RunStatus(generation); },
                                            "Lobby status thread");
  connectThread_ = std::make_unique<PThread>(
      [this, client = client_.get(), generation] { Connect(client, generation); },
      "Lobby connect thread");
  // The constructor runs on the main thread, so it may write to the chat list directly instead of
  // queueing a request.
  if (!connectThread_->Start()) AddChatEntry(GetText("KB_NOT_CREATE_CONNECT_THREAD"));
}

// Cancelling comes first so that a worker waiting inside the client can end, then the joins, and
// only then is the client destroyed. The threads also use this screen's members, which is another
// reason to wait for them here.
CLobbyScreen::~CLobbyScreen() {
  CancelClient();
  JoinConnectThreads();
  JoinChannelThread();
  client_.reset();
  ClearHandlers();
}

// ---------------------------------------------------------------------------------------
// The worker threads

void CLobbyScreen::Connect(CKBClient* client, std::uint64_t generation) {
  // The flag is raised before the thread starts; otherwise RunStatus could find it at 0 and end
  // without a word.
  SetStatusRunning(true);
  if (!statusThread_->Start()) {
    SetStatusRunning(false);
    Post(generation, LobbyRequest::Kind::kChatLine, GetText("KB_NOT_CREATE_STATUS_THREAD"));
  }
  InitIdentityRegistry(g_NullIdentity);
  RegisterHandlers();
  const int channels = RequestChannels(client, generation);
  // Has to be reached whatever the query brought: RunStatus loops until the flag falls, and
  // JoinConnectThreads waits for it.
  SetStatusRunning(false);
  if (channels > 0) {
    PostBox(generation, "KB_CHOOSE_CHANNEL", 2);
    // The link is started only when there is a channel to choose.
    client->Link().Start();
  } else {
    PostBox(generation, "KB_NO_NAME_SERVER", kBoxLifetime);
  }
}

int CLobbyScreen::RequestChannels(CKBClient* client, std::uint64_t generation) {
  // The endpoint guards its channel names itself: the registry's mutex is not held over the
  // query, so the main thread never waits for the name server.
  client->RequestChannelList(nameServerAddress_, nameServerPort_, gameKey_);
  const std::vector<std::string> names = client->GetChannelNames();
  // The entry for no channel is queued even when the server sent no names, but it does not count
  // in the answer: three names make four entries and the answer 3, and 0 tells Connect that the
  // query brought nothing.
  Post(generation, LobbyRequest::Kind::kDropdownEntry, noChannelText_, {}, -1);
  for (const std::string& name : names) Post(generation, LobbyRequest::Kind::kDropdownEntry, name, {}, -1);
  return static_cast<int>(names.size());
}

void CLobbyScreen::SetStatusRunning(bool running) {
  {
    // The flag changes under the mutex so that RunStatus cannot test the old value and then fall
    // asleep past the notification.
    std::lock_guard lock(statusMutex_);
    statusRunning_ = running ? 1 : 0;
  }
  statusChanged_.notify_all();
}

void CLobbyScreen::RunStatus(std::uint64_t generation) {
  std::unique_lock lock(statusMutex_);
  while (statusRunning_ == 1) {
    // The mutex is released for the post, so that SetStatusRunning does not have to wait while the
    // line is queued; the loop condition then reads the flag under the lock again.
    lock.unlock();
    Post(generation, LobbyRequest::Kind::kChatLine, GetText("KB_GETTING_CHANNEL_LIST"));
    lock.lock();
    // The pause ends early when the list has come.
    statusChanged_.wait_for(lock, std::chrono::milliseconds(kStatusPeriodMs),
                            [this] { return statusRunning_ != 1; });
  }
}

// Runs on the channel thread. The channel and the name are copies, because the main thread may
// change requestedChannel_ while this is still waiting. A failed connection or login posts the
// text for no channel as the current one, which also takes HOST away.
void CLobbyScreen::ChangeChannel(CKBClient* client, std::uint64_t generation, std::string channel,
                                 std::string playerName) {
  using Kind = LobbyRequest::Kind;
  const int outcome = client->Connect(nameServerAddress_, nameServerPort_, gameKey_, channel);
  if (outcome != 0) {
    PostBox(generation, ConnectOutcomeKey(outcome), kBoxLifetime);
    Post(generation, Kind::kCurrentChannel, noChannelText_);
    return;
  }
  Post(generation, Kind::kChatLine, GetText("KB_GAME_CHANNEL_FOUND"));
  Post(generation, Kind::kCurrentChannel, channel);
  // Without the link's thread the lobby cannot go on at all, so this failure ends the program
  // instead of returning to no channel.
  if (!client->Link().Start()) {
    PostBox(generation, "KB_ERROR_RPC_THREAD", kBoxLifetime);
    Post(generation, Kind::kEndProgram);
    return;
  }
  // The server never gave its session number: the login cannot go on.
  if (!client->WaitForSession()) {
    PostBox(generation, "KB_SERVER_TIMED_OUT", kBoxLifetime);
    Post(generation, Kind::kCurrentChannel, noChannelText_);
    return;
  }
  // The order is fixed: the name goes out only once the session number has come, and the refresh
  // is queued last.
  client->SendPlayerName(playerName);
  Post(generation, Kind::kEnableHost);
  std::string line = GetText("KB_PLAYER_LOGGED_IN_TO_CHANNEL");
  client->SendChat(line);
  Post(generation, Kind::kRefresh);
}

// A thread counts as running when it was started and its exit code is still 0. The answer holds
// only for the moment it is asked.
bool CLobbyScreen::ConnectThreadRunning() const {
  return connectThread_ != nullptr && connectThread_->State() == PThread::kStarted &&
         connectThread_->ExitCode() == 0;
}

bool CLobbyScreen::ChannelThreadRunning() const {
  return channelThread_ != nullptr && channelThread_->State() == PThread::kStarted &&
         channelThread_->ExitCode() == 0;
}

// ---------------------------------------------------------------------------------------
// The interface requests

void CLobbyScreen::PostRequest(LobbyRequest request) {
  // Requests are kept in the order they were posted, and RunRequests relies on it: a box or chat
  // line posted before a channel change also appears before it.
  std::lock_guard lock(requestMutex_);
  requests_.push_back(std::move(request));
}

// The generation is the one the worker was started with, not the current one, or the test in
// RunRequests would let everything through.
void CLobbyScreen::Post(std::uint64_t generation, LobbyRequest::Kind kind, std::string text,
                        std::string header, int number) {
  LobbyRequest request;
  request.kind = kind;
  request.text = std::move(text);
  request.header = std::move(header);
  request.number = number;
  request.generation = generation;
  PostRequest(std::move(request));
}

void CLobbyScreen::PostBox(std::uint64_t generation, const char* textKey, int lifetime) {
  Post(generation, LobbyRequest::Kind::kMessageBox, GetText(textKey), boxHeader_, lifetime);
}

// Answers false when the program is to end; the caller must then leave at once, and the requests
// behind that one are given up.
bool CLobbyScreen::RunRequests() {
  std::deque<LobbyRequest> taken;
  {
    std::lock_guard lock(requestMutex_);
    // The queue is swapped out so that the mutex is not held while widgets and boxes are made.
    // What a worker posts meanwhile waits for the next call.
    taken.swap(requests_);
  }
  using Kind = LobbyRequest::Kind;
  for (const LobbyRequest& request : taken) {
    // A worker of a client that has gone since: nothing it says holds any more.
    if (request.generation != generation_) continue;
    switch (request.kind) {
      case Kind::kChatLine:
        AddChatEntry(request.text);
        break;
      case Kind::kMessageBox:
        new CMessageBox(request.header.c_str(), request.text.c_str(), request.number);
        break;
      case Kind::kEnableHost:
        // The connection may have broken between the post and now, so it is tested again before
        // HOST is offered.
        if (client_ != nullptr && client_->IsConnected()) SetEnabled(kHost, true);
        break;
      case Kind::kDropdownEntry:
        channels_->AddEntry(request.text.c_str(), request.number);
        // The drop-down may show a name in another form, so the full names are kept beside it for
        // ChosenChannel to search.
        if (request.text != noChannelText_) channelNames_.push_back(request.text);
        break;
      case Kind::kCurrentChannel:
        currentChannel_ = request.text;
        // Losing the channel has to show in three places: the current name, the HOST button and
        // the drop-down's entry.
        if (currentChannel_ == noChannelText_) {
          SetEnabled(kHost, false);
          channels_->SelectEntry(noChannelText_.c_str());
        }
        break;
      case Kind::kRefresh:
        RefreshGames();
        RefreshPlayers();
        break;
      case Kind::kEndProgram:
        EndProgram();
        return false;
    }
  }
  return true;
}

// The workers are ended before the message is posted. The client itself stays until the
// destructor.
void CLobbyScreen::EndProgram() {
  CancelClient();
  JoinConnectThreads();
  JoinChannelThread();
  platform::PostMessage(WM_DESTROY, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Waiting for the workers and dropping the client

void CLobbyScreen::CancelClient() {
  // Only asks the client to break off. The workers may use it until they return, so a join has to
  // follow before it is destroyed.
  if (client_ != nullptr) client_->Cancel();
}

void CLobbyScreen::JoinConnectThreads() {
  // Once this thread has ended, the status flag has been lowered as well, so the second join does
  // not wait for a loop that goes on.
  if (connectThread_ != nullptr) connectThread_->Join();
  // Started by the connect thread only, so it is known once that thread has ended.
  if (statusThread_ != nullptr) statusThread_->Join();
}

void CLobbyScreen::JoinChannelThread() {
  if (channelThread_ != nullptr) channelThread_->Join();
}

// Returns the screen to no channel. The client is destroyed only after the joins, and the raised
// generation voids whatever it still has in the queue. client_ then stays null until another
// channel is chosen, which is why so many methods test it.
void CLobbyScreen::DropClient() {
  CancelClient();
  JoinConnectThreads();
  JoinChannelThread();
  client_.reset();
  ++generation_;
  // Before the lists are replaced, because selectedLine_ points at a line of the old game list.
  ClearGameSelection();
  playerList_ = NewList(kPlayerPlace, listFont_);
  gameList_ = NewList(kGamePlace, listFont_);
  gameInfoList_ = NewList(kInfoPlace, listFont_);
  SetEnabled(kHost, false);
  currentChannel_ = noChannelText_;
  channels_->SelectEntry(noChannelText_.c_str());
}

// The line, the id and the copied game belong together and are cleared together; -1 stands for no
// game, and JOIN goes off because it needs one.
void CLobbyScreen::ClearGameSelection() {
  selectedLine_ = nullptr;
  selectedGameId_ = -1;
  selectedGame_ = LobbyGame{};
  SetEnabled(kJoin, false);
}

void CLobbyScreen::StartChannelChange() {
  JoinConnectThreads();
  JoinChannelThread();
  ClearGameSelection();
  AddChatEntry(GetText("KB_CHANGING_CHANNEL"));
  // The old channel's client goes, and HOST with it until the new login.
  SetEnabled(kHost, false);
  client_.reset();
  // Raised with the joins done and before the new thread copies it, so the new worker's requests
  // carry the new number.
  ++generation_;
  // Each channel gets a client of its own, so no games or players of the old channel are carried
  // over.
  client_ = std::make_unique<CKBClient>(kMaximumFrame);
  // The lists show the new channel's mirror, empty until the login fills it.
  RefreshGames();
  RefreshPlayers();
  const std::uint64_t generation = generation_;
  channelThread_ = std::make_unique<PThread>(
      [this, client = client_.get(), generation, channel = requestedChannel_,
       name = StoredPlayerName()] { ChangeChannel(client, generation, channel, name); },
      "Lobby channel thread");
  if (!channelThread_->Start()) LogLine("Lobby: the channel-change thread could not be started");
}

// Turns the shown text back into the full channel name by comparing shown forms. Nothing selected
// gives an empty string, which HandleInput takes as no choice; a text that matches no known name
// is returned as it stands.
std::string CLobbyScreen::ChosenChannel() const {
  const char* shown = channels_->GetSelectedText();
  if (shown == nullptr) return {};
  if (CDropdown::ShownForm(noChannelText_.c_str()) == shown) return noChannelText_;
  for (const std::string& name : channelNames_)
    if (CDropdown::ShownForm(name.c_str()) == shown) return name;
  return shown;
}

// ---------------------------------------------------------------------------------------
// Input

int CLobbyScreen::HandleInput(CKVEvent* event) {
  // 1. What the workers asked for, then the lobby's results and chat.
  if (!RunRequests()) return 3;
  // Turns false when ProcessResults has dropped the client, whose chat is then not asked for.
  bool takeChat = true;
  if (client_ != nullptr) {
    const LobbyResult result = client_->PollResult();
    if (ProcessResults(result.kind, result.value) == -1) takeChat = false;
  }
  if (takeChat && client_ != nullptr) {
    std::string line;
    // At most one line is taken per call, so a burst of chat is spread over the following calls.
    if (client_->TakeChatLine(line)) {
      auto* label = new CTextLabel(listFont_, line.c_str(), kChatWidth,
                                   CGraphics::MakeColour(0, 128, 255), false);
      label->SetTarget(chatList_->Target());
      chatList_->Append(label);
      chatList_->ScrollToEnd();
    }
  }
  // A null event still does all the work above, so the queue and the lobby's results move on
  // without any input.
  if (event == nullptr) return 0;
  // 2. The set-up screen that held this screen lets it go.
  if (event->GetType() == CNetworkSetupScreen::kReleaseNotice) {
    if (client_ != nullptr) {
      // Both workers may still hold the client, so they are waited for before the launch is sent
      // and the client goes.
      JoinConnectThreads();
      JoinChannelThread();
      client_->LaunchGame();
      client_.reset();
      ++generation_;
    }
    return 1;
  }
  // 3.
  if (const int answer = CFrontEndScreen::HandleInput(event)) return answer;
  // 4.
  if (event->GetType() == _CKVEVT_KEYUP_ && widget_input::EventKey(*event) == 13) {
    // Caught before the edit box sees the release, so Enter sends the line from wherever the focus
    // is.
    SendChatLine();
    return 3;
  }
  // 5. HOST, JOIN, BACK.
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    CImageButton& button = *buttons_[i];
    const int answer = button.HandleEvent(event);
    if (answer == 0) continue;
    // A press or a hover is answered here too; only a completed click on an enabled button goes on
    // to the switch.
    if (!button.WasClicked() || button.IsDisabled()) return answer;
    switch (i) {
      case kHost:
        return Host();
      case kJoin:
        return Join();
      default:
        // Cancelled first, so that leaving does not wait out a slow name server. The channel
        // thread is joined in the destructor.
        CancelClient();
        JoinConnectThreads();
        SetRunning(false);
        return 1;
    }
  }
  // 6. The lists: the player, chat and game-information lists scroll; the game list
  // chooses a game.
  playerList_->HandleEvent(event);
  chatList_->HandleEvent(event);
  if (selectedGameId_ != -1) gameInfoList_->HandleEvent(event);
  if (const int answer = gameList_->HandleEvent(event)) {
    auto* line = dynamic_cast<CLobbyLine*>(gameList_->CurrentItem());
    // A release on an empty part of the list has no line and leaves the choice as it was.
    if (event->GetType() == _CKVEVT_MOUSELBUP_ && line != nullptr) {
      for (Drawable* item : *gameList_) item->Deselect();
      selectedLine_ = line;
      // The id is kept beside the pointer because a refresh makes new lines; RefreshGames finds
      // the game again by its id.
      selectedGameId_ = static_cast<int>(line->GameId());
      line->Select();
      ShowGameInfo();
      SetEnabled(kJoin, true);
    }
    return answer;
  }
  // 7. The chat entry, then the channels.
  const int editAnswer = chatEdit_->HandleEvent(event);
  // The selection is noted before the drop-down gets the event, since that is the only way to tell
  // a new choice from a click that opens the list.
  const CTextLabel* before = channels_->Selected();
  if (channels_->HandleEvent(event) == 0) return editAnswer;
  // Only a release that chose another entry is a choice: opening the list, or choosing the
  // entry shown already, changes nothing.
  if (event->GetType() != _CKVEVT_MOUSELBUP_ || channels_->Selected() == before) return 3;
  const std::string choice = ChosenChannel();
  if (choice.empty()) return 3;
  if (choice == noChannelText_) {
    DropClient();
    return 3;
  }
  // The earlier change has to be finished before its outcome can be compared with the new choice.
  JoinChannelThread();
  // What the earlier change said first, so that the current channel is its outcome.
  if (!RunRequests()) return 3;
  // Selected again because the requests just run may have put the drop-down back on no channel. If
  // the change to A failed and the player has picked B, the entry returns to B here and the change
  // to B starts; if B is already the current channel, nothing starts.
  channels_->SelectEntry(choice.c_str());
  requestedChannel_ = choice;
  if (requestedChannel_ != currentChannel_) StartChannelChange();
  return 3;
}

int CLobbyScreen::Host() {
  if (client_ == nullptr || g_Network == nullptr) return 3;
  // The name comes from the lobby client and is written to the settings below, so the session and
  // the lobby know the host by the same name.
  const std::string name = client_->OwnPlayerName();
  if (!g_Network->HostSession(name.c_str())) {
    // A fresh provider, its connection readied, for the next HOST.
    ReplaceSessionProvider("");
    return 3;
  }
  g_Network->ResetPlayers();
  if (g_GameSettings != nullptr) {
    g_GameSettings->SetHostAddress("localhost");
    g_GameSettings->SetPlayerName(name);
  }
  nextScreenId_ = 6;
  if (g_FrontEnd != nullptr) g_FrontEnd->ShowScreenWith(6, this);
  // The game is announced in the lobby only after the session has been opened, so nobody is
  // offered a game that failed to start. This screen goes along to screen 6 and keeps its client
  // until the release notice comes.
  HostLobbyGame();
  return 3;
}

int CLobbyScreen::Join() {
  if (client_ == nullptr || selectedLine_ == nullptr || g_Network == nullptr) return 3;
  // A copy, so the address stays the same through all the steps below.
  const std::string address = selectedGame_.host.address;
  const auto fail = [](const std::string& shown) {
    const std::string text = FormatText(GetText("FETCP_FAILTEXT"), {FormatArg::Str(shown)});
    new CMessageBox(GetText("FETCP_FAIL"), text.c_str(), kBoxLifetime);
  };
  // The address came from the lobby server: only a host (and port) that fits the settings
  // record is tried.
  if (!IsUsableHostAddress(address)) {
    // Cut to the length the settings record takes, so an overlong address from the server does not
    // fill the log or the box.
    const std::string shown = address.substr(0, kHostAddressLength);
    LogLine("Lobby: the chosen game's host address \"%s\" cannot be joined", shown.c_str());
    fail(shown);
    return 3;
  }
  if (g_GameSettings != nullptr) {
    g_GameSettings->SetHostAddress(address);
    g_GameSettings->Save();
  }
  if (!ReplaceSessionProvider(address.c_str())) return 3;
  const int found = SearchCompatibleSession();
  if (found >= 0) {
    const std::string name = StoredPlayerName();
    // Answer 0 means joined. Only then is the lobby told and screen 5 shown; otherwise the session
    // is closed, so that a later try starts afresh.
    if (g_Network->JoinSession(name.c_str(), found) == 0) {
      nextScreenId_ = 5;
      JoinLobbyGame();
      if (g_FrontEnd != nullptr) g_FrontEnd->ShowScreenWith(5, this);
    } else if (g_Session != nullptr) {
      g_Session->Close();
    }
    return 3;
  }
  if (g_Session != nullptr) g_Session->Close();
  // Shows the address as the settings record holds it, or the game's own when there are no
  // settings.
  fail(g_GameSettings != nullptr ? std::string(g_GameSettings->record.hostAddress.data()) : address);
  return 3;
}

// ---------------------------------------------------------------------------------------
// The lobby's operations

void CLobbyScreen::RefreshGames() {
  if (client_ == nullptr) return;
  // From here until kept is assigned, selectedLine_ still points at a line of the old list and
  // must not be used.
  gameList_ = NewList(kGamePlace, listFont_);
  gameInfoList_ = NewList(kInfoPlace, listFont_);
  SetEnabled(kJoin, false);
  CLobbyLine* kept = nullptr;
  {
    // The block ends the lock before ShowGameInfo, which takes the same mutex itself.
    MutexLock lock(client_->Registry().GetMutex());
    for (const auto& [id, game] : client_->Registry().Games()) {
      auto* line = new CLobbyLine(listFont_, game.name.c_str(), id);
      line->SetTarget(gameList_->Target());
      gameList_->Append(line);
      // The sign is tested before the cast: -1 would otherwise become 4294967295 and could match a
      // real id.
      if (selectedGameId_ >= 0 && id == static_cast<std::uint32_t>(selectedGameId_)) kept = line;
    }
  }
  selectedLine_ = kept;
  if (kept == nullptr) {
    ClearGameSelection();
    return;
  }
  // The game chosen before is still there: chosen still, with its information.
  kept->Select();
  ShowGameInfo();
  SetEnabled(kJoin, true);
}

void CLobbyScreen::RefreshPlayers() {
  if (client_ == nullptr) return;
  playerList_ = NewList(kPlayerPlace, listFont_);
  MutexLock lock(client_->Registry().GetMutex());
  const std::string own = client_->OwnPlayerName();
  for (const auto& [id, player] : client_->Registry().Players().Entries()) {
    // The comparison ignores case, so the player's own line turns red even if the server spells
    // his name with other capitals; the others are yellow.
    const bool isOwn = CompareNoCase(player->userName.c_str(), own.c_str()) == 0;
    const std::uint16_t colour =
        isOwn ? CGraphics::MakeColour(255, 0, 0) : CGraphics::MakeColour(255, 255, 0);
    auto* label = new CTextLabel(listFont_, player->userName.c_str(), kPlayerWidth, colour, false);
    label->SetTarget(playerList_->Target());
    playerList_->Append(label);
  }
}

void CLobbyScreen::ShowGameInfo() {
  if (client_ == nullptr || selectedLine_ == nullptr) return;
  gameInfoList_ = NewList(kInfoPlace, listFont_);
  MutexLock lock(client_->Registry().GetMutex());
  for (const auto& [id, game] : client_->Registry().Games()) {
    if (game.name != selectedLine_->Name()) continue;
    // The game is copied so that Join can read its address later without holding the registry's
    // mutex.
    selectedGame_ = game;
    CScrollList& info = *gameInfoList_;
    const std::uint16_t colour = info.defaultColour;
    info.AddTextColoured((std::string(GetText("KB_GAME_INFO_IP_ADDRESS")) + game.host.address).c_str(), colour);
    info.AddTextColoured((std::string(GetText("KB_GAME_INFO_DESCRIPTION")) + game.info).c_str(), colour);
    info.AddTextColoured(
        FormatText(GetText("KB_GAME_INFO_PLAYER_LIMIT"), {FormatArg::Uint(game.maximumPlayers)}).c_str(),
        colour);
    info.AddTextColoured((std::string(GetText("KB_GAME_INFO_HOSTED_BY")) + game.host.userName).c_str(), colour);
    info.AddTextColoured(GetText("KB_GAME_INFO_PLAYERS"), colour);
    for (const auto& [playerId, player] : game.players.Entries())
      info.AddTextColoured(player->userName.c_str(), colour);
    break;
  }
}

void CLobbyScreen::HostLobbyGame() {
  if (client_ == nullptr) return;
  std::string name;
  {
    MutexLock lock(client_->Registry().GetMutex());
    // The name is built under the lock but declared outside it, because the chat line below needs
    // it after the lock has gone.
    name = client_->OwnPlayerName() + GetText("KB_HOST_GAME_NAME");
    client_->HostGame(name, GetText("KB_GAMEINFO_STANDARD"), kHostPlayers);
  }
  std::string line = GetText("KB_GAME_STARTED_WITH_NAME") + name;
  client_->SendChat(line);
}

void CLobbyScreen::JoinLobbyGame() {
  if (client_ == nullptr || selectedLine_ == nullptr) return;
  MutexLock lock(client_->Registry().GetMutex());
  for (const auto& [id, game] : client_->Registry().Games()) {
    // The line carries only its name and id at this point; the name finds the entry, and the id
    // sent to the server is the registry's own.
    if (CompareNoCase(game.name.c_str(), selectedLine_->Name().c_str()) != 0) continue;
    client_->JoinGame(id);
    break;
  }
}

void CLobbyScreen::SendChatLine() {
  // All three conditions are needed to send. An empty line sends nothing and is merely cleared;
  // without a channel the text is dropped and the player is asked to choose one.
  if (client_ != nullptr && client_->IsConnected() && currentChannel_ != noChannelText_) {
    std::string text = chatEdit_->Text();
    if (!text.empty()) client_->SendChat(text);
    chatEdit_->Clear();
    return;
  }
  chatEdit_->Clear();
  ShowBox(GetText("KB_CHOOSE_CHANNEL"));
}

int CLobbyScreen::ProcessResults(int kind, int value) {
  // Works through the first result and then all that are waiting, until the client answers kind -1
  // for none left. In most kinds value 0 is success, and the other values pick the message to
  // show.
  while (kind != -1) {
    switch (kind) {
      case 1:
        if (value == 0) RefreshGames();
        else if (value == 1) ShowBox(GetText("KB_GAME_EXISTS"));
        else if (value == 2) {
          ShowBox(GetText("KB_GAME_LIMIT_REACHED"));
          AddChatEntry("the game limit at the server has been reached");
        } else if (value == 7) {
          ShowBox(GetText("KB_GAME_USER_ALREADY_JOINED"));
        }
        break;
      case 3:
        if (value == 0) AddChatEntry(GetText("KB_GAME_OK"));
        else if (value == 2) ShowBox(GetText("KB_GAME_FULL"));
        else if (value == 3) ShowBox(GetText("KB_GAME_JOINED_FAILED_NOT_EXIST"));
        else if (value == 7) ShowBox(GetText("KB_GAME_USER_ALREADY_JOINED"));
        break;
      case 5:
        if (value == 0) AddChatEntry(GetText("KB_GAME_OK"));
        else if (value == 3 || value == 4) AddChatEntry(GetText("KB_GAME_JOINED_FAILED_NOT_EXIST"));
        else if (value == 5) AddChatEntry(GetText("KB_GAME_LEAVE_HOST"));
        break;
      case 7:
        if (value == 0) RefreshGames();
        break;
      case 11:
        if (value == 3) ShowBox("launch failed the game does not exist.");
        break;
      case 13:
        if (value == 0) {
          RefreshGames();
          RefreshPlayers();
        } else if (value == 12) {
          ShowBox(GetText("KB_USER_EXISTS_CHANNEL"));
          // Destroys the client the loop polls, so the method leaves at once; -1 tells HandleInput
          // not to ask for chat either.
          DropClient();
          return -1;
        }
        break;
      case 19:
        if (value == 0) RefreshPlayers();
        break;
      case 20:
        if (value == 0) {
          RefreshPlayers();
          RefreshPlayers();
        }
        break;
      case 21:
        if (value == 10)
          AddChatEntry(GetText("KB_RPC_UPDATE_MESSAGE_GAME_LAUNCH") + client_->LaunchAddress());
        else if (value == 11)
          AddChatEntry(GetText("KB_RPC_UPDATE_MESSAGE_GAME_FORCE_LEAVE"));
        break;
      default:
        break;
    }
    if (client_ == nullptr) return 0;
    const LobbyResult next = client_->PollResult();
    kind = next.kind;
    value = next.value;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Small helpers and drawing

void CLobbyScreen::AddChatEntry(const std::string& text) {
  // For the main thread only; the workers queue a kChatLine request, which ends up here.
  chatList_->AddEntry(text.c_str(), 0, true, g_NullId);
  chatList_->ScrollToEnd();
}

void CLobbyScreen::ShowBox(const std::string& text, int lifetime) {
  new CMessageBox(boxHeader_.c_str(), text.c_str(), lifetime);
}

void CLobbyScreen::SetEnabled(int index, bool enabled) {
  // The disabled flag and the picture are set together, so a button does not look usable while it
  // refuses clicks.
  CImageButton& button = *buttons_[static_cast<std::size_t>(index)];
  button.SetDisabled(!enabled);
  if (enabled) button.ShowPlain();
  else button.ShowDisabled();
}

int CLobbyScreen::Draw(int parameter) {
  CFrontEndScreen::Draw(parameter);
  // The chosen game stays lit whatever the pointer passed over.
  for (Drawable* item : *gameList_) {
    if (item == selectedLine_) item->Select();
    else item->Deselect();
  }
  for (CScrollList* list : {playerList_.get(), chatList_.get(), gameList_.get(), gameInfoList_.get()})
    if (list != nullptr) list->Draw(0);
  // Set again for each frame, so the edit box follows g_BackBuffer if the pointer has changed
  // since the constructor.
  chatEdit_->SetTarget(g_BackBuffer);
  chatEdit_->Draw(0);
  // Drawn after the lists, because the open drop-down hangs down over the player list.
  channels_->Draw(0);
  CFont* heading = FindFont(kHeadingFont);
  if (heading != nullptr && g_BackBuffer != nullptr) {
    const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
    heading->DrawCentredShadow(GetText("KOLBRIN_CHAT_HEADLINE"), 220, 101, g_BackBuffer, white);
    // The open drop-down covers the place of the player list's heading.
    if (channels_->IsClosed())
      heading->DrawCentredShadow(GetText("KOLBRIN_PLAYER_LIST_HEADLINE"), 490, 145, g_BackBuffer, white);
    heading->DrawCentredShadow(GetText("KOLBRIN_CURRENT_GAMES_HEADLINE"), 678, 101, g_BackBuffer, white);
    heading->DrawCentredShadow(GetText("KOLBRIN_GAME_INFO"), 678, 258, g_BackBuffer, white);
  }
  for (const auto& button : buttons_) {
    // The shadow goes first, so that the button covers it.
    DrawFrontEndShadow(kShadowBigButton, button->X(), button->Y());
    button->Draw(0);
  }
  return 0;
}
