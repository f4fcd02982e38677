// Drives the qxsim program itself on the pack built from the repository's
// sources: the answers a user reads for a help request, a dump folder that
// does not exist and a restore point the match never reaches.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/pack_fixture.h"

namespace qxdata::testing {
namespace {

namespace fs = std::filesystem;

// The binary is looked up beside the running test program, found through the Linux /proc/self/exe
// link, so both must be built into the same folder.
fs::path ToolPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "qxsim"; }

// Wraps the string in single quotes for the shell; each embedded quote becomes '\'' (close,
// escaped quote, reopen), so it's turns into 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) {
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return q + "'";
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class QxsimTool : public RepoPackSuite {
 protected:
  void SetUp() override {
    if (!fs::exists(ToolPath())) {
      GTEST_FAIL() << "qxsim not built beside " << ToolPath();
    }
  }

  // Runs the tool through the shell with stdout and stderr redirected to two files in the scratch
  // folder, then reads both back; every call overwrites the same two files.
  ToolRun Qxsim(const std::vector<std::string>& args) const {
    std::string command = Quote(ToolPath().string());
    for (const auto& a : args) {
      command += " " + Quote(a);
    }
    const fs::path out = scratch_.Path() / "stdout";
    const fs::path err = scratch_.Path() / "stderr";
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const int raw = std::system(command.c_str());
    // A run that ends by a signal rather than an exit reports status -1, the same value as
    // ToolRun's default.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  }

  ScratchFolder scratch_;
};

TEST_F(QxsimTool, HelpPrintsTheUsageAndSucceeds) {
  const ToolRun run = Qxsim({"--help"});
  EXPECT_EQ(run.status, 0);
  // rfind starting at position 0 can only match at the very start, so this checks that the output
  // begins with the usage line.
  EXPECT_EQ(run.out.rfind("usage: qxsim --data DIR --seed N", 0), 0u) << run.out;
  EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST_F(QxsimTool, AMissingDumpFolderIsRefusedBeforeTheMatch) {
  const fs::path missing = scratch_.Path() / "no-such-folder";
  const ToolRun run = Qxsim({"--data", Folder().string(), "--seed", "7", "--frames", "30",
                         "--restore-at", "10", "--dump-dir", missing.string()});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("is not a folder"), std::string::npos) << run.err;
  // No "result" on stdout shows the refusal came before any match was played.
  EXPECT_EQ(run.out.find("result"), std::string::npos) << run.out;
}

TEST_F(QxsimTool, ARestorePointPastTheEndIsSaidSoNotCalledAMismatch) {
  const ToolRun run = Qxsim(
      {"--data", Folder().string(), "--seed", "7", "--frames", "30", "--restore-at", "40"});
  // Exit status 2 is expected to set this case apart from the failure status checked in the
  // missing-folder case.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("past the end of the match (frame 30)"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("mismatch"), std::string::npos) << run.out;
}

TEST_F(QxsimTool, ARestorePointInsideTheMatchStillReplaysToTheSameEnd) {
  const fs::path dumps = scratch_.Path() / "dumps";
  fs::create_directories(dumps);
  const ToolRun run = Qxsim({"--data", Folder().string(), "--seed", "7", "--frames", "60",
                         "--restore-at", "20", "--dump-dir", dumps.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  // Sixty frames with a restore at frame 20 keep the restore point inside the match, unlike the
  // frame-40-of-30 case above.
  EXPECT_NE(run.out.find("restore ok"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace qxdata::testing
