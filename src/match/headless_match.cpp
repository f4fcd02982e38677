#include "match/headless_match.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "data/random.h"
#include "match/ball.h"
#include "match/game_data_load.h"
#include "match/match_hash.h"
#include "platform/paths.h"

namespace qx {

namespace {

// A light fingerprint of the state that changes during play (everything but the rosters),
// taken straight from the block: cheap enough to keep one per frame.
uint64_t PlayStateHash(const TAllObTx& b) {
  uint64_t h = Fnv1a64({reinterpret_cast<const uint8_t*>(&RandSeed), sizeof(RandSeed)});
  auto fold = [&h](const void* p, size_t n) {
    const uint64_t part = Fnv1a64({static_cast<const uint8_t*>(p), n});
    h = (h ^ part) * 0x100000001b3ull;
  };
  fold(b.PlayerRecs, sizeof(b.PlayerRecs));
  fold(&b.BallRec, sizeof(b.BallRec));
  fold(b.ObjRecs, sizeof(b.ObjRecs));
  fold(b.Positions.data(), sizeof(TZahyou) * b.Positions.size());
  fold(b.TeamRecs, sizeof(b.TeamRecs));
  return h;
}

std::string Hex16(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof(text), "%016" PRIx64, v);
  return text;
}

bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) {
    return false;
  }
  out = v;
  return true;
}

}  // namespace

THeadlessMatch::THeadlessMatch() {
  Env.Const = &Const.Block;
  Env.GrpData = &Grp;
  Env.SceneData = &Scene;
  Env.Glb = &Glb;
  Block = std::make_unique<TAllObTx>(Env);
  Objs = std::make_unique<TAllObj>(*Block, Env, [](TAllObTx& b, TMatchEnv& e) {
    return std::unique_ptr<TBallObj>(std::make_unique<TQXBall>(b, e));
  });
  Run = std::make_unique<TMatchRun>(*Block, *Objs, Env);
}

bool THeadlessMatch::Load(const std::filesystem::path& DataDir, std::string& Why) {
  std::error_code ec;
  if (!std::filesystem::is_directory(DataDir / "data", ec)) {
    Why = "no data folder in " + DataDir.string();
    return false;
  }
  platform::SetProgramFolder(DataDir);
  // The roster shuffle draws from the generator: every load starts it alike.
  RandSeed = 0;
  TGameDataLoader loader(Const, Grp, *Block, Scene, Glb);
  loader.TeamDataFolder = DataDir / "teamdata";
  const bool ok = loader.LoadGameData();
  const std::string err = Glb.ErrMsg();
  if (!ok || !err.empty()) {
    Why = err.empty() ? "the game data could not be loaded" : err;
    return false;
  }
  if (!DivisorsPositive(Const.Block)) {
    Why = "File Ver Err : constants";
    return false;
  }
  return true;
}

void THeadlessMatch::UseTables(const TQXConstBlock& C, const TGrpData& G) {
  Const.Block = C;
  Grp.Cells = G.Cells;
  Grp.Motion = G.Motion;
}

void THeadlessMatch::TeamsFromSeed(uint32_t Seed, int32_t& A, int32_t& B) {
  // Derived from the number itself: nothing outside the match draws from the generator.
  A = static_cast<int32_t>(Seed % kRosterTeams);
  B = static_cast<int32_t>((A + 1 + (Seed / kRosterTeams) % (kRosterTeams - 1)) % kRosterTeams);
}

