// The shields: gfx\map\shields\shield_TAG.bmp (the map and window shield) and
// gfx\map\shields\btn\shield_TAG.bmp (the country-choice button, four frames: plain, over,
// down, disabled), drawn in the flag palette from each country's arms.
#include <algorithm>
#include <cmath>

#include "content/media/output.h"

namespace gen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A point on the edge counts as inside. The shape tests here share this form, a yes or no for one
// point, so a charge is built by joining tests with || and cutting holes with && !.
bool Circle(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}
// Turns the point into the ellipse's own axes and scales by the two radii, so neither radius may
// be zero. As y points down, a positive angle leans the ellipse clockwise on the image.
bool Ellipse(double x, double y, double cx, double cy, double rx, double ry, double angle = 0) {
  double c = std::cos(angle), s = std::sin(angle);
  double u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
  return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1.0;
}
bool Rect(double x, double y, double x0, double y0, double x1, double y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}
// Measures the distance to the nearest point of the segment from a to b. Holding t to 0..1 gives
// the round ends; a segment of zero length takes t = 0 and becomes a circle instead of dividing by
// zero.
bool Capsule(double x, double y, double ax, double ay, double bx, double by, double r) {
  double dx = bx - ax, dy = by - ay;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
  double qx = ax + dx * t - x, qy = ay + dy * t - y;
  return qx * qx + qy * qy <= r * r;
}
// The points are copied into a vector on each call, a cost paid again for each pixel tested
// against a charge with polygons.
bool Poly(double x, double y, std::initializer_list<Vec2> pts) {
  return InPolygon(std::vector<Vec2>(pts), x, y);
}

