#include "app/game_run.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "app/game_app.h"
#include "data/glb_record.h"
#include "platform/game_window.h"
#include "platform/sync_call.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

constexpr char kAppTitle[] = "qxz2.5";

struct TRunOptions {
  int64_t Frames = -1;  // -1: until the window is closed
  bool Unpaced = false;
  std::string Error;
};

TRunOptions ParseOptions(int argc, char** argv) {
  TRunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--frames=", 0) == 0) {
      const std::string_view value = arg.substr(9);
      int64_t n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc() || end != value.data() + value.size() || n < 0) {
        options.Error = "bad frame count: " + std::string(arg);
      }
      options.Frames = n;
    } else if (arg == "--unpaced") {
      options.Unpaced = true;
    }
    // Anything else (Qt's own options among them) is left alone.
  }
  return options;
}

void ReportStartFailure(std::string_view cp932) {
  const std::string utf8 = platform::Cp932ToUtf8(cp932);
  std::cerr << kAppTitle << ": " << utf8 << '\n';
  platform::ShowErrorBox(kAppTitle, utf8);
}

}  // namespace

int RunGame(int argc, char** argv) {
  const TRunOptions options = ParseOptions(argc, argv);
  platform::GuiApp gui(argc, argv);
  gui.SetTitle(kAppTitle);
  platform::ResumeSyncCalls();  // a fresh run: window jobs are accepted again
  if (!options.Error.empty()) {
    ReportStartFailure(options.Error);
    return 2;
  }

  platform::GameWindow window;
  TGameAppConfig config;
  config.Pacing = options.Unpaced ? TPacing::Unpaced : TPacing::Paced;
  config.Presenter = &window;
  config.Window = &window;
  config.SetCaption = [&window](std::string_view text) { window.SetCaptionCp932(text); };
  config.IsMinimised = [&window] { return window.IsMinimised(); };
  TGameApp game(config);
  window.SetCaptionCp932(kAppTitle);
  window.Show();
  if (!game.Start()) {
    window.Hide();
    ReportStartFailure(game.Error());
    return 1;
  }

  std::atomic<bool> closing{false};
  const auto close = [&](int code) {
    if (!closing.exchange(true)) {
      game.StopLoopThread();
      gui.Quit(code);
    }
  };
  window.SetCloseHandler([&] { close(0); });

  // The window jobs of each frame, run on the window thread; with a frame
  // limit the game closes itself once that many frames have been drawn.
  std::atomic<int64_t> frames{0};
  const TSyncCaller sync = [&](const std::function<void()>& fn) {
    if (platform::SyncCall(fn) != platform::SyncResult::kDone) {
      return false;
    }
    return true;
  };
  const auto counted_sync = [&, sync](const std::function<void()>& fn) {
    if (!sync(fn)) {
      return false;
    }
    if (options.Frames >= 0 && frames.fetch_add(1) + 1 >= 2 * options.Frames) {
      // The close has to come from the window thread, after this job.
      platform::SyncCall([&] { gui.Quit(0); });
      return false;
    }
    return true;
  };
  game.StartLoopThread(counted_sync, [&] { gui.Quit(3); });
  const int code = gui.Exec();
  game.StopLoopThread();
  if (game.Glb().ErrFlag.load() != 0 && code == 0) {
    std::cerr << kAppTitle << ": a frame failed during the run\n";
  }
  return code;
}

}  // namespace qx
