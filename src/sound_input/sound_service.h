// The game's sound service as its callers see it: effects in three layers
// played by number, short menu and event sounds, music, volumes and pause.
// The match and the scenes call only this; the service that plays through the
// sound component implements it, and TSilentSound stands in where no sound is
// wanted (headless matches, tests).
#pragma once

#include <cstdint>

namespace qx {

class TSoundService {
 public:
  virtual ~TSoundService() = default;

  // Music and effect volumes (percent, each clamped to 0..100) onto every loaded channel.
  virtual void SetVolume(int32_t music, int32_t effects) = 0;
  // Stereo pan width, 0 = mono; the match scales its pan values by it.
  virtual int32_t PanWidth() const = 0;
  // Restarts layered effect n (0..127) with a pan and the three layer levels in percent.
  virtual void PlaySE(int32_t n, int32_t pan, int32_t se, int32_t yse, int32_t zse) = 0;
  // Re-levels effect n while it plays, without restarting; false when it is not playing.
  virtual bool AdjustSE(int32_t n, int32_t pan, int32_t se, int32_t yse, int32_t zse) = 0;
  // Stops effect n's three layers; -1 stops every channel from the effects on (music too).
  virtual void StopSE(int32_t n) = 0;
  // Restarts short sound n (0..63) at the music volume when the flag is set, else the effects'.
  virtual void PlaySSE(int32_t n, bool music_volume, int32_t pan) = 0;
  // Restarts short sound n panned toward side 0 or 1 (-1 centred).
  virtual void PlaySSESide(int32_t n, int32_t side) = 0;
  // Asks for short sound n (0..255, others ignored) to play once at the end of this frame.
  virtual void RequestSSE(int32_t n) = 0;
  // Once per frame after the scene step: plays the requested short sounds and clears the set
  // (and keeps the sound going when the sound device went away).
  virtual void Update() = 0;
  // Starts music n (0..63) looping from the beginning.
  virtual void PlayBGM(int32_t n) = 0;
  // Stops music n; -1 stops all music.
  virtual void StopBGM(int32_t n) = 0;
  // Whether music n (-1: any music) is playing.
  virtual bool IsBGMPlaying(int32_t n) const = 0;
  // Stops all music, then every effect channel.
  virtual void StopAll() = 0;
  // Halves every loaded channel's volume (on pause).
  virtual void HalveVolume() = 0;
  // Doubles every loaded channel's volume (on resume).
  virtual void DoubleVolume() = 0;
  // Mutes (or unmutes) the music, and the effects too when the second flag is set.
  virtual void Mute(bool mute, bool also_effects) = 0;
};

// Plays nothing and remembers only the settings, so callers read back what they set. Test fakes
// derive from it and override only the calls they record.
class TSilentSound : public TSoundService {
 public:
  void SetVolume(int32_t music, int32_t effects) override {
    music_ = music;
    effects_ = effects;
  }
  int32_t PanWidth() const override { return pan_width_; }
  void SetPanWidth(int32_t w) { pan_width_ = w; }
  void PlaySE(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  bool AdjustSE(int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  void StopSE(int32_t) override {}
  void PlaySSE(int32_t, bool, int32_t) override {}
  void PlaySSESide(int32_t, int32_t) override {}
  void RequestSSE(int32_t) override {}
  void Update() override {}
  void PlayBGM(int32_t) override {}
  void StopBGM(int32_t) override {}
  bool IsBGMPlaying(int32_t) const override { return false; }
  void StopAll() override {}
  void HalveVolume() override {}
  void DoubleVolume() override {}
  void Mute(bool, bool) override {}
  int32_t MusicVolume() const { return music_; }
  int32_t EffectVolume() const { return effects_; }

 private:
  int32_t music_ = 100;
  int32_t effects_ = 100;
  int32_t pan_width_ = 0;
};

}  // namespace qx
