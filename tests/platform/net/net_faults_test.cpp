/*
 * Tests the fault-injection layer. ParseNetFaults reads comma-separated key=value settings into a
 * NetFaultConfig. ParseNetDropRule reads a rule that drops the nth message of a kind, optionally
 * of one op. NetFaults plans each datagram's or stream message's fate from its seed: drop, copies,
 * hold for reordering, delays and stream pieces. It tags each message with the classifier it was
 * given and keeps counts per kind and in total. Plans from the same seed repeat draw for draw, so
 * a run can be replayed.
 */
#include "platform/net_faults.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace platform {
namespace {

// Probabilities are held as parts per million, so .05 becomes 50,000.
constexpr std::uint32_t kFivePercent = 50'000;  // parts per million
constexpr std::uint32_t kHalf = 500'000;
constexpr std::uint32_t kDelayMs = 10;
constexpr std::uint32_t kJitterMs = 5;
constexpr std::uint32_t kChunk = 7;
constexpr std::uint64_t kSeed = 12345;
// The kinds and ops are only the first and second byte of the test messages, read by TestTag.
constexpr std::uint32_t kKeyKind = 9;
constexpr std::uint32_t kControlKind = 5;
constexpr std::uint32_t kSyncStartOp = 8;
constexpr std::uint32_t kPingOp = 1;

TEST(NetFaultParse, ReadsEverySetting) {
  // Fractions may omit the leading zero, and stall=1 shows that a probability of exactly one is
  // allowed and stored as kNetFaultPpmOne.
  const NetFaultParse parse = ParseNetFaults(
      "loss=.05,dup=0.05,reorder=.5,delay=10,jitter=5,chunk=7,gap=2,stall=1,stallms=30,seed=12345");
  ASSERT_TRUE(parse.ok()) << parse.reason;
  EXPECT_EQ(parse.config.loss_ppm, kFivePercent);
  EXPECT_EQ(parse.config.dup_ppm, kFivePercent);
  EXPECT_EQ(parse.config.reorder_ppm, kHalf);
  EXPECT_EQ(parse.config.delay_ms, kDelayMs);
  EXPECT_EQ(parse.config.jitter_ms, kJitterMs);
  EXPECT_EQ(parse.config.chunk, kChunk);
  EXPECT_EQ(parse.config.gap_ms, 2u);
  EXPECT_EQ(parse.config.stall_ppm, kNetFaultPpmOne);
  EXPECT_EQ(parse.config.stall_ms, 30u);
  EXPECT_EQ(parse.config.seed, kSeed);
}

TEST(NetFaultParse, LeavesUnsetFaultsOff) {
  // Only the seed is given; every fault left out stays 0, which turns it off.
  const NetFaultParse parse = ParseNetFaults("seed=7");
  ASSERT_TRUE(parse.ok());
  EXPECT_EQ(parse.config.loss_ppm, 0u);
  EXPECT_EQ(parse.config.chunk, 0u);
}

struct BadText {
  const char* text;
  NetFaultError expected;
};

TEST(NetFaultParse, RefusesBadTextWithAReason) {
  // Empty text is kEmpty, while an empty item after or between commas, or a key or value missing
  // around =, is kMissingValue. Keys are case-sensitive and may appear once. A probability must be
  // plain decimal from 0 to 1, with no percent sign, exponent or space. A fraction finer than one
  // part per million, .0000001, is refused. delay=60001 and chunk=65536 are over their bounds, and
  // the seed must be decimal and fit 64 bits.
  const BadText cases[] = {
      {"", NetFaultError::kEmpty},
      {"loss", NetFaultError::kMissingValue},
      {"loss=", NetFaultError::kMissingValue},
      {"=.05", NetFaultError::kMissingValue},
      {"loss=.05,", NetFaultError::kMissingValue},
      {"loss=.05,,dup=.1", NetFaultError::kMissingValue},
      {"lose=.05", NetFaultError::kUnknownKey},
      {"LOSS=.05", NetFaultError::kUnknownKey},
      {"loss=.05,loss=.1", NetFaultError::kRepeatedKey},
      {"loss=1.5", NetFaultError::kBadValue},
      {"loss=2", NetFaultError::kBadValue},
      {"loss=-.1", NetFaultError::kBadValue},
      {"loss=.", NetFaultError::kBadValue},
      {"loss=.0000001", NetFaultError::kBadValue},
      {"loss=5%", NetFaultError::kBadValue},
      {"loss=1e-2", NetFaultError::kBadValue},
      {"loss= .05", NetFaultError::kBadValue},
      {"delay=60001", NetFaultError::kBadValue},
      {"delay=10ms", NetFaultError::kBadValue},
      {"chunk=65536", NetFaultError::kBadValue},
      {"seed=18446744073709551616", NetFaultError::kBadValue},
      {"seed=0x10", NetFaultError::kBadValue},
  };
  for (const BadText& c : cases) {
    const NetFaultParse parse = ParseNetFaults(c.text);
    EXPECT_EQ(parse.error, c.expected) << "\"" << c.text << "\": " << parse.reason;
    EXPECT_FALSE(parse.reason.empty()) << c.text;
  }
}

TEST(NetDropRuleParse, ReadsKindOpAndCount) {
  // Kind 5, op 8, dropping the third message that matches both.
  const NetDropRuleParse parse = ParseNetDropRule("kind=5,op=8,nth=3");
  ASSERT_TRUE(parse.ok()) << parse.reason;
  EXPECT_EQ(parse.rule.kind, kControlKind);
  EXPECT_TRUE(parse.rule.match_op);
  EXPECT_EQ(parse.rule.op, kSyncStartOp);
  EXPECT_EQ(parse.rule.nth, 3u);
  // Without op the rule matches any op of its kind, and nth defaults to 1, the first match.
  const NetDropRuleParse any_op = ParseNetDropRule("kind=9");
  ASSERT_TRUE(any_op.ok());
  EXPECT_FALSE(any_op.rule.match_op);
  EXPECT_EQ(any_op.rule.nth, 1u);
}

TEST(NetDropRuleParse, RefusesBadRulesWithAReason) {
  // kind is required. nth counts from 1, so 0 and negatives are refused. kind must fit 32 bits.
  const BadText cases[] = {
      {"", NetFaultError::kEmpty},
      {"op=8,nth=1", NetFaultError::kMissingValue},
      {"kind=5,nth=0", NetFaultError::kBadValue},
      {"kind=5,nth=-1", NetFaultError::kBadValue},
      {"kind=4294967296", NetFaultError::kBadValue},
      {"kind=5,which=1", NetFaultError::kUnknownKey},
      {"kind=5,kind=6", NetFaultError::kRepeatedKey},
  };
  for (const BadText& c : cases) {
    const NetDropRuleParse parse = ParseNetDropRule(c.text);
    EXPECT_EQ(parse.error, c.expected) << "\"" << c.text << "\": " << parse.reason;
    EXPECT_FALSE(parse.reason.empty()) << c.text;
  }
}

// The first byte is the kind and the second the op, as the tests' messages are built.
NetMessageTag TestTag(std::span<const std::uint8_t> message) {
  // A message shorter than two bytes gets a default tag, so the classifier never reads past the
  // end.
  return message.size() < 2 ? NetMessageTag{} : NetMessageTag{message[0], message[1]};
}

// Each call builds a fresh NetFaults and plans the same 5-byte datagram count times, so plans
// differ only through the seeded draws.
std::vector<NetFaults::DatagramPlan> PlanTraffic(const NetFaultConfig& config, int count) {
  NetFaults faults(config);
  std::vector<NetFaults::DatagramPlan> plans;
  const std::vector<std::uint8_t> datagram{kKeyKind, 0, 1, 2, 3};
  for (int i = 0; i < count; ++i) {
    plans.push_back(faults.PlanDatagram(datagram));
  }
  return plans;
}

// Compares only the fields a seed decides: drop, copies, hold_for_next and the delay list.
bool SamePlans(const std::vector<NetFaults::DatagramPlan>& a,
               const std::vector<NetFaults::DatagramPlan>& b) {
  // Different lengths can never be the same traffic.
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].drop != b[i].drop || a[i].copies != b[i].copies ||
        a[i].hold_for_next != b[i].hold_for_next || a[i].delay_ms != b[i].delay_ms) {
      return false;
    }
  }
  return true;
}

