// The qxsim driver: loads the data folder, plays one match through THeadlessMatch
// and prints its hash lines and result, optionally writing pictures of frames and
// checking that a restore from a mid-match snapshot plays on identically.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include "match/headless_match.h"
#include "qxsim/sim_args.h"

namespace qx {

// Writes the back buffer of the current frame as a PNG (installed by a build that can
// draw); null: --png-every is refused.
using TFrameWriter = std::function<bool(THeadlessMatch&, const std::filesystem::path&)>;

// Returns the exit code: 0 for a completed run, 1 for a restore mismatch or a refused
// data folder (one line on Err).
int RunSim(const TSimArgs& args, std::ostream& out, std::ostream& err,
           const TFrameWriter& write_png = {});

// The result line's winner: "0", "1", "draw", or "none" while the match is not over.
std::string WinnerText(const THeadlessMatch& m);
// "result winner=W frames=N hash=H" for the match as it stands, with or without sound.
std::string ResultLine(THeadlessMatch& m);

// The frame writer qxsim hands to RunSim: made on its first frame (after the match started).
TFrameWriter MakeSimFrameWriter();

}  // namespace qx
