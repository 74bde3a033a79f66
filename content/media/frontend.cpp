// The front end's pictures under gfx\interface\frontend: the main menu's background (a
// northern night over a fjord with the northern lights), the big and normal buttons (four
// frames each: plain, over, down, disabled) and the four dark shadows that stand behind
// buttons and boxes (8-bit; 255 leaves the screen as it is, lower indices darken it).
#include <algorithm>
#include <cctype>
#include <cmath>

#include "content/media/output.h"

namespace gen {
namespace {

using content::Rgb;
constexpr int W = 800, H = 600;

Palette GreyPalette() {
  Palette pal(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    pal[static_cast<std::size_t>(i)] = {v, v, v};
  }
  return pal;
}

void NightSky(ImageRgb& img, int horizon) {
  for (int y = 0; y < horizon; ++y) {
    const double t = static_cast<double>(y) / horizon;
    const Rgb c = Mix(Rgb{6, 10, 26}, Rgb{30, 42, 74}, t);
    for (int x = 0; x < W; ++x) img.Set(x, y, c);
  }
  // The northern lights: curtains of green and violet that waver along the sky.
  for (int x = 0; x < W; ++x) {
    const double centre = 150 + 50 * std::sin(x / 110.0) + 20 * std::sin(x / 37.0 + 1.3);
    const double strength = 0.35 + 0.65 * Fractal(x / 90.0, 0.3, 4, 51u);
    for (int y = 20; y < horizon; ++y) {
      const double d = (y - centre) / 70.0;
      double a = std::exp(-d * d) * strength;
      a *= 0.6 + 0.4 * Fractal(x / 6.0, y / 60.0, 3, 52u);
      const Rgb glow = y < centre ? Mix(Rgb{140, 80, 170}, Rgb{60, 220, 140}, 0.6) : Rgb{70, 230, 150};
      img.Blend(x, y, glow, std::min(0.75, a));
    }
  }
  // Stars.
  Noise noise(77u);
  for (int i = 0; i < 420; ++i) {
    const int x = noise.Below(W), y = noise.Below(horizon);
    const double b = 0.4 + 0.6 * noise.Unit();
    img.Blend(x, y, Rgb{255, 250, 230}, b);
  }
}

void Fjord(ImageRgb& img, int horizon) {
  struct Ridge {
    double height, scale;
    std::uint32_t seed;
    Rgb colour;
  };
  const Ridge ridges[2] = {{150, 170, 61u, {20, 26, 44}}, {90, 90, 62u, {10, 14, 24}}};
  for (const Ridge& r : ridges) {
    for (int x = 0; x < W; ++x) {
      // The fjord opens in the middle.
      const double open = 1.0 - 0.85 * std::exp(-std::pow((x - 400) / 150.0, 2));
      const double top = horizon - r.height * open * Fractal(x / r.scale, 0.7, 4, r.seed);
      for (int y = static_cast<int>(top); y < horizon; ++y) img.Set(x, y, r.colour);
    }
  }
  for (int y = horizon; y < H; ++y) {
    const double t = static_cast<double>(y - horizon) / (H - horizon);
    for (int x = 0; x < W; ++x) {
      // The sky mirrored, darker and broken by ripples.
      const int my = std::max(0, horizon - 1 - (y - horizon) / 2);
      const double ripple = Fractal(x / 40.0, y / 4.0, 3, 63u);
      Rgb c = Scale(img.Get(x, my), 0.45 + 0.25 * ripple);
      c = Mix(c, Rgb{4, 8, 16}, std::min(1.0, t * 1.4));
      img.Set(x, y, c);
    }
  }
}

// A carved frame of dark wood with gold edges round the picture.
void Frame(ImageRgb& img) {
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const int d = std::min(std::min(x, y), std::min(W - 1 - x, H - 1 - y));
      if (d >= 14) continue;
      Rgb wood = Mix(Rgb{52, 30, 16}, Rgb{92, 56, 28}, Fractal(x / 9.0, y / 2.0, 3, 64u));
      if (d == 0 || d == 13) wood = Rgb{10, 6, 2};
      else if (d == 2 || d == 11) wood = Rgb{196, 150, 64};
      img.Set(x, y, wood);
    }
  }
}

