// A lobby server for the tests: a name server and a game server in one process, on
// loopback. Not part of the game. The identity registry is one per process, so the server's
// sessions must live in a process of their own.
//
//   lobby-test-server --ready FILE [--log FILE] [--address TEXT] [--name-port N]
//                     [--game-port N] [--game KEY [--channel NAME]...]... [--fault MODE]...
//
// The ports default to free ones; --ready FILE gets "NAME_PORT GAME_PORT" once both listen. --address is the address text
// recorded for every connection (else the peer's address). Fault modes: "silent" (the game
// server accepts and never answers), "no-session" (no session number is sent),
// "slow-name=MS" (the name server answers after MS ms), "close-before-status" (the name
// server closes a connect query before its status).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/lobby/lobby_identity.h"
#include "net/lobby/lobby_link.h"
#include "net/lobby/lobby_packet.h"
#include "net/lobby/lobby_provider.h"
#include "net/lobby/lobby_session.h"
#include "net/lobby/lobby_socket.h"
#include "platform/socket.h"

namespace {

using platform::Socket;
using platform::SocketAddress;
using platform::SocketStatus;

constexpr int kIoTimeout = 10000;

struct Options {
  std::string readyFile;
  std::string logFile;
  std::string address;
  // Channel names by game key. A key with an empty list is a known game without channels, which a
  // connect query answers with status 5, while a missing key gives 4.
  std::map<std::string, std::vector<std::string>> channels;
  bool silent = false;
  bool noSession = false;
  bool closeBeforeStatus = false;
  int nameDelayMs = 0;
  int namePort = 0;
  int gamePort = 0;
};

// Filled by ParseOptions before any thread starts and only read afterwards, so the serving threads
// use it without a lock.
Options g_options;
std::mutex g_logMutex;

void Log(const std::string& line) {
  std::lock_guard lock(g_logMutex);
  if (g_options.logFile.empty()) return;
  // Opened and closed for each line, so the line has reached the file when the call returns and a
  // test polling from another process can find it. The lock keeps lines from different connections
  // apart.
  std::ofstream out(g_options.logFile, std::ios::app);
  out << line << '\n';
}

// --- The name server ----------------------------------------------------------------------

bool ReadU32(Socket& s, uint32_t& value) {
  uint8_t bytes[4];
  if (s.ReceiveExact(bytes, 4, kIoTimeout) != SocketStatus::kOk) return false;
  value = ReadBigEndian(bytes);
  return true;
}

bool WriteU32(Socket& s, uint32_t value) {
  uint8_t bytes[4];
  WriteBigEndian(bytes, value);
  return s.SendAll(bytes, 4, kIoTimeout) == SocketStatus::kOk;
}

// Reads a counted string: decimal length, zero byte, then the text with its own final zero. "abc"
// arrives as "4", zero, "abc", zero.
bool ReadString(Socket& s, std::string& out) {
  std::string text;
  for (;;) {
    char c = 0;
    if (s.ReceiveExact(&c, 1, kIoTimeout) != SocketStatus::kOk) return false;
    if (c == '\0') break;
    if (c < '0' || c > '9' || text.size() >= 29) return false;
    text.push_back(c);
  }
  if (text.empty()) return false;
  const unsigned long length = std::stoul(text);
  // The length includes the final zero, so 1 is the empty string and 100 leaves room for 99
  // characters.
  if (length < 1 || length > 100) return false;
  std::string bytes(length, '\0');
  if (s.ReceiveExact(bytes.data(), length, kIoTimeout) != SocketStatus::kOk) return false;
  if (bytes.back() != '\0') return false;
  out = bytes.substr(0, length - 1);
  // Cuts the text at the first zero byte inside it, so what follows such a byte never becomes part
  // of a key or channel name.
  out = out.c_str();
  return true;
}

bool WriteString(Socket& s, const std::string& text) {
  std::string frame = std::to_string(text.size() + 1);
  frame.push_back('\0');
  frame += text;
  frame.push_back('\0');
  return s.SendAll(frame.data(), frame.size(), kIoTimeout) == SocketStatus::kOk;
}

// Answers one query and then lets the connection go. The socket is taken by value, so returning
// from any point closes it. Command 3 lists the channels of a key and command 1 asks for the game
// server's address; another command gets no answer.
void ServeNameQuery(Socket s, int gamePort) {
  if (g_options.nameDelayMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(g_options.nameDelayMs));
  }
  uint32_t command = 0;
  if (!ReadU32(s, command)) return;
  std::string key;
  if (!ReadString(s, key)) return;
  const auto game = g_options.channels.find(key);
  if (command == 3) {
    const std::vector<std::string> none;
    // An unknown key is answered like a game without channels, with status 0 and a count of 0. The
    // reference may refer to none, which therefore has to be declared before it.
    const auto& names = game == g_options.channels.end() ? none : game->second;
    Log("channels " + key + ": " + std::to_string(names.size()));
    if (!WriteU32(s, 0) || !WriteU32(s, static_cast<uint32_t>(names.size()))) return;
    for (const auto& name : names) {
      // Names too long for a counted string go out as they are, for the tests of refusal.
      std::string frame = std::to_string(name.size() + 1);
      frame.push_back('\0');
      frame += name;
      frame.push_back('\0');
      if (s.SendAll(frame.data(), frame.size(), kIoTimeout) != SocketStatus::kOk) return;
    }
  } else if (command == 1) {
    std::string channel;
    if (!ReadString(s, channel)) return;
    // Checked after the whole query has been read, so the client sees a connection that ends where
    // the status should come.
    if (g_options.closeBeforeStatus) {
      Log("connect " + key + " " + channel + ": closed");
      return;
    }
    uint32_t status = 0;
    if (game == g_options.channels.end()) {
      status = 4;
    } else {
      bool found = false;
      for (const auto& name : game->second) found = found || name == channel;
      if (!found) status = 5;
    }
    // Logged before the answer goes out, so the decision is on record even if the client has
    // already gone. A refusal still sends an empty address and port 0 after its status.
    Log("connect " + key + " " + channel + ": " + std::to_string(status));
    // Every field, also on failure.
    WriteU32(s, status) && WriteString(s, status == 0 ? "127.0.0.1" : "") &&
        WriteU32(s, status == 0 ? static_cast<uint32_t>(gamePort) : 0);
  }
  // Let the client read before the connection goes.
  char byte = 0;
  std::size_t got = 0;
  // Returns on a byte, on the client's close or when the limit of 2000 is reached, and the result
  // does not matter. Closing straight after the last write could cost the client the unread
  // answer.
  s.Receive(&byte, 1, got, 2000);
}

