// Network faults on purpose, for tests and the test peer: datagrams lost,
// duplicated, reordered and delayed; chosen messages dropped; TCP writes cut
// into small pieces and held back. Off unless a NetFaults is handed to a
// socket. It draws from its own seeded generator, never the match's, so the
// same seed and the same traffic give the same faults.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

namespace platform {

// Chances are in parts per million so that a given seed decides alike everywhere.
inline constexpr std::uint32_t kNetFaultPpmOne = 1'000'000;
// The longest delay, jitter or hold accepted, in milliseconds.
inline constexpr std::uint32_t kNetFaultMaxMs = 60'000;

// What faults a NetFaults makes; all zero: none.
struct NetFaultConfig {
  std::uint32_t loss_ppm = 0;     // loss=F: chance a datagram is lost
  std::uint32_t dup_ppm = 0;      // dup=F: chance a datagram is sent twice
  std::uint32_t reorder_ppm = 0;  // reorder=F: chance a datagram goes after the next one
  std::uint32_t delay_ms = 0;     // delay=MS: every datagram waits this long
  std::uint32_t jitter_ms = 0;    // jitter=MS: plus 0..MS more, drawn per datagram
  std::uint32_t chunk = 0;        // chunk=N: TCP messages go out in pieces of 1..N bytes
  std::uint32_t gap_ms = 0;       // gap=MS: the pause between two pieces
  std::uint32_t stall_ppm = 0;    // stall=F: chance a TCP message is held back
  std::uint32_t stall_ms = 0;     // stallms=MS: how long a held message waits
  std::uint64_t seed = 1;         // seed=S: the generator's seed
};

// Which message a byte string is, as the caller's classifier reads it.
struct NetMessageTag {
  std::uint32_t kind = 0;  // the message kind; 0 when unknown
  std::uint32_t op = 0;    // the control operation; 0 when the kind has none
};
// Reads the kind (and op) of one whole outgoing message; called on the sending
// thread under the shim's lock, so it must not call back into the shim.
using NetClassifier = std::function<NetMessageTag(std::span<const std::uint8_t> message)>;

// kind=K[,op=P],nth=N: the N-th message (from 1) of kind K (and op P) is dropped.
struct NetDropRule {
  std::uint32_t kind = 0;
  bool match_op = false;  // op given: only messages with that op count
  std::uint32_t op = 0;
  std::uint32_t nth = 1;
};

// What the shim did to the messages of one kind.
struct NetFaultCounts {
  std::uint64_t sent = 0;        // messages handed to a socket by the caller
  std::uint64_t bytes = 0;       // their bytes, without the UDP, TCP and IP headers
  std::uint64_t dropped = 0;     // lost or dropped by a rule
  std::uint64_t duplicated = 0;  // extra copies sent
  std::uint64_t reordered = 0;   // held back behind a later datagram
  std::uint64_t delayed = 0;     // sent later through a timer
  std::uint64_t split = 0;       // TCP messages written in more than one piece
  std::uint64_t stalled = 0;     // TCP messages held back before writing
};

enum class NetFaultError {
  kNone,
  kUnknownKey,    // a key that is not one of the above
  kBadValue,      // a value that is not a number or out of its range
  kMissingValue,  // "key" without "=value", or a required key missing
  kRepeatedKey,   // the same key twice
  kEmpty,         // nothing at all
};

struct NetFaultParse : Outcome<NetFaultError> {
  NetFaultConfig config;  // valid only when ok()
};
struct NetDropRuleParse : Outcome<NetFaultError> {
  NetDropRule rule;  // valid only when ok()
};

// Reads "loss=.05,dup=.05,reorder=.05,delay=10,jitter=5,chunk=7,gap=1,stall=.01,
// stallms=20,seed=S": any subset, comma-separated, each key once; a chance is a
// decimal fraction 0 to 1 with at most six places.
NetFaultParse ParseNetFaults(std::string_view text);
// Reads "kind=5,op=8,nth=1" (op optional, nth from 1).
NetDropRuleParse ParseNetDropRule(std::string_view text);

class NetFaults {
 public:
  explicit NetFaults(const NetFaultConfig& config);

  // Sets how messages are told apart; without one every message is kind 0.
  void SetClassifier(NetClassifier classifier);
  // Adds a rule; every rule counts the matching messages on its own.
  void AddDropRule(const NetDropRule& rule);

  // What was done so far to messages of `kind`, and to all together.
  NetFaultCounts CountsFor(std::uint32_t kind) const;
  NetFaultCounts Totals() const;
  std::map<std::uint32_t, NetFaultCounts> AllCounts() const;
  // One line: "kind 5: sent 20 dropped 1 dup 2 reord 1 delayed 20 split 0 stalled 0 bytes 80;
  // kind 9: ...".
  std::string CountsLine() const;

  // For the sockets: the fate of one outgoing datagram, drawn in send order.
  struct DatagramPlan {
    bool drop = false;
    std::uint32_t copies = 1;             // 2 when duplicated
    bool hold_for_next = false;           // goes out after the next datagram of the socket
    std::vector<std::uint32_t> delay_ms;  // one per copy; 0: at once
  };
  DatagramPlan PlanDatagram(std::span<const std::uint8_t> datagram);

  // For the sockets: how one outgoing TCP message is written.
  struct StreamPlan {
    bool drop = false;
    std::uint32_t hold_ms = 0;               // wait before the first piece
    std::vector<std::uint32_t> piece_sizes;  // sum to the message size; one piece: whole
    std::uint32_t gap_ms = 0;                // wait between pieces
  };
  StreamPlan PlanStream(std::span<const std::uint8_t> message);

 private:
  std::uint32_t NextRandom();                 // under lock_
  bool Chance(std::uint32_t ppm);             // under lock_
  bool DropByRule(const NetMessageTag& tag);  // under lock_
  // Counts one outgoing message as sent and runs the drop rules (under lock_).
  struct Sending {
    NetFaultCounts& counts;  // of the message's kind
    bool drop_by_rule;
  };
  Sending Count(std::span<const std::uint8_t> message);

  const NetFaultConfig config_;
  mutable std::mutex lock_;  // guards everything below
  NetClassifier classifier_;
  std::uint64_t state_;  // the generator's state
  struct RuleState {
    NetDropRule rule;
    std::uint32_t seen = 0;
  };
  std::vector<RuleState> rules_;
  std::map<std::uint32_t, NetFaultCounts> counts_;
};

}  // namespace platform
