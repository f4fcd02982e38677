#include "sound_input/sound_capture.h"

#include <algorithm>

#include "sound_input/sound_channels.h"

namespace qx {

namespace {

constexpr int32_t kCaptureRate = 44100;
constexpr int32_t kFallbackRate = 22050;
constexpr int32_t kCaptureBits = 16;

}  // namespace

TDDSDCapture::TDDSDCapture() : ok_(device_.DeviceExists()) {}

void TDDSDCapture::SetUp() {
  if (SetupCaptureBuffer(kCaptureRate, kCaptureBits, false, kCaptureRingBytes) ||
      SetupCaptureBuffer(kFallbackRate, kCaptureBits, false, kCaptureRingBytes) || !ok_) {
    return;
  }
  // A microphone that is there but cannot be opened in either format: logged, with the audio
  // layer's reason where a result code would stand; the game goes on without it.
  DSDebugMessage("DirectSoundCaptureBufferオブジェクトの生成に失敗しました。(" + device_.Error() +
                 ")");
}

bool TDDSDCapture::SetupCaptureBuffer(int32_t rate, int32_t bits, bool stereo, size_t size) {
  if (!ok_) {
    return false;
  }
  device_.Close();
  ready_ = false;
  capturing_ = false;
  if (bits != kCaptureBits || stereo || WaveFormatFlag(rate, bits, stereo) == 0) {
    return false;  // the walker reads 16-bit mono samples only
  }
  ready_ = device_.Open(rate, size);
  rate_ = ready_ ? rate : 0;
  return ready_;
}

void TDDSDCapture::Start() {
  if (ready_ && !capturing_) {
    device_.Start();
    capturing_ = true;
  }
}

void TDDSDCapture::Stop() {
  if (ready_) {
    device_.Stop();
    capturing_ = false;
  }
}

bool TDDSDCapture::CheckLost() {
  if (ready_ && device_.Lost()) {
    DSDebugMessage("DirectSoundCaptureBufferのロックに失敗しました");
    device_.Close();
    ready_ = false;
    capturing_ = false;
  }
  return !ready_;
}

size_t TDDSDCapture::GetReadPosition() {
  if (CheckLost()) {
    return 0;
  }
  return device_.WritePosition();
}

size_t TDDSDCapture::ReadData(size_t offset, std::span<uint8_t> out) {
  if (CheckLost()) {
    return 0;
  }
  return device_.Read(offset, out.first(std::min(out.size(), kCaptureRingBytes)));
}

}  // namespace qx
