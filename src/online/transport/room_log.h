// The room window's lines, written by the network and key-send threads and
// taken by the window thread (a headless peer takes them to print). Every
// room message also goes to the global state's connection log; a line meant for
// that log alone is written there directly (TGlobalVEK::AddLog).
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class TGlobal;
class TGlobalVEK;

struct TRoomLine {
  static constexpr uint32_t kNotChat = 0xFFFFFFFFu;
  uint32_t ChatSlot = kNotChat;  // a chat line of this member; else a room message
  std::string Text;              // Shift-JIS
};

class TRoomLog {
 public:
  // The window keeps at most this many lines waiting; older ones are dropped.
  static constexpr size_t kMaxWaiting = 1000;

  explicit TRoomLog(TGlobalVEK& glb) : glb_(glb) {}
  // A room message: "▼" + text in the window, text in the connection log.
  void Add(std::string_view sjis_text);
  // The same for a UTF-8 text of our own.
  void AddUtf8(const char* utf8_text);
  // A chat line of member `slot`.
  void Chat(uint32_t slot, std::string_view sjis_text);
  // The lines waiting for the window, oldest first.
  std::vector<TRoomLine> Take();

 private:
  void Push(TRoomLine line);

  TGlobalVEK& glb_;
  std::mutex lock_;  // guards waiting_
  std::deque<TRoomLine> waiting_;
};

}  // namespace qx
