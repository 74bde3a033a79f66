// gfx\town.bmp: the 800 x 600 24-bit splash shown behind the start-up loading bar and the
// waiting screen: a harbour town on a northern coast at dusk.
#include <algorithm>
#include <cmath>

#include "content/media/output.h"

namespace gen {
namespace {

using content::Rgb;
constexpr int W = 800, H = 600;
// Row where the sky stops. Sky fills rows 0 to 337 and Sea starts four rows lower, so Mountains
// must cover the strip between; it paints down to row 343 and Sea then overpaints its last two
// rows.
constexpr int kHorizon = 338;

void Sky(ImageRgb& img) {
  for (int y = 0; y < kHorizon; ++y) {
    double t = static_cast<double>(y) / kHorizon;
    Rgb top = {18, 26, 58}, mid = {92, 84, 128}, low = {236, 150, 86};
    // Two blends joined at t = 0.6: t = 0.3 is halfway from top to mid, t = 0.8 halfway from mid
    // to low. The divisors 0.6 and 0.4 stretch each part to the full 0 to 1.
    Rgb c = t < 0.6 ? Mix(top, mid, t / 0.6) : Mix(mid, low, (t - 0.6) / 0.4);
    for (int x = 0; x < W; ++x) {
      // Dividing x by four times as much as y draws the noise out into flat, horizontal streaks.
      double cloud = Fractal(x / 160.0, y / 40.0, 5, 11u);
      // Noise at or below 0.52 leaves clear sky. Above it, cover thickens towards the horizon: a
      // cloud value of 0.72 at t = 0.5 gives 0.2 * 2.2 * 0.8 = 0.352.
      double band = std::max(0.0, cloud - 0.52) * 2.2 * (0.3 + t);
      Rgb lit = Mix(Rgb{60, 50, 80}, Rgb{250, 180, 120}, t);
      Rgb p = Mix(c, lit, std::min(0.8, band));
      // Glow around the low sun.
      double dx = x - 560, dy = y - 318;
      // The factor 3 on dy flattens the glow: it falls to 1/e about 95 pixels to the side but only
      // 55 above or below.
      double glow = std::exp(-(dx * dx + dy * dy * 3) / 9000.0);
      p = Mix(p, Rgb{255, 226, 160}, glow * 0.8);
      img.Set(x, y, p);
    }
  }
  // Drawn after the pixel loop, which would otherwise overwrite it. Mountains and Sea later cover
  // whatever part falls behind them.
  FillEllipseRgb(img, 560, 322, 22, 20, Solid({255, 236, 190}));
}

// Samples one fixed row of the noise, so each x gets a single crest height. Rows count downwards,
// hence the subtraction; a larger scale gives broader peaks.
double Ridge(double x, double base, double height, std::uint32_t seed, double scale) {
  return base - height * Fractal(x / scale, 0.5, 4, seed);
}

void Mountains(ImageRgb& img) {
  struct Layer {
    double base, height, scale;
    std::uint32_t seed;
    Rgb colour;
  };
  // Ordered far to near, because each layer overpaints the one before. Nearer layers are lower,
  // darker and more finely broken.
  const Layer layers[3] = {{kHorizon, 110, 180, 21u, {92, 92, 134}},
                           {kHorizon + 2, 80, 120, 22u, {66, 70, 104}},
                           {kHorizon + 4, 40, 70, 23u, {44, 50, 70}}};
  for (const Layer& l : layers) {
    for (int x = 0; x < W; ++x) {
      // Lower hills around the sun.
      double dip = 0.6 * std::exp(-std::pow((x - 565) / 120.0, 2));
      // At x = 565 dip is 0.6, so the farthest layer's height drops from 110 to 44; 120 pixels
      // away it is still cut to about 86.
      double top = Ridge(x, l.base, l.height * (1.0 - dip), l.seed, l.scale);
      for (int y = static_cast<int>(top); y < kHorizon + 6; ++y) {
        // The seed doubles as the mark of the farthest layer, so changing 21u in the table alone
        // would remove the snow. Only the top 8 rows are whitened, and only where the crest rises
        // above row 268.
        double snow = l.seed == 21u && y < top + 8 && top < kHorizon - 70 ? 0.5 : 0;
        img.Set(x, y, Mix(l.colour, Rgb{230, 220, 230}, snow));
      }
    }
  }
}

void Sea(ImageRgb& img) {
  for (int y = kHorizon + 4; y < H; ++y) {
    double t = static_cast<double>(y - kHorizon) / (H - kHorizon);
    // The exponent below 1 darkens the water quickly near the horizon: t = 0.25 already gives a
    // blend of about 0.44.
    Rgb c = Mix(Rgb{118, 104, 130}, Rgb{14, 30, 52}, std::pow(t, 0.6));
    for (int x = 0; x < W; ++x) {
      // Perspective: the noise scale grows from about 30 by 3 pixels at the horizon to 110 by 13
      // at the bottom edge.
      double wave = Fractal(x / (30.0 + 80 * t), y / (3.0 + 10 * t), 3, 31u);
      Rgb p = Scale(c, 0.85 + 0.3 * wave);
      // The sun's path on the water.
      double dx = (x - 560) / (40.0 + 120 * t);
      // The streak widens as t grows and fades out towards the viewer. Wave values above 0.55
      // catch the full light, the rest a quarter, which breaks the path into glints.
      double path = std::exp(-dx * dx) * (wave > 0.55 ? 1.0 : 0.25) * (1 - t);
      p = Mix(p, Rgb{255, 210, 150}, std::min(0.85, path));
      img.Set(x, y, p);
    }
  }
}

// x and base give the lower left corner of the front wall. The side wall and roof slope reach a
// further 0.35 * w to the right, rising by half that distance, so a house takes more room than w.
void House(ImageRgb& img, double x, double base, double w, double h, double roof, Rgb wall,
           Rgb roofC, bool lit) {
  double side = w * 0.35;
  FillPolygonRgb(img,
                 {{x + w, base},
                  {x + w + side, base - side * 0.5},
                  {x + w + side, base - h - side * 0.5},
                  {x + w, base - h}},
                 Solid(Scale(wall, 0.7)));
  FillRectRgb(img, x, base - h, x + w, base, Solid(wall));
  FillPolygonRgb(img, {{x - 2, base - h}, {x + w / 2, base - h - roof}, {x + w + 2, base - h}},
                 Solid(Scale(roofC, 1.1)));
  FillPolygonRgb(img,
                 {{x + w / 2, base - h - roof},
                  {x + w / 2 + side, base - h - roof - side * 0.5},
                  {x + w + side + 2, base - h - side * 0.5},
                  {x + w + 2, base - h}},
                 Solid(roofC));
  Rgb win = lit ? Rgb{255, 206, 110} : Rgb{50, 40, 40};
  // Windows are 4 wide at a pitch of 9 and stop short of the right corner: x = 30 and w = 46 give
  // four, at 34, 43, 52 and 61.
  for (double wx = x + 4; wx + 4 < x + w - 2; wx += 9)
    FillRectRgb(img, wx, base - h * 0.65, wx + 4, base - h * 0.65 + 5, Solid(win));
  FillRectRgb(img, x + w / 2 - 3, base - 10, x + w / 2 + 3, base, Solid({60, 40, 26}));
}

void Town(ImageRgb& img) {
  // The headland.
  std::vector<Vec2> land = {{0, H},     {0, 360},   {60, 352},  {140, 330}, {230, 318},
                            {300, 330}, {360, 358}, {420, 392}, {460, 430}, {470, H}};
  // The grass darkens downhill: the noise weight is 1 at row 320 and 0.3 at row 600.
  FillPolygonRgb(img, land, [](double x, double y) {
    double n = Fractal(x / 30.0, y / 30.0, 4, 41u);
    return Mix(Rgb{34, 44, 30}, Rgb{70, 84, 50}, n * (1 - (y - 320) / 400.0));
  });
  // Castle on the hill.
  FillRectRgb(img, 176, 262, 290, 322, Solid({120, 112, 110}));
  FillRectRgb(img, 160, 232, 192, 322, Solid({134, 126, 122}));
  FillRectRgb(img, 270, 240, 300, 322, Solid({128, 120, 116}));
  FillPolygonRgb(img, {{156, 232}, {176, 196}, {196, 232}}, Solid({120, 50, 36}));
  FillPolygonRgb(img, {{266, 240}, {285, 206}, {304, 240}}, Solid({120, 50, 36}));
  // Battlements, 6 wide with gaps of 4, reaching one row into the wall so that no seam shows.
  for (double x = 178; x < 290; x += 10)
    FillRectRgb(img, x, 256, x + 6, 263, Solid({120, 112, 110}));
  FillRectRgb(img, 214, 226, 244, 322, Solid({140, 132, 126}));
  for (double x = 214; x < 244; x += 8)
    FillRectRgb(img, x, 220, x + 5, 227, Solid({140, 132, 126}));
  FillRectRgb(img, 226, 290, 234, 304, Solid({255, 200, 110}));
  FillRectRgb(img, 172, 250, 178, 258, Solid({255, 200, 110}));
  // Church with its tower.
  FillRectRgb(img, 324, 318, 390, 372, Solid({214, 204, 186}));
  FillPolygonRgb(img, {{320, 318}, {357, 292}, {394, 318}}, Solid({140, 56, 38}));
  FillRectRgb(img, 300, 276, 326, 372, Solid({226, 216, 196}));
  FillPolygonRgb(img, {{296, 276}, {313, 214}, {330, 276}}, Solid({60, 70, 90}));
  FillCapsuleRgb(img, {313, 214}, {313, 202}, 1.2, Solid({220, 180, 80}));
  FillCapsuleRgb(img, {308, 207}, {318, 207}, 1.0, Solid({220, 180, 80}));
  FillEllipseRgb(img, 313, 300, 5, 7, Solid({255, 200, 110}));
  // Houses down to the shore.
  struct Hs {
    double x, base, w, h, roof;
    Rgb wall, roof_c;
  };
  // Order matters: the second seven stand lower and overpaint the first seven, and within the
  // first row each house covers part of its left neighbour's side wall.
  const Hs houses[] = {
      {30, 392, 46, 34, 22, {170, 120, 80}, {110, 46, 34}},
      {84, 382, 40, 30, 20, {206, 196, 176}, {80, 60, 46}},
      {130, 392, 52, 36, 24, {150, 90, 56}, {120, 52, 36}},
      {190, 400, 44, 32, 20, {214, 204, 186}, {110, 46, 34}},
      {240, 404, 48, 34, 24, {160, 104, 66}, {70, 56, 44}},
      {296, 414, 42, 30, 20, {206, 190, 160}, {126, 56, 38}},
      {346, 420, 50, 34, 22, {150, 96, 60}, {110, 46, 34}},
      {10, 440, 56, 40, 26, {196, 182, 160}, {90, 40, 30}},
      {76, 452, 48, 36, 24, {160, 100, 62}, {120, 52, 36}},
      {136, 462, 54, 40, 26, {210, 200, 180}, {80, 60, 46}},
      {200, 466, 46, 34, 22, {140, 86, 52}, {110, 46, 34}},
      {256, 472, 52, 38, 24, {200, 186, 160}, {126, 56, 38}},
      {318, 476, 44, 32, 22, {160, 104, 66}, {70, 56, 44}},
      {370, 480, 50, 36, 24, {206, 196, 176}, {110, 46, 34}},
  };
  int k = 0;
  // Every third house, starting with the second, has dark windows: 5 of the 14.
  for (const Hs& h : houses)
    House(img, h.x, h.base, h.w, h.h, h.roof, h.wall, h.roof_c, (k++ % 3) != 1);
  // The quay and a pier.
  FillRectRgb(img, 0, 486, 470, 500, Solid({92, 86, 80}));
  FillRectRgb(img, 430, 486, 600, 494, Solid({96, 66, 40}));
  for (double x = 440; x < 600; x += 18) FillRectRgb(img, x, 494, x + 3, 512, Solid({70, 48, 30}));
}

// x is the middle of the ship and y the bottom of the hull; s scales all offsets from that point.
void Longship(ImageRgb& img, double x, double y, double s, bool flip, Rgb a, Rgb b) {
  // Mirrors horizontal offsets only. With flip, x = 640 and s = 1, X(66) is 574, so the high prow
  // points left. Left and right swap too, which is why the reflection sorts its two ends.
  auto X = [&](double dx) { return flip ? x - dx * s : x + dx * s; };
  std::vector<Vec2> hull = {{X(-60), y - 12 * s}, {X(-50), y},         {X(50), y},
                            {X(62), y - 14 * s},  {X(66), y - 30 * s}, {X(58), y - 26 * s},
                            {X(54), y - 10 * s},  {X(-52), y - 8 * s}, {X(-60), y - 24 * s},
                            {X(-66), y - 22 * s}};
  FillPolygonRgb(img, hull, Solid({58, 36, 20}));
  FillCapsuleRgb(img, {X(0), y - 8 * s}, {X(0), y - 100 * s}, 1.6 * s, Solid({46, 30, 18}));
  // Eight sail stripes of 9 units span -36 to 36, with the foot shifted one unit towards the prow.
  // Even stripes take b, odd ones a, as do the shields below.
  for (int i = 0; i < 8; ++i) {
    double x0 = -36 + i * 9.0, x1 = x0 + 9;
    FillPolygonRgb(img,
                   {{X(x0), y - 92 * s},
                    {X(x1), y - 92 * s},
                    {X(x1 + 1), y - 30 * s},
                    {X(x0 + 1), y - 30 * s}},
                   Solid(i % 2 ? a : b));
  }
  for (int i = 0; i < 9; ++i)
    FillEllipseRgb(img, X(-40 + i * 10.0), y - 10 * s, 4 * s, 4 * s, Solid(i % 2 ? a : b));
  // Reflection.
  FillRectRgb(img, std::min(X(-50), X(50)), y + 2, std::max(X(-50), X(50)), y + 2 + 14 * s,
              Solid({10, 20, 34}), 0.35);
}

void Title(Output& out, ImageRgb& img) {
  const std::string title = "Vrek Olme III";
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      // Trims the corners of the 7 by 7 square, leaving 37 dark copies that merge into a rounded
      // outline. They must come before the gold text, which would otherwise be buried.
      if (dx * dx + dy * dy > 10) continue;
      DrawTextRgb(out, img, Face::kSerifBold, 84, W / 2.0 + dx, 124 + dy, title, {26, 16, 8}, true);
    }
  }
  DrawTextRgb(out, img, Face::kSerifBold, 84, W / 2.0, 124, title, {232, 190, 92}, true);
  // The lighter copy sits one pixel up and left, leaving the darker gold as a thin lower right
  // edge.
  DrawTextRgb(out, img, Face::kSerifBold, 84, W / 2.0 - 1, 123, title, {250, 222, 140}, true);
}

}  // namespace

