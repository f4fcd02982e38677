/*
 * Reads fault settings and drop rules given as comma-separated key=value lists, and plans the
 * faults a NetFaults is set to make. Both parsers first split the text with SplitItems and then
 * read each value with ReadInteger or ReadChance. At send time a socket calls PlanDatagram or
 * PlanStream once per message. Each takes the lock, counts the message through Count (classifier,
 * per-kind counts, drop rules) and then draws from the splitmix64 generator in a fixed order. The
 * same seed and the same sends therefore give the same plans.
 */
#include "platform/net_faults.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "platform/quoted_text.h"

namespace platform {
namespace {

constexpr std::size_t kFractionPlaces = 6;     // parts per million
constexpr std::size_t kMaxIntegerDigits = 20;  // a 64-bit seed
constexpr std::uint32_t kMaxChunk = 65'535;    // no message is larger

// Digits only, at most `max`.
std::optional<std::uint64_t> ReadInteger(std::string_view text, std::uint64_t max) {
  // Twenty digits are enough for 2^64 - 1; the test inside the loop does the range check.
  if (text.empty() || text.size() > kMaxIntegerDigits) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // When max is 9 or more, this refuses exactly the digits that would take value * 10 + digit
    // past max, before that sum is computed, so the sum never wraps.
    if (value > (max - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

// "0", "1", ".05", "0.05", "1.0": a chance 0 to 1 in parts per million.
std::optional<std::uint32_t> ReadChance(std::string_view text) {
  // For ".05", whole is empty and places is "05". The first place adds 0 at scale 100000 and the
  // second adds 5 at scale 10000, giving 50000 ppm. "1." is refused by the empty-places test and
  // "." by the first test.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view places =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if ((whole.empty() && places.empty()) || places.size() > kFractionPlaces ||
      (point != std::string_view::npos && places.empty())) {
    return std::nullopt;
  }
  std::uint64_t ppm = 0;
  if (!whole.empty()) {
    const auto value = ReadInteger(whole, 1);
    if (!value) {
      return std::nullopt;
    }
    ppm = *value * kNetFaultPpmOne;
  }
  // Each place divides scale by ten, so the sixth place is worth 1 ppm. The six-place limit above
  // keeps scale from reaching zero.
  std::uint64_t scale = kNetFaultPpmOne;
  for (const char c : places) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    scale /= 10;
    ppm += static_cast<std::uint64_t>(c - '0') * scale;
  }
  // This refuses "1.5" (1500000 ppm). "1.000000" is exactly kNetFaultPpmOne and passes.
  if (ppm > kNetFaultPpmOne) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(ppm);
}

// One "key=value" item of a comma-separated list.
struct Item {
  // Both views point into the text given to the parser, so the items must not outlive it.
  std::string_view key;
  std::string_view value;
};

// Splits the list; an item without "=" or with an empty side fails.
template <typename Parse>
bool SplitItems(std::string_view text, std::vector<Item>& items, Parse& failure) {
  // Failures are written into the caller's result (NetFaultParse or NetDropRuleParse) through the
  // error and reason fields they share. On success these fields are left untouched.
  if (text.empty()) {
    failure.error = NetFaultError::kEmpty;
    failure.reason = "no settings given";
    return false;
  }
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t equals = item.find('=');
    // This refuses "loss", "=1" and "loss=". An empty item from ",," or a trailing comma also ends
    // here, since it has no "=".
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == item.size()) {
      failure.error = NetFaultError::kMissingValue;
      failure.reason = "not key=value: " + QuotedText(item);
      return false;
    }
    const Item next{item.substr(0, equals), item.substr(equals + 1)};
    // Repeats are caught while splitting, before any value is read, so "loss=1,loss=x" reports
    // kRepeatedKey rather than kBadValue.
    for (const Item& seen : items) {
      if (seen.key == next.key) {
        failure.error = NetFaultError::kRepeatedKey;
        failure.reason = "given twice: " + QuotedText(next.key);
        return false;
      }
    }
    items.push_back(next);
    if (comma == std::string_view::npos) {
      return true;
    }
    text = text.substr(comma + 1);
  }
}

template <typename Parse>
Parse BadValue(const Item& item, std::string_view expected) {
  Parse parse;
  parse.error = NetFaultError::kBadValue;
  parse.reason =
      std::string(item.key) + "=" + QuotedText(item.value) + ": expected " + std::string(expected);
  return parse;
}

template <typename Parse>
Parse UnknownKey(const Item& item, std::string_view known) {
  Parse parse;
  parse.error = NetFaultError::kUnknownKey;
  parse.reason = "unknown setting " + QuotedText(item.key) + " (known: " + std::string(known) + ")";
  return parse;
}

}  // namespace

