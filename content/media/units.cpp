// Army and fleet sprites: gfx\map\units\t-army ... and t-navy ... definitions with their
// strips. Armies by level: 1 spearmen, 2 crossbowmen, 3 swordsmen, 4 horsemen, 5 knights;
// fleets: 1 ledung, 2 korr, 3 kravell. Animations: stand (facing 8), walk, fire (each of the
// eight directions), death and sink (the eight directions and facing 8). Uniforms and sails
// use the two team ramps, which the country's unit palette colours.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/media/solid.h"
#include "content/media/sprites.h"

namespace gen {

// The index is the direction number used throughout, clockwise from north as Heading turns it.
// There is no entry for the facing 8, so a caller has to test for 8 before it looks up a name.
const char* const kDirectionNames[8] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};

// Only the bitmap name goes into the block; def.name becomes part of the path. The text is cut at
// 511 characters, so bitmap names have to stay short.
void WriteSprite(Output& out, const SpriteDef& def, const Image8& strip) {
  out.Bmp8("gfx\\map\\units\\bmp\\" + def.bitmap, strip, MasterPalette());
  char text[512];
  std::snprintf(text, sizeof text,
                "sprite = {\n"
                "    bitmap = \"%s\"\n"
                "    origin = { x = %d y = %d }\n"
                "    frames = %d\n"
                "    speed = %d\n"
                "    palette = \"palette.act\"\n"
                "}\n",
                def.bitmap.c_str(), def.originX, def.originY, def.frames, def.speed);
  out.Text("gfx\\map\\units\\" + def.name, text);
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Unit heading on the ground (x east, y south) of a direction 0..7, and of the facing 8
// of standing units (towards the viewer, a little to the left).
Vec2 Heading(int dir) {
  // The length of this vector is about 1 (0.2025 + 0.7921 = 0.995), as it is for the eight
  // directions, so a standing figure keeps the proportions of a walking one.
  if (dir == 8) return {-0.45, 0.89};
  // With y pointing south, a growing angle turns clockwise. Direction 0 gives -90 degrees, which
  // is (0, -1) or north; direction 3 gives +45 degrees, which is (0.71, 0.71) or south-east.
  double a = -kPi / 2 + dir * kPi / 4;
  return {std::cos(a), std::sin(a)};
}

// ---------------------------------------------------------------------------------------
// Soldiers and riders, built from parts placed in the figure's own frame: forward a, right
// b, up h. Pieces are drawn from the farthest to the nearest.

struct Body {
  Vec2 centre;  // screen point of the feet
  Vec2 f, r;    // forward and right on the ground
  // Ground distances towards the viewer are halved on the screen, while heights keep their full
  // length.
  double tilt = 0.5;

  // Height is subtracted because image rows grow downwards. With the feet at (20.5, 34.5) and
  // heading east, f is (1, 0) and r is (0, 1), so the point (2, 3, 10) lands at x = 22.5 and y =
  // 34.5 + 1.5 - 10 = 26.
  Vec2 P(double a, double b, double h) const {
    return {centre.x + a * f.x + b * r.x, centre.y + (a * f.y + b * r.y) * tilt - h};
  }
  // This is the distance south of the feet, so a larger value is nearer to the viewer. Height
  // plays no part: parts stacked above one spot have equal depth and need a bias to settle which
  // one covers the other.
  double Depth(double a, double b) const { return a * f.y + b * r.y; }
};

// A drawing step put off until all parts are known. The function holds its own copies of points,
// radii and colours, because the locals it was made from are gone by the time it runs.
struct Piece {
  double depth;
  std::function<void(Image8&)> draw;
};

// Each part method projects its points at once and stores a Piece; nothing reaches an image before
// Draw. The order of the calls therefore matters only between pieces of equal depth.
class Figure {
 public:
  explicit Figure(const Body& b) : b_(b) {}

  // The sort key is the mean depth of the two ends plus bias. A long capsule is thus one piece
  // with one depth, and cannot pass in front of a part at one end and behind it at the other.
  void Capsule(double a0, double b0, double h0, double a1, double b1, double h1, double rad,
               int ramp, int base, int light = 2, double bias = 0) {
    Vec2 p = b_.P(a0, b0, h0), q = b_.P(a1, b1, h1);
    Add((b_.Depth(a0, b0) + b_.Depth(a1, b1)) / 2 + bias,
        [=](Image8& img) { FillCapsuleLit(img, p, q, rad, ramp, base, light); });
  }
  // The radii are screen pixels and do not turn with the heading; only the centre does.
  void Ball(double a, double b, double h, double rx, double ry, int ramp, int base, int light = 3,
            double bias = 0) {
    Vec2 p = b_.P(a, b, h);
    Add(b_.Depth(a, b) + bias,
        [=](Image8& img) { FillBall(img, p.x, p.y, rx, ry, ramp, base, light); });
  }
  void Line(double a0, double b0, double h0, double a1, double b1, double h1, std::uint8_t index,
            double bias = 0) {
    Vec2 p = b_.P(a0, b0, h0), q = b_.P(a1, b1, h1);
    Add((b_.Depth(a0, b0) + b_.Depth(a1, b1)) / 2 + bias,
        [=](Image8& img) { DrawLine(img, p, q, index); });
  }
  void Pixel(double a, double b, double h, std::uint8_t index, double bias) {
    Vec2 p = b_.P(a, b, h);
    Add(b_.Depth(a, b) + bias,
        [=](Image8& img) { img.Set(static_cast<int>(p.x), static_cast<int>(p.y), index); });
  }
  // A flat disc or polygon standing in the figure's frame: points in (a, b, h).
  void Plate(const std::vector<P3>& pts, int ramp, int shade, double bias = 0) {
    std::vector<Vec2> scr;
    double depth = 0;
    for (const P3& p : pts) {
      scr.push_back(b_.P(p.x, p.y, p.z));
      depth += b_.Depth(p.x, p.y);
    }
    // The mean needs at least one point, since a count of zero would give a depth that cannot be
    // sorted. The callers here pass 3, 6 or 12 points.
    depth /= pts.size();
    Add(depth + bias, [=](Image8& img) { FillPolygon(img, scr, ramp, Flat(shade)); });
  }
  // The stable sort keeps pieces of equal depth in the order they were added, so the later one
  // ends up on top. A plain sort could swap them and change the picture.
  void Draw(Image8& img) {
    std::stable_sort(pieces_.begin(), pieces_.end(),
                     [](const Piece& x, const Piece& y) { return x.depth < y.depth; });
    for (const Piece& p : pieces_) p.draw(img);
  }
  const Body& body() const { return b_; }

 private:
  void Add(double depth, std::function<void(Image8&)> fn) {
    pieces_.push_back({depth, std::move(fn)});
  }
  Body b_;
  std::vector<Piece> pieces_;
};

// The default values are a figure at rest, which the death animation uses as it is. Infantry reads
// stride and shot, Cavalry reads gallop, and both read the other fields.
struct ArmyPose {
  double stride = 0;  // leg swing -1..1
  double bob = 0;     // body raised (px)
  double weapon = 0;  // 0 at rest; 1 fully in the attack
  int shot = -1;      // crossbow bolt in flight: distance step, -1 none
  double sway = 0;    // small idle sway of the weapon
  double gallop = 0;  // phase for the horse's legs (radians)
  // Without this flag the horse's legs stay straight whatever gallop says, and a soldier's feet
  // are not lifted.
  bool moving = false;
};

// A round shield facing forward-left in the figure's frame, centred at (a, b, h).
std::vector<P3> Disc(double a, double b, double h, double radius, double turn) {
  // The disc's plane holds the up axis and the direction (cos turn, sin turn) in (a, b).
  std::vector<P3> pts;
  double ca = std::cos(turn), sa = std::sin(turn);
  for (int i = 0; i < 12; ++i) {
    double t = 2 * kPi * i / 12;
    // u runs along the turned ground axis and v straight up. A turn of 0.9 gives the axis (0.62,
    // 0.78), so the disc is seen at an angle from most headings.
    double u = std::cos(t) * radius, v = std::sin(t) * radius;
    pts.push_back({a + u * ca, b + u * sa, h + v});
  }
  return pts;
}

void Infantry(Figure& fig, int level, const ArmyPose& p) {
  const Body& bd = fig.body();
  // The bob is added to the body, head, arms and weapons but not to the feet, so the legs stretch
  // a little instead of the whole soldier leaving the ground.
  const double h0 = p.bob;
  // Legs and feet.
  for (int side = -1; side <= 1; side += 2) {
    // The side factor makes the legs swing against each other: at stride 1 the right foot is 2.6
    // ahead and the left 2.6 behind.
    double swing = p.stride * 2.6 * side;
    // stride * side is positive for the forward foot alone, so that one rises by up to 1.5 and the
    // other stays down.
    double footLift = p.moving ? std::max(0.0, p.stride * side) * 1.5 : 0;
    fig.Capsule(0, 1.4 * side, 8 + h0, swing, 1.5 * side, 1.2 + footLift, 1.25, kTeam2, 6, 2);
    fig.Capsule(swing, 1.5 * side, 0.6 + footLift, swing + 1.2, 1.5 * side, 0.6 + footLift, 0.9,
                kWood, 3, 1, 0.1);
  }
  // Torso, skirt and belt.
  int tunicRamp = kTeam1;
  if (level == 3) {
    fig.Capsule(0, 0, 9 + h0, 0, 0, 14.5 + h0, 3.1, kSteel, 8, 3);             // mail
    // The surcoat lies 0.6 forward with a bias of 0.2. Facing south its depth is 0.8 and it covers
    // the mail at 0; facing north it is -0.4, so the mail is drawn over it and shows on the back.
    fig.Capsule(0.6, 0, 8.5 + h0, 0.6, 0, 13.5 + h0, 2.6, kTeam1, 8, 3, 0.2);  // surcoat
  } else {
    fig.Capsule(0, 0, 8 + h0, 0, 0, 14.5 + h0, 3.2, tunicRamp, 8, 3);
  }
  fig.Ball(0.2, 0, 9.2 + h0, 3.0, 0.8, kWood, 3, 1, 0.25);  // belt
  // Head and headgear.
  double hh = 18.2 + h0;
  fig.Ball(0, 0, hh, 2.7, 2.7, kSkin, 9, 3, 0.3);
  // True for north, north-east and north-west, where f.y is -1 or -0.71. East and west have f.y
  // near 0 and still get a face.
  bool facingAway = bd.f.y < -0.3;
  if (level == 2) {
    // Head, brim and crown all stand over the same ground point, so their biases alone (0.3, 0.45,
    // 0.5) stack them. New headgear needs a bias above 0.3 to show over the head.
    fig.Ball(0, 0, hh + 0.8, 4.0, 1.3, kSteel, 7, 2, 0.45);  // kettle hat brim
    fig.Ball(0, 0, hh + 1.6, 2.6, 1.8, kSteel, 9, 3, 0.5);
  } else if (level == 3) {
    fig.Ball(0, 0, hh + 1.0, 2.9, 2.2, kSteel, 10, 3, 0.45);
    fig.Line(2.7, 0, hh + 0.5, 2.7, 0, hh - 1.6, Shade(kSteel, 6), 0.6);  // nasal
  } else {
    // Conical helmet.
    fig.Capsule(0, 0, hh + 0.7, 0, 0, hh + 3.4, 2.1, kSteel, 10, 3, 0.45);
    fig.Capsule(0, 0, hh + 3.3, 0, 0, hh + 4.4, 0.8, kSteel, 12, 2, 0.46);
  }
  if (facingAway) {
    fig.Ball(-0.6, 0, hh - 0.4, 2.6, 2.3, kWood, 4, 1, 0.35);  // hair and neck
  } else {
    // Depth hides the far eye in a side view. Facing east, the eye at b = -1 gets -1 + 0.7 = -0.3,
    // below the head's 0.3, and the head is painted over it; the other eye gets 1.7 and stays
    // visible.
    fig.Pixel(2.4, -1.0, hh - 0.2, Grey(0), 0.7);
    fig.Pixel(2.4, 1.0, hh - 0.2, Grey(0), 0.7);
  }
  // Arms and weapons. The right arm holds the weapon, the left the shield.
  double w = p.weapon;
  if (level == 1) {
    // Spear: upright at rest, levelled and thrust forward in the attack.
    double ang = (1 - w) * (kPi / 2 - 0.15 + p.sway) + w * 0.12;
    double handA = 1.6 + w * 2.4, handH = 11 + h0 + (1 - w) * 1.5;
    double ca = std::cos(ang), sa = std::sin(ang);
    fig.Capsule(0, 2.7, 14 + h0, handA, 2.9, handH, 1.0, kTeam1, 7, 2, 0.2);
    // Shaft and point are measured from the hand along one direction: 7 behind it, 13 ahead, then
    // steel from 13 to 15.5. The two lines share the value 13 and have to change together.
    fig.Line(handA - ca * 7, 3.0, handH - sa * 7, handA + ca * 13, 3.0, handH + sa * 13,
             Shade(kWood, 5), 0.35);
    fig.Line(handA + ca * 13, 3.0, handH + sa * 13, handA + ca * 15.5, 3.0, handH + sa * 15.5,
             Shade(kSteel, 13), 0.36);
    fig.Ball(handA, 2.9, handH, 1.0, 1.0, kSkin, 8, 1, 0.37);
    // Round shield on the left arm.
    fig.Capsule(0, -2.7, 14 + h0, 1.5, -3.2, 11 + h0, 1.0, kTeam1, 6, 2, -0.1);
    fig.Plate(Disc(2.2, -3.4, 11 + h0, 3.6, 0.9), kTeam2, 9, 0.4);
    fig.Plate(Disc(2.3, -3.35, 11 + h0, 1.1, 0.9), kGold, 11, 0.45);
  } else if (level == 2) {
    // Crossbow held across the chest, raised to the shoulder to shoot.
    double hH = 12 + h0 + w * 2.0;
    fig.Capsule(0, 2.6, 14 + h0, 2.2, 1.2, hH, 1.0, kTeam1, 7, 2, 0.2);
    fig.Capsule(0, -2.6, 14 + h0, 3.0, -0.8, hH + 0.3, 1.0, kTeam1, 6, 2, 0.2);
    fig.Line(0.5, 0.6, hH, 6.5, 0.3, hH + 0.4, Shade(kWood, 6), 0.5);
    fig.Line(6.0, -2.6, hH + 0.3, 6.0, 2.8, hH + 0.5, Shade(kSteel, 11), 0.55);
    fig.Ball(2.4, 1.0, hH, 0.9, 0.9, kSkin, 8, 1, 0.6);
    if (p.shot >= 0) {
      // The bolt starts at 7, just beyond the bow, and moves 4.5 a step: 7, 11.5 and 16 for shots
      // 0, 1 and 2. The flash belongs to the first step alone.
      double d = 7 + p.shot * 4.5;
      fig.Line(d, 0.3, hH + 0.4, d + 3, 0.3, hH + 0.5, Shade(kSteel, 14), 0.7);
      if (p.shot == 0) fig.Ball(7.0, 0.3, hH + 0.5, 1.4, 1.0, kFire, 12, 1, 0.7);
    }
  } else if (level == 3) {
    // Sword: raised at rest, swung down and forward in the attack.
    double ang = (1 - w) * (kPi * 0.62 + p.sway) + w * (-0.25);
    double ca = std::cos(ang), sa = std::sin(ang);
    double handA = 1.8 + w * 1.5, handH = 13.5 + h0 - w * 2.0;
    fig.Capsule(0, 2.7, 14 + h0, handA, 3.0, handH, 1.0, kSteel, 8, 2, 0.2);
    fig.Line(handA, 3.1, handH, handA + ca * 7.5, 3.1, handH + sa * 7.5, Shade(kSteel, 14), 0.4);
    // The crossguard runs along (-sa, ca), at right angles to the blade's (ca, sa), so it keeps
    // square to the blade at any swing angle.
    fig.Line(handA - sa * 1.5, 3.1, handH + ca * 1.5, handA + sa * 1.5, 3.1, handH - ca * 1.5,
             Shade(kGold, 9), 0.41);
    fig.Ball(handA, 3.0, handH, 1.0, 1.0, kSkin, 8, 1, 0.42);
    // Kite shield.
    std::vector<P3> kite;
    double sa0 = 2.3, sb = -3.4, sh = 11.5 + h0;
    double ct = std::cos(0.9), st = std::sin(0.9);
    // ku runs across the shield and kv up, from the flat top to the point at -4.8. The sixth
    // corner repeats the first to close the outline.
    const double ku[6] = {-2.6, 2.6, 2.4, 0.0, -2.4, -2.6};
    const double kv[6] = {3.2, 3.2, 0.5, -4.8, 0.5, 3.2};
    for (int i = 0; i < 6; ++i) kite.push_back({sa0 + ku[i] * ct, sb + ku[i] * st, sh + kv[i]});
    fig.Capsule(0, -2.7, 14 + h0, 1.5, -3.2, 11.5 + h0, 1.0, kSteel, 7, 2, -0.1);
    fig.Plate(kite, kTeam2, 9, 0.4);
    std::vector<P3> stripe;
    for (int i = 0; i < 6; ++i) {
      // The stripe is the same outline narrowed to 35 percent and set 0.05 forward, so it follows
      // any change made to the kite's corners.
      double u = ku[i] * 0.35;
      stripe.push_back({sa0 + u * ct + 0.05, sb + u * st, sh + kv[i] * 0.95});
    }
    fig.Plate(stripe, kTeam1, 9, 0.45);
  }
}

void Cavalry(Figure& fig, int level, const ArmyPose& p) {
  const Body& bd = fig.body();
  bool knight = level == 5;
  int horseRamp = knight ? kTeam1 : kWood;
  int horseShade = knight ? 8 : 6;
  double h0 = p.bob;
  // Legs: a gallop of two pairs, or standing.
  const double legA[4] = {4.0, 4.0, -3.6, -3.6};
  const double legB[4] = {1.4, -1.4, 1.4, -1.4};
  const double phase[4] = {0, 0.8, kPi, kPi + 0.8};
  for (int i = 0; i < 4; ++i) {
    double s = p.moving ? std::sin(p.gallop + phase[i]) : 0;
    // The clamp at 0 keeps a hoof on the ground for half of each cycle instead of letting it sink
    // below; at the top it is 1.8 high.
    double hoofA = legA[i] + s * 2.6,
           hoofH = p.moving ? std::max(0.0, -std::cos(p.gallop + phase[i])) * 1.8 : 0;
    // The knee lies halfway between hip and hoof along the horse and rises by half the hoof's
    // lift. The next capsule starts from the same point, so both expressions must stay equal or
    // the leg comes apart.
    fig.Capsule(legA[i], legB[i], 7.5 + h0, (legA[i] + hoofA) / 2, legB[i], 3.5 + hoofH / 2, 1.1,
                kWood, knight ? 5 : 4, 1);
    fig.Capsule((legA[i] + hoofA) / 2, legB[i], 3.5 + hoofH / 2, hoofA, legB[i], 0.6 + hoofH, 0.8,
                kWood, 3, 1, 0.02);
  }
  // Body, neck, head, tail.
  fig.Capsule(-4.2, 0, 9.5 + h0, 4.6, 0, 10.2 + h0, 3.4, horseRamp, horseShade, 3);
  fig.Capsule(4.8, 0, 11 + h0, 7.6, 0, 15 + h0, 1.8, knight ? kSteel : kWood, knight ? 9 : 6, 2,
              0.1);
  fig.Capsule(7.8, 0, 15.2 + h0, 10.4, 0, 13.2 + h0, 1.4, knight ? kSteel : kWood, knight ? 10 : 6,
              2, 0.12);
  fig.Line(7.0, 0.8, 16.2 + h0, 7.4, 0.8, 17.6 + h0, Shade(kWood, 2), 0.13);
  fig.Capsule(-6.4, 0, 10.5 + h0, -8.0, 0, 6 + h0 + (p.moving ? std::sin(p.gallop) : 0), 0.9, kWood,
              2, 1, -0.1);
  if (knight) {
    // Caparison hem in the second colour.
    fig.Capsule(-4.0, 0, 7.2 + h0, 4.4, 0, 7.6 + h0, 2.6, kTeam2, 8, 2, 0.05);
  } else {
    fig.Capsule(-1.5, 0, 12.8 + h0, 1.8, 0, 12.8 + h0, 2.2, kTeam2, 7, 2, 0.05);  // saddle cloth
  }
  // Rider.
  double rh = 13 + h0;
  int armour = knight ? kSteel : kTeam1;
  fig.Capsule(0.6, 0, rh, 0.6, 0, rh + 5.2, 2.4, armour, knight ? 10 : 8, 3, 0.2);
  if (knight) fig.Capsule(1.0, 0, rh + 0.5, 1.0, 0, rh + 4.2, 2.0, kTeam1, 9, 2, 0.3);  // surcoat
  for (int side = -1; side <= 1; side += 2) {
    fig.Capsule(0.6, 2.0 * side, rh + 0.5, 2.4, 3.0 * side, rh - 2.5, 1.0, knight ? kSteel : kTeam2,
                7, 2, 0.2 * side);
    fig.Capsule(2.4, 3.0 * side, rh - 2.5, 1.8, 3.0 * side, rh - 5.5, 0.9, knight ? kSteel : kWood,
                knight ? 8 : 4, 1, 0.2 * side);
  }
  double hh = rh + 8.0;
  if (knight) {
    fig.Capsule(0.6, 0, hh - 1.2, 0.6, 0, hh + 1.4, 2.3, kSteel, 11, 3, 0.35);  // great helm
    // The eye slit is left out when the knight rides away, by the same -0.3 limit that Infantry
    // uses for faces.
    if (bd.f.y > -0.3) fig.Line(2.4, -1.6, hh + 0.1, 2.4, 1.6, hh + 0.1, Grey(0), 0.5);
  } else {
    fig.Ball(0.6, 0, hh, 2.4, 2.4, kSkin, 9, 3, 0.35);
    fig.Capsule(0.6, 0, hh + 0.8, 0.6, 0, hh + 2.6, 1.9, kSteel, 10, 3, 0.4);
  }
  // Lance: slanting up at rest, couched in the attack.
  double w = p.weapon;
  // About 1.2 radians (69 degrees) at rest and 0.06 (3 degrees) when couched, blended by w like
  // the spear in Infantry.
  double ang = (1 - w) * (1.2 + p.sway) + w * 0.06;
  double ca = std::cos(ang), sa = std::sin(ang);
  double handA = 2.6 + w * 1.5, handH = rh + 3.0 - w;
  fig.Capsule(0.6, 2.3, rh + 4.8, handA, 2.8, handH, 1.0, armour, 8, 2, 0.3);
  double len = knight ? 17 : 15;
  fig.Line(handA - ca * 5, 2.9, handH - sa * 5, handA + ca * len, 2.9, handH + sa * len,
           Shade(knight ? kTeam2 : kWood, knight ? 10 : 6), 0.45);
  fig.Line(handA + ca * len, 2.9, handH + sa * len, handA + ca * (len + 2), 2.9,
           handH + sa * (len + 2), Shade(kSteel, 14), 0.46);
  if (knight) {
    // Pennon below the tip.
    double ta = handA + ca * (len - 1.5), th = handH + sa * (len - 1.5);
    fig.Plate(
        {{ta, 2.9, th}, {ta - ca * 4, 2.9, th - sa * 4}, {ta - ca * 3, 2.9, th - sa * 3 - 2.2}},
        kTeam2, 11, 0.47);
  }
  // Shield on the left.
  fig.Plate(Disc(1.4, -3.0, rh + 2.5, knight ? 2.6 : 2.3, 0.2), knight ? kTeam2 : kTeam1, 9, -0.3);
}

constexpr int kArmyW = 40, kArmyH = 40;
// The point on which the figure stands, also written as the sprite's origin by WriteUnit. Moving
// it here shifts both, which keeps the soldier on the same map point.
constexpr int kFeetX = 20, kFeetY = 34;

// The shadow goes in first so that the figure covers it, and the outline last, when the figure is
// complete.
Image8 DrawArmy(int level, Vec2 heading, const ArmyPose& pose) {
  Image8 img(kArmyW, kArmyH);
  bool horse = level >= 4;
  FillEllipseIndex(img, kFeetX + 0.5, kFeetY + 0.5, horse ? 9.5 : 5.5, horse ? 3.2 : 2.2, kShadow);
  // The right-hand vector is the heading turned a quarter clockwise: east (1, 0) gives (0, 1),
  // south. With the other sign, weapons and shields would change hands.
  Body b{{kFeetX + 0.5, kFeetY + 0.5}, heading, {-heading.y, heading.x}, 0.5};
  Figure fig(b);
  if (horse) {
    Cavalry(fig, level, pose);
  } else {
    Infantry(fig, level, pose);
  }
  fig.Draw(img);
  Outline(img);
  return img;
}

// Fades a frame by clearing pixels in a fixed dither pattern (share 0..1).
void Fade(Image8& img, double share) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      // The pattern holds 0 to 15 once each, so the share decides how many of 16 pixels go: 0.3
      // gives a limit of 4.8 and clears 5, 0.6 gives 9.6 and clears 10. A pixel cleared at a small
      // share is also cleared at a larger one, so successive frames lose pixels without any coming
      // back.
      if (kBayer[y % 4][x % 4] < share * 16) img.Set(x, y, kClear);
    }
  }
}

