// The multiplayer screens: the connection screen (2), where the player enters his name and
// chooses how to meet the others, the LAN game screen (3), which lists the sessions found in
// the local network, and the TCP/IP address screen (4), which joins a typed host address.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "frontend/front_end_screen.h"

class CDropdown;
class CEditBox;
class CImageButton;
class CPicture;

class CConnectionScreen : public CFrontEndScreen {
 public:
  static constexpr int kNameLength = 16;

  CConnectionScreen();
  ~CConnectionScreen() override;

  // The name box first; then the four buttons: LAN (3), lobby (12), TCP/IP (4), back.
  int HandleInput(CKVEvent* event) override;
  int Draw(int parameter) override;
  int ScreenId() const override { return 2; }
  int NextScreenId() const override { return nextScreenId_; }
  std::string EnteredPlayerName() const override { return playerName_; }

  CImageButton* Button(int index) const { return buttons_[static_cast<std::size_t>(index)].get(); }
  CEditBox* NameBox() const { return nameEdit_.get(); }

 private:
  std::array<std::unique_ptr<CImageButton>, 4> buttons_;
  std::unique_ptr<CPicture> nameBox_;
  std::unique_ptr<CEditBox> nameEdit_;
  int nextScreenId_ = -1;
  std::string playerName_;
};

// Replaces the session provider: the old one closed and deleted, a new one made, the
// TCP/IP connection readied for the host text ("" searches the local network). False when
// the connection could not be readied.
bool ReplaceSessionProvider(const char* hostText);

// The TCP/IP screen's search of the readied provider: up to CTcpIpScreen::SearchRounds()
// rounds of 100 ms until a session of this program's version answers. Its slot, or -1.
int SearchCompatibleSession();

class CLanGameScreen : public CFrontEndScreen {
 public:
  enum Button { kHost = 0, kJoin = 1, kBack = 2 };

  // The game clock stops; the provider is replaced and searches the local network.
  CLanGameScreen();
  ~CLanGameScreen() override;

  int HandleInput(CKVEvent* event) override;
  int Draw(int parameter) override;
  int ScreenId() const override { return 3; }
  int NextScreenId() const override { return nextScreenId_; }

  // A session of this program's version: a selectable entry (upper-cased, once per name).
  void AddGame(const char* name, int value);
  // A session of another version: a grey entry that cannot be chosen.
  void AddGreyGame(const char* name);

  CImageButton* ButtonAt(int index) const { return buttons_[static_cast<std::size_t>(index)].get(); }
  CDropdown& Games() const { return *games_; }

 private:
  // Tells the provider to list its sessions here.
  void ListSessionsHere();

  std::array<std::unique_ptr<CImageButton>, 3> buttons_;
  std::unique_ptr<CPicture> gameBox_;
  int nextScreenId_ = -1;
  std::unique_ptr<CDropdown> games_;
};

class CTcpIpScreen : public CFrontEndScreen {
 public:
  enum Button { kHost = 0, kJoin = 1, kBack = 2 };
  static constexpr int kAddressLength = 32;
  static constexpr int kSearchRounds = 101;

  CTcpIpScreen();
  ~CTcpIpScreen() override;

  int HandleInput(CKVEvent* event) override;
  int Draw(int parameter) override;
  int ScreenId() const override { return 4; }
  int NextScreenId() const override { return nextScreenId_; }

  CImageButton* ButtonAt(int index) const { return buttons_[static_cast<std::size_t>(index)].get(); }
  CEditBox* AddressBox() const { return addressEdit_.get(); }

  // The joins of the tests shorten the search (rounds of 100 ms).
  static int& SearchRounds();
  // Turns a user location ("name@domain") into a host address; unset, or answering false,
  // the join stops on the screen without a message. The lookup registers itself here.
  using UserLocator = std::function<bool(const std::string& location, std::string& address)>;
  static UserLocator& Locator();
  // Registers the user-location lookup there: the configured name server is asked, and
  // only a found address (result 101) lets the join go on.
  static void RegisterUserLocationLookup();

 private:
  // The join of the typed address; 1 when joined, else 3.
  int Join();

  std::array<std::unique_ptr<CImageButton>, 3> buttons_;
  std::unique_ptr<CPicture> addressBox_;
  std::unique_ptr<CEditBox> addressEdit_;
  int nextScreenId_ = -1;
};
