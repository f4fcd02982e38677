// The base of every menu screen: a cursor, a few flags, a wait counter, 24
// click rectangles with the mouse tests, menu text and cursor drawing, and
// starting the screen's background music once per visit.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "app/scene/gen_scene.h"
#include "app/scene/menu_services.h"

namespace qx {

class TDIVEK;

// A click rectangle in 512 x 240 screen pixels; width or height 0 never hits.
struct TClickRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

inline constexpr int kClickRects = 24;

// Characters of a Shift-JIS text: a double-byte character counts as one.
int32_t SjisCharCount(std::string_view text);

class TBaseScene : public TGenScene {
 public:
  TBaseScene(const TSceneLinks& links, TSceneNo scene_no, const TMenuServices& services);

  // Fade, cursor 0, every flag clear (mouse_locked_ too), wait_count_ 1.
  void Enter() override;

  // Rectangle i (0..23; others ignored).
  void SetClickRect(int32_t i, int32_t left, int32_t top, int32_t width, int32_t height);
  // In 8-pixel cells, vertically centred on a text line at Top.
  void SetClickRectCells(int32_t i, int32_t left, int32_t top, int32_t width_cells,
                         int32_t height_cells);
  // Covering Text as the bitmap font draws it at (x, y).
  void SetClickRectText(int32_t i, int32_t x, int32_t y, std::string_view text,
                        int32_t height_cells);
  // Text in white at full opacity, and its click rectangle i.
  void DrawMenuText(int32_t i, int32_t x, int32_t y, int32_t layer, std::string_view text,
                    int32_t colour_variant, int32_t height_cells);
  // Text centred on the screen on row `Row` (8 pixels a row), optionally between two cursors.
  void DrawMenuLine(std::string_view text, int32_t row, int32_t layer, int32_t dy,
                    bool with_cursors, int32_t colour_variant);
  // The cursor cell with its top-left at (x, y).
  void DrawCursor(int32_t x, int32_t y, int32_t layer);
  // Band texture `Style` eight times side by side along the top of the screen.
  void DrawBand(int32_t layer, int32_t style);
  // The 8 ability rows of a roster team (each the mean over its 7 players) for a side.
  void DrawTeamStats(int32_t side, int32_t team, bool highlight);
  // Starts music track n once per visit (unless it already plays) and applies the volumes.
  void PlayBgmOnce(int32_t n);
  // The player's mouse lies in rectangle i (both edges inclusive); with
  // EnteredOnly only on the frame it entered. Only the own member's mouse counts.
  bool IsMouseInRect(int32_t i, int32_t player, bool entered_only) const;
  // The own member clicked (or, WithRepeat, held-repeated) inside rectangle i this frame.
  bool IsRectClicked(int32_t i, int32_t player, bool right_button, bool with_repeat) const;

  // The pad that plays player slot `slot` (pad_hub.h); null without pads or global state.
  TDIVEK* InputForPlayer(int32_t slot) const;

  const TClickRect& ClickRect(int32_t i) const { return click_rects_[static_cast<size_t>(i)]; }

 protected:
  TMenuServices services_;
  int32_t cursor_ = 0;       // menu cursor index
  uint8_t bgm_started_ = 0;  // this visit has started its music
  uint8_t decided_ = 0;      // the player has confirmed a choice
  int32_t wait_count_ = 0;   // frames counted down towards 0
  std::array<TClickRect, kClickRects> click_rects_{};
  uint8_t mouse_locked_ = 0;  // set: no rectangle is hit by the mouse
};

}  // namespace qx
