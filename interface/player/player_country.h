// The local human player's country: a country like the others that also owns the in-game
// interface: the button area, the fog of war, the game-end handling, the rank messages and
// the auto-save. The country factory makes it for the local player's country when a game
// is prepared; g_PlayerCountry points at it until it is deleted with the other countries.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "interface/player/button_area.h"
#include "media/picture.h"
#include "widgets/drawable.h"
#include "media/point.h"
#include "world/country/country.h"
#include "world/session/object_id_list.h"
#include "world/units/unit_list.h"

class CButtonWindow;
class CChatEntryPanel;
class CChatLog;
class CCombatStrip;
class CDiploPopup;
class CFramedWindow;
class CKVEvent;
class CPicture;
class CPlayerLayer;
class CMapDots;
class CPauseElement;
class CScrollList;
class CSprite;

// Where the tooltip stands and how large it is.
struct TooltipBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The player's selected units: never armies and fleets together.
class CSelectionList : public CUnitList {
 public:
  // Hides the path arrows of its units.
  ~CSelectionList() override;
  // Over the stacks of the provinces where the selected units stand: the first unit whose
  // strength bar holds the point, the first army aboard a fleet whose cargo marker does.
  CUnit* HitTestBars(int x, int y) override;
  CUnit* HitTestCargo(int x, int y) override;
  // 1 fleets, 0 armies.
  std::uint8_t kind = 0;
};

// The console's fog-off switch: every province is shown.
extern bool g_FogOff;
// The console's hidden-sound switch: a spot on the map plays a sound when clicked.
extern bool g_HiddenSound;

class CPlayerCountry : public CCountry, public CInputHandler, public CButtonCommandTarget {
 public:
  static constexpr const char* kAutoSaveFile = "scenarios\\save games\\autosave.kvg";
  // The buttons whose commands the country takes.
  static constexpr int kListenedButtons[] = {25, 2, 3, 28, 32, 33, 34, 35, 36, 37, 0, 1, 31, 30};
  static constexpr int kPauseButton = 37;
  static constexpr int kPauseKey = 19;

  // The button area from config\buttons.txt, the input handler on the desktop, the button
  // listener and the auto-save countdown from the settings.
  CPlayerCountry();
  ~CPlayerCountry() override;

  int HandleEvent(CKVEvent* event) override;
  int HandleInput(CKVEvent* event) override { return HandleEvent(event); }
  void OnButtonCommand(int id) override { OnButton(id); }
  // The commands of the buttons the country takes (zoom, locate, quick save and load,
  // pause; the rest show a notice).
  virtual void OnButton(int id);

  // Top bar, hover texts and tooltip.
  static constexpr const char* kQuickSaveFile = "scenarios\\save games\\snabbsparat.kvg";
  // The lower text shows once the mouse rested this many timer periods.
  static constexpr int kLowerTextRest = 51;
  static constexpr int kTooltipMaxWidth = 220;
  static constexpr int kTooltipMaxHeight = 590;
  // The text key of an estate's attitude.
  static const char* SetAttitudeText(float attitude);
  // The key of the top bar's region under the mouse (y 5 to 27), or null.
  const char* TopBarText(int x, int y) const;
  // Both hover texts from what lies under the mouse.
  void UpdateHoverTexts();
  const std::string& UpperHoverText() const { return upperText_; }
  const std::string& LowerHoverText() const { return lowerText_; }
  // Whether the lower text counts: the mouse has rested long enough.
  static bool LowerTextRested();
  // The tooltip's box for the mouse position and the texts' pixel widths (-1: no text),
  // kept inside the screen.
  static TooltipBox PlaceTooltip(int mouseX, int mouseY, int upperWidth, int lowerWidth,
                                 int contentHeight, bool lowerAdded, int screenWidth,
                                 int screenHeight);
  // The tooltip frame of that size, rounded down to whole tiles plus one.
  void SizeTooltipFrame(int width, int height);
  CFramedWindow* TooltipFrame() const { return tooltipFrame_.get(); }
  // The tooltip as last drawn; width 0 when none was drawn.
  const TooltipBox& LastTooltip() const { return lastTooltip_; }
  // The zoom and game-menu buttons under the minimap, the quick buttons off the screen.
  void PlaceMinimapButtons();
  // Where the combat strips begin: above the message log while it shows or the chat entry
  // panel is open, else at the foot of the screen.
  int CombatStripTop() const;
  // The save notice of this frame: its key, or null.
  const char* SaveNoticeKey() const;
  bool quickLoadNotice = false;
  bool quickSaveNotice = false;
  bool autoSaveNotice = false;

