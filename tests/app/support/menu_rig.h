// A menu scene over the hand-made match fixture, driven by scripted key words:
// two pads fed word by word, a recording painter, sound and mouse, and the
// global state offline unless a test opens a room.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/scene/base_scene.h"
#include "app/scene/scene_input.h"
#include "data/glb_links.h"
#include "data/glb_record.h"
#include "data/glyph_drawer.h"
#include "frame_fakes.h"
#include "key_script.h"
#include "match/support/match_fixture.h"
#include "menu_fakes.h"
#include "sound_input/pad_hub.h"

namespace qx::test {

// Records what a menu scene draws as lines of text.
class TTextLog final : public TMenuPainter {
 public:
  void DrawText(int32_t x, int32_t y, int32_t, std::string_view text, int32_t v) override {
    Lines.push_back(std::to_string(x) + "," + std::to_string(y) + " v" + std::to_string(v) + " " +
                    std::string(text));
  }
  void DrawNumber(int32_t x, int32_t y, int32_t, int32_t value, int32_t v) override {
    Lines.push_back(std::to_string(x) + "," + std::to_string(y) + " v" + std::to_string(v) + " #" +
                    std::to_string(value));
  }
  void DrawCursor(int32_t, int32_t, int32_t) override {}
  int32_t BandWidth(int32_t) const override { return 64; }
  void DrawBand(int32_t, int32_t, int32_t, int32_t) override {}
  bool Has(std::string_view part) const {
    for (const std::string& l : Lines) {
      if (l.find(part) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> Lines;
};

// Keeps the font cells drawn at each height in the last frame (blank cells left out).
class TGlyphLog final : public TGlyphDrawer {
 public:
  void DrawGlyph(int32_t, int32_t y, int32_t, uint16_t glyph, uint8_t, uint8_t, uint32_t) override {
    if (glyph != 0) {
      ++Cells[y];
    }
  }
  std::map<int32_t, int32_t> Cells;
};

// Counts the short sounds by kind.
class TMenuSound final : public TSilentSound {
 public:
  void PlaySSE(int32_t n, bool, int32_t) override { Sse.push_back(n); }
  void PlaySSESide(int32_t n, int32_t side) override { Side.push_back(n * 10 + side + 1); }
  void RequestSSE(int32_t n) override { Requested.push_back(n); }
  void StopAll() override { ++StopAlls; }
  std::vector<int32_t> Sse;
  std::vector<int32_t> Side;
  std::vector<int32_t> Requested;
  int StopAlls = 0;
};

// The mouse of the own member, set by the test for one frame at a time.
class TScriptMouse final : public TSceneInput {
 public:
  void UpdateKeys(bool, TSceneNo, uint8_t) override {}
  bool ButtonPressed(int32_t, int32_t) const override { return false; }
  TSceneMouse Mouse(int32_t) const override { return M; }
  TSceneMouse M;
};

class TRigPads final : public TPadHub {
 public:
  TRigPads(TDIVEK& a, TDIVEK& b, TDIVEK& spare) : a_(a), b_(b), spare_(spare) {}
  TDIVEK* PadByNumber(int32_t i) override { return i == 0 ? &a_ : (i == 1 ? &b_ : &spare_); }
  TDIVEK* PadOfMember(int32_t m) override { return PadByNumber(m); }
  TDIVEK* SparePad() override { return &spare_; }

 private:
  TDIVEK& a_;
  TDIVEK& b_;
  TDIVEK& spare_;
};

struct TMenuRig {
  explicit TMenuRig(uint8_t mode, uint8_t control = mcSide1Cpu)
      : F(control),
        Glb(TGlobalVEK::NoFile{}),
        Spare(F.Input, 3, false),
        Pads(F.Pad0, F.Pad1, Spare) {
    F.Scene.Settings.Mode = mode;
    Glb.Links.NetState = &Net;
    Glb.BuildSlotMaps();
    F.Block->Env.Glb = &Glb;
  }
  TMenuServices Services() {
    TMenuServices s;
    s.Painter = &Painter;
    s.Roster = &Roster;
    s.Input = &Mouse;
    s.Sound = &Sound;
    s.Net = &Net;
    s.Pads = &Pads;
    s.Glyphs = &Glyphs;
    return s;
  }
  TSceneLinks Links() { return TSceneLinks{nullptr, F.Block.get(), &Glb}; }

  // One frame: the words, the scene's step and draw; the mouse's clicks last one frame.
  void Frame(TGenScene& scene, TKeyWord p0 = 0, TKeyWord p1 = 0) {
    F.Pad0.HandIn(p0);
    F.Pad1.HandIn(p1);
    Painter.Lines.clear();
    Glyphs.Cells.clear();
    scene.Step();
    scene.Draw();
    Mouse.M.PrevX = Mouse.M.X;
    Mouse.M.PrevY = Mouse.M.Y;
    Mouse.M.LeftClick = Mouse.M.RightClick = Mouse.M.LeftRepeat = Mouse.M.RightRepeat = 0;
    ++Frames;
  }
  // Each token is one frame of words followed by a frame of nothing (so the next press is
  // new); stops early when the scene asks for another scene.
  void Play(TGenScene& scene, std::string_view script) {
    std::istringstream in{std::string(script)};
    std::string token;
    while (in >> token && scene.GetNextSceneNo() == scene.GetSceneNo()) {
      const auto [a, b] = TokenWords(token);
      Frame(scene, a, b);
      if (scene.GetNextSceneNo() == scene.GetSceneNo()) {
        Frame(scene);
      }
    }
  }
  // Frames of nothing until the scene asks to leave; the frames run, or -1 when it never did.
  int32_t Idle(TGenScene& scene, int32_t max) {
    for (int32_t i = 1; i <= max; ++i) {
      Frame(scene);
      if (scene.GetNextSceneNo() != scene.GetSceneNo()) {
        return i;
      }
    }
    return -1;
  }
  // A click (left or right) at screen point (x, y) in the next frame.
  void Click(int32_t x, int32_t y, bool right = false) {
    Mouse.M.PrevX = Mouse.M.X;
    Mouse.M.PrevY = Mouse.M.Y;
    Mouse.M.X = x;
    Mouse.M.Y = y;
    (right ? Mouse.M.RightClick : Mouse.M.LeftClick) = 1;
  }

  TMatchFixture F;
  TGlobalVEK Glb;
  TDIVEK Spare;
  TRigPads Pads;
  TFakeNet Net;
  TTextLog Painter;
  TGlyphLog Glyphs;
  TStubRoster Roster;
  TScriptMouse Mouse;
  TMenuSound Sound;
  int32_t Frames = 0;
};

}  // namespace qx::test