// Keys that are not given keep the defaults of NetFaultConfig, so seed stays 1 unless it is set.
NetFaultParse ParseNetFaults(std::string_view text) {
  NetFaultParse parse;
  std::vector<Item> items;
  if (!SplitItems(text, items, parse)) {
    return parse;
  }
  // The chance keys and the number keys are tables of member pointers, so one loop per table reads
  // and stores every key of that kind.
  struct ChanceKey {
    std::string_view key;
    std::uint32_t NetFaultConfig::*field;
  };
  const std::array<ChanceKey, 4> chances{{{"loss", &NetFaultConfig::loss_ppm},
                                          {"dup", &NetFaultConfig::dup_ppm},
                                          {"reorder", &NetFaultConfig::reorder_ppm},
                                          {"stall", &NetFaultConfig::stall_ppm}}};
  struct NumberKey {
    std::string_view key;
    std::uint32_t NetFaultConfig::*field;
    std::uint32_t max;
  };
  // chunk is capped at the largest message size; every other number is a time in milliseconds
  // capped at kNetFaultMaxMs.
  const std::array<NumberKey, 5> numbers{{{"delay", &NetFaultConfig::delay_ms, kNetFaultMaxMs},
                                          {"jitter", &NetFaultConfig::jitter_ms, kNetFaultMaxMs},
                                          {"chunk", &NetFaultConfig::chunk, kMaxChunk},
                                          {"gap", &NetFaultConfig::gap_ms, kNetFaultMaxMs},
                                          {"stallms", &NetFaultConfig::stall_ms, kNetFaultMaxMs}}};
  constexpr std::string_view kKnown =
      "loss, dup, reorder, stall, delay, jitter, chunk, gap, stallms, seed";
  for (const Item& item : items) {
    bool known = false;
    for (const ChanceKey& chance : chances) {
      if (item.key == chance.key) {
        const auto value = ReadChance(item.value);
        if (!value) {
          return BadValue<NetFaultParse>(item, "a fraction 0 to 1 with at most 6 places");
        }
        parse.config.*chance.field = *value;
        known = true;
      }
    }
    for (const NumberKey& number : numbers) {
      if (item.key == number.key) {
        const auto value = ReadInteger(item.value, number.max);
        if (!value) {
          return BadValue<NetFaultParse>(item, "a whole number 0 to " + std::to_string(number.max));
        }
        parse.config.*number.field = static_cast<std::uint32_t>(*value);
        known = true;
      }
    }
    if (item.key == "seed") {
      const auto value = ReadInteger(item.value, std::numeric_limits<std::uint64_t>::max());
      if (!value) {
        return BadValue<NetFaultParse>(item, "a whole number below 2^64");
      }
      parse.config.seed = *value;
      known = true;
    }
    // This returns a fresh failure, so no value read before the unknown key is kept.
    if (!known) {
      return UnknownKey<NetFaultParse>(item, kKnown);
    }
  }
  return parse;
}

