/*
 * Builds, runs and tears down the game. Start makes the parts in a fixed order: it checks the data
 * folder, creates the global state and points it at the caption adapter and network held in
 * Services, and loads the configuration. It then opens the display and renderer, creates the
 * devices, scenes and frame loop. Any failing step stores its text through Fail and returns false.
 * Frames then run either on a TMainLoopThread from StartLoopThread or inline through
 * RunFramesInline. The destructor stops the thread first, then frees the parts in reverse order,
 * and unhooks the global state's pointers into Services before Services goes.
 */
#include "app/game_app.h"

#include <filesystem>
#include <span>

#include "app/frame_view.h"
#include "app/game_devices.h"
#include "app/game_scene_factory.h"
#include "app/lock_step_glue.h"
#include "app/main_loop_thread.h"
#include "app/match_world.h"
#include "app/room_net.h"
#include "app/scene_ctrl.h"
#include "app/scene_input.h"
#include "app/scene_world.h"
#include "app/session_dispatcher.h"
#include "app/shell_flags.h"
#include "data/glb_record.h"
#include "data/random.h"
#include "data/urnq_lib.h"
#include "graphics/alpha32_vek.h"
#include "graphics/dddd.h"
#include "platform/clock.h"
#include "platform/game_window.h"
#include "platform/paths.h"
#include "platform/sync_call.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

// The window is this logical size times window_scale_. At scale 2 it is 1024x480.
constexpr int32_t kScreenWidth = 512;
constexpr int32_t kScreenHeight = 240;
constexpr int32_t kQueueCapacity = 10'000;

// "エラーですな DDDD1Init:" in Shift-JIS.
constexpr char kInitErrorJapanese[] = "\x83\x47\x83\x89\x81\x5b\x82\xc5\x82\xb7\x82\xc8 DDDD1Init:";
constexpr char kInitErrorEnglish[] = "Error DDDD1Init:";

// The main window's caption as the loading progress sets it.
class TCaptionAdapter final : public TCaptionView {
 public:
  explicit TCaptionAdapter(std::function<void(std::string_view)> set) : set_(std::move(set)) {}
  // When no callback was supplied, the caption text is silently dropped.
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
  // With no IsMinimised callback this reports false, so drawing goes ahead.
  bool IsMinimised() const override { return config_.IsMinimised && config_.IsMinimised(); }
  void Flush() override { renderer_.Flush(); }
  void Present() override { display_.Present(); }
  bool IsWindowed() const override { return true; }
  std::string RendererMessage() const override { return {}; }
  // The title follows the language the global state reports.
  std::string WindowTitle() const override { return glb_.IsEnglish() ? "qxa2.5t" : "qxz2.5t"; }
  void SetCaption(std::string_view text) override {
    if (config_.SetCaption) {
      config_.SetCaption(text);
    }
  }

 private:
  TAlpha32VEK& renderer_;
  TDDDD& display_;
  TGlobalVEK& glb_;
  const TGameAppConfig& config_;
};

}  // namespace

// The services the game runs on: its sound and input devices, and stand-ins for the parts
// (network, lock-step glue) that are not built yet.
struct TGameApp::Services {
  explicit Services(const TGameAppConfig& config) : caption(config.SetCaption) {}
  TCaptionAdapter caption;
  TOfflineNet net;
  TOfflineLockStepGlue glue;
  std::unique_ptr<TMatchLoadDispatcher> dispatcher;
  TGameDevices devices;
  std::unique_ptr<TGameSceneFactory> factory;
  std::unique_ptr<TDisplayFrameView> view;
};

TGameApp::TGameApp(TGameAppConfig Config) : config_(std::move(Config)) {}

// The loop thread stops first so no frame touches the parts freed below. ctrl_ is freed before
// services_, which owns the devices and the factory it links to. The global state's pointers into
// services_ are cleared before services_ goes.
TGameApp::~TGameApp() {
  StopLoopThread();
  if (services_ != nullptr) {
    services_->devices.Close();
  }
  loop_.reset();
  ctrl_.reset();
  renderer_.reset();
  display_.reset();
  if (glb_ != nullptr) {
    glb_->OwnerForm = nullptr;
    glb_->NetState = nullptr;
  }
  services_.reset();  // the devices unlink themselves from the global state
  glb_.reset();
}

// Keeps the text for Error() and returns false, so each failing step in Start can be written as a
// single return.
bool TGameApp::Fail(std::string_view Text) {
  error_ = std::string(Text);
  return false;
}

// Reads the record's raw bytes from beside the executable. If the read fails, the record is reset
// and the default sound values are applied. A WindowSize of 0 means double size: scale 2 gives a
// 1024x480 client area, and any other value gives 512x240.
void TGameApp::LoadConfiguration() {
  TQXCfgRec& cfg = glb_->CfgData;
  const bool read = ReadFileBesideExe(
      "data\\qxcfg.vek", std::span<uint8_t>(reinterpret_cast<uint8_t*>(&cfg), sizeof(cfg)));
  if (!read) {
    // No configuration yet: a zeroed record with the default volumes.
    cfg = TQXCfgRec{};
    glb_->DefaultSound();
  }
  window_scale_ = cfg.WindowSize == 0 ? 2 : 1;
  glb_->ClientWidth = static_cast<uint32_t>(kScreenWidth * window_scale_);
  glb_->ClientHeight = static_cast<uint32_t>(kScreenHeight * window_scale_);
}

