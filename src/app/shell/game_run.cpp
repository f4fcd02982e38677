#include "app/shell/game_run.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "app/loop/game_devices.h"
#include "app/scene/scene_no.h"
#include "app/shell/dev_keys.h"
#include "app/shell/game_app.h"
#include "app/shell/game_config.h"
#include "app/shell/shell_flags.h"
#include "app/shell/shell_menus.h"
#include "app/shell/shell_texts.h"
#include "app/shell/sound_page.h"
#include "app/shell/version_check.h"
#include "data/display_log.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "platform/desktop.h"
#include "platform/game_window.h"
#include "platform/paths.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"
#include "platform/sound_dialog.h"
#include "platform/sync_call.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

constexpr char kConfigTool[] = "qxztcfg";
constexpr char kManualEnglish[] = "manual\\manual_ENG.txt";
constexpr char kManualJapanese[] = "manual\\manual_JPN.txt";
constexpr int kExitNotStarted = 1;
constexpr int kExitBadOption = 2;
constexpr int kExitFrameFailed = 3;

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

// A message box that also goes to stderr, so a run without a screen still says it.
void ShowBox(std::string_view title, std::string_view utf8, bool error) {
  std::cerr << title << ": " << utf8 << '\n';
  if (error) {
    platform::ShowErrorBox(title, utf8);
  } else {
    platform::ShowInfoBox(title, utf8);
  }
}

// Another program of the game's own folder; never one of the working folder.
bool RunTool(TLang lang, std::string_view title) {
  const std::filesystem::path tool = platform::ProgramFolder() / kConfigTool;
  std::error_code ec;
  if (std::filesystem::is_regular_file(tool, ec) && platform::StartProgram(tool)) {
    return true;
  }
  ShowBox(title, NotFoundText(lang, tool.string()), true);
  return false;
}

void OpenManual(TLang lang, std::string_view title) {
  const std::filesystem::path manual =
      platform::DataPath(lang == TLang::English ? kManualEnglish : kManualJapanese);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(manual, ec) || !platform::OpenDocument(manual)) {
    ShowBox(title, NotFoundText(lang, manual.string()), false);
  }
}

// The player's files live in the data folder beside the program; when it cannot be
// written the game says so once and goes on (nothing will be saved).
bool DataFolderWritable() {
  const std::filesystem::path probe = platform::DataPath("data\\.qxz-write-probe");
  bool writable = false;
  {
    std::ofstream out(probe, std::ios::binary);
    writable = out.good() && static_cast<bool>(out << 'w');
  }
  std::error_code ec;
  std::filesystem::remove(probe, ec);
  if (!writable) {
    DisplayLog().Add("the data folder beside the program is not writable (" +
                     probe.parent_path().string() +
                     "): settings, options and records are not saved");
    std::cerr << kProgramName << ": the data folder beside the program is not writable\n";
  }
  return writable;
}

// The configuration at start: missing or damaged, the tool is offered and the game ends
// without writing anything; language not chosen yet, the player is asked and it is saved.
bool StartConfiguration(TQXCfgRec& cfg, bool writable) {
  const TCfgLoad load = LoadConfigFile(&cfg);
  if (load != TCfgLoad::Loaded) {
    ShowBox(kProgramName, CfgMissingBothLanguages(), true);
    RunTool(TLang::Japanese, kProgramName);
    return false;
  }
  if (cfg.Language == 0) {
    const int choice =
        platform::AskChoice(kProgramName, LanguageQuestionText(), {"日本語", "English"}, 0);
    cfg.Language = choice == 1 ? 2 : 1;
    std::string reason;
    if (writable && !SaveConfigFile(cfg, &reason)) {
      DisplayLog().Add("configuration not saved: " + reason);
    }
  }
  return true;
}

void CheckForNewerVersion(TLang lang, std::string_view title) {
  if constexpr (RegionalEdition == 0) {
    if (const std::optional<int> newer = CheckVersion(VersionCheckAddress())) {
      ShowBox(title, NewerVersionText(lang, *newer), false);
    }
  }
}

// The sound page; its moves reach the game inside frames, and its close saves the configuration.
void ShowSoundPage(TGameApp& game, TLang lang, const std::string& title, bool writable) {
  platform::SoundDialog page(SoundPageTexts(lang, title), SoundBarPositions(game.Glb()),
                             [&game](int bar, int position) {
                               game.Post([&game, bar, position] {
                                 ApplySoundBar(game.Glb(), game.Devices().Sound(), bar, position);
                               });
                             });
  page.Exec();
  game.Post([&game, writable] {  // after the last move
    std::string reason;
    if (writable && !SaveConfigFile(game.Glb().Config.CfgData, &reason)) {
      DisplayLog().Add("configuration not saved: " + reason);
    }
  });
}