NetDropRuleParse ParseNetDropRule(std::string_view text) {
  NetDropRuleParse parse;
  std::vector<Item> items;
  if (!SplitItems(text, items, parse)) {
    return parse;
  }
  constexpr std::uint64_t kMaxField = std::numeric_limits<std::uint32_t>::max();
  bool has_kind = false;
  for (const Item& item : items) {
    // Every value is read as a number before its key is checked, so "size=x" reports kBadValue
    // rather than kUnknownKey.
    const auto value = ReadInteger(item.value, kMaxField);
    if (!value) {
      return BadValue<NetDropRuleParse>(item, "a whole number below 2^32");
    }
    const auto field = static_cast<std::uint32_t>(*value);
    if (item.key == "kind") {
      parse.rule.kind = field;
      has_kind = true;
    } else if (item.key == "op") {
      // match_op, not the value, tells whether op was given, so "op=0" still restricts the rule to
      // op 0.
      parse.rule.match_op = true;
      parse.rule.op = field;
    } else if (item.key == "nth") {
      // seen is at least 1 when it is compared, so nth 0 could never fire.
      if (field == 0) {
        return BadValue<NetDropRuleParse>(item, "a count from 1");
      }
      parse.rule.nth = field;
    } else {
      return UnknownKey<NetDropRuleParse>(item, "kind, op, nth");
    }
  }
  // The error is set on the parse itself, so rule keeps what was read, but the result is still a
  // failure.
  if (!has_kind) {
    parse.error = NetFaultError::kMissingValue;
    parse.reason = "a drop rule needs kind=K: " + QuotedText(text);
  }
  return parse;
}

// The generator starts from the seed, so two NetFaults built from one config draw the same
// numbers.
NetFaults::NetFaults(const NetFaultConfig& config) : config_(config), state_(config.seed) {}

void NetFaults::SetClassifier(NetClassifier classifier) {
  const std::lock_guard hold(lock_);
  classifier_ = std::move(classifier);
}

void NetFaults::AddDropRule(const NetDropRule& rule) {
  const std::lock_guard hold(lock_);
  // A new rule starts with seen at 0, so it counts only the messages planned after it is added.
  rules_.push_back({rule});
}

NetFaultCounts NetFaults::CountsFor(std::uint32_t kind) const {
  const std::lock_guard hold(lock_);
  const auto found = counts_.find(kind);
  return found == counts_.end() ? NetFaultCounts{} : found->second;
}

NetFaultCounts NetFaults::Totals() const {
  const std::lock_guard hold(lock_);
  NetFaultCounts total;
  for (const auto& [kind, counts] : counts_) {
    total.sent += counts.sent;
    total.bytes += counts.bytes;
    total.dropped += counts.dropped;
    total.duplicated += counts.duplicated;
    total.reordered += counts.reordered;
    total.delayed += counts.delayed;
    total.split += counts.split;
    total.stalled += counts.stalled;
  }
  return total;
}

std::map<std::uint32_t, NetFaultCounts> NetFaults::AllCounts() const {
  const std::lock_guard hold(lock_);
  return counts_;
}

std::string NetFaults::CountsLine() const {
  const std::lock_guard hold(lock_);
  if (counts_.empty()) {
    return "no messages";
  }
  std::string line;
  for (const auto& [kind, c] : counts_) {
    if (!line.empty()) {
      line += "; ";
    }
    line += "kind " + std::to_string(kind) + ": sent " + std::to_string(c.sent) + " dropped " +
            std::to_string(c.dropped) + " dup " + std::to_string(c.duplicated) + " reord " +
            std::to_string(c.reordered) + " delayed " + std::to_string(c.delayed) + " split " +
            std::to_string(c.split) + " stalled " + std::to_string(c.stalled) + " bytes " +
            std::to_string(c.bytes);
  }
  return line;
}

// splitmix64: small, fast and the same on every machine.
std::uint32_t NetFaults::NextRandom() {
  // Each call advances state_ by kGolden, mixes a copy of it and returns the high 32 bits of the
  // mix.
  constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
  constexpr std::uint64_t kMix1 = 0xBF58476D1CE4E5B9ull;
  constexpr std::uint64_t kMix2 = 0x94D049BB133111EBull;
  constexpr int kHighHalf = 32;
  state_ += kGolden;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * kMix1;
  z = (z ^ (z >> 27)) * kMix2;
  z ^= z >> 31;
  return static_cast<std::uint32_t>(z >> kHighHalf);
}

bool NetFaults::Chance(std::uint32_t ppm) {
  // A chance of zero draws nothing, so a fault that is off does not shift the generator for the
  // other faults.
  return ppm != 0 && NextRandom() % kNetFaultPpmOne < ppm;
}

