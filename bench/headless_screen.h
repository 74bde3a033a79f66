// The headless 800 x 600 screen in 565 that the drawing benchmarks run on, made once for the
// whole run.
#pragma once
#include "media/graphics.h"
#include "platform/display.h"

namespace bench_support {

inline void StartHeadlessScreen() {
  static bool started = false;
  if (started) return;
  started = true;
  platform::SetHeadlessScreenFormat(2048, platform::kGreenMask565);
  g_Graphics = CGraphics::CreateGraphicsSystem();
  CGraphics::SetVideoMode(800, 600, 16, false);
}

}  // namespace bench_support
