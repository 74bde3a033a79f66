// The window procedure: window messages become input events.
#include "app/spine.h"
#include "core/game_clock.h"
#include "core/input.h"
#include "core/message_pump.h"
#include "media/cd_player.h"
#include "media/graphics.h"
#include "platform/window.h"

LRESULT WndProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
    case WM_QUIT:
      // A load that pumps messages must not have its objects freed under it.
      if (InNestedPump()) g_ShutdownRequested = true;
      else Shutdown();
      platform::PostQuitMessage(0);
      g_QuitRequested = true;
      return 0;
    case WM_ACTIVATEAPP:
      g_AppActive = static_cast<int>(wParam);
      // With the clock: start counting and reset the video mode, or stop counting.
      if (g_GameClock) {
        if (wParam) {
          g_GameClock->StartCounting();
          CGraphics::ResetVideoMode();
        } else {
          g_GameClock->StopCounting();
        }
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
      // Input waits until the game clock exists.
      if (!g_GameClock) return 0;
      if (g_Input) g_Input->HandleWindowMessage(message, wParam, lParam);
      return 0;
    case WM_MOVING: {
      // The window rectangle becomes the screen rectangle.
      PlatformRect r;
      platform::GetWindowRect(r);
      CGraphics::SetScreenRect(CRect{r.left, r.top, r.right, r.bottom});
      return 0;
    }
    case MM_MCINOTIFY:
      // A track played to its end: the mood picks what comes next.
      if (wParam == MCI_NOTIFY_SUCCESSFUL && g_CdPlayer && g_MusicMood &&
          static_cast<std::uint32_t>(lParam) == g_CdPlayer->GetDeviceId())
        g_MusicMood->Update();
      return 0;
    default: return platform::DefWindowProc(message, wParam, lParam);
  }
}
