// Interface pictures that the engine, the world and the widgets load: the bars and lamps,
// the path arrowheads, the diplomacy icons, illustrations, pop-up strips and wedding rings,
// the cursors, the window tiles, the text-button skins, the scroll bars, the drop-down, the
// loading bar, the radio button, the hint window's check box, the default window picture and
// the placeholder picture.
#include <algorithm>
#include <cmath>
#include <functional>

#include "content/media/output.h"

namespace gen {
namespace {

using content::Rgb;
// The ring, star and anchor steps below rely on this value with screen coordinates, where y grows
// downwards. A positive angle therefore turns clockwise on the picture, and -kPi / 2 points up.
constexpr double kPi = 3.14159265358979323846;
// This is the exact colour that stands for a transparent pixel in the 24-bit pictures. Sheet24,
// DiplomacyStrip and Cursors compare with the literal 0, 255, 0 instead of this constant, so a
// change here has to be made in those tests as well.
const Rgb kKeyGreen = {0, 255, 0};

// Adds an enlarged preview of an indexed picture to the contact sheet and writes no picture file
// itself. Callers write theirs separately with Bmp8, so the scale and the backing colour chosen
// here have no effect on the file's pixels.
void Sheet8(Output& out, const std::string& caption, const Image8& img, const Palette& pal,
            int scale, Rgb back = {60, 60, 64}) {
  ImageRgb rgb = ToRgb(img, pal, back);
  // The target has to be made at the enlarged size before the paste. The two lamps, for instance,
  // are 24 x 12 and at scale 4 need 96 x 48.
  ImageRgb big(rgb.w * scale, rgb.h * scale);
  PasteRgb(big, rgb, 0, 0, scale);
  out.AddToSheet("Interface", caption, big);
}

// Does for 24-bit pictures what Sheet8 does for indexed ones. The key colour is swapped for dark
// grey in a copy, so the caller's picture keeps its green whether it is written before or after
// this call.
void Sheet24(Output& out, const std::string& caption, const ImageRgb& img, int scale = 1) {
  ImageRgb shown = img;
  for (Rgb& c : shown.px) {
    // Only the exact key is replaced. A pixel that is merely close to green shows up green on the
    // sheet, which makes a blended edge easy to spot there.
    if (c.r == 0 && c.g == 255 && c.b == 0) c = {60, 60, 64};
  }
  ImageRgb big(shown.w * scale, shown.h * scale);
  PasteRgb(big, shown, 0, 0, scale);
  out.AddToSheet("Interface", caption, big);
}

// ---------------------------------------------------------------------------------------
// Bars, lamps, markers.

void StatusBar(Output& out) {
  // The frame takes two pixels on each side, a black line and a gold one, which leaves a trough of
  // 28 x 3 pixels at x 2 to 29 and y 2 to 4. The preview's fill loop depends on those same
  // numbers.
  const int w = 32, h = 7;
  Image8 bar(w, h);
  // Starting at 1 and stopping before w - 1 leaves the four corner pixels as Image8 made them, and
  // the column loop below skips them too. That gives the bar its clipped corners.
  for (int x = 1; x < w - 1; ++x) {
    bar.Set(x, 0, Grey(0));
    bar.Set(x, h - 1, Grey(0));
    bar.Set(x, 1, Shade(kGold, 12));
    bar.Set(x, h - 2, Shade(kGold, 6));
  }
  // The columns are drawn after the rows, so they decide the colour where the gold lines meet: (1,
  // 1) is first set to shade 12 and ends as 10. The four gold shades (12 top, 10 left, 7 right, 6
  // bottom) make the light seem to come from the upper left.
  for (int y = 1; y < h - 1; ++y) {
    bar.Set(0, y, Grey(0));
    bar.Set(w - 1, y, Grey(0));
    bar.Set(1, y, Shade(kGold, 10));
    bar.Set(w - 2, y, Shade(kGold, 7));
  }
  for (int y = 2; y <= 4; ++y) {
    for (int x = 2; x <= w - 3; ++x) bar.Set(x, y, 255);  // the empty colour of the bar palette
  }
  // The file is written with the trough wholly empty. The partly filled bar is drawn afterwards on
  // a copy and goes only to the sheet.
  out.Bmp8("gfx\\interface\\statusbar.bmp", bar, StatusPalette());
  Image8 shown = bar;
  for (int y = 2; y <= 4; ++y) {
    // The product is taken before the integer division: 28 * 6 / 10 is 16, so columns 2 to 17 are
    // filled. Writing 6 / 10 first would give 0 and an empty bar.
    for (int x = 2; x < 2 + (w - 4) * 6 / 10; ++x) shown.Set(x, y, 254);
  }
  Sheet8(out, "statusbar (60%)", shown, StatusPalette(), 4);
}

void Lamps(Output& out) {
  // Two frames of 12 x 12 side by side, the unlit lamp in steel and the lit one in fire colours.
  // Their centres are x 6 and x 18, and the radius of 4.6 leaves more than a pixel on every side
  // for the outline, so the frames do not run into each other.
  Image8 img(24, 12);
  for (int f = 0; f < 2; ++f) {
    double cx = f * 12 + 6, cy = 6;
    FillBall(img, cx, cy, 4.6, 4.6, f ? kFire : kSteel, f ? 11 : 4, 4);
    // The highlight is a second, smaller and brighter ball, up and left of the centre. It has to
    // follow the big ball, which would otherwise cover it.
    FillBall(img, cx - 1.2, cy - 1.4, 1.3, 1.1, f ? kFire : kSteel, f ? 15 : 9, 0);
  }
  Outline(img);
  out.Bmp8("gfx\\interface\\onoff.bmp", img, MasterPalette());
  Sheet8(out, "onoff", img, MasterPalette(), 4);
}

void CargoMarker(Output& out) {
  // Three frames of 8 x 8 show an empty, a half full and a full box. Each box is 6 x 6 and starts
  // one pixel inside its frame, at x 1, 9 and 17.
  Image8 img(24, 8);
  for (int f = 0; f < 3; ++f) {
    int x0 = f * 8 + 1;
    // One counter can draw all four sides because the box is square. With a width different from
    // the height this loop would need splitting.
    for (int i = 0; i < 6; ++i) {
      img.Set(x0 + i, 1, Grey(0));
      img.Set(x0 + i, 6, Grey(0));
      img.Set(x0, 1 + i, Grey(0));
      img.Set(x0 + 5, 1 + i, Grey(0));
    }
    for (int y = 2; y <= 5; ++y) {
      for (int x = x0 + 1; x <= x0 + 4; ++x) {
        // Frame 1 fills only rows 4 and 5, the lower half of the 4 x 4 inside. The gold darkens by
        // one shade a row, from 12 in row 2 to 9 in row 5.
        bool filled = f == 2 || (f == 1 && y >= 4);
        img.Set(x, y, filled ? Shade(kGold, 12 - (y - 2)) : Shade(kWood, 3));
      }
    }
  }
  out.Bmp8("gfx\\interface\\profsmall.bmp", img, MasterPalette());
  Sheet8(out, "profsmall", img, MasterPalette(), 4);
}

// Draws one arrowhead for each of eight directions, 45 degrees apart. Frame 0 points up and the
// following frames turn clockwise, so frame 2 has the angle 0 and points right. Whoever picks a
// frame depends on this order.
void PathArrows(Output& out) {
  const int fw = 16;
  Image8 img(fw * 8, 16);
  for (int d = 0; d < 8; ++d) {
    double a = -kPi / 2 + d * kPi / 4;
    double cx = d * fw + 8, cy = 8;
    // f is the unit vector the arrow points along and r is f turned by a quarter. For the upward
    // arrow f is (0, -1) and r is (1, 0), its right-hand side. Building the head from these two
    // lets one set of lengths serve all eight frames.
    Vec2 f = {std::cos(a), std::sin(a)}, r = {-f.y, f.x};
    std::vector<Vec2> head = {{cx + f.x * 6.5, cy + f.y * 6.5},
                              {cx - f.x * 4 + r.x * 5.5, cy - f.y * 4 + r.y * 5.5},
                              {cx - f.x * 1.5, cy - f.y * 1.5},
                              {cx - f.x * 4 - r.x * 5.5, cy - f.y * 4 - r.y * 5.5}};
    FillPolygon(img, head, kRed, [&](double x, double y) {
      // This is the pixel's signed distance from the arrow's axis. The half on the left of the
      // heading comes out negative and gets brighter: at -5 it adds 3 shades, at 5 it takes 3
      // away. The light thus turns with the arrow and is not fixed to the screen.
      double side = (x - cx) * r.x + (y - cy) * r.y;
      return 9 + static_cast<int>(std::lround(side * -0.6)) +
             (((x - cx) * f.x + (y - cy) * f.y) > 2 ? 2 : 0);
    });
  }
  // The outline comes after all eight heads are filled, since it needs the finished shapes. The
  // heads reach at most 6.5 pixels from the centre of a 16-pixel frame, which leaves room for it.
  Outline(img);
  out.Bmp8("gfx\\map\\T-MAP_ARROWS.bmp", img, MasterPalette());
  Sheet8(out, "T-MAP_ARROWS", img, MasterPalette(), 3);
}

// ---------------------------------------------------------------------------------------
// Diplomacy.

void SmallIcons(Output& out) {
  const Palette pal = MasterPalette();
  // The two tables share an index, and that index also chooses the sign drawn in the branches
  // below. A new or moved icon has to change in all three places.
  const char* names[3] = {"small_war", "small_all", "small_pea"};
  const int ramps[3] = {kRed, kBlue, kGreen};
  for (int i = 0; i < 3; ++i) {
    Image8 img(16, 16);
    FillBall(img, 8, 8, 6.6, 6.6, ramps[i], 7, 3);
    if (i == 0) {
      // Crossed swords.
      for (int s = -1; s <= 1; s += 2) {
        // With s as 1 and -1 the same numbers give two strokes mirrored about x 8. For s = 1 the
        // blade runs from (3.8, 3.8) to (11.6, 12.0), and the short gold stroke that follows lies
        // across its lower end.
        FillCapsule(img, {8.0 - 4.2 * s, 3.8}, {8.0 + 3.6 * s, 12.0}, 0.7, kSteel, Flat(14));
        FillCapsule(img, {8.0 + 1.6 * s, 9.4}, {8.0 + 4.8 * s, 11.0}, 0.6, kGold, Flat(11));
      }
    } else if (i == 1) {
      // Two linked rings.
      for (int s = -1; s <= 1; s += 2) {
        // The rings are plotted as single points around the centres x 6 and x 10. A radius of 2.6
        // makes a circumference of about 16 pixels, so 20 points are enough to close the circle.
        // The casts drop the fraction, which is the same as rounding down because all these
        // coordinates are positive.
        for (int k = 0; k < 20; ++k) {
          double t = 2 * kPi * k / 20;
          img.Set(static_cast<int>(8 + 2 * s + 2.6 * std::cos(t)),
                  static_cast<int>(8 + 2.6 * std::sin(t)), Shade(kGold, 13));
        }
      }
    } else {
      // An olive branch.
      FillCapsule(img, {4.5, 11.5}, {11.5, 4.5}, 0.5, kWood, Flat(10));
      // The leaves sit in pairs, one on either side of the twig, at a quarter, half and three
      // quarters of its length. For k = 1 the point on the twig is (8, 8).
      for (int k = 0; k < 3; ++k) {
        double t = 0.25 + k * 0.25;
        double x = 4.5 + 7 * t, y = 11.5 - 7 * t;
        FillEllipse(img, x - 1.6, y - 0.8, 1.3, 0.8, kGrass, Flat(13));
        FillEllipse(img, x + 0.8, y + 1.6, 0.8, 1.3, kGrass, Flat(12));
      }
    }
    // Only now are the badge and its sign complete. Outlining earlier would miss any part drawn
    // later.
    Outline(img);
    out.Bmp8(std::string("gfx\\interface\\diplomacy\\") + names[i] + ".bmp", img, pal);
    Sheet8(out, names[i], img, pal, 3);
  }
}

// The card behind an illustration: parchment with a dark frame.
ImageRgb Card(int w, int h, Rgb sky) {
  // The sky colour starts at three quarters of its strength in the top row and reaches full
  // strength at the bottom. The noise then varies the brightness from place to place. The frame
  // rings go on last so that the noise does not touch them, and callers draw their figures over
  // the finished card.
  ImageRgb img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double n = Fractal(x / 14.0, y / 14.0, 3, 77u);
      Rgb base = Mix(Scale(sky, 0.75), sky, static_cast<double>(y) / h);
      img.Set(x, y, Scale(base, 0.85 + 0.3 * n));
    }
  }
  FrameRingsRgb(img, {{36, 24, 14}, {214, 168, 70}, {36, 24, 14}});
  return img;
}

