// Where the drawing code finds its small pictures inside the item sheet
// ("data\bmp\qxitem.png") and the character archive's small sheets. The data
// pack's picture generator draws at exactly these places, so scenes and the
// match name them from here instead of repeating numbers.
#pragma once

#include <cstdint>

namespace qx::sheet {

struct Place {
  int32_t X, Y, W, H;  // source rectangle, logical pixels
};

// ---- item sheet, 256 x 176 ----

// Ordinary ball: spin step s = spin angle div 100 (0..7) at ((s mod 4) x 16, (s div 4) x 16).
inline constexpr int32_t kBallSize = 16;
// Special-shot pictures c = 1..12: 16 x 32 at ((c - 1) x 16 + 64, 0).
inline constexpr int32_t kSpecialCellX = 64;
// Giant ball (picture cell 13): 32 x 32 at (s x 32, 32).
inline constexpr int32_t kGiantBallY = 32;
// While a special shot flies the source moves down by this on alternate frames.
inline constexpr int32_t kFlashDY = 64;

inline constexpr Place kLifeGauge{0, 128, 64, 6};  // cut to 4 x ((life + 3) div 4) wide
inline constexpr Place kCursorArrow{64, 128, 8, 8};
inline constexpr Place kPlayerShadow{80, 136, 16, 8};
inline constexpr Place kBallShadow{96, 136, 16, 8};
inline constexpr Place kMenuCursor{192, 128, 16, 16};
inline constexpr Place kCourtDiagram{0, 144, 176, 32};
// Numbered place markers for slots 0..6: 8 x 16 at (136 + 8 x slot, 128).
inline constexpr Place kPlaceMarker0{136, 128, 8, 16};
// Player markers 8 x 8 at y 160: x 176 for a computer side, 184 + 8 x player number (0..3).
inline constexpr Place kComputerMarker{176, 160, 8, 8};
inline constexpr Place kPlayerMarker0{184, 160, 8, 8};

// Chosen by the data pack (the game's rules leave them open):
// digits 0..9 as 8 x 8 cells at (8 x digit, 136), for team numbers and ratings;
inline constexpr Place kDigit0{0, 136, 8, 8};
// the icons beside a player's two special shots: the dash-jump shot and the dash shot.
inline constexpr Place kDashJumpIcon{112, 128, 16, 16};
inline constexpr Place kDashIcon{208, 128, 16, 16};

// ---- character archive ----

// "qxallbody.png": the small standing figure drawn under an all-faces cell
// (its chin sits under a face placed 3 pixels in from its left).
inline constexpr Place kAllBodyFigure{0, 0, 22, 23};
// "qxjaw.png": the chin drawn under an all-faces cell at (+3, +10).
inline constexpr Place kJawPiece{0, 0, 10, 3};

}  // namespace qx::sheet
