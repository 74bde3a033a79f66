/*
 * Runs the local player's country: on top of the CCountry rules it owns the buttons, minimap dots,
 * draw layer, pop-ups, info window and pause state. HandleEvent is the hub: the pause element sees
 * an event first, input then goes to the pop-ups and the rest to CCountry, and what is left drives
 * clicks, orders, fog and auto-saves. The end of a game passes through events too: a game-over
 * event goes to the listener, a winner event stores the result, and ShowGameResult reads it.
 * RegisterPlayerCountry connects other modules through hooks that look up the current player at
 * each call.
 */
#include "interface/player/player_country.h"

#include "interface/messages/message_log.h"
#include "interface/dialogs/end_dialog.h"
#include "interface/dialogs/game_menu.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/error.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "core/input.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "media/graphics.h"
#include "media/palette.h"
#include "interface/map_view/view_state.h"
#include "interface/player/chat.h"
#include "interface/player/map_dots.h"
#include "interface/player/combat_strip.h"
#include "interface/messages/diplomacy_popups.h"
#include "interface/player/pause_element.h"
#include "widgets/button_window.h"
#include "media/picture.h"
#include "widgets/framed_window.h"
#include "widgets/scroll_list.h"
#include "media/sprite.h"
#include "widgets/desktop.h"
#include "widgets/widget_services.h"
#include "world/country/country_notices.h"
#include "world/country/country_services.h"
#include "world/country/relations.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/session/game_listener.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"
#include "world/session/scenario_info.h"
#include "world/units/construction.h"
#include "world/units/unit.h"
#include "world/units/unit_services.h"
#include "world/session/save_services.h"

// Read only when RefreshFog runs, so a change shows on the map at the next refresh and not at
// once.
bool g_FogOff = false;
bool g_HiddenSound = false;

namespace {

// The answers of a question box.
constexpr int kAnswerFirst = 195;
constexpr int kAnswerSecond = 196;
// To the game listener: the game is over, with the leader.
constexpr int kGameOverEvent = 194;
constexpr int kPromotionMessage = 39;
constexpr int kDemotionMessage = 40;
constexpr int kZoomInButton = 2;
constexpr int kZoomOutButton = 3;
constexpr int kVictoryPointButton = 28;
// The drag rectangle over the map.
constexpr int kLayerPriority = 1250;
// The selection markers, under the unit markers.
constexpr int kMarkerPriority = 400;
// The minimap dots, just after the minimap.
constexpr int kDotsPriority = 2152;
// The save notice over the bar buttons; the top bar, the combat strips and the tooltip
// over everything but the mouse.
constexpr int kNoticePriority = 2202;
constexpr int kTopBarPriority = 9000;
// The pause texts, under the timed messages and the windows.
constexpr int kPausePriority = 2400;
constexpr int kMarkerFrames = 13;
constexpr int kSelectedBarFrames = 9;
constexpr int kSelectedBarFrameTime = 15;
// The victory condition under which reaching the target ends the game.
constexpr int kVictorySupremacy = 1;

int AutoSaveSetting() { return g_GameSettings ? g_GameSettings->record.autoSave : 0; }

// The countdown a new country starts with, and the one after each auto-save.
int FirstCountdown(int setting) {
  // AutoSaveStep saves only when the countdown is exactly 0, so the negative value of setting 0,
  // or of one out of range, counts away from 0 and no save comes. With setting 2 the countdown
  // starts at 3: three year events bring it to 0 and the fourth saves.
  static constexpr int kFirst[] = {-1, 1, 3, 5, 10};
  return setting >= 0 && setting <= 4 ? kFirst[setting] : -1;
}
int NextCountdown(int setting) {
  // One less than the first countdown, because the year event that saves also uses up a year: with
  // setting 2 the value 2 takes two events to reach 0 and the third saves, which makes one save
  // every three years.
  static constexpr int kNext[] = {-2, 0, 2, 4, 9};
  return setting >= 0 && setting <= 4 ? kNext[setting] : -1;
}

void PostMessage(int type, int countryId, const char* key) {
  if (auto post = GetCountryNotices().postGameMessage) post(type, countryId, "", GetText(key));
}

void ShowProvince(int id) {
  // The null test lets callers pass a neighbour id that has no province.
  if (CProvince* province = GetProvince(id)) province->SetVisible(true);
}

void ShowWithNeighbours(const CProvince& province) {
  ShowProvince(province.Number());
  for (int slot = 0; slot < province.NeighbourCount(); ++slot) ShowProvince(province.NeighbourAt(slot));
}

// The country of the table (1..65) with the most victory points above -2000; the first of
// equals; -1 when none has any.
int Leader() {
  int leader = -1;
  float best = -2000.0f;
  for (int id = 1; id < kCountrySlotCount; ++id) {
    const CCountry* country = g_Countries[id];
    if (country && country->vp > best) {
      best = country->vp;
      leader = id;
    }
  }
  return leader;
}

}  // namespace

