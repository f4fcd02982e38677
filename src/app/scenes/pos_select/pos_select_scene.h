// The position select: each side picks one of four formations and the order
// in which its seven members fill the formation's seven places (four infield,
// three outfield). A human side uses its pad or the mouse, a computer side
// places its members at a steady pace. With both sides done the scene hands
// the choice to the match, has its pictures loaded and starts it.
#pragma once

#include <array>
#include <cstdint>

#include "app/scene/menu_sync.h"
#include "app/scene/setup_scene.h"

namespace qx {

// A side's order as a peer sent it: slots per member and members per slot (255 none).
struct TPslPeerOrder {
  uint8_t CursorRow;
  uint8_t Formation;
  uint8_t Done;
  std::array<uint8_t, 7> SlotOfMember;
  std::array<uint8_t, 7> MemberOfSlot;
};
// True when the order may be applied: cursor 0..6, formation 0..3, Done 0 or 1, every slot
// byte 0..6 or 255, the two tables each other's inverse, and the places filled 0, 1, 2 ...
// without a gap.
bool PslPeerOrderInRange(const TPslPeerOrder& order);

class TQXPSLScene final : public TSetupScene {
 public:
  static constexpr int32_t kSlots = 7;  // places of a formation, members of a team
  static constexpr uint8_t kLastFormation = 3;
  static constexpr uint8_t kStartFormation = 1;
  // Click rectangles 14 and 15: each side's half of the court diagram (7 side + row: the lists).
  static constexpr int32_t kRectDiagram = 14;

  TQXPSLScene(const TSceneLinks& links, const TMenuServices& services);

  void Enter() override;
  void Step() override;
  void Draw() override;

  // Clears the selections: no member placed, formation 1, new computer seeds.
  void InitSelections();

 private:
  void Place(int32_t side, bool place_all, bool silent);
  void CursorUp(int32_t side);
  void CursorDown(int32_t side);
  void FormationPrev(int32_t side);
  void FormationNext(int32_t side);
  void AutoPlace(int32_t side, bool fast);
  void Undo(int32_t side);
  // A human side edited with player slot `Player`'s pad and mouse.
  void HumanSide(int32_t side, int32_t player);
  void Watch();
  void ConfirmAction();
  void ResetSyncRecords();
  void ApplyPeers();
  void ApplyOrder(int32_t side, TConstSyncRecord rec);
  void WriteOwnRecords();
  void DrawSide(int32_t side, bool english, bool hide_panel);
  void DrawPanel(int32_t side, int32_t team, const TPslSideState& st, bool english);

  std::array<TPslSideState, 2> sides_{};  // the sides' selections during a step
  int32_t pace_count_ = 0;                // 0..30, the clock of computer placement
  std::array<int32_t, 2> cpu_seed_{};     // per side 0..99: where a computer side skips
  uint8_t cpu_fast_ = 0;                  // computer sides place everything at once
  uint8_t load_posted_ = 0;               // this visit set up the match and asked for the load
};

}  // namespace qx
