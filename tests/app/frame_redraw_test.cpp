// The game draws each frame again only where it differs from the one before,
// and presents only the parts that changed. What the window shows must be
// exactly the picture of drawing every frame whole over the last one: the
// title, the whole attract demo (a match of the computer against itself) and
// the title again, frame by frame, from the data pack built from the
// repository's sources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/scene/scene_ctrl.h"
#include "app/shell/game_app.h"
#include "data/cfg_rec.h"
#include "data/random.h"
#include "graphics/display.h"
#include "platform/paths.h"
#include "platform/presenter.h"

namespace qx {
namespace {

// The window's picture as a window keeps it: the whole frame when it is new,
// afterwards only the parts presented as changed.
class TWindowPicture final : public platform::NullPresenter {
 public:
  void Present(const uint32_t* pixels, int width, int height, int pitch,
               std::span<const platform::FrameRect> changed) override {
    NullPresenter::Present(pixels, width, height, pitch, changed);
    hashed_ = false;
    if (width != width_ || height != height_) {
      width_ = width;
      height_ = height;
      shown_.assign(static_cast<size_t>(width) * height, 0);
    }
    for (const platform::FrameRect& r : changed) {
      for (int y = r.y; y < r.y + r.height; ++y) {
        const uint32_t* from = pixels + static_cast<size_t>(y) * pitch + r.x;
        std::copy(from, from + r.width,
                  shown_.begin() + static_cast<std::ptrdiff_t>(y) * width + r.x);
      }
    }
  }
  // A hash of the picture shown (FNV-1a over pairs of pixels), made when it changes.
  uint64_t Hash() {
    if (!hashed_) {
      constexpr uint64_t kOffset = 14695981039346656037ull;
      constexpr uint64_t kPrime = 1099511628211ull;
      hash_ = kOffset;
      for (size_t i = 0; i + 1 < shown_.size(); i += 2) {
        hash_ = (hash_ ^ (uint64_t{shown_[i]} << 32 | shown_[i + 1])) * kPrime;
      }
      hashed_ = true;
    }
    return hash_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> shown_;
  bool hashed_ = false;
  uint64_t hash_ = 0;
};

// How each frame is drawn.
enum class TRedraw { kChangedParts, kWholeFrames };

// One frame's picture and where the game was.
struct TShownFrame {
  uint64_t Hash = 0;
  TSceneNo Scene = 0;
  bool operator==(const TShownFrame&) const = default;
};

constexpr uint16_t kNormalSize = 1;            // the configuration's window size for scale 1
constexpr uint32_t kSeed = 20260;              // the random seed of both runs
constexpr int64_t kMostFrames = 40 * 60 * 60;  // a bound far past the title wait and one demo
constexpr int64_t kTitleAfterDemoFrames = 120;

std::filesystem::path PackFolder() {
  return std::filesystem::current_path() / "frame_redraw" / "program";
}

// Runs the game from the title through its attract demo and back, keeping each frame.
std::vector<TShownFrame> ShowFrames(TRedraw redraw) {
  // Both runs start from the same files: the first one's close saves the options and the
  // record, which the next start would read.
  for (const char* file : {"qxoption.vek", "qxrecord.nk2"}) {
    std::filesystem::remove(PackFolder() / "data" / file);
  }
  std::vector<TShownFrame> frames;
  TWindowPicture window;
  TGameAppConfig config;
  config.Pacing = TPacing::kUnpaced;
  config.Presenter = &window;
  // The normal-size window: the same drawing at a quarter of the pixels.
  TQXCfgRec cfg{};
  cfg.WindowSize = kNormalSize;
  config.Cfg = cfg;
  config.SessionSeed = kSeed;  // the regional edition shuffles its rosters as it starts
  TGameApp game(config);
  EXPECT_TRUE(game.Start()) << game.Error();
  RandSeed = kSeed;
  bool demo_seen = false;
  int64_t after_demo = 0;
  for (int64_t i = 0; i < kMostFrames && after_demo < kTitleAfterDemoFrames; ++i) {
    if (redraw == TRedraw::kWholeFrames) {
      // The back buffer written to from outside: the next flush draws the whole frame.
      TDDDDGenSurface& back = *game.Display().BackBuffer();
      back.Lock();
      back.Unlock();
    }
    game.RunFramesInline(1);
    const TSceneNo scene = game.Scenes().CurrentSceneNo();
    demo_seen = demo_seen || scene == scMatch;
    if (demo_seen && scene == scTitle) {
      ++after_demo;
    }
    frames.push_back({window.Hash(), scene});
  }
  EXPECT_TRUE(demo_seen) << "the attract demo never started";
  EXPECT_EQ(after_demo, kTitleAfterDemoFrames) << "the attract demo never ended";
  return frames;
}

TEST(FrameRedraw, TheTitleAndAWholeAttractDemoLookAsWhenDrawnWhole) {
  const std::filesystem::path folder = PackFolder();
  std::filesystem::create_directories(folder);
  const std::string command = "bin/qxdata build '" + folder.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::filesystem::path previous = platform::ProgramFolder();
  platform::SetProgramFolder(folder);
  const std::vector<TShownFrame> changed = ShowFrames(TRedraw::kChangedParts);
  const std::vector<TShownFrame> whole = ShowFrames(TRedraw::kWholeFrames);
  platform::SetProgramFolder(previous);
  ASSERT_EQ(changed.size(), whole.size());
  for (size_t i = 0; i < changed.size(); ++i) {
    ASSERT_EQ(changed[i].Scene, whole[i].Scene) << "frame " << i;
    ASSERT_EQ(changed[i].Hash, whole[i].Hash) << "frame " << i << " in scene " << changed[i].Scene;
  }
}

}  // namespace
}  // namespace qx
