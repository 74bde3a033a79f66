/*
 * Connects the event and drawing systems with the widgets on screen. The constructor enters the
 * desktop in the draw list and hands two callbacks to the receivers: input arrives through
 * DispatchInput, other events through HandleEvent. Both offer an event to one layer after another,
 * in an order that depends on whether a game is running, and mostly stop at the first non-zero
 * answer. Drawing the window layer also renews the window spans, which IsCoveredByWindow reads
 * afterwards.
 */
#include "widgets/desktop.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "core/input.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "core/util.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/palette.h"
#include "widgets/drawable.h"
#include "widgets/edit_box.h"
#include "widgets/framed_window.h"
#include "widgets/image_button.h"
#include "widgets/widget_input.h"
#include "widgets/widget_services.h"
#include "widgets/window_spans.h"

CDesktop* g_Desktop = nullptr;

namespace {

// The cursor files by the desktop's cursor number.
constexpr const char* kCursorFiles[CDesktop::kCursorCount] = {
    "gfx\\interface\\cursor_attack_army.bmp",   "gfx\\interface\\cursor_attack_navy.bmp",
    "gfx\\interface\\cursor_click.bmp",         "gfx\\interface\\cursor_enterport.bmp",
    "gfx\\interface\\cursor_illegal.bmp",       "gfx\\interface\\cursor_load.bmp",
    "gfx\\interface\\cursor_move_army.bmp",     "gfx\\interface\\cursor_move_navy.bmp",
    "gfx\\interface\\cursor_select.bmp",        "gfx\\interface\\cursor_send_colonist.bmp",
    "gfx\\interface\\cursor_send_merchant.bmp", "gfx\\interface\\cursor_unload.bmp",
    "gfx\\interface\\cursor_small.bmp"};
// The order in which they are added to the graphics system.
constexpr int kCursorLoadOrder[CDesktop::kCursorCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 9, 10, 12};

constexpr const char* kBannerFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr int kBannerY = 50;

// Both conditions are needed: while the front end is active, events take the outside-game route
// even if a game is running.
bool GameRunning() { return receivers::IsGameRunning() && !widget_services::FrontEndActive(); }

bool CtrlDown() { return g_Input != nullptr && g_Input->IsCtrlDown(); }

// Deletes every child of a group from the first added to the last, the nodes going first.
void DeleteChildren(CDrawableGroup& group) {
  // The pointers are copied out because the group is emptied before the first delete; a child's
  // destructor that reaches back into the group then finds no half-deleted neighbours.
  std::vector<CElement*> children;
  for (CElement* child : group) children.push_back(child);
  group.RemoveAll();
  for (CElement* child : children) delete child;
}

}  // namespace

CDesktop::CDesktop() : CElement("Desktop") {
  palette_ = GetPalette("topblob.act");
  // The same object is entered three times; Draw tells the layers apart by the parameter of each
  // entry.
  if (g_DrawList != nullptr) {
    g_DrawList->Add(this, kLogPriority, kLogParameter);
    g_DrawList->Add(this, kBarPriority, kBarParameter);
    g_DrawList->Add(this, kWindowPriority, kWindowParameter);
  }
  ResetWindowSpans();
  LoadCursors();
  // Both callbacks capture this, so they must not outlive the desktop; the destructor clears them
  // before anything else.
  receivers::Registered().desktopHandleEvent = [this](CKVEvent* event) {
    return HandleEvent(event);
  };
  receivers::Registered().desktopDispatchInput = [this](CKVEvent* event) {
    return DispatchInput(event);
  };
  // Unlike the two callbacks above, the loader captures nothing and looks up g_Desktop at each
  // call, so it does nothing while no desktop is set.
  SetDesktopCursorLoader([] {
    if (g_Desktop != nullptr) g_Desktop->LoadCursors();
  });
}

CDesktop::~CDesktop() {
  receivers::Registered().desktopHandleEvent = nullptr;
  receivers::Registered().desktopDispatchInput = nullptr;
  if (g_Desktop == this) SetDesktopCursorLoader(nullptr);
  // Events and drawing are cut off before the layers are deleted, so neither can reach a window or
  // button that is already gone.
  if (g_DrawList != nullptr) g_DrawList->RemoveAll(this);
  auxiliary_.reset();
  DeleteChildren(windows_);
  inputHandlers_.RemoveAll();
  DeleteChildren(barButtons_);
}

// ---------------------------------------------------------------------------------------
// Cursors

void CDesktop::LoadCursors() {
  // The table is indexed by cursor number, not by load position: number 11 is added tenth, yet its
  // index lands in cursors_[11].
  for (int number : kCursorLoadOrder) cursors_[number] = CGraphics::AddCursor(kCursorFiles[number]);
}

void CDesktop::SetCursor(int number) { CGraphics::SelectCursor(CursorIndex(number)); }

