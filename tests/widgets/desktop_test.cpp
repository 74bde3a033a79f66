/*
 * Checks how the desktop passes events through its layers, draws them and answers questions about
 * points on the screen. The fakes push a name into a shared log when they are offered an event and
 * return a settable answer, so a test compares both the order of the offers and the value that
 * comes back. The fixture builds the global services and the desktop for each test; RecordServices
 * fills the hooks with recorders, and InGame moves the desktop to its in-game path. The chat tests
 * add an edit box and inspect what the scheduler has queued.
 */
#include "widgets/desktop.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/draw_list.h"
#include "core/event_payloads.h"
#include "core/game_settings.h"
#include "core/input.h"
#include "core/text_database.h"
#include "media/picture.h"
#include "tests/widgets/window_test_support.h"
#include "widgets/drawable.h"
#include "widgets/edit_box.h"
#include "widgets/image_button.h"

namespace {

using widgets_test::InputEvent;
using Log = std::vector<std::string>;

// Records each offer under its name and answers what it was told.
class RecordingWindow : public CFramedWindow {
 public:
  // The log is borrowed and must outlive the event calls; the tests pass the fixture's log, which
  // exists until after TearDown.
  RecordingWindow(Log* log, int x, int y, int width, int height)
      : CFramedWindow(nullptr, width, height, 8), log_(log) {
    SetPosition(x, y);
  }
  int HandleEvent(CKVEvent* event) override {
    log_->push_back("window");
    // Closing takes the real CFramedWindow path, because the close test depends on its effect;
    // other events get the settable answer.
    if (event->GetType() == _CKVEVT_CLOSEALLWINDOWS_) return CFramedWindow::HandleEvent(event);
    return answer;
  }
  int answer = 0;

 private:
  Log* log_;
};

class RecordingHandler : public CInputHandler {
 public:
  RecordingHandler(Log* log, std::string name, int answer)
      : log_(log), name_(std::move(name)), answer(answer) {}
  int HandleInput(CKVEvent*) override {
    log_->push_back(name_);
    return answer;
  }

 private:
  Log* log_;
  std::string name_;

 public:
  // Declared after the private members so that the declaration order matches the constructor's
  // initialiser list.
  int answer;
};

class RecordingBarButton : public CImageButton {
 public:
  // Four frames of 20 x 20.
  RecordingBarButton(Log* log, int id, int x, int y) : CImageButton(80, 20, 16), log_(log) {
    SetId(id);
    SetPosition(x, y);
    SetSolid(true);
  }
  // The event is not forwarded to CImageButton, so the result depends on `answer` alone and not on
  // the button's own mouse handling.
  int HandleEvent(CKVEvent*) override {
    log_->push_back("bar");
    return answer;
  }
  int answer = 0;

