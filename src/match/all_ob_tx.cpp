#include "match/all_ob_tx.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "data/bpe.h"
#include "data/btl_msg.h"
#include "data/edition.h"
#include "data/int_math.h"
#include "data/random.h"
#include "data/scene_data.h"
#include "match/all_obj.h"
#include "match/match_env.h"
#include "match/snapshot_ranges.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

namespace {

// Range test for one index field; appends the field's name to why on failure.
bool InRange(int64_t v, int64_t lo, int64_t hi, const char* field, std::string& why) {
  if (v >= lo && v <= hi) {
    return true;
  }
  if (why.empty()) {
    why = std::string(field) + " out of range (" + std::to_string(v) + ")";
  }
  return false;
}

// A (side, member) reference: side -1..1 and member -1..6, each -1 meaning none (the ball
// keeps a side while its member is unset, so the two are checked apart).
bool PairInRange(int32_t side, int32_t member, const char* field, std::string& why) {
  const bool side_ok = InRange(side, -1, 1, field, why);
  return InRange(member, -1, kLastMember, field, why) && side_ok;
}

// A damaged snapshot beyond this bound is refused rather than left to overflow the arithmetic
// that steps it on.
constexpr int64_t kPlausibleMagnitude = kSnapshotMagnitude;

// Checks count 32-bit words from base (read byte-wise: the records are packed).
void WordsPlausible(const void* base, size_t count, const char* field, std::string& why) {
  const auto* bytes = static_cast<const uint8_t*>(base);
  for (size_t i = 0; i < count; ++i) {
    int32_t v;
    std::memcpy(&v, bytes + i * sizeof(int32_t), sizeof(v));
    if (!InRange(v, -kPlausibleMagnitude, kPlausibleMagnitude, field, why)) {
      return;
    }
  }
}

// Offset and word count of each run of 32-bit counters in a player record (its byte fields are
// checked, or harmless, on their own).
struct TWordRun {
  size_t At;
  size_t Count;
};
constexpr TWordRun kPlayerWordRuns[] = {
    {offsetof(TQXPlayerRec, MotionTime), 1},   {offsetof(TQXPlayerRec, FrameTime), 2},
    {offsetof(TQXPlayerRec, FrameWork), 1},    {offsetof(TQXPlayerRec, DistBall), 3},
    {offsetof(TQXPlayerRec, StepGoal), 2},     {offsetof(TQXPlayerRec, ActWait), 1},
    {offsetof(TQXPlayerRec, KnockTime), 6},    {offsetof(TQXPlayerRec, IdleTime), 8},
    {offsetof(TQXPlayerRec, ReactWait), 1},    {offsetof(TQXPlayerRec, DownWait), 2},
    {offsetof(TQXPlayerRec, OutTime), 1},      {offsetof(TQXPlayerRec, MeetDelay), 5},
    {offsetof(TQXPlayerRec, DuckTime), 1},     {offsetof(TQXPlayerRec, DashHold), 1},
    {offsetof(TQXPlayerRec, LandingX), 2},     {offsetof(TQXPlayerRec, WalkerMode), 1},
    {offsetof(TQXPlayerRec, WalkerPasses), 2},
};
// Runs of a team record: the formation centre and places, the timers and jitters.
constexpr TWordRun kTeamWordRuns[] = {
    {offsetof(TQXTeamRec, CentreX), 13},
    {offsetof(TQXTeamRec, FormTimer), 9},
    {offsetof(TQXTeamRec, HandOverCount), 1},
    {offsetof(TQXTeamRec, PossessionTime), 1},
};
// A position record's words: everything after its three facing bytes and padding.
constexpr TWordRun kPositionWords = {offsetof(TZahyou, X),
                                     (sizeof(TZahyou) - offsetof(TZahyou, X)) / sizeof(int32_t)};

void RunsPlausible(const void* rec, std::span<const TWordRun> runs, const char* field,
                   std::string& why) {
  for (const TWordRun& r : runs) {
    WordsPlausible(static_cast<const uint8_t*>(rec) + r.At, r.Count, field, why);
  }
}

// Runs op on every positioned object in snapshot order: the players side 0 members 0..6, then
// side 1, the ball, effects 0..31.
void ForEachPositioned(TAllObj& all, void (TGenVEKObj::*op)()) {
  for (int s = 0; s < 2; ++s) {
    for (int m = 0; m < kSideMembers; ++m) {
      (all.Player(s, m).*op)();
    }
  }
  (all.Ball().*op)();
  for (int i = 0; i < kEffectCount; ++i) {
    (all.Effect(i).*op)();
  }
}

TQXSceneSettings& SettingsOf(TMatchEnv& env) {
  return env.SceneData->Settings;
}

}  // namespace