int CDesktop::CursorIndex(int number) const {
  // An unknown number selects no cursor rather than reading outside the table.
  if (number < 0 || number >= kCursorCount) return 0;
  return cursors_[number];
}

// ---------------------------------------------------------------------------------------
// Layers

void CDesktop::AddWindow(CFramedWindow* window) {
  if (window != nullptr) windows_.Add(window);
}

void CDesktop::RemoveWindow(CFramedWindow* window) { windows_.Remove(window); }

void CDesktop::AddBarButton(CImageButton* button) {
  if (button != nullptr) barButtons_.Add(button);
}

void CDesktop::RemoveBarButton(CImageButton* button) { barButtons_.Remove(button); }

void CDesktop::AddInputHandler(CInputHandler* handler) {
  if (handler != nullptr) inputHandlers_.Append(handler);
}

void CDesktop::RemoveInputHandler(CInputHandler* handler) { inputHandlers_.Remove(handler); }

int CDesktop::GetBarButtonAt(int x, int y) const {
  for (CElement* element : barButtons_) {
    // Only image buttons are ever added.
    auto* button = static_cast<CImageButton*>(element);
    if (button->HitTest(x, y)) return button->Id();
  }
  return -1;
}

bool CDesktop::IsCoveredByWindow(int x, int y) const {
  if (x < 0 || y < 0 || x >= CGraphics::GetScreenWidth() || y >= CGraphics::GetScreenHeight())
    return false;
  // Without a span table, or below its last row, a point counts as uncovered, which also keeps
  // IsFree within the table's rows.
  if (g_WindowSpans == nullptr || y >= g_WindowSpans->RowCount()) return false;
  return !g_WindowSpans->IsFree(x, y);
}

const char* CDesktop::GetUpperRollover(const CPoint& point) const {
  for (auto it = windows_.Last(); it; it.Prev()) {
    auto* window = static_cast<CFramedWindow*>(*it);
    if (window->ContainsPoint(point.x, point.y)) return window->GetUpperRollover(point);
  }
  return "";
}

const char* CDesktop::GetLowerRollover(const CPoint& point) const {
  for (auto it = windows_.Last(); it; it.Prev()) {
    auto* window = static_cast<CFramedWindow*>(*it);
    if (window->ContainsPoint(point.x, point.y)) return window->GetLowerRollover(point);
  }
  return "";
}

// ---------------------------------------------------------------------------------------
// Input

int CDesktop::WalkInputHandlers(CKVEvent* event) {
  // Each handler overwrites the answer of the one before: answers of 1 and then 0 give 0, so a
  // handler that must keep the event has to answer 3. An empty list gives 0.
  int answer = 0;
  CListWalk<CList<CInputHandler*>> walk(inputHandlers_);
  for (auto it = inputHandlers_.First(); it;) {
    auto* node = it.Next();
    if (node->IsRemoved()) continue;
    answer = node->item->HandleInput(event);
    if (answer == 3) return 3;
  }
  return answer;
}

int CDesktop::DispatchOutsideGame(CKVEvent* event) {
  // Other handler answers are dropped here, so after a 1 the front end and the windows still get
  // the event.
  if (WalkInputHandlers(event) == 3) return 3;
  if (const int answer = receivers::FrontEndHandleEvent(event)) return answer;
  return windows_.HandleEvent(event);
}

int CDesktop::ChangeGameSpeed(int key) {
  // The key counts as handled even where the speed cannot be changed, so it goes no further.
  if (widget_services::NetworkGame() || g_GameSettings == nullptr) return 3;
  // A reference, so the steps below change the settings record itself.
  std::int32_t& speed = g_GameSettings->record.gameSpeed;
  if (key == '+') {
    // The speed stays within 0 to kMaxGameSpeed; at either end the key is swallowed without a
    // message.
    if (speed >= kMaxGameSpeed) return 3;
    ++speed;
  } else {
    if (speed <= 0) return 3;
    --speed;
  }
  char textKey[32];
  // The text key is built from the new speed: '+' at speed 3 gives "GAMESPEED4".
  std::snprintf(textKey, sizeof textKey, "GAMESPEED%d", static_cast<int>(speed));
  widget_services::AddLogMessage(GetText(textKey), kSpeedMessageType);
  return 3;
}

// The order of these calls is the priority of the layers: the first non-zero answer ends the walk,
// and the map view gets what nobody else took. While a dialog is open the message log and the mini
// map are passed over, but the console, chat line, bar buttons and input handlers still take part.
// DialogOpen is asked afresh each time, since a call in between may have changed it.
int CDesktop::DispatchInGame(CKVEvent* event) {
  using namespace widget_services;
  if (int answer = PassEventToDialog(event)) return answer;
  if (int answer = PauseButtonHandleEvent(event)) return answer;
  if (int answer = windows_.HandleEvent(event)) return answer;
  if (!DialogOpen()) {
    if (int answer = MessageLogHandleEvent(event)) return answer;
  }
  if (int answer = ConsoleHandleEvent(event)) return answer;
  if (int answer = HandleChatLine(event)) return answer;
  if (int answer = barButtons_.HandleEvent(event)) return answer;
  if (!DialogOpen()) {
    if (int answer = MiniMapHandleEvent(event)) return answer;
  }
  // Here a last answer other than 3 also keeps the event from the map view, unlike outside a game.
  if (int answer = WalkInputHandlers(event)) return answer;
  return MapViewInput(event);
}

