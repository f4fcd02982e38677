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

#include "app/base_scene.h"
#include "app/scene_input.h"
#include "data/glb_links.h"
#include "data/glb_record.h"
#include "data/glyph_drawer.h"
#include "frame_fakes.h"
#include "key_script.h"
#include "match/support/match_fixture.h"
#include "menu_fakes.h"

namespace qx::test {

// Records what a menu scene draws as lines of text.
class TTextLog final : public TMenuPainter {
 public:
  void DrawText(int32_t X, int32_t Y, int32_t, std::string_view Text, int32_t V) override {
    Lines.push_back(std::to_string(X) + "," + std::to_string(Y) + " v" + std::to_string(V) + " " +
                    std::string(Text));
  }
  void DrawNumber(int32_t X, int32_t Y, int32_t, int32_t Value, int32_t V) override {
    Lines.push_back(std::to_string(X) + "," + std::to_string(Y) + " v" + std::to_string(V) + " #" +
                    std::to_string(Value));
  }
  void DrawCursor(int32_t, int32_t, int32_t) override {}
  int32_t BandWidth(int32_t) const override { return 64; }
  void DrawBand(int32_t, int32_t, int32_t, int32_t) override {}
  bool Has(std::string_view Part) const {
    for (const std::string& l : Lines) {
      if (l.find(Part) != std::string::npos) {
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
  void DrawGlyph(int32_t, int32_t Y, int32_t, uint16_t Glyph, uint8_t, uint8_t, uint32_t) override {
    if (Glyph != 0) {
      ++Cells[Y];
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
  TRigPads(TDIVEK& A, TDIVEK& B, TDIVEK& Spare) : a_(A), b_(B), spare_(Spare) {}
  TDIVEK* PadByNumber(int32_t i) override { return i == 0 ? &a_ : (i == 1 ? &b_ : &spare_); }
  TDIVEK* PadOfMember(int32_t m) override { return PadByNumber(m); }
  TDIVEK* SparePad() override { return &spare_; }

 private:
  TDIVEK& a_;
  TDIVEK& b_;
  TDIVEK& spare_;
};

struct TMenuRig {
  explicit TMenuRig(uint8_t Mode, uint8_t Control = mcSide1Cpu)
      : F(Control),
        Glb(TGlobalVEK::NoFile{}),
        Spare(F.Input, 3, false, 512, 240),
        Pads(F.Pad0, F.Pad1, Spare) {
    F.Scene.Settings.Mode = Mode;
    Glb.Pads = &Pads;
    Glb.NetState = &Net;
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
    s.Glyphs = &Glyphs;
    return s;
  }
  TSceneLinks Links() { return TSceneLinks{nullptr, F.Block.get(), &Glb}; }

  // One frame: the words, the scene's step and draw; the mouse's clicks last one frame.
  void Frame(TGenScene& Scene, TKeyWord P0 = 0, TKeyWord P1 = 0) {
    F.Pad0.HandIn(P0);
    F.Pad1.HandIn(P1);
    Painter.Lines.clear();
    Glyphs.Cells.clear();
    Scene.Step();
    Scene.Draw();
    Mouse.M.PrevX = Mouse.M.X;
    Mouse.M.PrevY = Mouse.M.Y;
    Mouse.M.LeftClick = Mouse.M.RightClick = Mouse.M.LeftRepeat = Mouse.M.RightRepeat = 0;
    ++Frames;
  }
  // Each token is one frame of words followed by a frame of nothing (so the next press is
  // new); stops early when the scene asks for another scene.
  void Play(TGenScene& Scene, std::string_view Script) {
    std::istringstream in{std::string(Script)};
    std::string token;
    while (in >> token && Scene.GetNextSceneNo() == Scene.GetSceneNo()) {
      const auto [a, b] = TokenWords(token);
      Frame(Scene, a, b);
      if (Scene.GetNextSceneNo() == Scene.GetSceneNo()) {
        Frame(Scene);
      }
    }
  }
  // Frames of nothing until the scene asks to leave; the frames run, or -1 when it never did.
  int32_t Idle(TGenScene& Scene, int32_t Max) {
    for (int32_t i = 1; i <= Max; ++i) {
      Frame(Scene);
      if (Scene.GetNextSceneNo() != Scene.GetSceneNo()) {
        return i;
      }
    }
    return -1;
  }
  // A click (left or right) at screen point (x, y) in the next frame.
  void Click(int32_t X, int32_t Y, bool Right = false) {
    Mouse.M.PrevX = Mouse.M.X;
    Mouse.M.PrevY = Mouse.M.Y;
    Mouse.M.X = X;
    Mouse.M.Y = Y;
    (Right ? Mouse.M.RightClick : Mouse.M.LeftClick) = 1;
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