 private:
  Log* log_;
};

class DesktopTest : public widgets_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A failed load ends SetUp here, before any of the globals below is created.
    ASSERT_TRUE(g_TextDatabase.Load(0));
    g_DrawList = new CDrawList;
    g_Input = new CInput;
    g_GameSettings = new CGameSettings;
    g_Desktop = new CDesktop;
  }
  void TearDown() override {
    // The globals go in the reverse order of their creation, the desktop first, and each pointer
    // is cleared at once so that nothing can reach a deleted object through it.
    delete g_Desktop;
    g_Desktop = nullptr;
    delete g_GameSettings;
    g_GameSettings = nullptr;
    delete g_Input;
    g_Input = nullptr;
    delete g_DrawList;
    g_DrawList = nullptr;
    WindowTest::TearDown();
  }

  // Every service of the layers above records its offers and answers from `answers`.
  void RecordServices() {
    auto& hooks = widget_services::Registered();
    // Builds a hook that looks up its answer when it is called, so a test may change `answers`
    // after installing the hooks. A name without an entry gets 0 from the map's operator[], which
    // lets the walk go on. Only the pointer to the name is captured, so names must be string
    // literals or live as long.
    auto recorder = [this](const char* name) {
      return [this, name](CKVEvent*) {
        log.push_back(name);
        return answers[name];
      };
    };
    hooks.passEventToDialog = recorder("dialog");
    hooks.pauseButton = recorder("pause");
    hooks.messageLogHandleEvent = recorder("log");
    hooks.consoleHandleEvent = recorder("console");
    hooks.miniMapHandleEvent = recorder("minimap");
    hooks.mapViewInput = recorder("map");
    // The null return means that no chat panel is open, so the walk logs this step and continues
    // to the bar buttons.
    hooks.chatPanel = [this]() -> CEditBox* {
      log.push_back("chat");
      return nullptr;
    };
    hooks.dialogOpen = [this] { return dialogOpen; };
    // Text and type are joined into one string, so a single comparison checks both; type -1 gives
    // an entry ending in "/-1".
    hooks.addLogMessage = [this](const char* text, int type) {
      messages.push_back(std::string(text) + "/" + std::to_string(type));
    };
    receivers::Registered().frontEndHandleEvent = recorder("frontend");
    receivers::Registered().modalDialogHandleEvent = recorder("modal");
  }
  // Changes one hook only, so a test can call it midway to switch the same desktop from the
  // outside path to the in-game path.
  void InGame() {
    receivers::Registered().isGameRunning = [] { return true; };
  }
  // The tests use the returned pointer to set the answer and do not delete the window.
  RecordingWindow* AddWindow(int x = 100, int y = 100) {
    auto* window = new RecordingWindow(&log, x, y, 200, 96);
    g_Desktop->AddWindow(window);
    return window;
  }
  int Dispatch(int type, int key = 0) {
    // Clearing first means that the log holds the offers of this one dispatch when the caller
    // compares it.
    log.clear();
    return g_Desktop->DispatchInput(InputEvent(type, 0, 0, key).get());
  }

  Log log;
  std::map<std::string, int> answers;
  std::vector<std::string> messages;
  bool dialogOpen = false;
};

TEST_F(DesktopTest, InGameInputGoesThroughEveryLayerInOrder) {
  RecordServices();
  InGame();
  AddWindow();
  // These handlers are locals, gone before TearDown deletes the desktop, so the desktop's
  // destructor must not touch handlers that are still registered.
  RecordingHandler first(&log, "handler1", 0), second(&log, "handler2", 0);
  g_Desktop->AddInputHandler(&first);
  g_Desktop->AddInputHandler(&second);
  auto* bar = new RecordingBarButton(&log, 5, 0, 0);
  g_Desktop->AddBarButton(bar);
  // The map view is asked last, and its 7 must come back unchanged.
  answers["map"] = 7;
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSEMOVE_), 7);
  EXPECT_EQ(log, (Log{"dialog", "pause", "window", "log", "console", "chat", "bar", "minimap",
                      "handler1", "handler2", "map"}));
  // With the player's dialog open the message log and the minimap are skipped.
  dialogOpen = true;
  Dispatch(_CKVEVT_MOUSEMOVE_);
  EXPECT_EQ(log, (Log{"dialog", "pause", "window", "console", "chat", "bar", "handler1", "handler2",
                      "map"}));
  dialogOpen = false;
  // The first non-zero answer ends the walk.
  for (const char* stage : {"dialog", "pause", "log", "console", "minimap"}) {
    // Without this, the 2 given to "dialog" in the first round would end each later walk at the
    // dialog.
    answers.clear();
    answers[stage] = 2;
    EXPECT_EQ(Dispatch(_CKVEVT_MOUSEMOVE_), 2) << stage;
    // The answering stage being the last log entry proves that no later layer was asked.
    EXPECT_EQ(log.back(), stage);
  }
  answers.clear();
  bar->answer = 3;
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSEMOVE_), 3);
  EXPECT_EQ(log.back(), "bar");
  // Removal hands the button back to the test. Deleting it while the desktop still held it would
  // lead to a second delete in TearDown.
  g_Desktop->RemoveBarButton(bar);
  delete bar;
}

