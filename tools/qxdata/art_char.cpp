// The character archive: the body sheet (every cell of the cell table posed
// from the poses source), face strips with ten pictures per face, the
// all-faces sheet, the small all-body figure and the jaw piece. Everything is
// drawn in palette places (art.h, CharInk) so the game recolours it per
// character through its colour rows.
// The small figure and the jaw piece sit where graphics/sheet_places.h says.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "art.h"
#include "data/qd_arc.h"
#include "data_error.h"

namespace qxdata {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Pt {
  double x = 0, y = 0;
};
Pt operator+(Pt a, Pt b) {
  return {a.x + b.x, a.y + b.y};
}
Pt operator-(Pt a, Pt b) {
  return {a.x - b.x, a.y - b.y};
}
Pt operator*(Pt a, double k) {
  return {a.x * k, a.y * k};
}
double Len(Pt a) {
  return std::sqrt(a.x * a.x + a.y * a.y);
}

// Where a two-part limb from `root` bends to reach `target`: the joint lies
// on the side of `bend`. A target out of reach is met as far as the limb goes.
Pt Joint(Pt root, Pt target, double l1, double l2, Pt bend) {
  Pt d = target - root;
  double dist = Len(d);
  if (dist < 1e-6) {
    return root + bend * (l1 / std::max(Len(bend), 1e-6));
  }
  const Pt u = d * (1.0 / dist);
  dist = std::clamp(dist, std::fabs(l1 - l2) + 0.01, l1 + l2 - 0.01);
  const double a = (l1 * l1 - l2 * l2 + dist * dist) / (2 * dist);
  const double h = std::sqrt(std::max(0.0, l1 * l1 - a * a));
  Pt n{-u.y, u.x};
  if (n.x * bend.x + n.y * bend.y < 0) {
    n = n * -1.0;
  }
  return root + u * a + n * h;
}
Pt Reach(Pt root, Pt target, double total) {
  const Pt d = target - root;
  const double dist = Len(d);
  return dist <= total ? target : root + d * (total / dist);
}

struct Pose {
  char view = 's';
  double lean = 0;
  double torso = 8;
  Pt foot[2];
  Pt hand[2];
  bool hand_ball[2] = {false, false};
};

struct CellGeom {
  int face = 0;
  int face_dx = 0, face_dy = 0;
  int hand_x = 16, hand_y = 16;
};

// One layer of the figure: filled shapes, then outlined, then laid on the cell.
// Draws one part of the body on a layer of its own, outlines it and lays it
// over the cell, so that the outline separates parts that overlap.
template <typename Draw>
void OnLayer(Canvas& cell, Draw draw) {
  Canvas layer(cell.w, cell.h, kInkKey);
  draw(layer);
  layer.Outline(kInkKey, kInkLine);
  cell.Blit(layer, 0, 0, kInkKey);
}

void Limb(Canvas& c, Pt a, Pt j, Pt b, double r, uint8_t ink) {
  c.Capsule(a.x, a.y, j.x, j.y, r, ink);
  c.Capsule(j.x, j.y, b.x, b.y, r * 0.92, ink);
}

// Draws a body whose head is the face picture at (fx, fy) into `cell`.
void DrawBody(Canvas& cell, const Pose& p, const CellGeom& g) {
  const double lean = p.lean * kPi / 180.0;
  const Pt down{-std::sin(lean), std::cos(lean)};  // head to hips
  const Pt side{std::cos(lean), std::sin(lean)};   // toward the facing
  const Pt head{g.face_dx + 8.0, g.face_dy + 5.0};
  const Pt neck = head + down * 7.0;
  const Pt chest = neck + down * 1.5;
  const Pt hip = neck + down * p.torso;
  const bool front = p.view != 's';
  const double spread = front ? 3.6 : 0.6;
  const double hip_spread = front ? 2.0 : 0.5;
  Pt shoulder[2] = {chest + side * spread, chest - side * spread};
  Pt hips[2] = {hip + side * hip_spread, hip - side * hip_spread};
  if (!front) {
    shoulder[1] = chest - side * 0.6 - down * 0.3;
  }
  Pt hands[2];
  for (int k = 0; k < 2; ++k) {
    hands[k] = p.hand_ball[k] ? Pt{g.hand_x + 0.5, g.hand_y + 0.5} : p.hand[k];
    if (p.hand_ball[k] && p.hand_ball[1 - k] && front) {
      // Both hands on the ball: one each side of it.
      hands[k].x += k == 0 ? 2.0 : -2.0;
    }
  }

  const auto leg = [&](Canvas& c, int k, uint8_t skin) {
    const Pt foot = Reach(hips[k], p.foot[k] + Pt{0.5, 0}, 9.5);
    const Pt knee_bend = front ? side * (k == 0 ? 1.0 : -1.0) + down * -0.2 : side;
    const Pt knee = Joint(hips[k], foot, 4.8, 4.8, knee_bend);
    Limb(c, hips[k], knee, foot, 1.7, skin);
    c.Capsule(hips[k].x, hips[k].y, hips[k].x + (knee.x - hips[k].x) * 0.35,
              hips[k].y + (knee.y - hips[k].y) * 0.35, 2.1, kInkTeamLo);
    const double toe = p.view == 'b' ? 0.0 : (p.view == 'f' ? (k == 0 ? 0.8 : -0.8) : 2.0);
    c.Capsule(foot.x - 0.6, foot.y, foot.x + toe, foot.y, 1.4, kInkShoe);
    c.Set(static_cast<int>(foot.x), static_cast<int>(foot.y) - 2, kInkWhite);
  };
  const auto arm = [&](Canvas& c, int k, uint8_t skin) {
    // An arm that reaches for the ball at arm's length stretches to it: the
    // cell table puts a drawn-back ball further out than a short arm goes.
    const double part =
        p.hand_ball[k] ? std::clamp(Len(hands[k] - shoulder[k]) / 2 + 0.2, 4.4, 8.0) : 4.4;
    const Pt hand = Reach(shoulder[k], hands[k], 2 * part - 0.2);
    const Pt elbow_bend = front ? side * (k == 0 ? 1.0 : -1.0) + down * 0.3 : side * -1.0 + down;
    const Pt elbow = Joint(shoulder[k], hand, part, part, elbow_bend);
    Limb(c, shoulder[k], elbow, hand, 1.35, skin);
    c.Capsule(shoulder[k].x, shoulder[k].y, shoulder[k].x + (elbow.x - shoulder[k].x) * 0.5,
              shoulder[k].y + (elbow.y - shoulder[k].y) * 0.5, 1.8, kInkTeam);
    c.Disc(hand.x, hand.y, 1.6, skin);
  };

  // Far limbs, body, near limbs.
  OnLayer(cell, [&](Canvas& c) { leg(c, 1, kInkSkin3); });
  OnLayer(cell, [&](Canvas& c) { arm(c, 1, kInkSkin3); });
  OnLayer(cell, [&](Canvas& c) {
    const double half = front ? 3.9 : 3.1;
    c.Capsule(chest.x, chest.y + 0.5, hip.x, hip.y, half, kInkTeam);
    // Shading on the back, a stripe across the shirt and the shorts.
    c.Capsule(chest.x - side.x * half * 0.6, chest.y - side.y * half * 0.6 + 1,
              hip.x - side.x * half * 0.6, hip.y - side.y * half * 0.6 - 1, 1.0, kInkTeamLo);
    const Pt stripe = neck + down * (p.torso * 0.55);
    c.Capsule(stripe.x - side.x * (half - 0.5), stripe.y - side.y * (half - 0.5),
              stripe.x + side.x * (half - 0.5), stripe.y + side.y * (half - 0.5), 0.5, kInkWhite);
    const Pt shorts = hip - down * 1.2;
    c.Capsule(shorts.x - side.x * (half - 0.8), shorts.y - side.y * (half - 0.8),
              shorts.x + side.x * (half - 0.8), shorts.y + side.y * (half - 0.8), 2.0, kInkTeamLo);
    // The chin and neck under the face picture.
    c.Capsule(head.x + down.x * 2.5, head.y + down.y * 2.5, head.x + down.x * 4.8,
              head.y + down.y * 4.8, 4.4, p.view == 'b' ? kInkHairLo : kInkSkin2);
    c.Capsule(head.x + down.x * 5.5 - side.x * 1.5, head.y + down.y * 5.5 - side.y * 1.5,
              head.x + down.x * 5.5 + side.x * 1.5, head.y + down.y * 5.5 + side.y * 1.5, 1.6,
              kInkSkin3);
    if (p.view == 'f') {
      c.Set(static_cast<int>(head.x + down.x * 6.8), static_cast<int>(head.y + down.y * 6.8),
            kInkSkinLo);
    }
  });
  OnLayer(cell, [&](Canvas& c) { leg(c, 0, kInkSkin2); });
  OnLayer(cell, [&](Canvas& c) { arm(c, 0, kInkSkin1); });
}

Pt ParsePoint(const TextTable& t, const TableRow& row, const char* column, bool* ball) {
  const std::string& s = t.Text(row, column);
  if (ball != nullptr && s == "ball") {
    *ball = true;
    return {};
  }
  int x = 0;
  int y = 0;
  char comma = 0;
  std::istringstream in(s);
  if (!(in >> x >> comma >> y) || comma != ',' || x < -16 || x > 48 || y < -16 || y > 48) {
    t.Fail(row, std::string(column) + " \"" + s + "\" is not a point \"x,y\"" +
                    (ball != nullptr ? " or \"ball\"" : ""));
  }
  return {static_cast<double>(x), static_cast<double>(y)};
}

std::map<std::string, Pose> ReadPoses(const TextTable& poses) {
  std::map<std::string, Pose> out;
  for (const TableRow& row : poses.Rows()) {
    Pose p;
    const std::string& view = poses.Text(row, "view");
    if (view != "f" && view != "s" && view != "b") {
      poses.Fail(row, "view \"" + view + "\" is not f, s or b");
    }
    p.view = view[0];
    p.lean = static_cast<double>(poses.Int(row, "lean", -90, 90));
    p.torso = static_cast<double>(poses.Int(row, "torso", 3, 10));
    p.foot[0] = ParsePoint(poses, row, "near_foot", nullptr);
    p.foot[1] = ParsePoint(poses, row, "far_foot", nullptr);
    p.hand[0] = ParsePoint(poses, row, "near_hand", &p.hand_ball[0]);
    p.hand[1] = ParsePoint(poses, row, "far_hand", &p.hand_ball[1]);
    const std::string& name = poses.Text(row, "name");
    if (!out.emplace(name, p).second) {
      poses.Fail(row, "pose \"" + name + "\" is given twice");
    }
  }
  return out;
}

// ---- faces ----

struct FaceLook {
  int hair;   // style 0..6
  int eyes;   // style 0..3
  int extra;  // 0 none, 1 headband, 2 cheeks, 3 plaster, 4 freckles, 5 thick brows
};
FaceLook LookOf(int face) {
  return {face % 7, (face / 7) % 4, (face / 28) % 6};
}

enum class Mood { kPlain, kEffort, kHurt, kHappy, kSad, kOut };

// One row of hair from x `from` to `to`: over the head itself, and anywhere on the top two rows.
void HairRow(Canvas& c, int x0, int y, int from, int to, uint8_t ink) {
  for (int x = from; x <= to; ++x) {
    if (c.At(x0 + x, y) != kInkKey || y <= 1) {
      c.Set(x0 + x, y, ink);
    }
  }
}

// The hair style seen from the front, its highlight and the headband.
void FrontHair(Canvas& c, int x0, const FaceLook& look) {
  switch (look.hair) {
    case 0:  // spiky
      for (int x = 1; x < 15; ++x) {
        const int top = (x % 3 == 0) ? 0 : 1;
        for (int y = top; y <= 3; ++y)
          c.Set(x0 + x, y, kInkHair);
      }
      HairRow(c, x0, 3, 2, 13, kInkHairLo);
      for (int x = 3; x < 13; x += 3)
        c.Set(x0 + x, 4, kInkHair);
      break;
    case 1:  // bowl
      for (int y = 0; y <= 4; ++y)
        HairRow(c, x0, y, 1, 14, kInkHair);
      HairRow(c, x0, 4, 1, 14, kInkHairLo);
      HairRow(c, x0, 5, 1, 2, kInkHair);
      HairRow(c, x0, 5, 13, 14, kInkHair);
      break;
    case 2:  // side parting
      for (int y = 0; y <= 3; ++y)
        HairRow(c, x0, y, 1, 14, kInkHair);
      HairRow(c, x0, 4, 1, 7, kInkHair);
      HairRow(c, x0, 5, 1, 4, kInkHairLo);
      break;
    case 3:  // cropped
      for (int y = 0; y <= 1; ++y)
        HairRow(c, x0, y, 2, 13, kInkHair);
      HairRow(c, x0, 2, 2, 13, kInkHairLo);
      break;
    case 4:  // long
      for (int y = 0; y <= 3; ++y)
        HairRow(c, x0, y, 1, 14, kInkHair);
      for (int y = 3; y <= 9; ++y) {
        c.Fill(x0 + 0, y, 3, 1, kInkHair);
        c.Fill(x0 + 13, y, 3, 1, kInkHair);
      }
      HairRow(c, x0, 4, 3, 12, kInkHairLo);
      break;
    case 5:  // bun on top
      c.Disc(x0 + 8, 1.2, 2.6, kInkHair);
      for (int y = 1; y <= 3; ++y)
        HairRow(c, x0, y, 1, 14, kInkHair);
      HairRow(c, x0, 4, 2, 13, kInkHairLo);
      break;
    default:  // tall crest
      c.Fill(x0 + 6, 0, 4, 3, kInkHair);
      for (int y = 2; y <= 3; ++y)
        HairRow(c, x0, y, 2, 13, kInkHair);
      HairRow(c, x0, 4, 3, 12, kInkHairLo);
      break;
  }
  c.Set(x0 + 4, 1, kInkHairHi);
  c.Set(x0 + 5, 1, kInkHairHi);
  if (look.extra == 1) {
    HairRow(c, x0, 3, 1, 14, kInkTeam);
  }
}

// Eye k (0 left, 1 right) with its top-left at (x, ey), and its brow, which shows the mood.
void FrontEye(Canvas& c, int x, int ey, int k, const FaceLook& look, Mood mood) {
  switch (mood) {
    case Mood::kHappy:  // closed, curved up
      c.Set(x, ey + 1, kInkLine);
      c.Set(x + 1, ey, kInkLine);
      c.Set(x + 2, ey + 1, kInkLine);
      break;
    case Mood::kOut:  // crosses
      c.Set(x, ey, kInkLine);
      c.Set(x + 2, ey, kInkLine);
      c.Set(x + 1, ey + 1, kInkLine);
      c.Set(x, ey + 2, kInkLine);
      c.Set(x + 2, ey + 2, kInkLine);
      break;
    case Mood::kSad:  // looking down
      c.Fill(x, ey + 1, 2, 1, kInkLine);
      c.Fill(x, ey + 2, 2, 1, kInkEye);
      break;
    default:
      if (look.eyes == 2) {
        c.Fill(x, ey + 1, 2, 1, kInkLine);
        c.Set(x + (k == 0 ? 1 : 0), ey + 1, kInkEye);
      } else {
        if (look.eyes == 1 || look.eyes == 3) {
          c.Fill(x - (k == 0 ? 1 : 0), ey, 3, 3, kInkWhite);
        }
        c.Fill(x, ey, 2, look.eyes == 0 ? 2 : 3, kInkEye);
        c.Set(x + (k == 0 ? 1 : 0), ey + (look.eyes == 0 ? 1 : 2), kInkLine);
        if (look.eyes == 3)
          c.Set(x, ey, kInkWhite);
      }
      break;
  }
  if (mood == Mood::kEffort) {
    c.Set(x - (k == 0 ? 0 : -1), ey - 2 + (k == 0 ? 0 : 1), kInkLine);
    c.Set(x + (k == 0 ? 1 : 0), ey - 1 - (k == 0 ? 0 : 0), kInkLine);
    c.Set(x + (k == 0 ? 2 : -1), ey - 1 + (k == 0 ? 1 : 0), kInkLine);
  } else if (mood == Mood::kSad) {
    c.Set(x + (k == 0 ? 0 : 2), ey - 1, kInkHairLo);
    c.Set(x + 1, ey - 2, kInkHairLo);
  } else if (look.extra == 5) {
    c.Fill(x - 1, ey - 1, 4, 1, kInkHairLo);
  }
}

// Cheeks and marks below the eyes.
void FrontMarks(Canvas& c, int x0, const FaceLook& look, Mood mood) {
  if (look.extra == 2 || mood == Mood::kHappy) {
    c.Set(x0 + 2, 8, kInkMouth);
    c.Set(x0 + 13, 8, kInkMouth);
  }
  if (look.extra == 3) {
    c.Fill(x0 + 11, 8, 3, 1, kInkWhite);
  }
  if (look.extra == 4) {
    c.Set(x0 + 3, 8, kInkSkinLo);
    c.Set(x0 + 12, 8, kInkSkinLo);
  }
}

// The mouth on the last rows (the chin continues on the body).
void FrontMouth(Canvas& c, int x0, Mood mood) {
  switch (mood) {
    case Mood::kHappy:
      c.Fill(x0 + 6, 8, 4, 1, kInkLine);
      c.Fill(x0 + 7, 9, 2, 1, kInkMouth);
      break;
    case Mood::kEffort:
      c.Fill(x0 + 6, 8, 4, 2, kInkLine);
      c.Fill(x0 + 6, 8, 4, 1, kInkWhite);
      break;
    case Mood::kSad:
      c.Fill(x0 + 7, 9, 2, 1, kInkLine);
      c.Set(x0 + 6, 9, kInkSkinLo);
      c.Set(x0 + 9, 9, kInkSkinLo);
      break;
    case Mood::kOut:
      c.Fill(x0 + 7, 8, 2, 2, kInkLine);
      break;
    default:
      c.Fill(x0 + 7, 9, 2, 1, kInkSkinLo);
      break;
  }
}

void HeadFront(Canvas& c, int x0, const FaceLook& look, Mood mood) {
  c.Ellipse(x0 + 8, 7.4, 8.0, 7.8, kInkLine);
  c.Ellipse(x0 + 8, 7.4, 7.0, 6.9, kInkSkin2);
  c.Ellipse(x0 + 6, 5.5, 3.0, 2.0, kInkSkin1);
  FrontHair(c, x0, look);
  // Eyes at rows 5..7, x 4..5 and 10..11.
  const int ey = 5;
  const int ex[2] = {4, 10};
  for (int k = 0; k < 2; ++k) {
    FrontEye(c, x0 + ex[k], ey, k, look, mood);
  }
  FrontMarks(c, x0, look, mood);
  FrontMouth(c, x0, mood);
}

void HeadSide(Canvas& c, int x0, const FaceLook& look, Mood mood) {
  c.Ellipse(x0 + 7.5, 7.4, 7.6, 7.8, kInkLine);
  c.Ellipse(x0 + 7.5, 7.4, 6.6, 6.9, kInkSkin2);
  c.Fill(x0 + 14, 5, 1, 2, kInkSkin2);  // nose
  c.Set(x0 + 15, 6, kInkLine);
  c.Set(x0 + 14, 4, kInkLine);
  // Hair covers the top and the back of the head (the left).
  for (int y = 0; y <= 9; ++y) {
    for (int x = 0; x <= 15; ++x) {
      bool hair = false;
      switch (look.hair) {
        case 1:  // bowl
          hair = y <= 4 && x <= 13;
          break;
        case 3:  // cropped
          hair = y <= 1 || (x <= 3 && y <= 6);
          break;
        case 4:  // long
          hair = y <= 3 || x <= 7;
          break;
        default:
          hair = y <= 2 || (y <= 4 && x <= 10) || (x <= 5 && y <= 8);
          break;
      }
      if (hair && c.At(x0 + x, y) == kInkSkin2) {
        c.Set(x0 + x, y, (y == 3 || y == 4) && x > 8 ? kInkHairLo : kInkHair);
      }
    }
  }
  switch (look.hair) {
    case 0:  // spikes
      for (int x = 2; x <= 10; x += 4) {
        c.Set(x0 + x, 0, kInkHair);
        c.Set(x0 + x + 1, 0, kInkHair);
      }
      break;
    case 5:  // bun
      c.Disc(x0 + 2, 2, 2.2, kInkHair);
      break;
    case 6:  // crest
      c.Fill(x0 + 5, 0, 5, 2, kInkHair);
      break;
    default:
      break;
  }
  c.Set(x0 + 5, 1, kInkHairHi);
  c.Set(x0 + 6, 1, kInkHairHi);
  c.Fill(x0 + 5, 6, 2, 2, kInkSkin3);  // ear
  if (look.extra == 1) {
    for (int x = 1; x <= 13; ++x)
      if (c.At(x0 + x, 3) != kInkKey && c.At(x0 + x, 3) != kInkLine)
        c.Set(x0 + x, 3, kInkTeam);
  }
  const int ex = x0 + 11;
  switch (mood) {
    case Mood::kHurt:  // squeezed shut
      c.Set(ex - 1, 4, kInkLine);
      c.Set(ex, 5, kInkLine);
      c.Set(ex - 1, 6, kInkLine);
      c.Fill(ex - 1, 8, 3, 2, kInkLine);
      c.Set(x0 + 2, 5, kInkWhite);  // a drop of sweat
      c.Set(x0 + 2, 6, kInkWhite);
      break;
    case Mood::kEffort:
      c.Fill(ex, 5, 2, 2, kInkEye);
      c.Set(ex + 1, 6, kInkLine);
      c.Fill(ex - 1, 3, 3, 1, kInkLine);
      c.Set(ex + 2, 4, kInkLine);
      c.Fill(ex, 8, 3, 2, kInkLine);
      c.Fill(ex, 8, 3, 1, kInkWhite);
      break;
    default:
      if (look.eyes == 1 || look.eyes == 3)
        c.Fill(ex - 1, 5, 3, 2, kInkWhite);
      c.Fill(ex, 5, look.eyes == 2 ? 2 : 1, look.eyes == 2 ? 1 : 2, kInkEye);
      c.Set(ex + 1, 5, kInkLine);
      if (look.extra == 5)
        c.Fill(ex - 1, 3, 3, 1, kInkHairLo);
      c.Fill(ex + 1, 9, 2, 1, kInkSkinLo);
      break;
  }
  if (look.extra == 2)
    c.Set(ex - 2, 8, kInkMouth);
}

void HeadBack(Canvas& c, int x0, const FaceLook& look) {
  c.Ellipse(x0 + 8, 7.4, 8.0, 7.8, kInkLine);
  c.Ellipse(x0 + 8, 7.4, 7.0, 6.9, kInkHair);
  c.Ellipse(x0 + 6, 3.5, 3.0, 1.6, kInkHairHi);
  for (int x = 2; x < 14; ++x)
    c.Set(x0 + x, 9, kInkHairLo);
  c.Fill(x0 + 0, 6, 1, 2, kInkSkin3);  // ears
  c.Fill(x0 + 15, 6, 1, 2, kInkSkin3);
  if (look.hair == 5)
    c.Disc(x0 + 8, 1.5, 2.4, kInkHairLo);
  if (look.hair == 4) {
    c.Fill(x0 + 2, 8, 12, 2, kInkHair);
  }
  if (look.extra == 1) {
    for (int x = 1; x <= 14; ++x)
      if (c.At(x0 + x, 4) != kInkKey && c.At(x0 + x, 4) != kInkLine)
        c.Set(x0 + x, 4, kInkTeam);
  }
}

void HeadSmall(Canvas& c, int x0, const FaceLook& look) {
  c.Disc(x0 + 4, 4, 4.0, kInkLine);
  c.Disc(x0 + 4, 4, 3.2, kInkSkin2);
  c.Fill(x0 + 1, 1, 6, 2, kInkHair);
  if (look.hair == 4)
    c.Fill(x0 + 1, 3, 1, 3, kInkHair);
  c.Set(x0 + 3, 4, kInkEye);
  c.Set(x0 + 5, 4, kInkEye);
  c.Set(x0 + 4, 6, kInkSkinLo);
}

Canvas JawPiece() {
  Canvas c(16, 4, kInkKey);
  c.Fill(0, 0, 10, 2, kInkSkin2);
  c.Set(0, 0, kInkLine);
  c.Set(9, 0, kInkLine);
  c.Set(0, 1, kInkLine);
  c.Set(9, 1, kInkLine);
  c.Fill(1, 2, 8, 1, kInkLine);
  c.Fill(3, 1, 4, 1, kInkSkin3);
  return c;
}

std::vector<uint8_t> Png(const Canvas& c) {
  // The colours a viewer sees before the game puts its own in: team 0,
  // first skin, hair and eyes.
  const auto pal = CharPalette(0, 1, 0, 0, 0, 0);
  return EncodeIndexPng(c, pal);
}

}  // namespace