// The anim numbers are those of AnimName. One that armies do not have, such as 6, gives an empty
// list.
std::vector<Image8> ArmyFrames(int level, int anim, int dir) {
  Vec2 h = Heading(dir);
  std::vector<Image8> frames;
  switch (anim) {
    case 1:  // stand: a slow sway
      for (int i = 0; i < 4; ++i) {
        ArmyPose p;
        p.sway = 0.06 * std::sin(i * kPi / 2);
        p.bob = i == 2 ? 0.4 : 0;
        frames.push_back(DrawArmy(level, h, p));
      }
      break;
    case 2:  // walk
      for (int i = 0; i < 8; ++i) {
        ArmyPose p;
        p.moving = true;
        // Eight steps make one full turn, and a ninth would equal the first, so the strip loops
        // without a jump.
        p.stride = std::sin(i * 2 * kPi / 8);
        p.gallop = i * 2 * kPi / 8;
        // The body is highest at frames 0 and 4, where the stride is 0 and the legs pass each
        // other, and lowest at frames 2 and 6, where they are widest apart.
        p.bob = level >= 4 ? 0.8 * std::fabs(std::cos(i * 2 * kPi / 8))
                           : 0.6 * std::fabs(std::cos(i * 2 * kPi / 8));
        p.sway = 0.04 * std::sin(i * 2 * kPi / 8);
        frames.push_back(DrawArmy(level, h, p));
      }
      break;
    case 4: {  // fire: strike, shot or charge
      const double weapon[6] = {0.0, 0.35, 0.8, 1.0, 0.6, 0.2};
      for (int i = 0; i < 6; ++i) {
        ArmyPose p;
        p.weapon = weapon[i];
        if (level == 2) {
          // The crossbow replaces the table's values: 0, 0.5, 1 while it is raised, then 1, 0.67,
          // 0.33 as it comes down. The bolt leaves at frame 2, when the weapon is first fully up,
          // and is seen until frame 4.
          p.weapon = i < 3 ? i / 2.0 : 1.0 - (i - 3) / 3.0;
          p.shot = i >= 2 && i <= 4 ? i - 2 : -1;
        }
        if (level >= 4) {
          p.moving = true;
          p.gallop = i * 2 * kPi / 6;
          p.bob = 0.6 * std::fabs(std::cos(i * 2 * kPi / 6));
        }
        frames.push_back(DrawArmy(level, h, p));
      }
      break;
    }
    case 5: {  // death: the figure falls backwards and fades
      ArmyPose still;
      // One upright picture is drawn and then turned for each frame, so its shadow and outline
      // turn along with the figure.
      Image8 upright = DrawArmy(level, h, still);
      // Falling to the left when facing right and the other way round.
      double sign = h.x > 0.1 ? -1.0 : 1.0;
      const double angle[8] = {0, 0.2, 0.5, 0.85, 1.2, 1.45, 1.5, 1.5};
      for (int i = 0; i < 8; ++i) {
        Image8 f(kArmyW, kArmyH);
        // Turns about a point near the feet while shifting it against the sign and down: at 1.5
        // radians by 3 pixels sideways and 1.8 down, so the body comes to lie around the spot
        // where it stood.
        PasteRotated(f, upright, sign * angle[i], kFeetX + 0.5, kFeetY - 0.5,
                     kFeetX + 0.5 - sign * angle[i] * 2, kFeetY - 0.5 + angle[i] * 1.2);
        if (i >= 6) Fade(f, i == 6 ? 0.3 : 0.6);
        frames.push_back(f);
      }
      break;
    }
    default:
      break;
  }
  return frames;
}

