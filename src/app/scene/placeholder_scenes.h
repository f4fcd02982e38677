// Placeholder scenes for the screens whose own code is not in the game yet:
// each is a menu scene that shows nothing and stays where it is. The factory
// builds one for every filled scene number; the game's factory replaces them
// screen by screen.
#pragma once

#include <memory>

#include "app/scene/base_scene.h"
#include "app/scene/scene_factory.h"

namespace qx {

class TPlaceholderScene final : public TBaseScene {
 public:
  TPlaceholderScene(const TSceneLinks& links, TSceneNo scene_no, const TMenuServices& services)
      : TBaseScene(links, scene_no, services) {
    // Menu scenes are entered by their constructor; the match only by its Start or a switch.
    if (scene_no != scMatch) {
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
  explicit TPlaceholderSceneFactory(const TMenuServices& services = {}) : services_(services) {}
  std::unique_ptr<TGenScene> CreateScene(TSceneNo scene_no, const TSceneLinks& links) override {
    return std::make_unique<TPlaceholderScene>(links, scene_no, services_);
  }

 private:
  const TMenuServices services_;
};

}  // namespace qx
