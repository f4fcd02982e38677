#include "match/match_hash.h"

#include "match/snapshot.h"
#include "match/team.h"

namespace qx {

uint64_t Fnv1a64(std::span<const uint8_t> bytes) {
  // An index loop over the raw bytes: test peers hash a whole snapshot every frame in the
  // unoptimised sanitizer build, where each step of a span iterator is a call.
  const uint8_t* const data = bytes.data();
  const size_t size = bytes.size();
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

uint64_t SnapshotHash(const TQXSnapshot& s) {
  return Fnv1a64({reinterpret_cast<const uint8_t*>(&s), sizeof(TQXSnapshot)});
}

uint8_t FrameSyncHash(const TQXTeam& side0, const TQXTeam& side1) {
  uint32_t h = 0;
  side0.Checksum(h);
  side1.Checksum(h);
  return static_cast<uint8_t>(h % 251 + 1);
}

}  // namespace qx
