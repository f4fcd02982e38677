// The team screens' pictures and names from the game's texture sets and the
// rosters of the match-state block.
#pragma once

#include "app/menu_services.h"

namespace qx {

class TAlpha32VEK;
class TAllTx;
class TALLtxChar;
class TAllObTx;

class TRosterArt final : public TRosterView {
 public:
  // None is owned.
  TRosterArt(TAlpha32VEK& Drawer, TAllTx& Shared, TALLtxChar& Chars, TAllObTx& Block);

  const TQXCharAbility* Ability(int32_t Side, int32_t Team, int32_t Member) const override;
  std::string Name(int32_t Side, int32_t Team, int32_t Member, bool English) const override;
  std::string ShotName(int32_t Shot, bool English) const override;
  void DrawHead(int32_t Side, int32_t Team, int32_t Member, int32_t X, int32_t Y, int32_t Layer,
                bool WithJaw) override;
  void DrawBody(int32_t Side, int32_t Team, int32_t X, int32_t Y, int32_t Layer) override;
  void DrawItem(int32_t SrcX, int32_t SrcY, int32_t W, int32_t H, int32_t X, int32_t Y,
                int32_t Layer, bool Mirrored) override;

 private:
  TAlpha32VEK& drawer_;
  TAllTx& shared_;
  TALLtxChar& chars_;
  TAllObTx& block_;
};

}  // namespace qx
