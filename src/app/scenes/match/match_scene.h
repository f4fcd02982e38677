// The match scene: one match from the start signal through play to the
// result, and the attract demo behind the title menu. Its step drives the
// match objects and the phase machine (TMatchRun), announces the result and,
// in a networked match, waits for every member and writes the finished match
// into the player's record; its draw lays out the court, players, ball,
// effects and the head-up display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/net/match_net.h"
#include "app/scenes/title/title_menu.h"
#include "match/match_run.h"

namespace qx {

class TCharTextures;
class TDIVEK;
struct TMatchEnv;

// The layer of the head-up display (clock, names, gauges), above every match object.
inline constexpr int32_t kHudLayer = 1000;

// What the match scene draws besides the match objects and text: the game's
// texture sets and the floating numbers.
class TMatchSceneArt {
 public:
  virtual ~TMatchSceneArt() = default;
  // The character drawer's textures (null draws no characters).
  virtual const TCharTextures* CharTextures() const = 0;
  // The court picture of court 0..4.
  virtual void DrawCourt(int32_t court) = 0;
  // The title picture (English or Japanese) whole on layer 12.
  virtual void DrawTitlePicture(bool english) = 0;
  // The face and the jaw sprite of the player in (side, position 0..3), top-left at (x, y).
  virtual void DrawFace(int32_t side, int32_t position, int32_t x, int32_t y) = 0;
  virtual void DrawJaw(int32_t side, int32_t position, int32_t x, int32_t y) = 0;
  // The life gauge strip (shared menu texture at (0, 128), 6 high) of the given width.
  virtual void DrawLifeGauge(int32_t x, int32_t y, int32_t width) = 0;
  // The floating numbers: clear, one step, draw.
  virtual void ClearNumbers() = 0;
  virtual void StepNumbers() = 0;
  virtual void DrawNumbers() = 0;
};

// "MM：SS" in full-width digits (Shift-JIS) for a frame count, seconds rounded up.
std::string FramesToTime(int32_t frames);

class TQXScene final : public TTitleMenuScene, private TMatchRunHooks {
 public:
  // Art and Net may be null (nothing drawn; offline).
  TQXScene(const TSceneLinks& links, const TMenuServices& services, TMatchSceneArt* art,
           TMatchNet* net);

  void Enter() override;
  void Start() override { Enter(); }
  void Step() override;
  void Draw() override;
  // The match picture alone (court, players, ball, effects, display or demo overlay), as
  // Draw queues it once the first step is done; the headless runner's frames use it.
  void DrawFrame();
  void MakeSyncHash(int32_t own_member) override;

 private:
  // TMatchRunHooks
  void Log(const char* what) override;
  void StartWhistle() override;
  void StartMusic() override;
  void StopMusic() override;
  void StepNumbers() override;
  bool MembersReady() override;
  void BeforeCountdown() override;
  void AfterObjects() override;
  void AnnounceResult() override;
  bool SkipResult() override;

  TMatchEnv& Env() const;
  bool Demo() const;
  bool Online() const;
  TDIVEK* Player1() const;
  void ClearLag();
  void RecordUpdate();
  void LeaveAfterMatch();
  void DemoMenu();
  void DrawHud();
  void DrawDemoOverlay();

  TMatchSceneArt* art_;
  TMatchNet* net_;
  std::unique_ptr<TMatchRun> run_;
  bool draw_frame_ = false;  // a step has run since Enter: Draw shows the match
};

}  // namespace qx
