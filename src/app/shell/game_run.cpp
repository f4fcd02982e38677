#include "app/shell/game_run.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/loop/game_devices.h"
#include "app/net/online_play_api.h"
#include "app/net/sub_windows.h"
#include "app/scene/scene_ctrl.h"
#include "app/scene/scene_no.h"
#include "app/shell/config_keeper.h"
#include "app/shell/dev_keys.h"
#include "app/shell/frame_report.h"
#include "app/shell/game_app.h"
#include "app/shell/game_config.h"
#include "app/shell/lobby_address.h"
#include "app/shell/manual.h"
#include "app/shell/shell_flags.h"
#include "app/shell/shell_menus.h"
#include "app/shell/shell_texts.h"
#include "app/shell/sound_page.h"
#include "app/shell/version_check.h"
#include "app/shell/window_settings_pages.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/file_io.h"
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
constexpr int kExitNotStarted = 1;
constexpr int kExitBadOption = 2;
constexpr int kExitFrameFailed = 3;
// The loop thread hands the window thread two jobs a frame: the session events and the draw.
constexpr int64_t kWindowJobsPerFrame = 2;
// How long the caption says that nothing will be saved (five seconds).
constexpr int32_t kNotWritableFrames = 300;

struct TRunOptions {
  int64_t Frames = -1;  // -1: until the window is closed
  bool Unpaced = false;
  bool ReportFrames = false;  // --report-frames: a line on stderr for every frame
  std::string Lobby;          // --lobby=URL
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
    } else if (arg == "--report-frames") {
      options.ReportFrames = true;
    } else if (arg.rfind("--lobby=", 0) == 0) {
      options.Lobby = arg.substr(8);
      if (!IsLobbyAddress(options.Lobby)) {
        options.Error = "bad lobby address (http://host:port or https://...): " + std::string(arg);
      }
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

// Another program of the game's own folder; never one of the working folder. on_end, when
// given, runs on the window thread once the tool has ended.
bool RunTool(TLang lang, std::string_view title, std::function<void()> on_end = {}) {
  const std::filesystem::path tool = platform::ProgramFolder() / kConfigTool;
  std::error_code ec;
  if (std::filesystem::is_regular_file(tool, ec) &&
      platform::StartProgram(tool, std::move(on_end))) {
    return true;
  }
  ShowBox(title, NotFoundText(lang, tool.string()), true);
  return false;
}

void OpenManual(TLang lang, std::string_view title) {
  const std::filesystem::path manual = ManualPath(lang);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(manual, ec) || !platform::OpenDocument(manual)) {
    ShowBox(title, NotFoundText(lang, manual.string()), false);
  }
}

// The pack's archives: a data folder with neither was never made by the data build.
constexpr const char* kPackMarkers[] = {"data\\QXData.nk2", "data\\defteam.nk2"};

bool DataPackPresent() {
  std::error_code ec;
  for (const char* marker : kPackMarkers) {
    if (std::filesystem::exists(platform::DataPath(marker), ec)) {
      return true;
    }
  }
  return false;
}

// Without the data pack nothing else can be said usefully: one message, in the player's
// language when a configuration says it, else in both.
void SayDataPackMissing() {
  const TCfgLoad load = LoadConfigFile();
  const TQXCfgRec& cfg = load.Cfg;
  const bool language_known = load.ok() && cfg.Language != 0;
  const std::string folder = platform::ProgramFolder().string();
  ShowBox(kProgramName,
          language_known ? DataPackMissingText(LangOf(cfg.Language), folder)
                         : DataPackMissingBothLanguages(folder),
          true);
}

// The player's files live in the data folder beside the program; when it cannot be
// written the game says so (stderr now, on screen once the window shows) and goes on
// (nothing will be saved).
bool DataFolderWritable() {
  const std::filesystem::path folder = platform::DataPath("data");
  const platform::FileResult probe = platform::ProbeWritable(folder);
  if (!probe.ok()) {
    std::cerr << kProgramName << ": " << NotWritableText(TLang::kEnglish, folder.string()) << " ("
              << probe.reason << ")\n";
  }
  return probe.ok();
}