TEST_F(DesktopTest, InputHandlersInAGame) {
  RecordServices();
  InGame();
  RecordingHandler first(&log, "handler1", 1), second(&log, "handler2", 0);
  g_Desktop->AddInputHandler(&first);
  g_Desktop->AddInputHandler(&second);
  answers["map"] = 5;
  // 1 then 0: the walk ends on 0 and the map view decides.
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSELBUP_), 5);
  EXPECT_EQ(log.back(), "map");
  // 1 then 2: the last answer is returned.
  second.answer = 2;
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSELBUP_), 2);
  EXPECT_EQ(log.back(), "handler2");
  // 3 stops at once.
  first.answer = 3;
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSELBUP_), 3);
  EXPECT_EQ(log.back(), "handler1");
  // With the handler that answered 3 gone, the walk reaches handler2, whose answer is still 2.
  g_Desktop->RemoveInputHandler(&first);
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSELBUP_), 2);
  EXPECT_EQ(g_Desktop->InputHandlers().Count(), 1);
}

TEST_F(DesktopTest, OutsideAGameHandlersThenFrontEndThenWindows) {
  RecordServices();
  RecordingWindow* window = AddWindow();
  RecordingHandler handler(&log, "handler", 2);
  g_Desktop->AddInputHandler(&handler);
  // An answer of 2 does not stop the walk.
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSEMOVE_), 0);
  // The 0 is the window's answer, as it was asked last. The handler's 2 is dropped here, whereas
  // in a game a final 2 from the handlers is returned.
  EXPECT_EQ(log, (Log{"handler", "frontend", "window"}));
  answers["frontend"] = 3;
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSEMOVE_), 3);
  EXPECT_EQ(log, (Log{"handler", "frontend"}));
  answers.clear();
  window->answer = 3;
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSEMOVE_), 3);
  // The window would still answer 3 as well, so the log is what shows that the handler stopped the
  // walk.
  handler.answer = 3;
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSEMOVE_), 3);
  EXPECT_EQ(log, (Log{"handler"}));
  // A shown front-end screen counts as outside a game even while a game runs.
  InGame();
  widget_services::Registered().frontEndActive = [] { return true; };
  handler.answer = 0;
  window->answer = 0;
  Dispatch(_CKVEVT_MOUSEMOVE_);
  EXPECT_EQ(log, (Log{"handler", "frontend", "window"}));
}

TEST_F(DesktopTest, OpenInGameMenuTakesAllInput) {
  RecordServices();
  InGame();
  AddWindow();
  widget_services::Registered().modalDialogOpen = [] { return true; };
  // The point lies inside the window, which spans x 100 to 299 and y 100 to 195, yet the window is
  // not offered the click.
  MoveMouse(150, 150);
  EXPECT_EQ(Dispatch(_CKVEVT_MOUSELBDOWN_), 0);
  EXPECT_EQ(log, (Log{"modal"}));
  // The dialog's answer is returned as it is, both the 0 above and this 3; a 0 does not pass the
  // event on to other layers.
  answers["modal"] = 3;
  EXPECT_EQ(Dispatch(_CKVEVT_KEYUP_, '+'), 3);
  EXPECT_EQ(log, (Log{"modal"}));
}

TEST_F(DesktopTest, CtrlPlusAndMinusChangeTheGameSpeed) {
  RecordServices();
  InGame();
  // A reference into the live settings record, so the test sets and reads the same value that the
  // desktop changes.
  std::int32_t& speed = g_GameSettings->record.gameSpeed;
  speed = 6;
  g_Input->OnKeyDown(VK_CONTROL, 0);
  EXPECT_EQ(Dispatch(_CKVEVT_KEYUP_, '+'), 3);
  EXPECT_EQ(speed, 7);
  // The shortcut is handled before any layer is asked, so not even the dialog sees the key.
  EXPECT_TRUE(log.empty());
  // The message key is built from the new speed, so going from 6 to 7 reports GAMESPEED7.
  EXPECT_EQ(messages, Log{std::string(GetText("GAMESPEED7")) + "/-1"});
  // At the ends nothing changes, nothing is said, and the key is still consumed.
  EXPECT_EQ(Dispatch(_CKVEVT_KEYUP_, '+'), 3);
  EXPECT_EQ(speed, 7);
  EXPECT_EQ(messages.size(), 1u);
  speed = 0;
  EXPECT_EQ(Dispatch(_CKVEVT_KEYUP_, '-'), 3);
  EXPECT_EQ(speed, 0);
  EXPECT_EQ(messages.size(), 1u);
  speed = 3;
  EXPECT_EQ(Dispatch(_CKVEVT_KEYUP_, '-'), 3);
  EXPECT_EQ(speed, 2);
  EXPECT_EQ(messages.back(), std::string(GetText("GAMESPEED2")) + "/-1");
  // Refused in a network game.
  widget_services::Registered().networkGame = [] { return true; };
  // The speed of 2 leaves room to go up, so only the network game can be the reason that it stays.
  EXPECT_EQ(Dispatch(_CKVEVT_KEYUP_, '+'), 3);
  EXPECT_EQ(speed, 2);
  EXPECT_TRUE(log.empty());
  widget_services::Registered().networkGame = nullptr;
  // Without Ctrl the key goes the ordinary way.
  g_Input->OnKeyUp(VK_CONTROL, 0);
  Dispatch(_CKVEVT_KEYUP_, '+');
  EXPECT_EQ(speed, 2);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "dialog");
  // Outside a game Ctrl '+' is an ordinary key too.
  receivers::Registered().isGameRunning = nullptr;
  g_Input->OnKeyDown(VK_CONTROL, 0);
  Dispatch(_CKVEVT_KEYUP_, '+');
  EXPECT_EQ(speed, 2);
  // No input handler is registered, so the front end is the first layer asked outside a game.
  EXPECT_EQ(log.front(), "frontend");
}