// The player's drawing in the draw list.
class CPlayerLayer : public CElement {
 public:
  // Lets one object stand in the draw list at several priorities; the mode number tells
  // CPlayerCountry::Draw which part to draw. Events other than animation ticks are answered with
  // 0, as the player gets those by another way.
  explicit CPlayerLayer(CPlayerCountry* owner) : owner_(owner) {}
  int Draw(int mode) override { return owner_->Draw(mode); }
  // The draw list's animation ticks reach the markers.
  int HandleEvent(CKVEvent* event) override {
    return event && event->GetType() == _CKVEVT_TICK_ANIMATIONS_ ? owner_->HandleEvent(event) : 0;
  }

 private:
  CPlayerCountry* owner_;
};

// Gives null when there is no player country or it is of another type, so callers test the result
// before use.
CPlayerCountry* PlayerCountry() { return dynamic_cast<CPlayerCountry*>(g_PlayerCountry); }

CPlayerCountry::CPlayerCountry() : pause_(std::make_unique<CPauseElement>(this)) {
  // The buttons must be loaded before the lines below look them up to set targets and the
  // shortcut.
  buttons_.Load();
  if (g_Desktop) g_Desktop->AddInputHandler(this);
  dragging = false;
  for (int id : kListenedButtons) {
    if (InterfaceButton* button = buttons_.GetButton(id)) button->SetCommandTarget(this);
  }
  if (InterfaceButton* pause = buttons_.GetButton(kPauseButton)) pause->SetShortcut(kPauseKey);
  autoSaveCountdown_ = FirstCountdown(AutoSaveSetting());
  dots_ = new CMapDots(this);
  // With a desktop the dots are handed to it and ownDots_ stays empty; without one ownDots_ owns
  // them. dots_ is a plain pointer in both cases.
  if (g_Desktop) {
    g_Desktop->SetAuxiliaryElement(dots_);
  } else {
    ownDots_.reset(dots_);
  }
  if (g_DrawList) g_DrawList->Add(dots_, kDotsPriority, 0);
  layer_ = std::make_unique<CPlayerLayer>(this);
  // The same layer is entered five times, each with its own mode; the destructor takes all of them
  // out with one RemoveAll.
  if (g_DrawList) {
    g_DrawList->Add(layer_.get(), kLayerPriority, 0);
    g_DrawList->Add(layer_.get(), kMarkerPriority, 3);
    g_DrawList->Add(layer_.get(), kNoticePriority, 2);
    g_DrawList->Add(layer_.get(), kTopBarPriority, 5);
    g_DrawList->Add(layer_.get(), kPausePriority, 4);
  }
  static constexpr const char* kBarFiles[] = {
      "gfx\\interface\\status_horse.bmp", "gfx\\interface\\status_bishop.bmp",
      "gfx\\interface\\status_tower.bmp", "gfx\\interface\\status_pawn.bmp",
      "gfx\\interface\\status_glory.bmp", "gfx\\interface\\status_food.bmp",
      "gfx\\interface\\button area\\btn_bar_treasury.bmp"};
  // The position in kBarFiles is the index in barPictures_, so the two must keep the same order
  // and the array must not outgrow the list.
  for (std::size_t i = 0; i < barPictures_.size(); ++i) barPictures_[i] = std::make_unique<CPicture>(kBarFiles[i]);
  attitudes_ = std::make_unique<CPicture>("gfx\\interface\\attitudes.bmp");
  attitudes_->SetFrameCount(5);
  topBarFrame_ = MakeTopBarFrame();
  tooltipList_ = std::make_unique<CScrollList>(200, 560, 1);
  combatStrip_ = std::make_unique<CCombatStrip>();
  const char* kMarkerFiles[] = {"gfx\\interface\\selectanim_army.bmp", "gfx\\interface\\selectanim_navy.bmp",
                                "gfx\\interface\\selectanim_army.bmp"};
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    markers_[i] = std::make_unique<CSprite>(kMarkerFiles[i]);
    markers_[i]->SetFrameCount(kMarkerFrames);
    markers_[i]->SetFrame(0);
    markers_[i]->SetOneShot(true);
  }
  selectedBar_ = std::make_unique<CSprite>("gfx\\interface\\statusbarselect.bmp");
  selectedBar_->SetFrameCount(kSelectedBarFrames);
  selectedBar_->SetTicksPerFrame(kSelectedBarFrameTime);
  if (widget_services::NetworkGame()) chatLog_ = std::make_unique<CChatLog>();
  PlaceMinimapButtons();
}