// The configuration at start: missing or damaged, the tool is offered and the game ends
// without writing anything; language not chosen yet, the player is asked and it is saved
// (not when a quit signal came meanwhile: the start ends with nothing written).
bool StartConfiguration(TConfigKeeper& cfg_file, TQXCfgRec& cfg, bool writable,
                        const platform::QuitSignals& signals) {
  const TCfgLoad load = cfg_file.Load();
  cfg = load.Cfg;
  if (!load.ok()) {
    ShowBox(kProgramName, CfgMissingBothLanguages(), true);
    if (!signals.Received()) {  // a box closed by a quit signal starts nothing
      RunTool(TLang::kJapanese, kProgramName);
    }
    return false;
  }
  if (cfg.Language == kLanguageNotChosen) {
    const int choice =
        platform::AskChoice(kProgramName, LanguageQuestionText(), {"日本語", "English"}, 0);
    if (signals.Received()) {
      return true;
    }
    cfg.Language = LanguageCode(choice == static_cast<int>(TLang::kEnglish) ? TLang::kEnglish
                                                                            : TLang::kJapanese);
    std::string reason;
    if (writable && cfg_file.Save(cfg, &reason) == TCfgSave::kFailed) {
      std::cerr << kProgramName << ": configuration not saved: " << reason << '\n';
    }
  }
  return true;
}

// One game per user, claimed before any dialog or load. A later start raises the running
// game and says so; unless the edition lets several run, it then ends.
bool ClaimInstance(platform::SingleInstance& instance) {
  const platform::SingleInstance::Claim claim = instance.ClaimOrRaise();
  if (claim == platform::SingleInstance::Claim::kFirst) {
    return true;
  }
  std::cerr << kProgramName << ": "
            << (claim == platform::SingleInstance::Claim::kRaised
                    ? "the game is already running: its window was raised"
                    : "the game is already running (busy: it did not answer, its window was "
                      "not raised)")
            << (AllowMultiInstance == 1 ? "; this one runs beside it\n" : "\n");
  return AllowMultiInstance == 1;
}

void CheckForNewerVersion(TLang lang, std::string_view title) {
  if constexpr (RegionalEdition == 0) {
    if (const TVersionOffer offer = CheckVersion(VersionCheckAddress()); offer.Newer != 0) {
      ShowBox(title, NewerVersionText(lang, offer.Newer), false);
    }
  }
}

// When the first frame reached the window system, in seconds since the process started
// (negative: the start time is unknown).
void SayFirstFrameShown(std::optional<double> seconds) {
  if (!seconds) {
    std::cerr << kProgramName << ": no frame reached the window system\n";
    return;
  }
  if (*seconds < 0) {
    std::cerr << kProgramName
              << ": the first frame reached the window system; the start time is unknown\n";
    return;
  }
  std::cerr << kProgramName << ": first frame at the window system " << std::fixed
            << std::setprecision(3) << *seconds << " s after the start\n";
}

// Where the lobby is, in the text log; the online play takes it from there.
void SayLobbyAddress(TGlobalVEK& glb, const std::string& address) {
  glb.AddLog(address.empty() ? "lobby: no address (qxz --lobby=URL or the build's QX_LOBBY_URL)"
                             : "lobby: " + address);
}

// What the shell says in the player's language; a reset or the tool's save may change it.
struct TShellLanguage {
  TLang Lang = TLang::kJapanese;
  std::string Title;  // the application name
};