// ---------------------------------------------------------------------------------------
// Ships, drawn as solids.

struct ShipModel {
  double length;  // half length
  double beam;    // half beam
  double freeboard;
  double fullness;  // hull plan: 0.5 pointed .. 4 full
  int masts;        // 1 or 3 (fore, main, mizzen)
};

// Indexed by level, 1 to 3. The empty slot 0 keeps the numbers aligned and must not be drawn,
// because HullHalfWidth divides by the length.
const ShipModel kShips[4] = {
    {},
    {12.5, 3.0, 2.4, 0.7, 1},  // ledung
    {9.5, 4.6, 4.4, 2.5, 1},   // korr
    {12.5, 5.0, 4.6, 1.8, 3},  // kravell
};

struct ShipPose {
  // DrawShip folds bob and sink into one value with opposite signs. Roll and pitch are in radians.
  double bob = 0, roll = 0, pitch = 0, sink = 0;
  // Drives the oars and the wake, both of which repeat after 6 frames; a walk of another length
  // would need their divisors changed too.
  int frame = 0;
  bool rowing = false, wake = false;
  bool clip = false;
};

double HullHalfWidth(const ShipModel& m, double x) {
  // Runs from 0 amidships to 1 at either end, where the width becomes 0. A larger fullness holds
  // the width longer: halfway to the end the ledung (0.7) has 80 percent of its beam, 2.4 of 3.0,
  // while the korr (2.5) has about 95. The clamps give width 0 beyond the ends.
  double t = std::min(1.0, std::fabs(x) / m.length);
  return m.beam * std::pow(std::max(0.0, 1 - std::pow(t, 1 + m.fullness)), 0.6);
}

