// Placeholder scenes for the screens whose own code is not in the game yet:
// each is a menu scene that shows nothing and stays where it is. The factory
// builds one for every filled scene number; the game's factory replaces them
// screen by screen.
#pragma once

#include <memory>

#include "app/base_scene.h"
#include "app/scene_factory.h"

namespace qx {

class TPlaceholderScene final : public TBaseScene {
 public:
  TPlaceholderScene(const TSceneLinks& Links, TSceneNo SceneNo, const TMenuServices& Services)
      : TBaseScene(Links, SceneNo, Services) {
    // Menu scenes are entered by their constructor; the match only by its Start or a switch.
    if (SceneNo != scMatch) {
      Enter();
    }
  }
  void Start() override {
    if (GetSceneNo() == scMatch) {
      Enter();
    }
  }
};

class TPlaceholderSceneFactory final : public TSceneFactory {
 public:
  explicit TPlaceholderSceneFactory(const TMenuServices& Services = {}) : services_(Services) {}
  std::unique_ptr<TGenScene> CreateScene(TSceneNo SceneNo, const TSceneLinks& Links) override {
    return std::make_unique<TPlaceholderScene>(Links, SceneNo, services_);
  }

 private:
  const TMenuServices services_;
};

}  // namespace qx
