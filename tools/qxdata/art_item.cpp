// The item sheet: ball pictures, shadows, markers, cursors, the life gauge,
// digits, icons and the small court diagram, each at the place the drawing
// code reads it from (graphics/sheet_places.h names them all).
#include <algorithm>
#include <cmath>
#include <string>

#include "art.h"
#include "graphics/sheet_places.h"

namespace qxdata {

namespace {

constexpr double kPi = 3.14159265358979323846;

// 3 x 5 digits for the markers, 5 x 7 digits for the digit cells.
constexpr const char* kDigits3x5[10] = {
    "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
    "111100111001111", "111100111101111", "111001001010010", "111101111101111", "111101111001111"};
constexpr const char* kDigits5x7[10] = {
    " ### #   ##  ### # ###  ##   # ### ", "  #   ##    #    #    #    #   ### ",
    " ### #   #    #   #   #   #   #####", "#####   #   #     #     ##   # ### ",
    "   #   ##  # # #  # #####   #    # ", "######    ####     #    ##   # ### ",
    "  ##  #   #    #### #   ##   # ### ", "#####    #   #   #   #    #    #   ",
    " ### #   ##   # ### #   ##   # ### ", " ### #   ##   # ####    #   #  ##  "};

void Digit3x5(Canvas& c, int x, int y, int d, uint32_t ink) {
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (kDigits3x5[d][j * 3 + i] == '1') {
        c.Set(x + i, y + j, ink);
      }
    }
  }
}

void Digit5x7(Canvas& c, int x, int y, int d, uint32_t ink) {
  for (int j = 0; j < 7; ++j) {
    for (int i = 0; i < 5; ++i) {
      if (kDigits5x7[d][j * 5 + i] == '#') {
        c.Set(x + i, y + j, ink);
      }
    }
  }
}

// A shaded sphere with two seams that turn with `angle` (radians).
void Ball(Canvas& c, double cx, double cy, double r, double angle, uint32_t base, uint32_t seam,
          bool glow) {
  if (glow) {
    c.Disc(cx, cy, r + 1.6, Rgb(255, 250, 190));
  }
  c.Disc(cx, cy, r + 0.6, Rgb(40, 20, 30));
  for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      const double dx = (x + 0.5 - cx) / r;
      const double dy = (y + 0.5 - cy) / r;
      const double d2 = dx * dx + dy * dy;
      if (d2 > 1.0) {
        continue;
      }
      const double z = std::sqrt(1.0 - d2);
      // Light from the upper left.
      const double light = std::clamp(0.35 + 0.75 * (-0.5 * dx - 0.6 * dy + 0.62 * z), 0.25, 1.45);
      uint32_t col = Scale(base, light);
      // Seams: two meridians at angle and angle + 90 degrees.
      const double lon = std::atan2(dx, z);
      for (int k = 0; k < 2; ++k) {
        double diff = std::remainder(lon - angle - k * kPi / 2, kPi);
        if (std::fabs(diff) < 0.16 + 0.1 * (1 - z)) {
          col = Scale(seam, light);
        }
      }
      c.Set(x, y, col);
    }
  }
  c.Disc(cx - r * 0.38, cy - r * 0.42, std::max(1.0, r * 0.2), Rgb(255, 255, 255));
}

void Flame(Canvas& c, double cx, double top, double bottom, double width, int phase, uint32_t outer,
           uint32_t inner) {
  for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
    const double t = (y - top) / (bottom - top);
    const double wob = std::sin((y + phase * 3) * 0.9) * 1.2 * (1 - t);
    const double hw = width * t + 0.5;
    for (int x = static_cast<int>(cx - hw - 2); x <= static_cast<int>(cx + hw + 2); ++x) {
      const double d = std::fabs(x + 0.5 - (cx + wob));
      if (d <= hw) {
        c.Set(x, y, d < hw * 0.5 ? inner : outer);
      }
    }
  }
}

