// The messages of one TCP stream. Bytes arrive in pieces of any size; whole
// messages are handed out at most kMessagesPerRead at a time and the rest is
// kept for the next read, so nothing is lost at a cut. A header that declares
// more than the message limit poisons the stream: the caller closes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qx {

class TMsgReassembler {
 public:
  static constexpr size_t kMessagesPerRead = 8;
  // A peer that sends faster than it is read is cut off here.
  static constexpr size_t kMaxKeptBytes = 4u << 20;

  // Adds received bytes; sets Bad() when the kept bytes would pass kMaxKeptBytes.
  void Append(std::span<const uint8_t> bytes);
  // Whole messages from the front, at most `limit`; sets Bad() on an oversized header.
  std::vector<std::vector<uint8_t>> Take(size_t limit = kMessagesPerRead);
  // A header declared more than the limit, or too much was kept: close the stream.
  bool Bad() const { return bad_; }
  // Bytes kept (part of a message, or messages beyond the last Take).
  size_t Kept() const { return kept_.size() - front_; }
  void Clear();

 private:
  std::vector<uint8_t> kept_;
  size_t front_ = 0;  // bytes of kept_ already handed out
  bool bad_ = false;
};

}  // namespace qx