TAllObTx::TAllObTx(TMatchEnv& env) : Env(env) {
  RelinkCoords();
}

const TQXCharRec& TAllObTx::ActiveChar(int side, int team, int member) const {
  assert((side == 0 || side == 1) && team >= 0 && team < kRosterTeams && member >= 0 &&
         member < kRosterMembers && "roster entry out of range");
  const int s = side == 1 ? 1 : 0;
  const int t = (team >= 0 && team < kRosterTeams) ? team : 0;
  const int m = (member >= 0 && member < kRosterMembers) ? member : 0;
  return ActiveRoster[s] == 1 ? RcvCharTable[t][m] : CharTable[t][m];
}

const TQXCharAbility& TAllObTx::ActiveAbility(int side, int team, int member) const {
  assert((side == 0 || side == 1) && team >= 0 && team < kRosterTeams && member >= 0 &&
         member < kRosterMembers && "roster entry out of range");
  const int s = side == 1 ? 1 : 0;
  const int t = (team >= 0 && team < kRosterTeams) ? team : 0;
  const int m = (member >= 0 && member < kRosterMembers) ? member : 0;
  return ActiveRoster[s] == 1 ? RcvAbilityTable[t][m] : AbilityTable[t][m];
}

void TAllObTx::RelinkCoords() {
  for (int s = 0; s < 2; ++s) {
    for (int m = 0; m < kSideMembers; ++m) {
      PlayerRecs[s][m].PosLink = kPlayerPosIndex(s, m);
    }
  }
  BallRec.PosLink = kBallPosIndex;
  for (int i = 0; i < kEffectCount; ++i) {
    ObjRecs[i].PosLink = kEffectPosBase + i;
  }
}

void TAllObTx::PackRosters() {
  std::vector<uint8_t> raw(kPackedRosterBytes);
  std::memcpy(raw.data(), CharTable, kRosterBytes);
  std::memcpy(raw.data() + kRosterBytes, AbilityTable, kAbilityBytes);
  PackedRosters = BpeCompress(raw);
}

TSnapshotCheck TAllObTx::UnpackRosters(std::span<const uint8_t> stream) {
  const BpeResult r = BpeExpand(stream, 0, kPackedRosterBytes);
  if (!r.ok()) {
    return {TSnapshotError::kBadStream, std::string("rosters: ") + BpeErrorText(r.error)};
  }
  if (r.bytes.size() != kPackedRosterBytes) {
    return {TSnapshotError::kWrongSize, "rosters: " + std::to_string(r.bytes.size()) + " bytes"};
  }
  std::memcpy(RcvCharTable, r.bytes.data(), kRosterBytes);
  std::memcpy(RcvAbilityTable, r.bytes.data() + kRosterBytes, kAbilityBytes);
  HostRostersReceived = GuestOfRoom;
  return {};
}

void TAllObTx::SelectRosters(bool own) {
  // Peers may hold different user team files under the same team number, so every peer must
  // play from one roster set, the host's: a guest reads the host's rosters once they arrived,
  // the host and an offline match their own.
  const uint8_t which = (!own && GuestOfRoom && HostRostersReceived) ? 1 : 0;
  ActiveRoster = {which, which};
}

void TAllObTx::ShuffleRosters(TCharFaceSink* faces) {
  if constexpr (RegionalEdition == 1) {
    // More characters than the table holds would index past it. With none loaded the draws
    // still happen (Random(0) is 0: character 0 swaps with itself), so the seed moves as always.
    const int32_t count = ClampInt(LoadedCount, 0, kRosterCount);
    for (int i = 0; i < 101; ++i) {
      const int32_t a = Random(count);
      const int32_t b = Random(count);
      std::swap(CharTable[a / 7][a % 7], CharTable[b / 7][b % 7]);
      if (faces != nullptr) {
        faces->SwapChars(a, b);
      }
    }
    for (int32_t i = 0; i < count; ++i) {
      std::memcpy(&AbilityTable[i / 7][i % 7], CharTable[i / 7][i % 7].AbilityBytes, 15);
    }
  } else {
    (void)faces;
  }
}

