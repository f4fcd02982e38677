// What a checked peer message does to this peer: received key, control and
// menu-sync records go into the global state's receive buffers, snapshots,
// rosters and player records are expanded through their validating decoders
// before anything is stored, chat and control texts go to the room log, and
// the messages that start a session step post a session event. A message
// whose content is refused changes nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "data/game_record.h"
#include "online/transport/key_send_thread.h"
#include "online/transport/net_send.h"
#include "online/transport/peer_check.h"
#include "online/transport/room_log.h"
#include "platform/clock.h"
#include "platform/outcome.h"

namespace qx {

class TAllObTx;
class TGlobalVEK;

// The session events the handlers post (glb.Net.RsvEv).
enum TNetSessionEvent : uint8_t {
  kEvMemberList = 5,   // the member list arrived: prepare the session, send "bt=syncwait"
  kEvMeasure = 17,     // host: measure the round trip to MeasureTarget
  kEvSyncStart = 19,   // host: the measured member answered; start the sync
  kEvRejoinSync = 20,  // guest: a sync start while the exchange runs
};

enum class TReceiveRefusal : uint8_t {
  kNone = 0,
  kBadKeyRecord,  // a key record with a byte out of range
  kBadSnapshot,   // a packed snapshot that does not expand to one valid snapshot
  kBadRosters,    // packed rosters that do not expand to exactly the roster bytes
  kBadRecord,     // a packed player record refused by its decoder or its totals
  kNotExpected,   // a message that is well formed but not for this peer now
};
using TReceiveOutcome = platform::Outcome<TReceiveRefusal>;

// What the handlers act on, all owned elsewhere and outliving the receiver.
struct TNetReceiveLinks {
  TGlobalVEK& Glb;
  std::mutex& RecvKeyLock;  // guards the receive buffers, SnapshotStream and MemberFlags
  TKeySendThread& KeySend;
  TNetSend& Net;
  TRoomLog& Log;
  platform::Clock& Clock;
  TAllObTx* Block = nullptr;  // the match block the host's rosters go into; null: checked only
};

class TNetReceiver {
 public:
  explicit TNetReceiver(const TNetReceiveLinks& links) : l_(links) { RestartSilence(); }

  // A message CheckPeerMessage accepted (its sender is check.Sender); `local` for
  // the copy of an own chat or control text.
  TReceiveOutcome Handle(const TPeerCheck& check, std::span<const uint8_t> bytes, bool local);
  // Host: applies the player records queued by the network thread (the frame-loop
  // thread calls it where the frame copies its net keys).
  void DrainRecords();
  // Records waiting for DrainRecords.
  size_t QueuedRecords() const;
  // Starts a fresh room (queued records dropped, every member heard now).
  void Clear();
  // Milliseconds since the last message from member `slot` (at a guest: from the host) or the
  // last RestartSilence; 0 for a slot outside 0..3.
  int64_t MsSinceHeard(uint32_t slot) const;
  // Every member counts as heard now.
  void RestartSilence();
  // Host: the guests whose "bt=syncwait" came while the exchange ran (bit 1 << slot), taken.
  uint8_t TakeSyncWaitsInExchange();

 private:
  struct TQueuedRecord {
    uint32_t Slot = 0;
    TQXGameRecord Record{};
    std::vector<uint8_t> Packed;
  };

  TReceiveOutcome OnControl(uint32_t sender, std::span<const uint8_t> bytes);
  TReceiveOutcome OnSnapshot(std::span<const uint8_t> bytes);
  TReceiveOutcome OnTeamData(std::span<const uint8_t> bytes);
  TReceiveOutcome OnKeyRecord(uint32_t sender, std::span<const uint8_t> bytes);
  TReceiveOutcome OnHostKeys(std::span<const uint8_t> bytes);
  TReceiveOutcome OnSync(uint32_t sender, std::span<const uint8_t> bytes, bool area);
  TReceiveOutcome OnRecord(uint32_t sender, std::span<const uint8_t> bytes);
  TReceiveOutcome OnText(uint32_t sender, std::span<const uint8_t> bytes, bool chat, bool local);
  void ApplyRecord(const TQueuedRecord& rec);
  void ParseControlText(uint32_t sender, std::string_view text);
  void LogReceived(uint32_t kind, uint32_t sender, size_t bytes, uint32_t size);

  // The record of another member's frame, when it is not further ahead of this peer's frame
  // counter than a genuine one can be; logs and refuses it otherwise.
  bool FrameInReach(uint32_t member, uint32_t frame);
  // Takes a member's key record in (RecvKeyLock held): its inputs always, the record itself only
  // when it is newer than the one waiting for the frame step. Whether it was.
  bool KeepNewer(int32_t member, const TRcvDtRec& rec);

  TNetReceiveLinks l_;
  std::array<std::atomic<int64_t>, kMembers> heard_{};  // clock ticks of the last message
  std::atomic<uint8_t> waits_in_exchange_{0};           // host: bit 1 << slot
  mutable std::mutex queue_lock_;                       // guards queued_
  std::deque<TQueuedRecord> queued_;
};

// The kind-4 member list held in a message, each record's fields in range.
struct TMemberListDecode : platform::Outcome<TReceiveRefusal> {
  TNetMemberTable Members{};
};
TMemberListDecode DecodeMemberList(std::span<const uint8_t> bytes);

}  // namespace qx
