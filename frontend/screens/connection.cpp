/*
 * Runs three multiplayer screens that lead from the player's name to a hosted or joined session.
 * Constructors build the widgets, and HandleInput sets nextScreenId_ to move on or calls
 * SetRunning(false) to go back. The LAN and address screens share the globals g_Network and
 * g_Session and replace the provider before they search, host or join. The LAN screen has the
 * session call back with what it finds, while the address screen blocks in a search loop until a
 * session of the same version answers or the rounds run out.
 */
#include "frontend/screens/connection.h"

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/game_settings.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/picture.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "net/user_location.h"
#include "platform/timer.h"
#include "widgets/dropdown.h"
#include "widgets/edit_box.h"
#include "widgets/image_button.h"
#include "widgets/message_box.h"

namespace {

constexpr const char* kBackground = "GFX\\interface\\frontend\\bg_start.bmp";
constexpr const char* kBigButton = "GFX\\interface\\frontend\\btn_frontend_big.bmp";
constexpr const char* kButton = "GFX\\interface\\frontend\\btn_frontend.bmp";
constexpr const char* kDoubleBox = "GFX\\interface\\frontend\\box_doublesize.bmp";
constexpr const char* kTripleBox = "GFX\\interface\\frontend\\box_triplesize.bmp";
constexpr const char* kLabelFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr const char* kEditFont = "gfx\\fonts\\garamond18bold.bmp";
constexpr const char* kAddressFont = "gfx\\fonts\\garamond20bold.bmp";

// MakeButton narrows the shortcut to eight bits, so it must fit a signed byte. y is the top edge;
// x follows from the picture's width.
struct ButtonSpec {
  const char* file;
  const char* textKey;
  int shortcut;
  int y;
};

// Centres the button on x 400: a picture 200 pixels wide starts at 300.
std::unique_ptr<CImageButton> MakeButton(const ButtonSpec& spec, CFont* font) {
  auto button = std::make_unique<CImageButton>(spec.file, 0, static_cast<std::int8_t>(spec.shortcut));
  LabelFrontEndButton(spec.textKey, *button, font);
  button->SetPosition(400 - button->GetWidth() / 2, spec.y);
  return button;
}

// The box picture centred on x 400 at y, its heading written into its own image.
std::unique_ptr<CPicture> MakeBox(const char* file, int y, const char* textKey, int textY,
                                  CFont* font) {
  auto box = std::make_unique<CPicture>(file);
  // The copy must come before the heading is drawn: kDoubleBox serves two screens with different
  // headings, and the text must not land in a shared image.
  box->MakeOwnCopy();
  box->SetPosition(400 - box->GetWidth() / 2, y);
  // The heading is placed from the image's own corner, not the screen's. Without an image or a
  // font the box simply stays without one.
  if (CCachedImage* image = box->Image(); image != nullptr && font != nullptr)
    font->DrawCentred(GetText(textKey), image->Width() / 2, textY, image,
                      CGraphics::MakeColour(255, 255, 255));
  return box;
}

// The field takes its place from the box, so the box must already have its final position; moving
// it later would not carry the field along.
std::unique_ptr<CEditBox> MakeEdit(const CPicture& box, int maxLength, const char* initial) {
  auto edit = std::make_unique<CEditBox>(box.X() + 30, box.Y() + 38, 115, maxLength,
                                         FindFont(kEditFont), g_BackBuffer, initial);
  edit->SetColourCode("%777");
  return edit;
}

std::string StoredPlayerName() {
  return g_GameSettings != nullptr ? std::string(g_GameSettings->record.playerName.data()) : "";
}

void StoreHostAddress(const char* text) {
  if (g_GameSettings != nullptr) g_GameSettings->SetHostAddress(text != nullptr ? text : "");
}

void CloseSession() {
  if (g_Session != nullptr) g_Session->Close();
}

}  // namespace

// The session is closed before its provider is destroyed. Whatever a caller had set on the old
// session, such as onSessionListed, has to be set again afterwards. Without g_Network nothing is
// touched and the answer is false.
bool ReplaceSessionProvider(const char* hostText) {
  if (g_Network == nullptr) return false;
  if (g_Session != nullptr) g_Session->Close();
  g_Network->DestroySession();
  g_Network->CreateSession();
  return g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, hostText);
}

