// The blend tables shared by the brightness operations and run-length drawing, and the
// vertex of the filled triangle. The primitives themselves are members of CSurface.
#pragma once
#include <cstdint>

// P[a][b] = floor(a * b / 32) (product) and S[a][b] = floor(a + (32 - a) * b / 32) (screen),
// for five-bit channel values 0 <= a, b < 32.
struct CBlendTables {
  std::uint8_t product[32][32] = {};
  std::uint8_t screen[32][32] = {};
};
extern CBlendTables g_BlendTables;

// Fills both tables (once at start-up).
void BuildBlendTables();

// A corner of a filled triangle: its position and its place u (0-255) on the colour ramp.
struct CTriangleVertex {
  int x = 0;
  int y = 0;
  int u = 0;
};
