// qxsim: plays a computer-against-computer match without a screen and prints
// its hashes and result (see RunSim for the command line).
#include <iostream>
#include <string>
#include <vector>

#include "app/sim_frame_writer.h"
#include "match/headless_match.h"
#include "sim_sound.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  qx::TSimArgs sim;
  std::string why;
  std::filesystem::path wav;
  if (!qx::TakeWavArg(args, wav, why) || !qx::ParseSimArgs(args, sim, why)) {
    std::cerr << "qxsim: " << why << "\n";
    return 2;
  }
  if (!wav.empty()) {
    return qx::RunSimWithSound(sim, wav, std::cout, std::cerr);
  }
  return qx::RunSim(sim, std::cout, std::cerr,
                    sim.PngEvery > 0 ? qx::MakeSimFrameWriter() : qx::TFrameWriter{});
}
