// Drives the qxarc program itself: found beside this test's own executable,
// a failure when it has not been built (the build makes it first).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/qd_arc.h"

namespace qx {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The tool is looked for in the folder of the running test binary, found through the
// /proc/self/exe link. The working directory has no bearing on it.
fs::path ToolPath() {
  return fs::read_symlink("/proc/self/exe").parent_path() / "qxarc";
}

class QxarcTool : public ::testing::Test {
 protected:
  // When the tool is missing, GTEST_FAIL returns from SetUp before mkdtemp runs. That leaves dir_
  // empty, and TearDown then skips removal. mkdtemp rewrites the XXXXXX in place, which is why it
  // gets the mutable buffer of a std::string.
  void SetUp() override {
    if (!fs::exists(ToolPath())) {
      GTEST_FAIL() << "qxarc not built beside " << ToolPath();
    }
    std::string pattern = (fs::temp_directory_path() / "qxarcXXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  // The error_code overload of remove_all keeps a failed cleanup from throwing out of TearDown.
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) {
      fs::remove_all(dir_, ec);
    }
  }

  // The status is the tool's exit code, or -1 when the process did not exit normally. The out and
  // err fields hold everything the tool wrote to stdout and stderr.
  struct Run {
    int status;
    std::string out;
    std::string err;
  };

  // Wraps a string in single quotes for the shell. Each embedded quote becomes '\'' (close,
  // escaped quote, reopen), so it's becomes 'it'\''s' and reaches the tool unchanged.
  static std::string Quote(const std::string& s) {
    std::string q = "'";
    for (const char c : s) {
      q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
  }

  static std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Runs the tool through the shell, redirecting stdout and stderr into two files in the scratch
  // folder, then reads both back. Each run truncates both files, so no output from an earlier run
  // can leak into this result.
  Run Qxarc(const std::vector<std::string>& args) const {
    std::string command = Quote(ToolPath().string());
    for (const auto& a : args) {
      command += " " + Quote(a);
    }
    command += " >" + Quote((dir_ / "stdout").string()) + " 2>" + Quote((dir_ / "stderr").string());
    const int raw = std::system(command.c_str());
    // WIFEXITED and WEXITSTATUS unpack the wait status that std::system returns. A run ended by a
    // signal is reported as -1 rather than as an exit code.
    Run run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "stdout"), Slurp(dir_ / "stderr")};
    return run;
  }

