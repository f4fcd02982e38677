// The match-state block: every byte of a match's mutable state (rosters,
// player, ball, effect and team records, positions) plus the loaded tables the
// match reads (rank table, special-shot table), and the snapshot operations
// that save and restore it whole, plain or byte-pair packed.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/zahyou.h"
#include "match/ball_rec.h"
#include "match/camera.h"
#include "match/char_rec.h"
#include "match/obj_rec.h"
#include "match/player_rec.h"
#include "match/shot_rec.h"
#include "match/snapshot.h"
#include "match/snapshot_ranges.h"
#include "match/team_rec.h"

namespace qx {

class TAllObj;
struct TMatchEnv;

// Position-record indexes inside the block: players side-major, the ball, the effects.
constexpr uint32_t kPlayerPosIndex(int side, int member) {
  return side * 7 + member;
}
constexpr uint32_t kBallPosIndex = 14;
constexpr uint32_t kEffectPosBase = 15;
constexpr uint32_t kPosCount = 47;

// Where the character texture set learns each roster character's face and colour rows.
class TCharFaceSink {
 public:
  virtual ~TCharFaceSink() = default;
  // Registers (team, member) with its colour-row set and rows and its face number.
  virtual void LoadAllFace(int32_t team, int32_t member, int32_t a, int32_t row_set, int32_t row2,
                           int32_t row1, int32_t row3, int32_t f, int32_t face) = 0;
  // Swaps the texture entries of two roster characters (roster shuffle).
  virtual void SwapChars(int32_t index_a, int32_t index_b) = 0;
};

class TAllObTx {
 public:
  // Links every record to its position record and zeroes the rest.
  explicit TAllObTx(TMatchEnv& env);
  TAllObTx(const TAllObTx&) = delete;
  TAllObTx& operator=(const TAllObTx&) = delete;

  TMatchEnv& Env;
  TAllObj* AllObj = nullptr;  // the container, set when it is created
  TCamera Camera;

  // --- rosters (own and received) ---
  alignas(8) TQXCharRec CharTable[kRosterTeams][kRosterMembers]{};
  alignas(8) TQXCharAbility AbilityTable[kRosterTeams][kRosterMembers]{};
  alignas(8) TQXCharRec RcvCharTable[kRosterTeams][kRosterMembers]{};
  alignas(8) TQXCharAbility RcvAbilityTable[kRosterTeams][kRosterMembers]{};
  // Per side: 0 the own tables, 1 the received ones.
  std::array<uint8_t, 2> ActiveRoster{};
  int32_t LoadedCount = 0;  // roster characters loaded (team * 7 + member order)
  // Set by the session code while this peer is a guest of a room: the rosters a guest receives
  // are the host's, and the guest plays from them so that every peer has the same characters.
  bool GuestOfRoom = false;
  bool HostRostersReceived = false;  // the received tables hold the host's rosters

  // --- loaded tables ---
  alignas(8) TQXRankRow RankTable[kRankRows]{};
  alignas(8) TQXShotRec ShotTable[kShotRecCount]{};

  // --- records (the snapshot's state), each table aligned so its integers are ---
  alignas(8) TQXPlayerRec PlayerRecs[2][7]{};
  alignas(8) TQXBallRec BallRec{};
  alignas(8) TQXObjRec ObjRecs[kEffectCount]{};
  alignas(8) std::array<TZahyou, kPosCount> Positions{};  // the position records the block owns
  alignas(8) TQXTeamRec TeamRecs[2]{};  // each team's record (TQXTeam works on it)

  // --- snapshot area and packed streams ---
  alignas(8) TQXSnapshot Snapshot{};
  std::vector<uint8_t> PackedSnapshot;
  std::vector<uint8_t> PackedRosters;

  // Folder for the diagnostic dumps of packed saves and loads; empty: beside the program.
  std::filesystem::path DumpDir;
  // False writes no dumps at all (tests and tools that have no use for them).
  bool WriteDumps = true;
  // The last dump that could not be written; empty when none failed.
  std::string LastDumpFailure;
  // Told the file of each dump that could not be written: the owner says it in its log
  // (the game's text log, a tool's stderr). Unset, the failure is only kept above.
  std::function<void(const std::string& file)> DumpFailed;

  // The roster entry a side's players read. An index out of range is a fault of the
  // caller (debug builds stop; others read entry 0); loaded data is checked before.
  const TQXCharRec& ActiveChar(int side, int team, int member) const;
  const TQXCharAbility& ActiveAbility(int side, int team, int member) const;

  // Sets every record's position link from the block's own position records.
  void RelinkCoords();
  // Position record n (0..46) of the block. n out of range is a fault of the caller: debug
  // builds stop, others read record 0.
  TZahyou& PosAt(uint32_t n) {
    assert(n < kPosCount && "position record out of range");
    return Positions[n < kPosCount ? n : 0];
  }

  // Byte-pair encodes the own rosters and abilities into PackedRosters.
  void PackRosters();
  // Expands a peer's packed rosters into the received tables; refused (tables untouched) when
  // the stream is malformed or does not hold exactly the roster bytes.
  TSnapshotCheck UnpackRosters(std::span<const uint8_t> stream);
  // Points both sides at the rosters every peer plays with, the host's: own (loader, offline,
  // host) selects the own tables; false (rosters received) selects the received tables only on
  // a guest of a room that has received the host's rosters, else the own tables.
  void SelectRosters(bool own);
  // The regional edition's roster shuffle (202 draws); nothing in the other edition.
  void ShuffleRosters(TCharFaceSink* faces);
  // Registers every roster character with the character texture set.
  void AssignCharTextures(TCharFaceSink& faces) const;

  // Saves the whole match into the snapshot area.
  void SnapshotSave(bool skip_rosters, int32_t frame);
  // Puts the match back from the snapshot area and sets frame to its frame. A snapshot with any
  // index out of range is refused whole and the running match is untouched.
  TSnapshotCheck SnapshotRestore(bool skip_rosters, int32_t& frame);
  // Host side of a resynchronisation: saves without rosters and packs into PackedSnapshot.
  const std::vector<uint8_t>& SnapshotSavePacked(int32_t frame);
  // Guest side: expands exactly one snapshot from the stream and restores it; refused (match
  // untouched, snapshot area untouched) when the stream or the snapshot is refused.
  TSnapshotCheck SnapshotLoadPacked(std::span<const uint8_t> stream, int32_t& frame);

  // Checks every index field of a snapshot; ok when it may be applied.
  static TSnapshotCheck CheckSnapshot(const TQXSnapshot& s, bool skip_rosters);

 private:
  void WriteDump(const char* name, std::span<const uint8_t> bytes);
};

}  // namespace qx
