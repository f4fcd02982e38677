/*
 * Builds the whole game inside one TGameApp and takes it apart again. Start runs its steps in
 * order: the data folder check, the display, the devices, the scene controller with its match
 * world, the session host and dispatcher, and then the frame loop. Each step uses objects made by
 * the steps before it, and the first failure stops Start with an error text. The small adapter
 * classes fit those objects to the loop's interfaces. Post and RunPosted share a mutex-guarded job
 * list between the window thread and the loop thread. The destructor stops the loop thread first,
 * then frees the rest in an order whose destructors save the options, constants and record.
 */
#include "app/shell/game_app.h"

#include <array>
#include <filesystem>
#include <span>

#include "app/loop/frame_view.h"
#include "app/loop/game_devices.h"
#include "app/loop/main_loop_thread.h"
#include "app/net/dialog_pages.h"
#include "app/net/online_play_api.h"
#include "app/net/session_host.h"
#include "app/net/settings_pages.h"
#include "app/scene/game_scene_factory.h"
#include "app/scene/scene_ctrl.h"
#include "app/scene/scene_input.h"
#include "app/scene/scene_world.h"
#include "app/scenes/match/match_world.h"
#include "app/shell/close_down.h"
#include "app/shell/config_keeper.h"
#include "app/shell/dev_keys.h"
#include "app/shell/game_config.h"
#include "app/shell/shell_flags.h"
#include "app/shell/shell_texts.h"
#include "data/edition.h"
#include "data/game_text.h"
#include "data/glb_const.h"
#include "data/glb_record.h"
#include "data/random.h"
#include "graphics/alpha32_vek.h"
#include "graphics/display.h"
#include "platform/clock.h"
#include "platform/game_window.h"
#include "platform/paths.h"
#include "platform/sync_call.h"
#include "platform/text_codec.h"
#include "sound_input/input_hub.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

// The base picture size: window_scale_ multiplies both, so a scale of 2 gives a 1024x480 client
// area and the display window.
constexpr int32_t kScreenWidth = 512;
constexpr int32_t kScreenHeight = 240;
// Handed to the texture manager as its last constructor argument.
constexpr int32_t kQueueCapacity = 10'000;

// The start-up's own progress steps before the scene controller's, Shift-JIS.
constexpr char kProgressDisplay[] = "DDDD\x8f\x89\x8a\xfa\x89\xbb";            // DDDD初期化
constexpr char kProgressWindow[] = "Window\x8f\x89\x8a\xfa\x89\xbb";           // Window初期化
constexpr char kProgressInput[] = "DDID\x8f\x89\x8a\xfa\x89\xbb";              // DDID初期化
constexpr char kStartedStatus[] = "\x8f\x89\x8a\xfa\x89\xbb\x8a\xae\x97\xb9";  // 初期化完了
constexpr int32_t kStartedStatusFrames = 60;
// Turns clock ticks into microseconds: ticks * 1,000,000 / Frequency().
constexpr int64_t kMicrosPerSecond = 1'000'000;

// The main window's caption as the loading progress sets it.
class TCaptionAdapter final : public TCaptionView {
 public:
  explicit TCaptionAdapter(std::function<void(std::string_view)> set) : set_(std::move(set)) {}
  // Does nothing when the configuration gave no caption setter.
  void SetCaption(std::string_view text) override {
    if (set_) {
      set_(text);
    }
  }

 private:
  std::function<void(std::string_view)> set_;
};

// The drawn frame: the texture manager's flush, the display's present, the caption.
class TDisplayFrameView final : public TFrameView {
 public:
  TDisplayFrameView(TAlpha32VEK& renderer, TDDDD& display, TGlobalVEK& glb,
                    const TGameAppConfig& config)
      : renderer_(renderer), display_(display), glb_(glb), config_(config) {}
  // A run whose configuration gave no callback is never minimised.
  bool IsMinimised() const override { return config_.IsMinimised && config_.IsMinimised(); }
  void Flush() override { renderer_.Flush(); }
  void Present() override { display_.Present(); }
  bool IsWindowed() const override { return true; }
  std::string RendererMessage() const override { return {}; }
  // Rebuilt on each call from the current language word, so a language changed by a configuration
  // reload shows in the next title.
  std::string WindowTitle() const override {
    return GetWindowTitle(true, LangOf(glb_.Config.CfgData.Language));
  }
  void SetCaption(std::string_view text) override {
    if (config_.SetCaption) {
      config_.SetCaption(text);
    }
  }
  void SetWatchText(const std::vector<std::string>& lines) override {
    if (config_.SetWatchLines) {
      config_.SetWatchLines(lines);
    }
  }

