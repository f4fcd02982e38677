// The connection menu: build a room, join one by address, or go back to the
// title. It never touches the network itself: it posts session events and
// reads the flags the session dispatcher and the network set. A join waits
// for the room's synchronisation to start; button 2 gives it up, and so does a
// time-out, so a lost reply never leaves the player stuck. Once the room's
// synchronisation has started the menu shows the challenger banner for a
// while and goes on to the mode select.
#pragma once

#include <cstdint>

#include "app/scene/base_scene.h"

namespace qx {

class TQXLoginScene final : public TBaseScene {
 public:
  static constexpr int32_t kItems = 3;  // build, join, back
  // Frames a join may wait for the room's synchronisation before it is given up.
  static constexpr int32_t kJoinTimeoutFrames = 1200;

  TQXLoginScene(const TSceneLinks& links, const TMenuServices& services);

  void Enter() override;
  void Step() override;
  void Draw() override;

  int32_t MenuCursor() const { return menu_cursor_; }

 private:
  bool Lobby() const;
  // Any confirm of player 1: button 1, 2 or 3, or a left click.
  bool AnyConfirm() const;
  void StepConnected();
  void StepLobbyLogin();
  void Menu();
  void Confirm();
  void WaitResult();
  void WaitCreate();
  void WaitJoin();
  // The join given up: the room is closed and the menu comes back, with the failure shown
  // when the wait timed out.
  void GiveUpJoin(bool timed_out);
  void CursorSound();
  void DrawMenu();

  bool started_ = false;     // the first request of this visit was posted
  bool leaving_ = false;     // a lobby logout was posted
  int32_t menu_cursor_ = 0;  // 0..2
  int32_t join_frames_ = 0;  // frames the join has waited
};

}  // namespace qx
