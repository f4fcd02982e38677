/*
 * Queues room-window lines from several threads under one lock for one taker; room messages also
 * reach the connection log, chat lines only the window.
 */
#include "online/transport/room_log.h"

#include "data/glb_record.h"
#include "platform/text_codec.h"

namespace qx {

void TRoomLog::Push(TRoomLine line) {
  std::lock_guard<std::mutex> guard(lock_);
  // At kMaxWaiting lines the oldest goes first, so the queue never grows past it.
  if (waiting_.size() >= kMaxWaiting)
    waiting_.pop_front();
  waiting_.push_back(std::move(line));
}

void TRoomLog::Add(std::string_view sjis_text) {
  glb_.AddLog(sjis_text);
  Push({TRoomLine::kNotChat, std::string(sjis_text)});
}

void TRoomLog::AddUtf8(const char* utf8_text) {
  Add(platform::Utf8ToCp932(utf8_text));
}

void TRoomLog::Chat(uint32_t slot, std::string_view sjis_text) {
  Push({slot, std::string(sjis_text)});
}

std::vector<TRoomLine> TRoomLog::Take() {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<TRoomLine> out(waiting_.begin(), waiting_.end());
  waiting_.clear();
  return out;
}

}  // namespace qx
