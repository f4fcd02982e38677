// Pictures of the title, the mode select and the connection scenes as the player sees them, drawn
// by the game from the data pack built from the repository's sources, in both languages. The PNG
// files stay in <build>/shots to be looked at; the test also checks that each picture shows
// something besides one colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/scene/scene_ctrl.h"
#include "app/shell/game_app.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "platform/image_codec.h"
#include "platform/paths.h"
#include "platform/presenter.h"
#include "support/built_pack.h"

namespace qx {
namespace {

// Keeps a copy of the last frame presented.
class TFrameGrabber final : public platform::NullPresenter {
 public:
  void Present(const uint32_t* pixels, int width, int height, int pitch,
               std::span<const platform::FrameRect> changed) override {
    NullPresenter::Present(pixels, width, height, pitch, changed);
    Width = width;
    Height = height;
    Pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      std::copy_n(pixels + static_cast<size_t>(y) * pitch, width,
                  Pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
  }
  size_t Colours() const {
    std::set<uint32_t> seen;
    for (uint32_t p : Pixels) {
      seen.insert(p & 0xFFFFFF);
    }
    return seen.size();
  }
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
};

std::filesystem::path ShotsFolder() {
  return std::filesystem::current_path() / "shots";
}

TEST(MenuShots, TitleAndModeSelectInBothLanguages) {
  const std::filesystem::path folder = ShotsFolder() / "program";
  std::filesystem::create_directories(folder);
  test::CopyBuiltPack(folder);
  if (HasFatalFailure()) {
    return;
  }
  const std::filesystem::path previous = platform::ProgramFolder();
  platform::SetProgramFolder(folder);
  {
    TFrameGrabber grabber;
    TGameAppConfig config;
    config.Pacing = TPacing::kUnpaced;
    config.Presenter = &grabber;
    TGameApp game(config);
    ASSERT_TRUE(game.Start()) << game.Error();
    const std::string edition = RegionalEdition == 1 ? "regional" : "full";
    // Keeps the last frame.
    const auto keep = [&](const std::string& name, size_t min_colours) {
      const std::filesystem::path file = ShotsFolder() / (edition + "_" + name + ".png");
      ASSERT_TRUE(platform::WritePngRgb(file, grabber.Width, grabber.Height, grabber.Pixels.data(),
                                        grabber.Width));
      EXPECT_GT(grabber.Colours(), min_colours) << file;
    };
    // Runs the scene a while and keeps its last frame.
    const auto shoot = [&](TSceneNo scene, int64_t frames, const std::string& name,
                           size_t min_colours) {
      game.Scenes().SetScene(scene);
      game.RunFramesInline(frames);
      keep(name, min_colours);
    };
    for (const uint32_t language : {kLanguageEnglish, kLanguageJapanese}) {
      game.Glb().Config.CfgData.Language = language;
      const std::string lang = language == kLanguageEnglish ? "english" : "japanese";
      // 80 frames: the blinking arrows are on.
      shoot(scTitle, 80, "title_" + lang, 50);
      if constexpr (RegionalEdition == 0) {
        // The mode select, with the walker some way across (the regional title never leads
        // there).
        shoot(scModeSelect, 120, "mode_" + lang, 20);
        // The connection menu and the disconnect screen of a direct connection (the
        // connection scenes have no English texts).
        game.Glb().Net.ConnectionChoice = ckDirect;
        shoot(scLogin, 30, "connect_" + lang, 4);
        // A join that failed, whatever the host answered.
        game.Glb().Net.NetEvents.RequestFailed = 1;
        game.RunFramesInline(2);
        keep("connect_failed_" + lang, 4);
        shoot(scLogout, 10, "disconnect_" + lang, 4);
        game.Glb().Net.ConnectionChoice = ckOffline;
      }
    }
  }
  platform::SetProgramFolder(previous);
}

}  // namespace
}  // namespace qx