// Charges in their own square, x and y in -1..1 (y down).
bool Charge(const std::string& c, double x, double y) {
  double ax = std::fabs(x);
  // Gives the same result as a name that matches no branch and reaches the final return, so a
  // misspelt charge leaves the shield without a charge rather than raising an error.
  if (c == "none") return false;
  if (c == "roundel") return Circle(x, y, 0, 0, 0.75);
  if (c == "annulet") return Circle(x, y, 0, 0, 0.78) && !Circle(x, y, 0, 0, 0.45);
  if (c == "lozenge") return ax / 0.62 + std::fabs(y) / 0.9 <= 1.0;
  if (c == "star") {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
      // Ten corners 36 degrees apart, alternating outer and inner radius, starting straight up
      // because y points down. The shift of 0.08 centres the star: its top lies at -0.87 and its
      // two lower points at about 0.85.
      double a = -kPi / 2 + i * kPi / 5, r = i % 2 == 0 ? 0.95 : 0.4;
      pts.push_back({r * std::cos(a), r * std::sin(a) + 0.08});
    }
    return InPolygon(pts, x, y);
  }
  if (c == "crown") {
    // The band comes first, then a zigzag with three peaks that overlaps it from 0.15 to 0.2 so no
    // gap shows, then a ball at each peak.
    if (Rect(x, y, -0.8, 0.15, 0.8, 0.55)) return true;
    if (Poly(x, y,
             {{-0.8, 0.2},
              {-0.8, -0.45},
              {-0.4, 0.05},
              {0, -0.6},
              {0.4, 0.05},
              {0.8, -0.45},
              {0.8, 0.2}}))
      return true;
    return Circle(x, y, -0.8, -0.52, 0.13) || Circle(x, y, 0, -0.68, 0.14) ||
           Circle(x, y, 0.8, -0.52, 0.13);
  }
  if (c == "tower") {
    bool body = Rect(x, y, -0.55, -0.35, 0.55, 0.9) || Rect(x, y, -0.7, -0.75, 0.7, -0.3);
    // Two gaps cut from the wider head leave three battlements: -0.7 to -0.42, -0.18 to 0.18 and
    // 0.42 to 0.7. The door is cut to 0.95, past the foot of the wall at 0.9, so it is open at the
    // bottom.
    bool notch =
        y < -0.5 && (Rect(x, y, -0.42, -0.8, -0.18, -0.5) || Rect(x, y, 0.18, -0.8, 0.42, -0.5));
    bool door = Ellipse(x, y, 0, 0.55, 0.2, 0.38) || Rect(x, y, -0.2, 0.55, 0.2, 0.95);
    bool window = Rect(x, y, -0.1, -0.15, 0.1, 0.15);
    return body && !notch && !door && !window;
  }
  if (c == "key") {
    bool ring = Circle(x, y, 0, -0.55, 0.38) && !Circle(x, y, 0, -0.55, 0.2);
    // The shaft starts at -0.2, inside the metal of the ring, which spans -0.35 to -0.17 there. It
    // joins the ring without filling its hole.
    bool shaft = Rect(x, y, -0.1, -0.2, 0.1, 0.9);
    bool bit = Rect(x, y, 0.1, 0.45, 0.45, 0.6) || Rect(x, y, 0.1, 0.72, 0.38, 0.88);
    return ring || shaft || bit;
  }
  if (c == "axe") {
    bool haft = Capsule(x, y, -0.55, 0.85, 0.35, -0.75, 0.09);
    // The blade is a crescent: one tilted ellipse minus another of the same tilt, moved towards
    // the upper left.
    bool blade =
        Ellipse(x, y, 0.38, -0.35, 0.42, 0.5, 0.5) && !Ellipse(x, y, -0.05, -0.55, 0.35, 0.55, 0.5);
    return haft || blade;
  }
  if (c == "fish") {
    bool body = Ellipse(x, y, -0.1, 0, 0.65, 0.3);
    bool tail = Poly(x, y, {{0.45, 0}, {0.95, -0.4}, {0.95, 0.4}});
    bool eye = Circle(x, y, -0.5, -0.05, 0.07);
    return (body || tail) && !eye;
  }
  if (c == "ship") {
    // The cut at y > 0.32 keeps about the lower half of the ellipse, which gives a flat deck over
    // a rounded keel.
    bool hull = Ellipse(x, y, 0, 0.35, 0.9, 0.35) && y > 0.32;
    bool prow = Capsule(x, y, 0.78, 0.4, 0.95, -0.05, 0.08) ||
                Capsule(x, y, -0.78, 0.4, -0.95, -0.05, 0.08);
    bool mast = Rect(x, y, -0.05, -0.9, 0.05, 0.4);
    bool sail = Poly(x, y, {{-0.5, -0.7}, {0.5, -0.7}, {0.55, 0.15}, {-0.55, 0.15}});
    return hull || prow || mast || sail;
  }
  // The smaller disc is taken out to the right and slightly above the centre, so the crescent is
  // thick on the left and opens to the upper right.
  if (c == "moon") return Circle(x, y, 0, 0, 0.8) && !Circle(x, y, 0.35, -0.2, 0.68);
  if (c == "sun") {
    double a = std::atan2(y, x), r = std::hypot(x, y);
    // |cos(6a)| peaks twelve times in a full turn, giving twelve rays that reach 0.92. Where it
    // falls to 0.6 or less the ray length becomes 0, so gaps show between the rays down to the
    // disc of radius 0.45.
    double ray = 0.62 + 0.3 * std::pow(std::fabs(std::cos(a * 6)), 3);
    return r <= 0.45 || r <= ray * (std::fabs(std::cos(a * 6)) > 0.6 ? 1.0 : 0.0);
  }
  if (c == "tree") {
    bool trunk =
        Rect(x, y, -0.12, 0.1, 0.12, 0.9) || Poly(x, y, {{-0.35, 0.9}, {0.35, 0.9}, {0, 0.6}});
    bool crown = Circle(x, y, 0, -0.35, 0.45) || Circle(x, y, -0.4, -0.05, 0.33) ||
                 Circle(x, y, 0.4, -0.05, 0.33) || Circle(x, y, 0, 0.05, 0.3);
    return trunk || crown;
  }
  if (c == "horn") {
    // A curved horn: thick at the mouth, thin at the tip.
    for (int i = 0; i < 24; ++i) {
      // Twenty-four overlapping discs follow an arc from the left, over the top, to the right.
      // Their radius shrinks from 0.34 to about 0.07, and fewer discs would make the outline
      // bumpy.
      double t0 = i / 24.0;
      double a = kPi * (0.15 + 0.8 * t0);
      double cx = 0.55 * std::cos(a) * -1, cy = 0.55 * std::sin(a) * -0.9 + 0.3;
      if (Circle(x, y, cx, cy, 0.28 * (1 - t0) + 0.06)) return true;
    }
    return Capsule(x, y, -0.3, 0.15, 0.2, 0.6, 0.05);
  }
  if (c == "rose") {
    bool petals = false;
    for (int i = 0; i < 5; ++i) {
      // Five petals 72 degrees apart, the first pointing up. The disc of radius 0.4 fills the
      // space between them before the small centre hole is cut.
      double a = -kPi / 2 + i * 2 * kPi / 5;
      petals = petals || Circle(x, y, 0.42 * std::cos(a), 0.42 * std::sin(a), 0.36);
    }
    return (petals || Circle(x, y, 0, 0, 0.4)) && !Circle(x, y, 0, 0, 0.14);
  }
  if (c == "antlers") {
    bool left = Capsule(x, y, -0.1, 0.8, -0.55, -0.1, 0.09) ||
                Capsule(x, y, -0.55, -0.1, -0.45, -0.85, 0.08) ||
                Capsule(x, y, -0.37, 0.3, -0.85, 0.05, 0.07) ||
                Capsule(x, y, -0.5, -0.4, -0.9, -0.55, 0.06);
    // Mirror image of the left side with the sign of x changed; a change to one side has to be
    // repeated here to keep the charge symmetrical.
    bool right =
        Capsule(x, y, 0.1, 0.8, 0.55, -0.1, 0.09) || Capsule(x, y, 0.55, -0.1, 0.45, -0.85, 0.08) ||
        Capsule(x, y, 0.37, 0.3, 0.85, 0.05, 0.07) || Capsule(x, y, 0.5, -0.4, 0.9, -0.55, 0.06);
    return left || right || Ellipse(x, y, 0, 0.8, 0.25, 0.14);
  }
  if (c == "wheel") {
    double r = std::hypot(x, y), a = std::atan2(y, x);
    bool rim = r <= 0.85 && r >= 0.64;
    bool hub = r <= 0.2;
    // sin(3a) is zero every 60 degrees, which gives six spokes. Multiplying by r keeps their width
    // nearly constant (about 0.027 to either side) instead of letting them widen outwards like
    // wedges. They run to 0.7 to overlap the rim, which begins at 0.64.
    bool spoke = r <= 0.7 && std::fabs(std::sin(a * 3)) * r < 0.08;
    return rim || hub || spoke;
  }
  if (c == "sword") {
    bool blade = Poly(x, y, {{-0.1, -0.45}, {0.1, -0.45}, {0.1, 0.65}, {0, 0.95}, {-0.1, 0.65}});
    bool guard = Rect(x, y, -0.5, -0.55, 0.5, -0.42);
    bool grip = Rect(x, y, -0.07, -0.85, 0.07, -0.55);
    return blade || guard || grip || Circle(x, y, 0, -0.9, 0.12);
  }
  if (c == "cross") {
    // Cross patee: arms widening outward.
    bool v = ax <= 0.16 + 0.22 * std::pow(std::fabs(y) / 0.9, 2) && std::fabs(y) <= 0.9;
    // The half width grows with the square of the distance from the centre, from 0.16 in the
    // middle to 0.38 at the end of the arm at 0.9.
    bool h = std::fabs(y) <= 0.16 + 0.22 * std::pow(ax / 0.9, 2) && ax <= 0.9;
    return v || h;
  }
  if (c == "hammer") {
    bool handle = Rect(x, y, -0.09, -0.3, 0.09, 0.9);
    // The second test cuts the lower outer corners off the head, so its two ends are shallower
    // than its middle.
    bool head = Rect(x, y, -0.6, -0.75, 0.6, -0.3) && !(ax > 0.45 && y > -0.45);
    return handle || head;
  }
  if (c == "bird") {
    bool body = Ellipse(x, y, 0, 0.15, 0.5, 0.28, -0.3);
    bool head = Circle(x, y, -0.5, -0.2, 0.2);
    bool beak = Poly(x, y, {{-0.66, -0.28}, {-0.95, -0.18}, {-0.66, -0.1}});
    bool wing = Poly(x, y, {{-0.15, 0.05}, {0.5, -0.8}, {0.35, 0.15}});
    bool tail = Poly(x, y, {{0.35, 0.3}, {0.95, 0.2}, {0.9, 0.55}});
    bool legs =
        Capsule(x, y, -0.05, 0.4, -0.15, 0.8, 0.05) || Capsule(x, y, 0.1, 0.4, 0.1, 0.8, 0.05);
    return body || head || beak || wing || tail || legs;
  }
  if (c == "eagle") {
    bool body = Ellipse(x, y, 0, 0.1, 0.22, 0.45);
    bool head = Circle(x, y, 0, -0.55, 0.17);
    bool beak = Poly(x, y, {{0.1, -0.6}, {0.3, -0.5}, {0.12, -0.45}});
    // One function serves both wings: s is 1 or -1 and turns x into the distance u from the body.
    // The lower edge steps in feathers 0.2 wide, of which the first 55 percent hang 0.18 lower
    // than the rest.
    auto wing = [&](double s) {
      double u = x * s;
      if (u < 0.1 || u > 0.95) return false;
      double top = -0.7 + 0.25 * (u - 0.1);
      double bottom = 0.2 - 0.3 * (u - 0.1);
      double feather = std::fmod((u - 0.1) * 5.0, 1.0) < 0.55 ? 0.18 : 0.0;
      return y >= top && y <= bottom + feather;
    };
    bool tail = Poly(x, y, {{-0.18, 0.45}, {0.18, 0.45}, {0.35, 0.9}, {-0.35, 0.9}});
    bool legs =
        Capsule(x, y, -0.15, 0.4, -0.35, 0.65, 0.06) || Capsule(x, y, 0.15, 0.4, 0.35, 0.65, 0.06);
    return body || head || beak || wing(1) || wing(-1) || tail || legs;
  }
  if (c == "lion" || c == "wolf" || c == "bear") {
    // A beast rampant (lion) or passant (wolf, bear), facing left.
    if (c == "lion") {
      bool body = Ellipse(x, y, 0.05, 0.05, 0.28, 0.5, -0.35);
      bool head = Circle(x, y, -0.25, -0.55, 0.24);
      bool mane = Circle(x, y, -0.12, -0.42, 0.3);
      bool jaw = Poly(x, y, {{-0.45, -0.55}, {-0.62, -0.42}, {-0.38, -0.35}});
      bool paw1 = Capsule(x, y, -0.15, -0.15, -0.6, -0.35, 0.09);
      bool paw2 = Capsule(x, y, -0.1, 0.0, -0.55, 0.1, 0.09);
      bool leg1 = Capsule(x, y, 0.15, 0.4, -0.15, 0.88, 0.11);
      bool leg2 = Capsule(x, y, 0.25, 0.35, 0.45, 0.88, 0.11);
      bool tail = Capsule(x, y, 0.3, 0.3, 0.75, 0.0, 0.06) ||
                  Capsule(x, y, 0.75, 0.0, 0.65, -0.45, 0.06) || Circle(x, y, 0.62, -0.52, 0.11);
      return body || head || mane || jaw || paw1 || paw2 || leg1 || leg2 || tail;
    }
    // Wolf and bear share the stance and the legs. The bear gets a deeper body with round snout,
    // ears and tail; the wolf gets triangles and a long tail.
    bool bear = c == "bear";
    double bodyRy = bear ? 0.32 : 0.24;
    bool body = Ellipse(x, y, 0.1, 0.1, 0.62, bodyRy);
    bool head = Circle(x, y, -0.58, bear ? -0.12 : -0.2, bear ? 0.24 : 0.2);
    bool snout = bear ? Ellipse(x, y, -0.82, -0.05, 0.14, 0.1)
                      : Poly(x, y, {{-0.68, -0.32}, {-0.98, -0.1}, {-0.66, -0.05}});
    bool ears = bear ? Circle(x, y, -0.5, -0.36, 0.08)
                     : Poly(x, y, {{-0.62, -0.35}, {-0.52, -0.6}, {-0.45, -0.3}});
    bool legs = Capsule(x, y, -0.35, 0.25, -0.4, 0.85, 0.1) ||
                Capsule(x, y, -0.15, 0.25, -0.1, 0.85, 0.1) ||
                Capsule(x, y, 0.35, 0.25, 0.3, 0.85, 0.1) ||
                Capsule(x, y, 0.6, 0.2, 0.62, 0.85, 0.1);
    bool tail = bear ? Circle(x, y, 0.74, -0.05, 0.1)
                     : (Capsule(x, y, 0.65, 0.0, 0.9, 0.35, 0.08) ||
                        Capsule(x, y, 0.9, 0.35, 0.95, 0.6, 0.07));
    return body || head || snout || ears || legs || tail;
  }
  return false;
}