// The hilt point is where the blade meets the guard, not the end of the weapon. The blade reaches
// len + 4 pixels forward from it, and the grip and pommel about 17 pixels back, so a caller needs
// room on both sides. A negative angle points the blade up the screen.
void Sword(ImageRgb& img, Vec2 hilt, double angle, double len, double alpha = 1.0) {
  Vec2 f = {std::cos(angle), std::sin(angle)}, r = {-f.y, f.x};
  Vec2 tip = hilt + f * len;
  FillPolygonRgb(
      img, {hilt + r * 3.0, tip + r * 0.2, tip + f * 4.0, tip - r * 0.2, hilt - r * 3.0},
      [&](double x, double y) {
        // The sign tells which side of the blade's centre line the pixel lies on. One side is
        // light and the other dark, which gives the blade a ridge at any angle.
        double s = (x - hilt.x) * r.x + (y - hilt.y) * r.y;
        return s > 0 ? Rgb{230, 234, 240} : Rgb{150, 158, 170};
      },
      alpha);
  // The guard, grip and pommel are drawn over the blade's root to hide its blunt end. The guard
  // lies along r, across the blade, and the grip runs backwards along f.
  FillCapsuleRgb(img, hilt + r * 9.0, hilt - r * 9.0, 2.2, Solid({200, 150, 40}), alpha);
  FillCapsuleRgb(img, hilt, hilt - f * 12.0, 2.0, Solid({90, 54, 28}), alpha);
  FillEllipseRgb(img, (hilt - f * 14.0).x, (hilt - f * 14.0).y, 3.4, 3.4, Solid({214, 168, 50}),
                 alpha);
}

// Approximates a circle with 48 short strokes. Each stroke begins at the angle where the one
// before ended, and the last ends at a full turn, so the ring closes. The thickness is passed
// straight on to each stroke and extends outside the radius r, which matters when a ring is placed
// near an edge.
void Ring(ImageRgb& img, Vec2 c, double r, double thick, Rgb colour) {
  for (int k = 0; k < 48; ++k) {
    double a0 = 2 * kPi * k / 48, a1 = 2 * kPi * (k + 1) / 48;
    FillCapsuleRgb(img, {c.x + r * std::cos(a0), c.y + r * std::sin(a0)},
                   {c.x + r * std::cos(a1), c.y + r * std::sin(a1)}, thick, Solid(colour));
  }
}

// Draws a stem from a to b with six pairs of leaves along it. The two ends must differ, because
// the direction is found by dividing by their distance.
void Branch(ImageRgb& img, Vec2 a, Vec2 b) {
  FillCapsuleRgb(img, a, b, 1.6, Solid({110, 80, 40}));
  Vec2 d = b - a;
  double len = std::hypot(d.x, d.y);
  Vec2 f = d * (1 / len), r = {-f.y, f.x};
  // Counting from 1 to 6 out of 7 keeps both ends of the stem free of leaves.
  for (int k = 1; k < 7; ++k) {
    Vec2 p = a + d * (k / 7.0);
    for (int s = -1; s <= 1; s += 2) {
      // Each leaf is set 5 pixels to the side and 2 pixels on towards b, so swapping a and b
      // changes where the leaves sit. The leaf ellipses themselves are not turned with the stem.
      Vec2 c = p + r * (5.0 * s) + f * 2.0;
      FillEllipseRgb(img, c.x, c.y, 4.2, 2.2, Solid({96, 140, 60}));
    }
  }
}

// Builds the outline from a curve with t running from 0 at the top corner to 1 at the lower point.
// At t = 0 the edge is s from the centre line and 0.9 s above c, and at t = 1 it is on the centre
// line about 1.05 s below c. A shield of size 22 is thus 44 wide and about 43 high.
void Shield(ImageRgb& img, Vec2 c, double s, Rgb field, Rgb charge) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= 20; ++i) {
    double t = i / 20.0;
    // The fractional power needs a base that is not negative, so t must stay within 0 to 1. Beyond
    // 1 the cosine would turn negative and the result would not be a number.
    pts.push_back({c.x + s * std::pow(std::cos(t * kPi / 2), 0.75),
                   c.y - s * 0.9 + s * 1.9 * t * 0.55 + s * t * t * 0.9});
  }
  // The left side is walked from the point back up to the top. This keeps the points in order
  // around the outline, where going down again would make the polygon cross itself.
  for (int i = 20; i >= 0; --i) {
    double t = i / 20.0;
    pts.push_back({c.x - s * std::pow(std::cos(t * kPi / 2), 0.75),
                   c.y - s * 0.9 + s * 1.9 * t * 0.55 + s * t * t * 0.9});
  }
  // The right half is a little darker than the left, which makes the shield look bent along its
  // middle.
  FillPolygonRgb(img, pts, [&](double x, double) { return x < c.x ? field : Scale(field, 0.85); });
  FillEllipseRgb(img, c.x, c.y - s * 0.1, s * 0.32, s * 0.32, Solid(charge));
}

// Writes the seven diplomacy illustrations, each a card with its own sky and a figure chosen by
// name. All positions are offsets from the card's centre (96, 56), and within a picture later
// shapes lie over earlier ones.
void Illustrations(Output& out) {
  const int w = 192, h = 112;
  struct Ill {
    const char* name;
    Rgb sky;
  };
  // The name serves both as the file name and as the key for the chain of comparisons below. The
  // last branch has no test, so ill_pea_all depends on being the only name that the others do not
  // match.
  const Ill ills[7] = {{"ill_pea", {150, 180, 150}},    {"ill_war", {170, 80, 50}},
                       {"ill_all", {120, 150, 190}},    {"ill_pea_war", {160, 120, 80}},
                       {"ill_all_war", {140, 90, 90}},  {"ill_war_all", {150, 130, 110}},
                       {"ill_pea_all", {140, 170, 180}}};
  for (const Ill& ill : ills) {
    ImageRgb img = Card(w, h, ill.sky);
    std::string n = ill.name;
    Vec2 c = {w / 2.0, h / 2.0};
    if (n == "ill_pea") {
      // The branch goes first so that the bird covers part of it. The bird is made of a body, a
      // head, a raised wing and a beak, in that order.
      Branch(img, {c.x - 40, c.y + 26}, {c.x + 36, c.y - 24});
      FillEllipseRgb(img, c.x + 8, c.y - 6, 14, 8, Solid({245, 245, 240}));  // dove
      FillEllipseRgb(img, c.x + 22, c.y - 12, 6, 5, Solid({245, 245, 240}));
      FillPolygonRgb(img, {{c.x, c.y - 8}, {c.x - 10, c.y - 30}, {c.x + 12, c.y - 10}},
                     Solid({230, 230, 226}));
      FillPolygonRgb(img, {{c.x + 27, c.y - 13}, {c.x + 33, c.y - 11}, {c.x + 27, c.y - 9}},
                     Solid({220, 160, 60}));
    } else if (n == "ill_war") {
      // The second angle is the first one mirrored about the vertical. The left sword starts at
      // (70, 78) and ends near (110, 33), the right one starts at (122, 78) and ends near (82,
      // 33), and they cross at x 96.
      Sword(img, {c.x - 26, c.y + 22}, -0.85, 60);
      Sword(img, {c.x + 26, c.y + 22}, -kPi + 0.85, 60);
    } else if (n == "ill_all") {
      Shield(img, {c.x - 26, c.y - 6}, 22, {40, 80, 180}, {230, 190, 60});
      Shield(img, {c.x + 26, c.y - 6}, 22, {190, 30, 30}, {240, 240, 240});
      // The ring centres are 16 pixels apart and their radii add up to 18, so the two overlap like
      // links.
      Ring(img, {c.x - 8, c.y + 30}, 9, 2.2, {230, 190, 60});
      Ring(img, {c.x + 8, c.y + 30}, 9, 2.2, {230, 190, 60});
    } else if (n == "ill_pea_war") {
      // A treaty cut through.
      FillPolygonRgb(
          img,
          {{c.x - 40, c.y - 34}, {c.x + 34, c.y - 38}, {c.x + 40, c.y + 36}, {c.x - 36, c.y + 38}},
          Solid({236, 222, 186}));
      // The lines of writing are two pixels high and nine apart, with the first at y 32 and the
      // last at y 77, which keeps them on the page. The sword is drawn after them so that it lies
      // across the text.
      for (int l = 0; l < 6; ++l)
        FillRectRgb(img, c.x - 28, c.y - 24 + l * 9, c.x + 26, c.y - 22 + l * 9,
                    Solid({120, 100, 80}));
      Sword(img, {c.x - 30, c.y + 30}, -0.95, 62);
    } else if (n == "ill_all_war") {
      // A broken chain.
      for (int k = 0; k < 3; ++k)
        Ring(img, {c.x - 52 + k * 17.0, c.y + (k % 2) * 3.0}, 8, 2.4, {170, 172, 180});
      // The links within each half are 17 pixels apart with a radius of 8, so that their strokes
      // meet. From the last link on the left (x 78) to the first on the right (x 114) it is 36
      // pixels, and the jagged flash fills that gap. The right half also sits 6 pixels higher,
      // which makes the chain look torn.
      for (int k = 0; k < 3; ++k)
        Ring(img, {c.x + 18 + k * 17.0, c.y - 6 + (k % 2) * 3.0}, 8, 2.4, {170, 172, 180});
      FillPolygonRgb(img,
                     {{c.x - 6, c.y - 24},
                      {c.x + 4, c.y - 4},
                      {c.x - 4, c.y + 2},
                      {c.x + 6, c.y + 24},
                      {c.x - 2, c.y + 2},
                      {c.x + 6, c.y - 4}},
                     Solid({250, 220, 120}));
    } else if (n == "ill_war_all") {
      Sword(img, {c.x - 30, c.y + 26}, -0.7, 58);
      Branch(img, {c.x + 34, c.y + 28}, {c.x - 26, c.y - 26});
    } else {
      // This branch handles ill_pea_all: two shields with a red ribbon beneath them.
      Shield(img, {c.x - 28, c.y - 4}, 20, {40, 120, 60}, {240, 240, 240});
      Shield(img, {c.x + 28, c.y - 4}, 20, {120, 40, 140}, {230, 190, 60});
      FillPolygonRgb(
          img,
          {{c.x - 40, c.y + 30}, {c.x + 40, c.y + 30}, {c.x + 34, c.y + 38}, {c.x - 34, c.y + 38}},
          Solid({200, 40, 40}));
    }
    out.Bmp24(std::string("gfx\\interface\\diplomacy\\") + ill.name + ".bmp", img);
    Sheet24(out, ill.name, img);
  }
}


