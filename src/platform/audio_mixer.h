// The game's mixer: a fixed table of channels, each playing its own position
// in shared decoded sound data, summed into 44,100 Hz 16-bit stereo.
//
// Commands (buffer, play, stop, volume, pan, position) come from any thread:
// they are queued under a short lock and applied by Render, which the audio
// device's callback calls. Render never waits: when a command is being queued
// at that moment it mixes with the channel state it has and takes the
// commands on its next call. A channel's status is what Render has really
// played: a sound that ran out is reported stopped only once it has been mixed
// to its end.
//
// Render is public so a run without an audio device (a match written to a
// WAVE file) produces exactly what the device would have played.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/pcm_allocator.h"

namespace platform {

inline constexpr int kMixRate = 44100;       // output frames per second
inline constexpr int kMixChannels = 2;       // interleaved left, right
inline constexpr int kMixBytesPerFrame = 4;  // 16-bit stereo
inline constexpr int32_t kSilentAttenuation =
    -8000;                                 // hundredths of a decibel; at or below: silent
inline constexpr int32_t kMaxPan = 10000;  // pan units: hundredths of a decibel

// Decoded sound at the output format: interleaved 16-bit stereo frames at 44,100 Hz.
using PcmSamples = std::vector<int16_t, PcmAllocator<int16_t>>;
struct PcmData {
  PcmSamples samples;  // left, right, left, right ...
  size_t Frames() const { return samples.size() / kMixChannels; }
};
using PcmRef = std::shared_ptr<const PcmData>;

// Channel status bits, as the sound code reads them.
inline constexpr uint32_t kStatusPlaying = 0x1;
inline constexpr uint32_t kStatusLooping = 0x4;

class AudioMixer {
 public:
  explicit AudioMixer(int channel_count);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  int ChannelCount() const { return channel_count_; }

  // --- commands, from any thread; a channel number outside the table is ignored ---

  // Puts sound data on a channel (null: none) and stops it; position 0.
  void SetBuffer(int channel, PcmRef pcm);
  // Plays once or looping; from the start, or from where the channel stands.
  void Play(int channel, bool loop, bool from_start);
  void Stop(int channel);
  // Attenuation in hundredths of a decibel (0 full, -8000 and below silent); gain 10^(a/2000).
  void SetAttenuation(int channel, int32_t hundredths_db);
  // Pan in hundredths of a decibel: negative attenuates the right side, positive the left;
  // clamped to -10000..10000.
  void SetPan(int channel, int32_t pan);
  // Play position in frames of the channel's data.
  void SetPosition(int channel, uint32_t frame);
  // kStatusPlaying / kStatusLooping as last commanded or played out; 0 for an unknown channel.
  uint32_t Status(int channel) const;

  // --- the audio callback's work ---

  // Takes the queued commands (unless a command is being queued right now) and mixes the next
  // out.size() / 2 stereo frames of every playing channel into out. Allocates nothing.
  void Render(std::span<int16_t> out);

  // Gain factor (1.0 = 65,536) of an attenuation in hundredths of a decibel.
  static int32_t GainQ16(int32_t hundredths_db);

  // The loudest sample the output reaches: sums above it are turned down by the limiter
  // (about -1 dB of full scale), so a busy moment never clips.
  static constexpr int32_t kLimitLevel = 29204;

 private:
  enum class Op : uint8_t { kBuffer, kPlay, kStop, kAttenuation, kPan, kPosition };
  struct Command {
    Op op;
    int channel;
    int32_t value;      // attenuation, pan or position
    bool loop;          // kPlay
    bool from_start;    // kPlay
    uint32_t sequence;  // status sequence the command belongs to (kBuffer, kPlay, kStop)
    PcmRef pcm;         // kBuffer
  };
  // What the callback owns of one channel.
  struct Voice {
    PcmRef pcm;
    size_t position = 0;  // frame
    bool playing = false;
    bool loop = false;
    uint32_t sequence = 0;
    int32_t attenuation = 0;
    int32_t pan = 0;
    int32_t gain_left = 1 << 16;
    int32_t gain_right = 1 << 16;
  };
  static constexpr uint32_t kSequenceShift = 8;  // status word: sequence << 8 | status bits
  static constexpr size_t kChunkFrames = 1024;   // frames mixed per pass of the accumulator

  bool Valid(int channel) const { return channel >= 0 && channel < channel_count_; }
  // Queues a command that changes the status word (under commands_lock_).
  void QueueStatusChange(Command command, uint32_t status_bits);
  void Queue(Command command);
  void Apply(Command& command);
  void UpdateGains(Voice& voice);
  void MixVoice(Voice& voice, int channel, size_t frames);
  // Writes the accumulator's first `frames` stereo frames to dst through the limiter.
  void Limit(size_t frames, int16_t* dst);

  const int channel_count_;
  std::mutex commands_lock_;     // guards queued_ and next_sequence_
  std::vector<Command> queued_;  // commands not yet taken by Render
  std::vector<uint32_t> next_sequence_;
  std::unique_ptr<std::atomic<uint32_t>[]> status_;  // per channel: sequence << 8 | bits

  // Owned by the thread that renders.
  std::vector<Command> taking_;  // the queue swapped out by Render
  std::vector<Voice> voices_;
  std::vector<int32_t> accumulator_;  // kChunkFrames stereo sums
  int32_t limiter_gain_ = 1 << 16;    // Q16; 1.0 while the sum stays below kLimitLevel
  int32_t limiter_hold_ = 0;          // frames the lowered gain is still held
};

}  // namespace platform