// Takes the first slot whose version equals OwnVersion() and holds the calling thread meanwhile.
// With the default of 101 rounds a fruitless search sleeps 101 times 100 ms, about ten seconds,
// besides the time the enumeration takes.
int SearchCompatibleSession() {
  if (g_Network == nullptr) return -1;
  // Only a session of this program's version counts: another would refuse the join or,
  // worse, play by other rules.
  int found = -1;
  for (int round = 0; round < CTcpIpScreen::SearchRounds() && found < 0; ++round) {
    // Each round starts from an empty list. A hit ends both loops before the next clearing, so the
    // slot returned still belongs to the current list.
    g_Network->SetSessionCount(0);
    g_Network->EnumSessions();
    for (int slot = 0; slot < g_Network->GetSessionCount() && found < 0; ++slot) {
      const net::SessionInfo* session = g_Session != nullptr ? g_Session->Session(slot) : nullptr;
      if (session != nullptr && session->version == CSession::OwnVersion()) found = slot;
    }
    if (found < 0) platform::SleepMs(100);
  }
  return found;
}

// ---------------------------------------------------------------------------------------
// The connection screen

namespace {
// The order counts: the first three indices look up kConnectionNext, and the fourth leaves the
// screen.
constexpr ButtonSpec kConnectionButtons[4] = {
    {kBigButton, "FECONNBTN_IPX", 'l', 340},
    {kBigButton, "FECONNBTN_KOLBRIN", 'k', 380},
    {kBigButton, "FECONNBTN_TCPIP", 'i', 420},
    {kBigButton, "FEBTN_BACK", 14, 460},
};
constexpr int kConnectionNext[3] = {3, 12, 4};
}  // namespace

CConnectionScreen::CConnectionScreen() : CFrontEndScreen(kBackground) {
  CFont* font = FindFont(kLabelFont);
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i] = MakeButton(kConnectionButtons[i], font);
  playerName_ = StoredPlayerName();
  nameBox_ = MakeBox(kDoubleBox, 500, "FECONN_ENTERNAME", 11, font);
  nameEdit_ = MakeEdit(*nameBox_, kNameLength, playerName_.c_str());
  PostPointerPosition();
}

CConnectionScreen::~CConnectionScreen() = default;

// The name field is asked before the buttons because their shortcuts are letters: an l typed into
// the name must not open the LAN screen.
int CConnectionScreen::HandleInput(CKVEvent* event) {
  if (const int answer = CFrontEndScreen::HandleInput(event)) return answer;
  if (const int answer = nameEdit_->HandleEvent(event)) {
    // The flag is a one-time signal and is taken back here, so the text is not copied again at the
    // next event.
    if (nameEdit_->entered) {
      nameEdit_->entered = false;
      playerName_ = nameEdit_->Text();
    }
    return answer;
  }
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->HandleEvent(event) == 0) continue;
    // Fetched again, since a button can be pressed without the field having reported its text as
    // entered.
    playerName_ = nameEdit_->Text();
    if (i < 3) nextScreenId_ = kConnectionNext[i];
    else SetRunning(false);
    return 1;
  }
  return 0;
}