CPlayerCountry::~CPlayerCountry() {
  // The pop-ups and the info window belong to this game; each leaves its lists as it goes.
  std::vector<CElement*> popups;
  // Deleting a pop-up takes it out of popups_, so the loop that deletes walks a copy.
  for (CElement* popup : popups_) popups.push_back(popup);
  for (CElement* popup : popups) delete popup;
  // The member is cleared before the delete, so a ClearInfoWindow call made while the window goes
  // finds null and does nothing.
  delete std::exchange(infoWindow_, nullptr);
  delete std::exchange(chatPanel_, nullptr);
  // So is an open in-game menu: left behind, it would take every input event of the front
  // end that follows and save or load for a country that is gone.
  CloseGameMenu();
  DeleteOrderAnimations();
  // The draw list holds plain pointers, so the entries must go while the layer and the dots still
  // exist.
  if (g_DrawList) {
    g_DrawList->RemoveAll(layer_.get());
    g_DrawList->RemoveAll(dots_);
  }
  // The dots go with the country.
  if (g_Desktop && g_Desktop->AuxiliaryElement() == dots_) g_Desktop->SetAuxiliaryElement(nullptr);
  // topBarFrame_ is owned by this country: it is only taken off the desktop here and deleted with
  // the members afterwards.
  if (g_Desktop) {
    g_Desktop->RemoveInputHandler(this);
    if (topBarFrame_) g_Desktop->RemoveWindow(topBarFrame_.get());
  }
  buttons_.Destroy();
}

