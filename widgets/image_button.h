// The clickable picture on which every button is built: four frames (plain, mouse over,
// down, disabled), toggled by left clicks or a shortcut key, with the click sound, an
// auto-repeat signal while held and, as a push button, auto-release when the mouse button
// goes up.
#pragma once
#include <cstdint>

#include "media/picture.h"
#include "widgets/drawable.h"

class CImageButton : public CPicture, public CInputHandler {
 public:
  static constexpr int kFrameCount = 4;
  static constexpr int kPlainFrame = 0;
  static constexpr int kOverFrame = 1;
  static constexpr int kDownFrame = 2;
  static constexpr int kDisabledFrame = 3;
  // Raw timer periods: the first repeat after a press, the step that follows, the
  // step a button starts with, and the smallest step.
  static constexpr int kFirstRepeatDelay = 8;
  static constexpr int kPressedStep = 4;
  static constexpr int kInitialStep = 16;
  static constexpr int kMinimumStep = 2;

  // On the picture of the file (shared through the image cache); the shortcut is a game key
  // code as a signed 8-bit value, -1 for none.
  CImageButton(const char* fileName, int id, std::int8_t shortcut);
  // On a private picture of that size for its owner to draw into; id 0, shortcut 0.
  CImageButton(int width, int height, int bits);
  // On the placeholder picture; id 0, shortcut 0.
  CImageButton();
  ~CImageButton() override;

  // Answers 3 for presses, releases and double clicks on the button and for its shortcut,
  // else 0 (see the clicked and repeat flags).
  int HandleEvent(CKVEvent* event) override;
  int HandleInput(CKVEvent* event) override { return HandleEvent(event); }

  // A click or the shortcut left the button up, or down.
  virtual void OnReleased() {}
  virtual void OnPressed() {}
  virtual void ShowPlain() { SetFrame(kPlainFrame); }
  virtual void ShowDown() { SetFrame(kDownFrame); }
  virtual void ShowOver() { SetFrame(kOverFrame); }
  virtual void ShowDisabled() { SetFrame(kDisabledFrame); }

  // Four frames, enabled, up, plain frame, no click, no repeat, deadline 0, step 16,
  // auto-release on (again after the picture was replaced).
  void Reset();

  bool IsDown() const { return state_ == 1; }
  bool IsUp() const { return state_ == 0; }
  // Up and plain, or down and showing the down frame, without OnReleased or OnPressed.
  void SetUp();
  void SetDown();

  bool IsDisabled() const { return disabled_; }
  void SetDisabled(bool disabled) { disabled_ = disabled; }
  int Shortcut() const { return shortcut_; }
  void SetShortcut(int code) { shortcut_ = code; }
  int Id() const { return id_; }
  void SetId(int id) { id_ = id; }
  bool AutoRelease() const { return autoRelease_; }
  void SetAutoRelease(bool on) { autoRelease_ = on; }
  // Set by the handling of an event that clicked the button.
  bool WasClicked() const { return clicked_; }
  // The auto-repeat signal of the last handling.
  bool Repeat() const { return repeat_; }
  int Deadline() const { return deadline_; }
  int Step() const { return step_; }

 private:
  void Init(int id, int shortcut);
  // A mouse event whose position lies on the button.
  bool EventOnButton(const CKVEvent& event);
  void OnTimerTick();

  int state_ = 0;
  bool disabled_ = false;
  int shortcut_ = -1;
  int id_ = 0;
  bool clicked_ = false;
  bool repeat_ = false;
  int deadline_ = 0;
  bool autoRelease_ = true;
  int step_ = kInitialStep;
};
