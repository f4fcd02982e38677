/*
 * Compares each other exchange member's newest frame hash with the host's own hash history, and
 * sets HashMismatch. A mismatch or a record that is too old returns at once, which leaves the flag
 * at 1.
 */
#include "online/session/frame_hash_compare.h"

#include <cstdint>
#include <string>

#include "app/net/match_net.h"
#include "data/glb_record.h"
#include "data/lock_step_records.h"
#include "platform/text_codec.h"

namespace qx {

void CompareFrameHashes(TGlobalVEK& glb, TMatchNet& net) {
  const int32_t own_member = net.OwnSlot();
  const int32_t loop = glb.LDt.Loop_c.load();
  for (int32_t i = kFirstGuest; i < kMembers; ++i) {
    if (i == own_member || !glb.Keys.InExchange.Has(i)) {
      continue;
    }
    const TRcvDtRec& rec = glb.Keys.UseRcvDtAll[static_cast<size_t>(i)];
    // The age counts frames back from the current loop: at Loop_c 100, a record of frame 97 has
    // age 3 and is checked against Sync.Hash[3].
    const int32_t age = loop - static_cast<int32_t>(rec.Frame);
    const uint8_t hash = rec.Hash;
    if (age >= 0 && age < kHashHistory) {
      if (hash != kRcvHashNone && hash != glb.Sync.Hash[static_cast<size_t>(age)]) {
        glb.Sync.HashMismatch = 1;
        glb.AddLog(platform::Utf8ToCp932("ハッシュずれ"));
        net.AddRoomLog("Hash_c:" + std::to_string(age) + " ID:" + std::to_string(i));
        return;
      }
      // A matching hash clears the flag, so after the loop it reads 0; with no member compared, it
      // keeps its old value.
      glb.Sync.HashMismatch = 0;
    } else if (age < 0) {
      glb.AddLog(platform::Utf8ToCp932("追い越し"));
      net.AddRoomLog("Hash_c" + std::to_string(age));
      glb.Sync.HashMismatch = 0;
    } else {
      glb.Sync.HashMismatch = 1;
      glb.AddLog(platform::Utf8ToCp932("未到着 Loop_c:") + std::to_string(loop) +
                 " Hash_c:" + std::to_string(age));
      net.AddRoomLog("Hash_c" + std::to_string(age));
      net.AddRoomLog("Glb.UseRcvDtAll[i].Hash" + std::to_string(hash));
      return;
    }
  }
}

}  // namespace qx