// What the menu items do.
TShellCommands ShellCommands(TGameApp& game, platform::GameWindow& window, TLang lang,
                             const std::string& title, bool writable,
                             const std::function<void()>& request_close) {
  TShellCommands commands;
  commands.Reset = [&game] {
    game.Post([&game] {
      if (game.CanReset()) {
        game.ResetGame(true, true, scTitle);
      }
    });
  };
  commands.Close = request_close;
  commands.ConfigTool = [lang, title] { RunTool(lang, title); };
  commands.Manual = [lang, title] { OpenManual(lang, title); };
  commands.Sound = [&game, lang, title, writable] { ShowSoundPage(game, lang, title, writable); };
  commands.Arrange = [&window] { window.Raise(); };  // offline there is no room or lobby window
  commands.SaveConLog = [&game] { game.Post([&game] { game.Glb().SaveConnectLog(); }); };
  commands.Mirroring = [&game] { game.Glb().Sync.MirrorTest.store(1); };
  commands.ResetShortcut = DevDataMode == 0;
  return commands;
}

}  // namespace

int RunGame(int argc, char** argv) {
  const TRunOptions options = ParseOptions(argc, argv);
  platform::GuiApp gui(argc, argv);
  gui.SetTitle(kProgramName);
  platform::ResumeSyncCalls();  // a fresh run: window jobs are accepted again
  if (!options.Error.empty()) {
    ShowBox(kProgramName, options.Error, true);
    return kExitBadOption;
  }
  platform::SingleInstance instance(kProgramName);
  const bool another_runs = instance.AskRunningToRaise();
  if (another_runs && AllowMultiInstance == 0) {
    return 0;  // the running game came to the front
  }

  const bool writable = DataFolderWritable();
  TQXCfgRec cfg{};
  if (!StartConfiguration(cfg, writable)) {
    return kExitNotStarted;
  }
  const TLang lang = LangOf(cfg.Language);
  const std::string title = GetAppName(true, lang);
  gui.SetTitle(title);
  CheckForNewerVersion(lang, title);

  platform::GameWindow window;
  TGameAppConfig config;
  config.Pacing = options.Unpaced ? TPacing::Unpaced : TPacing::Paced;
  config.Presenter = &window;
  config.Window = &window;
  config.SetCaption = [&window](std::string_view text) { window.SetCaptionCp932(text); };
  config.SetWatchLines = [&window](const std::vector<std::string>& lines) {
    window.SetWatchLinesCp932(lines);
  };
  config.IsMinimised = [&window] { return window.IsMinimised(); };
  config.Cfg = cfg;
  TGameApp game(config);
  // The window title replaces the name once frames are drawn.
  window.SetCaptionCp932(title);
  window.Show();
  if (!game.Start()) {
    window.Hide();
    ShowBox(title, platform::Cp932ToUtf8(game.Error()), true);
    return kExitNotStarted;
  }
  if (!another_runs) {
    instance.Listen([&window] { window.Raise(); });  // the first one keeps the socket
  }

  // The close: the first request starts the staged exit, which offline ends with the next
  // frame's window jobs; a second request, or one after a failure, ends at once.
  TShellFlags& flags = game.Flags();
  std::atomic<bool> finished{false};
  const auto finish = [&](int code) {
    if (!finished.exchange(true)) {
      flags.NoDraw.store(1);
      window.Hide();
      gui.Quit(code);
    }
  };
  const auto request_close = [&] {
    if (flags.Closing.load() != 0 || game.Glb().ErrFlag.load() != 0) {
      finish(0);
      return;
    }
    flags.Closing.store(1);
    flags.ExitStage.store(1);
    game.Post([&] { finish(0); });  // no room to leave: the last stage follows at once
  };
  window.SetCloseHandler(request_close);
  const platform::QuitSignals signals(request_close);

  window.SetMenus(
      BuildShellMenus(lang, ShellCommands(game, window, lang, title, writable, request_close)));
  if (TDevKeys* dev_keys = game.DevKeys()) {
    window.SetKeyHandler([dev_keys](int key, bool shift) { dev_keys->OnKey(key, shift); });
  }

  // The window jobs of each frame, run on the window thread; with a frame
  // limit the game closes itself once that many frames have been drawn.
  std::atomic<int64_t> frames{0};
  const TSyncCaller sync = [&](const std::function<void()>& fn) {
    return platform::SyncCall(fn) == platform::SyncResult::kDone;
  };
  const auto counted_sync = [&, sync](const std::function<void()>& fn) {
    if (!sync(fn)) {
      return false;
    }
    if (options.Frames >= 0 && frames.fetch_add(1) + 1 >= 2 * options.Frames) {
      platform::SyncCall([&] { finish(0); });  // the close comes from the window thread
      return false;
    }
    return true;
  };
  game.StartLoopThread(counted_sync, [&] { gui.Quit(kExitFrameFailed); });
  const int code = gui.Exec();
  game.StopLoopThread();
  window.SetKeyHandler(nullptr);
  if (game.Glb().ErrFlag.load() != 0 && code == 0) {
    std::cerr << kProgramName << ": a frame failed during the run\n";
  }
  std::string reason;
  if (writable && !SaveConfigFile(game.Glb().Config.CfgData, &reason)) {
    DisplayLog().Add("configuration not saved: " + reason);
    std::cerr << kProgramName << ": configuration not saved: " << reason << '\n';
  }
  return code;
}

}  // namespace qx