void THeadlessMatch::Start(const TMatchSetup& Setup) {
  Scene = TSceneData();
  TQXSceneSettings& s = Scene.Settings;
  s.Mode = 2;
  s.Control = mcBothCpu;
  int32_t a = Setup.TeamA;
  int32_t b = Setup.TeamB;
  if (a < 0 || b < 0) {
    int32_t sa = 0;
    int32_t sb = 0;
    TeamsFromSeed(Setup.Seed, sa, sb);
    a = a < 0 ? sa : a;
    b = b < 0 ? sb : b;
  }
  s.Team[0] = static_cast<uint8_t>(a % kRosterTeams);
  s.Team[1] = static_cast<uint8_t>(b % kRosterTeams);
  for (int side = 0; side < 2; ++side) {
    for (int m = 0; m < 7; ++m) {
      s.SlotOfMember[side][m] = m;
      s.MemberOfSlot[side][m] = m;
    }
  }
  if (Setup.Level >= 0) {
    Scene.Options[0].ComLevel = Setup.Level;
    Scene.Options[1].ComLevel = Setup.Level;
  }
  if (Setup.GameTime >= 0) {
    Scene.Options[0].GameTime = Setup.GameTime;
    Scene.Options[1].GameTime = Setup.GameTime;
  }
  Env.DemoMode = false;
  RandSeed = Setup.Seed;
  Run->Enter();
  frame_ = 0;
  over_ = false;
}

bool THeadlessMatch::Step() {
  if (over_) {
    return true;
  }
  over_ = Run->Step(hooks_);
  frame_ += 1;
  return over_;
}

uint64_t THeadlessMatch::Hash() {
  Block->SnapshotSave(false, frame_);
  return SnapshotHash(Block->Snapshot);
}

std::vector<uint8_t> THeadlessMatch::SavePacked() {
  return Block->SnapshotSavePacked(frame_);
}

bool THeadlessMatch::RestorePacked(const std::vector<uint8_t>& Packed) {
  int32_t frame = 0;
  if (!Block->SnapshotLoadPacked(Packed, frame)) {
    return false;
  }
  frame_ = frame;
  over_ = false;
  return true;
}

bool ParseSimArgs(const std::vector<std::string>& Args, TSimArgs& Out, std::string& Why) {
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= Args.size()) {
        Why = a + " needs a value";
        return false;
      }
      v = Args[++i];
      return true;
    };
    std::string v;
    int64_t n = 0;
    if (a == "--data") {
      if (!value(v))
        return false;
      Out.DataDir = v;
    } else if (a == "--seed") {
      if (!value(v) || !ParseInt(v, 0, 0xFFFFFFFFll, n)) {
        Why = Why.empty() ? "--seed takes a number 0..4294967295" : Why;
        return false;
      }
      Out.Seed = static_cast<uint32_t>(n);
      Out.HaveSeed = true;
    } else if (a == "--teams") {
      if (!value(v))
        return false;
      const size_t comma = v.find(',');
      int64_t x = 0;
      int64_t y = 0;
      if (comma == std::string::npos || !ParseInt(v.substr(0, comma), 0, 23, x) ||
          !ParseInt(v.substr(comma + 1), 0, 23, y)) {
        Why = "--teams takes A,B with team numbers 0..23";
        return false;
      }
      Out.TeamA = static_cast<int32_t>(x);
      Out.TeamB = static_cast<int32_t>(y);
    } else if (a == "--level") {
      if (!value(v) || !ParseInt(v, 0, 4, n)) {
        Why = Why.empty() ? "--level takes 0..4" : Why;
        return false;
      }
      Out.Level = static_cast<int32_t>(n);
    } else if (a == "--frames" || a == "--hash-every" || a == "--restore-at") {
      const int64_t lo = a == "--restore-at" ? 0 : 1;
      if (!value(v) || !ParseInt(v, lo, 0x7FFFFFFF, n)) {
        Why = Why.empty() ? a + " takes a positive number" : Why;
        return false;
      }
      (a == "--frames" ? Out.Frames : (a == "--hash-every" ? Out.HashEvery : Out.RestoreAt)) = n;
    } else if (a == "--dump-dir") {
      if (!value(v))
        return false;
      Out.DumpDir = v;
    } else if (a == "--png-every") {
      if (!value(v) || !ParseInt(v, 1, 0x7FFFFFFF, n) || i + 1 >= Args.size()) {
        Why = "--png-every takes K and an output folder";
        return false;
      }
      Out.PngEvery = n;
      Out.PngOut = Args[++i];
    } else {
      Why = "unknown argument " + a;
      return false;
    }
  }
  if (Out.DataDir.empty() || !Out.HaveSeed) {
    Why =
        "usage: qxsim --data DIR --seed N [--teams A,B] [--level L] [--frames N] "
        "[--hash-every K] [--restore-at F [--dump-dir DIR]] [--png-every K OUT]";
    return false;
  }
  return true;
}