  // Rank messages when the victory points crossed a hundred, then the points are kept.
  void OnMonth();
  // The end date or a surrender: the winner goes out.
  void OnGameEnd();
  // The answers of a question box: the first button of the surrender question gives up.
  void OnQuestionAnswer(CKVEvent* event);
  // At the game's end: the result text and the victory (7) or defeat (8) screen; the
  // windows of the desktop go.
  void ShowGameResult();
  const std::string& ResultText() const { return resultText_; }
  // The victory-point button shows the country's shield (also after the player was moved to
  // another country).
  void RefreshShieldButton();
  // The yearly auto-save (host only, never in a tutorial).
  void AutoSaveStep();
  // Shows own provinces and their neighbours, allies, own constructions, and the provinces
  // around own units; everything with the fog off.
  void RefreshFog();
  void RequestRefresh() override { fogRefresh_ = true; }
  // The unit in training in the province and in the sea province its harbour opens on.
  int GetTrainingStrengthIn(int province) const override;
  // No unit dialog is kept: every event goes on.
  int PassEventToDialog(CKVEvent*) { return 0; }
  // The current info window: a registered window replaces (and deletes) the previous one
  // and is forgotten again when it goes; the country deletes the one left at its end.
  void SetInfoWindow(CButtonWindow* window);
  void ClearInfoWindow(CButtonWindow* window);
  CButtonWindow* InfoWindow() const { return infoWindow_; }
  // F1: the standard game's information dialog, unless the one opened before is still shown.
  void OpenGameInfo();
  std::uint64_t GameInfoSerial() const { return gameInfoSerial_; }

  // Selection and orders.
  // What lies under the screen point: 0 nothing, 1 own unit, 2 another country's unit in a
  // shown province, 5 own province, 6 other land province, 8 sea province; the unit found
  // and the province are kept.
  int HitTest(int x, int y);
  int HitTestProvince(int x, int y);
  virtual void SelectUnit(CUnit* unit);
  void DeselectUnit(CUnit* unit);
  void OnUnitRemoved(CUnit* unit) override { DeselectUnit(unit); }
  bool Owns(const CUnit* unit) const;
  // The drag flag is set and the mouse lies more than 16 pixels (|dx| + |dy|) from its
  // start.
  bool IsDragging() const;
  // A right click orders the selection to the province under it: 3 when handled.
  int IssueMoveOrder(CKVEvent* event);
  // The desktop's cursor for what lies under the mouse; answers the kind set.
  int UpdateCursor();
  // A left button up that no order took: a rectangle or a single click selects, a click
  // on a province opens its windows.
  int OnLeftClick(CKVEvent* event);
  // In an own province: the province window of the first existing building under the
  // mouse (harbour, barrack, fortress, market, town, castle, farm, church); 3 when one
  // opened, else 0.
  int OpenBuildingWindowAt(int province);
  // Mode 0: the drag rectangle; 2: the save notice and the pop-up strips; 3: the selection
  // markers; 4: the pause texts; 5: the top bar, the combat strips and the tooltip.
  int Draw(int mode);
  // The selected-bar picture over a selected unit's strength bar at the world point.
  void DrawSelectedBar(int x, int y, int parameter);
  // The unit keys: Home, Page Up and Down, the ten groups on the digit keys (with Ctrl:
  // stored), merge 'm', split 's' and unload 'u'. 3 when the key was used.
  int OnKey(CKVEvent* event);
  // Group 1 .. 9 at 0 .. 8, group 0 at 9, as the saved game keeps them.
  CObjectIdList& Group(int digit) { return groups_[digit]; }
  int LastRecalledGroup() const { return lastGroup_; }
  CSelectionList& Selection() { return selection_; }
  CUnit* HitObject() const { return hitObject_; }
  int HitProvince() const { return hitProvince_; }
  CPoint dragStart;

  // The diplomacy pop-ups: offered the input and animation events first, their strips
  // drawn in a column from the strip cursor, which each strip advances.
  static constexpr int kStripColumnX = 760;
  static constexpr int kStripColumnY = 12;
  void AddPopup(CDiploPopup* popup);
  void RemovePopup(CDiploPopup* popup);
  CDrawableGroup& Popups() { return popups_; }
  // The strips, from the top of the column.
  void DrawPopupStrips();
  // The pop-up whose strip holds the point; null for none.
  CDiploPopup* PopupStripAt(int x, int y) const;
  CPoint stripCursor{kStripColumnX, kStripColumnY};

