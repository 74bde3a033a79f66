// Inside the platform layer only: the SDL window behind the game window.
#pragma once
#include <SDL.h>

namespace platform::detail {
SDL_Window* MainSdlWindow();
// Starts SDL's video (and events) once; false when SDL cannot.
bool EnsureSdlVideo();
}  // namespace platform::detail
