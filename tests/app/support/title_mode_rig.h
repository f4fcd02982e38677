// A menu scene over the hand-made match fixture: pads driven by key words, a
// mouse the test moves, a microphone that plays back what the test gives it,
// and a sound service that keeps what the scene asked for. Each frame hands
// one key word to player 1's pad, steps the scene and draws it (the draw sets
// the click rectangles, as in the game).
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "app/scene/menu_services.h"
#include "app/scene/scene_input.h"
#include "data/glb_record.h"
#include "match/support/match_fixture.h"
#include "sound_input/key_word.h"
#include "sound_input/pad_hub.h"

namespace qx::test {

class TTitleModeSound final : public TSoundService {
 public:
  void SetVolume(int32_t music, int32_t) override { Volumes.push_back(music); }
  int32_t PanWidth() const override { return 2; }
  void PlaySE(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  bool AdjustSE(int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  void StopSE(int32_t) override {}
  void PlaySSE(int32_t n, bool, int32_t) override { Sse.push_back(n); }
  void PlaySSESide(int32_t, int32_t) override {}
  void RequestSSE(int32_t n) override { Requests.push_back(n); }
  void Update() override {}
  void PlayBGM(int32_t n) override { Bgm.push_back(n); }
  void StopBGM(int32_t) override {}
  bool IsBGMPlaying(int32_t) const override { return false; }
  void StopAll() override { ++StopAlls; }
  void HalveVolume() override {}
  void DoubleVolume() override {}
  void Mute(bool, bool) override {}

  std::vector<int32_t> Sse;       // special effects played
  std::vector<int32_t> Requests;  // cursor sounds asked for
  std::vector<int32_t> Bgm;
  std::vector<int32_t> Volumes;
  int StopAlls = 0;
};

// Pads 0 and 1 of the fixture are local pads 0 and 1 and the pads of members 0 and 1.
class TTitleModePads final : public TPadHub {
 public:
  explicit TTitleModePads(TMatchFixture& f) : f_(f) {}
  TDIVEK* PadByNumber(int32_t i) override { return i == 0 ? &f_.Pad0 : &f_.Pad1; }
  TDIVEK* PadOfMember(int32_t m) override { return m == 0 ? &f_.Pad0 : &f_.Pad1; }
  TDIVEK* SparePad() override { return &f_.Pad1; }

 private:
  TMatchFixture& f_;
};

// The mouse of member 0 in screen pixels (window scale 1); a click lasts one frame.
class TTitleModeMouse final : public TSceneInput {
 public:
  void UpdateKeys(bool, TSceneNo, uint8_t) override {}
  bool ButtonPressed(int32_t, int32_t) const override { return false; }
  TSceneMouse Mouse(int32_t player) const override { return player == 0 ? Now : TSceneMouse{}; }
  // Moves to (x, y), optionally clicking, for the next frame.
  void MoveTo(int32_t x, int32_t y, bool click) {
    Now.PrevX = Now.X;
    Now.PrevY = Now.Y;
    Now.X = x;
    Now.Y = y;
    Now.LeftClick = click ? 1 : 0;
  }
  TSceneMouse Now;
};

class TScriptedMic final : public TMenuMic {
 public:
  void Start() override { ++Starts, Open = true; }
  void Stop() override { ++Stops, Open = false; }
  size_t ReadLatest(std::span<uint8_t> out) override {
    std::memset(out.data(), 0, out.size());
    if (Loud && out.size() >= 2) {
      out[0] = 0x30;  // one sample of 30,000
      out[1] = 0x75;
    }
    return out.size();
  }
  bool Loud = false;
  bool Open = false;
  int Starts = 0;
  int Stops = 0;
};

struct TTitleModeRig {
  TTitleModeRig() : Glb(TGlobalVEK::NoFile{}), Pads(F) {
    Services.Pads = &Pads;
    Services.Sound = &Sound;
    Services.Input = &Mouse;
    Services.Mic = &Mic;
    Links = TSceneLinks{nullptr, F.Block.get(), &Glb};
  }
  TQXSceneSettings& Settings() { return F.Scene.Settings; }
  TQXOptionRec& Options() { return F.Scene.Options[0]; }

  TMatchFixture F;
  TGlobalVEK Glb;
  TTitleModePads Pads;
  TTitleModeSound Sound;
  TTitleModeMouse Mouse;
  TScriptedMic Mic;
  TMenuServices Services;
  TSceneLinks Links;
};

// One frame of a menu scene: the key word, the step, the draw.
template <class Scene>
void MenuFrame(TTitleModeRig& r, Scene& s, TKeyWord key = 0) {
  r.F.Pad0.HandIn(key);
  r.F.Pad1.HandIn(0);
  s.Step();
  s.Draw();
}

// Key words of a script: one per frame, with a released frame after each press.
inline std::vector<TKeyWord> Presses(std::initializer_list<TKeyWord> keys) {
  std::vector<TKeyWord> out;
  for (TKeyWord k : keys) {
    out.push_back(k);
    out.push_back(0);
  }
  return out;
}

inline constexpr TKeyWord kB1 = ButtonBit(0);
inline constexpr TKeyWord kB2 = ButtonBit(1);
inline constexpr TKeyWord kB3 = ButtonBit(2);

}  // namespace qx::test