// The diplomacy pop-ups: the strip (a tab of parchment in the column at the right of the
// screen, the offering country's half-size shield at its left) and the nine icons of the
// strip, drawn blended (alliance, peace, marriage, war, gift, insult, seal, crown, scroll).
void DiplomacyStrip(Output& out) {
  const int w = 40, h = 26;
  // The tab starts as all key colour, and only the pixels inside its shape are painted. The second
  // pass finds the border by looking for the key that remains.
  ImageRgb img(w, h, kKeyGreen);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rounded on the left, where the tab sticks out of the column.
      const double dx = x < 6 ? 6 - x : 0, dy = y < 6 ? 6 - y : (y > h - 7 ? y - (h - 7) : 0);
      // This is the test for a circle of radius 6 at the two left corners. At (0, 0) the sum is 72
      // and the pixel stays transparent, while at (2, 2) it is 32 and the pixel is painted. Along
      // the straight sides the sum is at most 36, so nothing is cut there.
      if (dx * dx + dy * dy > 36) continue;
      const double n = Fractal(x / 5.0, y / 5.0, 2, 41u);
      img.Set(x, y, Scale(Rgb{222, 200, 150}, 0.82 + 0.22 * n));
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = img.Get(x, y);
      if (c.r == 0 && c.g == 255 && c.b == 0) continue;
      // Pixels on the picture's own border count as edge at once. The neighbour loop stops as soon
      // as edge is true, so it does not run for them, and Get is called only with coordinates
      // inside the picture.
      bool edge = x == w - 1 || y == 0 || y == h - 1 || x == 0;
      for (int k = 0; k < 4 && !edge; ++k) {
        // The comparisons act as 0 or 1, so k = 0 to 3 looks right, left, below and above.
        const int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
        const Rgb o = img.Get(nx, ny);
        edge = o.r == 0 && o.g == 255 && o.b == 0;
      }
      // The picture can be changed while it is being scanned because the rim colour is not the
      // key. A pixel that has become rim does not turn its neighbours into edge.
      if (edge) img.Set(x, y, Rgb{92, 60, 26});
    }
  }
  // A gilt line between the shield and the icon.
  FillRectRgb(img, 21, 4, 22, h - 5, Solid({200, 156, 60}));
  out.Bmp24("gfx\\interface\\diplopup.bmp", img);
  Sheet24(out, "diplopup", img, 3);

  const Palette pal = MasterPalette();
  const int fw = 14, fh = 18;
  // One ball colour for each icon, in the same order as the cases of the switch. The frame number
  // is what selects an icon in the finished strip, so entries must not be reordered in one place
  // only.
  const int balls[9] = {kBlue, kGreen, kRed, kFire, kGold, kPurple, kRed, kGold, kWood};
  std::vector<Image8> frames;
  for (int f = 0; f < 9; ++f) {
    Image8 icon(fw, fh);
    FillBall(icon, 7, 9, 6.2, 6.2, balls[f], 6, 3);
    const double cx = 7, cy = 9;
    switch (f) {
      case 0:  // two linked rings
      case 2:  // the wedding rings, with a heart above
        // The peace icon aside, this is the shape shared by the first and third frames: two rings
        // centred 1.8 pixels left and right of the middle. Adding 0.5 before the cast rounds each
        // point to the nearest pixel, which keeps such small circles even.
        for (int sgn = -1; sgn <= 1; sgn += 2) {
          for (int k = 0; k < 24; ++k) {
            const double t = 2 * kPi * k / 24;
            icon.Set(static_cast<int>(cx + 1.8 * sgn + 2.4 * std::cos(t) + 0.5),
                     static_cast<int>(cy + 1 + 2.4 * std::sin(t) + 0.5), Shade(kGold, 14));
          }
        }
        // Only the third frame adds the heart, made of two discs and a triangle whose tip points
        // down between the rings.
        if (f == 2) {
          FillEllipse(icon, cx - 1, cy - 4, 1.2, 1.2, kRed, Flat(14));
          FillEllipse(icon, cx + 1, cy - 4, 1.2, 1.2, kRed, Flat(14));
          FillPolygon(icon, {{cx - 2.2, cy - 3.8}, {cx + 2.2, cy - 3.8}, {cx, cy - 1.4}}, kRed, Flat(14));
        }
        break;
      case 1:  // an olive branch
        FillCapsule(icon, {cx - 3.5, cy + 3.5}, {cx + 3.5, cy - 3.5}, 0.45, kWood, Flat(11));
        for (int k = 0; k < 3; ++k) {
          const double x = cx - 2 + 2 * k, y = cy + 2 - 2 * k;
          FillEllipse(icon, x - 1.2, y - 0.6, 1.0, 0.6, kGrass, Flat(14));
          FillEllipse(icon, x + 0.6, y + 1.2, 0.6, 1.0, kGrass, Flat(13));
        }
        break;
      case 3:  // crossed swords
        // The sign flips the stroke about the middle of the frame, so two passes give the cross.
        for (int sgn = -1; sgn <= 1; sgn += 2)
          FillCapsule(icon, {cx - 3.5 * sgn, cy - 3.8}, {cx + 3.2 * sgn, cy + 3.6}, 0.6, kSteel, Flat(14));
        break;
      case 4:  // a coin
        FillBall(icon, cx, cy, 3.4, 3.4, kGold, 12, 3);
        FillRect(icon, cx - 0.5, cy - 2, cx + 0.5, cy + 2, kGold, Flat(8));
        break;
      case 5:  // a broken line
        FillPolygon(icon, {{cx - 1, cy - 5}, {cx + 2, cy - 1}, {cx - 0.5, cy}, {cx + 1.5, cy + 5},
                           {cx - 2, cy + 0.5}, {cx + 0.5, cy - 0.5}},
                    kGold, Flat(14));
        break;
      case 6:  // a seal
        FillBall(icon, cx, cy + 1, 3.0, 3.0, kRed, 10, 3);
        FillRect(icon, cx - 0.6, cy - 5, cx + 0.6, cy - 2, kWood, Flat(10));
        break;
      case 7:  // a crown
        FillPolygon(icon, {{cx - 4, cy + 3}, {cx - 4, cy - 2}, {cx - 2, cy}, {cx, cy - 3.5},
                           {cx + 2, cy}, {cx + 4, cy - 2}, {cx + 4, cy + 3}},
                    kGold, Flat(14));
        break;
      default:  // a scroll
        FillRect(icon, cx - 3, cy - 3, cx + 3, cy + 3, kSkin, Flat(14));
        // The three lines of text are two pixels apart and half a pixel high, inside the 6 x 6
        // sheet.
        for (int l = 0; l < 3; ++l) FillRect(icon, cx - 2, cy - 2 + 2 * l, cx + 2, cy - 1.5 + 2 * l, kWood, Flat(6));
        break;
    }
    // Each icon is outlined on its own before the frames are joined, so an outline has no way of
    // reaching into the next frame.
    Outline(icon);
    frames.push_back(icon);
  }
  const Image8 strip = Strip(frames);
  out.Bmp8("gfx\\interface\\dipstrip.bmp", strip, pal);
  Sheet8(out, "dipstrip", strip, pal, 3);
}

// Two gold rings under a small crown: drawn over a shield when its country is married.
void WeddingPicture(Output& out) {
  const int w = 24, h = 16;
  ImageRgb img(w, h, kKeyGreen);
  // The crown takes rows 0 to 6 and the rings take the rest of the 16. It is drawn first, so where
  // the parts meet the rings lie on top.
  FillPolygonRgb(img, {{7, 6}, {7, 1}, {9.5, 3.5}, {12, 0}, {14.5, 3.5}, {17, 1}, {17, 6}},
                 Solid({232, 190, 64}));
  // The centres are 5 pixels apart with radii of 3.6, so the rings interlock. The second one is
  // brighter, which keeps the two apart to the eye at this small size.
  Ring(img, {9.5, 10.5}, 3.6, 1.1, {226, 180, 50});
  Ring(img, {14.5, 10.5}, 3.6, 1.1, {250, 214, 96});
  out.Bmp24("gfx\\interface\\diplomacy\\wedding.bmp", img);
  Sheet24(out, "wedding", img, 3);
}


// The hint window's check box: plain, over, down with its cross, disabled.
void HintCheckBox(Output& out) {
  const Palette pal = MasterPalette();
  const int fw = 16, fh = 16;
  // Four frames of 16 x 16, each holding a box of 12 x 12 with a margin of two pixels. Everything
  // drawn is shifted by ox, the left edge of the frame.
  Image8 box(fw * 4, fh);
  for (int st = 0; st < 4; ++st) {
    const int ox = st * fw;
    const int ramp = st == 3 ? kStone : kSkin;
    for (int y = 2; y < fh - 2; ++y) {
      for (int x = 2; x < fw - 2; ++x) {
        const bool edge = x == 2 || y == 2 || x == fw - 3 || y == fh - 3;
        // The border is dark wood, except in the pointer-over frame, where it turns to bright
        // gold. The face darkens slowly downwards, from shade 13 in the top rows to 11 in the
        // lowest, and uses the stone ramp when disabled.
        box.Set(ox + x, y, edge ? Shade(st == 1 ? kGold : kWood, edge && st == 1 ? 12 : 4)
                                : Shade(ramp, 13 - (y * 3) / fh));
      }
    }
    // The cross exists only in the down frame. That frame therefore also serves as the ticked
    // state, and the other three look unticked.
    if (st == 2) {
      FillCapsule(box, {ox + 5.0, 5.0}, {ox + 10.5, 10.5}, 0.9, kRed, Flat(6));
      FillCapsule(box, {ox + 10.5, 5.0}, {ox + 5.0, 10.5}, 0.9, kRed, Flat(6));
    }
  }
  out.Bmp8("gfx\\interface\\btn_kryssruta_small.bmp", box, pal);
  Sheet8(out, "btn_kryssruta_small", box, pal, 3);
}

// ---------------------------------------------------------------------------------------
// Cursors: 24-bit, pure green transparent, the pointer's tip at (0, 0).

void Pointer(ImageRgb& img, double scale, Rgb fill) {
  // The outline is given for the full size, with its tip at (1, 1), and all points are multiplied
  // by the scale. The gradient is divided by the same scale, so the small pointer shows the same
  // shading as the large one.
  std::vector<Vec2> arrow = {{1, 1},       {1, 17},     {5, 13.4},   {8, 19.6},
                             {10.6, 18.4}, {7.8, 12.4}, {12.8, 12.4}};
  for (Vec2& p : arrow) p = p * scale;
  FillPolygonRgb(img, arrow, [&](double x, double y) {
    return Mix(fill, Scale(fill, 0.62), (x + y) / (28 * scale));
  });
  // A dark rim along every edge.
  for (std::size_t i = 0; i < arrow.size(); ++i) {
    // The modulo joins the last point back to the first, without which one side of the arrow would
    // have no rim.
    FillCapsuleRgb(img, arrow[i], arrow[(i + 1) % arrow.size()], 0.9, Solid({20, 14, 8}));
  }
  // The outline begins at (1, 1), so neither the fill nor the rim can be relied on to cover this
  // pixel.
  img.Set(0, 0, {20, 14, 8});  // the hot spot itself is always opaque
}

void HardenKey(ImageRgb& img) {
  // Anti-aliased edges against green would leave greenish pixels: every pixel is either the
  // exact key or an opaque colour not mistaken for it.
  for (Rgb& c : img.px) {
    // Green must exceed twice the stronger of red and blue by more than 40. The key itself passes
    // easily, while an opaque colour such as {40, 110, 60} does not, since 110 is below 160. The
    // test cannot tell a blended edge from a colour chosen on purpose, so drawing colours have to
    // stay under this limit to survive.
    bool greenish = c.g > 2 * std::max(c.r, c.b) + 40;
    // A greenish pixel that is still bright is taken as background and becomes fully transparent.
    // A darker one, such as {0, 128, 0} from an edge half covered with black, is taken as part of
    // the figure and becomes dark brown.
    if (greenish && c.g > 150) {
      c = kKeyGreen;
    } else if (greenish) {
      c = {20, 14, 8};
    }
  }
}

