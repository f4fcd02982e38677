// Drives the qxdata and qxarc programs (found beside this test's executable):
// the command line that the play script uses, its one-line refusals, and
// qxarc's verdict on every archive the build writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/support/pack_fixture.h"

namespace qxdata {
namespace {

namespace fs = std::filesystem;

fs::path Beside(const char* name) {
  return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

struct RunResult {
  int code = -1;
  std::string out;  // stdout and stderr together
};

RunResult RunCommand(const std::string& command) {
  RunResult r;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return r;
  }
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), buf.size(), pipe) != nullptr) {
    r.out += buf.data();
  }
  const int status = ::pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

fs::path RepoSourceFolder() {
  const char* root = std::getenv("QX_SOURCE_DIR");
  return fs::path(root != nullptr ? root : ".") / "data-src";
}

class ToolRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(Beside("qxdata")) || !fs::exists(Beside("qxarc"))) {
      GTEST_FAIL() << "qxdata or qxarc not built beside this test";
    }
  }
  testing::ScratchFolder folder_;
};

TEST_F(ToolRun, BuildsAFolderThatQxarcVerifies) {
  const RunResult build = RunCommand(Quote(Beside("qxdata")) + " build " + Quote(folder_.Path()) +
                                     " --src " + Quote(RepoSourceFolder()));
  ASSERT_EQ(build.code, 0) << build.out;
  struct Expect {
    const char* file;
    const char* args;  // what the game demands of it
  };
  const Expect archives[] = {{"QXData.nk2", "--tag QXDT --version 0.5.0"},
                             {"defteam.nk2", "--tag DEFT --version 0.2.0"},
                             {"fixteam.nk2", "--tag FIXT --version 0.0.0"}};
  for (const Expect& a : archives) {
    const RunResult v = RunCommand(Quote(Beside("qxarc")) + " verify " +
                                   Quote(folder_.Path() / "data" / a.file) + " " + a.args);
    EXPECT_EQ(v.code, 0) << a.file << ": " << v.out;
  }
  // Every other archive the build wrote must pass the plain check as well.
  for (const auto& entry : fs::recursive_directory_iterator(folder_.Path())) {
    if (entry.path().extension() == ".nk2") {
      const RunResult v = RunCommand(Quote(Beside("qxarc")) + " verify " + Quote(entry.path()));
      EXPECT_EQ(v.code, 0) << entry.path() << ": " << v.out;
    }
  }
}

TEST_F(ToolRun, RefusesWithOneLineAndWritesNothing) {
  const fs::path src = folder_.Path() / "src";
  fs::create_directories(src);
  for (const auto& entry : fs::directory_iterator(RepoSourceFolder())) {
    if (entry.is_regular_file()) {  // the tables; the sound sources are not needed here
      fs::copy_file(entry.path(), src / entry.path().filename());
    }
  }
  std::ofstream(src / "ranks.txt", std::ios::app) << "0 again 0 1 2 3 4 5 6 7 8\n";
  const fs::path out = folder_.Path() / "out";
  const RunResult r =
      RunCommand(Quote(Beside("qxdata")) + " build " + Quote(out) + " --src " + Quote(src));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out.rfind("qxdata: ranks.txt:", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("column 0 already given"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  EXPECT_FALSE(fs::exists(out));

  // "check" finds the same fault without an output folder.
  const RunResult check = RunCommand(Quote(Beside("qxdata")) + " check --src " + Quote(src));
  EXPECT_EQ(check.code, 1);
  EXPECT_NE(check.out.find("column 0 already given"), std::string::npos) << check.out;
  const RunResult sound =
      RunCommand(Quote(Beside("qxdata")) + " check --src " + Quote(RepoSourceFolder()));
  EXPECT_EQ(sound.code, 0) << sound.out;

  const RunResult usage = RunCommand(Quote(Beside("qxdata")) + " make");
  EXPECT_NE(usage.code, 0);
}

}  // namespace
}  // namespace qxdata
