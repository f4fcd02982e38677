// The sound card: one SDL2 audio device at 44,100 Hz, 16-bit stereo, whose
// callback is the mixer's Render. Without an audio device the game runs
// silent: Open reports false and nothing calls Render.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class AudioMixer;

class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default output device and starts it pulling from the mixer (not owned; it must
  // outlive this object). False, with the reason in Error(), when there is no device.
  bool Open(AudioMixer& mixer);
  // Stops the callback and closes the device; Open may be called again.
  void Close();
  bool IsOpen() const { return device_ != 0; }
  // The open device has gone away (unplugged, or its driver failed): nothing it plays is heard.
  // Close it before rendering the mixer anywhere else.
  bool Lost() const;
  const std::string& Error() const { return error_; }

 private:
  uint32_t device_ = 0;  // SDL audio device id; 0 none
  bool subsystem_ = false;
  std::string error_;
};

}  // namespace platform