 private:
  TAlpha32VEK& renderer_;
  TDDDD& display_;
  TGlobalVEK& glb_;
  const TGameAppConfig& config_;
};

// The frame's window jobs: the close-down stage, the session events while it lets them be
// served, then what the menus and keys posted.
class TShellDispatcher final : public TSessionDispatcher {
 public:
  TShellDispatcher(std::unique_ptr<TSessionDispatcher> inner, TCloseDown close_down, TGameApp& app)
      : inner_(std::move(inner)), close_down_(std::move(close_down)), app_(app) {}
  // The session events are served only while the close-down stage allows them, but the posted jobs
  // run on every dispatch, including during close-down.
  void Dispatch() override {
    if (close_down_.Advance()) {
      inner_->Dispatch();
    }
    app_.RunPosted();
  }

 private:
  std::unique_ptr<TSessionDispatcher> inner_;
  TCloseDown close_down_;
  TGameApp& app_;
};

}  // namespace

// What the session code reaches of the game, over its controller, loop, devices and pages.
class TGameApp::TGameSessionHost final : public TSessionHost {
 public:
  TGameSessionHost(TGameApp& app, TMatchWorld& world, TSettingsPages& pages)
      : app_(app), world_(world), pages_(pages) {}
  TGlobalVEK& Glb() override { return app_.Glb(); }
  TSceneNo CurrentSceneNo() const override { return app_.ctrl_->CurrentSceneNo(); }
  bool IsNetMatchPlaying() const override { return app_.ctrl_->IsNetMatchPlaying(); }
  TAllObTx& AllObTx() override { return *app_.Scenes().World().AllObTx(); }
  void RestartSchedule() override { app_.Loop().RestartSchedule(); }
  // A session-driven reset reloads the scene, passes through the title to Target and keeps the
  // lobby login.
  void ResetGame(TSceneNo target) override { app_.ResetGame(true, true, target, true); }
  void ReloadMatchTextures() override { world_.ReloadMatchTextures(); }
  TADIVEK& Pads() override { return app_.Devices().Hub(); }
  void CfgBtn() override { app_.Devices().CfgBtn(); }
  void ReloadConfiguration() override { app_.ReloadConfiguration(); }
  TSoundService& Sound() override { return app_.Devices().Sound(); }
  void ShowDialogPage(TDialogPage page) override { qx::ShowDialogPage(pages_, app_.Glb(), page); }
  TSettingsPages& Pages() override { return pages_; }

 private:
  TGameApp& app_;
  TMatchWorld& world_;
  TSettingsPages& pages_;
};

// The services the game runs on: its sound and input devices, the network object, the
// lock-step glue and the session dispatcher (online play's, or the offline stand-ins).
struct TGameApp::Services {
  // Members are destroyed in reverse order, so view, factory, devices, dispatcher and host go
  // before glue and net, which were built from net.
  explicit Services(const TGameAppConfig& config) : caption(config.SetCaption) {}
  TCaptionAdapter caption;
  std::unique_ptr<TPeerNet> net;
  std::unique_ptr<TLockStepGlue> glue;
  TScriptedSettingsPages no_pages;  // answers nothing: a run given no dialog
  std::unique_ptr<TGameSessionHost> host;
  std::unique_ptr<TShellDispatcher> dispatcher;
  TGameDevices devices;
  std::unique_ptr<TGameSceneFactory> factory;
  std::unique_ptr<TDisplayFrameView> view;
};

TGameApp::TGameApp(TGameAppConfig config) : config_(std::move(config)) {}

