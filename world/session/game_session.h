// One game: prepared from a scenario or saved game when it is made, torn down when it is
// deleted, and the saves and loads the interface asks for, carried out between frames.
#pragma once
#include <functional>
#include <string>
#include <string_view>

class CBlockNode;
class CKVEvent;

// What preparing and tearing down a game asks of the layers above the game world (the
// interface, the computer players, the network, the graphics). A missing entry does nothing
// (the network entries: no networked session).
struct GameSessionHooks {
  // The loading bar: prepared and shown at the percent with the caption; closed.
  std::function<void(int percent, const char* caption)> loadingStep;
  std::function<void()> closeLoadingBar;
  std::function<void(const char* palette)> setDefaultPalette;
  // A new console and message log (the old ones deleted).
  std::function<void()> newConsole;
  std::function<void()> newMessageLog;
  std::function<void()> refreshMinimap;
  // The map view into the draw list (four passes), and out again.
  std::function<void()> addMapView;
  std::function<void()> removeMapView;
  std::function<void()> createPathArrowImage;
  std::function<void()> destroyPathArrowImage;
  // The computer players' area graph; their notification lists.
  std::function<void()> buildAreas;
  std::function<void()> freeAreas;
  std::function<void()> clearAINotificationLists;
  std::function<void()> invalidateAllProvinces;
  // With a network facade and a networked session: marks the start handshake pending and
  // answers true. Otherwise answers false.
  std::function<bool()> setStartPending;
  std::function<void()> clearStartPending;
  std::function<void()> openStartDialog;
  // The town picture shown while a saved game loads; removed again.
  std::function<void()> showLoadPicture;
  std::function<void()> hideLoadPicture;
  // A game whose every country the computer plays (the headless driver's test runs): a
  // game without a local player's country is prepared all the same. The program never
  // sets it.
  std::function<bool()> allowNoLocalPlayer;
  // A preparation failed; the text says why.
  std::function<void(const std::string& report)> preparationFailed;
};
void SetGameSessionHooks(const GameSessionHooks& hooks);
GameSessionHooks& GetGameSessionHooks();

class CGameSession {
 public:
  static constexpr std::size_t kFileNameMax = 1023;

  // Stores the path and the seed and prepares the game.
  CGameSession(std::string_view fileName, int seed);
  // Tears the game down.
  virtual ~CGameSession();
  CGameSession(const CGameSession&) = delete;
  CGameSession& operator=(const CGameSession&) = delete;

  virtual CBlockNode* Write() const;
  // _CKVEVT_GAME_END_ sets ended, _CKVEVT_GAME_STARTED_ started; answers 0.
  virtual int HandleEvent(CKVEvent* event);

  // Seeds the game generator with the shared seed and builds the world from the file.
  // False when the file could not be opened, was not read whole and without errors, or gave
  // no country to the local player; the game then does not run.
  bool PrepareGame();
  void TeardownGame();
  // End of a game frame: a pending save, then a pending load.
  void ProcessPendingSaveLoad();

  void SetFileName(std::string_view path);
  const std::string& FileName() const { return fileName_; }

  // False after a failed preparation: the session must be deleted.
  bool Prepared() const { return prepared_; }
  const std::string& FailureReport() const { return failureReport_; }

  int seed = 0;
  int result = 0;
  bool ended = false;
  bool started = false;
  bool waitingForStart = false;
  bool pendingLoad = false;
  bool pendingSave = false;
  bool surrendered = false;

 private:
  void Fail(const std::string& report);

  std::string fileName_;
  bool prepared_ = false;
  bool tornDown_ = true;
  std::string failureReport_;
};

extern CGameSession* g_GameSession;

// Checks that the file opens and reads as data-file statements with balanced braces up to
// its end, without building anything. False with the reason otherwise.
bool CheckGameFileSyntax(std::string_view path, std::string* reason);

// Lets the router reach the session (its events, hold flag and started flag).
void RegisterGameSession();
