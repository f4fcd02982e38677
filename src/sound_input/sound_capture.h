// The microphone capture: the default capture device at 44,100 Hz (else
// 22,050 Hz), 16-bit mono, into a 1,000-byte ring, about 11 ms of sound. The
// menu walker reads the whole ring each frame from the read position (oldest
// first) and jumps when it is loud. A capture that fails while the game runs
// (a microphone unplugged) is logged once, stops, and reads as silence from
// then on; it never ends the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio_capture.h"

namespace qx {

inline constexpr size_t kCaptureRingBytes = 1000;

class TDDSDCapture {
 public:
  // Looks for a capture device (ok when there is one); nothing is opened yet.
  TDDSDCapture();
  TDDSDCapture(const TDDSDCapture&) = delete;
  TDDSDCapture& operator=(const TDDSDCapture&) = delete;

  // The start-up set-up: a 1,000-byte ring at 44,100 Hz 16-bit mono, else at 22,050 Hz; with
  // neither the object stays not ready.
  void SetUp();
  // Opens the ring in this format (only mono 16-bit is captured); true when ready.
  bool SetupCaptureBuffer(int32_t rate, int32_t bits, bool stereo, size_t size);

  bool Ok() const { return ok_; }
  bool Ready() const { return ready_; }
  int32_t Rate() const { return rate_; }
  // Starts capturing (once; a second Start while capturing does nothing).
  void Start();
  void Stop();
  // Offset up to which the ring holds captured data; 0 when not ready.
  size_t GetReadPosition();
  // Copies `out.size()` bytes (at most the ring's size) from `offset` on, wrapping; returns how
  // many were copied (none when not ready).
  size_t ReadData(size_t offset, std::span<uint8_t> out);

 private:
  // A device lost while capturing: logged once, capture stopped, silence from now on.
  bool CheckLost();

  platform::AudioCapture device_;
  bool ok_ = false;
  bool ready_ = false;
  bool capturing_ = false;
  int32_t rate_ = 0;
};

}  // namespace qx