TGameApp::~TGameApp() {
  // The loop thread stops first, so no frame runs while the objects below are freed.
  StopLoopThread();
  // No frame runs from here on and the log can no longer be saved: what the last saves
  // (options, record) still report goes to stderr.
  if (glb_ != nullptr) {
    glb_->CloseLog();
  }
  if (services_ != nullptr) {
    // Devices close before the loop and controller that read them are freed.
    services_->devices.Close();
  }
  loop_.reset();
  dev_keys_.reset();
  ctrl_.reset();  // saves the options
  renderer_.reset();
  display_.reset();
  if (glb_ != nullptr) {
    // Both links point into services_ (the caption adapter and the network object). They are
    // cleared here because glb_ outlives services_ and still saves the record when it is freed.
    glb_->Links.OwnerForm = nullptr;
    glb_->Links.NetState = nullptr;
  }
  services_.reset();
  const_.reset();  // saves the constants (developer edition: the ini file)
  glb_.reset();    // saves the player record
}

// Always returns false, so a failing step can end with return Fail(...).
bool TGameApp::Fail(std::string_view text) {
  error_ = std::string(text);
  return false;
}

// Takes the shell's record when one was given, otherwise reads the file. A failed read leaves the
// record all zero, so WindowSize is 0 and the scale becomes 2.
void TGameApp::LoadConfiguration() {
  TQXCfgRec& cfg = glb_->Config.CfgData;
  if (config_.Cfg) {
    cfg = *config_.Cfg;
  } else {
    const TCfgLoad load = ReadConfigFile();
    cfg = load.Cfg;
    if (!load.ok()) {
      // A run without the shell (headless) and no configuration: default volumes.
      glb_->DefaultSound();
    }
  }
  // WindowSize 0 means double size: scale 2 gives 1024x480; any other value gives scale 1 and
  // 512x240.
  window_scale_ = cfg.WindowSize == 0 ? 2 : 1;
  glb_->Config.ClientWidth = static_cast<uint32_t>(kScreenWidth * window_scale_);
  glb_->Config.ClientHeight = static_cast<uint32_t>(kScreenHeight * window_scale_);
}

bool TGameApp::Start() {
  const std::filesystem::path data = platform::DataPath("data");
  std::error_code ec;
  // The error code absorbs filesystem errors, so a folder that cannot be queried counts as
  // missing.
  if (data.empty() || !std::filesystem::is_directory(data, ec)) {
    return Fail("The game data folder is missing: " + data.string() +
                "\nBuild the data pack first (scripts/play builds it), then start the game "
                "again.");
  }

  flags_ = std::make_unique<TShellFlags>();
  const_ = std::make_unique<TGlbConst>();
  services_ = std::make_unique<Services>(config_);
  // glb_ must exist before the network object, because online play builds it from the global
  // state.
  glb_ = std::make_unique<TGlobalVEK>();
  services_->net =
      config_.Online != nullptr ? config_.Online->MakeNet(*glb_) : std::make_unique<TOfflineNet>();
  TPeerNet& net = *services_->net;
  glb_->Links.OwnerForm = &services_->caption;
  glb_->Links.NetState = &net;
  LoadConfiguration();
  const platform::Clock& clock = platform::SystemClock();
  // Taken before the display opens, so the reported start-up time covers the display, the devices
  // and the scenes.
  const int64_t init_started = clock.Now();
  glb_->ShowProgress(0, kProgressDisplay);
  if (!OpenDisplay()) {
    return false;
  }
  glb_->ShowProgress(1, kProgressWindow);
  if (!OpenDevices()) {
    return false;
  }
  glb_->ShowProgress(2, kProgressInput);

  // The session's seed comes from the clock unless the caller fixed it; the global state keeps it.
  if (config_.SessionSeed.has_value()) {
    // The seed is set before BuildScenes, because the regional edition shuffles its rosters with
    // it while the game data loads.
    RandSeed = *config_.SessionSeed;
  } else {
    RandomizeFromClock();
  }
  glb_->Net.SessionSeed.store(RandSeed);

  TMatchWorld* const match_world = BuildScenes(net);
  if (match_world == nullptr) {
    return false;
  }
  // Set only now, because the callback goes through ctrl_, which BuildScenes has just made.
  display_->OnRestore = [this] { ctrl_->RestoreSurfaces(); };  // lost textures come back
  services_->devices.UseConstants(const_.get());
  services_->devices.CfgBtn();  // again, now that the tuning constants are loaded
  if (LangOf(glb_->Config.CfgData.Language) == TLang::kJapanese) {
    // At a frequency of 10,000,000 ticks per second, 2,500,000 ticks give 2,500,000 * 1,000,000 /
    // 10,000,000 = 250,000 microseconds. Multiplying first keeps the sub-tick precision.
    const int64_t micros = (clock.Now() - init_started) * kMicrosPerSecond / clock.Frequency();
    glb_->SetStatusMsg(std::string(kStartedStatus) + MicrosecText(static_cast<uint32_t>(micros)),
                       kStartedStatusFrames);
  }

  // The session code, now that the controller exists (the loop it restarts follows below).
  BuildSession(net, *match_world);
  // The loop is built after the session, because its links take the glue and the dispatcher that
  // BuildSession made.
  BuildFrameLoop(net);
  loop_->StartScheduleNow();  // the first frame is drawn at once, without catching up
  // Set last, and only when every step succeeded.
  flags_->DisplayReady.store(1);
  return true;
}

