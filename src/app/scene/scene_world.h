// The match data objects the scene controller owns (match objects, shared and
// character textures, background, map data, camera, battle messages) and the
// loaders that fill them, as the controller's construction and its few
// per-frame questions call them. The game's match world (app/scenes/match/match_world.h)
// implements it.
#pragma once

#include <cstdint>

namespace qx {

class TAllObTx;
class TSceneData;

class TSceneWorld {
 public:
  virtual ~TSceneWorld() = default;

  // Creates the match objects and texture sets (the shared textures load at
  // once) and links the match-state block to them and to the scene data.
  virtual void CreateObjects(TSceneData& scene_data) = 0;
  // The match-state block handed to every scene (null before CreateObjects).
  virtual TAllObTx* AllObTx() = 0;
  // The character textures' five index slots i := i.
  virtual void ResetCharTextureSlots() = 0;
  // Loads the game data; false leaves the loader's error text in the global state.
  virtual bool LoadGameData() = 0;
  // Loads the jaw sheets and assigns the character textures to the match objects.
  virtual void LoadJawsAndAssign() = 0;
  // Loads the all-body sheet of roster team `Team` (0..23).
  virtual void LoadAllBody(int32_t team) = 0;
  // Loads single-character texture slot `Slot` for roster player `Player` of
  // team `Team` (body, colour and face from the roster) in character mode `Mode`.
  virtual void LoadSingleChar(int32_t slot, int32_t team, int32_t player, int32_t mode) = 0;
  // The match phase (2 = play); meaningful while the match scene is current.
  virtual uint8_t MatchPhase() const = 0;
  // Reloads the battle-message lines (game reset).
  virtual void ReloadBattleMessages() = 0;
};

}  // namespace qx
