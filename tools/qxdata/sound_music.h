// The music: tracks written as note sequences and played through a General
// MIDI sound font at build time. The source, one definition per track:
//
//   track bgm 2 court_a     # loops; "tune sse 7 win" plays once
//   tempo 168               # beats a minute
//   bars 8                  # of four beats
//   part lead 80 volume 100 pan 64      # name, General MIDI program (or "drums")
//     o5 l8 c e g >c< [g e]2 (ceg)4 r4  # notes: octave, lengths, chords, repeats
//   part beat drums
//     hit 36 x...x...x...x...           # key, one letter a sixteenth
//
// A part shorter than the track repeats to fill it. A looping track renders
// as a seamless loop (the tails of its last notes sound into its start), its
// length a multiple of 256 frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sound_audio.h"
#include "sound_lines.h"

namespace qxdata {

inline constexpr int kTicksPerBeat = 480;

struct NoteEvent {
  int64_t tick = 0;
  uint8_t channel = 0;
  uint8_t key = 0;
  uint8_t velocity = 0;  // 0: the note ends
};

struct PartSetup {
  std::string name;
  uint8_t channel = 0;
  int program = 0;  // -1: drums
  int volume = 100;
  int pan = 64;
};

struct TuneDef {
  SoundSlot slot;
  bool loops = false;
  double tempo = 120;
  int bars = 0;
  std::vector<PartSetup> parts;
  std::vector<NoteEvent> events;  // sorted by tick, note ends first

  int64_t Ticks() const { return static_cast<int64_t>(bars) * 4 * kTicksPerBeat; }
  // Frames of one pass: for a loop rounded up to whole 256-frame blocks (at least 8,192).
  size_t Frames() const;
};

// Reads every track and tune of a music source. Throws DataError (file, line, reason).
std::vector<TuneDef> ParseTunes(const std::string& file, std::string_view text);

// The tune played through a fresh sound-font synthesiser (so the same source always sounds
// the same), its peak at kMusicPeak; a track loops seamlessly. Throws DataError when the sound
// font cannot be loaded.
StereoSound RenderTune(const TuneDef& tune, const std::filesystem::path& sound_font);

// FluidSynth fills tables that every synthesiser shares when the first one is made, and marks
// them filled before it has: a synthesiser made on another thread meanwhile renders from
// half-filled tables, and the tune comes out different from one build to the next. Called
// once on one thread before tunes are rendered side by side.
void PrepareSynthesisers();

}  // namespace qxdata