void TAllObTx::AssignCharTextures(TCharFaceSink& faces) const {
  const int teams = RegionalEdition == 1 ? 4 : kRosterTeams;
  for (int t = 0; t < teams; ++t) {
    const int32_t row_set = RegionalEdition == 1 ? (t % 2 == 0 ? 4 : 5) : t;
    for (int m = 0; m < kRosterMembers; ++m) {
      const TQXCharRec& c = CharTable[t][m];
      faces.LoadAllFace(t, m, 0, row_set, c.ColourRow2, c.ColourRow1, c.ColourRow3, 0, c.Face);
    }
  }
}

void TAllObTx::SnapshotSave(bool skip_rosters, int32_t frame) {
  std::memset(static_cast<void*>(&Snapshot), 0, sizeof(Snapshot));
  Snapshot.RandSeed = RandSeed;
  Snapshot.Frame = frame;
  std::memcpy(Snapshot.Settings, &SettingsOf(Env), kSettingsBytes);
  if (!skip_rosters) {
    std::memcpy(Snapshot.CharTable, CharTable, kRosterBytes);
    std::memcpy(Snapshot.AbilityTable, AbilityTable, kAbilityBytes);
  }
  std::memcpy(Snapshot.PlayerRecs, PlayerRecs, sizeof(PlayerRecs));
  std::memcpy(Snapshot.ObjRecs, ObjRecs, sizeof(ObjRecs));
  std::memcpy(&Snapshot.BallRec, &BallRec, sizeof(BallRec));
  if (AllObj != nullptr) {
    AllObj->Team(0).SaveState();
    AllObj->Team(1).SaveState();
    ForEachPositioned(*AllObj, &TGenVEKObj::SaveCoords);
  }
}

