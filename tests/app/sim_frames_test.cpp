// Frames of a headless match written as PNG files.
#include "app/scenes/match/sim_frame_writer.h"
#include "qxsim/sim_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "match/support/hand_data_pack.h"  // the hand-made data folder
#include "match/support/match_fixture.h"   // its tables

namespace qx {
namespace {

TEST(SimFramesTest, EveryKthFrameBecomesAPng) {
  const auto dir = test::FreshTempDir("qxsim-png");
  test::THandDataPack{}.Write(dir);
  TSimArgs a;
  a.DataDir = dir;
  a.HaveSeed = true;
  a.Seed = 3;
  a.Frames = 30;
  a.PngEvery = 10;
  a.PngOut = dir / "frames";
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunSim(a, out, err, MakeSimFrameWriter()), 0) << err.str();
  for (const char* name : {"frame-000010.png", "frame-000020.png", "frame-000030.png"}) {
    EXPECT_TRUE(std::filesystem::exists(a.PngOut / name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(a.PngOut / "frame-000005.png"));
  // The pictures are drawn, never simulated: the hashes match a run without them.
  TSimArgs plain = a;
  plain.PngEvery = 0;
  std::ostringstream out2;
  ASSERT_EQ(RunSim(plain, out2, err), 0);
  EXPECT_EQ(out.str(), out2.str());
  std::filesystem::remove_all(dir);
}

TEST(SimFramesTest, WithoutAWriterTheRequestIsRefused) {
  TSimArgs a;
  a.DataDir = "/nonexistent";
  a.HaveSeed = true;
  a.PngEvery = 5;
  a.PngOut = "/tmp/x";
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunSim(a, out, err), 1);
  EXPECT_NE(err.str().find("cannot write frames"), std::string::npos);
}

}  // namespace
}  // namespace qx