TEST_F(DesktopTest, CoveredByWindowDescribesTheLastDrawing) {
  auto* window = new CFramedWindow(nullptr, 200, 96, 8);
  window->SetPosition(100, 100);
  g_Desktop->AddWindow(window);
  // Outside a game the window layer is drawn only while a front end is active; without this hook
  // DrawAll would leave the window undrawn.
  widget_services::Registered().frontEndActive = [] { return true; };
  g_DrawList->DrawAll();
  // The window covers x 100 to 299 and y 100 to 195, so (150, 150) is well inside, while y 250
  // further down lies below it.
  EXPECT_TRUE(g_Desktop->IsCoveredByWindow(150, 150));
  EXPECT_TRUE(g_Desktop->IsCoveredByWindow(101, 100));
  // The pixel at a free pair's end counts as free: the window's left column.
  EXPECT_FALSE(g_Desktop->IsCoveredByWindow(100, 150));
  EXPECT_FALSE(g_Desktop->IsCoveredByWindow(50, 150));
  EXPECT_FALSE(g_Desktop->IsCoveredByWindow(150, 250));
  EXPECT_FALSE(g_Desktop->IsCoveredByWindow(300, 150));  // x 300 is the byte at its end
  EXPECT_FALSE(g_Desktop->IsCoveredByWindow(-1, 150));
  EXPECT_FALSE(g_Desktop->IsCoveredByWindow(150, 600));
  // The window moves; the answer still tells where it was drawn.
  window->SetPosition(400, 300);
  EXPECT_TRUE(g_Desktop->IsCoveredByWindow(150, 150));
  // The last row is never covered.
  window->SetPosition(0, 504);
  g_DrawList->DrawAll();
  for (int x = 0; x < 800; x += 7) EXPECT_FALSE(g_Desktop->IsCoveredByWindow(x, 599)) << x;
  EXPECT_TRUE(g_Desktop->IsCoveredByWindow(100, 598));
}

TEST_F(DesktopTest, FrontEndDrawsTheWindowLayerOncePerFrame) {
  const std::uint16_t background = Colour(200, 160, 120);
  auto* window = new CFramedWindow(nullptr, 200, 96, 8);
  window->SetPosition(100, 100);
  // Pixels in the key colour let the background through darkened. Drawing the layer twice in one
  // frame would darken it twice and miss the expected colour.
  window->Image()->Fill(Key());
  g_Desktop->AddWindow(window);
  widget_services::Registered().frontEndActive = [] { return true; };
  g_BackBuffer->Fill(background);
  g_DrawList->DrawAll();
  EXPECT_EQ(Screen(150, 150), Darkened(background));
  // Outside a game, with no front end, nothing is drawn.
  widget_services::Registered().frontEndActive = nullptr;
  // The buffer keeps the pixels of the previous frame, so it is refilled before checking that
  // nothing was drawn.
  g_BackBuffer->Fill(background);
  g_DrawList->DrawAll();
  EXPECT_EQ(Screen(150, 150), background);
}

