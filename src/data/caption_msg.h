// The two-row help line of the options screen: a script without source lines
// whose 128 glyph cells are drawn through the font renderer.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/gen_script.h"
#include "data/glyph_drawer.h"

namespace qx {

class TCaptionMsg : public TGenScript {
 public:
  static constexpr int kCells = 128;  // two rows of 64
  static constexpr int kRowCells = 64;
  static constexpr std::int32_t kLayer = 1001;

  // Draws through `drawer` (not owned; may be null: nothing is drawn).
  explicit TCaptionMsg(TGlyphDrawer* drawer) : TGenScript(nullptr), drawer_(drawer) {}

  // Also Visible := 0.
  void Reset() override;
  // Reset, Visible := 1, and the text becomes the line to type.
  void SetCaption(std::string_view text);
  // When Visible: cells 0..127, cell i at origin + (8 * (i mod 64), 16 * (i div 64)),
  // white, opaque, colour variant 0, layer 1001.
  void DrawCaption() const;
  // Where cell 0 is drawn; (120, 248) unless a screen moves it.
  void SetOrigin(std::int32_t x, std::int32_t y) {
    origin_x_ = x;
    origin_y_ = y;
  }

  std::uint8_t Visible = 0;

 private:
  TGlyphDrawer* drawer_;
  std::int32_t origin_x_ = 120;
  std::int32_t origin_y_ = 248;
};

}  // namespace qx
