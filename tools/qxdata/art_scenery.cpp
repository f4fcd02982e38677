// Courts, title pictures and menu bands. The court matches the match's own
// geometry: screen y = 240 - z / 100 on the floor, side lines at depth 2,200
// and 9,200, the end line slanting from x 74 (near) to x 95 (far) and the
// centre line at x 256.
#include <algorithm>
#include <cmath>

#include "art.h"

namespace qxdata {

namespace {

constexpr int kW = 512;
constexpr int kH = 240;
constexpr int kFloorTop = 128;  // depth 11,200
constexpr int kNearLine = 218;  // depth 2,200
constexpr int kFarLine = 148;   // depth 9,200

struct CourtStyle {
  uint32_t sky_top, sky_bottom;  // or wall
  uint32_t floor_far, floor_near;
  uint32_t court_far, court_near;  // inside the lines
  uint32_t line;
  uint32_t accent;  // banners, trim
  int kind;         // 0 gym, 1 yard, 2 night, 3 snow, 4 beach
};

constexpr CourtStyle kCourts[5] = {
    {Rgb(226, 214, 180), Rgb(196, 180, 140), Rgb(176, 120, 62), Rgb(206, 148, 80),
     Rgb(196, 138, 72), Rgb(226, 166, 96), Rgb(250, 250, 244), Rgb(40, 110, 70), 0},
    {Rgb(110, 170, 240), Rgb(200, 230, 255), Rgb(170, 140, 100), Rgb(196, 164, 118),
     Rgb(186, 154, 108), Rgb(210, 178, 130), Rgb(250, 250, 250), Rgb(60, 140, 60), 1},
    {Rgb(10, 14, 40), Rgb(40, 40, 90), Rgb(30, 70, 120), Rgb(50, 100, 160), Rgb(40, 90, 150),
     Rgb(64, 124, 190), Rgb(240, 250, 255), Rgb(250, 210, 60), 2},
    {Rgb(150, 180, 220), Rgb(220, 236, 250), Rgb(200, 214, 232), Rgb(236, 244, 252),
     Rgb(214, 228, 244), Rgb(244, 250, 255), Rgb(220, 60, 60), Rgb(90, 120, 170), 3},
    {Rgb(70, 160, 240), Rgb(180, 230, 255), Rgb(226, 200, 140), Rgb(244, 222, 164),
     Rgb(236, 212, 150), Rgb(250, 232, 178), Rgb(60, 90, 200), Rgb(30, 150, 200), 4},
};

// End-line x of the left half at screen row y (the right half mirrors it).
double EndLineX(double y) {
  return 74.0 + (kNearLine - y) * (95.0 - 74.0) / (kNearLine - kFarLine);
}

uint32_t Noise(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Gym: a panelled wall, high windows and a banner.
void GymWall(Canvas& c, const CourtStyle& s) {
  for (int x = 0; x < kW; x += 64) {
    c.Fill(x, 60, 2, 68, Scale(s.sky_bottom, 0.85));
  }
  for (int x = 24; x < kW; x += 96) {
    c.Fill(x, 62, 48, 20, Rgb(150, 200, 240));
    c.Fill(x, 71, 48, 2, Rgb(110, 110, 120));
    c.Fill(x + 23, 62, 2, 20, Rgb(110, 110, 120));
  }
  c.Fill(0, 100, kW, 28, Rgb(60, 120, 80));
  c.Fill(0, 100, kW, 2, Rgb(40, 80, 50));
  for (int x = 0; x < kW; x += 32) {
    c.Fill(x, 104, 1, 24, Rgb(50, 100, 66));
  }
}

// Schoolyard: clouds, trees, a fence and the school.
void Schoolyard(Canvas& c) {
  for (int k = 0; k < 6; ++k) {
    const double cx = 40 + k * 90 + (k % 2) * 20;
    c.Ellipse(cx, 70 + (k % 3) * 6, 24, 8, Rgb(250, 252, 255));
    c.Ellipse(cx + 14, 64 + (k % 3) * 6, 14, 8, Rgb(250, 252, 255));
  }
  c.Fill(300, 84, 180, 44, Rgb(236, 226, 206));
  for (int x = 308; x < 470; x += 18) {
    c.Fill(x, 92, 10, 10, Rgb(120, 170, 220));
    c.Fill(x, 110, 10, 10, Rgb(120, 170, 220));
  }
  c.Fill(380, 70, 20, 14, Rgb(236, 226, 206));
  c.Disc(390, 76, 5, Rgb(250, 250, 250));
  for (int k = 0; k < 7; ++k) {
    const double tx = 20 + k * 40;
    c.Fill(static_cast<int>(tx) - 2, 104, 4, 24, Rgb(110, 70, 40));
    c.Disc(tx, 98, 14, Rgb(50, 130 + (k % 3) * 15, 60));
  }
  for (int x = 0; x < kW; x += 6) {
    c.Fill(x, 112, 1, 16, Rgb(90, 100, 110));
  }
  c.Fill(0, 112, kW, 1, Rgb(90, 100, 110));
}

// Night stadium: stars, floodlights and stands with a crowd.
void NightStadium(Canvas& c, int n) {
  for (int k = 0; k < 90; ++k) {
    const uint32_t h = Noise(k, 7, n);
    c.Set(static_cast<int>(h % kW), static_cast<int>((h >> 9) % 60), Rgb(255, 255, 220));
  }
  for (int k = 0; k < 4; ++k) {
    const int x = 40 + k * 144;
    // A glow, the mast and a panel of lamps.
    for (int y = 0; y < 50; ++y) {
      for (int i = x - 40; i < x + 43; ++i) {
        const double d = std::hypot(i - (x + 1.0), (y - 16.0) * 1.5);
        if (d < 40) {
          c.Set(i, y, Mix(c.At(i, y), Rgb(200, 200, 150), 0.45 * (1 - d / 40)));
        }
      }
    }
    c.Fill(x, 22, 3, 62, Rgb(80, 80, 100));
    c.Fill(x - 13, 8, 29, 15, Rgb(60, 60, 80));
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 6; ++i) {
        c.Fill(x - 11 + i * 4 + 1, 10 + j * 4, 3, 3, Rgb(255, 252, 220));
      }
    }
  }
  for (int y = 84; y < 128; ++y) {
    c.Fill(0, y, kW, 1, Mix(Rgb(50, 50, 80), Rgb(30, 30, 60), (y - 84) / 44.0));
    if (y % 6 == 0) {
      c.Fill(0, y, kW, 1, Rgb(70, 70, 110));
    }
  }
  for (int k = 0; k < 400; ++k) {
    const uint32_t h = Noise(k, 3, n);
    const int x = static_cast<int>(h % kW);
    const int y = 86 + static_cast<int>((h >> 10) % 36);
    static constexpr uint32_t kCrowd[] = {Rgb(220, 80, 80), Rgb(240, 220, 90), Rgb(90, 160, 240),
                                          Rgb(240, 240, 240)};
    c.Fill(x, y, 2, 2, kCrowd[(h >> 20) % 4]);
  }
}

// Snow field: mountains and pines under falling snow.
void SnowField(Canvas& c, int n) {
  for (int x = 0; x < kW; ++x) {
    const double hgt = 40 + 26 * std::sin(x * 0.015) + 14 * std::sin(x * 0.043 + 1);
    for (int y = static_cast<int>(kFloorTop - hgt); y < kFloorTop; ++y) {
      const bool cap = y < kFloorTop - hgt + 10;
      c.Set(x, y, cap ? Rgb(250, 252, 255) : Rgb(120, 140, 180));
    }
  }
  for (int k = 0; k < 12; ++k) {
    const int tx = 16 + k * 44;
    for (int y = 0; y < 26; ++y) {
      c.Fill(tx - y / 3, 100 + y, 2 * (y / 3) + 1, 1, Rgb(30, 90, 70));
    }
    c.Fill(tx - 1, 100, 3, 2, Rgb(250, 250, 255));
  }
  for (int k = 0; k < 120; ++k) {
    const uint32_t h = Noise(k, 11, n);
    c.Set(static_cast<int>(h % kW), static_cast<int>((h >> 9) % 100), Rgb(255, 255, 255));
  }
}

// Beach: the sun, the sea and palms.
void Beach(Canvas& c) {
  c.Disc(440, 76, 14, Rgb(255, 240, 150));
  for (int y = 96; y < kFloorTop; ++y) {
    c.Fill(0, y, kW, 1, Mix(Rgb(30, 110, 200), Rgb(80, 190, 230), (y - 96) / 32.0));
    if ((y * 7) % 5 == 0) {
      for (int x = (y * 13) % 23; x < kW; x += 23) {
        c.Fill(x, y, 6, 1, Rgb(200, 240, 255));
      }
    }
  }
  for (int k = 0; k < 3; ++k) {
    const int px = 30 + k * 220;
    c.Capsule(px, 128, px + 10, 70, 2.2, Rgb(130, 90, 50));
    for (int a = 0; a < 5; ++a) {
      const double ang = -2.6 + a * 0.9;
      c.Capsule(px + 10, 70, px + 10 + 22 * std::cos(ang), 70 + 12 * std::sin(ang) + 8, 2.0,
                Rgb(40, 150, 60));
    }
  }
}

void Backdrop(Canvas& c, const CourtStyle& s, int n) {
  for (int y = 0; y < kFloorTop; ++y) {
    const uint32_t col = Mix(s.sky_top, s.sky_bottom, y / double(kFloorTop - 1));
    c.Fill(0, y, kW, 1, col);
  }
  switch (s.kind) {
    case 0:
      GymWall(c, s);
      break;
    case 1:
      Schoolyard(c);
      break;
    case 2:
      NightStadium(c, n);
      break;
    case 3:
      SnowField(c, n);
      break;
    default:
      Beach(c);
      break;
  }
}

void Floor(Canvas& c, const CourtStyle& s, int n) {
  for (int y = kFloorTop; y < kH; ++y) {
    const double t = (y - kFloorTop) / double(kH - 1 - kFloorTop);
    const uint32_t out_col = Mix(s.floor_far, s.floor_near, t);
    const uint32_t in_col = Mix(s.court_far, s.court_near, t);
    const bool inside_depth = y >= kFarLine && y <= kNearLine;
    const double ex = EndLineX(y);
    for (int x = 0; x < kW; ++x) {
      const bool inside = inside_depth && x >= ex && x <= kW - 1 - ex;
      uint32_t col = inside ? in_col : out_col;
      const uint32_t h = Noise(x, y, n);
      if (s.kind == 0) {
        // Boards run along the court; their joints close up with distance.
        const int board = static_cast<int>(std::pow(y - kFloorTop + 4, 1.3));
        if (board % 7 == 0) {
          col = Scale(col, 0.9);
        }
        if ((x + (board / 7) * 37) % 96 == 0) {
          col = Scale(col, 0.88);
        }
      } else if ((h & 15) == 0) {
        col = Scale(col, (h & 16) ? 0.94 : 1.05);
      }
      c.Set(x, y, col);
    }
  }
  // Lines: near and far side lines, end lines, centre line.
  c.Fill(static_cast<int>(EndLineX(kNearLine)), kNearLine,
         kW - 2 * static_cast<int>(EndLineX(kNearLine)), 2, s.line);
  c.Fill(static_cast<int>(EndLineX(kFarLine)), kFarLine,
         kW - 2 * static_cast<int>(EndLineX(kFarLine)), 1, s.line);
  for (int y = kFarLine; y <= kNearLine + 1; ++y) {
    const int ex = static_cast<int>(std::lround(EndLineX(y)));
    c.Fill(ex - 1, y, 2, 1, s.line);
    c.Fill(kW - 1 - ex, y, 2, 1, s.line);
    c.Fill(255, y, 2, 1, s.line);
  }
  // The centre circle, flattened by the view.
  for (int a = 0; a < 360; ++a) {
    const double r = a * 3.14159265 / 180;
    c.Set(static_cast<int>(256 + 26 * std::cos(r)), static_cast<int>(183 + 12 * std::sin(r)),
          s.line);
  }
  // A wall foot between the backdrop and the floor.
  c.Fill(0, kFloorTop, kW, 2, Scale(s.floor_far, 0.7));
}

// The top band behind the scores and names.
void Scoreboard(Canvas& c, const CourtStyle& s) {
  for (int y = 0; y < 54; ++y) {
    for (int x = 0; x < kW; ++x) {
      c.Set(x, y, Mix(c.At(x, y), Rgb(12, 14, 30), 0.72));
    }
  }
  c.Fill(0, 54, kW, 1, s.accent);
  c.Fill(0, 55, kW, 1, Scale(s.accent, 0.6));
  // Panels behind each team's four entries and behind the two clocks (the
  // match lays them out from x 96, 80 apart, 20 rows apart, teams 160 apart).
  const auto panel = [&](int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) {
        const bool edge = j == y || j == y + h - 1 || i == x || i == x + w - 1;
        c.Set(i, j, edge ? Scale(s.accent, 0.8) : Mix(c.At(i, j), Rgb(40, 50, 90), 0.5));
      }
    }
  };
  panel(92, 1, 162, 35);
  panel(254, 1, 162, 35);
  panel(196, 35, 48, 15);
  panel(268, 35, 48, 15);
}

}  // namespace

