// qxsim: plays a computer-against-computer match without a screen and prints
// its hashes and result (see ParseSimArgs for the command line).
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "qxsim/sim_args.h"
#include "qxsim/sim_run.h"
#include "qxsim/sim_sound.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  qx::TSimArgs sim;
  std::string why;
  if (!qx::ParseSimArgs(args, sim, why)) {
    std::cerr << "qxsim: " << why << "\n";
    return 2;
  }
  if (sim.Help) {
    std::cout << qx::SimUsage() << "\n";
    return 0;
  }
  if (!sim.DumpDir.empty() && !std::filesystem::is_directory(sim.DumpDir)) {
    std::cerr << "qxsim: --dump-dir " << sim.DumpDir.string() << " is not a folder\n";
    return 2;
  }
  if (!sim.Wav.empty()) {
    return qx::RunSimWithSound(sim, std::cout, std::cerr);
  }
  return qx::RunSim(sim, std::cout, std::cerr,
                    sim.PngEvery > 0 ? qx::MakeSimFrameWriter() : qx::TFrameWriter{});
}