// --- The game server ----------------------------------------------------------------------

Gameprovider g_registry;
LobbySessionList g_sessions;

// The members' order matters. They are destroyed in reverse, so the session goes before the link
// it points to, and the link before the socket it uses.
struct Connection {
  Bsocket socket{0, true, kIoTimeout};
  std::unique_ptr<CMessageLink> link;
  std::unique_ptr<LobbySession> session;
};

// The connection ended: his game left or closed, every session told, the record removed.
void CleanUp(LobbySession& session) {
  {
    // Held from the lookup to the removal, so other code that takes this mutex sees the player
    // either fully present or gone. The list mutex is taken inside it, and new code should keep
    // that order.
    MutexLock registryLock(g_registry.GetMutex());
    LobbyPlayer* player = session.Player();
    if (player) {
      // Copied because the notices and the log line need the number, the last of them after the
      // record has been removed.
      const uint32_t playerId = player->playerId;
      if (LobbyGame* game = g_registry.FindGame(player->gameId)) {
        if (game->IsHost(player)) {
          // The players in the game are told while it is still registered. After CloseGame the
          // game must not be used, so the message to everyone carries only the host's player id.
          session.SendToGamePlayers(*game, LobbyPairPacket(kLobbyGameEvent, 11, game->gameId));
          g_registry.CloseGame(player);
          session.SendToAll(LobbyValuePacket(kLobbyGameClosed, playerId));
        } else if (g_registry.LeaveGame(player) == kLobbyDone) {
          session.SendToAll(LobbyValuePacket(kLobbyPlayerLeftGame, playerId));
        }
      }
      {
        MutexLock listLock(g_sessions.mutex);
        // Taken off the list before the lobby-wide notice, so the session that is ending is no
        // longer found there. The inner block gives up the list lock before sending.
        std::erase(g_sessions.sessions, &session);
      }
      session.SendToAll(LobbyValuePacket(kLobbyPlayerLeftLobby, playerId));
      g_registry.RemovePlayer(player);
      // Follows the removal so that the session does not keep a pointer to a record that is gone.
      session.ForgetPlayer();
      Log("left " + std::to_string(playerId));
    }
  }
  MutexLock listLock(g_sessions.mutex);
  // Covers a connection that ended before it had a player. After the branch above it finds nothing
  // to erase. The list holds plain pointers, so the session must be off it before the connection
  // is freed.
  std::erase(g_sessions.sessions, &session);
}

