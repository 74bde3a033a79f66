/*
 * Gives the widgets one null-tolerant way to the clock, mouse, event fields and click sound. A
 * registered mouse source takes precedence over g_Input for both position and button.
 */
#include "widgets/widget_input.h"

#include "core/event_payloads.h"
#include "core/game_clock.h"
#include "core/input.h"
#include "media/sound.h"

namespace widget_input {
namespace {

MouseSource g_mouseSource = nullptr;

}  // namespace

void SetMouseSource(MouseSource source) { g_mouseSource = source; }

int RawPeriods() { return g_GameClock != nullptr ? g_GameClock->RawPeriods() : 0; }

void MousePosition(int& x, int& y) {
  // Written first, so that the pair stands when neither source exists.
  x = y = -1;
  if (g_mouseSource != nullptr) {
    const MouseState state = g_mouseSource();
    x = state.x;
    y = state.y;
  } else if (g_Input != nullptr) {
    g_Input->GetMousePosition(x, y);
  }
}

bool IsLeftButtonDown() {
  if (g_mouseSource != nullptr) return g_mouseSource().leftButtonDown;
  return g_Input != nullptr && g_Input->IsLeftButtonDown();
}

// The four readers use the mouse-move payload's fields for key and wheel events too.
int EventX(const CKVEvent& event) { return ReadField(event, CKVEvent_MOUSEMOVE::kX); }
int EventY(const CKVEvent& event) { return ReadField(event, CKVEvent_MOUSEMOVE::kY); }
int EventKey(const CKVEvent& event) { return ReadField(event, CKVEvent_MOUSEMOVE::kKey); }
int EventParameter(const CKVEvent& event) { return ReadField(event, CKVEvent_MOUSEMOVE::kExtra); }

bool IsTypedCharacter(const CKVEvent& event) {
  // The class decides here, not the event's type number.
  return dynamic_cast<const CKVEvent_TypedKey*>(&event) != nullptr;
}

void PlayClickSound() {
  if (g_Sound != nullptr) g_Sound->PlayEffect(0);
}

}  // namespace widget_input
