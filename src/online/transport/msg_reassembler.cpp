/*
 * Splits a TCP byte stream into whole messages: Append drops the bytes already handed out and adds
 * the new ones, and Take walks the headers from front_, copying out each complete message.
 */
#include "online/transport/msg_reassembler.h"

#include "online/transport/net_msg.h"

namespace qx {

void TMsgReassembler::Append(std::span<const uint8_t> bytes) {
  if (bad_)
    return;
  // Drop what was handed out before growing, so the buffer stays one message deep.
  if (front_ > 0) {
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(front_));
    front_ = 0;
  }
  if (kept_.size() + bytes.size() > kMaxKeptBytes) {
    bad_ = true;
    return;
  }
  kept_.insert(kept_.end(), bytes.begin(), bytes.end());
}

std::vector<std::vector<uint8_t>> TMsgReassembler::Take(size_t limit) {
  std::vector<std::vector<uint8_t>> out;
  while (!bad_ && out.size() < limit && Kept() >= kHeaderBytes) {
    const std::span<const uint8_t> rest(kept_.data() + front_, Kept());
    const TNetMsgHeader head = ReadHeader(rest);
    // Checked before waiting for the body, so a huge declared Size poisons the stream at once
    // instead of letting kept_ fill up.
    if (head.Size > kMaxPayload) {
      bad_ = true;
      break;
    }
    const uint32_t length = WireLength(head);
    // A message still cut off waits for the next Append, with front_ left at its header.
    if (rest.size() < length)
      break;
    out.emplace_back(rest.begin(), rest.begin() + length);
    front_ += length;
  }
  return out;
}

void TMsgReassembler::Clear() {
  kept_.clear();
  front_ = 0;
  bad_ = false;
}

}  // namespace qx