int RunSim(const TSimArgs& Args, std::ostream& Out, std::ostream& Err,
           const TFrameWriter& WritePng) {
  if (Args.PngEvery > 0 && !WritePng) {
    Err << "qxsim: this build cannot write frames\n";
    return 1;
  }
  auto m = std::make_unique<THeadlessMatch>();
  std::string why;
  if (!m->Load(Args.DataDir, why)) {
    Err << "qxsim: " << why << "\n";
    return 1;
  }
  if (Args.PngEvery > 0) {
    std::error_code ec;
    std::filesystem::create_directories(Args.PngOut, ec);
  }
  // The restore's diagnostic dumps only where asked for, never into the data folder.
  m->Block->WriteDumps = !Args.DumpDir.empty();
  m->Block->DumpDir = Args.DumpDir;
  m->Start({Args.Seed, Args.TeamA, Args.TeamB, Args.Level, -1});
  const auto limitReached = [&](int32_t f) { return Args.Frames >= 0 && f >= Args.Frames; };
  std::vector<uint8_t> packed;
  std::vector<uint64_t> trail;  // per-frame fingerprints after the save point
  bool saved = false;
  if (Args.RestoreAt == 0) {
    packed = m->SavePacked();
    saved = true;
  }
  while (!m->Over() && !limitReached(m->Frame())) {
    m->Step();
    const int32_t f = m->Frame();
    if (Args.HashEvery > 0 && f % Args.HashEvery == 0) {
      Out << "frame " << f << " hash " << Hex16(m->Hash()) << "\n";
    }
    if (Args.PngEvery > 0 && f % Args.PngEvery == 0) {
      char name[32];
      std::snprintf(name, sizeof(name), "frame-%06d.png", f);
      if (!WritePng(*m, Args.PngOut / name)) {
        Err << "qxsim: cannot write " << (Args.PngOut / name).string() << "\n";
        return 1;
      }
    }
    if (saved) {
      trail.push_back(PlayStateHash(*m->Block));
    }
    if (!saved && Args.RestoreAt >= 0 && f == Args.RestoreAt) {
      packed = m->SavePacked();
      saved = true;
    }
  }
  const int32_t endFrame = m->Frame();
  const uint64_t endHash = m->Hash();
  const std::vector<uint8_t> endBytes(
      reinterpret_cast<const uint8_t*>(&m->Block->Snapshot),
      reinterpret_cast<const uint8_t*>(&m->Block->Snapshot) + sizeof(TQXSnapshot));
  const int32_t w = m->Winner();
  const std::string winner =
      !m->Over() ? "none" : (w == 0 ? "0" : (w == 1 ? "1" : (w == 2 ? "draw" : "none")));
  Out << "result winner=" << winner << " frames=" << endFrame << " hash=" << Hex16(endHash) << "\n";
  if (Args.RestoreAt < 0) {
    return 0;
  }
  if (!saved) {
    Out << "restore mismatch at frame " << Args.RestoreAt << "\n";
    return 1;
  }
  if (!m->RestorePacked(packed)) {
    Out << "restore mismatch at frame " << Args.RestoreAt << "\n";
    return 1;
  }
  size_t k = 0;
  int32_t mismatch = -1;
  while (!m->Over() && !limitReached(m->Frame())) {
    m->Step();
    if (mismatch < 0 && (k >= trail.size() || trail[k] != PlayStateHash(*m->Block))) {
      mismatch = m->Frame();
    }
    ++k;
  }
  m->Hash();
  const bool same = m->Frame() == endFrame &&
                    std::memcmp(endBytes.data(), &m->Block->Snapshot, sizeof(TQXSnapshot)) == 0;
  if (same && mismatch < 0) {
    Out << "restore ok\n";
    return 0;
  }
  Out << "restore mismatch at frame " << (mismatch >= 0 ? mismatch : m->Frame()) << "\n";
  return 1;
}

}  // namespace qx
