// The online lobby, front-end screen 12: the lobby's channels in a drop-down, and once the
// player is in a channel its players, its hosted games with what is known of the chosen
// one, and a chat. HOST opens the host set-up screen and announces the game in the lobby;
// JOIN joins the chosen game's session and opens the client set-up screen; both hand this
// screen to the set-up screen, which holds it until it sends the release notice.
//
// The slow work runs on worker threads: the connect thread (the channel list), the status
// thread (a waiting line every 800 ms meanwhile) and one channel-change thread per channel
// chosen (the login). Workers change nothing of the screen: what they would show or change
// becomes a request in a locked queue that the main thread carries out at the start of
// HandleInput.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frontend/front_end_screen.h"
#include "net/lobby/lobby_provider.h"

class CDropdown;
class CEditBox;
class CFont;
class CImageButton;
class CKBClient;
class CLobbyLine;
class CScrollList;
class PThread;

// What a worker thread hands to the main thread.
struct LobbyRequest {
  enum class Kind {
    kChatLine,       // text; the chat list scrolls to its end
    kMessageBox,     // header, text, lifetime
    kEnableHost,
    kDropdownEntry,  // text, value
    kCurrentChannel, // text
    kRefresh,        // the game list and the player list
    kEndProgram,
  };
  Kind kind = Kind::kChatLine;
  std::string text;
  std::string header;
  int number = 0;
  // The client the worker served; a request of a client that has been dropped or replaced
  // since is not carried out.
  std::uint64_t generation = 0;
};

class CLobbyScreen : public CFrontEndScreen {
 public:
  static constexpr const char* kBackground = "GFX\\interface\\frontend\\bg_morvisk.bmp";
  static constexpr const char* kListFont = "gfx\\fonts\\garamond14.bmp";
  static constexpr const char* kButtonFont = "gfx\\fonts\\garamond14bold.bmp";
  static constexpr const char* kHeadingFont = "gfx\\fonts\\garamond18bold.bmp";
  static constexpr const char* kBigButton = "GFX\\interface\\frontend\\btn_frontend_big.bmp";
  static constexpr int kMaximumFrame = 10000;
  static constexpr int kStatusPeriodMs = 800;
  static constexpr int kChatLength = 65;
  static constexpr int kBoxLifetime = 4;
  static constexpr int kHostPlayers = 8;
  // Longest host address a join takes: the settings record keeps 31 characters.
  static constexpr std::size_t kHostAddressLength = 31;
  enum Button : int { kHost = 0, kJoin = 1, kBack = 2 };

  // Reads the texts (a name-server port that is no number from 1 to 65535 throws
  // "Couldn't init Kolbrin!"), stops the game clock, replaces the session provider, builds
  // the lists and the buttons, makes the client and starts the connect thread.
  CLobbyScreen();
  // Cancels the client's blocking calls, waits for the three threads, then deletes.
  ~CLobbyScreen() override;

  int HandleInput(CKVEvent* event) override;
  int Draw(int parameter) override;
  int ScreenId() const override { return 4; }
  int NextScreenId() const override { return nextScreenId_; }

  void RefreshGames();
  void RefreshPlayers();
  void ShowGameInfo();
  void HostLobbyGame();
  void JoinLobbyGame();
  void SendChatLine();
  // The result and every further one the client has, until the kind is -1: 0, or -1 when
  // the client was dropped (a name already used in the channel).
  int ProcessResults(int kind, int value);

  // Any thread: appended to the interface requests under their lock.
  void PostRequest(LobbyRequest request);

  // Whether the address names a host as a join can use it: "host" or "host:port" (a name, an
  // IPv4 address or a bracketed IPv6 address; a port from 1 to 65535), at most 31 characters.
  static bool IsUsableHostAddress(const std::string& address);

  CImageButton* ButtonAt(int index) const { return buttons_[static_cast<std::size_t>(index)].get(); }
  CScrollList* ChatList() const { return chatList_.get(); }
  CScrollList* PlayerList() const { return playerList_.get(); }
  CScrollList* GameList() const { return gameList_.get(); }
  CScrollList* GameInfoList() const { return gameInfoList_.get(); }
  CEditBox* ChatEdit() const { return chatEdit_.get(); }
  CDropdown* Channels() const { return channels_.get(); }
  CKBClient* Client() const { return client_.get(); }
  CLobbyLine* SelectedLine() const { return selectedLine_; }
  int SelectedGameId() const { return selectedGameId_; }
  const std::string& CurrentChannel() const { return currentChannel_; }
  const LobbyGame& SelectedGame() const { return selectedGame_; }
  // Whether a worker thread may still run.
  bool ConnectThreadRunning() const;
  bool ChannelThreadRunning() const;

 private:
  // The threads' bodies.
  void Connect(CKBClient* client, std::uint64_t generation);
  void RunStatus(std::uint64_t generation);
  void ChangeChannel(CKBClient* client, std::uint64_t generation, std::string channel,
                     std::string playerName);
  // The channel list under the connect thread: the drop-down's entries; the number of names.
  int RequestChannels(CKBClient* client, std::uint64_t generation);
  void SetStatusRunning(bool running);

  void Post(std::uint64_t generation, LobbyRequest::Kind kind, std::string text = {},
            std::string header = {}, int number = 0);
  void PostBox(std::uint64_t generation, const char* textKey, int lifetime);
  // Carries out the queued requests in order; false once the program is to end.
  bool RunRequests();
  void EndProgram();

  // Ends the client's blocking calls at once (its later calls fail too).
  void CancelClient();
  void JoinConnectThreads();
  void JoinChannelThread();
  // The client goes (cancelled, after the waits); the lists of its channel are emptied,
  // HOST and JOIN disabled, and the drop-down shows the no-channel entry again.
  void DropClient();
  void StartChannelChange();
  // The player's choice in the drop-down: the channel's name as the name server gave it, the
  // no-channel text, or "" for none.
  std::string ChosenChannel() const;
  void ClearGameSelection();
  int Join();
  int Host();
  void AddChatEntry(const std::string& text);
  void ShowBox(const std::string& text, int lifetime = kBoxLifetime);
  void SetEnabled(int button, bool enabled);

  std::string nameServerAddress_;
  std::string gameKey_;
  std::string boxHeader_;
  std::string noChannelText_;
  int nameServerPort_ = 0;
  std::array<std::unique_ptr<CImageButton>, 3> buttons_;
  int nextScreenId_ = -1;
  std::unique_ptr<CKBClient> client_;
  std::uint64_t generation_ = 0;
  LobbyGame selectedGame_;
  std::string currentChannel_;
  std::string requestedChannel_;
  CLobbyLine* selectedLine_ = nullptr;
  int selectedGameId_ = -1;
  std::unique_ptr<CScrollList> playerList_;
  std::unique_ptr<CScrollList> chatList_;
  std::unique_ptr<CScrollList> gameList_;
  std::unique_ptr<CScrollList> gameInfoList_;
  std::unique_ptr<CEditBox> chatEdit_;
  std::unique_ptr<CDropdown> channels_;
  // The channels as the name server gave them; the drop-down shows them upper-cased.
  std::vector<std::string> channelNames_;
  CFont* listFont_ = nullptr;

  std::atomic<int> statusRunning_{0};
  std::mutex statusMutex_;
  std::condition_variable statusChanged_;

  std::mutex requestMutex_;
  std::deque<LobbyRequest> requests_;

  std::unique_ptr<PThread> connectThread_;
  std::unique_ptr<PThread> statusThread_;
  std::unique_ptr<PThread> channelThread_;
};
