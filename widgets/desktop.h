// The root screen object (g_Desktop): it stacks the open windows, holds the buttons of the
// in-game button bar and a list of input handlers, draws these layers from three entries of
// the draw list, routes every mouse and key event in a fixed order, keeps the table of mouse
// cursors, changes the game speed on Ctrl '+' and Ctrl '-', sends the chat line of a network
// game and answers whether a screen point lies under a window.
#pragma once
#include <array>
#include <memory>

#include "core/element.h"
#include "core/list.h"
#include "media/picture.h"
#include "media/point.h"

class CFramedWindow;
class CImageButton;
class CInputHandler;
class CKVEvent;
class CPalette;

class CDesktop : public CElement {
 public:
  static constexpr int kCursorCount = 13;
  // Draw-list entries: priority and parameter of the message log, the button bar and the
  // window layer.
  static constexpr int kLogPriority = 2000;
  static constexpr int kLogParameter = 0;
  static constexpr int kBarPriority = 2200;
  static constexpr int kBarParameter = 4;
  static constexpr int kWindowPriority = 2500;
  static constexpr int kWindowParameter = 2;
  static constexpr int kMaxGameSpeed = 7;
  // Message type of the game-speed message in the message log.
  static constexpr int kSpeedMessageType = -1;

  // The three layers, the palette "topblob.act", the three draw-list entries, the spans
  // reset, the cursors loaded; registers itself with the router and the graphics system.
  CDesktop();
  // Leaves the draw list; deletes the auxiliary element, every window (first added first)
  // and every bar button still held.
  ~CDesktop() override;
  CDesktop(const CDesktop&) = delete;
  CDesktop& operator=(const CDesktop&) = delete;

  // Non-input events: the router's system events in a game, the front end's otherwise,
  // and the animation ticks of the draw list.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;
  // Mouse and key events, in the fixed order.
  virtual int DispatchInput(CKVEvent* event);

  // Adds the 13 cursor files to the graphics system and keeps their indices.
  void LoadCursors();
  void SetCursor(int number);
  int CursorIndex(int number) const;

  // The window becomes the front-most.
  void AddWindow(CFramedWindow* window);
  // Takes the window out without deleting it.
  void RemoveWindow(CFramedWindow* window);
  void AddBarButton(CImageButton* button);
  void RemoveBarButton(CImageButton* button);
  void AddInputHandler(CInputHandler* handler);
  void RemoveInputHandler(CInputHandler* handler);

  // The id of the first added bar button whose hit test holds; -1 for none.
  int GetBarButtonAt(int x, int y) const;
  // Whether the point lay under a window in the last drawing of the window layer.
  bool IsCoveredByWindow(int x, int y) const;
  // From the front-most window back, the first containing the point answers (null when it
  // has no text); "" when no window holds the point.
  const char* GetUpperRollover(const CPoint& point) const;
  const char* GetLowerRollover(const CPoint& point) const;
  // The chat line of a network game: offers the event to the chat panel and sends its text
  // once it has been entered.
  int HandleChatLine(CKVEvent* event);

  // The province-marks overlay of the in-game interface; owned.
  void SetAuxiliaryElement(CElement* element) { auxiliary_.reset(element); }
  CElement* AuxiliaryElement() const { return auxiliary_.get(); }
  CDrawableGroup& WindowLayer() { return windows_; }
  CDrawableGroup& BarButtonLayer() { return barButtons_; }
  CList<CInputHandler*>& InputHandlers() { return inputHandlers_; }
  CPalette* Palette() const { return palette_; }

 private:
  // Ctrl '+' or Ctrl '-' in a game; answers 3.
  int ChangeGameSpeed(int key);
  // Outside a game and in a game: the walks of DispatchInput.
  int DispatchOutsideGame(CKVEvent* event);
  int DispatchInGame(CKVEvent* event);
  // The input handlers from the first added; stops at an answer of 3; answers the last
  // answer.
  int WalkInputHandlers(CKVEvent* event);
  void DrawWindowLayer(int parameter);

  CDrawableGroup windows_;
  CDrawableGroup barButtons_;
  CList<CInputHandler*> inputHandlers_;
  std::unique_ptr<CElement> auxiliary_;
  CPalette* palette_ = nullptr;
  std::array<int, kCursorCount> cursors_{};
};

// Made at start-up after the draw list and the window tiles; deleted at shutdown.
extern CDesktop* g_Desktop;