// Draws each cursor in five steps: paint it over two grounds, work out each pixel's coverage,
// harden the edges, add a dark rim and write the file. A preview of each is pasted into one strip
// that goes to the sheet at the end.
void Cursors(Output& out) {
  struct C {
    const char* name;
    int badge;
  };
  // The number picks the badge drawn beside the pointer. 0 means no badge, and 12 means no badge
  // and a picture of half the size; both end in the default case of the switch.
  const C cursors[13] = {
      {"cursor_attack_army", 1},   {"cursor_attack_navy", 2},    {"cursor_click", 3},
      {"cursor_enterport", 4},     {"cursor_illegal", 5},        {"cursor_load", 6},
      {"cursor_move_army", 7},     {"cursor_move_navy", 8},      {"cursor_select", 0},
      {"cursor_send_colonist", 9}, {"cursor_send_merchant", 10}, {"cursor_unload", 11},
      {"cursor_small", 12}};
  // Thirteen cells of 34 pixels, each a cursor of 32 with one pixel around it. The counts here and
  // in the table have to agree.
  ImageRgb strip(13 * 34, 34, {60, 60, 64});
  int i = 0;
  for (const C& c : cursors) {
    bool small = c.badge == 12;
    int size = small ? 16 : 32;
    // Painted twice, over black and over white, so that the coverage of every pixel is known
    // and the edges need not be mixed with the key colour.
    auto paint = [&](ImageRgb& img) {
      // Only the illegal cursor has a grey pointer; the others share the pale gold.
      Pointer(img, small ? 0.62 : 1.0, c.badge == 5 ? Rgb{200, 200, 200} : Rgb{246, 226, 150});
      Vec2 b = {22, 22};
      switch (c.badge) {
        case 1:
          FillCapsuleRgb(img, {15, 15}, {29, 29}, 1.3, Solid({220, 224, 232}));
          FillCapsuleRgb(img, {29, 15}, {15, 29}, 1.3, Solid({220, 224, 232}));
          FillCapsuleRgb(img, {17, 25}, {21, 29}, 1.2, Solid({200, 150, 40}));
          FillCapsuleRgb(img, {27, 25}, {23, 29}, 1.2, Solid({200, 150, 40}));
          break;
        case 2:
        case 4:
          // Anchor.
          FillCapsuleRgb(img, {b.x, 14}, {b.x, 29}, 1.3, Solid({40, 60, 110}));
          FillCapsuleRgb(img, {b.x - 5, 17}, {b.x + 5, 17}, 1.1, Solid({40, 60, 110}));
          // The half circle runs from angle 0 to kPi, which is the lower half because y grows
          // downwards. It is drawn twice, one row apart, to make it thicker.
          for (int k = 0; k <= 8; ++k) {
            double a = kPi * k / 8;
            img.Blend(static_cast<int>(b.x + 6 * std::cos(a)),
                      static_cast<int>(24 + 5 * std::sin(a)), {40, 60, 110}, 1);
            img.Blend(static_cast<int>(b.x + 6 * std::cos(a)),
                      static_cast<int>(25 + 5 * std::sin(a)), {40, 60, 110}, 1);
          }
          Ring(img, {b.x, 12.5}, 1.8, 0.9, {40, 60, 110});
          // The red stroke is the only difference between the attacking navy's anchor and the
          // port's.
          if (c.badge == 2) FillCapsuleRgb(img, {27, 14}, {31, 10}, 1.0, Solid({210, 40, 30}));
          break;
        case 3:
          Ring(img, b, 5, 1.4, {246, 226, 150});
          FillEllipseRgb(img, b.x, b.y, 2, 2, Solid({246, 226, 150}));
          break;
        case 5:
          Ring(img, b, 7, 1.8, {210, 30, 30});
          FillCapsuleRgb(img, {b.x - 5, b.y + 5}, {b.x + 5, b.y - 5}, 1.6, Solid({210, 30, 30}));
          break;
        case 6:
        case 11: {
          // A boat with an arrow into it (load) or out of it (unload).
          FillPolygonRgb(img, {{13, 24}, {31, 24}, {27, 30}, {17, 30}}, Solid({130, 84, 44}));
          // Loading and unloading differ only in direction. To load, the shaft runs from y 10 to
          // 22 and the head's tip reaches 24, the boat's upper edge. To unload, it runs from 22 to
          // 10 with the tip at 8. The factor dir turns the head over to match.
          double y0 = c.badge == 6 ? 10 : 22, y1 = c.badge == 6 ? 22 : 10;
          FillCapsuleRgb(img, {22, y0}, {22, y1}, 1.4, Solid({240, 214, 120}));
          double dir = c.badge == 6 ? 1 : -1;
          FillPolygonRgb(img, {{17, y1 - 4 * dir}, {27, y1 - 4 * dir}, {22, y1 + 2 * dir}},
                         Solid({240, 214, 120}));
          break;
        }
        case 7:
        case 8:
          // Three chevrons, six pixels apart, stand for movement. The army's are gold and the
          // navy's are blue, with a wavy line under them.
          for (int k = 0; k < 3; ++k) {
            double x = 14 + k * 6;
            FillPolygonRgb(
                img, {{x, 17}, {x + 4, 22}, {x, 27}, {x + 2.5, 27}, {x + 6.5, 22}, {x + 2.5, 17}},
                Solid(c.badge == 7 ? Rgb{240, 214, 120} : Rgb{70, 140, 220}));
          }
          if (c.badge == 8) {
            for (int k = 0; k < 14; ++k)
              img.Blend(14 + k, static_cast<int>(29 + std::sin(k * 0.9)), {70, 140, 220}, 1);
          }
          break;
        case 9:
          FillPolygonRgb(img, {{15, 22}, {22, 15}, {29, 22}}, Solid({170, 60, 40}));
          FillRectRgb(img, 17, 22, 27, 30, Solid({220, 200, 160}));
          FillRectRgb(img, 21, 25, 23.5, 30, Solid({90, 54, 28}));
          break;
        case 10:
          // The coin is a dark disc, a slightly smaller gold one and an off-centre highlight, so
          // the order of the three must be kept.
          FillEllipseRgb(img, b.x, b.y + 1, 7, 7, Solid({120, 80, 10}));
          FillEllipseRgb(img, b.x, b.y + 1, 5.8, 5.8, Solid({230, 180, 40}));
          FillEllipseRgb(img, b.x - 1, b.y, 3, 3, Solid({250, 220, 110}));
          break;
        default:
          break;
      }
    };
    ImageRgb overBlack(size, size, {0, 0, 0}), overWhite(size, size, {255, 255, 255});
    paint(overBlack);
    paint(overWhite);
    ImageRgb img(size, size, kKeyGreen);
    for (std::size_t k = 0; k < img.px.size(); ++k) {
      const Rgb& d = overBlack.px[k];
      const Rgb& w = overWhite.px[k];
      // A pixel with coverage a and colour c is a * c over black and a * c + (1 - a) * 255 over
      // white. The difference depends only on a, and averaging three channels evens out the
      // rounding. With 100 over black and 228 over white the difference is 128, so the coverage is
      // about 0.5.
      double alpha = 1.0 - ((w.r - d.r) + (w.g - d.g) + (w.b - d.b)) / (3.0 * 255.0);
      // Faint pixels stay transparent. This also keeps a coverage of zero away from the division
      // in the next step.
      if (alpha < 0.3) continue;
      // Dividing by the coverage brings back the colour as it was before it was mixed with black:
      // 100 at a coverage of 0.5 becomes 200.
      Rgb full = Scale(d, 1.0 / alpha);
      // The cursor file knows only transparent or opaque, so a partly covered pixel is mixed with
      // dark brown instead of green. The outer edge fades into the rim colour, and a fully covered
      // pixel keeps its own.
      img.px[k] = Mix(Rgb{20, 14, 8}, full, alpha);
    }
    HardenKey(img);
    // A dark rim around the badge too, so it shows on any ground.
    ImageRgb solid = img;
    // This asks the copy made before the rim was begun. Asking the picture being changed would
    // count fresh rim pixels as part of the cursor, and the rim would spread right and down across
    // the whole background. Positions outside the picture count as transparent, so border pixels
    // need no special case.
    auto opaque = [&](int x, int y) {
      if (!solid.In(x, y)) return false;
      Rgb p = solid.Get(x, y);
      return !(p.r == 0 && p.g == 255 && p.b == 0);
    };
    for (int y = 0; y < img.h; ++y) {
      for (int x = 0; x < img.w; ++x) {
        if (!opaque(x, y) &&
            (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1))) {
          img.Set(x, y, {20, 14, 8});
        }
      }
    }
    out.Bmp24(std::string("gfx\\interface\\") + c.name + ".bmp", img);
    ImageRgb shown = img;
    for (Rgb& p : shown.px) {
      if (p.r == 0 && p.g == 255 && p.b == 0) p = {60, 60, 64};
    }
    // The paste starts one pixel inside the cell. The counter must advance once for each cursor,
    // in step with the loop.
    PasteRgb(strip, shown, i * 34 + 1, 1);
    ++i;
  }
  out.AddToSheet("Interface", "cursors", strip);
}

// ---------------------------------------------------------------------------------------
// Window tiles: a carved dark-wood frame with a gold line; the inside is the window key
// grey, through which the background shows darkened.

std::uint8_t FramePixel(int d, int band) {
  // d: distance from the outer edge (0 = outermost); band: frame thickness.
  if (d == 0) return Grey(0);
  // The tests go from the outside in, and the first that matches wins. For a band of 6 the
  // distances 0 to 5 give black, gold 11, wood 4, wood 5, gold 8 and near black, and from 6 on the
  // window key.
  if (d == 1) return Shade(kGold, 11);
  if (d == band - 1) return Grey(1);
  // The inner gold line is drawn only on the wide frame. In a band of 4 it would fall on distance
  // 2, right beside the outer gold line, and leave no wood between them.
  if (d == band - 2 && band > 4) return Shade(kGold, 8);
  if (d < band) return Shade(kWood, 4 + (d % 2));
  return kWindowKey;
}

void WindowTiles(Output& out) {
  const Palette pal = MasterPalette();
  // The same nine tiles are made in two sizes. The large ones have a frame of 6 pixels and the
  // small ones of 4, and the prefix keeps their file names apart.
  for (int size : {16, 8}) {
    int band = size == 16 ? 6 : 4;
    std::string prefix = size == 16 ? "win_" : "win8_";
    // Distance to the frame's outer edges that a tile touches: left, top, right, bottom.
    struct T {
      const char* name;
      bool l, t, r, b;
    };
    // The flags say which sides of the window the tile lies on. A corner has two, an edge one and
    // the centre none.
    const T tiles[9] = {{"b", false, false, false, true},  {"bl", true, false, false, true},
                        {"br", false, false, true, true},  {"c", false, false, false, false},
                        {"cl", true, false, false, false}, {"cr", false, false, true, false},
                        {"t", false, true, false, false},  {"tl", true, true, false, false},
                        {"tr", false, true, true, false}};
    Image8 preview(size * 3, size * 3);
    for (const T& t : tiles) {
      Image8 img(size, size);
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          // The large start value stands for being far from any edge. The centre tile keeps it, so
          // FramePixel returns the window key for every pixel there.
          int d = 1000;
          // Taking the smallest distance to the sides touched makes the frame's lines turn the
          // corner by themselves. In the top left tile the pixel (3, 9) has the distance 3, the
          // same as the pixel beside it in the row below.
          if (t.l) d = std::min(d, x);
          if (t.t) d = std::min(d, y);
          if (t.r) d = std::min(d, size - 1 - x);
          if (t.b) d = std::min(d, size - 1 - y);
          img.Set(x, y, FramePixel(d, band));
        }
      }
      // A gold stud in the corners.
      if ((t.l || t.r) && (t.t || t.b)) {
        // The stud is centred in the square where the two arms of the frame meet. In a large tile
        // that is 3 pixels from each outer side, so 3 or 13.
        double cx = t.l ? band / 2.0 : size - band / 2.0, cy = t.t ? band / 2.0 : size - band / 2.0;
        FillBall(img, cx, cy, band / 2.6, band / 2.6, kGold, 10, 3);
      }
      out.Bmp8("gfx\\interface\\" + prefix + t.name + ".bmp", img, pal);
      // The flags also give the tile's place in the 3 x 3 preview, so the sheet shows a whole
      // small window and a seam that does not match is easy to see.
      int px = t.l ? 0 : t.r ? 2 : 1, py = t.t ? 0 : t.b ? 2 : 1;
      Paste(preview, img, px * size, py * size);
    }
    ImageRgb shown = ToRgb(preview, pal, {0, 0, 0});
    ImageRgb big(shown.w * 3, shown.h * 3);
    PasteRgb(big, shown, 0, 0, 3);
    out.AddToSheet("Interface", prefix + "* (x3)", big);
  }
}

// ---------------------------------------------------------------------------------------
// Text-button skins: left cap, centre tile and right cap for each of four states.

void ButtonSkins(Output& out) {
  const Palette pal = MasterPalette();
  struct Skin {
    const char* name;
    int height, cap, centre;
  };
  const Skin skins[2] = {{"tb", 28, 8, 8}, {"tbsmall", 20, 6, 8}};
  const char* states[4] = {"plain", "over", "down", "dis"};
  for (const Skin& s : skins) {
    // Each state takes two caps and four centre tiles plus a gap of 6 pixels, and the four gaps
    // make the 24. For the large skin that is 48 * 4 + 24, or 216 pixels. The offset ox further
    // down uses the same sum.
    Image8 preview((s.cap * 2 + s.centre * 4) * 4 + 24, s.height);
    for (int st = 0; st < 4; ++st) {
      int ramp = st == 3 ? kStone : kWood;
      int lift = st == 1 ? 2 : st == 2 ? -2 : 0;
      // Works out one pixel of an imagined button 1000 pixels wide, from which all three pieces
      // are cut. The edge flags say which end, if any, the piece contains. The pieces fit together
      // because each takes its rows from this same rule.
      auto pixel = [&](int x, int y, int width, bool leftEdge, bool rightEdge) -> std::uint8_t {
        int h = s.height;
        // Rounded ends.
        int ex = leftEdge ? x : rightEdge ? width - 1 - x : 99;
        int ey = std::min(y, h - 1 - y);
        // This removes three pixels in each corner, (0, 0), (1, 0) and (0, 1), and the next test
        // draws the black line along the cut. The order matters, because that test would otherwise
        // paint the corner's pixels black.
        if (ex < 3 && ey < 3 && ex + ey < 2) return kClear;
        if (y == 0 || y == h - 1 || ex == 0 || (ex + ey == 2 && ex < 3)) return Grey(0);
        if (y == 1 || ex == 1) return st == 3 ? Grey(7) : Shade(kGold, 12 + lift / 2);
        if (y == h - 2 || ex == width - 2) return st == 3 ? Grey(4) : Shade(kGold, 6);
        double t = static_cast<double>(y) / h;
        // The face darkens by up to four shades from top to bottom, starting at 9 when plain, 11
        // when the pointer is over it and 7 when pressed. The extra term for the pressed state
        // nearly cancels the fall, so the face stays at 7 or 6 and looks flat.
        int shade = 9 + lift - static_cast<int>(t * 5) + (st == 2 ? static_cast<int>(t * 4) : 0);
        return Shade(ramp, st == 3 ? shade + 2 : shade);
      };
      Image8 left(s.cap, s.height), right(s.cap, s.height), centre(s.centre, s.height);
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.cap; ++x) {
          left.Set(x, y, pixel(x, y, 1000, true, false));
          // The right cap is taken from the last columns of the imagined button, so its final
          // column is 999 and has the edge distance 0.
          right.Set(x, y, pixel(x + 1000 - s.cap, y, 1000, false, true));
        }
        // Columns from the middle are far from both ends, and their colour depends only on the
        // row. The centre tile can therefore be repeated as often as a button's width needs.
        for (int x = 0; x < s.centre; ++x) centre.Set(x, y, pixel(500 + x, y, 1000, false, false));
      }
      std::string base = std::string("gfx\\interface\\") + s.name + "_" + states[st];
      out.Bmp8(base + "_l.bmp", left, pal);
      out.Bmp8(base + "_c.bmp", centre, pal);
      out.Bmp8(base + "_r.bmp", right, pal);
      int ox = st * (s.cap * 2 + s.centre * 4 + 6);
      Paste(preview, left, ox, 0);
      // The preview puts a button together from its left cap, a run of centre tiles and its right
      // cap, so any seam between the pieces shows on the sheet.
      for (int k = 0; k < 4; ++k) Paste(preview, centre, ox + s.cap + k * s.centre, 0);
      Paste(preview, right, ox + s.cap + 4 * s.centre, 0);
    }
    ImageRgb shown = ToRgb(preview, pal, {60, 60, 64});
    ImageRgb big(shown.w * 2, shown.h * 2);
    PasteRgb(big, shown, 0, 0, 2);
    out.AddToSheet("Interface", std::string(s.name) + "_* (x2)", big);
  }
}

// ---------------------------------------------------------------------------------------
// Image buttons: strips of four frames (plain, over, down, disabled).

enum class Glyph { kUp, kDown, kKnob, kRadio };