// Paints back to front, since each step overwrites what lies beneath: Sea fills its rows across
// the full width and so has to precede the ships and the town.
void WriteSplash(Output& out) {
  ImageRgb img(W, H);
  Sky(img);
  Mountains(img);
  Sea(img);
  Longship(img, 640, 470, 1.0, true, {196, 36, 34}, {234, 226, 204});
  Longship(img, 520, 404, 0.55, false, {36, 70, 160}, {224, 190, 70});
  Town(img);
  // Darken the bottom, where the loading bar and its caption stand.
  for (int y = 490; y < H; ++y) {
    // Falls from 1.0 at row 490 to about 0.46 at row 599. It multiplies the finished pixels, so it
    // has to follow Town to darken the quay and pier as well.
    double k = 1.0 - 0.55 * (y - 490) / 110.0;
    for (int x = 0; x < W; ++x) img.Set(x, y, Scale(img.Get(x, y), k));
  }
  Title(out, img);
  // A green pixel would be the colour key once converted: there is none in this picture, but
  // keep it so.
  for (Rgb& c : img.px) {
    // With 5, 6 and 5 bits per channel these bounds catch exactly the colours that truncate to
    // pure green: red and blue below 8 become 0, green from 252 becomes 63. Green 250 becomes 62.
    // This has to run before the bitmap is written.
    if (c.r < 8 && c.g > 251 && c.b < 8) c.g = 250;
  }
  out.Bmp24("gfx\\town.bmp", img);
  ImageRgb half(W / 2, H / 2);
  for (int y = 0; y < H / 2; ++y) {
    // Takes every second pixel without averaging. W and H are even, so the last read is at 798,
    // 598, inside the picture.
    for (int x = 0; x < W / 2; ++x) half.Set(x, y, img.Get(x * 2, y * 2));
  }
  out.AddToSheet("Splash (half size)", "town.bmp", half);
}

}  // namespace gen
