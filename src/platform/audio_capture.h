// The microphone: SDL2's default capture device at 16-bit mono, writing into a
// small ring buffer under a lock. The game reads the ring whenever it wants the
// newest sound; nothing captured is stored or sent anywhere.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace platform {

class AudioCapture {
 public:
  AudioCapture() = default;
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // A capture device exists (initialises SDL's audio for capture).
  bool DeviceExists();
  // Opens the default capture device at exactly this rate, 16-bit mono, into a ring of
  // `ring_bytes` (even; at least 2). False (with Error()) when it cannot be had; nothing is
  // captured until Start.
  bool Open(int rate, size_t ring_bytes);
  void Close();
  // Open, capturing or stopped.
  bool IsOpen() const { return device_ != 0 || parked_; }
  int Rate() const { return rate_; }

  // Starts capturing (a stopped device is opened again first).
  void Start();
  // Stops capturing; the device is closed until the next Start, the ring kept.
  void Stop();
  // The device was lost (unplugged) while capturing.
  bool Lost() const;

  // Offset in the ring up to which data is complete.
  size_t WritePosition() const;
  // Copies `out.size()` bytes (at most the ring) starting at `offset` in the ring, wrapping;
  // returns the bytes copied.
  size_t Read(size_t offset, std::span<uint8_t> out) const;

  const std::string& Error() const { return error_; }

  // The SDL callback's work: appends captured bytes to the ring.
  void Append(std::span<const uint8_t> bytes);

 private:
  // Opens the SDL device at `rate`, paused; false with error_.
  bool OpenDevice(int rate);

  uint32_t device_ = 0;  // SDL audio device id; 0 none
  bool parked_ = false;  // opened, then closed by Stop until the next Start
  bool subsystem_ = false;
  int rate_ = 0;
  std::string error_;
  mutable std::mutex ring_lock_;  // guards ring_ and write_
  std::vector<uint8_t> ring_;
  size_t write_ = 0;
};

}  // namespace platform