// The order matters: a non-zero answer from the pause element ends the handling, then come the
// chat log and the end-of-game events, then pop-ups or CCountry, and last the player's own
// reactions. An answer of 3 from CCountry stops the event before the cursor, fog, click and
// auto-save steps.
int CPlayerCountry::HandleEvent(CKVEvent* event) {
  if (!event) return 0;
  if (const int answer = pause_ ? pause_->HandleEvent(event) : 0) return answer;
  const int type = event->GetType();
  if (chatLog_) chatLog_->HandleEvent(event);
  if (type == _CKVEVT_TIMER_TICK_LOOP_ && g_MessageLog) g_MessageLog->TrimOnTick();
  switch (type) {
    case _CKVEVT_TIMER_MONTH_:
      OnMonth();
      break;
    case _CKVEVT_GAME_END_:
      OnGameEnd();
      return 3;
    case _CKVEVT_GAME_WINNER_:
      if (g_GameSession) g_GameSession->result = ReadField(*event, CKVEvent_GAME_WINNER::kWinner);
      return 3;
    case kAnswerFirst:
    case kAnswerSecond:
      OnQuestionAnswer(event);
      return 3;
    default:
      break;
  }
  // Runs on every event that gets this far; resultAnnounced_ makes it return at once after the
  // result has been posted.
  CheckVictoryPoints();
  // Input events and animation ticks skip CCountry::HandleEvent and are offered to the pop-ups;
  // type 16 lies in neither range and goes to CCountry.
  const bool input = (type >= 12 && type <= 15) || (type >= 17 && type <= 20) ||
                     type == _CKVEVT_TICK_ANIMATIONS_;
  if (input) {
    if (const int answer = popups_.HandleEvent(event)) {
      // A pop-up that takes the event also ends a drag begun before, so no rectangle is left on
      // the map.
      dragging = false;
      return answer;
    }
  } else if (CCountry::HandleEvent(event) == 3) {
    return 3;
  }

  UpdateZoomButtons();
  // The flag gathers requests: however many changes set it, the fog is rebuilt once at the next
  // event that reaches this point.
  if (fogRefresh_) {
    fogRefresh_ = false;
    RefreshFog();
    RequestMapRedraw();
  }
  int mx = 0, my = 0;
  if (g_Input) g_Input->GetMousePosition(mx, my);
  const bool overWindow = g_Desktop && g_Desktop->IsCoveredByWindow(mx, my);
  if (overWindow && g_Input && g_Input->IsLeftButtonDown()) dragging = false;
  switch (type) {
    case _CKVEVT_MOUSELBDOWN_:
      // A drag starts only over open map and while the unit layer is shown.
      if (!overWindow && (g_MapLayers & kMapLayerUnits)) {
        dragStart = {mx, my};
        dragging = true;
      }
      break;
    case _CKVEVT_KEYUP_:
      if (const int used = OnKey(event)) return used;
      break;
    case _CKVEVT_TIMER_YEAR_:
      AutoSaveStep();
      break;
    case _CKVEVT_TIMER_TICK_LOOP_:
      UpdateCursor();
      UpdateHoverTexts();
      break;
    case _CKVEVT_TICK_ANIMATIONS_:
      for (auto& marker : markers_) marker->HandleEvent(event);
      selectedBar_->HandleEvent(event);
      // Ticks end here, so they are not offered to the move orders below.
      return 0;
    case _CKVEVT_GAME_STARTED_:
      OnStarted();
      break;
    default:
      break;
  }
  // Selected units have the first claim on the event; the left click is handled only if no order
  // used it. dragging is cleared last, so it is still set while both calls run.
  int answer = selection_.IsEmpty() ? 0 : IssueMoveOrder(event);
  if (answer == 0 && type == _CKVEVT_MOUSELBUP_) answer = OnLeftClick(event);
  if (answer == 0 && type == CMapDots::kResetEvent && dots_) dots_->SetMode(CMapDots::kBattles);
  if (type == _CKVEVT_MOUSELBUP_) dragging = false;
  return answer;
}

void CPlayerCountry::CheckVictoryPoints() {
  // Only the server decides, and only once, so the game-over event does not go out again with each
  // later event.
  if (resultAnnounced_ || !game::IsServer() || g_VictoryCondition != kVictorySupremacy) return;
  const int leader = Leader();
  if (leader < 0 || g_Countries[leader]->vp < static_cast<float>(g_VictoryPointTarget)) return;
  auto* over = new CKVEvent_Type194(kGameOverEvent, g_TimerDateReceiverId);
  over->Set(CKVEvent_Type194::kLeader, leader);
  over->Set(CKVEvent_Type194::kFlag, 1);
  PostNetworkEvent(over);
  // Set at once and not when the event arrives, because further events may be handled in between.
  // OnGameEnd reads the same flag.
  resultAnnounced_ = true;
}

void CPlayerCountry::UpdateZoomButtons() {
  // Everything is enabled first and then the button at its limit is switched off: zoom 0 disables
  // zooming in, zoom 1 zooming out, and other values leave both on.
  for (int id : {kVictoryPointButton, kZoomInButton, kZoomOutButton}) buttons_.Enable(id);
  if (g_MapZoom == 0) buttons_.Disable(kZoomInButton);
  if (g_MapZoom == 1) buttons_.Disable(kZoomOutButton);
}