// The sound page over the main window; its moves reach the game inside frames, and its
// close saves the configuration.
void ShowSoundPage(TGameApp& game, const platform::GameWindow& window, const TShellLanguage& shell,
                   TConfigKeeper& cfg_file, bool writable) {
  platform::SoundDialog page(SoundPageTexts(shell.Lang, shell.Title), SoundBarPositions(game.Glb()),
                             [&game](int bar, int position) {
                               game.Post([&game, bar, position] {
                                 ApplySoundBar(game.Glb(), game.Devices().Sound(), bar, position);
                               });
                             });
  page.Exec(&window);
  game.Post([&game, &cfg_file, writable] {  // after the last move
    std::string reason;
    if (writable && cfg_file.Save(game.Glb().Config.CfgData, &reason) == TCfgSave::kFailed) {
      game.Glb().AddLog("configuration not saved: " + reason);
    }
  });
}

// What the menu items do; follow_language runs after anything that may have changed the
// language (window thread).
TShellCommands ShellCommands(TGameApp& game, platform::GameWindow& window, TOnlinePlay* online,
                             const TShellLanguage& shell, TConfigKeeper& cfg_file, bool writable,
                             const std::function<void()>& request_close,
                             const std::function<void()>& follow_language) {
  TShellCommands commands;
  commands.Reset = [&game, follow_language] {
    game.Post([&game, follow_language] {
      if (game.CanReset()) {
        game.ResetGame(true, true, scTitle);
        follow_language();
      }
    });
  };
  commands.Close = request_close;
  // The tool's save is put to use as soon as the tool ends.
  commands.ConfigTool = [&game, &shell, follow_language] {
    RunTool(shell.Lang, shell.Title, [&game, follow_language] {
      game.Post([&game, follow_language] {
        game.ReloadConfiguration();
        follow_language();
      });
    });
  };
  commands.Manual = [&shell] { OpenManual(shell.Lang, shell.Title); };
  commands.Sound = [&game, &window, &shell, &cfg_file, writable] {
    ShowSoundPage(game, window, shell, cfg_file, writable);
  };
  commands.Arrange = [&game, &window, online] {
    TSubWindows* windows = online != nullptr ? online->SubWindows() : nullptr;
    if (windows == nullptr) {
      window.Raise();  // a game without online play has no room or lobby window
      return;
    }
    game.Post([&game, windows] {
      if (game.Flags().Closing.load() == 0) {
        windows->ArrangeSubWindows(true);
      }
    });
  };
  commands.LeaveRoom = [&game] { game.Post([&game] { game.LeaveRoom(); }); };
  commands.SaveConLog = [&game] { game.Post([&game] { game.Glb().SaveConnectLog(); }); };
  commands.ForceSnapshot = [&game] { game.Glb().Sync.SnapshotTest.store(1); };
  commands.ResetShortcut = DevDataMode == 0;
  return commands;
}

// The data pack is there (else the player is told how to make it), and the leftovers of saves
// that were killed are gone; a save begun since this start is left alone.
bool PrepareDataFolder(std::filesystem::file_time_type started_at) {
  if (!DataPackPresent()) {
    SayDataPackMissing();
    return false;
  }
  platform::RemoveStaleTempFiles(platform::DataPath("data"), started_at);
  return true;
}

// The caption says for a while that nothing will be saved.
void SayNotWritable(TGameApp& game, TLang lang) {
  game.Glb().SetStatusMsg(
      platform::Utf8ToCp932(NotWritableText(lang, platform::DataPath("data").string())),
      kNotWritableFrames);
}

// The game in the window: its caption, watch lines, dialogs and configuration.
TGameAppConfig WindowGameConfig(platform::GameWindow& window, const TRunOptions& options,
                                const TQXCfgRec& cfg, TConfigKeeper& cfg_file, TOnlinePlay* online,
                                TWindowSettingsPages& pages) {
  TGameAppConfig config;
  config.Pacing = options.Unpaced ? TPacing::kUnpaced : TPacing::kPaced;
  config.Presenter = &window;
  config.Window = &window;
  config.SetCaption = [&window](std::string_view text) { window.SetCaptionCp932(text); };
  config.SetWatchLines = [&window](const std::vector<std::string>& lines) {
    window.SetWatchLinesCp932(lines);
  };
  config.IsMinimised = [&window] { return window.IsMinimised(); };
  config.Cfg = cfg;
  config.CfgFile = &cfg_file;
  config.Online = online;
  config.Pages = &pages;
  return config;
}

