// The session provider: the table of the session's players and the flags of the session.
// Until network play exists no session is ever opened, so the provider answers "no
// session": not open, own index 0, and one record holding the settings' player name and
// the country the player chose. Sending does nothing.
#pragma once
#include <array>
#include <string>

struct SessionPlayer {
  int id = 0;
  int reserved = 0;
  std::string name;
  int flags = 0;
  int country = -1;  // -1 while none is chosen
  bool ready = false;
  bool started = false;
  bool present = false;
  int lag = 0;  // timer ticks
};

class CSession {
 public:
  static constexpr int kMaxPlayers = 16;

  // Every record free; the player count 1, the own record named after the settings.
  CSession();
  virtual ~CSession() = default;
  CSession(const CSession&) = delete;
  CSession& operator=(const CSession&) = delete;

  // Frees every name, sets every country to -1 and clears the ready and started flags; the
  // count becomes 0 with a session open and 1 otherwise, when the own record takes the
  // settings' player name again.
  void ResetPlayers();
  // Tells the other machines about the own record; nothing without a session.
  void SendPlayerInfo();

  bool IsOpen() const { return open; }
  bool IsHost() const { return host; }
  bool IsNetworked() const { return networked; }
  int OwnIndex() const { return ownIndex; }
  int PlayerCount() const { return playerCount; }
  // The record of the index, or null outside 0 to 15.
  SessionPlayer* Player(int index);
  const SessionPlayer* Player(int index) const;
  SessionPlayer* OwnPlayer() { return Player(ownIndex); }

  // The state; tests set it to play a session.
  bool open = false;
  bool host = false;
  bool networked = false;
  int ownIndex = 0;
  std::array<SessionPlayer, kMaxPlayers> players{};
  int playerCount = 1;
  // How often SendPlayerInfo sent the own record (tests).
  int playerInfoSent = 0;
};

// The current provider; null when there is none.
extern CSession* g_Session;
