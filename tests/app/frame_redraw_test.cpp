// The game draws each frame again only where it differs from the one before,
// and presents only the parts that changed. What the window shows must be
// exactly the picture of drawing every frame whole over the last one: the
// title, the whole attract demo (a match of the computer against itself) and
// the title again, frame by frame, from the data pack built from the
// repository's sources. And in a real window on an X server of the test's
// own: what the screen shows after a scene change, after another window
// covered the game's, and after the game's window was hidden and shown again,
// is the frame drawn from scratch. Screenshots of each stay in
// <build>/shots/window_picture_*.png to be looked at.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
#include "platform/support/event_wait.h"
#include "platform/support/xvfb_server.h"
#include "support/built_pack.h"
#include "support/game_in_window.h"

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
      // Raw pointers: in the unoptimised sanitizer build each vector index is a call, and
      // this loop runs over every pixel of some ten thousand frames.
      const uint32_t* const px = shown_.data();
      const size_t count = shown_.size();
      hash_ = kOffset;
      for (size_t i = 0; i + 1 < count; i += 2) {
        hash_ = (hash_ ^ (uint64_t{px[i]} << 32 | px[i + 1])) * kPrime;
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

// The program folder of the running case: ctest runs the cases side by side, and each game
// writes its options and record into its own folder.
std::filesystem::path PackFolder() {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return std::filesystem::current_path() / "frame_redraw" / (name + "_program");
}

// Puts the built data pack afresh into the running case's folder.
void CopyPackAfresh() {
  std::filesystem::remove_all(PackFolder());
  test::CopyBuiltPack(PackFolder());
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
  CopyPackAfresh();
  const std::filesystem::path previous = platform::ProgramFolder();
  platform::SetProgramFolder(PackFolder());
  const std::vector<TShownFrame> changed = ShowFrames(TRedraw::kChangedParts);
  const std::vector<TShownFrame> whole = ShowFrames(TRedraw::kWholeFrames);
  platform::SetProgramFolder(previous);
  ASSERT_EQ(changed.size(), whole.size());
  for (size_t i = 0; i < changed.size(); ++i) {
    ASSERT_EQ(changed[i].Scene, whole[i].Scene) << "frame " << i;
    ASSERT_EQ(changed[i].Hash, whole[i].Hash) << "frame " << i << " in scene " << changed[i].Scene;
  }
}

// Linux input number of the key the data pack's configuration gives button 2 (the X server
// adds 8): on the title it starts the attract demo.
constexpr int kButton2Key = 45;
constexpr uint32_t kColourBits = 0x00FFFFFF;  // the screen's pixels hold no fourth byte
constexpr int64_t kTitleFrames = 30;
constexpr int64_t kMostDemoStartFrames = 600;
constexpr int64_t kDemoFrames = 240;  // into the demo's match, past its start
// Frames run after each happening: a display lost by a hide is restored by the window's
// first repaint, and the frame after that is drawn into the restored back buffer.
constexpr int64_t kFramesAfter = 2;

// The game in its real window on the test's X server.
class WindowPicture : public test::GameInWindow {
 protected:
  void SetUp() override {
    if (qxtest::g_server <= 0) {
      GTEST_SKIP() << "no Xvfb or xdotool";
    }
    CopyPackAfresh();
    for (const char* file : {"qxoption.vek", "qxrecord.nk2"}) {
      std::filesystem::remove(PackFolder() / "data" / file);
    }
    StartGame(PackFolder());
    if (HasFatalFailure()) {
      return;
    }
    ASSERT_TRUE(qxtest::WaitFor([&] { return Widget()->isVisible(); }));
  }

  // The back buffer's pixels, colour bits only.
  std::vector<uint32_t> BackBuffer() {
    const TDDDDGenSurface& back = *game_->Display().BackBuffer();
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < back.Height(); ++y) {
      const uint32_t* row = back.Bits() + static_cast<size_t>(y) * back.Pitch();
      for (int32_t x = 0; x < back.Width(); ++x) {
        pixels.push_back(row[x] & kColourBits);
      }
    }
    return pixels;
  }
  // The frame of this moment drawn from scratch: the back buffer counts as written by
  // someone else, so the same scene is drawn into all of it again.
  std::vector<uint32_t> DrawnFromScratch() {
    TDDDDGenSurface& back = *game_->Display().BackBuffer();
    back.Lock();
    back.Unlock();
    game_->Loop().SyncDraw();
    return BackBuffer();
  }
  // What the screen shows where the picture is (the root window read back from the
  // server, so a window over the game's shows as well).
  QImage Screen() const {
    const QPoint at = Widget()->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), Widget()->width(), Widget()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  static std::vector<uint32_t> Pixels(const QImage& image) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        pixels.push_back(row[x] & kColourBits);
      }
    }
    return pixels;
  }
  // How many pixels of the screen's picture differ from the frame.
  static size_t Differing(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& frame) {
    if (shown.size() != frame.size()) {
      return std::max(shown.size(), frame.size());
    }
    size_t n = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      n += shown[i] != frame[i] ? 1 : 0;
    }
    return n;
  }
  // The screen comes to show the game's last frame, and that frame is the one drawn from
  // scratch; the screen's picture is kept as shots/window_picture_<name>.png.
  void ExpectScreenShowsTheFrame(const std::string& name) {
    const std::vector<uint32_t> frame = BackBuffer();
    QImage shown;
    const bool same = qxtest::WaitFor([&] {
      shown = Screen();
      return Differing(Pixels(shown), frame) == 0;
    });
    std::filesystem::create_directories(ShotsFolder());
    const std::filesystem::path file = ShotsFolder() / ("window_picture_" + name + ".png");
    EXPECT_TRUE(shown.save(QString::fromStdString(file.string()))) << file;
    EXPECT_TRUE(same) << name << ": " << Differing(Pixels(shown), frame)
                      << " pixels on the screen differ from the game's frame (" << file << ")";
    EXPECT_EQ(Differing(DrawnFromScratch(), frame), 0u)
        << name << ": the frame differs from the one drawn from scratch";
  }
};