// Draws the four states of a small button in one strip. The ramp and base shade give the normal
// colour, and the states are derived from them: two shades lighter when the pointer is over it,
// two darker when pressed, and three lighter on the stone ramp when disabled.
Image8 ButtonStrip(int fw, int fh, Glyph glyph, int ramp, int base) {
  Image8 img(fw * 4, fh);
  for (int st = 0; st < 4; ++st) {
    int ox = st * fw;
    int r = st == 3 ? kStone : ramp;
    int lift = st == 1 ? 2 : st == 2 ? -2 : 0;
    int b = base + lift + (st == 3 ? 3 : 0);
    if (glyph == Glyph::kRadio) {
      double cx = ox + fw / 2.0, cy = fh / 2.0;
      FillBall(img, cx, cy, fw / 2.0 - 1.2, fh / 2.0 - 1.2, r, b, 3);
      // The smaller ball is four shades darker and leaves a ring of the first one visible around
      // it. Only the down frame adds the gold dot, so that frame shows the chosen option.
      FillBall(img, cx, cy, fw / 2.0 - 3.4, fh / 2.0 - 3.4, r, b - 4, -2);
      if (st == 2) FillBall(img, cx, cy, fw / 4.0, fh / 4.0, kGold, 12, 3);
      // Leaves the loop's body early, because the square face and the glyphs below do not belong
      // to a radio button.
      continue;
    }
    // The pressed glyph moves one pixel right and down.
    int inset = st == 2 ? 1 : 0;
    // One pixel on each side of the frame is left unpainted for the outline drawn at the end.
    for (int y = 1; y < fh - 1; ++y) {
      for (int x = 1; x < fw - 1; ++x) {
        int shade = b - y * 4 / fh;
        // The bevel lightens the top and left lines by 3 and darkens the bottom and right ones by
        // 3. Where a light line meets a dark one, as at the lower left, the two cancel out and the
        // face shade remains.
        if (x == 1 || y == 1) shade += 3;
        if (x == fw - 2 || y == fh - 2) shade -= 3;
        img.Set(ox + x, y, Shade(r, shade));
      }
    }
    double cx = ox + fw / 2.0 + inset, cy = fh / 2.0 + inset;
    std::uint8_t ink = st == 3 ? Grey(6) : Shade(kGold, 13 + lift / 2);
    // The glyph's half size follows the shorter side: 4.5 in a frame of 16 x 16 and 2.5 in one of
    // 12 x 12. A frame whose shorter side is 7 pixels or less would leave nothing to draw.
    double s = std::min(fw, fh) / 2.0 - 3.5;
    if (glyph == Glyph::kUp) {
      FillPolygonIndex(img, {{cx, cy - s}, {cx + s, cy + s * 0.7}, {cx - s, cy + s * 0.7}}, ink);
    } else if (glyph == Glyph::kDown) {
      FillPolygonIndex(img, {{cx - s, cy - s * 0.7}, {cx + s, cy - s * 0.7}, {cx, cy + s}}, ink);
    } else {
      // The knob has three grip lines, three rows apart around its middle. In a frame 24 high they
      // are rows 9, 12 and 15 when not pressed.
      for (int k = -1; k <= 1; ++k) {
        for (int x = static_cast<int>(cx - s); x <= static_cast<int>(cx + s); ++x) {
          img.Set(x, static_cast<int>(cy) + k * 3, ink);
        }
      }
    }
  }
  Outline(img);
  return img;
}

void ScrollBars(Output& out) {
  const Palette pal = MasterPalette();
  struct Style {
    const char* up;
    const char* down;
    const char* knob;
    int w, h, knobH, ramp, base;
  };
  // Each style names its three files and gives the arrow's width and height, the knob's height,
  // the ramp and the base shade. The knob shares the arrow's width but is higher.
  const Style styles[4] = {
      {"gfx\\interface\\menu\\scrollbar_top.bmp", "gfx\\interface\\menu\\scrollbar_bottom.bmp",
       "gfx\\interface\\menu\\scrollbar_bar.bmp", 16, 16, 24, kWood, 8},
      {"gfx\\interface\\menu\\scrollbar_small_upp.bmp",
       "gfx\\interface\\menu\\scrollbar_small_ner.bmp",
       "gfx\\interface\\menu\\scrollbar_small_bar.bmp", 12, 12, 16, kWood, 8},
      {"gfx\\interface\\frontend\\scrollbar_top.bmp",
       "gfx\\interface\\frontend\\scrollbar_bottom.bmp",
       "gfx\\interface\\frontend\\scrollbar_bar.bmp", 16, 16, 24, kGold, 7},
      {"gfx\\interface\\eyr\\scrollbar_dark_pilupp.bmp",
       "gfx\\interface\\eyr\\scrollbar_dark_pilner.bmp",
       "gfx\\interface\\eyr\\scrollbar_dark_knapp.bmp", 16, 16, 24, kStone, 5}};
  for (const Style& s : styles) {
    Image8 up = ButtonStrip(s.w, s.h, Glyph::kUp, s.ramp, s.base);
    Image8 down = ButtonStrip(s.w, s.h, Glyph::kDown, s.ramp, s.base);
    Image8 knob = ButtonStrip(s.w, s.knobH, Glyph::kKnob, s.ramp, s.base);
    out.Bmp8(s.up, up, pal);
    out.Bmp8(s.down, down, pal);
    out.Bmp8(s.knob, knob, pal);
    // Three strips of four frames stand side by side with a gap of 4 pixels between them, hence
    // the extra 8. The height is the knob's, since it is the tallest.
    Image8 preview(s.w * 4 * 3 + 8, s.knobH);
    Paste(preview, up, 0, 0);
    Paste(preview, down, s.w * 4 + 4, 0);
    Paste(preview, knob, s.w * 8 + 8, 0);
    std::string name = s.knob;
    // The 10 is the length of the text searched for, so the caption begins after it, as in
    // menu\scrollbar_bar.bmp. Every knob path in the table has to contain that text.
    Sheet8(out, name.substr(name.find("interface\\") + 10), preview, pal, 2);
  }
}

// The open background holds the entry list (85 rows from y 33, its entries drawn 6 rows
// higher) and the list's arrows (16 rows above and below it, at x 132 to 148), with a
// border below the down arrow: the drop-down closes when the pointer leaves it. Its divider
// runs between the selected text (rows 7 to 20) and the first entry (from row 27).
void Dropdown(Output& out) {
  const Palette pal = MasterPalette();
  // The first pass makes the closed background, 30 high, and the second the open one, 140 high.
  // The file names end in 1 and 2 for them, not 0 and 1.
  for (int open = 0; open <= 1; ++open) {
    int w = 160, h = open ? 140 : 30;
    Image8 bg(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The distance to the nearest side selects the three border lines, and everything further
        // in is wood. The comparison inside the wood's shade adds 1 on each seventh diagonal,
        // which gives a faint slanting grain.
        int d = std::min({x, y, w - 1 - x, h - 1 - y});
        std::uint8_t v = d == 0   ? Grey(0)
                         : d == 1 ? Shade(kGold, 10)
                         : d == 2 ? Grey(1)
                                  : Shade(kWood, 3 + ((x + y) % 7 == 0));
        bg.Set(x, y, v);
      }
    }
    if (open) {
      // Row 24 lies in the free space between the text and the first entry. The line must not be
      // moved without checking both.
      for (int x = 6; x < w - 6; ++x) bg.Set(x, 24, Shade(kGold, 8));
    }
    out.Bmp8(std::string("gfx\\interface\\frontend\\bg_dropdown_") + (open ? "2" : "1") + ".bmp",
             bg, pal);
    // The arrow shows what a click will do: up to close the open list, down to open the closed
    // one.
    Image8 btn = ButtonStrip(20, 20, open ? Glyph::kUp : Glyph::kDown, kWood, 8);
    out.Bmp8(std::string("gfx\\interface\\frontend\\btn_dropdown_") + (open ? "2" : "1") + ".bmp",
             btn, pal);
    if (!open) Sheet8(out, "bg_dropdown_1", bg, pal, 1);
    Sheet8(out, std::string("btn_dropdown_") + (open ? "2" : "1"), btn, pal, 2);
  }
}

// The message log's toggle: a small tab with an arrow, four frames.
void MessageLogToggle(Output& out) {
  // The frame is wider than high, so the arrow's size comes from the height of 14 and its half
  // size is 3.5.
  Image8 img = ButtonStrip(22, 14, Glyph::kDown, kWood, 8);
  out.Bmp8("gfx\\interface\\Message_Ena_Disa.bmp", img, MasterPalette());
  Sheet8(out, "Message_Ena_Disa", img, MasterPalette(), 3);
}

void RadioButton(Output& out) {
  // At this size the ring has a radius of 6.8, the darker well 4.6 and the dot of the chosen state
  // 4.
  Image8 img = ButtonStrip(16, 16, Glyph::kRadio, kWood, 8);
  out.Bmp8("gfx\\settings\\btn_radio.bmp", img, MasterPalette());
  Sheet8(out, "btn_radio", img, MasterPalette(), 3);
}

// The plaque around the start-up loading bar: 480 x 58, placed at (160, 509); the bar shows
// through the green window at (38, 17)-(442, 46).
void LoadingBar(Output& out) {
  ImageRgb img(480, 58, kKeyGreen);
  // The plaque is three six-sided shapes laid over each other: dark, gilt and wood. Each is about
  // two pixels smaller than the last, and what remains visible of the lower ones forms the rims.
  std::vector<Vec2> plaque = {{8, 4}, {472, 4}, {479, 29}, {472, 54}, {8, 54}, {0, 29}};
  FillPolygonRgb(img, plaque, Solid({24, 16, 10}));
  std::vector<Vec2> inner = {{10, 6}, {470, 6}, {477, 29}, {470, 52}, {10, 52}, {2, 29}};
  FillPolygonRgb(img, inner, Solid({214, 168, 70}));
  std::vector<Vec2> wood = {{12, 8}, {468, 8}, {474, 29}, {468, 50}, {12, 50}, {5, 29}};
  FillPolygonRgb(img, wood, [](double x, double y) {
    double n = Fractal(x / 40.0, y / 3.0, 3, 5u);
    return Mix(Rgb{70, 42, 22}, Rgb{124, 80, 44}, n);
  });
  for (int s = -1; s <= 1; s += 2) {
    // The studs stand at x 20 and x 460, between the pointed ends and the window.
    double cx = 240 + s * 220;
    FillEllipseRgb(img, cx, 29, 5, 5, Solid({24, 16, 10}));
    FillEllipseRgb(img, cx, 29, 4, 4, Solid({230, 190, 80}));
    FillEllipseRgb(img, cx - 1, 28, 1.6, 1.6, Solid({255, 240, 180}));
  }
  // The dark and gilt rectangles are each one pixel larger on every side than what follows, and so
  // leave two thin lines around the window.
  FillRectRgb(img, 36, 15, 444, 48, Solid({24, 16, 10}));
  FillRectRgb(img, 37, 16, 443, 47, Solid({214, 168, 70}));
  for (int y = 17; y < 46; ++y) {
    // The opening is set pixel by pixel to the exact key, after all the wood and gilt, so that the
    // bar behind it shows through. It covers x 38 to 441 and y 17 to 45.
    for (int x = 38; x < 442; ++x) img.Set(x, y, kKeyGreen);
  }
  // The sloping ends of the plaque were drawn against green, so their mixed pixels have to be
  // settled before the picture is written.
  HardenKey(img);
  out.Bmp24("gfx\\loadingbar.bmp", img);
  Sheet24(out, "loadingbar", img);
}

// The text window's default picture: a coast with a ship under way.
void InfoPicture(Output& out) {
  const int w = 160, h = 96;
  ImageRgb img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double t = static_cast<double>(y) / h;
      Rgb c = y < 52 ? Mix(Rgb{112, 150, 196}, Rgb{236, 210, 168}, t / 0.55)
                     : Mix(Rgb{46, 90, 124}, Rgb{22, 50, 76}, (t - 0.55) / 0.45);
      // Only the sea gets this variation. The noise is stretched three times as far across as
      // down, which makes it look like long low waves.
      if (y >= 52) c = Scale(c, 0.9 + 0.2 * Fractal(x / 6.0, y / 2.0, 2, 9u));
      img.Set(x, y, c);
    }
  }
  // Both coasts end at row 54, two rows below the horizon at 52, so that no strip of sky or water
  // shows between land and sea.
  std::vector<Vec2> hills = {{0, 54},  {0, 40},  {20, 34}, {42, 38},
                             {60, 30}, {78, 40}, {96, 44}, {96, 54}};
  FillPolygonRgb(img, hills, Solid({62, 88, 60}));
  std::vector<Vec2> far = {{90, 54}, {104, 44}, {130, 40}, {160, 46}, {160, 54}};
  FillPolygonRgb(img, far, Solid({96, 118, 110}));
  // Ship.
  FillPolygonRgb(img, {{70, 62}, {118, 62}, {126, 56}, {122, 68}, {74, 70}, {62, 58}},
                 Solid({92, 58, 30}));
  FillCapsuleRgb(img, {95, 62}, {95, 30}, 1.0, Solid({70, 44, 24}));
  // Dividing x by 5 and testing for odd or even gives upright stripes five pixels wide, red and
  // pale in turn.
  FillPolygonRgb(img, {{80, 34}, {110, 34}, {112, 56}, {78, 56}}, [](double x, double) {
    return static_cast<int>(x / 5) % 2 ? Rgb{196, 40, 36} : Rgb{236, 226, 200};
  });
  // The six shields are drawn over the hull, eight pixels apart from x 76 to 116, with blue and
  // gold alternating.
  for (int k = 0; k < 6; ++k)
    FillEllipseRgb(img, 76 + k * 8, 64, 2.4, 2.4,
                   Solid(k % 2 ? Rgb{220, 180, 50} : Rgb{40, 70, 160}));
  // Frame.
  FrameRingsRgb(img, {{24, 16, 10}, {214, 168, 70}});
  out.Bmp24("gfx\\interface\\infopics\\infopic_1.bmp", img);
  Sheet24(out, "infopic_1", img);
}