// A plate of oak with a gold rim: frame 0 plain, 1 lit (pointer over it), 2 pressed,
// 3 disabled.
ImageRgb ButtonStrip(int w, int h) {
  ImageRgb strip(w * 4, h);
  for (int f = 0; f < 4; ++f) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double grain = Fractal(x / 14.0, y / 2.5, 3, 71u);
        Rgb base = Mix(Rgb{74, 42, 20}, Rgb{112, 68, 32}, grain);
        // Lit from above, pressed from below.
        const double v = static_cast<double>(y) / (h - 1);
        base = Scale(base, f == 2 ? 0.75 + 0.2 * v : 1.15 - 0.3 * v);
        if (f == 1) base = Mix(base, Rgb{170, 110, 50}, 0.35);
        if (f == 3) {
          const int g = (base.r + base.g + base.b) / 3;
          base = Rgb{static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(g),
                     static_cast<std::uint8_t>(g)};
        }
        const int d = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
        Rgb rim = f == 3 ? Rgb{120, 120, 120} : (f == 1 ? Rgb{240, 200, 100} : Rgb{200, 156, 66});
        if (d == 0) base = Rgb{16, 10, 4};
        else if (d == 1) base = f == 2 ? Scale(rim, 0.7) : rim;
        strip.Set(f * w + x, y, base);
      }
    }
  }
  return strip;
}

// A soft dark patch: the body lies 4 pixels right of and below what it shadows, which
// stands 8 pixels from the left edge.
Image8 ShadowPatch(int w, int h) {
  Image8 img(w + 16, h + 8, 255);
  const double left = 12, top = 4, right = 12 + w, bottom = 4 + h, soft = 4;
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const double dx = std::max({left - cx, 0.0, cx - right});
      const double dy = std::max({top - cy, 0.0, cy - bottom});
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d >= soft) continue;
      // 72 in the body (about a quarter of the light), up to 254 at the soft edge.
      const double k = d / soft;
      img.Set(x, y, static_cast<std::uint8_t>(std::lround(72 + (254 - 72) * k)));
    }
  }
  return img;
}

void NoKeyGreen(ImageRgb& img) {
  for (Rgb& c : img.px) {
    if (c.r < 8 && c.g > 251 && c.b < 8) c.g = 250;
  }
}

// The set-up screens' background: a dark hall of timber with a carved frame, a band for the
// shields at the top and a darker field behind the lists on the left.
ImageRgb SetupBackground() {
  ImageRgb img(W, H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // Vertical planks.
      const int plank = x / 50;
      const double grain = Fractal(x / 6.0, y / 70.0 + plank * 3.1, 4, 81u);
      Rgb c = Mix(Rgb{30, 20, 14}, Rgb{62, 40, 24}, grain);
      if (x % 50 == 0) c = Rgb{14, 9, 6};
      img.Set(x, y, c);
    }
  }
  // The shield band and the list field, darkened.
  FillRectRgb(img, 236, 16, 786, 108, Solid({8, 6, 4}), 0.55);
  FillRectRgb(img, 20, 50, 214, 580, Solid({8, 6, 4}), 0.55);
  FillRectRgb(img, 236, 118, 786, 380, Solid({8, 6, 4}), 0.35);
  Frame(img);
  return img;
}

// A panel of dark oak with a gold rim and a parchment-dark field inside.
ImageRgb Panel(int w, int h) {
  ImageRgb img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int d = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
      Rgb c = Mix(Rgb{40, 24, 12}, Rgb{70, 44, 22}, Fractal(x / 20.0, y / 4.0, 3, 82u));
      if (d == 0) c = Rgb{8, 4, 2};
      else if (d == 2) c = Rgb{200, 156, 66};
      else if (d > 5) c = Mix(Rgb{22, 18, 14}, Rgb{34, 28, 20}, Fractal(x / 30.0, y / 30.0, 3, 83u));
      img.Set(x, y, c);
    }
  }
  return img;
}