Canvas DrawCourt(int n) {
  const CourtStyle& s = kCourts[((n % 5) + 5) % 5];
  Canvas c(kW, kH, 0);
  Backdrop(c, s, n);
  Floor(c, s, n);
  Scoreboard(c, s);
  return c;
}

constexpr int kBandHeadLine = 28;
constexpr int kBandFootLine = 237;

Canvas DrawBand(int style) {
  static constexpr uint32_t kTop[3] = {Rgb(20, 40, 110), Rgb(20, 90, 60), Rgb(120, 50, 20)};
  static constexpr uint32_t kBottom[3] = {Rgb(40, 90, 170), Rgb(40, 140, 90), Rgb(180, 100, 30)};
  const int s = ((style % 3) + 3) % 3;
  Canvas c(64, kH, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint32_t col = Mix(kTop[s], kBottom[s], y / double(kH - 1));
      // Diagonal stripes that meet across tiles (64 divides by 16).
      if (((x + y) / 8) % 2 == 0) {
        col = Scale(col, 1.08);
      }
      if ((x + y) % 16 == 0) {
        col = Scale(col, 1.18);
      }
      // A lighter head strip under the heading line, and a thin frame line
      // with a darker foot below the lowest texts and icons (they reach y 236).
      if (y < kBandHeadLine) {
        col = Mix(col, Rgb(255, 255, 255), 0.18);
      } else if (y == kBandHeadLine || y == kBandFootLine) {
        col = Rgb(250, 230, 120);
      } else if (y > kBandFootLine) {
        col = Scale(col, 0.6);
      }
      c.Set(x, y, col);
    }
  }
  return c;
}