// A frame-limited run notes when its first frame reached the window system (window thread only).
void NoteFirstFrameShown(platform::GameWindow& window, const TRunOptions& options,
                         std::optional<double>& first_frame_shown) {
  if (options.Frames < 0) {
    return;
  }
  window.SetShownHandler([&first_frame_shown] {
    if (!first_frame_shown) {
      first_frame_shown = platform::SecondsSinceProcessStart();
    }
  });
}

// The window jobs of each frame, run on the window thread; with a frame limit the game closes
// itself once that many frames have been drawn.
TSyncCaller FrameWindowJobs(const TRunOptions& options, std::atomic<int64_t>& jobs,
                            TShellFlags& flags, const std::function<void(int)>& finish,
                            const std::function<void()>& frame_done) {
  // With a frame limit the game closes itself once that many frames have been drawn.
  return [&options, &jobs, &flags, finish, frame_done](const std::function<void()>& fn) {
    if (platform::SyncCall(fn) != platform::SyncResult::kDone) {
      return false;
    }
    const int64_t done = jobs.fetch_add(1) + 1;
    if (frame_done && done % kWindowJobsPerFrame == 0) {
      frame_done();
    }
    if (options.Frames >= 0 && done >= kWindowJobsPerFrame * options.Frames) {
      platform::SyncCall([&flags, finish] {  // the close comes from the window thread
        flags.NoDraw.store(1);
        finish(0);
      });
      return false;
    }
    return true;
  };
}

// After the run: what a frame-limited run measured, a failed frame, and the configuration saved.
int EndRun(TGameApp& game, const TRunOptions& options, std::optional<double> first_frame_shown,
           TConfigKeeper& cfg_file, bool writable, int code) {
  if (options.Frames >= 0) {
    SayFirstFrameShown(first_frame_shown);
  }
  if (game.Glb().ErrFlag.load() != 0 && code == 0) {
    std::cerr << kProgramName << ": a frame failed during the run\n";
  }
  if (writable) {
    std::string reason;
    if (cfg_file.Save(game.Glb().Config.CfgData, &reason) == TCfgSave::kFailed) {
      std::cerr << kProgramName << ": configuration not saved: " << reason << '\n';
    }
  }
  return code;
}

}  // namespace