// The heater shield: u in -1..1 across, v in 0..1 down.
bool InShield(double u, double v) {
  if (v < 0 || v > 1) return false;
  // Straight sides down to 0.45, then a curve to a point. The two meet without a step, since t = 0
  // gives width 1; at v = 0.725, t is 0.5 and the half width about 0.77. The max keeps a rounding
  // error from handing pow a negative base, which would give NaN.
  if (v <= 0.45) return std::fabs(u) <= 1.0;
  double t = (v - 0.45) / 0.55;
  return std::fabs(u) <= std::pow(std::max(0.0, std::cos(t * kPi / 2)), 0.75);
}

// Tincture of the field at (u, v).
int FieldAt(const Arms& a, double u, double v) {
  // Both tinctures are read before the division is known. A division that matches no name below
  // falls through to F, so it looks like a plain field.
  const int F = a.field, S = a.second;
  double w = v * 2 - 1;  // -1..1 down
  const std::string& d = a.division;
  if (d == "plain") return F;
  if (d == "pale") return u < 0 ? F : S;
  if (d == "fess") return v < 0.48 ? F : S;
  if (d == "bend") return u > w ? F : S;
  // The two comparisons agree in the upper left and the lower right, so those quarters take F and
  // the other two take S.
  if (d == "quarterly") return (u < 0) == (v < 0.48) ? F : S;
  if (d == "chief") return v < 0.3 ? S : F;
  if (d == "base") return v > 0.7 ? S : F;
  if (d == "palebar") return std::fabs(u) < 0.3 ? S : F;
  if (d == "fessbar") return std::fabs(v - 0.45) < 0.14 ? S : F;
  if (d == "bendbar") return std::fabs(u - w) < 0.42 ? S : F;
  // The upright is centred at u = -0.28, left of the middle, and the crossbar at v = 0.42,
  // slightly above it.
  if (d == "cross") return (std::fabs(u + 0.28) < 0.19 || std::fabs(v - 0.42) < 0.1) ? S : F;
  if (d == "saltire")
    return (std::fabs(u - w * 0.95) < 0.27 || std::fabs(u + w * 0.95) < 0.27) ? S : F;
  // The middle of the band lies at w = -0.25 on the axis and sinks to 0.6 at the sides, so the
  // peak points up.
  if (d == "chevron") return std::fabs(w - (-0.25 + 0.85 * std::fabs(u))) < 0.2 ? S : F;
  // The inner field is the same outline shrunk to 78 percent across and 84 percent down. Reusing
  // InShield keeps the border parallel to the rounded sides.
  if (d == "bordure") return InShield(u / 0.78, (v - 0.08) / 0.84) ? F : S;
  if (d == "paly") return static_cast<int>(std::floor((u + 1) * 3)) % 2 == 0 ? F : S;
  if (d == "barry") return static_cast<int>(std::floor(v * 6)) % 2 == 0 ? F : S;
  if (d == "chequy") {
    // Five columns by six rows. The parity of the sum alternates the tinctures in both directions.
    int i = static_cast<int>(std::floor((u + 1) * 2.5)), j = static_cast<int>(std::floor(v * 6));
    return (i + j) % 2 == 0 ? F : S;
  }
  if (d == "pile") return std::fabs(u) < 0.62 * (1 - v) ? S : F;
  return F;
}