int CDesktop::DispatchInput(CKVEvent* event) {
  if (event == nullptr) return 0;
  // A modal dialog takes the event whatever its answer, so not even the speed keys work beneath
  // it.
  if (widget_services::ModalDialogOpen()) return receivers::ModalDialogHandleEvent(event);
  if (!GameRunning()) return DispatchOutsideGame(event);
  // The speed changes on release of the key, before the in-game walk, so an open chat line or
  // dialog does not see that release.
  if (event->GetType() == _CKVEVT_KEYUP_ && CtrlDown()) {
    const int key = widget_input::EventKey(*event);
    if (key == '+' || key == '-') return ChangeGameSpeed(key);
  }
  return DispatchInGame(event);
}

int CDesktop::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  if (!GameRunning()) {
    // The front end's answer is ignored, so the windows get the event as well; DispatchOutsideGame
    // stops at a non-zero answer instead.
    receivers::FrontEndHandleEvent(event);
    return windows_.HandleEvent(event);
  }
  if (int answer = widget_services::PassEventToDialog(event)) return answer;
  if (int answer = widget_services::PauseButtonHandleEvent(event)) return answer;
  if (int answer = windows_.HandleEvent(event)) return answer;
  // The log gets these events even while a dialog is open, unlike input in DispatchInGame.
  if (int answer = widget_services::MessageLogHandleEvent(event)) return answer;
  return barButtons_.HandleEvent(event);
}

int CDesktop::HandleChatLine(CKVEvent* event) {
  CEditBox* panel = widget_services::ChatPanel();
  if (panel == nullptr) return 0;
  const int answer = panel->HandleEvent(event);
  if (answer == 0) return 0;
  // Until the line is entered, the panel just consumes the events it answers and stays open.
  if (!panel->entered) return answer;
  widget_services::RestoreMessageLogShown();
  const std::string text = panel->Text();
  const int ownId = widget_services::OwnPlayerId();
  const int ownIndex = receivers::LocalPlayerIndex();
  for (const widget_services::ChatPlayer& player : widget_services::Players()) {
    const CObjectId country(kIdKindCountry, player.countryId);
    if (player.playerId == ownId) {
      // The own copy is posted whether or not the player is marked as a recipient; the others get
      // theirs at once, and only if marked. Each event carries the sender's index and the
      // receiving player's country.
      PostEvent(new CKVEvent_APPMSG_CHATSTRING(text, ownIndex, country));
    } else if (player.chatRecipient) {
      SendEventNow(new CKVEvent_APPMSG_CHATSTRING(text, ownIndex, country));
    }
  }
  // The panel must be forgotten right after the delete, or the next event would fetch a dangling
  // pointer from ChatPanel.
  delete panel;
  widget_services::ForgetChatPanel();
  return answer;
}

// ---------------------------------------------------------------------------------------
// Drawing

void CDesktop::DrawWindowLayer(int parameter) {
  // The reset comes first so that places left by moved or closed windows count as free again.
  ResetWindowSpans();
  windows_.DrawReverse(parameter);
}

int CDesktop::Draw(int parameter) {
  if (widget_services::FrontEndActive()) {
    // Once a frame, from the window layer's own entry: each drawing darkens the translucent
    // parts again.
    if (parameter != kLogParameter && parameter != kBarParameter) DrawWindowLayer(parameter);
    return 0;
  }
  if (!receivers::IsGameRunning()) return 0;
  if (parameter == kLogParameter) {
    // The banner depends on these conditions and on the font being found; the message log below is
    // drawn in either case.
    if (widget_services::IsMultiplayer() && widget_services::WaitingForPlayers() &&
        g_BackBuffer != nullptr) {
      if (CFont* font = FindFont(kBannerFont)) {
        char banner[256];
        ToFontUpper(GetText("WAITING_FOR_PLAYERS"), banner, sizeof banner);
        font->DrawCentredShadow(banner, CGraphics::GetScreenWidth() / 2, kBannerY, g_BackBuffer,
                                0xFFFF);
      }
    }
    widget_services::DrawMessageLog();
  } else if (parameter == kBarParameter) {
    barButtons_.Draw(parameter);
  } else {
    // A parameter that is neither the log's nor the bar's draws the windows, as kWindowParameter
    // does.
    DrawWindowLayer(parameter);
  }
  return 0;
}