void SpecialCell(Canvas& c, int cell, int x0, int y0, bool flash) {
  const uint32_t red = flash ? Rgb(255, 120, 60) : Rgb(220, 40, 40);
  const uint32_t seam = Rgb(250, 240, 220);
  const double cx = x0 + 8;
  switch (cell) {
    case 1:
    case 2:  // fireball rising out of its tail
      Flame(c, cx, y0 + 2, y0 + 24, 6, cell, flash ? Rgb(255, 240, 80) : Rgb(250, 120, 20),
            Rgb(255, 250, 200));
      Ball(c, cx, y0 + 24, 6.5, cell * 0.8, red, seam, flash);
      break;
    case 3:  // streak: the ball with speed lines above it
      for (int i = 0; i < 4; ++i) {
        c.Fill(x0 + 3 + i * 3, y0 + 2 + (i % 2) * 3, 1, 14,
               flash ? Rgb(255, 255, 160) : Rgb(160, 210, 255));
      }
      Ball(c, cx, y0 + 24, 6.5, 0.3, red, seam, flash);
      break;
    case 4: {  // lightning ball
      int x = x0 + 8;
      for (int y = y0 + 1; y < y0 + 18; ++y) {
        x += ((y / 3) % 2 == 0) ? 1 : -1;
        c.Fill(x - 1, y, 3, 1, flash ? Rgb(255, 255, 255) : Rgb(255, 236, 60));
      }
      Ball(c, cx, y0 + 24, 6.5, 1.2, flash ? Rgb(255, 236, 60) : Rgb(240, 200, 30), seam, flash);
      break;
    }
    case 5:
    case 6:
    case 7:
    case 8: {  // the ball squeezed taller and taller
      const double ry = 7 + (cell - 5) * 2.5;
      const double rx = 7 - (cell - 5) * 1.2;
      c.Ellipse(cx, y0 + 16, rx + 0.8, ry + 0.8, Rgb(40, 20, 30));
      c.Ellipse(cx, y0 + 16, rx, ry, red);
      c.Ellipse(cx - rx * 0.3, y0 + 16 - ry * 0.4, rx * 0.35, ry * 0.25, Rgb(255, 200, 190));
      c.Fill(static_cast<int>(cx) - 1, static_cast<int>(y0 + 16 - ry + 1), 2,
             static_cast<int>(2 * ry - 2), seam);
      break;
    }
    case 9:
    case 10:
    case 11:
    case 12: {  // a ball that grows as it flies
      const double r = 3 + (cell - 9) * 1.6;
      for (int k = 0; k < 3; ++k) {
        c.Disc(cx, y0 + 30 - r - k * 6 - 6, 1.0, flash ? Rgb(255, 255, 255) : Rgb(255, 220, 80));
      }
      Ball(c, cx, y0 + 31 - r - 1, r, cell * 0.7, red, seam, flash);
      break;
    }
    default:
      break;
  }
}

// A small figure-of-the-court diagram seen from above: two halves, the
// centre line and the outfield strips.
void CourtDiagram(Canvas& c, int x0, int y0) {
  c.Fill(x0, y0, 176, 32, Rgb(40, 96, 52));
  c.Fill(x0 + 1, y0 + 1, 174, 30, Rgb(72, 150, 80));
  c.Fill(x0 + 14, y0 + 6, 148, 20, Rgb(196, 150, 92));
  c.Fill(x0 + 14, y0 + 6, 74, 20, Rgb(206, 160, 100));
  for (int x = x0 + 14; x < x0 + 162; ++x) {
    c.Set(x, y0 + 6, Rgb(250, 250, 250));
    c.Set(x, y0 + 25, Rgb(250, 250, 250));
  }
  for (int y = y0 + 6; y < y0 + 26; ++y) {
    c.Set(x0 + 14, y, Rgb(250, 250, 250));
    c.Set(x0 + 161, y, Rgb(250, 250, 250));
    c.Set(x0 + 87, y, Rgb(250, 250, 250));
    c.Set(x0 + 88, y, Rgb(250, 250, 250));
  }
}

