// The game as one object: the global state, the display and texture manager,
// the scene controller, the frame loop and its thread, with the services that
// other parts of the game provide wired in (or their stand-ins while those
// parts are not built). The windowed program and headless runs both start
// here; neither needs Qt to be seen from this side.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/loop/frame_loop.h"
#include "app/shell/game_config.h"
#include "data/cfg_rec.h"

namespace platform {
class GameWindow;
class Presenter;
}  // namespace platform

namespace qx {

class TAlpha32VEK;
class TConfigKeeper;
class TDDDD;
class TDevKeys;
class TGameDevices;
class TGlbConst;
class TGlobalVEK;
class TMainLoopThread;
class TMatchWorld;
class TOnlinePlay;
class TPeerNet;
class TSceneCtrl;
class TSettingsPages;
struct TShellFlags;

struct TGameAppConfig {
  TPacing Pacing = TPacing::kPaced;
  // Where frames are shown (not owned); null for a run without a window.
  platform::Presenter* Presenter = nullptr;
  // Sets the window caption (Shift-JIS); may be empty.
  std::function<void(std::string_view)> SetCaption;
  // Writes the developer watches over the picture (Shift-JIS lines); empty: not shown.
  std::function<void(const std::vector<std::string>&)> SetWatchLines;
  // The window is minimised; may be empty (never minimised).
  std::function<bool()> IsMinimised;
  // The game window whose keyboard and mouse the game reads and whose minimising mutes the
  // music; null for a run without a window (no keyboard, mouse, sound card or microphone).
  // It must outlive the game.
  platform::GameWindow* Window = nullptr;
  // The configuration record the shell read; empty: read here (defaults when missing).
  std::optional<TQXCfgRec> Cfg;
  // The configuration file as the shell read it, read again through it by a reset; null:
  // read directly.
  TConfigKeeper* CfgFile = nullptr;
  // The session's random seed; empty: from the clock. Runs that must draw alike (tests, a
  // headless peer replaying a script) fix it, since the regional edition shuffles its
  // rosters with it while the game data loads.
  std::optional<uint32_t> SessionSeed;
  // Online play (not owned; it must outlive the game); null: the offline stand-ins, never in a
  // room (tests, benchmarks, a game built without it).
  TOnlinePlay* Online = nullptr;
  // The settings dialog's pages the session events show (not owned); null: pages that
  // answer nothing.
  TSettingsPages* Pages = nullptr;
  // Ends the program when the close-down's last stage is reached (window thread); may be
  // empty (runs without a window end when their caller stops them).
  std::function<void()> EndProgram;
};

class TGameApp {
 public:
  explicit TGameApp(TGameAppConfig config);
  // Stops the loop thread, then frees everything (the controller saves the
  // options, the global state the player record).
  ~TGameApp();
  TGameApp(const TGameApp&) = delete;
  TGameApp& operator=(const TGameApp&) = delete;

  // Builds the game on the window thread. False when it cannot start; Error()
  // then says why (Shift-JIS) and nothing runs.
  bool Start();
  const std::string& Error() const { return error_; }

  // Runs frames on the main-loop thread; Sync carries the window jobs to the
  // window thread, OnFatal ends the application after a failed window job.
  void StartLoopThread(TSyncCaller sync, std::function<void()> on_fatal);
  // Asks the loop thread to stop, releases it from a pending window job and waits for it.
  void StopLoopThread();
  // Runs Count frames on the calling thread (headless runs).
  void RunFramesInline(int64_t count);

  // Runs Job on the window thread between the logic and the draw of the next frame, while the
  // loop thread waits (menu commands and keys that change the game); at once when no loop runs.
  void Post(std::function<void()> job);
  // Serves the posted jobs (the frame's window jobs call it).
  void RunPosted();

  // The reset of the menu and F1 is allowed in the current scene.
  bool CanReset() const;
  // The main window's close request (the player closes the window, or a quit signal): the
  // first starts the close-down stages, which end the program through EndProgram once the
  // room is left. True when the program is to end at once instead: a second request, or one
  // after a failed frame (drawing stops).
  bool RequestClose();
  // The debug menu's leave: a guest tells the host it leaves the room, the host cuts the
  // room as if its connection were lost. Window thread, loop waiting.
  void LeaveRoom();
  // The game reset: the scene starts again from Target with the configuration reloaded
  // (a configuration that cannot be read keeps the one in use). Window thread, loop waiting.
  // The pads are reset with the key configuration (no recording streams exist to renew).
  // With Keep_login the lobby login survives the title's passing (the sync start's reset);
  // without it the room and lobby windows go.
  void ResetGame(bool reload, bool switch_scene, uint8_t target, bool keep_login = false);
  // The configuration file read again and put to use (the key configuration, the volumes;
  // the window size takes effect at the next start); a file that cannot be read keeps the
  // one in use. Window thread, loop waiting.
  void ReloadConfiguration();

  TGameDevices& Devices();
  // The developer edition's keys and save states; null in the other editions.
  TDevKeys* DevKeys() { return dev_keys_.get(); }
  int32_t WindowScale() const { return window_scale_; }
  TGlobalVEK& Glb() { return *glb_; }
  TSceneCtrl& Scenes() { return *ctrl_; }
  TFrameLoop& Loop() { return *loop_; }
  TShellFlags& Flags() { return *flags_; }
  TDDDD& Display() { return *display_; }

 private:
  struct Services;
  class TGameSessionHost;

  // Hides the room and lobby windows and starts their logs afresh (when there are any).
  void ResetSubWindows();
  void LoadConfiguration();
  TCfgLoad ReadConfigFile();
  // What the player confirmed in the game's own menus into the configuration file.
  void KeepConfiguration();
  bool Fail(std::string_view text);
  // The steps of Start, in order; each false one has set the error text.
  bool OpenDisplay();
  bool OpenDevices();
  // The scene controller with its match world; null when a scene or its data failed.
  TMatchWorld* BuildScenes(TPeerNet& net);
  // The lock-step glue and the session dispatcher, online play's or the offline stand-ins.
  void BuildSession(TPeerNet& net, TMatchWorld& match_world);
  void BuildFrameLoop(TPeerNet& net);

  const TGameAppConfig config_;
  std::string error_;
  int32_t window_scale_ = 1;
  std::unique_ptr<TShellFlags> flags_;
  std::unique_ptr<TGlbConst> const_;  // the one constant table; saved when the game ends
  std::unique_ptr<TGlobalVEK> glb_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<TDDDD> display_;
  std::unique_ptr<TAlpha32VEK> renderer_;
  std::unique_ptr<TSceneCtrl> ctrl_;
  std::unique_ptr<TFrameLoop> loop_;
  std::unique_ptr<TDevKeys> dev_keys_;
  std::unique_ptr<TMainLoopThread> thread_;
  std::mutex posted_lock_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace qx