// Order matters: glb_ must exist before LoadConfiguration fills it. The scale from the
// configuration must be known before the display is sized. The devices must exist before the scene
// links take their input and sound.
bool TGameApp::Start() {
  const std::filesystem::path data = platform::DataPath("data");
  std::error_code ec;
  // The error_code overload does not throw, so an unreadable folder counts as missing.
  if (data.empty() || !std::filesystem::is_directory(data, ec)) {
    return Fail("The game data folder is missing: " + data.string() +
                "\nBuild the data pack first (scripts/play builds it), then start the game "
                "again.");
  }

  flags_ = std::make_unique<TShellFlags>();
  services_ = std::make_unique<Services>(config_);
  glb_ = std::make_unique<TGlobalVEK>();
  glb_->OwnerForm = &services_->caption;
  glb_->NetState = &services_->net;
  LoadConfiguration();

  display_ = std::make_unique<TDDDD>(config_.Presenter);
  display_->HaltOnError = false;  // a failed display call is reported, never fatal here
  if (!display_->ChangeToWindow(kScreenWidth * window_scale_, kScreenHeight * window_scale_)) {
    return Fail("The display could not be opened.");
  }
  renderer_ = std::make_unique<TAlpha32VEK>(display_.get(), nullptr, glb_.get(), window_scale_,
                                            kQueueCapacity);

  TGameDevicesConfig devices;
  devices.Window = config_.Window;
  // Audio is opened only when a window was given.
  devices.OpenAudio = config_.Window != nullptr;
  std::string device_error;
  if (!services_->devices.Create(*glb_, devices, &device_error)) {
    // The device error is turned into CP932 because every Fail text is CP932; the caller converts
    // it back for display.
    return Fail("Error FormCreate:" + platform::Utf8ToCp932(device_error));
  }
  TGameDevices& game_devices = services_->devices;

  // The session's seed comes from the clock; the global state keeps it.
  RandomizeFromClock();
  // The seed just drawn from the clock is stored where the rest of the game reads it.
  glb_->SessionSeed.store(RandSeed);

  TSceneCtrlLinks links;
  links.Renderer = renderer_.get();
  links.Glb = glb_.get();
  links.Net = &services_->net;
  links.Input = &game_devices.SceneInput();
  links.Sound = &game_devices.Sound();
  // Captures the devices by reference; they live in services_, which outlives ctrl_.
  links.SetPanWidth = [&game_devices](int32_t w) { game_devices.SetPanWidth(w); };
  auto world = std::make_unique<TMatchWorld>(*glb_, renderer_.get(), &game_devices.Sound());
  TMatchWorld& match_world = *world;
  TMenuServices menu;
  menu.Input = &game_devices.SceneInput();
  menu.Sound = &game_devices.Sound();
  menu.Mic = &game_devices.Mic();
  menu.WindowScale = window_scale_;
  menu.SetPanWidth = links.SetPanWidth;
  // Offline: the match scene has no room to ask.
  services_->factory = std::make_unique<TGameSceneFactory>(menu, match_world);
  services_->dispatcher = std::make_unique<TMatchLoadDispatcher>(*glb_, match_world);
  ctrl_ = std::make_unique<TSceneCtrl>(links, std::move(world), *services_->factory);
  // A Language value of 1 picks the Japanese prefix; any other value picks the English one.
  if (!glb_->ErrMsg().empty() || !ctrl_->Built()) {
    return Fail((glb_->CfgData.Language == 1 ? kInitErrorJapanese : kInitErrorEnglish) +
                glb_->ErrMsg());
  }
  // When the display reports it was restored, scene control rebuilds its surfaces.
  display_->OnRestore = [this] { ctrl_->RestoreSurfaces(); };  // lost textures come back
  game_devices.CfgBtn();  // again, now that the tuning constants are loaded

  services_->view = std::make_unique<TDisplayFrameView>(*renderer_, *display_, *glb_, config_);
  TFrameLoopLinks loop_links;
  loop_links.Clock = &platform::SystemClock();
  loop_links.Scenes = ctrl_.get();
  loop_links.Glb = glb_.get();
  loop_links.Flags = flags_.get();
  loop_links.Net = &services_->net;
  loop_links.Glue = &services_->glue;
  loop_links.Sound = &game_devices.Sound();
  // Without a presenter the loop gets no view, and its DrawFrame then skips drawing so only the
  // logic runs.
  loop_links.View = config_.Presenter != nullptr ? services_->view.get() : nullptr;
  loop_links.Dispatcher = services_->dispatcher.get();
  loop_ = std::make_unique<TFrameLoop>(loop_links, config_.Pacing);
  loop_->StartScheduleNow();  // the first frame is drawn at once, without catching up
  // Set last, because DrawFrame draws nothing while this flag is 0.
  flags_->DisplayReady.store(1);
  return true;
}

// Does nothing if Start did not get as far as the loop, or if a thread is already running, so a
// second call is ignored.
void TGameApp::StartLoopThread(TSyncCaller Sync, std::function<void()> OnFatal) {
  if (loop_ == nullptr || thread_ != nullptr) {
    return;
  }
  thread_ = std::make_unique<TMainLoopThread>(*loop_, std::move(Sync), std::move(OnFatal));
}

// NoDraw makes any draw job still queued skip drawing. Releasing pending sync calls before Join
// keeps the join from waiting on a window-thread job that will never run.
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

// Does nothing when Start failed before the loop was made.
void TGameApp::RunFramesInline(int64_t Count) {
  if (loop_ != nullptr) {
    loop_->RunFramesInline(Count);
  }
}

}  // namespace qx