bool TGameApp::OpenDisplay() {
  display_ = std::make_unique<TDDDD>(config_.Presenter);
  display_->HaltOnError = false;  // a failed display call is reported, never fatal here
  // The window is sized by the scale LoadConfiguration chose, so OpenDisplay must follow it.
  if (!display_->ChangeToWindow(kScreenWidth * window_scale_, kScreenHeight * window_scale_)) {
    return Fail("The display could not be opened.");
  }
  return true;
}

bool TGameApp::OpenDevices() {
  // The texture manager needs the display and the global state, so it follows OpenDisplay.
  renderer_ =
      std::make_unique<TAlpha32VEK>(display_.get(), glb_.get(), window_scale_, kQueueCapacity);
  TGameDevicesConfig devices;
  devices.Window = config_.Window;
  // Audio opens only with a game window; a headless run gets no sound card.
  devices.OpenAudio = config_.Window != nullptr;
  std::string device_error;
  if (!services_->devices.Create(*glb_, devices, &device_error)) {
    // The error text is converted to Shift-JIS, the encoding Error() reports in.
    return Fail(platform::Utf8ToCp932(
        FormCreateErrorText(LangOf(glb_->Config.CfgData.Language), device_error)));
  }
  return true;
}

TMatchWorld* TGameApp::BuildScenes(TPeerNet& net) {
  TGameDevices& game_devices = services_->devices;
  TSceneCtrlLinks links;
  links.Renderer = renderer_.get();
  links.Glb = glb_.get();
  links.Net = &net;
  links.Input = &game_devices.SceneInput();
  links.Sound = &game_devices.Sound();
  // Captures the devices by reference; they live in services_, which the destructor frees after
  // ctrl_.
  links.SetPanWidth = [&game_devices](int32_t w) { game_devices.SetPanWidth(w); };
  auto world =
      std::make_unique<TMatchWorld>(*glb_, renderer_.get(), &game_devices.Sound(), const_.get());
  TMatchWorld& match_world = *world;
  TMenuServices menu;
  menu.Input = &game_devices.SceneInput();
  menu.Sound = &game_devices.Sound();
  menu.Mic = &game_devices.Mic();
  menu.Pads = &game_devices.Hub();
  menu.WindowScale = window_scale_;
  menu.SetPanWidth = links.SetPanWidth;
  menu.KeepConfig = [this] { KeepConfiguration(); };
  menu.Net = &net;
  services_->factory = std::make_unique<TGameSceneFactory>(menu, match_world, &net);
  // The world moves into the controller, but match_world still refers to it. The factory, kept in
  // services_, outlives ctrl_.
  ctrl_ = std::make_unique<TSceneCtrl>(links, std::move(world), *services_->factory);
  // Either a message left in the global state or a controller that did not finish building fails
  // the start. The error then joins the language's init text with that message.
  if (!glb_->ErrMsg().empty() || !ctrl_->Built()) {
    Fail(platform::Utf8ToCp932(InitErrorText(LangOf(glb_->Config.CfgData.Language), "")) +
         glb_->ErrMsg());
    return nullptr;
  }
  return &match_world;
}