// The pictures of the scripted events, one for each style 1 to 6: the same coast under
// skies of their own (dawn, noon, storm, dusk, winter, night).
void EventPictures(Output& out) {
  const int w = 160, h = 96;
  // Each row holds the colour at the top of the sky and the colour at the horizon for one style.
  // The styles count from 1 and the rows from 0, hence the style - 1 below.
  static constexpr Rgb kSky[6][2] = {
      {{236, 170, 120}, {250, 226, 176}}, {{96, 150, 210}, {210, 226, 240}},
      {{70, 76, 90}, {130, 136, 146}},    {{150, 90, 120}, {240, 160, 90}},
      {{190, 206, 222}, {240, 244, 250}}, {{14, 20, 46}, {50, 60, 100}}};
  for (int style = 1; style <= 6; ++style) {
    ImageRgb img(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double t = static_cast<double>(y) / h;
        Rgb c = y < 52 ? Mix(kSky[style - 1][0], kSky[style - 1][1], t / 0.55)
                       : Mix(Rgb{46, 90, 124}, Rgb{22, 50, 76}, (t - 0.55) / 0.45);
        // Adding the style to the seed gives each picture its own waves. The headland's seeds are
        // fixed, so its outline and texture are the same in all six.
        if (y >= 52) c = Scale(c, 0.9 + 0.2 * Fractal(x / 6.0, y / 2.0, 2, 9u + style));
        // A headland on the left.
        if (y >= 40 && x < 50 - (y - 40) / 2 + static_cast<int>(6 * Fractal(y / 4.0, 1.0, 2, 3u)))
          c = Scale(Rgb{70, 96, 52}, 0.8 + 0.3 * Fractal(x / 3.0, y / 3.0, 2, 5u));
        img.Set(x, y, c);
      }
    }
    FrameRingsRgb(img, {{24, 16, 10}, {214, 168, 70}});
    // There is no underscore in these names, unlike infopic_1 from InfoPicture. Both go to the
    // same folder, and giving them the same name would make one overwrite the other.
    const std::string name = "infopic" + std::to_string(style);
    out.Bmp24("gfx\\interface\\infopics\\" + name + ".bmp", img);
    Sheet24(out, name, img);
  }
}

// The minimap's frame: 152 x 152, the key colour but for a thin gilt frame drawn over
// the edge of the minimap image.
void MinimapFrame(Output& out) {
  const int n = 152;
  ImageRgb img(n, n, kKeyGreen);
  // The rings are drawn straight onto the key, so the whole inside stays transparent.
  FrameRingsRgb(img, {{24, 16, 10}, {214, 168, 70}, {110, 76, 34}});
  // Small rivets at the corners.
  for (int cy : {6, n - 7}) {
    // 6 and n - 7 are equally far from their sides: 6 pixels from column 0 and 6 from column 151.
    // The same holds for the rows.
    for (int cx : {6, n - 7}) {
      FillEllipseRgb(img, cx, cy, 2.5, 2.5, Solid({24, 16, 10}));
      FillEllipseRgb(img, cx, cy, 1.6, 1.6, Solid({230, 190, 80}));
    }
  }
  HardenKey(img);
  out.Bmp24("gfx\\map\\minimap_frame.bmp", img);
  Sheet24(out, "minimap_frame", img);
}

// The bar under the minimap: 152 wide and one row of bar buttons (36 pixels) high, dark
// wood with a gilt edge and sunken places for the buttons.
void MinimapButtonBase(Output& out) {
  // The width equals that of the minimap's frame, and the height equals the 36 pixels of a bar
  // button.
  const int w = 152, h = 36;
  ImageRgb img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double grain = Fractal(x / 30.0, y / 2.5, 3, 17u);
      img.Set(x, y, Mix(Rgb{54, 34, 18}, Rgb{104, 68, 38}, grain));
    }
  }
  for (int x = 0; x < w; ++x) {
    img.Set(x, 0, {24, 16, 10});
    img.Set(x, 1, {214, 168, 70});
    img.Set(x, h - 2, {110, 76, 34});
    img.Set(x, h - 1, {24, 16, 10});
  }
  for (int y = 0; y < h; ++y) {
    img.Set(0, y, {24, 16, 10});
    img.Set(1, y, {214, 168, 70});
    img.Set(w - 2, y, {110, 76, 34});
    img.Set(w - 1, y, {24, 16, 10});
  }
  // Four sunken places, 32 wide, for the buttons of the row.
  for (int k = 0; k < 4; ++k) {
    // The places start at x 6, 42, 78 and 114. The step of 36 is the width of one button in
    // BarButtons, and the last place ends at 146, inside the gilt edge.
    const int x0 = 6 + k * 36, y0 = 3;
    FillRectRgb(img, x0, y0, x0 + 32, y0 + 30, Solid({30, 20, 12}));
    // The lighter rectangle is shifted by one pixel right and down, so a dark line remains along
    // the top and left. That line reads as shadow and makes the place look sunken.
    FillRectRgb(img, x0 + 1, y0 + 1, x0 + 32, y0 + 30, Solid({70, 46, 26}));
  }
  out.Bmp24("gfx\\interface\\button area\\minimap_btn_base.bmp", img);
  Sheet24(out, "minimap_btn_base", img, 2);
}

// The bar buttons: a four-frame square background (plain, over, down, disabled) one bar
// row high, the icons drawn over it (key green but for the sign) and the empty icon of the
// generic buttons.
void BarButtons(Output& out) {
  const int n = 36;
  const std::string folder = "gfx\\interface\\button area\\";
  ImageRgb bg(4 * n, n, kKeyGreen);
  for (int f = 0; f < 4; ++f) {
    const int x0 = f * n;
    const Rgb face = f == 0 ? Rgb{112, 74, 40} : f == 1 ? Rgb{146, 100, 56}
                   : f == 2 ? Rgb{80, 52, 28} : Rgb{88, 84, 80};
    // The light and dark edge colours change places in the pressed frame, which turns the raised
    // bevel into a sunken one.
    const Rgb light = f == 2 ? Rgb{40, 26, 14} : Rgb{226, 182, 84};
    const Rgb shade = f == 2 ? Rgb{226, 182, 84} : Rgb{40, 26, 14};
    // The face stops two pixels short of each side, leaving room for the bevel line and the dark
    // outer line. The noise uses the position in the whole strip, so the grain differs from frame
    // to frame.
    FillRectRgb(bg, x0 + 2, 2, x0 + n - 2, n - 2, [&](double x, double y) {
      return Scale(face, 0.85 + 0.3 * Fractal(x / 9.0, y / 3.0, 2, 23u));
    });
    // Counting from 1 to n - 2 leaves the four corner pixels of each frame in the key colour,
    // which rounds the button slightly.
    for (int k = 1; k < n - 1; ++k) {
      bg.Set(x0 + k, 1, light);
      bg.Set(x0 + 1, k, light);
      bg.Set(x0 + k, n - 2, shade);
      bg.Set(x0 + n - 2, k, shade);
      bg.Set(x0 + k, 0, {20, 14, 8});
      bg.Set(x0 + 0, k, {20, 14, 8});
      bg.Set(x0 + k, n - 1, {20, 14, 8});
      bg.Set(x0 + n - 1, k, {20, 14, 8});
    }
  }
  out.Bmp24(folder + "btn_bg_square.bmp", bg);
  Sheet24(out, "btn_bg_square", bg, 2);

  const Rgb ink = {246, 226, 160};
  const Rgb dark = {30, 20, 12};
  // Every icon goes through the same steps: start from the key, draw, harden the edges, write. The
  // hardening must lie between the drawing and the writing, because the shapes' edges are mixed
  // with green until then. The name includes the extension and also serves as the caption.
  auto icon = [&](const std::string& name, auto draw) {
    ImageRgb img(n, n, kKeyGreen);
    draw(img);
    HardenKey(img);
    out.Bmp24(folder + name, img);
    Sheet24(out, name, img, 2);
  };
  // A red flag on a pole, with a ring made from a light disc and a smaller dark one.
  icon("icon_locate_army.bmp", [&](ImageRgb& img) {
    FillCapsuleRgb(img, {13, 9}, {13, 27}, 1.2, Solid(dark));
    FillPolygonRgb(img, {{14, 9}, {26, 12}, {14, 16}}, Solid({200, 40, 36}));
    FillEllipseRgb(img, 24, 24, 5, 5, Solid(ink));
    FillEllipseRgb(img, 24, 24, 3, 3, Solid(dark));
  });
  icon("icon_locate_navy.bmp", [&](ImageRgb& img) {
    FillPolygonRgb(img, {{7, 21}, {29, 21}, {25, 27}, {11, 27}}, Solid(dark));
    FillCapsuleRgb(img, {18, 8}, {18, 21}, 1.0, Solid(dark));
    FillPolygonRgb(img, {{19, 9}, {27, 18}, {19, 18}}, Solid(ink));
  });
  icon("icon_zoom_in.bmp", [&](ImageRgb& img) {
    FillEllipseRgb(img, 16, 16, 8, 8, Solid(dark));
    FillEllipseRgb(img, 16, 16, 6, 6, Solid({160, 200, 220}));
    FillCapsuleRgb(img, {22, 22}, {28, 28}, 2.0, Solid(dark));
    // The plus sign is this bar and the upright one after it. The zoom-out icon repeats all the
    // other shapes and leaves out the upright, so a change to the lens belongs in both.
    FillRectRgb(img, 12, 15, 21, 17, Solid(dark));
    FillRectRgb(img, 15, 12, 17, 21, Solid(dark));
  });
  icon("icon_zoom_out.bmp", [&](ImageRgb& img) {
    FillEllipseRgb(img, 16, 16, 8, 8, Solid(dark));
    FillEllipseRgb(img, 16, 16, 6, 6, Solid({160, 200, 220}));
    FillCapsuleRgb(img, {22, 22}, {28, 28}, 2.0, Solid(dark));
    FillRectRgb(img, 12, 15, 21, 17, Solid(dark));
  });
  icon("icon_menu.bmp", [&](ImageRgb& img) {
    for (int k = 0; k < 3; ++k) FillRectRgb(img, 9, 10 + 6 * k, 27, 13 + 6 * k, Solid(ink));
  });
  icon("icon_vp.bmp", [&](ImageRgb& img) {
    FillPolygonRgb(img, {{9, 24}, {9, 12}, {13, 17}, {18, 9}, {23, 17}, {27, 12}, {27, 24}},
                   Solid({230, 190, 80}));
    FillRectRgb(img, 9, 24, 27, 27, Solid({180, 140, 50}));
  });
  icon("icon_quick_save.bmp", [&](ImageRgb& img) {
    FillRectRgb(img, 10, 8, 26, 28, Solid(ink));
    FillRectRgb(img, 13, 8, 23, 14, Solid(dark));
    FillCapsuleRgb(img, {18, 16}, {18, 24}, 1.5, Solid({200, 40, 36}));
    // The arrow points down into the disk for saving. The load icon uses the same disk with a
    // green arrow pointing up, so direction and colour both tell the two apart.
    FillPolygonRgb(img, {{14, 22}, {22, 22}, {18, 27}}, Solid({200, 40, 36}));
  });
  icon("icon_quick_load.bmp", [&](ImageRgb& img) {
    FillRectRgb(img, 10, 8, 26, 28, Solid(ink));
    FillRectRgb(img, 13, 8, 23, 14, Solid(dark));
    FillCapsuleRgb(img, {18, 19}, {18, 27}, 1.5, Solid({40, 110, 60}));
    FillPolygonRgb(img, {{14, 20}, {22, 20}, {18, 15}}, Solid({40, 110, 60}));
  });
  icon("icon_pause.bmp", [&](ImageRgb& img) {
    FillRectRgb(img, 11, 9, 16, 27, Solid(ink));
    FillRectRgb(img, 20, 9, 25, 27, Solid(ink));
  });
  // Nothing is drawn here, so the icon is wholly transparent and a button that uses it shows only
  // its background.
  ImageRgb empty(n, n, kKeyGreen);
  out.Bmp24(folder + "empty.bmp", empty);
}