TEST_F(DesktopTest, InGameLayersDrawFromTheirOwnEntries) {
  InGame();
  int logDraws = 0;
  // The hook refers to a local counter, so the message log must not be drawn after the test body
  // ends.
  widget_services::Registered().drawMessageLog = [&] { ++logDraws; };
  const std::uint16_t background = Colour(200, 160, 120);
  auto* window = new CFramedWindow(nullptr, 200, 96, 8);
  window->SetPosition(100, 100);
  window->Image()->Fill(Key());
  g_Desktop->AddWindow(window);
  auto* button = new CImageButton(80, 20, 16);
  button->Image()->Fill(Colour(0, 0, 255));
  button->SetPosition(400, 400);
  g_Desktop->AddBarButton(button);
  g_BackBuffer->Fill(background);
  g_DrawList->DrawAll();
  EXPECT_EQ(logDraws, 1);
  EXPECT_EQ(Screen(150, 150), Darkened(background));
  // The point (405, 405) falls in the button's first 20 x 20 frame, which starts at (400, 400).
  EXPECT_EQ(Screen(405, 405), Colour(0, 0, 255));
  // Drawing the bar entry on its own must leave the count at 1, because the message log is drawn
  // from a different entry.
  g_Desktop->Draw(CDesktop::kBarParameter);
  EXPECT_EQ(logDraws, 1);
}

TEST_F(DesktopTest, WaitingBannerInAMultiplayerGame) {
  InGame();
  auto& hooks = widget_services::Registered();
  hooks.isMultiplayer = [] { return true; };
  hooks.waitingForPlayers = [] { return true; };
  const std::uint16_t background = Colour(0, 0, 0);
  g_BackBuffer->Fill(background);
  g_Desktop->Draw(CDesktop::kLogParameter);
  // One white pixel within rows 50 to 65 and columns 300 to 499 is enough, so the test does not
  // depend on the exact shape of the letters. The search stops at the first hit.
  bool white = false;
  for (int y = 50; y < 66 && !white; ++y)
    for (int x = 300; x < 500 && !white; ++x) white = Screen(x, y) == 0xFFFF;
  EXPECT_TRUE(white);
  // An empty hook counts as nobody being waited for.
  hooks.waitingForPlayers = nullptr;
  g_BackBuffer->Fill(background);
  g_Desktop->Draw(CDesktop::kLogParameter);
  // Row 58 runs through the middle of the band searched above; ASSERT stops at the first wrong
  // pixel instead of reporting up to 200.
  for (int x = 300; x < 500; ++x) ASSERT_EQ(Screen(x, 58), background);
}

TEST_F(DesktopTest, BarButtonAtAPointIsTheFirstAdded) {
  // The desktop deletes the buttons in TearDown, after this log is gone. That works because they
  // write to it only in HandleEvent.
  Log unused;
  auto* lower = new RecordingBarButton(&unused, 4, 100, 100);
  auto* upper = new RecordingBarButton(&unused, 9, 110, 110);
  g_Desktop->AddBarButton(lower);
  g_Desktop->AddBarButton(upper);
  // The buttons cover 100 to 119 and 110 to 129 on both axes. Point 115 lies in both, so the first
  // added wins with id 4; point 125 lies only in the second.
  EXPECT_EQ(g_Desktop->GetBarButtonAt(115, 115), 4);
  EXPECT_EQ(g_Desktop->GetBarButtonAt(125, 125), 9);
  EXPECT_EQ(g_Desktop->GetBarButtonAt(300, 300), -1);
  // The desktop deletes the buttons it still holds.
}

