// The game window's frames as the X server holds them, under an X server of
// the test's own with shared memory: frames after the first go through
// memory the server reads, and what the window shows is read back from the
// server. Skipped where Xvfb is missing.
#include <xcb/xcb.h>

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/game_window.h"
#include "platform/qt_presenter.h"
#include "platform/support/event_wait.h"
#include "platform/support/xvfb_server.h"

namespace platform {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr uint32_t kColourBits = 0x00FFFFFF;  // the server's pixels hold no fourth byte
constexpr uint32_t kAllPlanes = ~0u;

class SharedFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qxtest::g_server <= 0) {
      GTEST_SKIP() << "no Xvfb or xdotool";
    }
    window_ = std::make_unique<GameWindow>();
    window_->SetClientSize(kWidth, kHeight);
    window_->Show();
    // Exposed too: the server's first exposure, which a loaded machine may deliver late, paints
    // the whole frame, and would show parts that were never told as changed.
    ASSERT_TRUE(qxtest::WaitFor([&] {
      const QWindow* handle = Widget()->windowHandle();
      return Widget()->isVisible() && handle != nullptr && handle->isExposed();
    }));
    pixels_.assign(kWidth * kHeight, 0);
  }

  QtPresenter* Widget() const { return window_->GameWidget(); }

  void Fill(const FrameRect& r, uint32_t colour) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        pixels_[static_cast<size_t>(y * kWidth + x)] = colour;
      }
    }
  }

  void Present(std::vector<FrameRect> changed) {
    window_->Present(pixels_.data(), kWidth, kHeight, kWidth, changed);
  }

  // The game widget's pixels as the X server holds them (colour bits only).
  std::vector<uint32_t> Shown() const {
    xcb_connection_t* connection =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                          static_cast<xcb_drawable_t>(Widget()->winId()), 0, 0,
                                          kWidth, kHeight, kAllPlanes),
                            nullptr);
    std::vector<uint32_t> shown;
    if (image != nullptr) {
      const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
      shown.assign(data, data + kWidth * kHeight);
      std::free(image);
    }
    for (uint32_t& p : shown) {
      p &= kColourBits;
    }
    return shown;
  }

  bool ServerShows(const std::vector<uint32_t>& expected) {
    return qxtest::WaitFor([&] { return Shown() == expected; });
  }

  std::unique_ptr<GameWindow> window_;
  std::vector<uint32_t> pixels_;
};

TEST_F(SharedFrame, FramesReachTheServerThroughSharedMemory) {
  const FrameRect all{0, 0, kWidth, kHeight};
  Fill(all, 0x00204060);
  Present({});  // a new buffer: shown whole, the Qt way
  ASSERT_TRUE(ServerShows(pixels_));
  Fill(FrameRect{8, 4, 16, 12}, 0x00A0B0C0);
  Present({all});
  EXPECT_TRUE(Widget()->ShowsThroughSharedMemory());
  EXPECT_TRUE(ServerShows(pixels_));
}

TEST_F(SharedFrame, OnlyTheChangedPartsAreSent) {
  const FrameRect all{0, 0, kWidth, kHeight};
  Fill(all, 0x00102030);
  Present({});
  Present({all});
  ASSERT_TRUE(ServerShows(pixels_));
  ASSERT_TRUE(Widget()->ShowsThroughSharedMemory());
  const std::vector<uint32_t> before = pixels_;
  const FrameRect told{2, 2, 10, 10};
  const FrameRect untold{40, 30, 10, 10};
  Fill(told, 0x00FF0000);
  Fill(untold, 0x0000FF00);
  Present({told});
  // What the server should hold: the told part new, the untold one as before.
  std::vector<uint32_t> expected = before;
  for (int y = told.y; y < told.y + told.height; ++y) {
    for (int x = told.x; x < told.x + told.width; ++x) {
      expected[static_cast<size_t>(y * kWidth + x)] = 0x00FF0000;
    }
  }
  EXPECT_TRUE(ServerShows(expected));
}

TEST_F(SharedFrame, FramesFasterThanTheServerEndWithTheNewest) {
  constexpr int kFrames = 30;
  const FrameRect all{0, 0, kWidth, kHeight};
  Present({});
  for (int i = 1; i <= kFrames; ++i) {
    // Each frame goes before the server can have read the last one.
    Fill(all, static_cast<uint32_t>(i) * 0x00010203);
    Present({all});
  }
  EXPECT_TRUE(ServerShows(pixels_));
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  return qxtest::RunOnOwnXServer<QApplication>(argc, argv);
}