void CPlayerCountry::RefreshShieldButton() {
  InterfaceButton* button = buttons_.GetButton(kVictoryPointButton);
  if (!button) return;
  button->LoadImage(GetShieldButtonFileName(GetCountryId()));
  button->SetPalette(GetPalette("flag palette.bmp"));
  button->SetFrameCount(CImageButton::kFrameCount);
  // The frame is set again after the new picture and its frame count; disabled outranks pressed,
  // and pressed outranks plain.
  button->SetFrame(button->IsDisabled() ? CImageButton::kDisabledFrame
                                        : (button->IsDown() ? CImageButton::kDownFrame : CImageButton::kPlainFrame));
}

void CPlayerCountry::OnStarted() {
  for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) InvalidateProvince(id);
  RefreshShieldButton();
  RequestRefresh();
  ResetProvinceDisplayStates();
  if (const CProvince* capital = GetCapitalProvince()) {
    const CMapPoint centre = capital->GetCenter();
    SetViewCenter(centre.x, centre.y);
  }
  RequestMapRedraw();
}

// Compares this month's points with the last noted ones and posts a rank message when a hundred is
// crossed, seen by the last two digits wrapping round. From 95 to 104 the digits fall from 95 to
// 4, which posts MESS_RANK2; from 104 back to 95 they rise from 4 to 95, which posts MESS_RANK1.
void CPlayerCountry::OnMonth() {
  const int last = static_cast<int>(announcedVp);
  const int now = static_cast<int>(vp);
  if (announcedVp < vp && now % 100 < std::abs(last) % 100 && now >= 0 && now < 600) {
    static constexpr const char* kRanks[] = {"MESS_RANK1", "MESS_RANK2", "MESS_RANK3",
                                             "MESS_RANK4", "MESS_RANK5", "MESS_RANK6"};
    // The test for 0 to 599 keeps the index within 0 to 5. A rise from -5 to 3 compares 3 with 5
    // and posts MESS_RANK1.
    PostMessage(kPromotionMessage, GetCountryId(), kRanks[now / 100]);
  } else if (announcedVp > vp && last >= 0 && std::abs(now) % 100 > last % 100 && now < 500) {
    static constexpr const char* kRanks[] = {"MESS_RANK0", "MESS_RANK1", "MESS_RANK2",
                                             "MESS_RANK3", "MESS_RANK4", "MESS_RANK5"};
    // Below 500 the index is at most 4 + 1 = 5. A fall under zero takes entry 0, so from 3 to -5
    // posts MESS_RANK0.
    PostMessage(kDemotionMessage, GetCountryId(), kRanks[now < 0 ? 0 : now / 100 + 1]);
  }
  // Noted each month, with or without a message, so the next comparison covers one month.
  announcedVp = vp;
}

void CPlayerCountry::AutoSaveStep() {
  // Only the server saves by itself, and not in the tutorial; the countdown stands still in both
  // other cases.
  if (!game::IsServer() || IsTutorial()) return;
  if (autoSaveCountdown_ != 0) {
    --autoSaveCountdown_;
    return;
  }
  if (g_GameSession) {
    g_GameSession->SetFileName(kAutoSaveFile);
    // This only asks for the save by setting the name and the flag; nothing is written here.
    g_GameSession->pendingSave = true;
  }
  // The setting is read again only after a save, so a change made during a countdown takes effect
  // when that countdown has run out.
  autoSaveCountdown_ = NextCountdown(AutoSaveSetting());
}

void CPlayerCountry::OnGameEnd() {
  const bool surrendered = g_GameSession && g_GameSession->surrendered;
  // An end date equal to today counts as reached. A surrender, or an end before that date, goes to
  // the branch below that names no winner.
  if (!surrendered && !GetEndDate().IsAfter(GetCurrentDate())) {
    int winner = -1;
    // A client in a multiplayer game, or a server that has already announced a result, sends -1; a
    // single-player game works out the leader in every case.
    if ((game::IsServer() && !resultAnnounced_) || !game::IsMultiplayer()) winner = Leader();
    auto* over = new CKVEvent_Type194(kGameOverEvent, g_TimerDateReceiverId);
    over->Set(CKVEvent_Type194::kLeader, winner);
    over->Set(CKVEvent_Type194::kFlag, 1);
    PostNetworkEvent(over);
    resultAnnounced_ = true;
    return;
  }
  auto* none = new CKVEvent_GAME_WINNER(_CKVEVT_GAME_WINNER_, g_SystemId);
  none->Set(CKVEvent_GAME_WINNER::kWinner, -1);
  PostEvent(none);
}