// Ring frames of the order and selection pictures, drawn with the master palette (the
// game draws the order pictures with "armypalette 3.bmp", the master layout).
Image8 RingStrip(int size, int frames, int ramp, double r0, double r1, bool cross) {
  std::vector<Image8> strip;
  for (int f = 0; f < frames; ++f) {
    Image8 frame(size, size);
    // The last frame gets exactly 1, so r1 is really reached. A single frame would mean dividing
    // zero by zero, and it uses 0 instead.
    const double t = frames > 1 ? static_cast<double>(f) / (frames - 1) : 0.0;
    const double r = r0 + (r1 - r0) * t;
    const double c = (size - 1) / 2.0;
    // The ring darkens as the animation runs, from shade 14 in the first frame to 8 in the last.
    const int shade = 14 - static_cast<int>(6 * t);
    // The height is 0.6 of the width, so the ring appears to lie on the ground.
    FillEllipse(frame, c, c * 1.0, r, r * 0.6, ramp, Flat(shade));
    // The ring is a filled ellipse whose middle is set back to index 0. Very small ones skip this
    // and stay solid, as in the first frame of the move order, where the radius is 2.
    if (r > 2.5) FillEllipseIndex(frame, c, c, r - 2.0, r * 0.6 - 1.6, 0);
    if (cross) {
      // The arms of the cross shrink from 7 pixels to 3 while the ring grows around them. The
      // cross is drawn last so that the hole does not erase it.
      const double a = 3.0 + 4.0 * (1.0 - t);
      FillCapsule(frame, {c - a, c - a}, {c + a, c + a}, 1.3, ramp, Flat(12));
      FillCapsule(frame, {c - a, c + a}, {c + a, c - a}, 1.3, ramp, Flat(12));
    }
    strip.push_back(frame);
  }
  return Strip(strip);
}

void OrderAndSelectionPictures(Output& out) {
  const Palette pal = MasterPalette();
  // The arguments are frame size, frame count, colour, first and last radius, and whether there is
  // a cross. The largest radius has to fit within half the frame: 14 in 32, 18 in 40 and 22 in 48.
  const Image8 move = RingStrip(32, 21, kGold, 2.0, 14.0, false);
  out.Bmp8("gfx\\interface\\moveorderanim.bmp", move, pal);
  Sheet8(out, "moveorderanim", move, pal, 1);
  const Image8 illegal = RingStrip(32, 10, kRed, 6.0, 12.0, true);
  out.Bmp8("gfx\\interface\\illegalmoveorder.bmp", illegal, pal);
  Sheet8(out, "illegalmoveorder", illegal, pal, 1);
  const Image8 army = RingStrip(40, 13, kGold, 18.0, 12.0, false);
  out.Bmp8("gfx\\interface\\selectanim_army.bmp", army, pal);
  Sheet8(out, "selectanim_army", army, pal, 1);
  const Image8 navy = RingStrip(48, 13, kBlue, 22.0, 15.0, false);
  out.Bmp8("gfx\\interface\\selectanim_navy.bmp", navy, pal);
  Sheet8(out, "selectanim_navy", navy, pal, 1);
  // Over the strength bar (32 x 7) of a selected unit: a frame that pulses.
  std::vector<Image8> bars;
  for (int f = 0; f < 9; ++f) {
    Image8 bar(32, 7);
    // The brightness climbs for the first five frames and falls for the rest, in steps of 0, 1, 2,
    // 3, 4, 3, 2, 1, 0. It ends where it began, so the animation repeats without a jump.
    const int shade = 8 + (f < 5 ? f : 8 - f) * 2;
    // Only the outermost pixels are drawn. The frame has the same 32 x 7 size as the picture in
    // StatusBar, and the two must stay equal for it to fit around the bar.
    for (int x = 0; x < 32; ++x) {
      bar.Set(x, 0, Shade(kGold, shade));
      bar.Set(x, 6, Shade(kGold, shade));
    }
    for (int y = 0; y < 7; ++y) {
      bar.Set(0, y, Shade(kGold, shade));
      bar.Set(31, y, Shade(kGold, shade));
    }
    bars.push_back(bar);
  }
  // The minimap dots: 6 x 6, red and pink.
  for (const auto& [name, colour] : {std::pair<const char*, Rgb>{"dot_red", {210, 30, 24}},
                                     std::pair<const char*, Rgb>{"dot_pink", {240, 140, 170}}}) {
    ImageRgb dot(6, 6, kKeyGreen);
    // The dark disc is one pixel larger than the coloured one on top, which leaves a rim that
    // keeps the dot visible on any map colour.
    FillEllipseRgb(dot, 2.5, 2.5, 3.0, 3.0, Solid({20, 10, 8}));
    FillEllipseRgb(dot, 2.5, 2.5, 2.0, 2.0, Solid(colour));
    HardenKey(dot);
    out.Bmp24(std::string("gfx\\interface\\") + name + ".bmp", dot);
    Sheet24(out, name, dot, 4);
  }
  const Image8 select = Strip(bars);
  out.Bmp8("gfx\\interface\\statusbarselect.bmp", select, pal);
  Sheet8(out, "statusbarselect", select, pal, 3);
}

// ---------------------------------------------------------------------------------------
// The top bar's icons and attitude faces, and the combat strip's pieces.

void TopBarPictures(Output& out) {
  const int n = 18;
  const Rgb ink = {238, 214, 140};
  const Rgb dark = {36, 24, 14};
  // Works like the helper in BarButtons, but takes the path and the caption separately, because
  // one of the icons goes to a different folder from the rest.
  auto icon = [&](const std::string& path, const std::string& name, auto draw) {
    ImageRgb img(n, n, kKeyGreen);
    draw(img);
    HardenKey(img);
    out.Bmp24(path, img);
    Sheet24(out, name, img, 3);
  };
  const std::string folder = "gfx\\interface\\";
  icon(folder + "status_horse.bmp", "status_horse", [&](ImageRgb& img) {
    FillEllipseRgb(img, 9, 11, 6, 3.4, Solid({150, 96, 52}));
    FillCapsuleRgb(img, {12, 9}, {15, 3}, 1.6, Solid({150, 96, 52}));
    for (double x : {5.0, 8.0, 11.0, 13.0}) FillCapsuleRgb(img, {x, 12}, {x, 17}, 0.7, Solid(dark));
  });
  icon(folder + "status_bishop.bmp", "status_bishop", [&](ImageRgb& img) {
    FillPolygonRgb(img, {{9, 1}, {15, 8}, {13, 17}, {5, 17}, {3, 8}}, Solid({236, 232, 220}));
    FillCapsuleRgb(img, {9, 5}, {9, 13}, 0.8, Solid({200, 40, 40}));
    FillCapsuleRgb(img, {6, 8}, {12, 8}, 0.8, Solid({200, 40, 40}));
  });
  icon(folder + "status_tower.bmp", "status_tower", [&](ImageRgb& img) {
    FillRectRgb(img, 4, 5, 14, 17, Solid({150, 140, 128}));
    for (int x : {4, 8, 12}) FillRectRgb(img, x, 2, x + 2, 5, Solid({150, 140, 128}));
    FillRectRgb(img, 8, 11, 10, 17, Solid(dark));
  });
  icon(folder + "status_pawn.bmp", "status_pawn", [&](ImageRgb& img) {
    FillEllipseRgb(img, 9, 5, 3.2, 3.2, Solid({214, 176, 128}));
    FillPolygonRgb(img, {{4, 17}, {6, 9}, {12, 9}, {14, 17}}, Solid({120, 92, 50}));
  });
  icon(folder + "status_glory.bmp", "status_glory", [&](ImageRgb& img) {
    std::vector<Vec2> star;
    for (int k = 0; k < 10; ++k) {
      // Ten points, 36 degrees apart, alternate between the radii 8.2 and 3.4. Starting at -kPi /
      // 2 puts the first long point at the top.
      const double a = -kPi / 2 + k * kPi / 5, r = k % 2 ? 3.4 : 8.2;
      star.push_back({9 + r * std::cos(a), 9.5 + r * std::sin(a)});
    }
    FillPolygonRgb(img, star, Solid({246, 200, 60}));
  });
  icon(folder + "status_food.bmp", "status_food", [&](ImageRgb& img) {
    FillCapsuleRgb(img, {9, 17}, {9, 4}, 0.8, Solid({150, 110, 40}));
    for (int k = 0; k < 4; ++k) {
      FillEllipseRgb(img, 7, 4 + 3 * k, 1.6, 1.2, Solid({226, 186, 70}));
      FillEllipseRgb(img, 11, 4 + 3 * k, 1.6, 1.2, Solid({226, 186, 70}));
    }
  });
  icon(folder + "button area\\btn_bar_treasury.bmp", "btn_bar_treasury", [&](ImageRgb& img) {
    // The coins are stacked from the bottom up, each three pixels higher and a little brighter.
    // Drawing the lowest first lets each coin cover part of the one beneath.
    for (int k = 0; k < 4; ++k) FillEllipseRgb(img, 9, 15 - 3 * k, 6.5, 2.2, Solid(Scale({226, 190, 80}, 0.8 + 0.07 * k)));
  });
  // Five faces, very happy (green) to very angry (red).
  const Rgb faces[5] = {{60, 190, 60}, {150, 200, 60}, {220, 200, 60}, {230, 130, 50}, {210, 50, 40}};
  ImageRgb strip(5 * n, n, kKeyGreen);
  for (int f = 0; f < 5; ++f) {
    const double cx = f * n + 9;
    FillEllipseRgb(strip, cx, 9, 7.6, 7.6, Solid(dark));
    FillEllipseRgb(strip, cx, 9, 6.6, 6.6, Solid(faces[f]));
    FillEllipseRgb(strip, cx - 2.5, 7, 1, 1.2, Solid(dark));
    FillEllipseRgb(strip, cx + 2.5, 7, 1, 1.2, Solid(dark));
    // The bend moves the middle of the mouth one way and its ends the other. Face 0 has 1.8, so
    // the middle lies at 13.8 and the ends at 10.2, a smile because y grows downwards. Face 2 has
    // 0, a straight line, and face 4 has -1.8, a frown.
    const double bend = (2 - f) * 0.9;
    FillCapsuleRgb(strip, {cx - 3, 12 - bend}, {cx, 12 + bend}, 0.6, Solid(dark));
    FillCapsuleRgb(strip, {cx, 12 + bend}, {cx + 3, 12 - bend}, 0.6, Solid(dark));
  }
  HardenKey(strip);
  out.Bmp24(folder + "attitudes.bmp", strip);
  Sheet24(out, "attitudes", strip, 3);
  (void)ink;
}

