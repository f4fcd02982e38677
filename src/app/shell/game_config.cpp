#include "app/shell/game_config.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

#include "app/shell/shell_texts.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

namespace {

constexpr uint32_t kLastDevice = 4;  // joystick 4
constexpr uint16_t kNormalWindow = 1;
constexpr uint16_t kMaxVolume = 100;
constexpr uint16_t kMaxSpread = 4;

// Record key codes of the default keyboard layout: up, down, left, right, then buttons 1-8.
constexpr uint16_t kDefaultKeys[12] = {0xC8, 0xD0, 0xCB, 0xCD, 0x2C, 0x2D,
                                       0x2E, 0x1E, 0x1F, 0x20, 0x10, 0x11};

}  // namespace

void ClampConfig(TQXCfgRec& cfg) {
  for (uint32_t& device : cfg.PadDevice) {
    if (device > kLastDevice) {
      device = 0;
    }
  }
  if (cfg.Language > kLanguageEnglish) {
    cfg.Language = kLanguageNotChosen;
  }
  if (cfg.BgmVolume > kMaxVolume) {
    cfg.BgmVolume = kMaxVolume;
  }
  if (cfg.SeVolume > kMaxVolume) {
    cfg.SeVolume = kMaxVolume;
  }
  if (cfg.SePanWidth > kMaxSpread) {
    cfg.SePanWidth = kMaxSpread;
  }
}

TCfgLoad LoadConfigFile(TQXCfgRec* out) {
  *out = TQXCfgRec{};
  const platform::FileBytes read = platform::ReadFile(
      platform::DataPath(kConfigFile), sizeof(TQXCfgRec) + 1, platform::SizeRule::kRefuse);
  if (!read.ok()) {
    return read.error == platform::FileError::kMissing ? TCfgLoad::Missing : TCfgLoad::Damaged;
  }
  if (read.bytes.size() != sizeof(TQXCfgRec)) {
    return TCfgLoad::Damaged;
  }
  std::memcpy(out, read.bytes.data(), sizeof(TQXCfgRec));
  ClampConfig(*out);
  return TCfgLoad::Loaded;
}

bool SaveConfigFile(const TQXCfgRec& cfg, std::string* reason) {
  const platform::FileResult written = platform::WriteFileAtomic(
      platform::DataPath(kConfigFile),
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&cfg), sizeof(cfg)));
  if (!written.ok() && reason != nullptr) {
    *reason = written.reason;
  }
  return written.ok();
}

TQXCfgRec DefaultConfig() {
  TQXCfgRec cfg{};
  for (size_t i = 0; i < std::size(kDefaultKeys); ++i) {
    cfg.KeyCodes[i] = kDefaultKeys[i];
  }
  for (TCfgJoyButtons& joy : cfg.Joy) {
    joy.Buttons[0] = 0;
    joy.Buttons[1] = 1;
    joy.Buttons[2] = 2;
  }
  cfg.BgmVolume = 25;
  cfg.SeVolume = 50;
  cfg.SePanWidth = 2;
  cfg.WindowSize = kNormalWindow;
  return cfg;
}

platform::ConfigFields ConfigToFields(const TQXCfgRec& cfg) {
  platform::ConfigFields f;
  for (size_t p = 0; p < f.pad_device.size(); ++p) {
    f.pad_device[p] = cfg.PadDevice[p] <= kLastDevice ? cfg.PadDevice[p] : 0;
  }
  for (size_t i = 0; i < f.keys.size(); ++i) {
    f.keys[i] = cfg.KeyCodes[i];
  }
  for (size_t j = 0; j < f.joy_buttons.size(); ++j) {
    for (size_t b = 0; b < f.joy_buttons[j].size(); ++b) {
      f.joy_buttons[j][b] = cfg.Joy[j].Buttons[b];
    }
  }
  f.auto_assign = cfg.JoyAutoAssign != 0;
  f.background = cfg.InputInBackground != 0;
  f.double_size = cfg.WindowSize == 0;
  f.english = LangOf(cfg.Language) == TLang::English;
  return f;
}

TQXCfgRec FieldsToConfig(const platform::ConfigFields& fields, const TQXCfgRec& base) {
  TQXCfgRec cfg = base;
  for (size_t p = 0; p < fields.pad_device.size(); ++p) {
    cfg.PadDevice[p] = fields.pad_device[p];
  }
  for (size_t i = 0; i < fields.keys.size(); ++i) {
    cfg.KeyCodes[i] = fields.keys[i];
  }
  for (size_t j = 0; j < fields.joy_buttons.size(); ++j) {
    for (size_t b = 0; b < fields.joy_buttons[j].size(); ++b) {
      cfg.Joy[j].Buttons[b] = fields.joy_buttons[j][b];
    }
  }
  cfg.JoyAutoAssign = fields.auto_assign ? 1 : 0;
  cfg.InputInBackground = fields.background ? 1 : 0;
  cfg.WindowSize = fields.double_size ? 0 : kNormalWindow;
  cfg.Language = LanguageCode(fields.english ? TLang::English : TLang::Japanese);
  ClampConfig(cfg);
  return cfg;
}

}  // namespace qx