  // An offer from another country opens its pop-up, then the country's own handling.
  int OnExecOfferPeace(CKVEvent* event) override;
  int OnExecInviteAlliance(CKVEvent* event) override;
  int OnMarriageProposal(CKVEvent* event) override;

  // The pause state of the game; it gets every event first and is drawn at 2400.
  CPauseElement* Pause() const { return pause_.get(); }

  // The chat of a network game: the entry panel between Shift+F12 and the sending of its
  // line (the desktop deletes it then and the country forgets it), and the log of lines.
  CChatEntryPanel* ChatPanel() const { return chatPanel_; }
  void ForgetChatPanel() { chatPanel_ = nullptr; }
  // Shift+F12: the open panel takes the focus again; else the message log is hidden (its
  // state kept) and the panel made at (8, 560). Only in a network game.
  void OpenChatPanel();
  CChatLog* ChatLog() const { return chatLog_.get(); }

  CButtonArea& Buttons() { return buttons_; }
  // The minimap dots; the desktop keeps them while there is one.
  CMapDots* GetMapDots() const { return dots_; }
  bool FogRefreshPending() const { return fogRefresh_; }
  int AutoSaveCountdown() const { return autoSaveCountdown_; }
  bool ResultAnnounced() const { return resultAnnounced_; }
  bool dragging = false;

 private:
  // Host, supremacy: the first country to reach the target wins.
  void CheckVictoryPoints();
  int OnUnitKey(CKVEvent* event);
  void DrawSaveNotice();
  // Mode 0 with the units layer on: the carried armies and the drag rectangle.
  void DrawCarriedAndDrag();
  void DrawTopBar();
  void DrawCombatStrips();
  void DrawTooltip();
  // Deletes the tooltip's items.
  void ClearTooltipList();
  void QuickSave();
  void QuickLoad();
  void PostPause();
  // Buttons 2 and 3 follow the zoom; 28 is always enabled.
  void UpdateZoomButtons();
  // Game start: every province shown, the fog, the display flags, the view on the capital.
  void OnStarted();

  // The selection sounds of a unit, and its acknowledgement of a move order.
  static void PlaySelectedSound(const CUnit* unit);
  static void PlayMoveSound(const CUnit* unit, bool atWar);
  static void PlayBattleSound(const CUnit* unit);
  // Key 'u': the selected fleets give way to the armies they carry.
  void UnloadSelection();
  void SelectRectangle(int x0, int y0, int x1, int y1, bool add);
  void ClearSelection();

  std::unique_ptr<CPauseElement> pause_;
  CButtonArea buttons_;
  CButtonWindow* infoWindow_ = nullptr;
  CDrawableGroup popups_;
  // The window serial of the information dialog opened on F1; 0 before the first.
  std::uint64_t gameInfoSerial_ = 0;
  CSelectionList selection_;
  std::unique_ptr<CPlayerLayer> layer_;
  CMapDots* dots_ = nullptr;
  std::unique_ptr<CMapDots> ownDots_;
  // Army, navy at sea, fleet in port; they play once after each selection change.
  std::array<std::unique_ptr<CSprite>, 3> markers_;
  std::unique_ptr<CSprite> selectedBar_;
  std::array<CObjectIdList, 10> groups_;
  int lastGroup_ = -1;
  CUnit* hitObject_ = nullptr;
  int hitProvince_ = 0;
  bool fogRefresh_ = false;
  int autoSaveCountdown_ = -1;
  bool resultAnnounced_ = false;
  std::string resultText_;

  // Estate icons, glory, food and treasury; the attitude faces (five frames).
  std::array<std::unique_ptr<CPicture>, 7> barPictures_;
  std::unique_ptr<CPicture> attitudes_;
  std::unique_ptr<CFramedWindow> topBarFrame_;
  std::string upperText_;
  std::string lowerText_;
  std::unique_ptr<CScrollList> tooltipList_;
  std::unique_ptr<CFramedWindow> tooltipFrame_;
  TooltipBox lastTooltip_;
  std::unique_ptr<CCombatStrip> combatStrip_;
  CChatEntryPanel* chatPanel_ = nullptr;
  std::unique_ptr<CChatLog> chatLog_;
  int dateWidth_ = 0;
};

// The top bar's frame, kept in the desktop's window layer by the player's country.
std::unique_ptr<CFramedWindow> MakeTopBarFrame();

// The move-order pictures still playing leave the draw list and are deleted.
void DeleteOrderAnimations();

// g_PlayerCountry as the human player's country; null when there is none or it is not one.
CPlayerCountry* PlayerCountry();

// The country factory and the hooks the lower layers reach the player's country through.
void RegisterPlayerCountry();
void UnregisterPlayerCountry();
