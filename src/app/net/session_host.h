// What the session code (the lock-step glue and the session dispatcher) may
// reach of the running game: the scene controller's scene, the
// match state, the frame loop's schedule, the game reset, the match textures'
// load, the pads and the sound, and the settings dialog's pages. The game
// implements it once its controller exists; the frame-loop call is valid once
// the game has started.
#pragma once

#include <cstdint>

#include "app/scene/scene_no.h"

namespace qx {

class TADIVEK;
class TAllObTx;
class TGlobalVEK;
class TSettingsPages;
class TSoundService;

// The settings dialog's pages that the session events show.
enum class TDialogPage : uint8_t {
  kLoginName = 0,  // "ログイン名"
  kDirectIp = 3,   // "ダイレクト部屋ＩＰ"
};

class TSessionHost {
 public:
  virtual ~TSessionHost() = default;

  virtual TGlobalVEK& Glb() = 0;
  // The scene controller: the current scene, whether a networked match is in play, and the
  // match-state block (snapshots).
  virtual TSceneNo CurrentSceneNo() const = 0;
  virtual bool IsNetMatchPlaying() const = 0;
  virtual TAllObTx& AllObTx() = 0;
  // The frame loop's schedule starts afresh (after a resynchronisation held the logic).
  virtual void RestartSchedule() = 0;
  // The game starts again from scene Target with the configuration reloaded, the lobby login
  // kept (the sync start sends every member there). Window thread, loop waiting.
  virtual void ResetGame(TSceneNo target) = 0;
  // The match textures for the coming match (the load-end event). Window thread.
  virtual void ReloadMatchTextures() = 0;
  // The pads: the lock-step pads' history and input delay, and the key configuration again
  // once the own slot is known.
  virtual TADIVEK& Pads() = 0;
  virtual void CfgBtn() = 0;
  // The configuration file read again and put to use (keys, volumes), so that what the
  // configuration tool saved since the start reaches the room. Window thread, loop waiting.
  virtual void ReloadConfiguration() = 0;
  virtual TSoundService& Sound() = 0;
  // Shows a page of the settings dialog modally and puts what the player confirmed into the
  // global state (the name page: the own name; the address page: the address to join, checked,
  // with the request raised). Window thread, loop waiting.
  virtual void ShowDialogPage(TDialogPage page) = 0;
  // The settings dialog itself, for the lobby's pages (the room list and the room's making),
  // which the lobby fills and answers. Window thread, loop waiting.
  virtual TSettingsPages& Pages() = 0;
};

}  // namespace qx