  // Creates or truncates the named file in the scratch folder. It returns the full path as a
  // string, ready to pass as a tool argument.
  std::string Write(const std::string& name, const Bytes& bytes) const {
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

  Bytes Read(const std::string& name) const {
    const std::string s = Slurp(dir_ / name);
    return Bytes(s.begin(), s.end());
  }

  // Builds a full path in the scratch folder without creating anything, as used for outputs the
  // tool should write.
  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// The fixed seed gives the same bytes in every run. Taking each value mod 16 keeps it in 0..15, so
// a byte repeats often enough for compression to shrink the data.
Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes out(n);
  for (auto& b : out) {
    b = static_cast<std::uint8_t>(gen() % 16);  // some repetition, so packing pays
  }
  return out;
}

// Runs once with compression and once without. Each run checks packing, verify with and without a
// matching tag and version, the exact list output, and byte-exact extraction of both members.
TEST_F(QxarcTool, PackedArchivesVerifyListAndExtractByteExact) {
  const Bytes consts(984, 7);
  const Bytes cells = RandomBytes(20000, 3);
  const std::string a = Write("qxini.vek", consts);
  const std::string b = Write("QXBMPData.vek", cells);
  for (const bool compress : {true, false}) {
    std::vector<std::string> pack = {"pack", "--tag", "qxdt", "--version", "0.5.0"};
    if (compress) {
      pack.push_back("--compress");
    }
    pack.insert(pack.end(), {P("out.nk2"), a, b});
    const Run packed = Qxarc(pack);
    ASSERT_EQ(packed.status, 0) << packed.err;

    EXPECT_EQ(Qxarc({"verify", P("out.nk2")}).status, 0);
    // The tag is packed as "qxdt" but checked as "QXDT", and verify still passes. The list output
    // below also shows it upper-cased.
    const Run verified = Qxarc({"verify", P("out.nk2"), "--tag", "QXDT", "--version", "0.5.0"});
    EXPECT_EQ(verified.status, 0) << verified.err;

    // The stored sizes in the expected list are read from the archive itself through TQDAStream.
    // Only the format and the original sizes 984 and 20000 are fixed by the test.
    const Bytes archive = Read("out.nk2");
    TQDAStream opened;
    ASSERT_TRUE(opened.OpenBytes(archive).ok());
    const auto& e = opened.Entries();
    ASSERT_EQ(e.size(), 2u);
    // The expected output is four header lines, then one line per member in packing order: name,
    // stored size, original size.
    const std::string expected = std::string("tag QXDT\nversion 0.5.0\ncompressed ") +
                                 (compress ? "1" : "0") + "\ndigest ok\nqxini.vek " +
                                 std::to_string(e[0].StoredSize) + " 984\nQXBMPData.vek " +
                                 std::to_string(e[1].StoredSize) + " 20000\n";
    EXPECT_EQ(Qxarc({"list", P("out.nk2")}).out, expected);
    if (compress) {
      // Only the compressed run requires the stored size to fall below the original 20000 bytes.
      // The stored-only run may keep it equal.
      EXPECT_LT(e[1].StoredSize, 20000u);
    }

    // The member is asked for as "qxbmpdata.VEK" although it was packed as "QXBMPData.vek", so
    // extraction must match names regardless of case.
    ASSERT_EQ(Qxarc({"extract", P("out.nk2"), "qxbmpdata.VEK", P("cells.out")}).status, 0);
    EXPECT_EQ(Read("cells.out"), cells);
    ASSERT_EQ(Qxarc({"extract", P("out.nk2"), "qxini.vek", P("consts.out")}).status, 0);
    EXPECT_EQ(Read("consts.out"), consts);
  }
}

// Writes and reads back the same record in packed and plain form. Each time the bytes must come
// back unchanged, and the written file must pass the whole-file digest check.
TEST_F(QxarcTool, RecordFilesRoundTrip) {
  const Bytes record = RandomBytes(13460, 8);
  const std::string in = Write("record.bin", record);
  for (const bool packed : {true, false}) {
    std::vector<std::string> write = {"record-write", "--tag", "GREC", "--version", "0.0"};
    std::vector<std::string> read = {"record-read"};
    if (packed) {
      write.push_back("--packed");
      read.push_back("--packed");
    }
    write.insert(write.end(), {P("rec.nk2"), in});
    read.insert(read.end(), {P("rec.nk2"), P("back.bin")});
    ASSERT_EQ(Qxarc(write).status, 0);
    const Run back = Qxarc(read);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(Read("back.bin"), record);
    EXPECT_TRUE(QdaCheckFileDigest(Read("rec.nk2")).ok());
  }
}

// Builds a set of damaged inputs, then runs every bad invocation. Each one must exit 1, print
// nothing on stdout, and print exactly one stderr line starting "qxarc: ".
TEST_F(QxarcTool, EveryRefusalIsOneLineAndExitOne) {
  const std::string member = Write("m.bin", Bytes(100, 1));
  ASSERT_EQ(
      Qxarc({"pack", "--tag", "PAL", "--version", "0.1.0", "--compress", P("good.nk2"), member})
          .status,
      0);
  Bytes damaged = Read("good.nk2");
  // Flipping the lowest bit of the last byte leaves the size and layout intact, so only a content
  // check such as the digest can notice the damage.
  damaged.back() ^= 1;
  Write("damaged.nk2", damaged);
  Bytes crafted = Read("good.nk2");
  crafted[44] = 0xFF;  // entry count far past the file
  Write("crafted.nk2", crafted);
  // A file of 100 zero bytes, used as input that is not a usable archive.
  Write("short.nk2", Bytes(100, 0));
  ASSERT_EQ(
      Qxarc({"record-write", "--tag", "QXCH", "--version", "0.0", "--packed", P("rec.nk2"), member})
          .status,
      0);
  // The same last-bit flip as damaged.nk2, applied this time to a packed record file.
  Bytes bad_record = Read("rec.nk2");
  bad_record.back() ^= 1;
  Write("badrec.nk2", bad_record);
  // A member whose name is 244 characters long, used in one of the pack refusals below.
  const std::string long_name = Write(std::string(244, 'n'), {1});

  // Among the refusals: a record version with three parts (records were written with "0.0"), an
  // archive version with two parts or a part of 256, and a packed record read from a pack archive.
  const std::vector<std::vector<std::string>> refusals = {
      {},
      {"explode"},
      {"list"},
      {"list", P("missing.nk2")},
      {"list", P("short.nk2")},
      {"list", P("crafted.nk2")},
      {"list", dir_.string()},
      {"extract", P("good.nk2"), "nope.bin", P("x")},
      {"extract", P("good.nk2"), "two\nlines", P("x")},
      {"extract", P("good.nk2"), "m.bin"},
      {"verify", P("damaged.nk2")},
      {"verify", P("good.nk2"), "--tag", "QXDT"},
      {"verify", P("good.nk2"), "--version", "0.2.0"},
      {"verify", P("good.nk2"), "--version", "0.1"},
      {"verify", P("good.nk2"), "--version", "0.1.256"},
      {"verify", P("good.nk2"), "--tag"},
      {"verify", P("crafted.nk2")},
      {"pack", "--version", "0.1.0", P("o.nk2"), member},
      {"pack", "--tag", "X", "--version", "0.1.0", P("o.nk2"), P("missing.bin")},
      {"pack", "--tag", "X", "--version", "0.1.0", P("o.nk2"), long_name},
      {"pack", "--tag", "X", "--version", "0.1.0", "--bogus", P("o.nk2"), member},
      {"pack", "--tag", "X", "--version", "0.1.0", P("no/such/folder/o.nk2"), member},
      {"record-write", "--tag", "X", "--version", "0.0.0", P("r.nk2"), member},
      {"record-read", P("badrec.nk2"), P("x")},
      {"record-read", "--packed", P("good.nk2"), P("x")},
  };
  for (const auto& args : refusals) {
    std::string shown;
    for (const auto& a : args) {
      shown += a + " ";
    }
    const Run run = Qxarc(args);
    EXPECT_EQ(run.status, 1) << shown;
    EXPECT_TRUE(run.out.empty()) << shown;
    ASSERT_FALSE(run.err.empty()) << shown;
    // The first newline must also be the last character, so stderr holds exactly one line and that
    // line ends in a newline.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << ": " << run.err;
    // rfind with a start position of 0 only tests whether the message starts with "qxarc: ".
    EXPECT_EQ(run.err.rfind("qxarc: ", 0), 0u) << shown;
  }
  // No refused pack run may leave a partial output archive behind.
  EXPECT_FALSE(fs::exists(P("o.nk2")));
}

}  // namespace
}  // namespace qx