// Where the charge stands on the shield (centre and half size in shield units).
void ChargeBox(const Arms& a, double* cx, double* cv, double* r) {
  *cx = 0;
  *cv = 0.44;
  *r = 0.56;
  // Moves and shrinks the charge to suit the division. A chief covers v below 0.3, so the charge
  // drops to 0.6; a base covers v above 0.7, so it rises to 0.36. A bordure or a central bar only
  // makes it smaller.
  if (a.division == "chief") {
    *cv = 0.6;
    *r = 0.4;
  } else if (a.division == "base") {
    *cv = 0.36;
    *r = 0.36;
  } else if (a.division == "bordure") {
    *r = 0.46;
  } else if (a.division == "palebar" || a.division == "fessbar") {
    *r = 0.36;
  }
}

struct ShieldStyle {
  bool rim = false;    // a gold rim inside the outline
  int shadeShift = 0;  // brighter or darker
  bool grey = false;   // disabled look
};

// Draws the arms into a w x h image, the shield filling the rectangle (ox, oy, sw, sh).
void DrawArms(Image8& img, const Arms& a, int ox, int oy, int sw, int sh, const ShieldStyle& st) {
  // Pass 1: classify every pixel: -1 outside, else tincture, with a charge mark.
  std::vector<int> tinct(img.w * img.h, -1);
  // Kept apart from the tinctures so that the second pass can ask about a pixel's neighbours
  // before choosing its colour. A mark is set only inside the shield, because pixels outside are
  // skipped first.
  std::vector<char> charge(img.w * img.h, 0);
  double ccx, ccv, cr;
  ChargeBox(a, &ccx, &ccv, &cr);
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      // Samples at pixel centres, which keeps the shield symmetrical. With ox = 1 and sw = 26,
      // pixel 1 gives u of about -0.96 and pixel 26 gives about 0.96.
      double u = ((x + 0.5 - ox) / sw) * 2 - 1, v = (y + 0.5 - oy) / sh;
      if (!InShield(u, v)) continue;
      tinct[y * img.w + x] = FieldAt(a, u, v);
      // Charge space: the box is cr wide in u (u spans 2 across), scaled for the aspect.
      double aspect = static_cast<double>(sh) / sw;
      // v spans 1 down while u spans 2 across, so the vertical half size is divided by twice the
      // aspect to keep the charge undistorted. For a 26 by 32 shield and cr = 0.56, both half
      // sizes come to about 7.3 pixels.
      double cxu = (u - ccx) / cr, cyv = (v - ccv) / (cr / (2 * aspect)) * 1.0;
      if (Charge(a.charge, cxu, cyv)) charge[y * img.w + x] = 1;
    }
  }
  // Positions off the image read as outside the shield, so neighbour tests need no bounds checks
  // and a shield touching the image border still has an edge there.
  auto at = [&](const std::vector<int>& t, int x, int y) {
    return (x < 0 || y < 0 || x >= img.w || y >= img.h) ? -1 : t[y * img.w + x];
  };
  auto chargeAt = [&](int x, int y) {
    return !(x < 0 || y < 0 || x >= img.w || y >= img.h) && charge[y * img.w + x];
  };
  auto colour = [&](int t, int shade) -> std::uint8_t {
    shade += st.shadeShift;
    if (st.grey) {
      content::Rgb c = TinctureColour(t);
      // The disabled look weighs red, green and blue 3:6:1 and maps the brightness to 0..12. A
      // third of the shading is added, so the bevel survives but is much flatter than in colour.
      int lum = (c.r * 3 + c.g * 6 + c.b) / 10;
      return Grey(lum * 12 / 255 + (shade - 9) / 3);
    }
    return FlagShade(t, shade);
  };
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      int t = at(tinct, x, y);
      if (t < 0) {
        // Outline: any pixel next to the shield.
        bool near = at(tinct, x - 1, y) >= 0 || at(tinct, x + 1, y) >= 0 ||
                    at(tinct, x, y - 1) >= 0 || at(tinct, x, y + 1) >= 0;
        // The outline lies one pixel outside the shield, so the caller must leave a margin. Pixels
        // farther out keep the value they had in the image.
        if (near) img.Set(x, y, Grey(0));
        continue;
      }
      double u = ((x + 0.5 - ox) / sw) * 2 - 1, v = (y + 0.5 - oy) / sh;
      // Light from the upper left, a soft bevel at the rim.
      int shade = 9 + static_cast<int>(std::lround(-1.8 * u - 2.2 * (v - 0.4)));
      bool edge = at(tinct, x - 1, y) < 0 || at(tinct, x + 1, y) < 0 || at(tinct, x, y - 1) < 0 ||
                  at(tinct, x, y + 1) < 0;
      // Tested before the charge, so a charge that reaches the edge does not break the gold line.
      // The shift is halved here, so the rim changes less than the field between button states.
      if (st.rim && edge) {
        img.Set(x, y, st.grey ? Grey(9) : FlagShade(kOr, 12 + st.shadeShift / 2));
        continue;
      }
      if (edge) shade -= 2;
      if (chargeAt(x, y)) {
        // One shade brighter than the field would be, which lifts the charge. The next branch
        // draws a dark contour on the field pixels beside it, so the charge itself keeps its full
        // size.
        img.Set(x, y, colour(a.chargeTincture, shade + 1));
      } else if (chargeAt(x - 1, y) || chargeAt(x + 1, y) || chargeAt(x, y - 1) ||
                 chargeAt(x, y + 1)) {
        img.Set(x, y,
                st.grey ? Grey(1) : (a.chargeTincture == kSable ? FlagShade(kSable, 0) : Grey(0)));
      } else {
        img.Set(x, y, colour(t, shade));
      }
    }
  }
  // A highlight stroke near the upper left.
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      double u = ((x + 0.5 - ox) / sw) * 2 - 1, v = (y + 0.5 - oy) / sh;
      // Runs once the colours are in place, because the stroke brightens what was drawn. The
      // charge is skipped, and so is the disabled style, whose pixels are greys rather than flag
      // shades.
      if (at(tinct, x, y) < 0 || chargeAt(x, y) || st.grey) continue;
      if (u < -0.55 && u > -0.78 && v > 0.08 && v < 0.42) {
        std::uint8_t p = img.Get(x, y);
        int t = FlagTinctureOf(p);
        // Recovers tincture and shade from the stored index and raises the shade by two. A pixel
        // for which no tincture is found stays as it is.
        if (t >= 0) img.Set(x, y, FlagShade(t, ShadeOf(p) + 2));
      }
    }
  }
}