// The ordinary ball in eight spin steps with its special-shot flash below, the special-shot
// cells with theirs, and the giant ball, 32 x 32, in eight spin steps.
void Balls(Canvas& c, uint32_t red, uint32_t seam) {
  using namespace qx::sheet;
  const int flash = kFlashDY;
  for (int s = 0; s < 8; ++s) {
    const int x = (s % 4) * kBallSize + kBallSize / 2;
    const int y = (s / 4) * kBallSize + kBallSize / 2;
    Ball(c, x, y, 6.4, s * kPi / 8, red, seam, false);
    Ball(c, x, y + flash, 6.0, s * kPi / 8, Rgb(255, 170, 60), Rgb(255, 255, 220), true);
  }
  for (int cell = 1; cell <= 12; ++cell) {
    SpecialCell(c, cell, (cell - 1) * 16 + kSpecialCellX, 0, false);
    SpecialCell(c, cell, (cell - 1) * 16 + kSpecialCellX, flash, true);
  }
  for (int s = 0; s < 8; ++s) {
    const int y = kGiantBallY + 16;
    Ball(c, s * 32 + 16, y, 14, s * kPi / 8, Rgb(200, 30, 60), seam, false);
    Ball(c, s * 32 + 16, y + flash, 13.5, s * kPi / 8, Rgb(255, 150, 40), Rgb(255, 255, 220), true);
  }
}

// The life gauge: the game cuts it to 4 dots a step from the left.
void LifeGauge(Canvas& c) {
  using namespace qx::sheet;
  for (int i = 0; i < kLifeGauge.W; ++i) {
    const int x = kLifeGauge.X + i;
    const int y = kLifeGauge.Y;
    const uint32_t body = Mix(Rgb(250, 210, 40), Rgb(70, 220, 90), i / (kLifeGauge.W - 1.0));
    c.Set(x, y, Rgb(20, 30, 20));
    c.Set(x, y + 1, Scale(body, 1.4));
    c.Fill(x, y + 2, 1, 3, (i % 4 == 3) ? Scale(body, 0.8) : body);
    c.Set(x, y + 5, Rgb(20, 30, 20));
  }
}

// The cursor arrow.
void CursorArrow(Canvas& c) {
  using namespace qx::sheet;
  for (int y = 0; y < 7; ++y) {
    const int len = y < 4 ? y + 1 : 7 - y;
    c.Fill(kCursorArrow.X + 1, kCursorArrow.Y + y, len + 1, 1, Rgb(255, 220, 40));
    c.Set(kCursorArrow.X + 1 + len + 1, kCursorArrow.Y + y, Rgb(120, 60, 0));
  }
}

// The digit cells 0..9, outlined, with a blank column on the left: the rating screens put a
// digit straight after the eight-pixel cells of a label.
void DigitCells(Canvas& c) {
  using namespace qx::sheet;
  for (int d = 0; d < 10; ++d) {
    Canvas cell(8, 8, kKeyColour);
    Digit5x7(cell, 2, 0, d, Rgb(255, 255, 255));
    cell.Outline(kKeyColour, Rgb(20, 22, 44));
    c.Blit(cell, kDigit0.X + kDigit0.W * d, kDigit0.Y, kKeyColour);
  }
}

// Shadows of a player and of the ball.
void Shadows(Canvas& c) {
  using namespace qx::sheet;
  c.Ellipse(kPlayerShadow.X + kPlayerShadow.W / 2, kPlayerShadow.Y + kPlayerShadow.H / 2, 7.5, 3.5,
            Rgb(34, 34, 44));
  c.Ellipse(kBallShadow.X + kBallShadow.W / 2, kBallShadow.Y + kBallShadow.H / 2, 5.5, 2.6,
            Rgb(34, 34, 44));
}

// Icons of the two special shots shown in the position select.
void ShotIcons(Canvas& c) {
  using namespace qx::sheet;
  Canvas icon(16, 16, kKeyColour);
  icon.Disc(8, 8, 7.5, Rgb(60, 90, 200));
  for (int i = 0; i < 5; ++i) {  // an arrow rising to the right: the dash-jump
    icon.Capsule(4 + i, 12 - i, 5 + i, 12 - i, 0.8, Rgb(255, 255, 255));
  }
  icon.Capsule(4, 12, 11, 5, 1.0, Rgb(255, 255, 255));
  icon.Fill(8, 4, 4, 1, Rgb(255, 255, 255));
  icon.Fill(11, 4, 1, 4, Rgb(255, 255, 255));
  c.Blit(icon, kDashJumpIcon.X, kDashJumpIcon.Y, kKeyColour);
  Canvas dash(16, 16, kKeyColour);
  dash.Disc(8, 8, 7.5, Rgb(200, 60, 40));
  for (int k = 0; k < 3; ++k) {  // speed lines: the dash
    dash.Fill(3 + k, 5 + k * 3, 6 - k, 1, Rgb(255, 255, 255));
  }
  dash.Capsule(9, 8, 12, 8, 1.2, Rgb(255, 255, 255));
  c.Blit(dash, kDashIcon.X, kDashIcon.Y, kKeyColour);
}

