// Stand-ins for what the menu scenes draw with: a roster that names its
// members and draws nothing, recording what it was asked to draw.
#pragma once

#include <string>
#include <vector>

#include "app/scene/menu_services.h"

namespace qx::test {

// Draws nothing; names members "m<member>" and shots "s<shot>"; records item cells drawn.
class TStubRoster : public TRosterView {
 public:
  const TQXCharAbility* Ability(int32_t, int32_t, int32_t) const override { return nullptr; }
  std::string Name(int32_t, int32_t team, int32_t member, bool) const override {
    return "t" + std::to_string(team) + "m" + std::to_string(member);
  }
  std::string ShotName(int32_t shot, bool) const override {
    return shot >= 2 && shot <= 22 ? "s" + std::to_string(shot) : std::string();
  }
  void DrawHead(int32_t, int32_t, int32_t member, int32_t x, int32_t y, int32_t, bool) override {
    Heads.push_back(std::to_string(member) + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  void DrawBody(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void DrawItem(int32_t src_x, int32_t src_y, int32_t, int32_t, int32_t x, int32_t y, int32_t,
                bool) override {
    Items.push_back(std::to_string(src_x) + "," + std::to_string(src_y) + "@" + std::to_string(x) +
                    "," + std::to_string(y));
  }
  std::vector<std::string> Heads;
  std::vector<std::string> Items;
};

}  // namespace qx::test