int CConnectionScreen::Draw(int parameter) {
  CFrontEndScreen::Draw(parameter);
  DrawFrontEndShadow(kShadowDoubleBox, nameBox_->X(), nameBox_->Y());
  nameBox_->Draw(0);
  nameEdit_->SetTarget(g_BackBuffer);
  nameEdit_->Draw(0);
  for (const auto& button : buttons_) {
    DrawFrontEndShadow(kShadowBigButton, button->X(), button->Y());
    button->Draw(0);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// The LAN game screen

namespace {
// The order must match the class's enum Button, since HandleInput switches on the index.
constexpr ButtonSpec kLanButtons[3] = {
    {kBigButton, "FETCPIPXBTN_HOST", 'h', 340},
    {kButton, "FETCPIPXBTN_JOIN", 'j', 444},
    {kBigButton, "FEBTN_BACK", 14, 500},
};
}  // namespace

CLanGameScreen::CLanGameScreen() : CFrontEndScreen(kBackground) {
  CFont* font = FindFont(kLabelFont);
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i] = MakeButton(kLanButtons[i], font);
  buttons_[kJoin]->SetDisabled(true);
  gameBox_ = MakeBox(kTripleBox, 380, "FETCPIPX_CHOOSEGAME", 10, font);
  games_ = std::make_unique<CDropdown>();
  games_->SetPosition(gameBox_->X() + 14, gameBox_->Y() + 26);
  if (g_GameClock != nullptr) g_GameClock->StopCounting();
  // The provider is replaced before ListSessionsHere, because the callback is set on whichever
  // session is current at that moment.
  ReplaceSessionProvider("");
  ListSessionsHere();
}

// The callback holds a pointer to this screen, and the session can outlive it after a host or
// join. A session listed later would otherwise reach a deleted object.
CLanGameScreen::~CLanGameScreen() {
  if (g_Session != nullptr) g_Session->onSessionListed = nullptr;
}

void CLanGameScreen::ListSessionsHere() {
  if (g_Session == nullptr) return;
  // The slot becomes the entry's value and later the argument of JoinSession. A session of another
  // version is added as text alone, without its slot.
  g_Session->onSessionListed = [this](int slot, const std::string& name, bool compatible) {
    if (compatible) AddGame(name.c_str(), slot);
    else AddGreyGame(name.c_str());
  };
}

void CLanGameScreen::AddGame(const char* name, int value) { games_->AddEntry(name, value); }

void CLanGameScreen::AddGreyGame(const char* name) { games_->AddTextEntry(name); }

// An event passes the base class, then the game list, then the buttons. Each event the base leaves
// also triggers an enumeration, which keeps the search going while the screen is open.
int CLanGameScreen::HandleInput(CKVEvent* event) {
  if (const int answer = CFrontEndScreen::HandleInput(event)) {
    buttons_[kHost]->ShowPlain();
    return answer;
  }
  if (g_Network != nullptr) g_Network->EnumSessions();
  if (const int answer = games_->HandleEvent(event)) return answer;
  // A selected value of -1 means that no game is chosen, so there is no slot to join.
  buttons_[kJoin]->SetDisabled(games_->GetSelectedValue() == -1);
  // While the list is open the buttons get no events, so a click on an entry cannot also press a
  // button beneath it.
  if (!games_->IsClosed()) return 0;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->HandleEvent(event) == 0) continue;
    const std::string name = StoredPlayerName();
    switch (i) {
      case kHost:
        if (g_Network != nullptr && g_Network->HostSession(name.c_str())) {
          g_Network->ResetPlayers();
          nextScreenId_ = 6;
          return 1;
        }
        break;
      case kJoin:
        // JoinSession reports success with 0, whereas HostSession answers true.
        if (g_Network != nullptr && g_Network->JoinSession(name.c_str(), games_->GetSelectedValue()) == 0) {
          nextScreenId_ = 5;
          return 1;
        }
        break;
      default:
        SetRunning(false);
        return 1;
    }
    // A failed host or join leaves a fresh provider that searches again.
    ReplaceSessionProvider("");
    // The callback went with the replaced session; unless it is set again, the list would get no
    // more games.
    ListSessionsHere();
    return 3;
  }
  return 0;
}

int CLanGameScreen::Draw(int parameter) {
  CFrontEndScreen::Draw(parameter);
  DrawFrontEndShadow(kShadowTripleBox, gameBox_->X(), gameBox_->Y());
  gameBox_->Draw(0);
  for (int i : {kHost, kBack})
    DrawFrontEndShadow(kShadowBigButton, buttons_[static_cast<std::size_t>(i)]->X(),
                       buttons_[static_cast<std::size_t>(i)]->Y());
  for (const auto& button : buttons_) button->Draw(0);
  // Drawn last, so that the opened list covers the buttons.
  games_->Draw(0);
  return 0;
}

// ---------------------------------------------------------------------------------------
// The TCP/IP address screen

namespace {
constexpr ButtonSpec kTcpIpButtons[3] = {
    {kBigButton, "FETCPIPXBTN_HOST", 'h', 340},
    {kBigButton, "FETCPIPXBTN_JOIN", 'j', 380},
    {kBigButton, "FEBTN_BACK", 14, 420},
};
}  // namespace

// The reference lets a caller change the count: after SearchRounds() = 1 a search makes a single
// round.
int& CTcpIpScreen::SearchRounds() {
  static int rounds = kSearchRounds;
  return rounds;
}

// The function object is created at the first call, so a lookup can be registered even while
// static objects of other files are still being built.
CTcpIpScreen::UserLocator& CTcpIpScreen::Locator() {
  static UserLocator locator;
  return locator;
}

// The address is written only when a result was found and the result code agrees; otherwise the
// caller's text stays as it was.
void CTcpIpScreen::RegisterUserLocationLookup() {
  Locator() = [](const std::string& location, std::string& address) {
    std::string nameServer = GetDefaultNameServer();
    const std::optional<std::string> found = LocateUserIp(location, nameServer);
    if (!found || g_UlsResultCode != kUlsSuccess) return false;
    address = *found;
    return true;
  };
}

