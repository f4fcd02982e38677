/*
 * Turns the cell and motion text tables into the raw bytes of the cell member and the motion
 * member. ReadCells reads the cell table twice over in use: once to fill the cell records, and
 * once with no output just to learn which indices exist and which name maps to which index, so
 * motion rows can name their cell. ReadMotions places each motion row in an eight-slot frame array
 * per motion, keeping the source line of each slot. CheckEverySegmentEnds and CheckMotionUses then
 * walk those frames with CheckEnds and throw DataError at a line before any bytes are built. Only
 * when both pass are the slots copied into the zeroed motion area and its bytes taken.
 */
#include "anim_source.h"

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "data_error.h"

namespace qxdata {

namespace {

// ReadMotions refuses motion numbers above this, and BuildMotionMember copies motions 0 through
// this one, so a later motion of the area stays zero.
constexpr int kLastMotion = 126;  // motion 127 is cut short by the member's size

// by_name maps each cell name to its index; defined marks every index the table gives, so a motion
// row naming a cell by number can be checked against it.
struct CellNames {
  std::map<std::string, int> by_name;
  std::array<bool, qx::TGrpData::kCellCount> defined{};
};

// With out null only the names are built and the per-column checks are skipped; otherwise out must
// already hold kCellCount records, and each row's record lands at its own index, so rows may come
// in any order.
CellNames ReadCells(const TextTable& cells, std::vector<qx::TQXCellRec>* out) {
  CellNames names;
  const int c_cell = cells.Column("cell");
  const int c_name = cells.Column("name");
  for (const TableRow& row : cells.Rows()) {
    // The first bound only makes the text a non-negative number; the 512 limit gets its own
    // message below, e.g. cell 600 gives "cell index 600 is at or past 512".
    const int64_t index = cells.Int(row, c_cell, 0, 0x7FFFFFFF);
    if (index >= static_cast<int64_t>(qx::TGrpData::kCellCount)) {
      cells.Fail(row, "cell index " + std::to_string(index) + " is at or past 512");
    }
    if (names.defined[static_cast<size_t>(index)]) {
      cells.Fail(row, "cell " + std::to_string(index) + " is defined twice");
    }
    names.defined[static_cast<size_t>(index)] = true;
    const std::string& name = row.cells[static_cast<size_t>(c_name)];
    // emplace reports false when the name is already mapped, so two rows sharing one name refuse
    // instead of one silently replacing the other.
    if (!names.by_name.emplace(name, static_cast<int>(index)).second) {
      cells.Fail(row, "cell name \"" + name + "\" is used twice");
    }
    if (out == nullptr) {
      continue;
    }
    qx::TQXCellRec& c = (*out)[static_cast<size_t>(index)];
    // Each column's range fits the byte it is cast into, so no value changes in the cast.
    c.FacePose = static_cast<uint8_t>(cells.Int(row, "face", 0, 10));
    c.FaceDX = static_cast<int8_t>(cells.Int(row, "face_dx", -128, 127));
    c.FaceDY = static_cast<int8_t>(cells.Int(row, "face_dy", -128, 127));
    c.FaceOrder = static_cast<uint8_t>(cells.Int(row, "face_order", 0, 3));
    c.BodyDX = static_cast<int8_t>(cells.Int(row, "body_dx", -128, 127));
    c.BodyDY = static_cast<int8_t>(cells.Int(row, "body_dy", -128, 127));
    c.HandX = static_cast<int8_t>(cells.Int(row, "hand_x", -128, 127));
    c.HandY = static_cast<int8_t>(cells.Int(row, "hand_y", -128, 127));
    c.BallBehind = static_cast<uint8_t>(cells.Int(row, "ball_behind", 0, 1));
    c.BodySize = static_cast<uint8_t>(cells.Int(row, "body_size", 0, 3));
  }
  return names;
}

// Where each motion type of the game starts its animation: the animation and
// the frames it may start at (by the player's depth facing or fixed).
struct MotionUse {
  // Index into the motion table, not into this array; numbers missing here (19, 27, 36, 43 to 46)
  // are not required to exist.
  int anim;
  // Each non-negative entry is a frame that must be defined and must reach an end when walked from
  // there; e.g. take-off is walked from 0, 2 and 4.
  std::array<int, 3> starts;  // -1 unused
  // When set, the walk from each start must pass a frame with EventFrame set before it ends.
  bool needs_event;           // the action happens on an event frame
  const char* what;
};
// Read only by CheckMotionUses, which visits every entry in this order and stops at the first
// refusal.
constexpr MotionUse kMotionUses[] = {
    {0, {0, 1, 2}, false, "stand"},
    {1, {0, -1, -1}, false, "walk"},
    {2, {0, -1, -1}, true, "dash (steps)"},
    {3, {0, 2, 4}, false, "take-off"},
    {4, {0, 1, 2}, false, "landing"},
    {5, {0, 1, -1}, false, "knocked back"},
    {6, {0, -1, -1}, false, "crouch"},
    {7, {0, -1, -1}, false, "tired crouch"},
    {8, {0, -1, -1}, false, "get up"},
    {9, {0, 2, 4}, false, "catch slide"},
    {10, {0, 2, 4}, false, "await pass"},
    {11, {0, -1, -1}, false, "brake"},
    {12, {0, -1, -1}, true, "shot, facing front"},
    {13, {0, -1, -1}, true, "shot, facing sideways"},
    {14, {0, -1, -1}, true, "shot, facing back"},
    {15, {0, 2, 4}, true, "pass"},
    {16, {0, -1, -1}, true, "jump shot, facing front"},
    {17, {0, -1, -1}, true, "jump shot, facing sideways"},
    {18, {0, -1, -1}, true, "jump shot, facing back"},
    {20, {0, 2, 4}, true, "catch"},
    {21, {0, 2, 4}, true, "jump catch"},
    {22, {0, 1, 2}, false, "duck"},
    {23, {0, 1, 2}, false, "jump"},
    {24, {0, -1, -1}, true, "jump pass, facing front"},
    {25, {0, -1, -1}, true, "jump pass, facing sideways"},
    {26, {0, -1, -1}, true, "jump pass, facing back"},
    {28, {0, 3, -1}, false, "flinch"},
    {29, {0, -1, -1}, false, "down on the back"},
    {30, {0, -1, -1}, false, "down on the front"},
    {31, {0, -1, -1}, false, "out"},
    {32, {0, -1, -1}, false, "win pose"},
    {33, {0, -1, -1}, false, "lose pose"},
    {34, {0, 2, 4}, true, "ball goes dead"},
    {35, {0, 1, 2}, false, "jump duck"},
    {37, {0, 1, 2}, false, "rise"},
    {38, {0, -1, -1}, false, "walk awaiting pass"},
    {39, {0, -1, -1}, true, "dash awaiting pass (steps)"},
    {40, {0, -1, -1}, false, "idle look, front"},
    {41, {0, -1, -1}, false, "idle look, sideways"},
    {42, {0, -1, -1}, false, "idle look, back"},
    {47, {0, -1, -1}, false, "walker pose"},
    {48, {0, -1, -1}, false, "walker pose"},
    {49, {0, -1, -1}, false, "walker pose"},
    {50, {0, -1, -1}, false, "walker pose"},
    {51, {0, -1, -1}, false, "walker pose"},
    {52, {0, -1, -1}, false, "walker pose"},
};

// line is the source line that gave the frame; it stays 0 and the frame zero for a slot no row
// fills.
struct FrameSlot {
  bool defined = false;
  int line = 0;
  qx::TQXMotionFrame frame{};
};
using MotionFrames = std::array<FrameSlot, qx::TGrpData::kFramesPerMotion>;

// Walks a motion from `start` the way the motion machine does and reports
// where it would run past its frames, with the source line of the frame at
// fault in *line. Empty when it ends, holds or loops.
std::string CheckEnds(const MotionFrames& m, int start, bool* fires_event, int* line) {
  // loop_open tracks whether a start has been seen without its end; loop_endless records that the
  // open loop had Count 0, which makes its end a point the walk never passes. Trace: frame 0 start
  // with Count 0, frame 2 end: the walk stops clean at 2. With Count 3 instead, the loop closes at
  // 2 and the walk goes on to seek a last or a hold.
  bool loop_open = false;
  bool loop_endless = false;
  *fires_event = false;
  for (int f = start; f < static_cast<int>(m.size()); ++f) {
    *line = m[static_cast<size_t>(f)].defined ? m[static_cast<size_t>(f)].line : *line;
    if (!m[static_cast<size_t>(f)].defined) {
      return "frame " + std::to_string(f) + " is missing: the motion from frame " +
             std::to_string(start) + " has no end";
    }
    const qx::TQXMotionFrame& fr = m[static_cast<size_t>(f)].frame;
    // The event flag is set before the end checks, so an event on the ending frame still counts.
    if (fr.EventFrame != 0) {
      *fires_event = true;
    }
    if (fr.LoopCode == qx::lcLoopStart) {
      if (f != start && loop_open) {
        return "frame " + std::to_string(f) + " starts a loop inside a loop";
      }
      loop_open = true;
      // Count 0 marks the loop endless; any other count lets the walk leave through its end frame.
      loop_endless = fr.Count == 0;
    }
    if (fr.LoopCode == qx::lcLoopEnd) {
      if (!loop_open) {
        return "frame " + std::to_string(f) + " ends a loop that the motion from frame " +
               std::to_string(start) + " never started";
      }
      if (loop_endless) {
        return {};
      }
      loop_open = false;
    }
    // A hold with Count 0 stops the motion for good; a hold with a count lets the walk continue to
    // the next frame.
    if (fr.LoopCode == qx::lcHold && fr.Count == 0) {
      return {};
    }
    if (fr.LastFrame != 0) {
      return {};
    }
  }
  // Reached only after walking past the last frame slot with no end, endless loop or endless hold.
  return "the motion from frame " + std::to_string(start) + " has no end";
}

// The cell a motion row names: a name from the cell table or a number of a cell defined there.
uint16_t ReadFrameCell(const TextTable& motions, const TableRow& row, int c_cell,
                       const CellNames& names) {
  // A name lookup comes first, so a cell whose name is all digits is taken by name before any
  // number reading.
  const std::string& cell = row.cells[static_cast<size_t>(c_cell)];
  const auto named = names.by_name.find(cell);
  if (named != names.by_name.end()) {
    return static_cast<uint16_t>(named->second);
  }
  // Text not starting with a digit or '-' cannot be a number, so it is refused as an unknown name;
  // a leading '-' goes on to Int, whose 0 lower bound refuses it.
  if (cell.empty() || (cell[0] != '-' && (cell[0] < '0' || cell[0] > '9'))) {
    motions.Fail(row, "cell \"" + cell + "\" is not in the cell table");
  }
  const int64_t index = motions.Int(row, c_cell, 0, 0xFFFF);
  if (index >= static_cast<int64_t>(qx::TGrpData::kCellCount)) {
    motions.Fail(row, "cell index " + std::to_string(index) + " is at or past 512");
  }
  // A number is accepted only for an index the cell table gives, so a motion cannot point at a
  // zero cell record.
  if (!names.defined[static_cast<size_t>(index)]) {
    motions.Fail(row, "cell " + std::to_string(index) + " is not in the cell table");
  }
  return static_cast<uint16_t>(index);
}

// Maps the four spellings to loop codes; any other text refuses through Fail, which leaves no
// value to return.
uint8_t ReadLoopCode(const TextTable& motions, const TableRow& row, int c_loop) {
  const std::string& loop = row.cells[static_cast<size_t>(c_loop)];
  if (loop == "-") {
    return qx::lcNone;
  }
  if (loop == "start") {
    return qx::lcLoopStart;
  }
  if (loop == "end") {
    return qx::lcLoopEnd;
  }
  if (loop == "hold") {
    return qx::lcHold;
  }
  motions.Fail(row, "loop \"" + loop + "\" is not one of -, start, end, hold");
}

// The columns of one motion row after its motion, frame and cell.
void ReadFrameColumns(const TextTable& motions, const TableRow& row, int c_loop,
                      qx::TQXMotionFrame& fr) {
  fr.DX = static_cast<int8_t>(motions.Int(row, "dx", -128, 127));
  fr.DY = static_cast<int8_t>(motions.Int(row, "dy", -128, 127));
  // Time starts at 1, so no frame lasts zero steps.
  fr.Duration = static_cast<uint8_t>(motions.Int(row, "time", 1, 255));
  fr.LoopCode = ReadLoopCode(motions, row, c_loop);
  fr.Count = static_cast<uint8_t>(motions.Int(row, "count", 0, 255));
  fr.FlipX = static_cast<uint8_t>(motions.Int(row, "flip_x", 0, 1));
  // flip_y is read only to be refused when set; the frame has no field for it.
  if (motions.Int(row, "flip_y", 0, 1) != 0) {
    motions.Fail(row, "flip_y is set: bodies are never drawn upside down");
  }
  fr.SoundOnLoop = static_cast<uint8_t>(motions.Int(row, "sound_loop", 0, 1));
  fr.LastFrame = static_cast<uint8_t>(motions.Int(row, "last", 0, 1));
  // Read with a wide bound so that an over-large sound gets the message naming the bank's limit
  // rather than a bare range error.
  const int64_t sound = motions.Int(row, "sound", 0, 0x7FFFFFFF);
  if (sound > kSoundBankMax) {
    motions.Fail(row, "sound " + std::to_string(sound) + " is past the effect bank (0.." +
                          std::to_string(kSoundBankMax) + ")");
  }
  fr.Sound = static_cast<uint8_t>(sound);
  fr.EventFrame = static_cast<uint8_t>(motions.Int(row, "event", 0, 1));
  // Reads each hurt-box column with a wide bound and then checks the byte's own range, so the
  // refusal says which byte it does not fit.
  const auto hurt = [&](const char* column, int64_t lo, int64_t hi) {
    const int64_t v = motions.Int(row, column, -0x7FFFFFFF, 0x7FFFFFFF);
    if (v < lo || v > hi) {
      motions.Fail(row, std::string("hurt box ") + column + " " + std::to_string(v) +
                            " does not fit its byte (" + std::to_string(lo) + ".." +
                            std::to_string(hi) + ")");
    }
    return v;
  };
  fr.HurtX = static_cast<int8_t>(hurt("hurt_x", -128, 127));
  fr.HurtY = static_cast<int8_t>(hurt("hurt_y", -128, 127));
  fr.HurtW = static_cast<uint8_t>(hurt("hurt_w", 0, 255));
  fr.HurtH = static_cast<uint8_t>(hurt("hurt_h", 0, 255));
}

// Every motion of the table with the line that gives its first frame (0: not given).
struct MotionTable {
  std::array<MotionFrames, qx::TGrpData::kMotionCount> frames{};
  // Holds the line of the first row read for the motion, whichever frame that row gives; 0 means
  // no row named the motion, and the checks use it to skip or refuse that motion.
  std::array<int, qx::TGrpData::kMotionCount> first_line{};
};

MotionTable ReadMotions(const TextTable& motions, const CellNames& names) {
  MotionTable table;
  const int c_motion = motions.Column("motion");
  const int c_cell = motions.Column("cell");
  const int c_loop = motions.Column("loop");
  for (const TableRow& row : motions.Rows()) {
    // Any non-negative number passes Int; the limit of 126 is checked next with its own message.
    const int64_t m = motions.Int(row, c_motion, 0, 0x7FFFFFFF);
    if (m > kLastMotion) {
      motions.Fail(row, "motion number " + std::to_string(m) + " is past 126");
    }
    const int64_t f = motions.Int(row, "frame", 0, qx::TGrpData::kFramesPerMotion - 1);
    FrameSlot& slot = table.frames[static_cast<size_t>(m)][static_cast<size_t>(f)];
    // The slot's line is handed to Once with a name for the frame; that line is what CheckEnds
    // later reports for this frame.
    motions.Once(row, slot.line, "motion " + std::to_string(m) + " frame " + std::to_string(f));
    if (table.first_line[static_cast<size_t>(m)] == 0) {
      table.first_line[static_cast<size_t>(m)] = row.line;
    }
    slot.defined = true;
    // The cell is read before the other columns, so a bad cell is reported ahead of any bad value
    // later in the row.
    slot.frame.CellIndex = ReadFrameCell(motions, row, c_cell, names);
    ReadFrameColumns(motions, row, c_loop, slot.frame);
  }
  return table;
}

// Every motion given must end (or hold, or loop) from frame 0 and from each frame that follows
// an end.
void CheckEverySegmentEnds(const TextTable& motions, const MotionTable& table) {
  for (size_t m = 0; m < table.frames.size(); ++m) {
    if (table.first_line[m] == 0) {
      continue;
    }
    const MotionFrames& frames = table.frames[m];
    bool event = false;
    for (int f = 0; f < static_cast<int>(frames.size()); ++f) {
      const bool segment_start =
          f == 0 ||
          (frames[static_cast<size_t>(f)].defined && frames[static_cast<size_t>(f - 1)].defined &&
           (frames[static_cast<size_t>(f - 1)].frame.LastFrame != 0 ||
            frames[static_cast<size_t>(f - 1)].frame.LoopCode >= qx::lcLoopEnd));
      if (!segment_start) {
        continue;
      }
      // Starting from the motion's first row means a missing frame 0 is reported at that row.
      int line = table.first_line[m];
      const std::string why = CheckEnds(frames, f, &event, &line);
      if (!why.empty()) {
        throw DataError(motions.File(), line, "motion " + std::to_string(m) + ": " + why);
      }
    }
  }
}

// The motions the game's motion types play are there, and end (and fire their event) from each
// frame they may start at.
void CheckMotionUses(const TextTable& motions, const MotionTable& table) {
  // Motions not listed here, and frames not listed as starts, get only the end check above.
  for (const MotionUse& use : kMotionUses) {
    const MotionFrames& frames = table.frames[static_cast<size_t>(use.anim)];
    if (table.first_line[static_cast<size_t>(use.anim)] == 0) {
      // A missing motion has no row to point at, so Fail is given only the message.
      motions.Fail("motion " + std::to_string(use.anim) + " (" + use.what + ") is missing");
    }
    for (const int start : use.starts) {
      if (start < 0) {
        continue;
      }
      // The start frame is checked for presence here so the refusal can name the motion type and
      // the frame; CheckEnds alone would report only a gap.
      if (!frames[static_cast<size_t>(start)].defined) {
        throw DataError(motions.File(), table.first_line[static_cast<size_t>(use.anim)],
                        "motion " + std::to_string(use.anim) + " (" + use.what + ") lacks frame " +
                            std::to_string(start) + ", where it may start");
      }
      bool event = false;
      int line = frames[static_cast<size_t>(start)].line;
      const std::string why = CheckEnds(frames, start, &event, &line);
      if (!why.empty()) {
        throw DataError(motions.File(), line, "motion " + std::to_string(use.anim) + ": " + why);
      }
      // Example: pass (15) may start at 2, so the walk from frame 2 must meet an event frame
      // before its end, not only the walk from 0.
      if (use.needs_event && !event) {
        throw DataError(motions.File(), frames[static_cast<size_t>(start)].line,
                        "motion " + std::to_string(use.anim) + " (" + use.what +
                            ") never fires its event from frame " + std::to_string(start));
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> BuildCellMember(const TextTable& cells) {
  // Value-initialized, so cells the table does not give stay zero in the member.
  std::vector<qx::TQXCellRec> recs(qx::TGrpData::kCellCount);
  ReadCells(cells, &recs);
  // The member is exactly kCellMemberBytes long, taken from the start of the record array.
  std::vector<uint8_t> bytes(qx::TGrpData::kCellMemberBytes);
  std::memcpy(bytes.data(), recs.data(), bytes.size());
  return bytes;
}

std::vector<uint8_t> BuildMotionMember(const TextTable& motions, const TextTable& cells) {
  // The cell table is read only for its names here; its per-column values are not checked again.
  const MotionTable table = ReadMotions(motions, ReadCells(cells, nullptr));
  // Both checks run to the end before anything is copied, so a refused table yields no bytes.
  CheckEverySegmentEnds(motions, table);
  CheckMotionUses(motions, table);
  // Zeroed first, so undefined frames, and motions past kLastMotion, come out as zero bytes.
  qx::TQXMotionArea area{};
  for (size_t m = 0; m <= static_cast<size_t>(kLastMotion); ++m) {
    for (size_t f = 0; f < qx::TGrpData::kFramesPerMotion; ++f) {
      area.Motions[m].Frames[f] = table.frames[m][f].frame;
    }
  }
  // The member is kMotionMemberBytes long, copied from the start of the area.
  std::vector<uint8_t> bytes(qx::TGrpData::kMotionMemberBytes);
  std::memcpy(bytes.data(), &area, bytes.size());
  return bytes;
}

}  // namespace qxdata
