// The base of the screens that set up the coming match (team select, versus
// card, position select, options): their links to the match settings and the
// room, the opening of each step, the confirm and wait of the menu, and the
// sounds they play.
#pragma once

#include <cstdint>

#include "app/scene/base_scene.h"
#include "app/scene/menu_sync.h"

namespace qx {

class TSceneData;

class TSetupScene : public TBaseScene {
 public:
  using TBaseScene::TBaseScene;

  // The base's opening, and not waiting for the room.
  void Enter() override;

 protected:
  // The scene has its match settings and global state (always, in the game).
  bool Linked() const;
  TSceneData& Data() const;
  TMenuRoom Room() const { return TMenuRoom(glb_, services_.Net); }

  // The base step, then false when nothing more may happen this frame: the scene is not
  // linked, or the room's connection is gone (the scene then asks for the disconnect screen).
  bool BeginStep();
  // The player confirmed: offline the scene leaves; in a room it is ready and waits for the
  // others (waiting_for_peers_).
  void Confirm(bool online);
  // A guest whose host said ready in this scene says so too and edits nothing more; the host
  // leaves only once every member has said it, so a guest never runs ahead of the host.
  void TakeHostReady();
  // A guest follows the host: ready, and leaving after Wait frames unless it already leaves.
  void FollowHost(int32_t wait);
  // In a room, member `member` (0..3) makes side `side`'s (0 or 1) choices: the member on the
  // side's first player slot. The side's other members and the watchers only follow, so their
  // records never take a choice back.
  bool DecidesSide(int32_t member, int32_t side) const;
  // While confirmed the wait counter steps toward 0.
  void CountDown();
  // Menu effect 0 on side 0's or side 1's channel (-1 centred), or through the frame's request.
  void SideSound(int32_t side);
  void Effect();
  // The own member's right button went down this frame (never while the mouse is locked).
  bool RightClicked(int32_t member) const;

  uint8_t ready_ = 0;               // this member is ready (room)
  bool waiting_for_peers_ = false;  // confirmed in a room: the scene waits for the others
};

}  // namespace qx