void Sail(Image8& img, const View& v, double x, double zLow, double zHigh, double halfWidth,
          double yaw, int pattern) {
  // A square sail, turned by yaw about the mast and bellied forward.
  const int strips = 6;
  double cy = std::cos(yaw), sy = std::sin(yaw);
  for (int i = 0; i < strips; ++i) {
    double u0 = -halfWidth + 2 * halfWidth * i / strips,
           u1 = -halfWidth + 2 * halfWidth * (i + 1) / strips;
    // The bulge is 1.2 at the mast and 0 at the two side edges.
    double belly0 = 1.2 * (1 - std::pow(u0 / halfWidth, 2)),
           belly1 = 1.2 * (1 - std::pow(u1 / halfWidth, 2));
    auto pt = [&](double u, double z, double belly) {
      // The sine is 0 at the lower and upper edge, so corners there stay in the flat plane of the
      // sail. Points between move forward, as those of the cross bar do: at 0.42 and 0.6 of the
      // height the factor is about 0.97 and 0.95.
      double bz = belly * std::sin((z - zLow) / (zHigh - zLow) * kPi);
      return P3{x - u * sy + bz * cy, u * cy + bz * sy, z};
    };
    int ramp = kTeam1;
    // Pattern 0 alternates the strips and 1 makes a cross from the middle two of the six strips;
    // any other value, such as the 2 of the foresail, leaves the sail plain.
    if (pattern == 0) ramp = i % 2 == 0 ? kTeam1 : kTeam2;  // stripes
    if (pattern == 1 && (i == 2 || i == 3)) ramp = kTeam2;  // a cross: the upright
    std::vector<P3> quad = {pt(u0, zLow, belly0), pt(u1, zLow, belly1), pt(u1, zHigh, belly1),
                            pt(u0, zHigh, belly0)};
    DrawFace(img, v, quad, ramp, 9, false);
    if (pattern == 1) {
      double zm0 = zLow + (zHigh - zLow) * 0.42, zm1 = zLow + (zHigh - zLow) * 0.6;
      DrawFace(img, v,
               {pt(u0, zm0, belly0), pt(u1, zm0, belly1), pt(u1, zm1, belly1), pt(u0, zm1, belly0)},
               kTeam2, 9, false);
    }
  }
}

