// The network facade: the always-present front of the session provider, through which the
// rest of the program reaches the session, so that the provider can be replaced behind it.
// It registers what the lower layers ask of the network (host or client, session open,
// own index, the player table, player names for saved games).
#pragma once

class CSession;
class CKVNetEvent;

class CNetwork {
 public:
  // Makes the provider unless noSession is set; registers the hooks.
  explicit CNetwork(bool noSession = false);
  // Clears the hooks; the provider is DestroySession's.
  virtual ~CNetwork();
  CNetwork(const CNetwork&) = delete;
  CNetwork& operator=(const CNetwork&) = delete;

  // Makes a provider when there is none; true.
  bool CreateSession();
  // Deletes the provider.
  void DestroySession();

  bool IsHost() const;
  bool IsSessionOpen() const;
  // A session is open and networked.
  bool IsNetworked() const;
  // A session is open with more than one player.
  bool IsMultiplayer() const;
  // No session, not networked, or this machine hosts it.
  bool IsServer() const;
  int OwnIndex() const;

  void ResetPlayers();

  // The provider's operations, forwarded.
  bool HostSession(const char* name);
  int JoinSession(const char* name, int slot);
  bool RefreshPlayers();
  int EnumSessions();
  bool InitConnection(int kind, int mode, const char* hostText);
  bool DropPlayer(int playerId);
  void SetSessionCount(int count);
  int GetSessionCount() const;
  // Once per main-loop pass.
  void Poll();
  // The start handshake (game frame steps 2 and 6) and its pending mark.
  bool CheckStart();
  // With a session open: marks the handshake pending and answers true.
  bool SetStartPending();
  void ClearStartPending();
  void ResetReady();
  bool AnnounceSaveFile(const char* name, int number);
  void MarkPlayerCountries();
  void SendPlayerInfoById(int playerId);
  // Sends a wire copy to every other player, under the Netlog Mutex.
  void SendEvent(CKVNetEvent* copy);

  // The ping of the frames: when more than kPingInterval raw ticks have passed since
  // lastPingTick (set back to 0 when it lies ahead), _CKVEVT_PING_ with the own index goes to
  // the other machines' game listeners and lastPingTick becomes the current tick. True when
  // a ping went out; nothing without a session.
  static constexpr int kPingInterval = 100;
  bool PingIfDue(int& lastPingTick, int currentTick);
  // Adds the raw ticks since this operation's previous call to the counter of every ready
  // player but this machine's own; true when one of them reaches 1000.
  bool AddLag(int currentTick);
  // A ping from the player at the index: his counter starts again from 0.
  void ReduceLag(int index);
  // The own record to the other machines.
  void SendPlayerInfo();

  // With a session open, the name of the first player of the country (null when none);
  // without one, the settings' player name for the local player's country (control type 1),
  // null for every other.
  const char* GetPlayerNameByCountry(int countryId) const;

 private:
  int lastLagTick_ = -1;
};

extern CNetwork* g_Network;
