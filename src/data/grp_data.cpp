/*
 * Loads and guards the sprite cell and motion tables. The members come from the data archive, or
 * in the developer edition from loose files laid over the current tables. In both paths every
 * motion frame's cell index is checked before the motion table is replaced, and a failure leaves
 * both tables as they were. Cell and Frame turn out-of-range numbers into all-zero records, so
 * callers never index past the tables.
 */
#include "data/grp_data.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "data/edition.h"
#include "data/game_data_archive.h"
#include "data/qd_arc.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

namespace {

constexpr const char* kCellMember = "QXBMPData.vek";
constexpr const char* kMotionMember = "QXMotionData.vek";

// Shared all-zero cell that Cell returns for an index of 512 or more.
const TQXCellRec kZeroCell{};

// The first frame whose cell index is out of range, or -1.
int FirstBadFrame(const TQXMotionArea& area) {
  for (std::uint32_t m = 0; m < TGrpData::kMotionCount; ++m) {
    for (std::uint32_t f = 0; f < TGrpData::kFramesPerMotion; ++f) {
      if (!TGrpData::ValidCell(area.Motions[m].Frames[f].CellIndex)) {
        // Frames are numbered flat as motion x 8 + frame. Motion 3 frame 5 is 29, which
        // ValidateMotionMember splits back into 29 / 8 = 3 and 29 % 8 = 5.
        return static_cast<int>(m * TGrpData::kFramesPerMotion + f);
      }
    }
  }
  return -1;
}

void CopyInto(void* table, std::size_t limit, std::span<const std::uint8_t> bytes) {
  // Copies at most limit bytes: a shorter member leaves the rest of the table as it was, and a
  // longer one is cut.
  const std::size_t n = std::min(limit, bytes.size());
  if (n > 0) {
    std::memcpy(table, bytes.data(), n);
  }
}

}  // namespace

bool ApplyDefaultHurtBox(TQXMotionFrame& frame, const TQXConstBlock& k) {
  // Only a frame with a zero width or height takes the defaults, and then all four bytes are
  // overwritten, so a later call on the same frame returns false.
  if (frame.HurtW != 0 && frame.HurtH != 0) {
    return false;
  }
  // The bytes are as narrow as the file's; the data tool keeps the defaults in range.
  frame.HurtX = static_cast<std::int8_t>(k.QXDAM.DEFKURAIX);
  frame.HurtY = static_cast<std::int8_t>(k.QXDAM.DEFKURAIY);
  frame.HurtW = static_cast<std::uint8_t>(k.QXDAM.DEFKURAIW);
  frame.HurtH = static_cast<std::uint8_t>(k.QXDAM.DEFKURAIH);
  return true;
}

TRangeCheck ValidateMotionMember(std::span<const std::uint8_t> member) {
  // Allocated on the heap and zeroed. The tail past the member's 36,864 bytes stays zero and so
  // names cell 0, which passes the check.
  const auto area = std::make_unique<TQXMotionArea>();
  CopyInto(area.get(), TGrpData::kMotionMemberBytes, member);
  const int bad = FirstBadFrame(*area);
  if (bad < 0) {
    return {};
  }
  const int m = bad / static_cast<int>(TGrpData::kFramesPerMotion);
  const int f = bad % static_cast<int>(TGrpData::kFramesPerMotion);
  return {TRangeError::kOutOfRange,
          "motion " + std::to_string(m) + " frame " + std::to_string(f) + " names cell " +
              std::to_string(area->Motions[m].Frames[f].CellIndex) + ", past the 512 cells"};
}

TGrpData::TGrpData() = default;

const TQXCellRec& TGrpData::Cell(std::uint32_t index) const {
  return ValidCell(index) ? Cells[index] : kZeroCell;
}

TQXMotionFrame& TGrpData::Frame(std::uint32_t motion, std::uint32_t frame) {
  if (!ValidFrame(motion, frame)) {
    // Reset on every bad call, so writes a caller made through an earlier bad frame do not carry
    // over; such writes never reach the table.
    scratch_ = TQXMotionFrame{};
    return scratch_;
  }
  return Motion.Motions[motion].Frames[frame];
}

const TQXMotionFrame& TGrpData::Frame(std::uint32_t motion, std::uint32_t frame) const {
  static const TQXMotionFrame kZeroFrame{};
  return ValidFrame(motion, frame) ? Motion.Motions[motion].Frames[frame] : kZeroFrame;
}

GameDataResult TGrpData::SetTables(std::span<const std::uint8_t> cells,
                                   std::span<const std::uint8_t> motions) {
  // The check runs before either table is touched, so a refused member leaves both tables as they
  // were.
  if (!ValidateMotionMember(motions).ok()) {
    return GameDataFailure(TErrorKind::kFileVerErr, kMotionMember);
  }
  Cells = {};
  CopyInto(Cells.data(), kCellMemberBytes, cells);
  Motion = TQXMotionArea{};
  CopyInto(&Motion, kMotionMemberBytes, motions);
  return {};
}

GameDataResult TGrpData::LoadDt() {
  if constexpr (DevDataMode != 0) {
    return LoadLooseFiles();
  }
  const TGameDataMembers read = ReadGameDataMembers({kCellMember, kMotionMember}, GameFolder);
  if (!read.ok()) {
    return {GameDataErrorOf(QdaErrorKind(read.error)), read.reason};
  }
  // members[0] and members[1] follow the order of the names requested: cells, then motions.
  return SetTables(read.members[0], read.members[1]);
}

// The developer edition reads the loose dumps beside the program: each file
// that exists overwrites the start of its table, one that is missing leaves
// its table as it was.
GameDataResult TGrpData::LoadLooseFiles() {
  const std::string cell_name = std::string("data\\") + kCellMember;
  const std::string motion_name = std::string("data\\") + kMotionMember;
  std::vector<std::uint8_t> cells;
  std::vector<std::uint8_t> motions;
  bool have_cells = false;
  bool have_motions = false;
  platform::FileBytes cell_read = platform::ReadFile(GameFilePath(GameFolder, cell_name),
                                                     kCellMemberBytes, platform::SizeRule::kPrefix);
  if (cell_read.ok()) {
    cells = std::move(cell_read.bytes);
    have_cells = true;
  } else if (cell_read.error != platform::FileError::kMissing) {
    return GameDataFailure(TErrorKind::kFileVerErr, cell_name);
  }
  platform::FileBytes motion_read = platform::ReadFile(
      GameFilePath(GameFolder, motion_name), kMotionMemberBytes, platform::SizeRule::kPrefix);
  if (motion_read.ok()) {
    motions = std::move(motion_read.bytes);
    have_motions = true;
  } else if (motion_read.error != platform::FileError::kMissing) {
    return GameDataFailure(TErrorKind::kFileVerErr, motion_name);
  }
  if (have_motions) {
    // The check runs on the current motions with the file laid over them, because a short file
    // leaves later frames as they were. Motion changes only when the merged area passes.
    auto area = std::make_unique<TQXMotionArea>(Motion);
    CopyInto(area.get(), kMotionMemberBytes, motions);
    if (FirstBadFrame(*area) >= 0) {
      return GameDataFailure(TErrorKind::kFileVerErr, motion_name);
    }
    Motion = *area;
  }
  if (have_cells) {
    // Cells change only after the motion file has passed. A read error on either file returns
    // before any table is changed.
    CopyInto(Cells.data(), kCellMemberBytes, cells);
  }
  return {};
}

}  // namespace qx
