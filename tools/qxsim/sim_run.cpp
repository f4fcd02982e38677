#include "qxsim/sim_run.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/scenes/match/sim_frame_writer.h"
#include "data/random.h"
#include "match/match_hash.h"
#include "platform/paths.h"

namespace qx {

namespace {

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

// One qxsim run: the match, its arguments and the restore's save point.
struct TSimRun {
  const TSimArgs& Args;
  std::ostream& Out;
  std::ostream& Err;
  const TFrameWriter& WritePng;
  THeadlessMatch& Match;
  std::vector<uint8_t> Packed;  // the packed snapshot at the save point
  std::vector<uint64_t> Trail;  // per-frame fingerprints after the save point
  bool Saved = false;

  bool LimitReached() const { return Args.Frames >= 0 && Match.Frame() >= Args.Frames; }
};

// Plays to the end (or the frame limit), printing hash lines, writing pictures and
// keeping the save point's snapshot and trail. False when a picture cannot be written.
bool PlayToEnd(TSimRun& r) {
  THeadlessMatch& m = r.Match;
  if (r.Args.RestoreAt == 0) {
    r.Packed = m.SavePacked();
    r.Saved = true;
  }
  while (!m.Over() && !r.LimitReached()) {
    m.Step();
    const int32_t f = m.Frame();
    if (r.Args.HashEvery > 0 && f % r.Args.HashEvery == 0) {
      r.Out << "frame " << f << " hash " << Hex16(m.Hash()) << "\n";
    }
    if (r.Args.PngEvery > 0 && f % r.Args.PngEvery == 0) {
      char name[32];
      std::snprintf(name, sizeof(name), "frame-%06d.png", f);
      if (!r.WritePng(m, r.Args.PngOut / name)) {
        r.Err << "qxsim: cannot write " << (r.Args.PngOut / name).string() << "\n";
        return false;
      }
    }
    if (r.Saved) {
      r.Trail.push_back(PlayStateHash(*m.Block));
    }
    if (!r.Saved && r.Args.RestoreAt >= 0 && f == r.Args.RestoreAt) {
      r.Packed = m.SavePacked();
      r.Saved = true;
    }
  }
  return true;
}

// The exit status of a restore point the match never reached: the command line asked for it.
constexpr int kPastTheEnd = 2;

// Restores the save point and plays on to the same end: 0 when every frame's fingerprint
// and the final snapshot agree with the first run, 1 (and the first differing frame) when not,
// 2 when the match ended before the save point.
int CheckRestore(TSimRun& r, int32_t end_frame, const TQXSnapshot& end) {
  THeadlessMatch& m = r.Match;
  if (!r.Saved) {
    r.Err << "qxsim: --restore-at " << r.Args.RestoreAt << " is past the end of the match (frame "
          << end_frame << ")\n";
    return kPastTheEnd;
  }
  if (!m.RestorePacked(r.Packed)) {
    r.Out << "restore mismatch at frame " << r.Args.RestoreAt << "\n";
    return 1;
  }
  size_t k = 0;
  int32_t mismatch = -1;
  while (!m.Over() && !r.LimitReached()) {
    m.Step();
    if (mismatch < 0 && (k >= r.Trail.size() || r.Trail[k] != PlayStateHash(*m.Block))) {
      mismatch = m.Frame();
    }
    ++k;
  }
  const bool same =
      m.Frame() == end_frame && std::memcmp(&end, &m.TakeSnapshot(), sizeof(TQXSnapshot)) == 0;
  if (same && mismatch < 0) {
    r.Out << "restore ok\n";
    return 0;
  }
  r.Out << "restore mismatch at frame " << (mismatch >= 0 ? mismatch : m.Frame()) << "\n";
  return 1;
}

}  // namespace

std::string WinnerText(const THeadlessMatch& m) {
  const int32_t w = m.Winner();
  if (!m.Over()) {
    return "none";
  }
  return w == 0 ? "0" : (w == 1 ? "1" : (w == kWinnerDraw ? "draw" : "none"));
}

std::string ResultLine(THeadlessMatch& m) {
  return "result winner=" + WinnerText(m) + " frames=" + std::to_string(m.Frame()) +
         " hash=" + Hex16(m.Hash());
}

int RunSim(const TSimArgs& args, std::ostream& out, std::ostream& err,
           const TFrameWriter& write_png) {
  if (args.PngEvery > 0 && !write_png) {
    err << "qxsim: this build cannot write frames\n";
    return 1;
  }
  auto m = std::make_unique<THeadlessMatch>();
  if (const THeadlessLoad loaded = m->Load(args.DataDir); !loaded.ok()) {
    err << "qxsim: " << loaded.reason << "\n";
    return 1;
  }
  if (args.PngEvery > 0) {
    // The pictures' textures are read below the program's folder: the tool points it at the
    // data folder the match was loaded from.
    platform::SetProgramFolder(args.DataDir);
    std::error_code ec;
    std::filesystem::create_directories(args.PngOut, ec);
  }
  // The restore's diagnostic dumps only where asked for, never into the data folder.
  m->Block->WriteDumps = !args.DumpDir.empty();
  m->Block->DumpDir = args.DumpDir;
  m->Block->DumpFailed = [&err](const std::string& file) {
    err << "qxsim: snapshot dump not written: " << file << "\n";
  };
  m->Start({args.Seed, args.TeamA, args.TeamB, args.Level, -1});
  TSimRun run{args, out, err, write_png, *m};
  if (!PlayToEnd(run)) {
    return 1;
  }
  const int32_t end_frame = m->Frame();
  out << ResultLine(*m) << "\n";
  if (args.RestoreAt < 0) {
    return 0;
  }
  const auto end = std::make_unique<TQXSnapshot>(m->TakeSnapshot());
  return CheckRestore(run, end_frame, *end);
}

TFrameWriter MakeSimFrameWriter() {
  auto writer = std::make_shared<std::unique_ptr<TSimFrameWriter>>();
  return [writer](THeadlessMatch& m, const std::filesystem::path& file) {
    if (!*writer) {
      *writer = std::make_unique<TSimFrameWriter>(m);
    }
    std::string why;
    return (*writer)->Write(file, why);
  };
}

}  // namespace qx
