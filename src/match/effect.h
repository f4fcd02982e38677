// A knock-out effect: the figure that floats up where a player was put out.
// Its state is its TQXObjRec and TZahyou in the state block.
#pragma once

#include <cstdint>

#include "match/gen_obj.h"
#include "match/obj_rec.h"

namespace qx {

class TQXObj final : public TGenVEKObj {
 public:
  TQXObj(TAllObTx& block, TMatchEnv& env, int index);
  void Init() override;
  void Update() override;
  void SaveCoords() override;
  void RestoreCoords() override;
  // Starts the effect at a put-out player's position, or passes it to the next free effect.
  void Spawn(int32_t side, int32_t member, const TZahyou& at);

  TQXObjRec& Rec() const;
  const int Index;
};

}  // namespace qx