void TGameApp::BuildSession(TPeerNet& net, TMatchWorld& match_world) {
  services_->host = std::make_unique<TGameSessionHost>(
      *this, match_world, config_.Pages != nullptr ? *config_.Pages : services_->no_pages);
  std::unique_ptr<TSessionDispatcher> events;
  if (config_.Online != nullptr) {
    services_->glue = config_.Online->MakeGlue(net, *services_->host);
    events = config_.Online->MakeDispatcher(net, *services_->host);
  } else {
    services_->glue = std::make_unique<TOfflineLockStepGlue>();
    // Offline, the loop gets the offline glue and a dispatcher that only serves match loading.
    events = std::make_unique<TMatchLoadDispatcher>(*glb_, match_world);
  }
  services_->dispatcher = std::make_unique<TShellDispatcher>(
      std::move(events),
      TCloseDown(*flags_, net, glb_->Net.NetEvents, config_.EndProgram,
                 [this] { ResetSubWindows(); }),
      *this);
}

void TGameApp::BuildFrameLoop(TPeerNet& net) {
  services_->view = std::make_unique<TDisplayFrameView>(*renderer_, *display_, *glb_, config_);
  TFrameLoopLinks loop_links;
  loop_links.Clock = &platform::SystemClock();
  loop_links.Scenes = ctrl_.get();
  loop_links.Glb = glb_.get();
  loop_links.Flags = flags_.get();
  loop_links.Net = &net;
  loop_links.Glue = services_->glue.get();
  loop_links.Sound = &services_->devices.Sound();
  // A run without a presenter gives the loop no view, so a headless loop draws nothing.
  loop_links.View = config_.Presenter != nullptr ? services_->view.get() : nullptr;
  loop_links.Dispatcher = services_->dispatcher.get();
  if constexpr (DevDataMode == 1) {
    // The developer keys exist only in the developer data mode, so DevKeys() stays null in the
    // other editions.
    dev_keys_ = std::make_unique<TDevKeys>(*this);
    loop_links.StateKeys = dev_keys_.get();
  }
  loop_ = std::make_unique<TFrameLoop>(loop_links, config_.Pacing);
}

void TGameApp::StartLoopThread(TSyncCaller sync, std::function<void()> on_fatal) {
  // Does nothing before a successful Start or while a thread already runs, so a second call starts
  // no second thread.
  if (loop_ == nullptr || thread_ != nullptr) {
    return;
  }
  thread_ = std::make_unique<TMainLoopThread>(*loop_, std::move(sync), std::move(on_fatal));
}

void TGameApp::StopLoopThread() {
  if (thread_ == nullptr) {
    return;
  }
  thread_->Terminate();
  flags_->NoDraw.store(1);
  // A loop thread waiting for the window thread is let go instead of waited on.
  platform::StopSyncCalls();
  thread_->Join();
  thread_.reset();
}

void TGameApp::Post(std::function<void()> job) {
  // With no loop thread, the job runs at once on the caller's thread.
  if (thread_ == nullptr) {
    job();
    return;
  }
  const std::lock_guard<std::mutex> guard(posted_lock_);
  posted_.push_back(std::move(job));
}

void TGameApp::RunPosted() {
  std::vector<std::function<void()>> jobs;
  {
    const std::lock_guard<std::mutex> guard(posted_lock_);
    // The list is swapped out under the lock and run outside it. A job may call Post again without
    // deadlock; such a job runs at the next RunPosted.
    jobs.swap(posted_);
  }
  for (const auto& job : jobs) {
    job();
  }
}

bool TGameApp::CanReset() const {
  // No reset without a controller or during a demo.
  if (ctrl_ == nullptr || glb_->Net.NetEvents.DemoMode.load() != 0) {
    return false;
  }
  const TSceneNo scene = ctrl_->CurrentSceneNo();
  if constexpr (RegionalEdition == 1) {
    // The regional edition allows a reset only in the match and the position select, whatever the
    // network state.
    return scene == scMatch || scene == scPosSelect;
  }
  // Elsewhere a reset needs an inactive network object and a scene other than the title, login and
  // logout.
  return !services_->net->IsActive() && scene != scTitle && scene != scLogin && scene != scLogout;
}