void CPlayerCountry::ShowGameResult() {
  constexpr int kVictoryScreen = 7;
  constexpr int kDefeatScreen = 8;
  // A win is decided first, so the surrender text is used only when the stored result is not this
  // country.
  const bool won = g_GameSession && g_GameSession->result == GetCountryId();
  if (!won && g_GameSession && g_GameSession->surrendered) {
    resultText_ = GetText("GAME_SURRENDER");
  } else {
    resultText_ = FormatText(GetText("GAME_NORMAL"),
                             {FormatArg::Int(static_cast<int>(vp)),
                              FormatArg::Str(GetText(won ? "GAME_WON" : "GAME_LOST"))});
  }
  widget_services::ShowFrontEndScreen(won ? kVictoryScreen : kDefeatScreen);
  // Victory tells whether other major countries were in the game.
  int otherMajors = 0;
  for (int id = 1; id < kCountrySlotCount; ++id) {
    if (g_Countries[id] && g_Countries[id] != this && g_Countries[id]->major) otherMajors = 1;
  }
  // The text is cut to 255 characters before it is handed on.
  widget_services::SetGameResult(resultText_.substr(0, 255), GetCountryId(), otherMajors);
  CGraphics::Present();
  CGraphics::Present();
  if (g_Desktop) {
    CDrawableGroup& windows = g_Desktop->WindowLayer();
    std::vector<CElement*> open;
    // The windows are copied out and the layer emptied before any delete, so a window that goes
    // cannot change the group during the walk.
    for (CElement* window : windows) open.push_back(window);
    windows.RemoveAll();
    // The top-bar frame is this country's own and goes with it.
    for (CElement* window : open) {
      if (window != topBarFrame_.get()) delete window;
    }
  }
}

void CPlayerCountry::OnQuestionAnswer(CKVEvent* event) {
  // Only the first answer with the value 0 is a surrender; the other answers are taken without
  // effect.
  if (event->GetType() != kAnswerFirst || ReadField(*event, CKVEvent_Type195::kValue) != 0) return;
  // Must be set before the end event goes out, because OnGameEnd reads it to choose the branch
  // without a winner.
  if (g_GameSession) g_GameSession->surrendered = true;
  auto* end = new CKVEventPlain(_CKVEVT_GAME_END_, g_SystemId);
  if (receivers::IsSessionOpen() && game::IsServer()) {
    DispatchEventNow(end);
  } else {
    DispatchAndDeleteEvent(end);
  }
}

void CPlayerCountry::RefreshFog() {
  if (!g_Provinces) return;
  if (g_FogOff) {
    for (int id = 0; id < kMapFileRecords; ++id) g_Provinces[id].SetVisible(true);
    return;
  }
  // Everything is hidden in a loop of its own first. Hiding inside the loop below would darken
  // again neighbours that an earlier province had already shown.
  for (int id = 0; id < kMapFileRecords; ++id) g_Provinces[id].SetVisible(false);
  const int self = GetCountryId();
  for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) {
    CProvince& province = g_Provinces[id];
    // Own provinces light up their neighbours as well, allied ones only themselves.
    if (province.owner == this) {
      ShowWithNeighbours(province);
    } else if (province.owner && IsAlliedWith(province.owner->GetCountryId())) {
      province.SetVisible(true);
    }
    // Checked for every owner, so a province where this country has a construction shows even if
    // it belongs to another.
    for (const CConstruction* construction : province.constructions) {
      if (construction && construction->countryId == self) province.SetVisible(true);
    }
  }
  for (const CUnit* unit : units) {
    const CProvince* at = unit ? unit->GetLocation() : nullptr;
    // A unit without a location, or in province number 0, shows nothing.
    if (at && at->Id().number != 0) ShowWithNeighbours(*at);
  }
}

