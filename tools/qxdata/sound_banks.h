// The game's sound banks, made from data-src/sound: effects.txt (the effect
// synthesiser's definitions) and music.txt (tracks and jingles). Every effect
// gets three layers (se, yse, zse); a short sound (sse) may be an effect, a
// jingle or both mixed; music goes to bgm. Every bank is numbered from 000
// without a gap. The files are rendered on several threads and written only
// when the sources (or the sound font) changed since the last build.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data_pack.h"
#include "pack_sources.h"
#include "sound_music.h"
#include "sound_synth.h"

namespace qxdata {

inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

struct SoundSources {
  std::vector<EffectDef> effects;
  std::vector<TuneDef> tunes;
  std::string fingerprint;  // of the sources, the sound font and the renderer
};

struct SoundBuildOptions {
  std::filesystem::path sound_font = kDefaultSoundFont;
  int threads = 0;  // 0: one a core, at most four
};

// Reads and checks the sources of `folder` (numbering included). Throws DataError.
SoundSources ReadSoundSources(const std::filesystem::path& folder,
                              const SoundBuildOptions& options);

// Every effect that the motion and shot tables play is made by the effect source. Throws
// DataError naming the table's row.
void CheckTableSounds(const PackSources& tables, const SoundSources& sounds);

// Renders every bank file in memory: "data/wav/se/se/se000.ogg", ... Throws DataError.
std::vector<PackFile> MakeSoundBanks(const SoundSources& sources, const SoundBuildOptions& options);

struct SoundBuildReport {
  bool rebuilt = false;  // false: the banks were up to date
  size_t files = 0;
};

// Makes the banks below `program_folder` unless they are up to date, and removes bank files
// that the sources no longer make.
SoundBuildReport BuildSoundBanks(const SoundSources& sources,
                                 const std::filesystem::path& program_folder,
                                 const SoundBuildOptions& options);

}  // namespace qxdata
