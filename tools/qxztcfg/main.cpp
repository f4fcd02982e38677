// qxztcfg: edits the game's configuration file "data\qxcfg.vek" beside the
// program (players' devices and keys, joystick buttons, window size, language)
// and writes it atomically. A missing or damaged file starts from the defaults
// and is only replaced when the player saves.
#include <iostream>
#include <string>

#include "app/shell/game_config.h"
#include "platform/config_dialog.h"
#include "platform/desktop.h"
#include "platform/game_window.h"

int main(int argc, char** argv) {
  platform::GuiApp gui(argc, argv);
  gui.SetTitle("qxztcfg");
  // As stored: what the player does not change is written back byte for byte.
  const qx::TCfgLoad load = qx::LoadConfigFileAsStored();
  qx::TQXCfgRec cfg = load.Cfg;
  if (!load.ok()) {
    if (load.error == qx::TCfgLoadError::kDamaged) {
      platform::ShowInfoBox("qxztcfg",
                            "The configuration file is damaged; the dialog starts from the "
                            "defaults and replaces it when you save.");
    }
    cfg = qx::DefaultConfig();
  }
  const qx::TQXCfgRec base = cfg;
  platform::ConfigFields shown;
  platform::ConfigDialog dialog(qx::ConfigToFields(cfg), [&](const platform::ConfigFields& f) {
    const platform::FileResult saved = qx::SaveConfigFile(qx::FieldsToConfig(f, shown, base));
    if (!saved.ok()) {
      std::cerr << "qxztcfg: configuration not saved: " << saved.reason << '\n';
      return "The configuration could not be saved: " + saved.reason;
    }
    return std::string();
  });
  shown = dialog.Fields();
  return dialog.Exec() ? 0 : 1;
}