TSnapshotCheck TAllObTx::CheckSnapshot(const TQXSnapshot& s, bool skip_rosters) {
  (void)skip_rosters;  // roster bytes hold no indexes: face and ability bytes are mapped on use
  std::string why;
  TQXSceneSettings set;
  std::memcpy(&set, s.Settings, kSettingsBytes);
  InRange(set.Mode, 0, 3, "settings mode", why);
  InRange(set.Control, mcBothHuman, mcBothCpu, "settings control", why);
  InRange(set.Court, 0, 4, "settings court", why);
  for (int side = 0; side < 2; ++side) {
    InRange(set.Team[side], 0, kRosterTeams - 1, "settings team", why);
    InRange(set.Formation[side], 0, 3, "settings formation", why);
    for (int m = 0; m < kSideMembers; ++m) {
      // The order entries bind players to roster slots, so a match needs every one set.
      InRange(set.MemberOfSlot[side][m], 0, kLastMember, "settings order", why);
      InRange(set.SlotOfMember[side][m], -1, kLastMember, "settings slot", why);
    }
  }
  for (int side = 0; side < 2; ++side) {
    for (int m = 0; m < kSideMembers; ++m) {
      const TQXPlayerRec& p = s.PlayerRecs[side][m];
      InRange(p.MType, 0, kMTypeCount - 1, "player motion type", why);
      InRange(p.Anim, 0, TGrpData::kMotionCount - 1, "player animation", why);
      InRange(p.Frame, 0, TGrpData::kFramesPerMotion - 1, "player frame", why);
      InRange(p.LoopFrame, 0, TGrpData::kFramesPerMotion - 1, "player loop frame", why);
      InRange(p.Action, 0, 255, "player action", why);
      InRange(p.PadX, 0, 2, "player pad x", why);
      InRange(p.PadZ, 0, 2, "player pad z", why);
      InRange(p.Dir8, -1, 7, "player direction", why);
      InRange(p.SupportIndex, 0, kInfielders - 1, "player support index", why);
    }
  }
  const TQXBallRec& b = s.BallRec;
  InRange(b.State, 0, 4, "ball state", why);
  PairInRange(b.HolderSide, b.HolderMember, "ball holder", why);
  PairInRange(b.ThrowerSide, b.ThrowerMember, "ball thrower", why);
  PairInRange(b.AimSide, b.AimMember, "ball target", why);
  PairInRange(b.ReceiverSide, b.ReceiverMember, "ball receiver", why);
  PairInRange(b.DefenderSide, b.DefenderMember, "ball pass defender", why);
  PairInRange(b.FoundSide, b.FoundMember, "ball hit player", why);
  InRange(b.TargetSide, -1, 1, "ball target side", why);
  InRange(b.PossessionSide, -1, 1, "ball possession side", why);
  InRange(b.PowerRow, 0, kRankRows - 1, "ball power row", why);
  InRange(b.CurveRow, 0, kRankRows - 1, "ball curve row", why);
  InRange(b.Special, -1, kShotRecCount - 1, "ball special number", why);
  if (b.Cell != 255) {
    InRange(b.Cell, 0, 13, "ball picture", why);
  }
  InRange(b.OutfieldTarget, -1, 3, "ball outfield target", why);
  InRange(b.LoopSound, -1, 127, "ball sound", why);
  for (int side = 0; side < 2; ++side) {
    InRange(b.ReachOwner[side], -1, 1, "ball landing owner", why);
    InRange(b.ReachZone[side], 0, 6, "ball landing zone", why);
  }
  InRange(b.LandOwner, -1, 1, "ball landing owner", why);
  InRange(b.LandZone, 0, 6, "ball landing zone", why);
  for (int i = 0; i < kEffectCount; ++i) {
    const TQXObjRec& o = s.ObjRecs[i];
    InRange(o.State, 0, 1, "effect state", why);
    if (o.State != 0) {
      InRange(o.Side, 0, 1, "effect side", why);
      InRange(o.Member, 0, kLastMember, "effect member", why);
    }
  }
  for (int side = 0; side < 2; ++side) {
    const TQXTeamRec& t = s.TeamRecs[side];
    InRange(t.Controlled, -1, kLastMember, "team controlled member", why);
    InRange(t.Receiver, -1, kLastMember, "team receiver", why);
    InRange(t.Receiver2, -1, kLastMember, "team second receiver", why);
    InRange(t.BallZone, 0, 3, "team ball zone", why);
    InRange(t.FormKind, fkHolderOffence, fkLastDefence, "team formation kind", why);
    InRange(t.Result, moNone, moDraw, "team result", why);
    for (int i = 0; i < kInfielders; ++i) {
      InRange(t.Supporters[i], -1, kLastInfielder, "team supporter", why);
      InRange(t.MemberRow[i], 0, 2, "team member row", why);
      InRange(t.Candidates[i], -1, kLastInfielder, "team candidate", why);
      InRange(t.MemberCol[i], 0, 4, "team member column", why);
    }
    for (int r = 0; r < 3; ++r) {
      InRange(t.RowCount[r], 0, 4, "team row count", why);
      for (int i = 0; i < 4; ++i) {
        InRange(t.Grid[r][i], -1, kLastInfielder, "team formation place", why);
      }
    }
  }
  // Plausible magnitudes: the players' counters, every position record, the team and effect
  // records' numbers.
  for (int side = 0; side < 2; ++side) {
    for (int m = 0; m < kSideMembers; ++m) {
      RunsPlausible(&s.PlayerRecs[side][m], kPlayerWordRuns, "player counter", why);
      RunsPlausible(&s.PlayerPos[side][m], {&kPositionWords, 1}, "player position", why);
    }
  }
  RunsPlausible(&s.BallPos, {&kPositionWords, 1}, "ball position", why);
  for (int i = 0; i < kEffectCount; ++i) {
    RunsPlausible(&s.EffectPos[i], {&kPositionWords, 1}, "effect position", why);
    InRange(s.ObjRecs[i].Age, 0, kPlausibleMagnitude, "effect age", why);
  }
  for (const TQXTeamRec& t : s.TeamRecs) {
    RunsPlausible(&t, kTeamWordRuns, "team timer or place", why);
  }
  if (!why.empty()) {
    return {TSnapshotError::kOutOfRange, why};
  }
  return CheckSnapshotRanges(s);
}

