/*
 * Drives scripted matches through TMatchFixture to check snapshot save and restore: a match is
 * started with StartHeld, stepped with RunScript, saved with SnapshotSave or SnapshotSavePacked,
 * run on, then restored, and its StateBytes are compared with the bytes taken at the save.
 * Replaying the same pad words after a restore must reproduce the later state exactly, so the
 * scripts depend only on the frame index. Refusal tests damage a good snapshot field by field and
 * expect kOutOfRange, an untouched frame argument and unchanged match state, compared against a
 * twin fixture fed the same frames. Both fixtures share the global RandSeed, so the tests that
 * compare two matches reset it before stepping the second one. The remaining tests cover packed
 * roster exchange between peers and the dump files written beside a save or load.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/bpe.h"
#include "data/random.h"
#include "match/ball.h"
#include "match/support/match_fixture.h"
#include "platform/paths.h"

namespace qx::test {
namespace {

// "" when the snapshot was taken, else the refusal's reason: compared with "" it shows why.
std::string Refusal(const TSnapshotCheck& check) {
  // The "refused: " prefix keeps a failure with an empty reason distinct from success, so the
  // comparison with "" still fails.
  return check.ok() ? "" : "refused: " + check.reason;
}

// The pad script both runs replay: walks, a dash by double tap, jumps and throws.
TKeyWord Script0(int f) {
  // Repeats every 50 frames: 0–19 right, 20–21 up and right, 30 both buttons, 41–49 down, and no
  // key otherwise; for example frame 72 gives 72 % 50 = 22 and so returns 0.
  if (f % 50 < 20)
    return kKeyRight;
  if (f % 50 < 22)
    return kKeyUp | kKeyRight;
  if (f % 50 == 30)
    return ButtonBit(0) | ButtonBit(1);
  if (f % 50 > 40)
    return kKeyDown;
  return 0;
}
// Repeats every 40 frames: 0–9 left, 15 button 0, 16 both buttons, 31–39 up, and no key otherwise.
TKeyWord Script1(int f) {
  if (f % 40 < 10)
    return kKeyLeft;
  if (f % 40 == 15)
    return ButtonBit(0);
  if (f % 40 == 16)
    return ButtonBit(0) | ButtonBit(1);
  if (f % 40 > 30)
    return kKeyUp;
  return 0;
}

// Feeds the absolute frame index to both scripts, so RunScript(fx, 40, 120) always sends the words
// of frames 40 to 159; a replay after a restore therefore gets exactly the input the first run
// got.
void RunScript(TMatchFixture& fx, int from, int count) {
  for (int f = from; f < from + count; ++f) {
    fx.Step(Script0(f), Script1(f));
  }
}

// A match under way: side 1's member 0 holds the ball, so formations rebuild and draw.
void StartHeld(TMatchFixture& fx) {
  // The ball record is written after StartMatch, so these holder values are what the first stepped
  // frame sees.
  fx.StartMatch();
  TQXBallRec& b = fx.Block->BallRec;
  b.State = static_cast<uint8_t>(TQXBallState::kHeld);
  b.HolderSide = 1;
  b.HolderMember = 0;
}

// Copies the block's raw snapshot area, all sizeof(TQXSnapshot) bytes, for byte-for-byte
// comparisons.
std::vector<uint8_t> SnapshotBytes(const TAllObTx& block) {
  const auto* p = reinterpret_cast<const uint8_t*>(&block.Snapshot);
  return {p, p + sizeof(TQXSnapshot)};
}

TEST(Snapshot, RestoreThenReplayGivesTheSameState) {
  TMatchFixture fx;
  StartHeld(fx);
  RunScript(fx, 0, 40);
  fx.Block->SnapshotSave(true, 40);
  const std::vector<uint8_t> at_save = fx.StateBytes();
  RunScript(fx, 40, 120);
  const std::vector<uint8_t> after = fx.StateBytes();
  // Without this check an unchanged match would make the restore comparisons below pass trivially.
  ASSERT_NE(after, at_save);  // the match moved on

  int32_t frame = 0;
  // The restore hands back the frame number given to SnapshotSave through its out argument.
  ASSERT_EQ(Refusal(fx.Block->SnapshotRestore(true, frame)), "");
  EXPECT_EQ(frame, 40);
  EXPECT_EQ(fx.StateBytes(), at_save);
  // The pads' histories are not match state; feed them the same last words again.
  RunScript(fx, 40, 120);
  EXPECT_EQ(fx.StateBytes(), after);
}

TEST(Snapshot, RestoreThenReplayWithTheBallInPlay) {
  // With a TQXBall built by the factory, the ball's own movement becomes part of the state that
  // must replay identically.
  const TAllObj::TBallFactory ball = [](TAllObTx& b, TMatchEnv& e) {
    return std::make_unique<TQXBall>(b, e);
  };
  TMatchFixture fx(0, ball);
  StartHeld(fx);
  RunScript(fx, 0, 45);
  fx.Block->SnapshotSave(true, 45);
  const std::vector<uint8_t> at_save = fx.StateBytes();
  RunScript(fx, 45, 200);
  const std::vector<uint8_t> after = fx.StateBytes();
  ASSERT_NE(after, at_save);
  int32_t frame = 0;
  ASSERT_EQ(Refusal(fx.Block->SnapshotRestore(true, frame)), "");
  EXPECT_EQ(fx.StateBytes(), at_save);
  RunScript(fx, 45, 200);
  EXPECT_EQ(fx.StateBytes(), after);
}

TEST(Snapshot, APlayerWhoLeftTheMatchStaysGoneAfterARestore) {
  TMatchFixture fx;
  StartHeld(fx);
  TQXPlayer& gone = fx.Player(0, 3);
  // No revives left, so being put out is final for this member.
  gone.Rec->Revives = 0;
  gone.SetMType(mtOut, true);
  RunScript(fx, 0, 340);  // out for good: after 330 frames the player leaves
  ASSERT_EQ(gone.Active, 0);
  fx.Block->SnapshotSave(true, 340);
  RunScript(fx, 340, 60);
  const std::vector<uint8_t> after = fx.StateBytes();

  int32_t frame = 0;
  ASSERT_EQ(Refusal(fx.Block->SnapshotRestore(true, frame)), "");
  EXPECT_EQ(gone.Active, 0);
  // Member 2 of the same side stays active, so the restore marks only the member who left as gone.
  EXPECT_EQ(fx.Player(0, 2).Active, 1);
  RunScript(fx, 340, 60);
  EXPECT_EQ(fx.StateBytes(), after);
}

TEST(Snapshot, EveryStateOfAPlayedMatchIsAccepted) {
  // A snapshot of a real match is never refused: save and restore all along a played match.
  TMatchFixture fx(0, [](TAllObTx& b, TMatchEnv& e) { return std::make_unique<TQXBall>(b, e); });
  StartHeld(fx);
  // Saves and restores every 3 frames over 600 frames; a restore of the state just saved must
  // leave every state byte as it was.
  for (int f = 0; f < 600; f += 3) {
    RunScript(fx, f, 3);
    const std::vector<uint8_t> before = fx.StateBytes();
    fx.Block->SnapshotSave(true, f);
    int32_t frame = 0;
    ASSERT_EQ(Refusal(fx.Block->SnapshotRestore(true, frame)), "") << "frame " << f;
    ASSERT_EQ(fx.StateBytes(), before) << "frame " << f;
  }
}

TEST(Snapshot, SaveAndRestoreAtOnceChangesNothing) {
  TMatchFixture fx;
  StartHeld(fx);
  RunScript(fx, 0, 25);
  const std::vector<uint8_t> before = fx.StateBytes();
  // With false the roster region is saved too, unlike the true saves elsewhere in this file.
  fx.Block->SnapshotSave(false, 25);
  int32_t frame = 0;
  ASSERT_TRUE(fx.Block->SnapshotRestore(false, frame).ok());
  EXPECT_EQ(fx.StateBytes(), before);
  // Every record links back to the block's own position records.
  for (int s = 0; s < 2; ++s) {
    for (int m = 0; m < 7; ++m) {
      EXPECT_EQ(fx.Block->PlayerRecs[s][m].PosLink, kPlayerPosIndex(s, m));
      EXPECT_EQ(fx.Player(s, m).Pos, &fx.Block->PosAt(kPlayerPosIndex(s, m)));
    }
  }
  EXPECT_EQ(fx.Block->BallRec.PosLink, kBallPosIndex);
  EXPECT_EQ(fx.Block->ObjRecs[31].PosLink, kEffectPosBase + 31);
}

TEST(Snapshot, PackedSnapshotBringsAGuestToTheHostsState) {
  TMatchFixture host;
  StartHeld(host);
  RunScript(host, 0, 60);
  const std::vector<uint8_t> packed = host.Block->SnapshotSavePacked(60);
  // Expanded with one snapshot's size as both size arguments, as ExpectPinned in the pack test
  // does, so the stream must hold exactly one snapshot.
  const BpeResult expanded = BpeExpand(packed, sizeof(TQXSnapshot), sizeof(TQXSnapshot));
  ASSERT_TRUE(expanded.ok());
  EXPECT_EQ(expanded.bytes, SnapshotBytes(*host.Block));
  EXPECT_LT(packed.size(), sizeof(TQXSnapshot));

  TMatchFixture guest;
  StartHeld(guest);
  // The guest is 53 frames behind the host, so the load must overwrite its state rather than rely
  // on both having progressed alike.
  RunScript(guest, 0, 7);  // a guest that has drifted
  int32_t frame = 0;
  ASSERT_EQ(Refusal(guest.Block->SnapshotLoadPacked(packed, frame)), "");
  EXPECT_EQ(frame, 60);
  EXPECT_EQ(guest.StateBytes(), host.StateBytes());
}

TEST(Snapshot, RosterRegionIsZeroWhenSkippedAndRestoredOtherwise) {
  TMatchFixture fx;
  StartHeld(fx);
  fx.Block->SnapshotSave(true, 1);
  const std::vector<uint8_t> bytes = SnapshotBytes(*fx.Block);
  // A save with true leaves every byte from CharTable up to PlayerRecs at zero.
  for (size_t i = offsetof(TQXSnapshot, CharTable); i < offsetof(TQXSnapshot, PlayerRecs); ++i) {
    ASSERT_EQ(bytes[i], 0) << i;
  }
  int32_t frame = 0;
  ASSERT_TRUE(fx.Block->SnapshotRestore(true, frame).ok());
  EXPECT_EQ(fx.Block->CharTable[0][0].Face, 0);  // loaded rosters untouched
  // The fixture's rosters number faces as team * 7 + member, so entry [3][4] holds 25.
  EXPECT_EQ(fx.Block->CharTable[3][4].Face, 3 * 7 + 4);

  fx.Block->SnapshotSave(false, 2);
  // Spoiled after the save so that the restore with false must bring back the saved value 1.
  fx.Block->CharTable[0][1].Face = 200;
  ASSERT_TRUE(fx.Block->SnapshotRestore(false, frame).ok());
  EXPECT_EQ(fx.Block->CharTable[0][1].Face, 1);
  EXPECT_EQ(fx.Player(0, 1).Face, 1);  // the players bind to the restored rosters
}

TEST(Snapshot, PlayersBindToTheSnapshotsSettings) {
  TMatchFixture fx;
  StartHeld(fx);
  fx.Block->SnapshotSave(true, 3);
  // The running match's settings drift: another team and order on side 0.
  fx.Scene.Settings.Team[0] = 5;
  fx.Scene.Settings.MemberOfSlot[0][0] = 6;
  // InitMatch rebinds the players to the drifted settings: team 5, member 6 gives face 5 * 7 + 6 =
  // 41.
  fx.Objs->InitMatch();
  ASSERT_EQ(fx.Player(0, 0).Face, 5 * 7 + 6);
  int32_t frame = 0;
  ASSERT_TRUE(fx.Block->SnapshotRestore(true, frame).ok());
  EXPECT_EQ(fx.Scene.Settings.Team[0], 0);
  EXPECT_EQ(fx.Player(0, 0).Face, 0);
  // The player's Ability pointer is rebound to the block's table entry for the snapshot's team and
  // member.
  EXPECT_EQ(fx.Player(0, 0).Ability, &fx.Block->AbilityTable[0][0]);
}

// A named way to damage one snapshot field; Name labels the failure through SCOPED_TRACE.
struct TCorruption {
  const char* Name;
  std::function<void(TQXSnapshot&)> Apply;
};

// Offsets here are byte offsets into the raw Settings bytes.
void SetSettingsByte(TQXSnapshot& s, size_t offset, uint8_t v) {
  s.Settings[offset] = v;
}
// memcpy writes the 4 bytes at any byte offset, whatever the alignment.
void SetSettingsWord(TQXSnapshot& s, size_t offset, int32_t v) {
  std::memcpy(&s.Settings[offset], &v, 4);
}

// Built once on first call; each entry puts one index out of range, or one counter, position or
// speed at a value a match never reaches.
const std::vector<TCorruption>& Corruptions() {
  static const std::vector<TCorruption> list = {
      {"Team", [](TQXSnapshot& s) { SetSettingsByte(s, 12, 24); }},
      {"Formation", [](TQXSnapshot& s) { SetSettingsByte(s, 15, 4); }},
      {"Mode", [](TQXSnapshot& s) { SetSettingsByte(s, 0, 4); }},
      {"Court", [](TQXSnapshot& s) { SetSettingsWord(s, 136, 5); }},
      {"NegativeCourt", [](TQXSnapshot& s) { SetSettingsWord(s, 136, -1); }},
      {"Control", [](TQXSnapshot& s) { SetSettingsByte(s, 3, 3); }},
      {"Order", [](TQXSnapshot& s) { SetSettingsWord(s, 76 + 4 * 9, 7); }},
      {"UnsetOrder", [](TQXSnapshot& s) { SetSettingsWord(s, 76, -1); }},
      {"Slot", [](TQXSnapshot& s) { SetSettingsWord(s, 20 + 4 * 13, 7); }},
      {"MType", [](TQXSnapshot& s) { s.PlayerRecs[0][3].MType = 40; }},
      {"Anim", [](TQXSnapshot& s) { s.PlayerRecs[1][0].Anim = 128; }},
      {"NegativeAnim", [](TQXSnapshot& s) { s.PlayerRecs[1][0].Anim = -1; }},
      {"Frame", [](TQXSnapshot& s) { s.PlayerRecs[0][6].Frame = 8; }},
      {"LoopFrame", [](TQXSnapshot& s) { s.PlayerRecs[0][6].LoopFrame = 9; }},
      {"BallState", [](TQXSnapshot& s) { s.BallRec.State = 5; }},
      {"Holder", [](TQXSnapshot& s) { s.BallRec.HolderMember = 7; }},
      {"HolderSide", [](TQXSnapshot& s) { s.BallRec.HolderSide = 2; }},
      {"Thrower",
       [](TQXSnapshot& s) {
         s.BallRec.ThrowerMember = -5;
         s.BallRec.ThrowerSide = 0;
       }},
      {"Target",
       [](TQXSnapshot& s) {
         s.BallRec.AimSide = 1;
         s.BallRec.AimMember = 9;
       }},
      {"Receiver",
       [](TQXSnapshot& s) {
         s.BallRec.ReceiverSide = 3;
         s.BallRec.ReceiverMember = 0;
       }},
      {"PowerRow", [](TQXSnapshot& s) { s.BallRec.PowerRow = 9; }},
      {"CurveRow", [](TQXSnapshot& s) { s.BallRec.CurveRow = -1; }},
      {"Special", [](TQXSnapshot& s) { s.BallRec.Special = 21; }},
      {"Picture", [](TQXSnapshot& s) { s.BallRec.Cell = 14; }},
      {"OutfieldTarget", [](TQXSnapshot& s) { s.BallRec.OutfieldTarget = 4; }},
      {"EffectMember",
       [](TQXSnapshot& s) {
         s.ObjRecs[4].State = 1;
         s.ObjRecs[4].Member = 7;
       }},
      {"Controlled", [](TQXSnapshot& s) { s.TeamRecs[0].Controlled = 7; }},
      {"Receiver2", [](TQXSnapshot& s) { s.TeamRecs[1].Receiver2 = -2; }},
      {"Grid", [](TQXSnapshot& s) { s.TeamRecs[1].Grid[2][3] = 4; }},
      {"Candidates", [](TQXSnapshot& s) { s.TeamRecs[0].Candidates[1] = 6; }},
      {"RowCount", [](TQXSnapshot& s) { s.TeamRecs[0].RowCount[0] = 5; }},
      {"MemberRow", [](TQXSnapshot& s) { s.TeamRecs[1].MemberRow[2] = 3; }},
      {"MemberCol", [](TQXSnapshot& s) { s.TeamRecs[1].MemberCol[0] = -1; }},
      {"Supporters", [](TQXSnapshot& s) { s.TeamRecs[1].Supporters[3] = 4; }},
      {"BallZone", [](TQXSnapshot& s) { s.TeamRecs[0].BallZone = 4; }},
      // Counters, positions and speeds no match reaches would overflow as the match steps on.
      {"IdleTime", [](TQXSnapshot& s) { s.PlayerRecs[0][2].IdleTime = INT32_MAX; }},
      {"Revives", [](TQXSnapshot& s) { s.PlayerRecs[1][6].Revives = INT32_MIN; }},
      {"PlayerSpeed", [](TQXSnapshot& s) { s.PlayerPos[1][3].DY = 2000000000; }},
      {"PlayerTie", [](TQXSnapshot& s) { s.PlayerPos[0][0].Tie = -20000000; }},
      {"BallPosition", [](TQXSnapshot& s) { s.BallPos.X = 1 << 30; }},
      {"EffectAge", [](TQXSnapshot& s) { s.ObjRecs[31].Age = -1; }},
      {"TeamTimer", [](TQXSnapshot& s) { s.TeamRecs[1].BackZ = 1 << 25; }},
      {"TeamJitter", [](TQXSnapshot& s) { s.TeamRecs[0].JitterZ[3] = INT32_MAX; }},
  };
  return list;
}

TEST(SnapshotRefusal, EveryIndexOutOfRangeIsRefusedAndTheMatchRunsOnUnchanged) {
  TMatchFixture host;
  StartHeld(host);
  RunScript(host, 0, 30);
  host.Block->SnapshotSave(true, 30);
  const TQXSnapshot good = host.Block->Snapshot;

  for (const TCorruption& c : Corruptions()) {
    SCOPED_TRACE(c.Name);
    TQXSnapshot bad = good;
    c.Apply(bad);
    const auto* raw = reinterpret_cast<const uint8_t*>(&bad);
    const std::vector<uint8_t> packed = BpeCompress({raw, sizeof(bad)});

    // A guest and its twin run the same frames; only the guest receives the bad snapshot.
    TMatchFixture guest;
    TMatchFixture twin;
    StartHeld(guest);
    RunScript(guest, 0, 10);
    StartHeld(twin);  // starts the shared generator afresh, as the guest's start did
    RunScript(twin, 0, 10);
    const std::vector<uint8_t> area = SnapshotBytes(*guest.Block);
    // Sentinel value: a refused load must leave the caller's frame as it was.
    int32_t frame = -7;
    const TSnapshotCheck load = guest.Block->SnapshotLoadPacked(packed, frame);
    EXPECT_EQ(load.error, TSnapshotError::kOutOfRange);
    EXPECT_FALSE(load.reason.empty());
    EXPECT_EQ(frame, -7);
    // The guest's snapshot area is compared too, so a refused packed load leaves none of the
    // damaged bytes behind in it.
    EXPECT_EQ(SnapshotBytes(*guest.Block), area);
    const uint32_t seed = RandSeed;
    EXPECT_EQ(guest.StateBytes(), twin.StateBytes());
    // RandSeed is shared by both fixtures; step each from the same seed.
    RunScript(guest, 10, 20);
    // Without this reset the twin would start from the seed the guest's 20 frames had already
    // advanced, and the two states would diverge for that reason alone.
    RandSeed = seed;
    RunScript(twin, 10, 20);
    EXPECT_EQ(guest.StateBytes(), twin.StateBytes());

    // The same snapshot put straight into the area is refused by the plain restore too.
    std::memcpy(static_cast<void*>(&guest.Block->Snapshot), &bad, sizeof(bad));
    const std::vector<uint8_t> before = guest.StateBytes();
    EXPECT_EQ(guest.Block->SnapshotRestore(true, frame).error, TSnapshotError::kOutOfRange);
    EXPECT_EQ(guest.StateBytes(), before);
  }
}

TEST(SnapshotRefusal, MalformedStreamsAreRefused) {
  TMatchFixture fx;
  StartHeld(fx);
  const std::vector<uint8_t> packed = fx.Block->SnapshotSavePacked(5);
  const std::vector<uint8_t> before = fx.StateBytes();
  int32_t frame = 0;
  // Half of a real packed snapshot: the stream ends partway through.
  const std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
  // Zero-filled buffers one byte longer and one byte shorter than a snapshot, packed by the same
  // encoder; the longer one is refused as a bad stream and the shorter one as the wrong size.
  const std::vector<uint8_t> longer = BpeCompress(std::vector<uint8_t>(sizeof(TQXSnapshot) + 1));
  const std::vector<uint8_t> shorter = BpeCompress(std::vector<uint8_t>(sizeof(TQXSnapshot) - 1));
  const struct {
    const char* name;
    std::span<const uint8_t> stream;
    TSnapshotError error;
  } cases[] = {
      {"cut in half", cut, TSnapshotError::kBadStream},
      {"more than one snapshot", longer, TSnapshotError::kBadStream},
      {"one byte short of a snapshot", shorter, TSnapshotError::kWrongSize},
      {"empty", {}, TSnapshotError::kWrongSize},
  };
  for (const auto& c : cases) {
    const TSnapshotCheck load = fx.Block->SnapshotLoadPacked(c.stream, frame);
    EXPECT_EQ(load.error, c.error) << c.name << ": " << load.reason;
    EXPECT_FALSE(load.reason.empty()) << c.name;
  }
  // Four refusals in a row leave the match state exactly as it was before the first.
  EXPECT_EQ(fx.StateBytes(), before);
}

TEST(Rosters, PackedRostersArriveWhole) {
  TMatchFixture a;
  TMatchFixture b;
  a.Block->PackRosters();
  // Unpacking writes the Rcv tables, which must then match the sender's own CharTable and
  // AbilityTable byte for byte.
  ASSERT_TRUE(b.Block->UnpackRosters(a.Block->PackedRosters).ok());
  EXPECT_EQ(std::memcmp(b.Block->RcvCharTable, a.Block->CharTable, kRosterBytes), 0);
  EXPECT_EQ(std::memcmp(b.Block->RcvAbilityTable, a.Block->AbilityTable, kAbilityBytes), 0);
  std::vector<uint8_t> short_stream(a.Block->PackedRosters.begin(),
                                    a.Block->PackedRosters.begin() + 10);
  // A marker value that must survive the failed unpack of a 10-byte stream cut from the packed
  // rosters.
  b.Block->RcvCharTable[0][0].Face = 99;
  EXPECT_FALSE(b.Block->UnpackRosters(short_stream).ok());
  EXPECT_EQ(b.Block->RcvCharTable[0][0].Face, 99);
}

TEST(Rosters, EveryPeerPlaysFromTheHostsRosters) {
  TMatchFixture host;
  TMatchFixture guest;
  host.Block->CharTable[0][0].Face = 77;  // the host's user team differs from the guest's
  host.Block->PackRosters();
  guest.Block->PackRosters();
  // With this flag set, SelectRosters(false) makes the guest play from the received host rosters;
  // the host, without it, keeps its own, so both show face 77.
  guest.Block->GuestOfRoom = true;
  ASSERT_TRUE(guest.Block->UnpackRosters(host.Block->PackedRosters).ok());
  guest.Block->SelectRosters(false);
  ASSERT_TRUE(host.Block->UnpackRosters(guest.Block->PackedRosters).ok());
  host.Block->SelectRosters(false);  // the host keeps its own
  host.StartMatch();
  guest.StartMatch();
  EXPECT_EQ(host.Player(0, 0).Face, 77);
  EXPECT_EQ(guest.Player(0, 0).Face, 77);
  // Offline (and after a load) the own tables are used.
  guest.Block->SelectRosters(true);
  guest.StartMatch();
  EXPECT_EQ(guest.Player(0, 0).Face, 0);
}

TEST(SnapshotDumps, WrittenWhenAskedAndNeverFatal) {
  TMatchFixture fx;
  StartHeld(fx);
  // The process id in the folder name keeps test processes running at the same time from sharing
  // one folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qx_dumps_" + std::to_string(::getpid()));
  // Clears whatever an earlier run left, so the size checks below see only this run's files.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  fx.Block->DumpDir = dir;
  fx.Block->WriteDumps = true;
  const std::vector<uint8_t> packed = fx.Block->SnapshotSavePacked(9);
  int32_t frame = 0;
  ASSERT_TRUE(fx.Block->SnapshotLoadPacked(packed, frame).ok());
  // One save and one load write four files: the raw and packed bytes of the save, then the packed
  // and expanded bytes of the load.
  EXPECT_EQ(std::filesystem::file_size(dir / "save0.vek"), sizeof(TQXSnapshot));
  EXPECT_EQ(std::filesystem::file_size(dir / "save1.vek"), packed.size());
  EXPECT_EQ(std::filesystem::file_size(dir / "load2.vek"), packed.size());
  EXPECT_EQ(std::filesystem::file_size(dir / "load3.vek"), sizeof(TQXSnapshot));
  EXPECT_TRUE(fx.Block->LastDumpFailure.empty());
  // A folder that cannot be written loses the dumps (and says which), not the resynchronisation.
  std::vector<std::string> told;
  fx.Block->DumpFailed = [&told](const std::string& file) { told.push_back(file); };
  fx.Block->DumpDir = dir / "missing" / "deeper";
  EXPECT_FALSE(fx.Block->SnapshotSavePacked(10).empty());
  // SnapshotSavePacked leaves its output in PackedSnapshot, so this loads the frame 10 save made
  // just above.
  EXPECT_TRUE(fx.Block->SnapshotLoadPacked(fx.Block->PackedSnapshot, frame).ok());
  EXPECT_EQ(frame, 10);
  // The last dump attempted, load3.vek, is the one LastDumpFailure names.
  EXPECT_NE(fx.Block->LastDumpFailure.find("load3.vek"), std::string::npos);
  ASSERT_EQ(told.size(), 4u) << "each lost dump is told to the owner's log";
  EXPECT_NE(told[0].find("save0.vek"), std::string::npos);
  // Without a folder of their own the dumps go beside the program.
  const std::filesystem::path program = platform::ProgramFolder();
  platform::SetProgramFolder(dir);
  fx.Block->DumpDir.clear();
  fx.Block->SnapshotSavePacked(11);
  // The program folder is set back before any check, so a failed check cannot leave the changed
  // folder to later tests.
  platform::SetProgramFolder(program);
  EXPECT_EQ(std::filesystem::file_size(dir / "save0.vek"), sizeof(TQXSnapshot));
  // Switched off, none is written.
  std::filesystem::remove(dir / "save0.vek");
  fx.Block->DumpDir = dir;
  fx.Block->WriteDumps = false;
  fx.Block->SnapshotSavePacked(12);
  // With WriteDumps false, even the first of the four files is never written.
  EXPECT_FALSE(std::filesystem::exists(dir / "save0.vek"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qx::test
