// qxsim --wav FILE: the match with its sound, mixed by the game's own sound
// service and mixer with no audio device, written to a WAVE file to be
// listened to.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "qxsim/sim_args.h"

namespace qx {

// Plays the match like RunSim (same seed, teams, level and frame limit) and writes its
// sound, 44,100 Hz 16-bit stereo, to args.Wav; the result line names the file in place of
// the hash. The sound banks are read from the data folder's data/wav. Exit code 0, or 1
// with one line on err.
int RunSimWithSound(const TSimArgs& args, std::ostream& out, std::ostream& err);

}  // namespace qx