// Runs one client's connection from accept to end on a thread of its own. Everything is wired up
// before the link starts. The thread then sleeps in JoinReader until the reader ends, and undoes
// the setup. The connection object is freed on return, so both link threads have to be joined by
// then.
void ServeConnection(Socket accepted, uint32_t number) {
  auto connection = std::make_unique<Connection>();
  // The peer's address has to be read here, because the next statement moves the socket away.
  const std::string address =
      g_options.address.empty() ? accepted.PeerAddress().HostText() : g_options.address;
  connection->socket.Attach(std::move(accepted));
  if (g_options.silent) {
    // Holds the connection and says nothing until the peer goes.
    char byte = 0;
    while (connection->socket.ReceiveExact(&byte, 1) == 0 &&
           connection->socket.LastError() == ETIMEDOUT) {
    }
    return;
  }
  connection->link = std::make_unique<CMessageLink>(&connection->socket, 10000);
  connection->session = std::make_unique<LobbySession>(address, &g_registry, &g_sessions,
                                                       connection->link.get());
  LobbySession& session = *connection->session;
  session.SetIdentity(kLobbySessionBase, number);
  session.SetRequestLog(Log);
  // Set before Start, so the first packet the reader delivers already has a session to go to.
  connection->link->SetOnlyReceiver(&session);
  {
    MutexLock listLock(g_sessions.mutex);
    g_sessions.sessions.push_back(&session);
  }
  // With the "no-session" fault only this packet is missing and the connection is otherwise served
  // as usual, which tests a client that waits for its number.
  if (!g_options.noSession) connection->link->QueuePacket(LobbyValuePacket(kLobbySessionNumber, number));
  Log("session " + std::to_string(number));
  connection->link->Start();
  connection->link->JoinReader();
  // The link and session still exist here, since the notices go out through the session. The
  // socket is closed next, before the writer is joined, so that the join does not wait on a
  // connection still open.
  CleanUp(session);
  connection->socket.Close();
  connection->link->JoinWriter();
  Log("ended " + std::to_string(number));
}