// The medal beside the heading of the end-of-game and information dialogs: a gold disc with
// a raised star, hanging from a red and blue ribbon.
Image8 Medal() {
  constexpr double kPi = 3.14159265358979323846;
  Image8 img(60, 60);
  // The ribbons go first: they end at y = 30, and the disc drawn next begins at about y = 19 and
  // covers their lower ends.
  FillPolygon(img, {{14, 0}, {27, 0}, {33, 30}, {22, 30}}, kRed, Flat(9));
  FillPolygon(img, {{33, 0}, {46, 0}, {38, 30}, {27, 30}}, kBlue, Flat(9));
  FillBall(img, 30, 38, 19, 19, kGold, 9, 4);
  FillEllipse(img, 30, 38, 14, 14, kGold, Flat(7));
  std::vector<Vec2> star;
  for (int i = 0; i < 10; ++i) {
    // Built like the star charge, with outer radius 11 and inner radius 4.5, so it fits inside the
    // darker inner disc of radius 14.
    const double a = -kPi / 2 + i * kPi / 5;
    const double r = i % 2 ? 4.5 : 11.0;
    star.push_back({30 + r * std::cos(a), 38 + r * std::sin(a)});
  }
  FillPolygon(img, star, kGold, Flat(13));
  Outline(img);
  return img;
}

}  // namespace

