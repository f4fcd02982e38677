// The court background of the match: the strip below the court cleared, the
// court drawn whole at the back of the picture.
#pragma once

namespace qx {

class TAllTx;
class TAlpha32VEK;

class TBGCtrlVEK {
 public:
  TBGCtrlVEK(TAlpha32VEK& drawer, TAllTx& tex_set);

  // Fills the strip below the court with the background colour at once and
  // queues the court on layer 90. Called by the match scene's draw every frame.
  void Draw();

 private:
  TAlpha32VEK& drawer_;
  TAllTx& tex_set_;
};

}  // namespace qx
