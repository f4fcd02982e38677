// The base of every menu screen: a cursor, a few flags, a wait counter, 24
// click rectangles with the mouse tests, menu text and cursor drawing, and
// starting the screen's background music once per visit.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "app/gen_scene.h"
#include "app/menu_services.h"

namespace qx {

// A click rectangle in 512 x 240 screen pixels; width or height 0 never hits.
struct TClickRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

inline constexpr int kClickRects = 24;

// Characters of a Shift-JIS text: a double-byte character counts as one.
int32_t SjisCharCount(std::string_view Text);

class TBaseScene : public TGenScene {
 public:
  TBaseScene(const TSceneLinks& Links, TSceneNo SceneNo, const TMenuServices& Services);

  // Fade, cursor 0, every flag clear (MouseLocked too), WaitCount 1.
  void Enter() override;

  // Rectangle i (0..23; others ignored).
  void SetClickRect(int32_t I, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
  // In 8-pixel cells, vertically centred on a text line at Top.
  void SetClickRectCells(int32_t I, int32_t Left, int32_t Top, int32_t WidthCells,
                         int32_t HeightCells);
  // Covering Text as the bitmap font draws it at (x, y).
  void SetClickRectText(int32_t I, int32_t X, int32_t Y, std::string_view Text,
                        int32_t HeightCells);
  // Text in white at full opacity, and its click rectangle i.
  void DrawMenuText(int32_t I, int32_t X, int32_t Y, int32_t Layer, std::string_view Text,
                    int32_t ColourVariant, int32_t HeightCells);
  // Text centred on the screen on row `Row` (8 pixels a row), optionally between two cursors.
  void DrawMenuLine(std::string_view Text, int32_t Row, int32_t Layer, int32_t Dy, bool WithCursors,
                    int32_t ColourVariant);
  // The cursor cell with its top-left at (x, y).
  void DrawCursor(int32_t X, int32_t Y, int32_t Layer);
  // Band texture `Style` eight times side by side along the top of the screen.
  void DrawBand(int32_t Layer, int32_t Style);
  // The 8 ability rows of a roster team (each the mean over its 7 players) for a side.
  void DrawTeamStats(int32_t Side, int32_t Team, bool Highlight);
  // Starts music track n once per visit (unless it already plays) and applies the volumes.
  void PlayBgmOnce(int32_t N);
  // The player's mouse lies in rectangle i (both edges inclusive); with
  // EnteredOnly only on the frame it entered. Only the own member's mouse counts.
  bool IsMouseInRect(int32_t I, int32_t Player, bool EnteredOnly) const;
  // The own member clicked (or, WithRepeat, held-repeated) inside rectangle i this frame.
  bool IsRectClicked(int32_t I, int32_t Player, bool RightButton, bool WithRepeat) const;

  const TClickRect& ClickRect(int32_t I) const { return ClickRects[static_cast<size_t>(I)]; }

 protected:
  TMenuServices Services;
  int32_t Cursor = 0;      // menu cursor index
  uint8_t BgmStarted = 0;  // this visit has started its music
  uint8_t Decided = 0;     // the player has confirmed a choice
  uint8_t Flag2 = 0;       // for the scene's own use
  int32_t WaitCount = 0;   // frames counted down towards 0
  uint8_t Flag3 = 0;       // for the scene's own use
  std::array<TClickRect, kClickRects> ClickRects{};
  uint8_t MouseLocked = 0;  // set: no rectangle is hit by the mouse
};

}  // namespace qx