TEST_F(WindowPicture, TheScreenShowsTheFrameDrawnFromScratch) {
  ASSERT_EQ(Scene(), scTitle);
  Frames(kTitleFrames);
  ExpectScreenShowsTheFrame("title");

  // What happens to the window, then one frame drawn as the game draws it.
  struct TCase {
    const char* Name;
    std::function<void()> Happen;
  };
  QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  cover.setAutoFillBackground(true);
  QPalette red = cover.palette();
  red.setColor(QPalette::Window, Qt::red);
  cover.setPalette(red);
  const std::vector<TCase> cases = {
      {"scene_change",
       [&] {
         Key(kButton2Key, true);
         Frames(2);
         Key(kButton2Key, false);
         for (int64_t f = 0; f < kMostDemoStartFrames && Scene() != scMatch; ++f) {
           Frames(1);
         }
         ASSERT_EQ(Scene(), scMatch) << "the attract demo never started";
       }},
      {"demo_under_way", [&] { Frames(kDemoFrames); }},
      {"covered_and_uncovered",
       [&] {
         const QPoint at = Widget()->mapToGlobal(QPoint(0, 0));
         cover.setGeometry(at.x() + Widget()->width() / 4, at.y() + Widget()->height() / 4,
                           Widget()->width() / 2, Widget()->height() / 2);
         cover.show();
         const QPoint middle(Widget()->width() / 2, Widget()->height() / 2);
         ASSERT_TRUE(qxtest::WaitFor([&] {
           return Screen().pixel(middle) == QColor(Qt::red).rgb();
         })) << "the cover never showed";
         cover.hide();
       }},
      {"hidden_and_shown",
       [&] {
         window_->Hide();
         ASSERT_TRUE(qxtest::WaitFor([&] { return !Widget()->isVisible(); }));
         window_->Show();
         ASSERT_TRUE(qxtest::WaitFor([&] { return Widget()->isVisible(); }));
       }},
  };
  for (const TCase& c : cases) {
    c.Happen();
    Frames(kFramesAfter);
    ExpectScreenShowsTheFrame(c.Name);
  }
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  return qxtest::RunOnOwnXServer<QApplication>(argc, argv);
}