TEST_F(DesktopTest, RolloversComeFromTheFrontMostWindowAtThePoint) {
  class Named : public CFramedWindow {
   public:
    Named(const char* text, int x) : CFramedWindow(nullptr, 100, 96, 8), text_(text) {
      SetPosition(x, 100);
    }
    // Only the upper rollover is overridden, so the lower one keeps the base class's null answer.
    const char* GetUpperRollover(const CPoint&) override { return text_; }

   private:
    const char* text_;
  };
  g_Desktop->AddWindow(new Named("back", 100));
  g_Desktop->AddWindow(new Named("front", 150));
  g_Desktop->AddWindow(new CFramedWindow(nullptr, 96, 96, 8));  // at the cascade, (200, 100)
  // The windows span x 100 to 199, 150 to 249 and 200 to 295, later ones in front. At 120 only
  // "back" is hit, and at 170 "front" lies over it.
  EXPECT_STREQ(g_Desktop->GetUpperRollover({120, 120}), "back");
  EXPECT_STREQ(g_Desktop->GetUpperRollover({170, 120}), "front");
  // At 220 the plain window covers "front". Its null answer is final; the search does not go on to
  // the window behind.
  EXPECT_EQ(g_Desktop->GetUpperRollover({220, 120}), nullptr);
  // No window lies at this point, and the answer is then a string rather than the null of a window
  // without a rollover.
  EXPECT_STREQ(g_Desktop->GetUpperRollover({600, 500}), "");
  EXPECT_STREQ(g_Desktop->GetLowerRollover({600, 500}), "");
  EXPECT_EQ(g_Desktop->GetLowerRollover({170, 120}), nullptr);
}

TEST_F(DesktopTest, CloseAllWindowsDeletesTheFrontMostOnly) {
  AddWindow(100, 100);
  RecordingWindow* front = AddWindow(300, 300);
  front->answer = 0;
  CKVEventPlain close(_CKVEVT_CLOSEALLWINDOWS_, g_SystemId);
  log.clear();
  // The window added last is the front one. It must not be used through `front` after this call.
  EXPECT_EQ(g_Desktop->HandleEvent(&close), 3);
  EXPECT_EQ(log, Log{"window"});
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 1);
}

TEST_F(DesktopTest, NonInputEventsInAndOutsideAGame) {
  RecordServices();
  AddWindow();
  log.clear();
  // Outside a game the front end's 3 neither stops a non-input event nor becomes the result: the
  // window is still asked and 0 comes back.
  answers["frontend"] = 3;  // ignored
  CKVEventPlain tick(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId);
  EXPECT_EQ(g_Desktop->HandleEvent(&tick), 0);
  EXPECT_EQ(log, (Log{"frontend", "window"}));
  InGame();
  log.clear();
  auto* bar = new RecordingBarButton(&log, 1, 0, 0);
  g_Desktop->AddBarButton(bar);
  EXPECT_EQ(g_Desktop->HandleEvent(&tick), 0);
  // A tick takes a shorter walk than input does: console, chat panel, minimap, input handlers and
  // map view are not asked.
  EXPECT_EQ(log, (Log{"dialog", "pause", "window", "log", "bar"}));
  // A 3 from the message log ends the walk, so the bar button is missing from the log this time.
  answers["log"] = 3;
  log.clear();
  EXPECT_EQ(g_Desktop->HandleEvent(&tick), 3);
  EXPECT_EQ(log, (Log{"dialog", "pause", "window", "log"}));
}

TEST_F(DesktopTest, CursorsAreLoadedInTheirOrder) {
  // Numbers 0 to 8 first, then 11, 9, 10 and 12; the first cursor added answers 1.
  const int expected[CDesktop::kCursorCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 10, 13};
  // Number 11 is loaded tenth and gets index 10, which pushes numbers 9 and 10 up to 11 and 12;
  // number 12 stays last with 13.
  for (int n = 0; n < CDesktop::kCursorCount; ++n)
    EXPECT_EQ(g_Desktop->CursorIndex(n), expected[n]);
  g_Desktop->SetCursor(11);
  EXPECT_EQ(g_Cursors.selected, 10);
  // Number 13 has no cursor. The 0 cannot be confused with a real index, because those start at 1.
  EXPECT_EQ(g_Desktop->CursorIndex(13), 0);
  // A mode reset loads them again.
  CGraphics::ResetVideoMode();
  // The same index as before the reset shows that the reload numbers the cursors from 1 again
  // instead of continuing after the old ones.
  EXPECT_EQ(g_Desktop->CursorIndex(12), 13);
  EXPECT_EQ(g_Cursors.count, 15);
}