void CombatStripPictures(Output& out) {
  const std::string folder = "gfx\\interface\\combat\\";
  const int h = 90;
  const Rgb wood = {70, 46, 26};
  const Rgb gold = {200, 160, 70};
  // Every piece of the strip starts from this panel. The common height of 90 and the gilt lines
  // along the top and bottom make the pieces join into one bar when they are set side by side.
  auto panel = [&](int w) {
    ImageRgb img(w, h, kKeyGreen);
    FillRectRgb(img, 0, 0, w, h, [&](double x, double y) {
      return Scale(wood, 0.8 + 0.3 * Fractal(x / 7.0, y / 5.0, 2, 41u));
    });
    FillRectRgb(img, 0, 0, w, 2, Solid(gold));
    FillRectRgb(img, 0, h - 2, w, h, Solid(gold));
    return img;
  };
  auto write = [&](const std::string& name, const ImageRgb& img) {
    out.Bmp24(folder + name, img);
    Sheet24(out, name, img, 1);
  };
  ImageRgb left = panel(10);
  // The left end gets its gilt line on columns 0 and 1, and the right end gets one on columns 8
  // and 9, so the two close the bar on the outside.
  FillRectRgb(left, 0, 0, 2, h, Solid(gold));
  write("combat_bar_left.bmp", left);
  ImageRgb right = panel(10);
  FillRectRgb(right, 8, 0, 10, h, Solid(gold));
  write("combat_bar_right.bmp", right);
  ImageRgb shield = panel(48);
  // A dark recess of 36 x 44 pixels, centred across the 48 of the panel, in which the shield
  // stands.
  FillRectRgb(shield, 6, 12, 42, 56, Solid({30, 20, 12}));
  write("combat_shield_bg.bmp", shield);
  const Rgb steel = {196, 200, 210};
  const Rgb cloth = {170, 60, 40};
  // Gives each figure the same 44-pixel panel with a dark oval behind it, so that light and dark
  // drawings both stand out. The figure is drawn last and then written under the name given.
  auto figure = [&](const std::string& name, auto draw) {
    ImageRgb img = panel(44);
    FillEllipseRgb(img, 22, 38, 16, 24, Solid(Scale(wood, 0.6)));
    draw(img);
    write(name, img);
  };
  figure("combat_army1.bmp", [&](ImageRgb& img) {  // spears
    for (double x : {14.0, 22.0, 30.0}) FillCapsuleRgb(img, {x, 60}, {x, 10}, 1.0, Solid({150, 110, 60}));
    // The heads are drawn after the shafts and cover their upper ends: a shaft stops at y 10,
    // while the head spans y 6 to 14.
    for (double x : {14.0, 22.0, 30.0}) FillPolygonRgb(img, {{x - 3, 14}, {x, 6}, {x + 3, 14}}, Solid(steel));
  });
  figure("combat_army2.bmp", [&](ImageRgb& img) {  // crossbows
    FillCapsuleRgb(img, {22, 16}, {22, 58}, 2.0, Solid({120, 80, 40}));
    FillCapsuleRgb(img, {10, 26}, {34, 26}, 1.5, Solid(steel));
  });
  figure("combat_army3.bmp", [&](ImageRgb& img) {  // swords
    Sword(img, {16, 52}, -0.3, 36);
    Sword(img, {28, 52}, 0.3, 36);
  });
  figure("combat_army4.bmp", [&](ImageRgb& img) {  // horse
    FillEllipseRgb(img, 20, 40, 13, 8, Solid({150, 96, 52}));
    FillCapsuleRgb(img, {30, 36}, {36, 20}, 3.5, Solid({150, 96, 52}));
    for (double x : {11.0, 17.0, 23.0, 29.0}) FillCapsuleRgb(img, {x, 44}, {x, 60}, 1.4, Solid({60, 40, 24}));
  });
  figure("combat_army5.bmp", [&](ImageRgb& img) {  // knight
    FillEllipseRgb(img, 22, 24, 9, 10, Solid(steel));
    FillRectRgb(img, 14, 24, 30, 27, Solid({30, 30, 34}));
    FillPolygonRgb(img, {{10, 60}, {14, 36}, {30, 36}, {34, 60}}, Solid(cloth));
  });
  for (int kind = 1; kind <= 3; ++kind) {
    figure("combat_navy" + std::to_string(kind) + ".bmp", [&](ImageRgb& img) {
      // The hull grows with the kind. Its half width is 14, 18 and then 22, and 22 fills the
      // 44-pixel panel from side to side. The sail's foot widens by 3 pixels for each kind, and
      // the red band appears from the second kind on.
      const double len = 10 + 4 * kind;
      FillPolygonRgb(img, {{22 - len, 46}, {22 + len, 46}, {22 + len - 5, 56}, {22 - len + 5, 56}},
                     Solid({110, 70, 36}));
      FillCapsuleRgb(img, {22, 46}, {22, 12}, 1.0, Solid({90, 60, 30}));
      FillPolygonRgb(img, {{23, 14}, {23.0 + 4 + 3 * kind, 40}, {23, 40}}, Solid({236, 228, 200}));
      if (kind > 1) FillRectRgb(img, 12, 40, 32, 44, Solid(cloth));
    });
  }
  figure("combat_siege.bmp", [&](ImageRgb& img) {
    FillRectRgb(img, 8, 24, 36, 60, Solid({150, 140, 128}));
    // Four battlements, four pixels wide and eight apart, rise from the upper edge of the wall at
    // y 24.
    for (int x : {8, 16, 24, 32}) FillRectRgb(img, x, 16, x + 4, 24, Solid({150, 140, 128}));
    FillRectRgb(img, 18, 44, 26, 60, Solid({30, 20, 12}));
  });
  figure("combat_weight.bmp", [&](ImageRgb& img) {
    FillPolygonRgb(img, {{12, 58}, {16, 26}, {28, 26}, {32, 58}}, Solid({80, 80, 86}));
    FillCapsuleRgb(img, {18, 22}, {26, 22}, 3.0, Solid({80, 80, 86}));
  });
}

// ---------------------------------------------------------------------------------------
// The event window and the message settings.

// Fills a 24-bit frame strip: `frames` frames of fw x fh side by side, each drawn by the
// function with its frame's left edge and state (0 plain, 1 over, 2 down, 3 disabled).
ImageRgb FrameStrip(int fw, int fh, const std::function<void(ImageRgb&, int, int)>& frame) {
  ImageRgb img(fw * 4, fh, kKeyGreen);
  // All four frames are drawn into one shared picture. The function has to add the left edge to
  // its own x coordinates and stay within fw, since nothing here stops it from painting into the
  // next frame.
  for (int st = 0; st < 4; ++st) frame(img, st * fw, st);
  return img;
}

// Derives the colour for a button's state from its plain colour, so each shape is described only
// once. It is lighter when the pointer is over it, darker when pressed and grey when disabled.
Rgb StateTint(Rgb c, int st) {
  if (st == 1) return Scale(c, 1.15);
  if (st == 2) return Scale(c, 0.8);
  if (st == 3) {
    // The channels are added as int, so the sum cannot overflow a byte. The red {170, 30, 30}
    // becomes 230 / 3, or 76, in all three channels.
    const int g = (c.r + c.g + c.b) / 3;
    return Rgb{static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(g),
               static_cast<std::uint8_t>(g)};
  }
  return c;
}

// The stains depend only on the position passed in, so two parchment areas of one picture continue
// each other's pattern. It has the form the fill functions expect and can be handed to them
// directly.
Rgb Parchment(double x, double y) {
  const double n = Fractal(x / 23.0, y / 17.0, 4, 41u);
  return Mix(Rgb{196, 168, 116}, Rgb{238, 222, 180}, 0.35 + 0.65 * n);
}

// The event window: a dark oak board with a gilt rim (360 x 320, the window's size); the
// open scroll over it, key green around the parchment; the rolled scroll as a button;
// the page arrows and the page-number box.
void EventWindowPictures(Output& out) {
  const int w = 360, h = 320;
  ImageRgb board(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double grain = Fractal(x / 90.0, y / 6.0, 4, 77u);
      board.Set(x, y, Mix(Rgb{38, 24, 14}, Rgb{86, 56, 32}, grain));
    }
  }
  FrameRingsRgb(board, {{24, 16, 10}, {200, 156, 64}, {200, 156, 64}, {24, 16, 10}});
  // A thin gilt rule under the header.
  for (int x = 70; x < 290; ++x) board.Set(x, 54, Rgb{200, 156, 64});
  out.Bmp24("gfx\\interface\\bgbox_event.bmp", board);
  Sheet24(out, "bgbox_event", board);

  ImageRgb open(w, h, kKeyGreen);
  // The sheet runs from y 58 to 278, and the two rolls at 56 and 280 are drawn after it to cover
  // its ends.
  FillRectRgb(open, 66, 58, 294, 278, Parchment);
  for (double rollY : {56.0, 280.0}) {
    FillCapsuleRgb(open, {60, rollY}, {300, rollY}, 8.0, [](double x, double y) {
      (void)x;
      // The sine has a period of about 16 pixels, so the shading bands run along the roll. The
      // wooden knobs follow and hide its ends.
      return Mix(Rgb{150, 120, 76}, Rgb{230, 210, 160}, 0.5 + 0.5 * std::sin(y * 0.4));
    });
    FillEllipseRgb(open, 58, rollY, 5, 9, Solid({110, 70, 36}));
    FillEllipseRgb(open, 302, rollY, 5, 9, Solid({110, 70, 36}));
  }
  HardenKey(open);
  out.Bmp24("gfx\\interface\\scroll_open.bmp", open);
  Sheet24(out, "scroll_open", open);

  // The rolled scroll: 276 x 64 a frame, tied with a red ribbon.
  ImageRgb rolled = FrameStrip(276, 64, [](ImageRgb& img, int ox, int st) {
    FillCapsuleRgb(img, {ox + 18.0, 32.0}, {ox + 258.0, 32.0}, 15.0, [st](double x, double y) {
      // This is 1 on the roll's middle line and about 0.6 at its upper and lower edges. The share
      // of dark brown mixed in is therefore 0 in the middle and about 0.25 at the edges, which
      // makes the strip look round.
      const double roundness = 0.5 + 0.5 * std::cos((y - 32.0) / 15.0 * 1.4);
      return StateTint(Mix(Parchment(x, y), Rgb{120, 96, 60}, 0.6 - 0.6 * roundness), st);
    });
    FillEllipseRgb(img, ox + 18.0, 32.0, 6, 15, Solid(StateTint({150, 120, 76}, st)));
    FillEllipseRgb(img, ox + 18.0, 32.0, 3, 8, Solid(StateTint({90, 64, 36}, st)));
    // The ribbon is drawn last, across the whole height of the roll. It goes through StateTint
    // like the other parts, so the whole button changes state together.
    FillRectRgb(img, ox + 134.0, 16.0, ox + 142.0, 48.0, Solid(StateTint({170, 30, 30}, st)));
  });
  HardenKey(rolled);
  out.Bmp24("gfx\\interface\\btn_scroll.bmp", rolled);
  Sheet24(out, "btn_scroll", rolled);

  for (int dir = -1; dir <= 1; dir += 2) {
    ImageRgb arrow = FrameStrip(24, 20, [dir](ImageRgb& img, int ox, int st) {
      FillCapsuleRgb(img, {ox + 8.0, 10.0}, {ox + 16.0, 10.0}, 8.5,
                     Solid(StateTint({96, 62, 34}, st)));
      const double cx = ox + 12.0 + (st == 2 ? 1 : 0);
      // One sign turns the arrow around: the tip lies 5 pixels towards dir and the back 4 pixels
      // the other way. The pressed arrow is shifted one pixel to the right in both versions.
      const double tip = cx + dir * 5.0, back = cx - dir * 4.0;
      FillPolygonRgb(img, {{tip, 10.0}, {back, 4.0}, {back, 16.0}},
                     Solid(StateTint({236, 200, 90}, st)));
    });
    // The round face was drawn on green, so its edge has to be hardened before the strip is
    // written.
    HardenKey(arrow);
    const std::string name = dir > 0 ? "btn_eventpage_right" : "btn_eventpage_left";
    out.Bmp24("gfx\\interface\\" + name + ".bmp", arrow);
    Sheet24(out, name, arrow, 2);
  }

  ImageRgb box(30, 20);
  // This picture has no transparent part. The brown rectangle covers all of it, and the parchment
  // leaves a border of two pixels.
  FillRectRgb(box, 0, 0, 30, 20, Solid({96, 62, 34}));
  FillRectRgb(box, 2, 2, 28, 18, Parchment);
  out.Bmp24("gfx\\interface\\box_pagenumber.bmp", box);
  Sheet24(out, "box_pagenumber", box, 2);
}

// The message settings: the list's dark panel (300 x 276, the list of 254 x 254 inside it
// from (18, 10), its scrollbar to the right), and the icons of a log line and of a box.
void MessageSettingsPictures(Output& out) {
  const int w = 300, h = 276;
  ImageRgb panel(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int d = std::min({x, y, w - 1 - x, h - 1 - y});
      const double n = Fractal(x / 40.0, y / 40.0, 3, 23u);
      Rgb c = Mix(Rgb{26, 20, 14}, Rgb{44, 34, 24}, n);
      // These tests come after the mix and replace its result, so the outer dark line and the gilt
      // line inside it carry no grain.
      if (d == 0) c = {14, 10, 6};
      if (d == 1) c = {160, 124, 56};
      panel.Set(x, y, c);
    }
  }
  out.Bmp24("gfx\\settings\\bg_settings_listbox.bmp", panel);
  Sheet24(out, "bg_settings_listbox", panel);

  ImageRgb log(16, 14, kKeyGreen);
  FillRectRgb(log, 1, 1, 15, 13, Solid({230, 214, 170}));
  // Three lines of writing, each one pixel high, on a pale sheet.
  for (int row : {4, 7, 10}) FillRectRgb(log, 3, row, 13, row + 1, Solid({70, 50, 30}));
  out.Bmp24("gfx\\settings\\msg_setting_log.bmp", log);
  Sheet24(out, "msg_setting_log", log, 3);

  ImageRgb boxed(16, 14, kKeyGreen);
  // Each rectangle lies inside the one before: a gilt rim, a dark window, then a bar of text and a
  // small button. They have to be drawn in this order.
  FillRectRgb(boxed, 0, 0, 16, 14, Solid({200, 156, 64}));
  FillRectRgb(boxed, 2, 2, 14, 12, Solid({60, 40, 24}));
  FillRectRgb(boxed, 4, 4, 12, 6, Solid({236, 222, 160}));
  FillRectRgb(boxed, 6, 8, 10, 11, Solid({236, 222, 160}));
  out.Bmp24("gfx\\settings\\msg_setting_box.bmp", boxed);
  Sheet24(out, "msg_setting_box", boxed, 3);
}

}  // namespace

// Produces every picture of this set through one Output. No function uses what another has drawn,
// so the order only decides the order in which files and sheet entries reach the output. A new
// picture needs its own call here, or it is not made.
void WriteInterface(Output& out) {
  // The placeholder is an untouched Image8, 16 pixels square. It gets no entry on the contact
  // sheet.
  out.Bmp8("gfx\\dummy.bmp", Image8(16, 16), MasterPalette());
  StatusBar(out);
  TopBarPictures(out);
  CombatStripPictures(out);
  Lamps(out);
  CargoMarker(out);
  PathArrows(out);
  SmallIcons(out);
  Illustrations(out);
  DiplomacyStrip(out);
  WeddingPicture(out);
  HintCheckBox(out);
  Cursors(out);
  WindowTiles(out);
  ButtonSkins(out);
  ScrollBars(out);
  Dropdown(out);
  RadioButton(out);
  MessageLogToggle(out);
  LoadingBar(out);
  InfoPicture(out);
  EventPictures(out);
  MinimapFrame(out);
  MinimapButtonBase(out);
  BarButtons(out);
  OrderAndSelectionPictures(out);
  EventWindowPictures(out);
  MessageSettingsPictures(out);
}

}  // namespace gen
