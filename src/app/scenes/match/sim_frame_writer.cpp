#include "app/scenes/match/sim_frame_writer.h"

#include "app/scenes/match/match_art.h"
#include "app/scenes/match/match_scene.h"
#include "graphics/alpha32_vek.h"
#include "graphics/display.h"

namespace qx {

struct TSimFrameWriter::TParts {
  explicit TParts(THeadlessMatch& m)
      : Match(m), Drawer(&Display, &m.Glb, 1, 10000), Tex(Drawer, m.Glb, &m.Grp) {}
  THeadlessMatch& Match;
  TDDDD Display;
  TAlpha32VEK Drawer;
  TMatchTextureSet Tex;
  std::unique_ptr<TQXScene> Scene;
  int32_t Blink = 0;
};

TSimFrameWriter::TSimFrameWriter(THeadlessMatch& match) {
  parts_ = std::make_unique<TParts>(match);
  TParts& p = *parts_;
  p.Display.ChangeToWindow(512, 240);
  p.Tex.LoadJawsAndAssign(*match.Block);
  ReloadMatchTextures(p.Tex.Chars, p.Tex.Shared, *match.Block, match.Scene);
  TMenuServices services;
  services.Painter = &p.Tex.Art;
  p.Scene = std::make_unique<TQXScene>(TSceneLinks{&p.Drawer, match.Block.get(), &match.Glb},
                                       services, &p.Tex.Art, nullptr);
}

TSimFrameWriter::~TSimFrameWriter() = default;

bool TSimFrameWriter::Write(const std::filesystem::path& file, std::string& why) {
  TParts& p = *parts_;
  // The marker's blink counter lives in the match settings, which the snapshot (and so the
  // match hash) carries; the pictures keep a counter of their own so drawing changes nothing.
  int32_t& blink = p.Match.Scene.Settings.MarkerBlink;
  const int32_t match_blink = blink;
  blink = p.Blink;
  p.Drawer.ClearScreen();
  p.Scene->DrawFrame();
  p.Drawer.Flush();
  p.Blink = blink;
  blink = match_blink;
  return p.Display.SaveBackBufferPng(file, &why);
}

}  // namespace qx
