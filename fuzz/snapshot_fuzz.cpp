// Any bytes as the state a peer sends: the input is laid over the snapshot
// words a restore reads (everything but the rosters, which travel apart),
// packed and handed to the restore. An accepted state plays 60 frames without
// a memory or arithmetic fault; its own snapshot then must save and restore
// again, as the next resynchronisation would send it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/bpe.h"
#include "fuzz_support.h"
#include "match/snapshot.h"

namespace {

constexpr int kFramesAfterRestore = 60;
constexpr std::size_t kHeadBytes = offsetof(qx::TQXSnapshot, CharTable);
constexpr std::size_t kRecordsAt = offsetof(qx::TQXSnapshot, PlayerRecs);
constexpr std::size_t kRecordBytes = sizeof(qx::TQXSnapshot) - kRecordsAt;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qx::THeadlessMatch& match = qx::fuzz::LoadedMatch();
  qx::TMatchSetup setup;
  setup.Seed = 7;
  setup.TeamA = 3;
  setup.TeamB = 11;
  match.Start(setup);
  // The state a real match has after a few seconds, under whatever the input holds.
  static const qx::TQXSnapshot base = [&match] {
    for (int f = 0; f < 400; ++f) {
      match.Step();
    }
    match.Block->SnapshotSave(true, match.Frame());
    return match.Block->Snapshot;
  }();
  qx::TQXSnapshot incoming = base;
  auto* raw = reinterpret_cast<std::uint8_t*>(&incoming);
  const std::size_t head = size < kHeadBytes ? size : kHeadBytes;
  std::memcpy(raw, data, head);
  const std::size_t records = size - head < kRecordBytes ? size - head : kRecordBytes;
  std::memcpy(raw + kRecordsAt, data + head, records);

  const std::span<const std::uint8_t> plain(raw, sizeof(incoming));
  if (!match.RestorePacked(qx::BpeCompress(plain))) {
    return 0;
  }
  for (int f = 0; f < kFramesAfterRestore; ++f) {
    match.Step();
  }
  qx::fuzz::Require(match.RestorePacked(match.SavePacked()),
                    "a state the match stepped to is refused on restore");
  match.Step();
  return 0;
}