// Numbered place markers 1..7.
void PlaceMarkers(Canvas& c) {
  using namespace qx::sheet;
  for (int slot = 0; slot < 7; ++slot) {
    const int x = kPlaceMarker0.X + kPlaceMarker0.W * slot;
    const int top = kPlaceMarker0.Y;
    const uint32_t fill = slot < 4 ? Rgb(250, 110, 40) : Rgb(70, 130, 240);
    c.Fill(x, top, 8, 9, Rgb(30, 20, 40));
    c.Fill(x + 1, top + 1, 6, 7, fill);
    Digit3x5(c, x + 2, top + 2, slot + 1, Rgb(255, 255, 255));
    for (int y = 0; y < 5; ++y) {
      c.Fill(x + y, top + 9 + y, 8 - 2 * y, 1, y == 0 ? Rgb(30, 20, 40) : fill);
      c.Set(x + y, top + 9 + y, Rgb(30, 20, 40));
      c.Set(x + 7 - y, top + 9 + y, Rgb(30, 20, 40));
    }
  }
}

// The menu cursor: a small ball with a sparkle.
void MenuCursor(Canvas& c, uint32_t red, uint32_t seam) {
  using namespace qx::sheet;
  Ball(c, kMenuCursor.X + 8, kMenuCursor.Y + 8, 6.0, 0.4, red, seam, false);
  c.Fill(kMenuCursor.X + 13, kMenuCursor.Y + 1, 1, 5, Rgb(255, 255, 150));
  c.Fill(kMenuCursor.X + 11, kMenuCursor.Y + 3, 5, 1, Rgb(255, 255, 150));
}

// Player markers: the computer's, then players 1..4.
void PlayerMarkers(Canvas& c) {
  using namespace qx::sheet;
  const uint32_t kMarks[5] = {Rgb(180, 180, 190), Rgb(240, 60, 50), Rgb(50, 110, 240),
                              Rgb(40, 190, 70), Rgb(240, 200, 30)};
  for (int m = 0; m < 5; ++m) {
    const int x = m == 0 ? kComputerMarker.X : kPlayerMarker0.X + kPlayerMarker0.W * (m - 1);
    const int top = m == 0 ? kComputerMarker.Y : kPlayerMarker0.Y;
    for (int y = 0; y < 8; ++y) {
      const int half = y < 5 ? 4 : 7 - y;
      c.Fill(x + 4 - half, top + y, 2 * half, 1, Rgb(20, 20, 30));
    }
    for (int y = 1; y < 7; ++y) {
      const int half = y < 5 ? 3 : 6 - y;
      c.Fill(x + 4 - half, top + y, 2 * half, 1, kMarks[m]);
    }
    if (m > 0) {
      Digit3x5(c, x + 3, top, m, Rgb(255, 255, 255));
    } else {
      c.Fill(x + 3, top + 1, 2, 3, Rgb(60, 60, 70));
    }
  }
}

}  // namespace

Canvas DrawItemSheet() {
  Canvas c(256, 176, kKeyColour);
  const uint32_t red = Rgb(220, 40, 40);
  const uint32_t seam = Rgb(250, 240, 220);
  using namespace qx::sheet;
  Balls(c, red, seam);
  LifeGauge(c);
  CursorArrow(c);
  DigitCells(c);
  Shadows(c);
  ShotIcons(c);
  PlaceMarkers(c);
  MenuCursor(c, red, seam);
  CourtDiagram(c, kCourtDiagram.X, kCourtDiagram.Y);
  PlayerMarkers(c);
  return c;
}

}  // namespace qxdata
