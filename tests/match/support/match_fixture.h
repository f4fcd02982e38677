// A match set up from hand-made rosters, a hand-made rank table and motion
// table and the default tuning constants, with no data files: two pads driven
// by key words, silent sound, no screen. Tests of the match objects build one
// of these, start the match and step it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/glb_const.h"
#include "data/grp_data.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/match_env.h"
#include "match/match_run.h"
#include "sound_input/di_vek.h"
#include "sound_input/headless_input_device.h"
#include "sound_input/key_word.h"
#include "sound_input/sound_service.h"

namespace qx::test {

// Rosters for all 24 teams: character (t, m) has life 20 + m, ratings and levels that pick
// different rank rows, face t * 7 + m, and ability bytes mirrored at 200..214.
void FillRosters(TAllObTx& block);
// Rank rows 0..8 whose columns give usable speeds, windows and counts (row r: speeds grow
// with r); every column the match divides by is positive.
void FillRankTable(TAllObTx& block);
// Motions for every motion type: looping stand, walk and dash (the dash counts a step at its
// event frame), a three-frame take-off, a held jump, a two-frame landing, catch windows of 30
// frames, throw frames with their event, and single six-frame poses elsewhere.
void FillMotionTable(TGrpData& grp);

// A ball that lies still (TRestingBall), for tests of the players alone.
std::unique_ptr<TBallObj> MakeRestingBall(TAllObTx& block, TMatchEnv& env);

// The match: both sides human unless control says otherwise. The ball lies still unless
// makeBall installs another one.
struct TMatchFixture {
  explicit TMatchFixture(uint8_t control = mcBothHuman,
                         const TAllObj::TBallFactory& make_ball = MakeRestingBall);

  // Init of every object as the match scene does at its start, and the match phase "play".
  void StartMatch();
  // Hands one key word to each side's pad and moves the match objects one step (TMatchRun's
  // order; the phase stays as the test set it).
  void Step(TKeyWord side0 = 0, TKeyWord side1 = 0);
  // Every byte of match state: the seed, the settings, records, positions and team records.
  std::vector<uint8_t> StateBytes() const;

  TQXPlayer& Player(int side, int member) { return Objs->Player(side, member); }
  TQXTeam& Team(int side) { return Objs->Team(side); }

  TQXConstBlock Const;
  TGrpData Grp;
  TSceneData Scene;
  TSilentSound Sound;
  THeadlessInputDevice Input;
  TDIVEK Pad0;
  TDIVEK Pad1;
  TMatchEnv Env;
  std::unique_ptr<TAllObTx> Block;
  std::unique_ptr<TAllObj> Objs;
  std::unique_ptr<TMatchRun> Run;
  TMatchRunHooks Hooks;
};

}  // namespace qx::test