void CPlayerCountry::OpenChatPanel() {
  if (!widget_services::NetworkGame()) return;
  // A second call only gives the open panel the focus and does not make another.
  if (chatPanel_ != nullptr) {
    chatPanel_->focused = true;
    return;
  }
  if (g_MessageLog) {
    // The shown state is saved before the log is hidden, since hiding it changes that state.
    g_MessageLog->SaveShown();
    g_MessageLog->visible = false;
  }
  chatPanel_ = new CChatEntryPanel(8, 560);
}

void CPlayerCountry::SetInfoWindow(CButtonWindow* window) {
  // Without this test, setting the current window again would delete the very window being set.
  if (window == infoWindow_) return;
  // The country takes ownership of the window. The new pointer is stored before the old window is
  // deleted, so a ClearInfoWindow call for the old one no longer matches and leaves the new one in
  // place.
  delete std::exchange(infoWindow_, window);
}

void CPlayerCountry::ClearInfoWindow(CButtonWindow* window) {
  // Forgets the window without deleting it; a window that is no longer the current one changes
  // nothing.
  if (window != nullptr && window == infoWindow_) infoWindow_ = nullptr;
}

int CPlayerCountry::GetTrainingStrengthIn(int province) const {
  const CProvince* record = GetProvince(province);
  const int sea = record ? record->harbourValue : 0;
  // harbourValue serves as a province number here, so troops in training there are added to those
  // of the province itself.
  return CCountry::GetTrainingStrengthIn(province) + CCountry::GetTrainingStrengthIn(sea);
}

// The pop-ups

void CPlayerCountry::AddPopup(CDiploPopup* popup) {
  if (popup != nullptr) popups_.Add(popup);
}

void CPlayerCountry::RemovePopup(CDiploPopup* popup) { popups_.Remove(popup); }

void CPlayerCountry::DrawPopupStrips() {
  // Each drawing pass starts again at the top of the column.
  stripCursor = {kStripColumnX, kStripColumnY};
  // The unchecked cast relies on popups_ holding nothing but CDiploPopup objects, the only type
  // AddPopup takes.
  for (CElement* element : popups_) static_cast<CDiploPopup*>(element)->DrawStrip();
}

CDiploPopup* CPlayerCountry::PopupStripAt(int x, int y) const {
  for (CElement* element : popups_) {
    auto* popup = static_cast<CDiploPopup*>(element);
    // Where strips overlap, the first in the group's order wins.
    if (popup->HitStrip(x, y)) return popup;
  }
  return nullptr;
}

namespace {

// The offering country of a proposal to the player: a playable country that exists, named
// in its place with the player in the other; null (logged) otherwise.
CCountry* OfferingCountry(const CKVEvent& event, const CCountry& self, bool selfIsFirst) {
  CCountry* other = DiplomaticPartner(event, self, selfIsFirst);
  if (other != nullptr && other->GetCountryId() <= kLastPlayableCountryId) return other;
  static CRateLimitedLog log;
  log.Log(event.GetType(), "player: offer %d from a country that is not in the game; no pop-up", event.GetType());
  return nullptr;
}

}  // namespace

int CPlayerCountry::OnExecOfferPeace(CKVEvent* event) {
  // The offer names the player first.
  if (CCountry* other = event ? OfferingCountry(*event, *this, true) : nullptr)
    new CPeaceOfferPopup(this, other->GetCountryId());
  // The base handling runs whether or not a pop-up was made, so a refused partner stops only the
  // pop-up.
  return CCountry::OnExecOfferPeace(event);
}

int CPlayerCountry::OnExecInviteAlliance(CKVEvent* event) {
  // Here the player is named second, the other way round from the peace offer; the marriage
  // proposal does the same.
  if (CCountry* other = event ? OfferingCountry(*event, *this, false) : nullptr)
    new CAllianceInvitePopup(this, other->GetCountryId());
  return CCountry::OnExecInviteAlliance(event);
}