void TGameApp::ResetSubWindows() {
  // Only online play has sub-windows; offline this does nothing.
  if (TSubWindows* windows = config_.Online != nullptr ? config_.Online->SubWindows() : nullptr) {
    windows->ResetSubWindows();
  }
}

bool TGameApp::RequestClose() {
  // A second request, or one after a failed frame, stops drawing and asks the caller to end the
  // program now.
  if (flags_->Closing.load() != 0 || glb_->ErrFlag.load() != 0) {
    flags_->NoDraw.store(1);
    return true;
  }
  // The first request starts the close-down stages, which TCloseDown advances on each dispatch.
  flags_->Closing.store(1);
  flags_->ExitStage.store(1);
  return false;
}

void TGameApp::LeaveRoom() {
  TPeerNet& net = *services_->net;
  // Nothing happens outside a room.
  if (!net.IsActive()) {
    return;
  }
  if (net.IsHost()) {
    glb_->Net.NetEvents.CutFlag.store(1);
  } else {
    net.LeaveRoom();
  }
}

void TGameApp::ResetGame(bool reload, bool switch_scene, uint8_t target, bool keep_login) {
  if (ctrl_ == nullptr) {
    return;
  }
  // Resetting stays at 1 for the whole reset and is cleared only at the end.
  flags_->Resetting.store(1);
  glb_->SetErrText("");
  TGameDevices& devices = services_->devices;
  if (switch_scene) {
    // The title forgets the login; a kept one comes back after it.
    TNetSession& net = glb_->Net;
    // The four login words are copied before the title scene clears them, so they can be written
    // back afterwards.
    const std::array<uint8_t, 4> login = {net.LoggedIn.load(), net.LoginFailed.load(),
                                          net.NameSet.load(), net.PortsOpen.load()};
    devices.Sound().StopAll();
    ctrl_->SetScene(scTitle);
    // Passing through the title first makes every target start from the title's state.
    ctrl_->SetScene(target);
    if (keep_login) {
      net.LoggedIn.store(login[0]);
      net.LoginFailed.store(login[1]);
      net.NameSet.store(login[2]);
      net.PortsOpen.store(login[3]);
    } else {
      ResetSubWindows();  // the player left online play
    }
  }
  // Reloaded after the scene switch, so the new scene receives the re-read key configuration and
  // volumes.
  ReloadConfiguration();
  if constexpr (DevDataMode == 1) {
    ctrl_->World().LoadGameData();
  }
  if (reload) {
    // With reload, the current scene is entered again from the start.
    ctrl_->ReEnterScene();
  }
  // Sounds the reload or the scene entry started are stopped as well.
  devices.Sound().StopAll();
  flags_->Resetting.store(0);
}

TCfgLoad TGameApp::ReadConfigFile() {
  // Goes through the shell's keeper when there is one, so a reset rereads the same file the shell
  // read.
  return config_.CfgFile != nullptr ? config_.CfgFile->Load() : LoadConfigFile();
}

void TGameApp::ReloadConfiguration() {
  if (ctrl_ == nullptr) {
    return;
  }
  if (const TCfgLoad reread = ReadConfigFile(); reread.ok()) {
    glb_->Config.CfgData =
        reread.Cfg;  // a configuration that vanished meanwhile keeps the one in use
  }
  // The keys and volumes apply now; the window size does not, since LoadConfiguration is not run
  // again.
  services_->devices.CfgBtn();
  ctrl_->ApplySoundVolumes();
}

void TGameApp::KeepConfiguration() {
  std::string reason;
  // Without a keeper nothing is saved. Only a failed save is logged.
  if (config_.CfgFile != nullptr &&
      config_.CfgFile->Save(glb_->Config.CfgData, &reason) == TCfgSave::kFailed) {
    glb_->AddLog("configuration not saved: " + reason);
  }
}

TGameDevices& TGameApp::Devices() {
  return services_->devices;
}

void TGameApp::RunFramesInline(int64_t count) {
  // Does nothing before a successful Start built the loop.
  if (loop_ != nullptr) {
    loop_->RunFramesInline(count);
  }
}

}  // namespace qx
