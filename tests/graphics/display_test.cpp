// The display: back buffer and client area by window scale, present through
// the presenter, the window's lost and repaint notices, errors, PNG frames.
#include "graphics/display.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "graphics/support/gfx_fixture.h"
#include "platform/image_codec.h"
#include "platform/presenter.h"

namespace qx {
namespace {

// Records what the display hands the presenter instead of showing it: the client size, a frame
// count, the first pixel and changed parts of the last frame, and the lost and repaint handlers,
// so a test can call them the way the window would.
class FakePresenter : public platform::Presenter {
 public:
  void SetClientSize(int w, int h) override {
    width = w;
    height = h;
  }
  void Present(const uint32_t* pixels, int w, int, int,
               std::span<const platform::FrameRect> parts) override {
    ++frames;
    // Reads the first pixel only for a positive width, so an empty frame leaves first at 0 without
    // touching pixels.
    first = w > 0 ? pixels[0] : 0;
    changed.assign(parts.begin(), parts.end());
  }
  void SetDisplayHandlers(std::function<void()> lost, std::function<void()> repaint) override {
    on_lost = std::move(lost);
    on_repaint = std::move(repaint);
  }
  int width = 0, height = 0, frames = 0;
  uint32_t first = 0;
  std::vector<platform::FrameRect> changed;
  std::function<void()> on_lost, on_repaint;
};

TEST(Display, WindowScaleSetsBackBufferAndClientArea) {
  // Runs at scale 1 and 2: both the back buffer and the client area follow the size passed in, 512
  // x 240 or 1024 x 480.
  for (int k : {1, 2}) {
    FakePresenter presenter;
    TDDDD display(&presenter);
    ASSERT_TRUE(display.ChangeToWindow(512 * k, 240 * k));
    EXPECT_EQ(display.BackBuffer()->Width(), 512 * k);
    EXPECT_EQ(display.BackBuffer()->Height(), 240 * k);
    EXPECT_EQ(presenter.width, 512 * k);
    EXPECT_EQ(presenter.height, 240 * k);
  }
}

TEST(Display, PresentsTheBackBufferAndSkipsALostOne) {
  FakePresenter presenter;
  TDDDD display(&presenter);
  ASSERT_TRUE(display.ChangeToWindow(8, 4));
  display.BackColor = 0x00123456;
  display.ClearBackBuffer();
  display.Present();
  EXPECT_EQ(presenter.frames, 1);
  EXPECT_EQ(presenter.first, 0x00123456u);
  int restores = 0;
  display.OnRestore = [&] { ++restores; };
  // After the lost notice Present sends no frame, so frames stays at 1 until a repaint restores
  // the display.
  presenter.on_lost();  // the window was hidden and shown again
  display.Present();
  EXPECT_EQ(presenter.frames, 1);
  // Two repaints after one loss call OnRestore once.
  presenter.on_repaint();
  presenter.on_repaint();
  EXPECT_EQ(restores, 1);
  // Once the display is restored, Present sends frames again.
  display.Present();
  EXPECT_EQ(presenter.frames, 2);
}

TEST(Display, PresentsOnlyWhatChangedAndNothingWhenNothingDid) {
  constexpr int kW = 8;
  constexpr int kH = 4;
  const TDrawRect part{1, 2, 3, 4};
  FakePresenter presenter;
  TDDDD display(&presenter);
  ASSERT_TRUE(display.ChangeToWindow(kW, kH));
  // The first Present after ChangeToWindow reports one changed part covering the whole 8 x 4
  // buffer.
  display.Present();
  ASSERT_EQ(presenter.frames, 1);
  ASSERT_EQ(presenter.changed.size(), 1u);  // a new back buffer is shown whole
  EXPECT_EQ(presenter.changed[0].width, kW);
  EXPECT_EQ(presenter.changed[0].height, kH);
  display.Present();
  EXPECT_EQ(presenter.frames, 1);  // the window shows this picture already
  // FillRect marks only part as changed, so the next frame carries one part with its left, top,
  // width and height.
  display.FillRect(part);
  display.Present();
  ASSERT_EQ(presenter.frames, 2);
  ASSERT_EQ(presenter.changed.size(), 1u);
  EXPECT_EQ(presenter.changed[0].x, part.Left);
  EXPECT_EQ(presenter.changed[0].y, part.Top);
  EXPECT_EQ(presenter.changed[0].width, part.Width());
  EXPECT_EQ(presenter.changed[0].height, part.Height());
}

TEST(Display, FailedCallsHaltWithOneLineAndWriteNoFile) {
  test::TempProgramFolder folder;
  TDDDD display;
  std::string halted;
  display.Halt = [&](const std::string& text) { halted = text; };
  // A zero width fails: ChangeToWindow returns false and Halt receives the one-line message with
  // error code ffffffff.
  EXPECT_FALSE(display.ChangeToWindow(0, 240));
  EXPECT_EQ(halted, "バックバッファの作成に失敗しました(Error Code(ffffffff))");
  // A zero result passes through CheckResult as 0.
  EXPECT_EQ(display.CheckResult(0, "never"), 0);
  // The display's own trace file stays switched off in every edition.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "dddebug.txt"));
}

// Writes a 3 x 2 back buffer and reads it back with DecodePng. Pixel index 5 is (2, 1) in
// row-major order, 1 * 3 + 2.
TEST(Display, SavesTheBackBufferAsAnRgbPng) {
  test::TempProgramFolder folder;
  TDDDD display;
  ASSERT_TRUE(display.ChangeToWindow(3, 2));
  display.BackBuffer()->SetPixel(0, 0, 0xFF102030);  // the fourth byte is not alpha
  display.BackBuffer()->SetPixel(2, 1, 0x00A0B0C0);
  const auto file = folder.Path() / "frame-000001.png";
  ASSERT_TRUE(display.SaveBackBufferPng(file));
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const platform::DecodedImage decoded = platform::DecodePng(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.reason;
  const platform::Image& image = decoded.image;
  EXPECT_EQ(image.bit_depth, 24);
  // The 0xFF top byte of the first pixel is dropped in the 24-bit file, leaving 0x00102030.
  EXPECT_EQ(image.pixels[0], 0x00102030u);
  EXPECT_EQ(image.pixels[5], 0x00A0B0C0u);
}

}  // namespace
}  // namespace qx
