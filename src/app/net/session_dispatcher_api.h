// The pending-session-event dispatcher, run once per frame on the window
// thread between the frame's logic and its draw.
#pragma once

namespace qx {

class TSessionDispatcher {
 public:
  virtual ~TSessionDispatcher() = default;
  // Serves at most one pending session event (window thread).
  virtual void Dispatch() = 0;
};

// The stand-in of the benchmarks that time a bare frame: no event is ever served.
class TIdleSessionDispatcher final : public TSessionDispatcher {
 public:
  void Dispatch() override {}
};

}  // namespace qx