// Unlike Figure, nothing is sorted here: the order of the statements is the stacking order, from
// the shadow up to the foam. A new part has to be put in at the place where it should cover and be
// covered.
void DrawShip(Image8& img, int level, double heading, const ShipPose& p, Vec2 centre) {
  const ShipModel& m = kShips[level];
  View v;
  v.ox = centre.x;
  v.oy = centre.y;
  v.angle = heading;
  v.roll = p.roll;
  v.pitch = p.pitch;
  v.sink = p.sink - p.bob;
  v.clipWater = p.clip;
  // Shadow on the water.
  {
    // A copy of the view without roll, pitch or sink, so the shadow lies flat on the water while
    // the hull moves above it.
    View sv = v;
    sv.sink = 0;
    sv.roll = sv.pitch = 0;
    std::vector<Vec2> pts;
    // Goes along one side from stern to bow, and the next loop comes back along the other, which
    // makes one closed outline of 34 points.
    for (int i = 0; i <= 16; ++i) {
      double x = -m.length + 2 * m.length * i / 16;
      P3 w = ToWorld(sv, {x + 1.5, HullHalfWidth(m, x) + 1.5, 0});
      pts.push_back(Project(sv, w));
    }
    for (int i = 16; i >= 0; --i) {
      double x = -m.length + 2 * m.length * i / 16;
      P3 w = ToWorld(sv, {x + 1.5, -HullHalfWidth(m, x) + 1.5, 0});
      pts.push_back(Project(sv, w));
    }
    // In the sinking animation only frame 0 has sink 0, so the shadow is gone from the second
    // frame on.
    if (p.sink <= 0) FillPolygonIndex(img, pts, kShadow);
  }
  // Hull sides between stations: deck edge at the freeboard, the bottom narrower at the water.
  const int n = 14;
  std::vector<double> xs(n + 1);
  for (int i = 0; i <= n; ++i) xs[i] = -m.length + 2 * m.length * i / n;
  // The deck rises towards both ends: the ledung from 2.4 to 4.0 with a steep cube curve, the korr
  // from 4.4 to 5.0. Only the distance from the middle counts, so bow and stern are equally high.
  auto deckZ = [&](double x) {
    double t = std::fabs(x) / m.length;
    return m.freeboard + (level == 1 ? 1.6 * t * t * t : 0.6 * t * t);  // sheer
  };
  for (int side = -1; side <= 1; side += 2) {
    for (int i = 0; i < n; ++i) {
      double xa = xs[i], xb = xs[i + 1];
      double wa = HullHalfWidth(m, xa) * side, wb = HullHalfWidth(m, xb) * side;
      std::vector<P3> quad = {
          {xa, wa * 0.55, -1.0}, {xb, wb * 0.55, -1.0}, {xb, wb, deckZ(xb)}, {xa, wa, deckZ(xa)}};
      // Mirroring a quad to the other side reverses its winding; turning the list round restores
      // it, so both sides run the same way round as seen from outside.
      if (side < 0) std::reverse(quad.begin(), quad.end());
      P3 normal = {0, static_cast<double>(side), 0.35};
      DrawFace(img, v, quad, kWood, 6, true, normal);
      // A strake line in a darker shade halfway up.
      double za = deckZ(xa) * 0.55 - 0.4, zb = deckZ(xb) * 0.55 - 0.4;
      std::vector<P3> strake = {{xa, wa * 0.8, za},
                                {xb, wb * 0.8, zb},
                                {xb, wb * 0.82, zb + 0.6},
                                {xa, wa * 0.82, za + 0.6}};
      if (side < 0) std::reverse(strake.begin(), strake.end());
      DrawFace(img, v, strake, kWood, 3, true, normal);
    }
  }
  // Deck.
  std::vector<P3> deck;
  for (int i = 0; i <= n; ++i) deck.push_back({xs[i], HullHalfWidth(m, xs[i]), deckZ(xs[i])});
  for (int i = n; i >= 0; --i) deck.push_back({xs[i], -HullHalfWidth(m, xs[i]), deckZ(xs[i])});
  std::reverse(deck.begin(), deck.end());
  DrawFace(img, v, deck, kWood, 10, false, {0, 0, 1});
  // Castles of the korr and the kravell.
  if (level >= 2) {
    // The castle is as wide as the hull at the middle of its length, less 5 percent, and stands at
    // the deck height of its outer end, where the sheer is highest.
    double sx0 = -m.length + 0.8, sx1 = -m.length + (level == 2 ? 4.2 : 5.0);
    double w = HullHalfWidth(m, (sx0 + sx1) / 2) * 0.95;
    DrawBox(img, v, {sx0, -w, deckZ(sx0)}, {sx1, w, deckZ(sx0) + 2.8}, kWood, 7, kWood, 11);
    if (level == 3) {
      double fx0 = m.length - 4.5, fx1 = m.length - 1.2;
      double fw = HullHalfWidth(m, (fx0 + fx1) / 2) * 0.95;
      DrawBox(img, v, {fx0, -fw, deckZ(fx1)}, {fx1, fw, deckZ(fx1) + 2.2}, kWood, 7, kWood, 11);
    }
  }
  // Stem and stern posts; the ledung's dragon head.
  if (level == 1) {
    DrawFace(img, v,
             {{m.length - 0.5, 0, deckZ(m.length)},
              {m.length + 1.6, 0, deckZ(m.length) + 4.0},
              {m.length + 0.4, 0, deckZ(m.length) + 4.6},
              {m.length - 1.2, 0, deckZ(m.length)}},
             kGold, 9, false);
    // deckZ(m.length) also serves the stern, since the sheer is the same at both ends.
    DrawFace(img, v,
             {{-m.length + 0.5, 0, deckZ(m.length)},
              {-m.length - 1.2, 0, deckZ(m.length) + 3.0},
              {-m.length - 0.2, 0, deckZ(m.length) + 3.4},
              {-m.length + 1.2, 0, deckZ(m.length)}},
             kWood, 7, false);
  }
  // Masts and sails.
  auto mast = [&](double x, double height) {
    P3 a = ToWorld(v, {x, 0, deckZ(x)}), b = ToWorld(v, {x, 0, deckZ(x) + height});
    Vec2 pa = Project(v, a), pb = Project(v, b);
    if (p.clip && b.z < 0) return;
    // The foot is under water here and the top is not, so the mast is cut where it meets z = 0.
    // With a.z = -3 and b.z = 12 the share is 3 / 15 = 0.2 of the way up. The cut is made by hand
    // because FillCapsule gets screen points and knows nothing of the view.
    if (p.clip && a.z < 0) pa = Project(v, a + (b - a) * (-a.z / (b.z - a.z)));
    FillCapsule(img, pa, pb, 0.55, kWood, Flat(4));
  };
  double yaw = 0.45;
  if (level == 1) {
    // Each mast goes in before its square sail, which covers it, and ends about 1 above the sail's
    // upper edge. Change the two heights together.
    mast(0, 15);
    Sail(img, v, 0, deckZ(0) + 4.5, deckZ(0) + 14, 6.5, yaw, 0);
  } else if (level == 2) {
    mast(0.5, 17);
    Sail(img, v, 0.5, deckZ(0) + 5, deckZ(0) + 16, 6.5, yaw, 1);
  } else {
    mast(6.0, 13);
    mast(0.5, 18);
    mast(-6.5, 12);
    Sail(img, v, 6.0, deckZ(6) + 5, deckZ(6) + 12, 4.2, yaw, 2);
    Sail(img, v, 0.5, deckZ(0) + 5, deckZ(0) + 17, 6.8, yaw, 1);
    // Lateen sail on the mizzen: a triangle in the second colour.
    double z0 = deckZ(-6.5);
    DrawFace(img, v, {{-6.5, 0, z0 + 3}, {-2.0, 0.6, z0 + 13}, {-10.5, -0.6, z0 + 5}}, kTeam2, 9,
             false);
  }
  // Shields along the ledung's rail, oars while rowing.
  if (level == 1) {
    // Shields take the even stations and oars the odd ones, so each oar comes out between two
    // shields.
    for (int i = 2; i <= 12; i += 2) {
      double x = xs[i];
      for (int side = -1; side <= 1; side += 2) {
        P3 c = ToWorld(v, {x, HullHalfWidth(m, x) * side, deckZ(x) - 0.3});
        if (p.clip && c.z < 0) continue;
        Vec2 s = Project(v, c);
        // Compares the rail with the centre line at the same station; a smaller world y means the
        // side turned away from the viewer.
        if (c.y < ToWorld(v, {x, 0, 0}).y) continue;  // only the near rail shows
        FillBall(img, s.x, s.y, 1.2, 1.2, i % 4 == 0 ? kTeam1 : kTeam2, 10, 2);
      }
    }
    if (p.rowing) {
      double swing = std::sin(p.frame * 2 * kPi / 6) * 2.0;
      for (int i = 3; i <= 11; i += 2) {
        double x = xs[i];
        for (int side = -1; side <= 1; side += 2) {
          P3 a = ToWorld(v, {x, HullHalfWidth(m, x) * side, deckZ(x) - 0.5});
          // The blade end moves up to 2 fore and aft, 5 outside the hull and just under the water,
          // while the upper end stays at the rail.
          P3 b = ToWorld(v, {x + swing, (HullHalfWidth(m, x) + 5.0) * side, -0.3});
          if (a.y < ToWorld(v, {x, 0, 0}).y) continue;
          DrawLine(img, Project(v, a), Project(v, b), Shade(kWood, 9));
        }
      }
    }
  }
  Outline(img);
  // Foam at the bow and the wake, over the outline.
  if (p.wake) {
    View wv = v;
    wv.sink = 0;
    wv.roll = wv.pitch = 0;
    for (int k = 0; k < 4; ++k) {
      // Four pairs of foam dots are a quarter of the way apart and drift aft with the frame. At
      // frame 3, k = 2 gives 0.5 + 0.5, which wraps to 0, so that pair starts again at the stern.
      // Farther back the dots spread and darken, by up to 5 shades.
      double t = std::fmod(p.frame / 6.0 + k / 4.0, 1.0);
      double x = -m.length - 1.0 - t * 9.0;
      double spread = 1.5 + t * 4.0;
      for (int side = -1; side <= 1; side += 2) {
        Vec2 s = Project(wv, ToWorld(wv, {x, spread * side, 0}));
        img.Set(static_cast<int>(s.x), static_cast<int>(s.y),
                Shade(kWater, 14 - static_cast<int>(t * 6)));
        img.Set(static_cast<int>(s.x) + 1, static_cast<int>(s.y),
                Shade(kWater, 13 - static_cast<int>(t * 6)));
      }
    }
    Vec2 bow = Project(wv, ToWorld(wv, {m.length + 0.5, 0, 0}));
    FillEllipse(img, bow.x, bow.y, 2.0, 0.9, kWater, Flat(14));
  }
}