int CPlayerCountry::OnMarriageProposal(CKVEvent* event) {
  if (CCountry* other = event ? OfferingCountry(*event, *this, false) : nullptr)
    new CMarriageInvitePopup(this, other->GetCountryId());
  return CCountry::OnMarriageProposal(event);
}

// Registration

namespace {

CCountry* MakePlayerCountry(int) { return new CPlayerCountry; }

}  // namespace

// Installs the factory and the hooks. The lambdas capture nothing and ask PlayerCountry() at each
// call, so they stay valid from one game to the next and give a neutral answer while there is no
// player.
void RegisterPlayerCountry() {
  SetPlayerCountryFactory(&MakePlayerCountry);
  widget_services::Hooks& widgets = widget_services::Registered();
  widgets.passEventToDialog = [](CKVEvent* event) {
    CPlayerCountry* player = PlayerCountry();
    return player ? player->PassEventToDialog(event) : 0;
  };
  widgets.dialogOpen = [] { return false; };
  widgets.chatPanel = []() -> CEditBox* {
    CPlayerCountry* player = PlayerCountry();
    return player ? player->ChatPanel() : nullptr;
  };
  widgets.forgetChatPanel = [] {
    if (CPlayerCountry* player = PlayerCountry()) player->ForgetChatPanel();
  };
  widgets.setInfoWindow = [](CButtonWindow* window) {
    if (CPlayerCountry* player = PlayerCountry()) player->SetInfoWindow(window);
  };
  widgets.clearInfoWindow = [](CButtonWindow* window) {
    if (CPlayerCountry* player = PlayerCountry()) player->ClearInfoWindow(window);
  };
  SaveServices().unitGroup = [](int index) -> CObjectIdList* {
    CPlayerCountry* player = PlayerCountry();
    // Group numbers run from 0 to 9; others give null.
    return player && index >= 0 && index < 10 ? &player->Group(index) : nullptr;
  };
  UnitServicesForUpdate().drawSelectionMarker = [](int x, int y, int parameter) {
    if (CPlayerCountry* player = PlayerCountry()) player->DrawSelectedBar(x, y, parameter);
  };
  // Reads g_PlayerCountry directly, since CCountry is enough for the id; 0 stands for no player.
  widgets.playerCountryId = [] { return g_PlayerCountry ? g_PlayerCountry->GetCountryId() : 0; };
  receivers::Registered().playerPaused = [] {
    CPlayerCountry* player = PlayerCountry();
    // IsPaused also covers a message box's hold, so this is true for both kinds of pause.
    return player && player->Pause() && player->Pause()->IsPaused();
  };
  widgets.pauseButton = [](CKVEvent* event) {
    CPlayerCountry* player = PlayerCountry();
    InterfaceButton* pause = player ? player->Buttons().GetButton(CPlayerCountry::kPauseButton) : nullptr;
    return pause ? pause->HandleEvent(event) : 0;
  };
  CountryNoticesForUpdate().setFogOff = [](bool off) { g_FogOff = off; };
  // The game listener's end of game shows the dialog; closing it names the winner.
  GetGameListenerHooks().showEndDialog = &ShowEndDialog;
}

// Must clear each hook that RegisterPlayerCountry sets; one added there and left out here would
// stay callable afterwards.
void UnregisterPlayerCountry() {
  SetPlayerCountryFactory(nullptr);
  widget_services::Hooks& widgets = widget_services::Registered();
  widgets.passEventToDialog = nullptr;
  widgets.dialogOpen = nullptr;
  widgets.chatPanel = nullptr;
  widgets.forgetChatPanel = nullptr;
  widgets.setInfoWindow = nullptr;
  widgets.clearInfoWindow = nullptr;
  UnitServicesForUpdate().drawSelectionMarker = nullptr;
  SaveServices().unitGroup = nullptr;
  widgets.playerCountryId = nullptr;
  receivers::Registered().playerPaused = nullptr;
  widgets.pauseButton = nullptr;
  CountryNoticesForUpdate().setFogOff = nullptr;
  GetGameListenerHooks().showEndDialog = nullptr;
}