bool NetFaults::DropByRule(const NetMessageTag& tag) {
  bool drop = false;
  // Every matching rule counts the message, even when an earlier rule already drops it. A rule
  // drops only its nth match, because seen keeps rising past nth.
  for (RuleState& state : rules_) {
    const NetDropRule& rule = state.rule;
    if (rule.kind == tag.kind && (!rule.match_op || rule.op == tag.op)) {
      ++state.seen;
      drop = drop || state.seen == rule.nth;
    }
  }
  return drop;
}

NetFaults::Sending NetFaults::Count(std::span<const std::uint8_t> message) {
  // Without a classifier every message is kind 0, op 0. counts_[] creates the entry for a kind on
  // first use. std::map keeps the returned reference valid across later insertions, and the
  // callers use it while still holding lock_.
  const NetMessageTag tag = classifier_ ? classifier_(message) : NetMessageTag{};
  NetFaultCounts& counts = counts_[tag.kind];
  ++counts.sent;
  counts.bytes += message.size();
  return {counts, DropByRule(tag)};
}

NetFaults::DatagramPlan NetFaults::PlanDatagram(std::span<const std::uint8_t> datagram) {
  const std::lock_guard hold(lock_);
  const auto [counts, by_rule] = Count(datagram);
  DatagramPlan plan;
  // A rule drop short-circuits the loss draw, so a datagram dropped by a rule consumes no random
  // number.
  if (by_rule || Chance(config_.loss_ppm)) {
    plan.drop = true;
    ++counts.dropped;
    return plan;
  }
  constexpr std::uint32_t kTwice = 2;
  if (Chance(config_.dup_ppm)) {
    plan.copies = kTwice;
    ++counts.duplicated;
  }
  if (Chance(config_.reorder_ppm)) {
    plan.hold_for_next = true;
    ++counts.reordered;
  }
  bool delayed = false;
  // The draws come in a fixed order: loss, dup, reorder, then one jitter per copy, and jitter
  // draws only when jitter_ms is set. With delay 10 and jitter 5, each copy waits 10 to 15 ms.
  // delayed counts the datagram once, however many copies wait.
  for (std::uint32_t copy = 0; copy < plan.copies; ++copy) {
    const std::uint32_t jitter =
        config_.jitter_ms == 0 ? 0 : NextRandom() % (config_.jitter_ms + 1);
    plan.delay_ms.push_back(config_.delay_ms + jitter);
    delayed = delayed || plan.delay_ms.back() != 0;
  }
  if (delayed) {
    ++counts.delayed;
  }
  return plan;
}

NetFaults::StreamPlan NetFaults::PlanStream(std::span<const std::uint8_t> message) {
  const std::lock_guard hold(lock_);
  const auto [counts, by_rule] = Count(message);
  StreamPlan plan;
  // Streams have no loss draw: only rules drop TCP messages.
  if (by_rule) {
    plan.drop = true;
    ++counts.dropped;
    return plan;
  }
  if (Chance(config_.stall_ppm)) {
    plan.hold_ms = config_.stall_ms;
    ++counts.stalled;
  }
  plan.gap_ms = config_.gap_ms;
  std::size_t left = message.size();
  // With chunk 0 the message is one piece, even a piece of size 0. With chunk set, an empty
  // message gets no pieces at all.
  if (config_.chunk == 0) {
    plan.piece_sizes.push_back(static_cast<std::uint32_t>(left));
    return plan;
  }
  while (left > 0) {
    // Each piece is 1 to chunk bytes, cut down to what is left, so the sizes sum to the message
    // size. With chunk 7 and 10 bytes, draws giving 7 and 5 produce pieces 7 and 3.
    const std::uint32_t piece =
        std::min<std::uint32_t>(1 + NextRandom() % config_.chunk, static_cast<std::uint32_t>(left));
    plan.piece_sizes.push_back(piece);
    left -= piece;
  }
  // split counts messages, not pieces.
  if (plan.piece_sizes.size() > 1) {
    ++counts.split;
  }
  return plan;
}

}  // namespace platform
