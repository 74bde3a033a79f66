// The two frame routines.
#include "app/spine.h"
#include "platform/timer.h"

void GameFrame() {
  if (g_InFrame) return;
  g_InFrame = true;
  // 1. Step the game clock.
  // 2. Network start-handshake step.
  // 3. Poll the mouse.
  // 4. Deferred input events.
  // 5. Due events within 3 raw timer periods.
  // 6. Network start-handshake step again.
  // 7. Draw list and console while the game runs.
  // 8. End of game.
  // 9. Waiting screen.
  // 10. Present.
  // 11. Ping and lag.
  // 12. Flush outgoing network events.
  // 13. The tick-loop event to the system id.
  // 14. Pending save or load.
  g_InFrame = false;
}

void FrontEndFrame() {
  // 1. Poll the mouse; deferred input events.
  // 2. The tick-loop event to the system id.
  // 3. Step the game clock; all due events.
  // 4. Front-end screen, draw list, present.
  // 5. Ping and lag on the set-up screens.
  // 6. Flush outgoing network events.
  // Until presenting exists, keep the loop from spinning.
  platform::SleepMs(10);
}
