/*
 * Captures the default SDL capture device as 16-bit little-endian mono into a byte ring. Open
 * sizes the ring and opens the device paused. Start unpauses it. Stop closes the device and parks
 * it, so the next Start reopens it at the same rate with the ring intact. SDL's thread feeds
 * Append through CaptureCallback, while Read and WritePosition copy under the same lock.
 */
#include "platform/audio_capture.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {

// Requested frames per callback, which at two bytes per mono sample asks for 512-byte blocks.
constexpr Uint16 kCaptureFrames = 256;

void CaptureCallback(void* userdata, Uint8* stream, int len) {
  // A negative len becomes an empty span, so Append writes nothing.
  static_cast<AudioCapture*>(userdata)->Append(
      std::span<const uint8_t>(stream, static_cast<size_t>(std::max(len, 0))));
}

}  // namespace

AudioCapture::~AudioCapture() {
  Close();
  if (subsystem_) {
    // Balances only the SDL_InitSubSystem that DeviceExists made for this object.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool AudioCapture::DeviceExists() {
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
      return false;
    }
    subsystem_ = true;
  }
  return SDL_GetNumAudioDevices(1) > 0;
}

bool AudioCapture::Open(int rate, size_t ring_bytes) {
  Close();
  if (!DeviceExists()) {
    error_ = "no capture device";
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(ring_lock_);
    // Rounds down to a whole number of 16-bit samples with a floor of 2: 4097 becomes 4096, and 0
    // or 1 become 2.
    ring_.assign(std::max<size_t>(ring_bytes & ~size_t{1}, 2), 0);
    write_ = 0;
  }
  if (!OpenDevice(rate)) {
    return false;
  }
  // rate_ is set only on success, and a parked Start reopens at it.
  rate_ = rate;
  return true;
}

bool AudioCapture::OpenDevice(int rate) {
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16LSB;
  want.channels = 1;
  want.samples = kCaptureFrames;
  want.callback = CaptureCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The exact format or nothing: the caller tries the next rate itself.
  device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (device_ == 0) {
    error_ = SDL_GetError();
    return false;
  }
  return true;
}

void AudioCapture::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  // Close also forgets a parked device, so Start does nothing until the next Open.
  parked_ = false;
}

void AudioCapture::Start() {
  // A parked device opens again at its rate; the ring keeps what it held.
  if (parked_ && OpenDevice(rate_)) {
    parked_ = false;
  }
  if (device_ != 0) {
    SDL_PauseAudioDevice(device_, 0);
  }
}

void AudioCapture::Stop() {
  // Closed rather than paused: SDL wakes a paused capture device's thread
  // every few milliseconds for nothing.
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    parked_ = true;
  }
}

bool AudioCapture::Lost() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

size_t AudioCapture::WritePosition() const {
  std::lock_guard<std::mutex> hold(ring_lock_);
  return write_;
}

size_t AudioCapture::Read(size_t offset, std::span<uint8_t> out) const {
  std::lock_guard<std::mutex> hold(ring_lock_);
  if (ring_.empty()) {
    return 0;
  }
  const size_t n = std::min(out.size(), ring_.size());
  // The offset is reduced modulo the ring: with 4096 bytes, offset 5000 starts at 904.
  size_t at = offset % ring_.size();
  for (size_t i = 0; i < n; ++i) {
    out[i] = ring_[at];
    at = at + 1 == ring_.size() ? 0 : at + 1;
  }
  return n;
}

void AudioCapture::Append(std::span<const uint8_t> bytes) {
  std::lock_guard<std::mutex> hold(ring_lock_);
  if (ring_.empty()) {
    return;
  }
  for (const uint8_t b : bytes) {
    ring_[write_] = b;
    // The write position wraps to 0 and overwrites the oldest bytes, so a block longer than the
    // ring leaves only its last ring_.size() bytes.
    write_ = write_ + 1 == ring_.size() ? 0 : write_ + 1;
  }
}

}  // namespace platform
