// qxsim --wav FILE: the match with its sound, mixed by the game's own sound
// service and mixer with no audio device, written to a WAVE file to be
// listened to.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "match/headless_match.h"

namespace qx {

// Takes "--wav FILE" out of the arguments (the rest go to the usual parser). False with a
// reason when the flag has no file.
bool TakeWavArg(std::vector<std::string>& args, std::filesystem::path& wav, std::string& why);

// Plays the match like RunSim (same seed, teams, level and frame limit; it prints the same
// result line) and writes its sound, 44,100 Hz 16-bit stereo, to `wav`. The sound banks are
// read from the data folder's data/wav. Exit code 0, or 1 with one line on err.
int RunSimWithSound(const TSimArgs& args, const std::filesystem::path& wav, std::ostream& out,
                    std::ostream& err);

}  // namespace qx