TSnapshotCheck TAllObTx::SnapshotRestore(bool skip_rosters, int32_t& frame) {
  TSnapshotCheck check = CheckSnapshot(Snapshot, skip_rosters);
  if (!check.ok()) {
    return check;
  }
  // Settings and rosters go back first, so that the players bind to the snapshot's teams,
  // orders and characters rather than to whatever was in force before.
  std::memcpy(&SettingsOf(Env), Snapshot.Settings, kSettingsBytes);
  if (!skip_rosters) {
    std::memcpy(CharTable, Snapshot.CharTable, kRosterBytes);
    std::memcpy(AbilityTable, Snapshot.AbilityTable, kAbilityBytes);
  }
  if (AllObj != nullptr) {
    AllObj->InitMatch();
  }
  RandSeed = Snapshot.RandSeed;
  frame = Snapshot.Frame;
  std::memcpy(PlayerRecs, Snapshot.PlayerRecs, sizeof(PlayerRecs));
  std::memcpy(ObjRecs, Snapshot.ObjRecs, sizeof(ObjRecs));
  std::memcpy(&BallRec, &Snapshot.BallRec, sizeof(BallRec));
  RelinkCoords();
  if (AllObj != nullptr) {
    AllObj->Team(0).RestoreState();
    AllObj->Team(1).RestoreState();
    ForEachPositioned(*AllObj, &TGenVEKObj::RestoreCoords);
    // Init made every player active again; one whose record says it has left the match must
    // stay out, or it would be stepped (and move) once more here but not on the saving peer.
    for (int s = 0; s < 2; ++s) {
      for (int m = 0; m < kSideMembers; ++m) {
        TQXPlayer& p = AllObj->Player(s, m);
        if (p.HasLeftMatch()) {
          p.Active = 0;
        }
      }
    }
  }
  if (Env.BtlMsg != nullptr) {
    Env.BtlMsg->Reload();
  }
  return {};
}

const std::vector<uint8_t>& TAllObTx::SnapshotSavePacked(int32_t frame) {
  SnapshotSave(true, frame);
  const std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(&Snapshot), sizeof(Snapshot));
  WriteDump("save0.vek", raw);
  PackedSnapshot = BpeCompress(raw);
  WriteDump("save1.vek", PackedSnapshot);
  return PackedSnapshot;
}

TSnapshotCheck TAllObTx::SnapshotLoadPacked(std::span<const uint8_t> stream, int32_t& frame) {
  WriteDump("load2.vek", stream);
  // Exactly one snapshot: a short stream is as suspect as a long one.
  const BpeResult r = BpeExpand(stream, 0, sizeof(TQXSnapshot));
  if (!r.ok()) {
    return {TSnapshotError::kBadStream, std::string("snapshot stream: ") + BpeErrorText(r.error)};
  }
  if (r.bytes.size() != sizeof(TQXSnapshot)) {
    return {TSnapshotError::kWrongSize,
            "snapshot stream: " + std::to_string(r.bytes.size()) + " bytes"};
  }
  WriteDump("load3.vek", r.bytes);
  TQXSnapshot incoming;
  std::memcpy(static_cast<void*>(&incoming), r.bytes.data(), sizeof(incoming));
  TSnapshotCheck check = CheckSnapshot(incoming, true);
  if (!check.ok()) {
    return check;
  }
  std::memcpy(static_cast<void*>(&Snapshot), &incoming, sizeof(incoming));
  return SnapshotRestore(true, frame);
}

void TAllObTx::WriteDump(const char* name, std::span<const uint8_t> bytes) {
  if (!WriteDumps) {
    return;
  }
  // Diagnostic copies only: a folder that cannot be written loses the dump (and says so), never
  // the match.
  const std::filesystem::path file = (DumpDir.empty() ? platform::ProgramFolder() : DumpDir) / name;
  if (!platform::WriteFileAtomic(file, bytes).ok()) {
    LastDumpFailure = file.string();
    if (DumpFailed) {
      DumpFailed(LastDumpFailure);
    }
  }
}

}  // namespace qx
