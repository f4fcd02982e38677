// The team select: one of the 24 teams for each side. In the tournament the
// player picks both teams in turn, in one-to-one each side's player picks its
// own, and in the watch mode a roulette picks for the computer. In a room the
// members exchange their choices through the scene's sync records.
#pragma once

#include <array>
#include <cstdint>

#include "app/scene/menu_sync.h"
#include "app/scene/setup_scene.h"

namespace qx {

class TQXTSLScene final : public TSetupScene {
 public:
  // Click rectangles: side s's team name is s, its left arrow 2 + s, its right arrow 4 + s.
  static constexpr int32_t kRectName = 0;
  static constexpr int32_t kRectLeft = 2;
  static constexpr int32_t kRectRight = 4;

  TQXTSLScene(const TSceneLinks& links, const TMenuServices& services);

  void Enter() override;
  void Step() override;
  void Draw() override;

 private:
  // One side's editing by player slot `Player` this frame; true when it decided the side.
  bool EditSide(int32_t side, int32_t player, std::array<TTslSideState, 2>& st, bool back_undoes);
  void Tournament(std::array<TTslSideState, 2>& st);
  void OneToOne(std::array<TTslSideState, 2>& st);
  void Watch(std::array<TTslSideState, 2>& st);
  void Roulette(TTslSideState& side, int32_t side_no);
  void ApplyPeers(std::array<TTslSideState, 2>& st);
  void WriteOwnRecords(const std::array<TTslSideState, 2>& st);
  void UpdateMouseLock();
  void DrawSide(int32_t side, const TTslSideState& st, bool choosing, bool english);

  int32_t roulette_count_ = 0;          // frames since entering, the roulette's clock
  std::array<int32_t, 2> team_seed_{};  // the watch mode's quick pick per side, 0..22
};

}  // namespace qx
