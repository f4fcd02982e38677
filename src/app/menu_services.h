// What the menu scenes use beyond the scene links: the menu painter (bitmap
// font, cursor cell, bands, numbers), the roster abilities shown on the team
// screens, and the pads, mouse, sound and network they read. The game wires
// the real services; tests and the placeholder scenes use stand-ins.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/sheet_places.h"
#include "match/walker.h"

namespace qx {

class TSceneInput;
class TSoundService;
class TNetView;
struct TQXCharAbility;

class TMenuPainter {
 public:
  virtual ~TMenuPainter() = default;
  // Text (Shift-JIS) with its top-left at (x, y) in the font's colour variant 0..4, on a layer.
  virtual void DrawText(int32_t X, int32_t Y, int32_t Layer, std::string_view Text,
                        int32_t ColourVariant) = 0;
  // A decimal number at (x, y) in a colour variant.
  virtual void DrawNumber(int32_t X, int32_t Y, int32_t Layer, int32_t Value,
                          int32_t ColourVariant) = 0;
  // The 16 x 16 cursor cell of the shared menu texture with its top-left at (x, y).
  virtual void DrawCursor(int32_t X, int32_t Y, int32_t Layer) = 0;
  // Width in pixels of band texture `Style` of the shared textures (0 when missing).
  virtual int32_t BandWidth(int32_t Style) const = 0;
  // Band texture `Style` with its top-left at (x, y).
  virtual void DrawBand(int32_t Style, int32_t X, int32_t Y, int32_t Layer) = 0;
  // A piece of the item sheet (cursor arrow, court diagram, markers) with its top-left at (x, y).
  virtual void DrawItem(const sheet::Place& Piece, int32_t X, int32_t Y, int32_t Layer) {
    (void)Piece, (void)X, (void)Y, (void)Layer;
  }
};

// The ability records each side's team screens read.
class TRosterView {
 public:
  virtual ~TRosterView() = default;
  // The ability record of roster member `Member` (0..6) of team `Team` (0..23)
  // in side `Side`'s table; null when out of range or not loaded.
  virtual const TQXCharAbility* Ability(int32_t Side, int32_t Team, int32_t Member) const = 0;
};

// The microphone as the mode select uses it: capture starts on its first frame and stops when a
// choice is confirmed; the walker reads the newest bytes each frame.
class TMenuMic : public TMicSource {
 public:
  virtual void Start() = 0;
  virtual void Stop() = 0;
};

struct TMenuServices {
  TMenuPainter* Painter = nullptr;  // may be null: menus then draw nothing
  TRosterView* Roster = nullptr;    // may be null: no team stats
  TSceneInput* Input = nullptr;     // may be null: no mouse
  TSoundService* Sound = nullptr;   // may be null: no music
  TNetView* Net = nullptr;          // may be null: offline
  TMenuMic* Mic = nullptr;          // may be null: no microphone
  int32_t WindowScale = 1;          // window pixels per screen pixel (1 or 2)
};

}  // namespace qx