CTcpIpScreen::CTcpIpScreen() : CFrontEndScreen(kBackground) {
  CFont* font = FindFont(kLabelFont);
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i] = MakeButton(kTcpIpButtons[i], font);
  addressBox_ = MakeBox(kDoubleBox, 460, "FETCPIPX_IPADDRESS", 11, FindFont(kAddressFont));
  const std::string last =
      g_GameSettings != nullptr ? std::string(g_GameSettings->record.hostAddress.data()) : "";
  addressEdit_ = MakeEdit(*addressBox_, kAddressLength, last.c_str());
  buttons_[kJoin]->SetDisabled(addressEdit_->TextLength() == 0);
  // The empty host text readies a provider for HOST; Join replaces it with one for the typed
  // address.
  ReplaceSessionProvider("");
}

CTcpIpScreen::~CTcpIpScreen() = default;

int CTcpIpScreen::HandleInput(CKVEvent* event) {
  if (const int answer = CFrontEndScreen::HandleInput(event)) return answer;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->HandleEvent(event) == 0) continue;
    switch (i) {
      case kHost: {
        const std::string name = StoredPlayerName();
        if (g_Network != nullptr && g_Network->HostSession(name.c_str())) {
          g_Network->ResetPlayers();
          StoreHostAddress(addressEdit_->Text());
          nextScreenId_ = 6;
          return 1;
        }
        ReplaceSessionProvider("");
        return 3;
      }
      case kJoin:
        return Join();
      default:
        StoreHostAddress(addressEdit_->Text());
        SetRunning(false);
        return 1;
    }
  }
  if (const int answer = addressEdit_->HandleEvent(event)) {
    if (addressEdit_->entered) {
      addressEdit_->entered = false;
      StoreHostAddress(addressEdit_->Text());
    }
    return answer;
  }
  // Reached only by events that nothing above has answered. After the first character is typed,
  // Join therefore becomes available with the next such event, not with the keystroke the field
  // answered.
  buttons_[kJoin]->SetDisabled(addressEdit_->TextLength() == 0);
  return 0;
}

int CTcpIpScreen::Join() {
  const std::string typed = addressEdit_->Text();
  if (typed.empty() || g_Network == nullptr) return 3;
  std::string address = typed;
  // Only text with an @ goes through the lookup; anything else is used as typed. A failed lookup
  // returns before the settings or the provider are touched.
  if (typed.find('@') != std::string::npos) {
    const UserLocator& locate = Locator();
    if (!locate || !locate(typed, address)) return 3;
  }
  // The typed text is stored, not the address looked up, so a user location is looked up anew at
  // the next join. Storing before the search keeps it even when no host answers.
  StoreHostAddress(typed.c_str());
  if (g_GameSettings != nullptr) g_GameSettings->Save();
  if (!ReplaceSessionProvider(address.c_str())) return 3;

  const int found = SearchCompatibleSession();
  if (found >= 0) {
    const std::string name = StoredPlayerName();
    // A refused join closes the session and stays here without a message, unlike a search that
    // finds nothing.
    if (g_Network->JoinSession(name.c_str(), found) == 0) {
      nextScreenId_ = 5;
      return 1;
    }
    CloseSession();
    return 3;
  }
  CloseSession();
  // Read back from the settings, so the message shows the address as the record holds it; the
  // typed text serves when there are no settings.
  const std::string stored =
      g_GameSettings != nullptr ? std::string(g_GameSettings->record.hostAddress.data()) : typed;
  const std::string text = FormatText(GetText("FETCP_FAILTEXT"), {FormatArg::Str(stored)});
  new CMessageBox(GetText("FETCP_FAIL"), text.c_str(), CMessageBox::kErrorLifetime);
  return 3;
}

int CTcpIpScreen::Draw(int parameter) {
  CFrontEndScreen::Draw(parameter);
  DrawFrontEndShadow(kShadowDoubleBox, addressBox_->X(), addressBox_->Y());
  addressBox_->Draw(0);
  addressEdit_->SetTarget(g_BackBuffer);
  addressEdit_->Draw(0);
  for (const auto& button : buttons_) {
    DrawFrontEndShadow(kShadowBigButton, button->X(), button->Y());
    button->Draw(0);
  }
  return 0;
}