constexpr int kShipW = 56, kShipH = 48;
// The cast to whole pixels in WriteUnit makes this the origin (28, 33). The hull turns about this
// point, so it stays in place on the map when the direction changes.
const Vec2 kShipCentre = {28.5, 33.5};

double ShipHeading(int dir) {
  // A standing fleet is turned further to the side than a standing soldier, about 148 degrees
  // against 117, so more of the hull's length shows.
  Vec2 h = dir == 8 ? Vec2{-0.85, 0.53} : Heading(dir);
  return std::atan2(h.y, h.x);
}

std::vector<Image8> NavyFrames(int level, int anim, int dir) {
  double heading = ShipHeading(dir);
  std::vector<Image8> frames;
  auto frame = [&](const ShipPose& p) {
    Image8 img(kShipW, kShipH);
    DrawShip(img, level, heading, p, kShipCentre);
    frames.push_back(img);
  };
  switch (anim) {
    case 1:
      for (int i = 0; i < 4; ++i) {
        ShipPose p;
        p.bob = 0.5 * std::sin(i * kPi / 2);
        // Roll runs a quarter cycle apart from bob: the ship is level when highest or lowest, and
        // leans most when passing the middle.
        p.roll = 0.05 * std::cos(i * kPi / 2);
        frame(p);
      }
      break;
    case 2:
      for (int i = 0; i < 6; ++i) {
        ShipPose p;
        p.frame = i;
        p.bob = 0.5 * std::sin(i * 2 * kPi / 6);
        p.pitch = 0.04 * std::cos(i * 2 * kPi / 6);
        // Set for all levels, but DrawShip draws oars for level 1 alone.
        p.rowing = true;
        p.wake = true;
        frame(p);
      }
      break;
    case 4:
      for (int i = 0; i < 6; ++i) {
        ShipPose p;
        p.frame = i;
        p.bob = 0.4 * std::sin(i * 2 * kPi / 6);
        p.roll = 0.06 * std::sin(i * 2 * kPi / 6);
        Image8 img(kShipW, kShipH);
        DrawShip(img, level, heading, p, kShipCentre);
        // Arrows in flight, drawn in the frame's own pass.
        View v;
        v.ox = kShipCentre.x;
        v.oy = kShipCentre.y;
        v.angle = heading;
        for (int k = 0; k < 3; ++k) {
          // The three arrows are a third of the flight apart, so some are rising while others
          // fall. Each climbs from 5 to 14 above the freeboard at t = 0.5 and comes down again.
          double t = std::fmod(i / 6.0 + k / 3.0, 1.0);
          double x = -5.0 + k * 5.0;
          double z0 = kShips[level].freeboard + 5 + 9 * std::sin(t * kPi);
          double z1 = kShips[level].freeboard + 5 + 9 * std::sin(std::min(1.0, t + 0.1) * kPi);
          Vec2 a = Project(v, ToWorld(v, {x, 3.0 + t * 15.0, z0}));
          // The head of the arrow is the flight 0.1 later, and 0.1 * 15 is the 1.5 between 3.0 and
          // 4.5. The line therefore follows the arc; the limit of 1 keeps the sine from going
          // below 0 at the end.
          Vec2 b = Project(v, ToWorld(v, {x, 4.5 + t * 15.0, z1}));
          DrawLine(img, a, b, Grey(1));
        }
        if (i == 1 || i == 4) {
          Vec2 c = Project(v, ToWorld(v, {0, 2.0, kShips[level].freeboard + 1}));
          FillBall(img, c.x, c.y, 1.6, 1.2, kFire, 13, 1);
        }
        frames.push_back(img);
      }
      break;
    case 6:
      for (int i = 0; i < 8; ++i) {
        ShipPose p;
        // The hull is cut at the waterline, without which the parts already under would still be
        // painted. By the last frame the ship is 16.8 down, with pitch -0.42 and roll 0.35.
        p.clip = true;
        p.pitch = -0.06 * i;
        p.roll = 0.05 * i;
        p.sink = i * 2.4;
        Image8 img(kShipW, kShipH);
        DrawShip(img, level, heading, p, kShipCentre);
        // Rings and bubbles where the ship goes down.
        double rx = 6 + i * 1.3, ry = 2 + i * 0.45;
        for (int k = 0; k < 24; ++k) {
          double a = 2 * kPi * k / 24;
          // Leaves out every third of the 24 points, and the gaps move one point on with each
          // frame, so the ring shimmers as it widens from 6 to 15.1.
          if ((k + i) % 3 == 0) continue;
          img.Set(static_cast<int>(kShipCentre.x + rx * std::cos(a)),
                  static_cast<int>(kShipCentre.y + ry * std::sin(a)), Shade(kWater, 13 - i / 2));
        }
        // Comes after the ring so that ring and ship fade together.
        if (i >= 6) Fade(img, i == 6 ? 0.25 : 0.5);
        frames.push_back(img);
      }
      break;
    default:
      break;
  }
  return frames;
}

