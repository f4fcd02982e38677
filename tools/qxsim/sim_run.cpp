#include "qxsim/sim_run.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/sim_frame_writer.h"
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

}  // namespace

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
    // The pictures' textures are read below the program's folder: the tool points it at the
    // data folder the match was loaded from.
    platform::SetProgramFolder(Args.DataDir);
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
  const auto endSnapshot = std::make_unique<TQXSnapshot>(m->TakeSnapshot());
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
  const bool same = m->Frame() == endFrame &&
                    std::memcmp(endSnapshot.get(), &m->TakeSnapshot(), sizeof(TQXSnapshot)) == 0;
  if (same && mismatch < 0) {
    Out << "restore ok\n";
    return 0;
  }
  Out << "restore mismatch at frame " << (mismatch >= 0 ? mismatch : m->Frame()) << "\n";
  return 1;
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