TEST(NetFaults, SameSeedSameFatesAnotherSeedOthers) {
  constexpr int kDatagrams = 400;
  NetFaultConfig config;
  config.loss_ppm = kFivePercent;
  config.dup_ppm = kFivePercent;
  config.reorder_ppm = kFivePercent;
  config.jitter_ms = kJitterMs;
  config.seed = kSeed;
  const auto first = PlanTraffic(config, kDatagrams);
  // Same seed, same 400 fates. With seed + 1, three 5% faults and jitter over 400 datagrams make
  // some difference all but certain.
  EXPECT_TRUE(SamePlans(first, PlanTraffic(config, kDatagrams)));
  config.seed = kSeed + 1;
  EXPECT_FALSE(SamePlans(first, PlanTraffic(config, kDatagrams)));
}

TEST(NetFaults, DelayAndJitterStayInTheirRange) {
  NetFaultConfig config;
  config.delay_ms = kDelayMs;
  config.jitter_ms = kJitterMs;
  // With no loss or dup set, each plan has one delay per copy, each from 10 to 15 ms, the delay
  // plus up to the jitter.
  for (const auto& plan : PlanTraffic(config, 100)) {
    ASSERT_EQ(plan.delay_ms.size(), plan.copies);
    for (const std::uint32_t delay : plan.delay_ms) {
      EXPECT_GE(delay, kDelayMs);
      EXPECT_LE(delay, kDelayMs + kJitterMs);
    }
  }
}