// These numbers have to agree with the cases in ArmyFrames and NavyFrames, because WriteUnit uses
// one value both to draw the frames and to name the files.
const char* AnimName(int anim) {
  switch (anim) {
    case 1:
      return "stand";
    case 2:
      return "walk";
    case 4:
      return "fire";
    case 5:
      return "death";
    case 6:
      return "sink";
  }
  return "normal";
}

void WriteUnit(Output& out, bool navy, int level, int anim, int dir, std::vector<Image8>* sample) {
  std::vector<Image8> frames = navy ? NavyFrames(level, anim, dir) : ArmyFrames(level, anim, dir);
  SpriteDef def;
  std::string type = navy ? "navy" : "army";
  std::string dirPart = dir == 8 ? "" : std::string(" d-") + kDirectionNames[dir];
  // Gives names such as "t-army a-walk d-ne l-2.spr"; for the facing 8 the direction part is
  // dropped, as in "t-navy a-stand l-3.spr".
  def.name =
      "t-" + type + " a-" + AnimName(anim) + dirPart + " l-" + std::to_string(level) + ".spr";
  // Underscores instead of blanks, with "face" for the facing 8, for example "army_walk_ne_2.bmp".
  // All four parts are needed, or two units would write to the same strip.
  def.bitmap = type + "_" + AnimName(anim) + "_" +
               (dir == 8 ? std::string("face") : kDirectionNames[dir]) + "_" +
               std::to_string(level) + ".bmp";
  def.frames = static_cast<int>(frames.size());
  def.speed = anim == 1 ? 14 : anim == 2 ? 6 : anim == 4 ? 6 : 8;
  def.originX = navy ? static_cast<int>(kShipCentre.x) : kFeetX;
  def.originY = navy ? static_cast<int>(kShipCentre.y) : kFeetY;
  Image8 strip = Strip(frames);
  WriteSprite(out, def, strip);
  if (sample) *sample = frames;
}

}  // namespace