namespace {

// Text of the 8-dot font blown up `scale` times with a two-step outline and a
// top-to-bottom shade, centred on x = 256 with its top at y.
void BigText(Canvas& c, const Canvas& mask, int scale, int y, uint32_t top, uint32_t bottom,
             uint32_t line, uint32_t rim, int left = -1) {
  const int lw = mask.w * scale;
  const int lx = left >= 0 ? left : (kW - lw) / 2;
  Canvas big(kW, mask.h * scale + 8, 0);
  for (int j = 0; j < mask.h * scale; ++j) {
    for (int i = 0; i < lw; ++i) {
      if (mask.At(i / scale, j / scale) != 0) {
        big.Set(lx + i, j + 4, 1);
      }
    }
  }
  big.Outline(0, 2);
  big.Outline(0, 2);
  big.Outline(0, 3);
  // A drop shadow two pixels down.
  for (int j = big.h - 1; j >= 2; --j) {
    for (int i = 0; i < kW; ++i) {
      if (big.At(i, j) == 0 && big.At(i, j - 2) == 3) {
        big.Set(i, j, 4);
      }
    }
  }
  for (int j = 0; j < big.h; ++j) {
    for (int i = 0; i < kW; ++i) {
      const uint32_t v = big.At(i, j);
      const int yy = y + j - 4;
      if (v == 1) {
        const double t = std::clamp((j - 4.0) / (mask.h * scale * 0.75), 0.0, 1.0);
        c.Set(i, yy, Mix(top, bottom, t));
      } else if (v == 2) {
        c.Set(i, yy, line);
      } else if (v == 3) {
        c.Set(i, yy, rim);
      } else if (v == 4) {
        c.Set(i, yy, Mix(c.At(i, yy), 0, 0.6));
      }
    }
  }
}

}  // namespace