int RunGame(int argc, char** argv, TOnlinePlay* online) {
  // First of all: a quit signal from here on ends the start cleanly, and a write past the
  // file-size limit fails like any other instead of ending the game.
  platform::QuitSignals signals;
  platform::IgnoreFileSizeSignal();
  const auto started_at = std::filesystem::file_time_type::clock::now();
  const TRunOptions options = ParseOptions(argc, argv);
  platform::GuiApp gui(argc, argv);
  gui.SetTitle(kProgramName);
  platform::ResumeSyncCalls();  // a fresh run: window jobs are accepted again
  signals.Watch([] { platform::CancelModalDialogs(); });  // a box of the start gives way
  if (!options.Error.empty()) {
    ShowBox(kProgramName, options.Error, true);
    return kExitBadOption;
  }
  platform::SingleInstance instance(kProgramName);
  if (!ClaimInstance(instance)) {
    return 0;
  }
  if (!PrepareDataFolder(started_at)) {
    return kExitNotStarted;
  }

  const bool writable = DataFolderWritable();
  TConfigKeeper cfg_file;
  TQXCfgRec cfg{};
  if (!StartConfiguration(cfg_file, cfg, writable, signals)) {
    return signals.Received() ? 0 : kExitNotStarted;
  }
  if (signals.Received()) {
    return 0;
  }
  TShellLanguage shell{LangOf(cfg.Language), GetAppName(true, LangOf(cfg.Language))};
  gui.SetTitle(shell.Title);
  CheckForNewerVersion(shell.Lang, shell.Title);

  platform::GameWindow window;
  if (online != nullptr) {
    online->SetLobbyAddress(LobbyAddress(options.Lobby));
    online->UseMainWindow(window);
  }
  // A frame-limited run says at its end when its first frame reached the window system
  // (bench/qxz_startup.sh reads it); window thread only.
  std::optional<double> first_frame_shown;
  NoteFirstFrameShown(window, options, first_frame_shown);
  TWindowSettingsPages pages(&window, shell.Title);
  TGameAppConfig config = WindowGameConfig(window, options, cfg, cfg_file, online, pages);
  // The close: the first request starts the close-down stages, which end the program through
  // this at the next frame's window jobs offline, or once the room is left (at most 61 frames
  // later) in a room; a second request, or one after a failure, ends at once.
  std::atomic<bool> finished{false};
  platform::GuiApp* const gui_app = &gui;
  const std::function<void(int)> finish = [&finished, &window, gui_app](int code) {
    if (!finished.exchange(true)) {
      window.Hide();
      gui_app->Quit(code);
    }
  };
  config.EndProgram = [finish] { finish(0); };
  TGameApp game(config);
  // The window title replaces the name once frames are drawn.
  window.SetCaptionCp932(shell.Title);
  if (signals.Received()) {
    return 0;
  }
  window.Show();
  if (!game.Start()) {
    window.Hide();
    ShowBox(shell.Title, platform::Cp932ToUtf8(game.Error()), true);
    return kExitNotStarted;
  }
  if (signals.Received()) {
    return 0;  // the game was built but never ran: it ends as it started
  }
  SayLobbyAddress(game.Glb(), LobbyAddress(options.Lobby));
  instance.OnRaise([&window] { window.Raise(); });
  if (!writable) {
    SayNotWritable(game, shell.Lang);
  }

  TShellFlags& flags = game.Flags();
  const auto request_close = [&] {
    if (game.RequestClose()) {
      finish(0);
    }
  };
  window.SetCloseHandler(request_close);
  signals.Watch(request_close);

  // The menus, the application name and the boxes follow the configuration's language.
  std::function<void()> follow_language;
  const TShellCommands commands =
      ShellCommands(game, window, online, shell, cfg_file, writable, request_close,
                    [&follow_language] { follow_language(); });
  follow_language = [&] {
    const TLang now = LangOf(game.Glb().Config.CfgData.Language);
    if (now == shell.Lang) {
      return;
    }
    shell = {now, GetAppName(true, now)};
    gui.SetTitle(shell.Title);
    window.SetMenus(BuildShellMenus(shell.Lang, commands));
  };
  window.SetMenus(BuildShellMenus(shell.Lang, commands));
  if (TDevKeys* dev_keys = game.DevKeys()) {
    window.SetKeyHandler([dev_keys](int key, bool shift) { dev_keys->OnKey(key, shift); });
  }

  // The window jobs of each frame, run on the window thread; with --report-frames each
  // frame says its scene.
  std::atomic<int64_t> jobs{0};
  std::optional<TFrameReport> report;
  std::function<void()> frame_done;
  if (options.ReportFrames) {
    report.emplace(std::cerr);
    frame_done = [&] { report->FrameDone(game.Scenes().CurrentSceneNo()); };
  }
  game.StartLoopThread(FrameWindowJobs(options, jobs, flags, finish, frame_done),
                       [&] { gui.Quit(kExitFrameFailed); });
  const int code = gui.Exec();
  game.StopLoopThread();
  window.SetKeyHandler(nullptr);
  return EndRun(game, options, first_frame_shown, cfg_file, writable, code);
}

}  // namespace qx