TEST(NetFaults, PiecesCoverTheMessageWithinTheChunkSize) {
  NetFaultConfig config;
  config.chunk = kChunk;
  NetFaults faults(config);
  // With chunk 7, one byte is a single piece, 7 fits exactly, 8 needs at least two pieces and 1000
  // at least 143. The pieces must sum to the size, and each must be from 1 to 7 bytes.
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{1000}}) {
    const std::vector<std::uint8_t> message(size, kControlKind);
    const NetFaults::StreamPlan plan = faults.PlanStream(message);
    EXPECT_EQ(std::accumulate(plan.piece_sizes.begin(), plan.piece_sizes.end(), std::size_t{0}),
              size);
    for (const std::uint32_t piece : plan.piece_sizes) {
      EXPECT_GE(piece, 1u);
      EXPECT_LE(piece, kChunk);
    }
  }
}

TEST(NetFaults, DropRuleTakesExactlyTheNthMatchingMessage) {
  NetFaults faults(NetFaultConfig{});
  faults.SetClassifier(TestTag);
  // This rule drops the second message of kind 5 with op 8.
  faults.AddDropRule({kControlKind, true, kSyncStartOp, 2});
  const std::vector<std::uint8_t> sync_start{kControlKind, kSyncStartOp};
  const std::vector<std::uint8_t> ping{kControlKind, kPingOp};
  const std::vector<std::uint8_t> key{kKeyKind, kSyncStartOp};
  // Trace: ping and key never match. The first sync start is match 1 and kept. PlanStream's sync
  // start is match 2 and dropped, so datagrams and stream messages share one match count. The last
  // sync start, match 3, is kept again.
  EXPECT_FALSE(faults.PlanDatagram(ping).drop);
  EXPECT_FALSE(faults.PlanDatagram(sync_start).drop);
  EXPECT_FALSE(faults.PlanDatagram(key).drop);
  EXPECT_FALSE(faults.PlanDatagram(ping).drop);
  EXPECT_TRUE(faults.PlanStream(sync_start).drop);
  EXPECT_FALSE(faults.PlanDatagram(sync_start).drop);
  // Kind 5 saw two pings and three sync starts, 5 in all; the key brings the total to 6.
  EXPECT_EQ(faults.CountsFor(kControlKind).sent, 5u);
  EXPECT_EQ(faults.CountsFor(kControlKind).dropped, 1u);
  EXPECT_EQ(faults.CountsFor(kKeyKind).dropped, 0u);
  EXPECT_EQ(faults.Totals().sent, 6u);
  // Every message handed over counts its bytes, dropped ones too.
  EXPECT_EQ(faults.Totals().bytes, 6u * sync_start.size());
}

TEST(NetFaults, CountsLineNamesEachKind) {
  NetFaults faults(NetFaultConfig{});
  faults.SetClassifier(TestTag);
  // With no message planned, the line has this fixed text.
  EXPECT_EQ(faults.CountsLine(), "no messages");
  faults.PlanDatagram(std::vector<std::uint8_t>{kControlKind, kPingOp});
  faults.PlanDatagram(std::vector<std::uint8_t>{kKeyKind, 0, 0, 0});
  // Each kind gets its own counts, joined by "; ". bytes is each message's full length: 2 for the
  // ping, 4 for the key.
  EXPECT_EQ(faults.CountsLine(),
            "kind 5: sent 1 dropped 0 dup 0 reord 0 delayed 0 split 0 stalled 0 bytes 2; "
            "kind 9: sent 1 dropped 0 dup 0 reord 0 delayed 0 split 0 stalled 0 bytes 4");
}

}  // namespace
}  // namespace platform