Canvas DrawTitle(bool english, const std::string& ttf) {
  Canvas c(kW, kH, 0);
  constexpr int kHorizon = 150;
  // Evening sky with the sun going down behind the court.
  for (int y = 0; y < kHorizon; ++y) {
    const double t = y / double(kHorizon - 1);
    const uint32_t col = t < 0.55 ? Mix(Rgb(24, 30, 96), Rgb(150, 70, 140), t / 0.55)
                                  : Mix(Rgb(150, 70, 140), Rgb(255, 170, 80), (t - 0.55) / 0.45);
    c.Fill(0, y, kW, 1, col);
  }
  for (int k = 0; k < 60; ++k) {
    const uint32_t h = Noise(k, 5, 9);
    c.Set(static_cast<int>(h % kW), static_cast<int>((h >> 9) % 60), Rgb(255, 255, 230));
  }
  for (int k = 0; k < 18; ++k) {
    const double a = 3.14159265 + (k + 0.5) * 3.14159265 / 18;
    for (int w = -2; w <= 2; ++w) {
      c.Line(256, kHorizon, static_cast<int>(256 + 600 * std::cos(a)) + w,
             static_cast<int>(kHorizon + 600 * std::sin(a)), Rgb(255, 190, 110));
    }
  }
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < kW; ++x) {
      const double d = std::hypot(x - 256.0, (y - kHorizon) * 1.4);
      if (d < 120) {
        c.Set(x, y, Mix(c.At(x, y), Rgb(255, 210, 140), 0.5 * (1 - d / 120)));
      }
    }
  }
  c.Disc(256, kHorizon, 34, Rgb(255, 226, 150));
  c.Disc(256, kHorizon, 28, Rgb(255, 244, 200));
  // The court in perspective, its lines running to a point above the sun.
  for (int y = kHorizon; y < kH; ++y) {
    const double t = (y - kHorizon) / double(kH - kHorizon);
    const uint32_t wood = Mix(Rgb(150, 84, 50), Rgb(210, 140, 80), t);
    c.Fill(0, y, kW, 1, wood);
    if (static_cast<int>(std::pow(y - kHorizon + 3, 1.35)) % 6 == 0) {
      c.Fill(0, y, kW, 1, Scale(wood, 0.9));
    }
  }
  const auto floor_line = [&](double x_far, double x_near) {
    for (int y = kHorizon + 4; y < kH; ++y) {
      const double t = (y - (kHorizon + 4.0)) / (kH - 1 - (kHorizon + 4.0));
      const int x = static_cast<int>(std::lround(x_far + (x_near - x_far) * t));
      c.Fill(x - 1, y, 2 + static_cast<int>(t * 2), 1, Rgb(250, 244, 230));
    }
  };
  floor_line(256, 256);
  floor_line(150, -40);
  floor_line(362, 552);
  c.Fill(0, kHorizon + 4, kW, 1, Rgb(250, 244, 230));
  c.Fill(0, 212, kW, 2, Rgb(250, 244, 230));
  c.Fill(0, kHorizon, kW, 2, Scale(Rgb(150, 84, 50), 0.7));

  // The logo.
  if (english) {
    BigText(c, RenderTextMask(ttf, "ＤＯＤＧＥ"), 5, 10, Rgb(255, 252, 210), Rgb(255, 120, 20),
            Rgb(110, 20, 20), Rgb(255, 255, 255));
    BigText(c, RenderTextMask(ttf, "ＢＡＬＬ"), 5, 62, Rgb(255, 252, 210), Rgb(255, 120, 20),
            Rgb(110, 20, 20), Rgb(255, 255, 255));
  } else {
    BigText(c, RenderTextMask(ttf, "どっじ"), 6, 4, Rgb(255, 252, 210), Rgb(255, 120, 20),
            Rgb(110, 20, 20), Rgb(255, 255, 255));
    BigText(c, RenderTextMask(ttf, "ぼーる"), 6, 64, Rgb(255, 252, 210), Rgb(255, 120, 20),
            Rgb(110, 20, 20), Rgb(255, 255, 255));
  }
  BigText(c, RenderTextMask(ttf, "２．５"), 2, 98, Rgb(255, 255, 255), Rgb(180, 220, 255),
          Rgb(20, 30, 80), Rgb(20, 30, 80), 348);
  // A ball flying in from the left with its trail.
  for (int k = 0; k < 6; ++k) {
    c.Disc(40 + k * 14, 104 - k * 9, 1.5 + k * 0.7,
           Mix(Rgb(255, 250, 200), Rgb(255, 170, 60), k / 6.0));
  }
  c.Disc(130, 44, 17, Rgb(50, 10, 20));
  c.Disc(130, 44, 16, Rgb(220, 40, 40));
  c.Capsule(130, 29, 133, 59, 1.6, Rgb(250, 240, 220));
  c.Capsule(116, 40, 144, 48, 1.4, Rgb(250, 240, 220));
  c.Disc(124, 37, 4, Rgb(255, 190, 180));
  c.Disc(123, 36, 2, Rgb(255, 255, 255));
  return c;
}

}  // namespace qxdata