// Reads the options from left to right. A channel belongs to the game named last before it:
// "--game A --channel x --game B" gives A the channel x and B none.
bool ParseOptions(int argc, char** argv) {
  std::string game;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // False for the last argument. An option that lacks its value then matches no branch and is
    // refused like an unknown one.
    const bool hasValue = i + 1 < argc;
    if (arg == "--ready" && hasValue) {
      g_options.readyFile = argv[++i];
    } else if (arg == "--log" && hasValue) {
      g_options.logFile = argv[++i];
    } else if (arg == "--address" && hasValue) {
      g_options.address = argv[++i];
    } else if (arg == "--name-port" && hasValue) {
      g_options.namePort = std::atoi(argv[++i]);
    } else if (arg == "--game-port" && hasValue) {
      g_options.gamePort = std::atoi(argv[++i]);
    } else if (arg == "--game" && hasValue) {
      game = argv[++i];
      // The lookup alone creates the entry, which makes a game known even if no channel follows.
      g_options.channels[game];
    } else if (arg == "--channel" && hasValue && !game.empty()) {
      g_options.channels[game].push_back(argv[++i]);
    } else if (arg == "--fault" && hasValue) {
      const std::string mode = argv[++i];
      if (mode == "silent") {
        g_options.silent = true;
      } else if (mode == "no-session") {
        g_options.noSession = true;
      } else if (mode == "close-before-status") {
        g_options.closeBeforeStatus = true;
      } else if (mode.rfind("slow-name=", 0) == 0) {
        // Skips the 10 characters of "slow-name=", so "slow-name=250" gives 250. Text that is no
        // number gives 0, which means no delay.
        g_options.nameDelayMs = std::atoi(mode.c_str() + 10);
      } else {
        return false;
      }
    } else {
      return false;
    }
  }
  // Checked before main narrows the ports to 16 bits, where 65536 would turn into 0 and silently
  // ask for a free port.
  const auto portOk = [](int port) { return port >= 0 && port <= 65535; };
  return !g_options.readyFile.empty() && portOk(g_options.namePort) && portOk(g_options.gamePort);
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseOptions(argc, argv)) {
    std::fprintf(stderr, "usage: lobby-test-server --ready FILE [--log FILE] [--address TEXT] "
                         "[--name-port N] [--game-port N] "
                         "[--game KEY [--channel NAME]...]... [--fault MODE]...\n");
    return 2;
  }
  // The identity registry and the packet handlers are set up before either port listens, so no
  // connection can arrive ahead of them.
  InitIdentityRegistry(g_NullIdentity);
  RegisterHandlers();
  Socket nameListener =
      Socket::ListenTcp(SocketAddress::Loopback(static_cast<uint16_t>(g_options.namePort)));
  Socket gameListener =
      Socket::ListenTcp(SocketAddress::Loopback(static_cast<uint16_t>(g_options.gamePort)));
  if (!nameListener || !gameListener) {
    std::fprintf(stderr, "lobby-test-server: cannot listen\n");
    return 1;
  }
  // Asked from the listeners, because an option of 0 leaves the choice of port to the system.
  const int namePort = nameListener.LocalAddress().Port();
  const int gamePort = gameListener.LocalAddress().Port();

  // Each query gets a detached thread, so a delayed answer does not hold up the next client. The
  // lambda uses main's local variables by reference, which works because main stays in the joins
  // below.
  std::thread names([&] {
    for (;;) {
      Socket s = nameListener.Accept(-1);
      if (s) std::thread(ServeNameQuery, std::move(s), gamePort).detach();
    }
  });
  std::thread games([&] {
    // Only this thread counts, so no lock is needed. Sessions are numbered from 1 in the order
    // they are accepted.
    uint32_t number = 0;
    for (;;) {
      Socket s = gameListener.Accept(-1);
      if (s) std::thread(ServeConnection, std::move(s), ++number).detach();
    }
  });
  {
    const std::string temporary = g_options.readyFile + ".tmp";
    std::ofstream out(temporary);
    out << namePort << ' ' << gamePort << '\n';
    out.close();
    // Renamed only after the file has been closed, so a test that polls for the ready file never
    // reads half a line. Both listeners are already open by then.
    std::rename(temporary.c_str(), g_options.readyFile.c_str());
  }
  // The accept loops have no exit, so the process runs until it is killed, as ServerProcess does
  // in its destructor.
  names.join();
  games.join();
  return 0;
}