Canvas DrawFaceStrip(int face) {
  const FaceLook look = LookOf(face);
  Canvas c(160, 10, kInkKey);
  HeadFront(c, 0, look, Mood::kPlain);     // 1 front
  HeadSide(c, 16, look, Mood::kPlain);     // 2 side
  HeadBack(c, 32, look);                   // 3 back of the head
  HeadSide(c, 48, look, Mood::kEffort);    // 4 side, effort
  HeadSide(c, 64, look, Mood::kHurt);      // 5 side, hurt
  HeadFront(c, 80, look, Mood::kHappy);    // 6 front, happy
  HeadFront(c, 96, look, Mood::kSad);      // 7 front, sad
  HeadSmall(c, 112, look);                 // 8 small
  HeadFront(c, 128, look, Mood::kEffort);  // 9 front, effort
  HeadFront(c, 144, look, Mood::kOut);     // 10 out
  return c;
}

Canvas DrawBodySheet(const TextTable& cells, const TextTable& poses) {
  const std::map<std::string, Pose> by_name = ReadPoses(poses);
  int last = 0;
  for (const TableRow& row : cells.Rows()) {
    last = std::max(last, static_cast<int>(cells.Int(row, "cell", 0, 511)));
  }
  const int columns = std::min(16, (last % 256) / 16 + 1);
  Canvas sheet(columns * 32, 512, kInkKey);
  for (const TableRow& row : cells.Rows()) {
    const int index = static_cast<int>(cells.Int(row, "cell", 0, 511));
    const std::string& name = cells.Text(row, "name");
    const auto pose = by_name.find(name);
    if (pose == by_name.end()) {
      throw DataError(poses.File(), 0,
                      "no pose for cell \"" + name + "\" (" + cells.File() + ":" +
                          std::to_string(row.line) + ")");
    }
    if (cells.Int(row, "body_size", 0, 3) != 0) {
      cells.Fail(row, "the body sheet draws 32 x 32 cells only");
    }
    CellGeom g;
    g.face = static_cast<int>(cells.Int(row, "face", 0, 10));
    g.face_dx = static_cast<int>(cells.Int(row, "face_dx", -128, 127));
    g.face_dy = static_cast<int>(cells.Int(row, "face_dy", -128, 127));
    g.hand_x = static_cast<int>(cells.Int(row, "hand_x", -128, 127));
    g.hand_y = static_cast<int>(cells.Int(row, "hand_y", -128, 127));
    Canvas cell(32, 32, kInkKey);
    DrawBody(cell, pose->second, g);
    const int c = index % 256;
    sheet.Blit(cell, (c / 16) * 32, (c % 16) * 32, kInkKey);
  }
  return sheet;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DrawCharacterSheets(
    const TextTable& cells, const TextTable& poses) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  out.emplace_back("qxbody.png", Png(DrawBodySheet(cells, poses)));
  const int sheets = (kFaceCount + 11) / 12;
  for (int s = 0; s < sheets; ++s) {
    Canvas sheet(160, 120, kInkKey);
    for (int k = 0; k < 12; ++k) {
      sheet.Blit(DrawFaceStrip(s * 12 + k), 0, k * 10, kInkKey);
    }
    char name[32];
    std::snprintf(name, sizeof name, "qxface%02d.png", s);
    out.emplace_back(name, Png(sheet));
  }
  Canvas all(((kFaceCount + 15) / 16) * 16, 160, kInkKey);
  for (int f = 0; f < kFaceCount; ++f) {
    const Canvas strip = DrawFaceStrip(f);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 16; ++x) {
        all.Set((f / 16) * 16 + x, (f % 16) * 10 + y, strip.At(x, y));
      }
    }
  }
  out.emplace_back("qxallface.png", Png(all));
  // The small figure under a face: the standing body with the chin at its top.
  Canvas figure(22, 23, kInkKey);
  Pose stand;
  stand.view = 'f';
  stand.torso = 8;
  stand.foot[0] = {13, 21};
  stand.foot[1] = {7, 21};
  stand.hand[0] = {16, 14};
  stand.hand[1] = {5, 13};
  CellGeom g;
  g.face_dx = 3;
  g.face_dy = -9;
  DrawBody(figure, stand, g);
  out.emplace_back("qxallbody.png", Png(figure));
  out.emplace_back("qxjaw.png", Png(JawPiece()));
  return out;
}

}  // namespace qxdata
