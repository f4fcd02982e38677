// Stand-ins for what the menu scenes draw with: a roster that names its
// members and draws nothing, recording what it was asked to draw.
#pragma once

#include <string>
#include <vector>

#include "app/menu_services.h"

namespace qx::test {

// Draws nothing; names members "m<member>" and shots "s<shot>"; records item cells drawn.
class TStubRoster : public TRosterView {
 public:
  const TQXCharAbility* Ability(int32_t, int32_t, int32_t) const override { return nullptr; }
  std::string Name(int32_t, int32_t Team, int32_t Member, bool) const override {
    return "t" + std::to_string(Team) + "m" + std::to_string(Member);
  }
  std::string ShotName(int32_t Shot, bool) const override {
    return Shot >= 2 && Shot <= 22 ? "s" + std::to_string(Shot) : std::string();
  }
  void DrawHead(int32_t, int32_t, int32_t Member, int32_t X, int32_t Y, int32_t, bool) override {
    Heads.push_back(std::to_string(Member) + "@" + std::to_string(X) + "," + std::to_string(Y));
  }
  void DrawBody(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void DrawItem(int32_t SrcX, int32_t SrcY, int32_t, int32_t, int32_t X, int32_t Y, int32_t,
                bool) override {
    Items.push_back(std::to_string(SrcX) + "," + std::to_string(SrcY) + "@" + std::to_string(X) +
                    "," + std::to_string(Y));
  }
  std::vector<std::string> Heads;
  std::vector<std::string> Items;
};

}  // namespace qx::test
