#include "platform/audio_output.h"

#include <SDL.h>

#include <span>

#include "platform/audio_mixer.h"

namespace platform {

namespace {

constexpr Uint16 kCallbackFrames = 512;  // about 11.6 ms per callback

void MixCallback(void* userdata, Uint8* stream, int len) {
  auto* mixer = static_cast<AudioMixer*>(userdata);
  mixer->Render(std::span<int16_t>(reinterpret_cast<int16_t*>(stream),
                                   static_cast<size_t>(len) / sizeof(int16_t)));
}

}  // namespace

AudioOutput::~AudioOutput() {
  Close();
}

bool AudioOutput::Open(AudioMixer& mixer) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
    return false;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = kMixChannels;
  want.samples = kCallbackFrames;
  want.callback = MixCallback;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the card wants, so the mixer always renders
  // its own format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    error_ = SDL_GetError();
    Close();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool AudioOutput::Lost() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

void AudioOutput::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to end
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

}  // namespace platform
