// The microphone through SDL's real capture path: the disk driver reads a file
// as if it were the microphone; the dummy driver has no microphone at all.
#include "sound_input/sound_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/support/temp_program_folder.h"
#include "platform/text_codec.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

int16_t Sample(const std::vector<uint8_t>& b, size_t i) {
  return static_cast<int16_t>(b[2 * i] | b[2 * i + 1] << 8);
}

TEST(Capture, TheRingHoldsTheNewestSoundAndReadsWrapAround) {
  const fs::path input = fs::temp_directory_path() / "qx_capture_test_in.raw";
  {
    std::ofstream out(input, std::ios::binary);
    for (int i = 0; i < 44100; ++i) {
      const int16_t loud = 20000;
      out.write(reinterpret_cast<const char*>(&loud), 2);
    }
  }
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  {
    TDDSDCapture capture;
    ASSERT_TRUE(capture.Ok());
    capture.SetUp();
    ASSERT_TRUE(capture.Ready());
    EXPECT_EQ(capture.Rate(), 44100);
    std::vector<uint8_t> before(kCaptureRingBytes, 0xAA);
    EXPECT_EQ(capture.ReadData(0, before), kCaptureRingBytes);
    EXPECT_EQ(Sample(before, 10), 0);  // nothing captured before Start
    capture.Start();
    capture.Start();  // once is enough
    // Only a guard against a hang: the loop ends once the samples are in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<uint8_t> ring(2 * kCaptureRingBytes, 0);  // asks for more than the ring holds
    size_t got = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      got = capture.ReadData(capture.GetReadPosition(), ring);
      if (Sample(ring, 0) == 20000 && Sample(ring, 499) == 20000) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(got, kCaptureRingBytes);  // clamped to the ring
    EXPECT_EQ(Sample(ring, 0), 20000);
    EXPECT_EQ(Sample(ring, 499), 20000);
    EXPECT_EQ(ring[kCaptureRingBytes], 0);  // nothing written past what was copied
    capture.Stop();
  }
  fs::remove(input);
}

TEST(Capture, AMicrophoneThatCannotBeOpenedIsLoggedAndStaysSilent) {
  test::TTempProgramFolder folder;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", (folder.Path / "no-such-input.raw").c_str(), 1);
  TDDSDCapture capture;
  if (!capture.Ok()) {
    GTEST_SKIP() << "SDL's disk driver offers no capture device here";
  }
  capture.SetUp();
  EXPECT_FALSE(capture.Ready());
  capture.Start();
  std::vector<uint8_t> ring(kCaptureRingBytes, 7);
  EXPECT_EQ(capture.ReadData(capture.GetReadPosition(), ring), 0u);
  EXPECT_EQ(ring[0], 7);
  std::ifstream in(folder.Path / "dsdebug.txt", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string head =
      "debug#00001 ... " +
      platform::Utf8ToCp932("DirectSoundCaptureBufferオブジェクトの生成に失敗しました。(");
  EXPECT_EQ(log.rfind(head, 0), 0u) << log;
  EXPECT_EQ(log.find("debug#00002"), std::string::npos);  // one line for the whole set-up
}

TEST(Capture, WithoutAMicrophoneNothingIsReadAndNothingFails) {
  setenv("SDL_AUDIODRIVER", "none-such", 1);  // no audio driver: no capture device
  TDDSDCapture capture;
  EXPECT_FALSE(capture.Ok());
  capture.SetUp();
  EXPECT_FALSE(capture.Ready());
  capture.Start();
  EXPECT_EQ(capture.GetReadPosition(), 0u);
  std::vector<uint8_t> ring(kCaptureRingBytes, 7);
  EXPECT_EQ(capture.ReadData(0, ring), 0u);
  EXPECT_EQ(ring[0], 7);
}

}  // namespace
}  // namespace qx
