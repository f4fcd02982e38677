// What the menu scenes use beyond the scene links: the menu painter (bitmap
// font, cursor cell, bands, numbers), the roster abilities shown on the team
// screens, and the input hub's pads, mouse, sound and network they read. The game wires
// the real services; tests use stand-ins.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "graphics/sheet_places.h"
#include "match/walker.h"

namespace qx {

class TSceneInput;
class TSoundService;
class TNetView;
class TPadHub;
class TGlyphDrawer;
struct TQXCharAbility;

class TMenuPainter {
 public:
  virtual ~TMenuPainter() = default;
  // Text (Shift-JIS) with its top-left at (x, y) in the font's colour variant 0..4, on a layer.
  virtual void DrawText(int32_t x, int32_t y, int32_t layer, std::string_view text,
                        int32_t colour_variant) = 0;
  // A decimal number at (x, y) in a colour variant.
  virtual void DrawNumber(int32_t x, int32_t y, int32_t layer, int32_t value,
                          int32_t colour_variant) = 0;
  // The 16 x 16 cursor cell of the shared menu texture with its top-left at (x, y).
  virtual void DrawCursor(int32_t x, int32_t y, int32_t layer) = 0;
  // Width in pixels of band texture `Style` of the shared textures (0 when missing).
  virtual int32_t BandWidth(int32_t style) const = 0;
  // Band texture `Style` with its top-left at (x, y).
  virtual void DrawBand(int32_t style, int32_t x, int32_t y, int32_t layer) = 0;
  // A piece of the item sheet (cursor arrow, court diagram, markers) with its top-left at (x, y).
  virtual void DrawItem(const sheet::Place& piece, int32_t x, int32_t y, int32_t layer) {
    (void)piece, (void)x, (void)y, (void)layer;
  }
};

// What the team screens show of the rosters: each member's abilities, name,
// head and the team picture, the special-shot names, and the small pictures of
// the item sheet (digits, markers, arrows, the court diagram). Every index is
// checked here: a member, team or shot number out of range draws nothing.
class TRosterView {
 public:
  virtual ~TRosterView() = default;
  // The ability record of roster member `Member` (0..6) of team `Team` (0..23)
  // in side `Side`'s table; null when out of range or not loaded.
  virtual const TQXCharAbility* Ability(int32_t side, int32_t team, int32_t member) const = 0;
  // The member's name (Shift-JIS) in the language; empty when out of range.
  virtual std::string Name(int32_t side, int32_t team, int32_t member, bool english) const = 0;
  // The name of special shot number `Shot` (ability bytes 10 and 11); empty for none (below 2)
  // and for a number past the shot table. At most the name field, up to its first NUL.
  virtual std::string ShotName(int32_t shot, bool english) const = 0;
  // The member's face cell (16 x 10) at (x, y), with its jaw piece at (x + 3, y + 10) when
  // asked; mirrored for side 1.
  virtual void DrawHead(int32_t side, int32_t team, int32_t member, int32_t x, int32_t y,
                        int32_t layer, bool with_jaw) = 0;
  // The team's standing figure (22 x 23) at (x, y); mirrored for side 1.
  virtual void DrawBody(int32_t side, int32_t team, int32_t x, int32_t y, int32_t layer) = 0;
  // The item-sheet cell at (SrcX, SrcY) of W x H with its top-left at (x, y).
  virtual void DrawItem(int32_t src_x, int32_t src_y, int32_t w, int32_t h, int32_t x, int32_t y,
                        int32_t layer, bool mirrored) = 0;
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
  TPadHub* Pads = nullptr;          // may be null: no pads (every pad query answers null)
  TMenuMic* Mic = nullptr;          // may be null: no microphone
  int32_t WindowScale = 1;          // window pixels per screen pixel (1 or 2)
  // Applies the effects' pan width (0..4) to the sound service; may be empty.
  std::function<void(int32_t)> SetPanWidth;
  TGlyphDrawer* Glyphs = nullptr;  // font cells of the help lines; may be null: none drawn
  // Keeps the configuration the player confirmed on the options page (its volumes) in the
  // configuration file, so a reset, which reads the file again, brings them back; may be
  // empty (nothing kept).
  std::function<void()> KeepConfig;
};

}  // namespace qx