// Writes 26 sprites a level (1 stand, 8 walk, 8 fire, 9 death or sink), 208 in all. The list must
// hold at least five entries, because the contact sheet reads arms[4].
void WriteUnitSprites(Output& out, const std::vector<Arms>& arms) {
  // Armies: levels 1..5; fleets: levels 1..3.
  for (int navy = 0; navy <= 1; ++navy) {
    int levels = navy ? 3 : 5;
    for (int level = 1; level <= levels; ++level) {
      WriteUnit(out, navy, level, 1, 8, nullptr);
      for (int dir = 0; dir < 8; ++dir) {
        WriteUnit(out, navy, level, 2, dir, nullptr);
        WriteUnit(out, navy, level, 4, dir, nullptr);
      }
      for (int dir = 0; dir <= 8; ++dir) WriteUnit(out, navy, level, navy ? 6 : 5, dir, nullptr);
    }
  }

  // Contact sheet: every level walking in the eight directions, in three countries' colours,
  // and one strip of each animation.
  const Arms* shown[3] = {&arms[0], &arms[1], &arms[4]};
  for (int navy = 0; navy <= 1; ++navy) {
    int levels = navy ? 3 : 5;
    int fw = navy ? kShipW : kArmyW, fh = navy ? kShipH : kArmyH;
    for (const Arms* a : shown) {
      Palette pal = UnitPalette(a->field, a->second);
      ImageRgb sheet(fw * 8 * 2, fh * levels * 2, {66, 92, 52});
      if (navy) sheet = ImageRgb(fw * 8 * 2, fh * levels * 2, {40, 86, 120});
      for (int level = 1; level <= levels; ++level) {
        for (int dir = 0; dir < 8; ++dir) {
          std::vector<Image8> frames = navy ? NavyFrames(level, 2, dir) : ArmyFrames(level, 2, dir);
          // Frame 1 is used because a soldier's stride is already 0.71 there, while in frame 0 the
          // legs are together. The background matches the sheet's colour, so the cells show no
          // edges.
          ImageRgb rgb =
              ToRgb(frames[1], pal, navy ? content::Rgb{40, 86, 120} : content::Rgb{66, 92, 52});
          // One column a direction and one row a level, doubled in size: level 2 facing south-east
          // (3) goes to x = 240, y = 80 on the army sheet.
          PasteRgb(sheet, rgb, dir * fw * 2, (level - 1) * fh * 2, 2);
        }
      }
      out.AddToSheet(
          navy ? "Fleets (x2): levels 1-3, walk n..nw" : "Armies (x2): levels 1-5, walk n..nw",
          a->tag, sheet);
    }
  }
  Palette pal = UnitPalette(arms[0].field, arms[0].second);
  for (int navy = 0; navy <= 1; ++navy) {
    const int anims[4] = {1, 2, 4, navy ? 6 : 5};
    for (int anim : anims) {
      int level = navy ? 3 : 5;
      // Standing exists only as the facing 8; the others are shown to the south-east, where the
      // front of the figure is visible.
      int dir = anim == 1 ? 8 : 3;
      std::vector<Image8> frames =
          navy ? NavyFrames(level, anim, dir) : ArmyFrames(level, anim, dir);
      ImageRgb rgb =
          ToRgb(Strip(frames), pal, navy ? content::Rgb{40, 86, 120} : content::Rgb{66, 92, 52});
      ImageRgb big(rgb.w * 2, rgb.h * 2);
      PasteRgb(big, rgb, 0, 0, 2);
      out.AddToSheet("Animations (x2)", std::string(navy ? "navy " : "army ") + AnimName(anim),
                     big);
    }
  }
}

}  // namespace gen