// The lobby's background: the fjord's night, darkened, with a panel behind the chat and its
// entry line, one behind the channel's players and one behind the games and the chosen
// game's information.
ImageRgb LobbyBackground(const ImageRgb& night) {
  ImageRgb img = night;
  for (Rgb& c : img.px) c = Scale(c, 0.55);
  struct Place {
    int x0, y0, x1, y1;
  };
  for (const Place& p : {Place{44, 88, 392, 554}, Place{410, 134, 598, 300}, Place{600, 88, 792, 440}}) {
    const ImageRgb panel = Panel(p.x1 - p.x0, p.y1 - p.y0);
    for (int y = 0; y < panel.h; ++y)
      for (int x = 0; x < panel.w; ++x) img.Set(p.x0 + x, p.y0 + y, panel.Get(x, y));
  }
  // The chat's entry line.
  FillRectRgb(img, 52, 522, 384, 544, Solid({6, 4, 2}), 0.6);
  return img;
}

// The frame round a number box: frame 0 active (gold), frame 1 inactive (grey).
ImageRgb EditBoxFrames(int w, int h) {
  ImageRgb img(w * 2, h);
  for (int f = 0; f < 2; ++f) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int d = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
        Rgb c = Rgb{16, 12, 10};
        if (d == 0) c = Rgb{6, 4, 2};
        else if (d == 1) c = f == 0 ? Rgb{230, 190, 90} : Rgb{110, 110, 110};
        img.Set(f * w + x, y, c);
      }
    }
  }
  return img;
}

// The glow behind the chosen shield: 100 frames of rays turning about the centre, drawn
// lightening (index 0 leaves the screen, higher indices brighten it).
Image8 ShieldFlare(int w, int h, int frames) {
  Image8 strip(w * frames, h, 0);
  const double cx = w / 2.0, cy = h / 2.0;
  for (int f = 0; f < frames; ++f) {
    const double turn = 2 * 3.14159265358979323846 * f / frames;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double dx = (x + 0.5 - cx) / cx, dy = (y + 0.5 - cy) / cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r >= 1.0) continue;
        const double a = std::atan2(dy, dx);
        const double rays = 0.5 + 0.5 * std::cos(8 * a + turn * 2);
        // Brightest round the shield's edge, fading outwards.
        const double ring = std::exp(-std::pow((r - 0.5) / 0.28, 2));
        const double light = ring * (0.4 + 0.6 * rays);
        const int v = static_cast<int>(std::lround(light * 250));
        if (v > 0) strip.Set(f * w + x, y, static_cast<std::uint8_t>(std::min(v, 255)));
      }
    }
  }
  return strip;
}

// The dots that rate a nation and show a player's lag: five colours (red to green) and an
// empty one.
Image8 RatingDots() {
  const int size = 10;
  Image8 strip(size * 6, size);
  const int ramps[5] = {kRed, kFire, kGold, kGreen, kGreen};
  for (int f = 0; f < 6; ++f) {
    const double cx = f * size + size / 2.0, cy = size / 2.0;
    if (f < 5) {
      FillBall(strip, cx, cy, 3.8, 3.8, ramps[f], f == 4 ? 11 : 9, 4);
    } else {
      FillEllipse(strip, cx, cy, 3.8, 3.8, kStone, Flat(3));
    }
  }
  Outline(strip);
  return strip;
}

// A nation's picture: its arms' colours on a banner over the northern land.
ImageRgb NationPicture(const Arms& arms, int index) {
  const Palette flag = FlagPalette();
  auto tincture = [&](int t, int shade) { return flag[FlagShade(t, shade)]; };
  const int w = 240, h = 140;
  ImageRgb img(w, h);
  const std::uint32_t seed = 900u + static_cast<std::uint32_t>(index);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double t = static_cast<double>(y) / h;
      Rgb sky = Mix(Rgb{90, 120, 170}, Rgb{210, 190, 160}, t);
      const double ridge = 72 + 26 * Fractal(x / 60.0, 0.5, 4, seed);
      if (y > ridge) sky = Mix(Rgb{50, 70, 40}, Rgb{24, 36, 20}, (y - ridge) / (h - ridge));
      img.Set(x, y, sky);
    }
  }
  // The pole and the banner in the field colour, with the second colour in a band.
  FillRectRgb(img, 58, 16, 62, 134, Solid({60, 40, 20}));
  std::vector<Vec2> banner = {{62, 24}, {186, 30}, {176, 62}, {186, 94}, {62, 88}};
  FillPolygonRgb(img, banner, Solid(tincture(arms.field, 10)));
  FillRectRgb(img, 62, 50, 180, 62, Solid(tincture(arms.second, 11)));
  FillEllipseRgb(img, 112, 56, 14, 14, Solid(tincture(arms.chargeTincture, 12)));
  // A thin frame.
  for (int x = 0; x < w; ++x) {
    img.Set(x, 0, {20, 14, 8});
    img.Set(x, h - 1, {20, 14, 8});
  }
  for (int y = 0; y < h; ++y) {
    img.Set(0, y, {20, 14, 8});
    img.Set(w - 1, y, {20, 14, 8});
  }
  return img;
}

}  // namespace

