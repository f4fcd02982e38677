/*
 * Mixes a fixed table of channels into 16-bit stereo. Control calls check the channel and queue a
 * Command under commands_lock_. Those that change play state also stamp the channel's atomic
 * status word with a fresh per-channel sequence number. Render swaps the queue out without
 * blocking and applies each command to the Voice it alone owns. For each chunk of up to
 * kChunkFrames, it sums every playing voice into 32-bit accumulators and passes them through the
 * peak limiter into the output. MixVoice reports a sound played out only if the status word still
 * carries that voice's sequence.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// Q16 fixed point: 65536 is a gain of 1.0.
constexpr int32_t kUnityGain = 1 << 16;
constexpr size_t kReservedCommands = 4096;  // a frame's worth of commands without reallocating

}  // namespace

AudioMixer::AudioMixer(int channel_count)
    : channel_count_(std::max(channel_count, 0)),
      next_sequence_(static_cast<size_t>(channel_count_), 0),
      status_(std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(channel_count_))),
      voices_(static_cast<size_t>(channel_count_)),
      accumulator_(kChunkFrames * kMixChannels) {
  // Both vectors keep their capacity through Render's swap and clear, so taking commands allocates
  // nothing until one frame queues more than this many.
  queued_.reserve(kReservedCommands);
  taking_.reserve(kReservedCommands);
}

int32_t AudioMixer::GainQ16(int32_t hundredths_db) {
  // At or below -8000 the result is exactly 0 rather than the tiny gain the formula would give.
  if (hundredths_db <= kSilentAttenuation) {
    return 0;
  }
  if (hundredths_db >= 0) {
    return kUnityGain;
  }
  // For example, -600 gives 10^-0.3, about 0.501, which is 32846 in Q16.
  return static_cast<int32_t>(std::lround(std::pow(10.0, hundredths_db / 2000.0) * kUnityGain));
}

// --- commands ---

void AudioMixer::Queue(Command command) {
  std::lock_guard<std::mutex> hold(commands_lock_);
  queued_.push_back(std::move(command));
}

void AudioMixer::QueueStatusChange(Command command, uint32_t status_bits) {
  std::lock_guard<std::mutex> hold(commands_lock_);
  const size_t ch = static_cast<size_t>(command.channel);
  // The status word carries the number of the command that set it, so the callback's "played
  // out" never overwrites a later play.
  const uint32_t sequence =
      ++next_sequence_[ch] & (std::numeric_limits<uint32_t>::max() >> kSequenceShift);
  command.sequence = sequence;
  // Stored at queue time, so Status shows the command before Render applies it; the release store
  // pairs with Status's acquire load.
  status_[ch].store(sequence << kSequenceShift | status_bits, std::memory_order_release);
  queued_.push_back(std::move(command));
}

void AudioMixer::SetBuffer(int channel, PcmRef pcm) {
  if (Valid(channel)) {
    QueueStatusChange(Command{Op::kBuffer, channel, 0, false, false, 0, std::move(pcm)}, 0);
  }
}

void AudioMixer::Play(int channel, bool loop, bool from_start) {
  if (Valid(channel)) {
    const uint32_t bits = kStatusPlaying | (loop ? kStatusLooping : 0);
    QueueStatusChange(Command{Op::kPlay, channel, 0, loop, from_start, 0, nullptr}, bits);
  }
}

void AudioMixer::Stop(int channel) {
  if (Valid(channel)) {
    QueueStatusChange(Command{Op::kStop, channel, 0, false, false, 0, nullptr}, 0);
  }
}

void AudioMixer::SetAttenuation(int channel, int32_t hundredths_db) {
  if (Valid(channel)) {
    Queue(Command{Op::kAttenuation, channel, hundredths_db, false, false, 0, nullptr});
  }
}

void AudioMixer::SetPan(int channel, int32_t pan) {
  if (Valid(channel)) {
    Queue(Command{Op::kPan, channel, std::clamp(pan, -kMaxPan, kMaxPan), false, false, 0, nullptr});
  }
}

void AudioMixer::SetPosition(int channel, uint32_t frame) {
  if (Valid(channel)) {
    const auto value =
        static_cast<int32_t>(std::min<uint32_t>(frame, std::numeric_limits<int32_t>::max()));
    Queue(Command{Op::kPosition, channel, value, false, false, 0, nullptr});
  }
}

uint32_t AudioMixer::Status(int channel) const {
  if (!Valid(channel)) {
    return 0;
  }
  // Drops the sequence, leaving only the low 8 status bits.
  return status_[static_cast<size_t>(channel)].load(std::memory_order_acquire) &
         ((1u << kSequenceShift) - 1);
}

// --- rendering ---

void AudioMixer::UpdateGains(Voice& voice) {
  // Pan attenuates one side only: negative values the right, positive the left.
  const int32_t left = voice.attenuation + std::min(0, -voice.pan);
  // For example, attenuation -1000 with pan 3000 gives left -4000 and right -1000, and pan -3000
  // gives the reverse.
  const int32_t right = voice.attenuation + std::min(0, voice.pan);
  // A silent attenuation zeroes both sides whatever the pan, and a side whose sum reaches -8000
  // also gets 0 from GainQ16.
  voice.gain_left = voice.attenuation <= kSilentAttenuation ? 0 : GainQ16(std::max(left, -kMaxPan));
  voice.gain_right =
      voice.attenuation <= kSilentAttenuation ? 0 : GainQ16(std::max(right, -kMaxPan));
}

void AudioMixer::Apply(Command& command) {
  Voice& voice = voices_[static_cast<size_t>(command.channel)];
  switch (command.op) {
    case Op::kBuffer:
      // The previous buffer's reference is released here, on the rendering thread.
      voice.pcm = std::move(command.pcm);
      voice.position = 0;
      voice.playing = false;
      // Each status-changing op records its sequence so MixVoice can tell whether its played-out
      // report is still current.
      voice.sequence = command.sequence;
      break;
    case Op::kPlay:
      if (command.from_start) {
        voice.position = 0;
      }
      voice.playing = true;
      voice.loop = command.loop;
      voice.sequence = command.sequence;
      break;
    case Op::kStop:
      voice.playing = false;
      voice.sequence = command.sequence;
      break;
    case Op::kAttenuation:
      voice.attenuation = command.value;
      UpdateGains(voice);
      break;
    case Op::kPan:
      voice.pan = command.value;
      UpdateGains(voice);
      break;
    case Op::kPosition:
      // A position past the end is accepted: the next MixVoice treats it as played out, or wraps
      // to 0 when looping.
      voice.position = static_cast<size_t>(command.value);
      break;
  }
}

void AudioMixer::MixVoice(Voice& voice, int channel, size_t frames) {
  const size_t length = voice.pcm != nullptr ? voice.pcm->Frames() : 0;
  size_t done = 0;
  while (done < frames && voice.playing) {
    if (voice.position >= length) {
      // The length check keeps a looping voice with empty or missing data from spinning forever.
      if (voice.loop && length > 0) {
        voice.position = 0;
        continue;
      }
      // Played out: report it unless a later command has already changed the channel.
      voice.playing = false;
      uint32_t expected = voice.sequence << kSequenceShift | kStatusPlaying;
      // The exchange succeeds only when the word still holds this sequence with just the playing
      // bit. A newer queued command, or kStatusLooping, leaves the word unchanged.
      status_[static_cast<size_t>(channel)].compare_exchange_strong(
          expected, voice.sequence << kSequenceShift, std::memory_order_acq_rel);
      break;
    }
    // Frames left in this chunk or in the data, whichever is fewer.
    const size_t run = std::min(frames - done, length - voice.position);
    const int16_t* src = voice.pcm->samples.data() + voice.position * kMixChannels;
    int32_t* acc = accumulator_.data() + done * kMixChannels;
    const int64_t gl = voice.gain_left;
    const int64_t gr = voice.gain_right;
    for (size_t i = 0; i < run; ++i) {
      // At unity gain, 1000 * 65536 >> 16 = 1000. Sums of several voices may exceed 16 bits, which
      // Limit then brings down.
      acc[2 * i] += static_cast<int32_t>((src[2 * i] * gl) >> 16);
      acc[2 * i + 1] += static_cast<int32_t>((src[2 * i + 1] * gr) >> 16);
    }
    voice.position += run;
    done += run;
  }
}

void AudioMixer::Limit(size_t frames, int16_t* dst) {
  // A peak limiter: a frame whose sum would pass kLimitLevel lowers the gain at once to just
  // reach it; the gain then holds for 20 ms, so the next peaks of the same loud sound stay
  // under the level instead of being pressed flat against it, and returns to 1.0 over about
  // 100 ms. While the sums stay below the level and the gain is back at 1.0, samples pass
  // unchanged.
  constexpr int32_t kUnity = 1 << 16;
  // 44100 / 50 = 882 frames.
  constexpr int32_t kHoldFrames = kMixRate / 50;
  constexpr int kReleaseShift = 12;  // 1/4096 of the way back each frame
  for (size_t f = 0; f < frames; ++f) {
    const int32_t left = accumulator_[2 * f];
    const int32_t right = accumulator_[2 * f + 1];
    const int64_t peak = std::max(std::abs(static_cast<int64_t>(left)),
                                  std::abs(static_cast<int64_t>(right)));
    if (peak * limiter_gain_ > static_cast<int64_t>(kLimitLevel) << 16) {
      // The gain that maps this peak exactly to kLimitLevel: a peak of 58408 gives 32768, half.
      limiter_gain_ = static_cast<int32_t>((static_cast<int64_t>(kLimitLevel) << 16) / peak);
      limiter_hold_ = kHoldFrames;
    }
    const auto scaled = [this](int32_t sum) {
      const int64_t v = (static_cast<int64_t>(sum) * limiter_gain_) >> 16;
      // Keeps the output within ±kLimitLevel, well inside int16_t.
      return static_cast<int16_t>(std::clamp<int64_t>(v, -kLimitLevel, kLimitLevel));
    };
    dst[2 * f] = scaled(left);
    dst[2 * f + 1] = scaled(right);
    if (limiter_hold_ > 0) {
      --limiter_hold_;
    } else if (limiter_gain_ < kUnity) {
      // From 32768, the first step is (65536 - 32768) >> 12 = 8, and steps shrink toward the floor
      // of 1.
      limiter_gain_ += std::max(1, (kUnity - limiter_gain_) >> kReleaseShift);
    }
  }
}

void AudioMixer::Render(std::span<int16_t> out) {
  {
    // taking_ is empty here, so a missed lock simply applies nothing this call.
    std::unique_lock<std::mutex> hold(commands_lock_, std::try_to_lock);
    if (hold.owns_lock()) {
      std::swap(queued_, taking_);
    }
  }
  for (Command& command : taking_) {
    Apply(command);
  }
  taking_.clear();

  // Whole stereo frames, mixed in chunks: 1025 frames become passes of 1024 and 1.
  const size_t total = out.size() / kMixChannels;
  for (size_t start = 0; start < total; start += kChunkFrames) {
    const size_t frames = std::min(kChunkFrames, total - start);
    // Only the frames this pass writes are cleared.
    std::fill_n(accumulator_.begin(), frames * kMixChannels, 0);
    for (int ch = 0; ch < channel_count_; ++ch) {
      Voice& voice = voices_[static_cast<size_t>(ch)];
      if (voice.playing) {
        MixVoice(voice, ch, frames);
      }
    }
    Limit(frames, out.data() + start * kMixChannels);
  }
  // An odd trailing sample (never asked for by a stereo device) stays silent.
  if (out.size() % kMixChannels != 0) {
    out.back() = 0;
  }
}

}  // namespace platform
