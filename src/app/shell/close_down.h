// The staged close of the program, advanced once per frame before the session
// events are served. Offline the first stage ends the program at once; in a
// room the close cuts the connection and gives the connection scenes 60 frames
// to leave the room (their session events keep being served) before the
// program ends at the 61st frame after the request.
#pragma once

#include <cstdint>
#include <functional>

namespace qx {

class TNetView;
struct TNetEvents;
struct TShellFlags;

class TCloseDown {
 public:
  static constexpr int32_t kLastStage = 61;  // the stage at which a room's close ends

  // End runs once, on the window thread, when the program is to end; Hide_windows at the
  // request's first stage (the room and lobby windows go). Either may be empty.
  TCloseDown(TShellFlags& flags, const TNetView& net, TNetEvents& events, std::function<void()> end,
             std::function<void()> hide_windows = {});

  // The frame's stage (window thread, loop waiting); true when this frame's session events
  // are to be served.
  bool Advance();

 private:
  void End();

  TShellFlags& flags_;
  const TNetView& net_;
  TNetEvents& events_;
  std::function<void()> end_;
  std::function<void()> hide_windows_;
  bool ended_ = false;
};

}  // namespace qx
