// The team screens' pictures and names from the game's texture sets and the
// rosters of the match-state block.
#pragma once

#include "app/scene/menu_services.h"

namespace qx {

class TAlpha32VEK;
class TAllTx;
class TALLtxChar;
class TAllObTx;

class TRosterArt final : public TRosterView {
 public:
  // None is owned.
  TRosterArt(TAlpha32VEK& drawer, TAllTx& shared, TALLtxChar& chars, TAllObTx& block);

  const TQXCharAbility* Ability(int32_t side, int32_t team, int32_t member) const override;
  std::string Name(int32_t side, int32_t team, int32_t member, bool english) const override;
  std::string ShotName(int32_t shot, bool english) const override;
  void DrawHead(int32_t side, int32_t team, int32_t member, int32_t x, int32_t y, int32_t layer,
                bool with_jaw) override;
  void DrawBody(int32_t side, int32_t team, int32_t x, int32_t y, int32_t layer) override;
  void DrawItem(int32_t src_x, int32_t src_y, int32_t w, int32_t h, int32_t x, int32_t y,
                int32_t layer, bool mirrored) override;

 private:
  TAlpha32VEK& drawer_;
  TAllTx& shared_;
  TALLtxChar& chars_;
  TAllObTx& block_;
};

}  // namespace qx