void WriteShields(Output& out, const std::vector<Arms>& arms) {
  const Palette pal = FlagPalette();
  constexpr int kMapW = 28, kMapH = 34;
  constexpr int kBtnW = 64, kBtnH = 76;
  std::vector<std::pair<std::string, ImageRgb>> buttons;
  for (std::size_t i = 0; i < arms.size(); ++i) {
    const Arms& a = arms[i];
    Image8 map(kMapW, kMapH);
    // The shield is 26 by 32 pixels, leaving a margin of one pixel on each side for the outline.
    // The empty style means no rim and normal shading.
    DrawArms(map, a, 1, 1, kMapW - 2, kMapH - 2, {});
    out.Bmp8("gfx\\map\\shields\\shield_" + a.tag + ".bmp", map, pal);

    std::vector<Image8> frames;
    // The order must match the frame order of the button, since f indexes both. Over is two shades
    // brighter, down two darker, and disabled is grey without a rim.
    const ShieldStyle styles[4] = {
        {true, 0, false}, {true, 2, false}, {true, -2, false}, {false, 0, true}};
    for (int f = 0; f < 4; ++f) {
      Image8 frame(kBtnW, kBtnH);
      // The pressed frame moves down and right by one pixel. The shield leaves three pixels free
      // at the right and bottom, so two remain after the shift, enough for the outline.
      int shift = f == 2 ? 1 : 0;
      DrawArms(frame, a, 3 + shift, 2 + shift, kBtnW - 6, kBtnH - 5, styles[f]);
      frames.push_back(frame);
    }
    Image8 btn = Strip(frames);
    out.Bmp8("gfx\\map\\shields\\btn\\shield_" + a.tag + ".bmp", btn, pal);
    ImageRgb shown = ToRgb(map, pal, {96, 96, 96});
    ImageRgb big(shown.w * 2, shown.h * 2);
    PasteRgb(big, shown, 0, 0, 2);
    out.AddToSheet("Shields (map, x2)", a.tag, big);
    // The preview sheet shows the buttons of the first twelve countries only; the bitmaps
    // themselves are written for the whole list.
    if (i < 12) buttons.push_back({a.tag, ToRgb(btn, pal, {72, 72, 72})});
  }
  for (auto& [tag, image] : buttons) out.AddToSheet("Shields (buttons)", tag, std::move(image));
  const Image8 medal = Medal();
  // The medal uses colour ramps rather than flag tinctures, so it is written with the master
  // palette. With the flag palette its indices would stand for other colours.
  out.Bmp8("gfx\\map\\shields\\shield_flarp_mon.bmp", medal, MasterPalette());
  ImageRgb shownMedal = ToRgb(medal, MasterPalette(), {72, 72, 72});
  out.AddToSheet("Shields (buttons)", "medal", std::move(shownMedal));
}

}  // namespace gen
