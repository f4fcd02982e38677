// Sprite cells ("cells.txt") and motions ("motions.txt") of the characters.
//
// cells.txt columns: cell (0..511), name, face (face pose 0..10), face_dx,
// face_dy, face_order (0..3), body_dx, body_dy, hand_x, hand_y, ball_behind
// (0/1), body_size (0..3).
// motions.txt columns: motion (0..126), frame (0..7), cell (a cell's name or
// number), dx, dy, time (steps, 1..255), loop ("-", "start", "end", "hold"),
// count, flip_x, flip_y, sound_loop, last, sound, event, hurt_x, hurt_y,
// hurt_w, hurt_h.
#pragma once

#include <cstdint>
#include <vector>

#include "data/grp_data.h"
#include "match/shot_rec.h"
#include "text_table.h"

namespace qxdata {

// The member "QXBMPData.vek": 512 cells. Throws DataError with the row.
std::vector<uint8_t> BuildCellMember(const TextTable& cells);

// The member "QXMotionData.vek" (36,864 bytes). Cells are looked up by name
// or number in `cells`. Refuses, with the row: a motion past 126, a cell at or
// past 512 or not defined, FlipY set (bodies are never flipped upside down),
// a sound past the effect bank, a hurt box that does not fit its bytes, a
// motion that runs past its frames without an end, and motions of the game's
// motion types that are missing, lack a start frame or never fire the event
// their action needs.
std::vector<uint8_t> BuildMotionMember(const TextTable& motions, const TextTable& cells);

// Highest effect number of the sound bank (the limit the game's loader checks).
inline constexpr int kSoundBankMax = qx::kShotSoundMax;

}  // namespace qxdata
