// Any bytes as a user team file (its digest word made right, as anyone can
// make it): the loader skips the file or takes its character into team 0, and
// a short match of that team then plays without a memory or arithmetic fault.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "match/game_data_load.h"
#include "platform/sha256.h"

namespace {

constexpr int kMatchFrames = 60;

// Digest word H0 of SHA-256 over bytes 4..end, stored in the first four bytes.
void MendDigest(std::vector<std::uint8_t>& file) {
  if (file.size() < 4) {
    return;
  }
  const auto d = platform::Sha256(std::span<const std::uint8_t>(file).subspan(4));
  const std::uint32_t h0 =
      (std::uint32_t{d[0]} << 24) | (std::uint32_t{d[1]} << 16) | (std::uint32_t{d[2]} << 8) | d[3];
  std::memcpy(file.data(), &h0, sizeof(h0));
}

struct TRosters {
  std::array<std::uint8_t, sizeof(qx::TAllObTx::CharTable)> Chars;
  std::array<std::uint8_t, sizeof(qx::TAllObTx::AbilityTable)> Abilities;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qx::THeadlessMatch& match = qx::fuzz::LoadedMatch();
  // The rosters as the data pack has them, put back before every file.
  static const TRosters packed = [&match] {
    TRosters r{};
    std::memcpy(r.Chars.data(), match.Block->CharTable, r.Chars.size());
    std::memcpy(r.Abilities.data(), match.Block->AbilityTable, r.Abilities.size());
    return r;
  }();
  std::memcpy(match.Block->CharTable, packed.Chars.data(), packed.Chars.size());
  std::memcpy(match.Block->AbilityTable, packed.Abilities.data(), packed.Abilities.size());

  const std::filesystem::path folder = qx::fuzz::ScratchFolder() / "teamdata";
  std::filesystem::create_directories(folder / "team00");
  std::vector<std::uint8_t> file(data, data + size);
  MendDigest(file);
  {
    std::ofstream out(folder / "team00" / "fuzz.qxch", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  qx::TGameDataLoader loader(match.Const, match.Grp, *match.Block, match.Scene, match.Glb);
  loader.TeamDataFolder = folder;
  qx::fuzz::Require(loader.QXQXCHDataLoad(), "the team files stopped the load");
  match.Block->SelectRosters(true);

  qx::TMatchSetup setup;
  setup.Seed = size;
  setup.TeamA = 0;
  setup.TeamB = 1;
  match.Start(setup);
  for (int f = 0; f < kMatchFrames; ++f) {
    match.Step();
  }
  return 0;
}