// Puts an open chat panel holding "hello" into a running game with an open session, and counts the
// calls that close the panel.
class ChatLineTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    InGame();
    auto& hooks = widget_services::Registered();
    panel_ = new CEditBox(8, 560, 300, 100, Font(), g_BackBuffer, "hello");
    // The hook reads panel_ on each call, so it returns null as soon as the panel has been
    // forgotten.
    hooks.chatPanel = [this] { return panel_; };
    hooks.forgetChatPanel = [this] {
      // From here on the fixture no longer owns the panel, and the delete in TearDown does
      // nothing.
      panel_ = nullptr;
      ++forgotten_;
    };
    hooks.restoreMessageLogShown = [this] { ++restored_; };
    // The player id (10) and the local index (1) differ on purpose in value, so using one in place
    // of the other makes the tests fail.
    hooks.ownPlayerId = [] { return 10; };
    receivers::Registered().localPlayerIndex = [] { return 1; };
    receivers::Registered().isSessionOpen = [] { return true; };
  }
  void TearDown() override {
    // Covers the tests in which the panel was never forgotten, and runs while the graphics and the
    // desktop still exist.
    delete panel_;
    DesktopTest::TearDown();
  }
  // Enter on the panel.
  int Enter() {
    auto key = std::make_unique<CKVEvent_TypedKey>(_CKVEVT_KEYUP_, g_SystemId);
    // Key code 13 is the carriage return, and the line is entered when the key comes up.
    key->Set(CKVEvent_MOUSEMOVE::kKey, 13);
    return g_Desktop->DispatchInput(key.get());
  }
  CEditBox* panel_ = nullptr;
  int forgotten_ = 0;
  int restored_ = 0;
};

TEST_F(ChatLineTest, EnteredLineGoesToTheLocalPlayerAndTheChosenRecipients) {
  widget_services::Registered().players = [] {
    // The own entry, id 10, is not first, so it has to be found by its id. Its second value, 5, is
    // the country expected as the receiver below; only player 12 is marked as a recipient.
    return std::vector<widget_services::ChatPlayer>{
        {11, 6, false, {}, 0, false}, {10, 5, false, {}, 0, false}, {12, 7, true, {}, 0, false}};
  };
  EXPECT_EQ(Enter(), 3);
  EXPECT_EQ(panel_, nullptr);
  EXPECT_EQ(forgotten_, 1);
  EXPECT_EQ(restored_, 1);
  // The local copy waits in the immediate queue; one wire copy for player 12.
  std::vector<CObjectId> local;
  g_Scheduler.ForEach([&](CKVEvent* event) {
    EXPECT_EQ(event->GetType(), APPMSG_CHATSTRING);
    EXPECT_EQ(CKVEvent_APPMSG_CHATSTRING::Text(*event), "hello");
    EXPECT_EQ(ReadField(*event, CKVEvent_APPMSG_CHATSTRING::kPlayer), 1);
    local.push_back(event->GetReceiver());
  });
  // Comparing the whole vector also proves that exactly one local event was queued, with none for
  // players 11 or 12.
  EXPECT_EQ(local, std::vector<CObjectId>{CObjectId(kIdKindCountry, 5)});
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 1);
}

TEST_F(ChatLineTest, WithoutRecipientsOnlyTheLocalPlayerGetsIt) {
  widget_services::Registered().players = [] {
    return std::vector<widget_services::ChatPlayer>{{10, 5, false, {}, 0, false},
                                                    {11, 6, false, {}, 0, false}};
  };
  // Keys that do not enter the line only edit it.
  auto typed = std::make_unique<CKVEvent_TypedKey>(_CKVEVT_KEYUP_, g_SystemId);
  typed->Set(CKVEvent_MOUSEMOVE::kKey, '!');
  // The typed key is consumed by the panel, which stays open, and nothing is queued yet.
  EXPECT_EQ(g_Desktop->DispatchInput(typed.get()), 3);
  ASSERT_NE(panel_, nullptr);
  EXPECT_TRUE(QueuedTypes().empty());
  EXPECT_EQ(Enter(), 3);
  EXPECT_EQ(QueuedTypes(), std::vector<int>{APPMSG_CHATSTRING});
  // Neither player is marked as a recipient, so the open session alone does not cause a wire copy.
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 0);
}

}  // namespace