void WriteNationPictures(Output& out, const std::vector<Arms>& arms) {
  for (std::size_t i = 0; i < arms.size(); ++i) {
    std::string lower = arms[i].tag;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ImageRgb img = NationPicture(arms[i], static_cast<int>(i));
    NoKeyGreen(img);
    out.Bmp24("gfx\\interface\\frontend\\nation_" + lower + ".bmp", img);
    if (i < 4) out.AddToSheet("Front end", "nation_" + lower, img);
  }
}

void WriteFrontEnd(Output& out) {
  const std::string folder = "gfx\\interface\\frontend\\";
  ImageRgb bg(W, H);
  const int horizon = 380;
  NightSky(bg, horizon);
  Fjord(bg, horizon);
  Frame(bg);
  NoKeyGreen(bg);
  out.Bmp24(folder + "bg_start.bmp", bg);
  ImageRgb half(W / 2, H / 2);
  for (int y = 0; y < H / 2; ++y)
    for (int x = 0; x < W / 2; ++x) half.Set(x, y, bg.Get(x * 2, y * 2));
  out.AddToSheet("Front end (half size)", "bg_start.bmp", half);
  // The credits: a gilt bar above and below, the fjord's night darkened behind the text.
  {
    ImageRgb bar(W, 20);
    for (int y = 0; y < 20; ++y) {
      const double t = std::abs(y - 9.5) / 9.5;
      for (int x = 0; x < W; ++x) bar.Set(x, y, Scale(Rgb{214, 168, 70}, 1.0 - 0.6 * t));
    }
    for (int x = 0; x < W; ++x) {
      bar.Set(x, 0, Rgb{30, 20, 12});
      bar.Set(x, 19, Rgb{30, 20, 12});
    }
    NoKeyGreen(bar);
    out.Bmp24(folder + "credits\\bar.bmp", bar);
    out.AddToSheet("Front end", "credits bar", bar);
    ImageRgb back(W, 560);
    for (int y = 0; y < 560; ++y)
      for (int x = 0; x < W; ++x) back.Set(x, y, Scale(bg.Get(x, y + 20), 0.45));
    NoKeyGreen(back);
    out.Bmp24(folder + "credits\\back.bmp", back);
    ImageRgb small(W / 4, 140);
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < W / 4; ++x) small.Set(x, y, back.Get(x * 4, y * 4));
    out.AddToSheet("Front end (half size)", "credits back", small);
  }
  // The victory and defeat screens: the same fjord in a golden dawn and under a dark sky.
  struct Mood {
    const char* name;
    content::Rgb tint;
    double amount;
  };
  for (const Mood& mood : {Mood{"bg_winner", {236, 178, 74}, 0.35}, Mood{"bg_loser", {40, 30, 44}, 0.55}}) {
    ImageRgb tinted = bg;
    for (content::Rgb& c : tinted.px) c = Mix(c, mood.tint, mood.amount);
    NoKeyGreen(tinted);
    out.Bmp24(folder + mood.name + ".bmp", tinted);
    ImageRgb small(W / 4, H / 4);
    for (int y = 0; y < H / 4; ++y)
      for (int x = 0; x < W / 4; ++x) small.Set(x, y, tinted.Get(x * 4, y * 4));
    out.AddToSheet("Front end (half size)", mood.name, small);
  }

  struct Button {
    const char* name;
    int w, h;
  };
  const Button buttons[2] = {{"btn_frontend_big", kBigButtonWidth, kBigButtonHeight},
                             {"btn_frontend", kButtonWidth, kButtonHeight}};
  for (const Button& b : buttons) {
    ImageRgb strip = ButtonStrip(b.w, b.h);
    NoKeyGreen(strip);
    out.Bmp24(folder + b.name + ".bmp", strip);
    out.AddToSheet("Front end", b.name, strip);
  }

  ImageRgb lobby = LobbyBackground(bg);
  NoKeyGreen(lobby);
  out.Bmp24(folder + "bg_morvisk.bmp", lobby);
  ImageRgb lobbyHalf(W / 2, H / 2);
  for (int y = 0; y < H / 2; ++y)
    for (int x = 0; x < W / 2; ++x) lobbyHalf.Set(x, y, lobby.Get(x * 2, y * 2));
  out.AddToSheet("Front end (half size)", "bg_morvisk.bmp", lobbyHalf);

  ImageRgb setup = SetupBackground();
  NoKeyGreen(setup);
  out.Bmp24(folder + "bg_frontend.bmp", setup);
  ImageRgb setupHalf(W / 2, H / 2);
  for (int y = 0; y < H / 2; ++y)
    for (int x = 0; x < W / 2; ++x) setupHalf.Set(x, y, setup.Get(x * 2, y * 2));
  out.AddToSheet("Front end (half size)", "bg_frontend.bmp", setupHalf);
  ImageRgb box = Panel(kOptionsBoxWidth, kOptionsBoxHeight);
  NoKeyGreen(box);
  out.Bmp24(folder + "box_options.bmp", box);
  out.AddToSheet("Front end", "box_options", box);
  // The panel behind the chat of the network set-up screens, at (230, 366).
  ImageRgb chatPanel = Panel(384, 224);
  NoKeyGreen(chatPanel);
  out.Bmp24(folder + "bg_multiplayer.bmp", chatPanel);
  out.AddToSheet("Front end", "bg_multiplayer", chatPanel);
  // The name and address box and the game list's box of the multiplayer screens.
  const Button boxes[2] = {{"box_doublesize", 256, 80}, {"box_triplesize", 384, 120}};
  for (const Button& b : boxes) {
    ImageRgb panel = Panel(b.w, b.h);
    NoKeyGreen(panel);
    out.Bmp24(folder + b.name + ".bmp", panel);
    out.AddToSheet("Front end", b.name, panel);
  }
  // The in-game menu's background and the file dialog's buttons.
  ImageRgb menuBg = Panel(330, 440);
  NoKeyGreen(menuBg);
  out.Bmp24("gfx\\settings\\setupscreen_bg.bmp", menuBg);
  out.AddToSheet("In-game menu", "setupscreen_bg", menuBg);
  ImageRgb saveLoad = ButtonStrip(100, 28);
  NoKeyGreen(saveLoad);
  out.Bmp24("gfx\\interface\\btn_saveload.bmp", saveLoad);
  out.AddToSheet("In-game menu", "btn_saveload", saveLoad);
  ImageRgb editBox = EditBoxFrames(76, 24);
  out.Bmp24(folder + "editbox.bmp", editBox);
  out.AddToSheet("Front end", "editbox", editBox);

  const Palette grey = GreyPalette();
  const Image8 flare = ShieldFlare(132, 144, 100);
  out.Bmp8(folder + "shield_flare.bmp", flare, grey);
  const Image8 shieldShadow = ShadowPatch(64, 72);
  out.Bmp8(folder + "shield_shadow.bmp", shieldShadow, grey);
  const Image8 dots = RatingDots();
  out.Bmp8("gfx\\interface\\prickar.bmp", dots, MasterPalette());
  out.AddToSheet("Front end", "prickar", ToRgb(dots, MasterPalette(), {60, 60, 64}));
  const Button shadows[4] = {{"btn_frontend_shadow", kButtonWidth, kButtonHeight},
                             {"btn_frontend_big_shadow", kBigButtonWidth, kBigButtonHeight},
                             {"box_doublesize_shadow", 256, 80},
                             {"box_triplesize_shadow", 384, 120}};
  for (const Button& s : shadows) {
    const Image8 img = ShadowPatch(s.w, s.h);
    out.Bmp8(folder + s.name + ".bmp", img, grey);
    out.AddToSheet("Front end", s.name, ToRgb(img, grey, {200, 200, 200}));
  }
}

}  // namespace gen
