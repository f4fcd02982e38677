/*
 * Reads, checks, writes and converts the fixed-size configuration record. LoadConfigFileAsStored
 * copies the file's leading bytes into the record and tells a missing file from a damaged one.
 * LoadConfigFile then clamps what was read. SaveConfigFile writes the record's raw bytes through
 * an atomic write, and DefaultConfig builds a first record. ConfigToFields and FieldsToConfig
 * translate between the record and the tool's dialog fields; the second writes back only the
 * fields the player changed.
 */
#include "app/shell/game_config.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>

#include "app/shell/shell_texts.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

namespace {

// Pad devices run from 0 to this value; a larger word reads as 0.
constexpr uint32_t kLastDevice = 4;  // joystick 4
constexpr uint16_t kNormalWindow = 1;
constexpr uint16_t kMaxVolume = 100;
constexpr uint16_t kMaxSpread = 4;

// Record key codes of the default keyboard layout: up, down, left, right, then buttons 1-8.
constexpr uint16_t kDefaultKeys[12] = {0xC8, 0xD0, 0xCB, 0xCD, 0x2C, 0x2D,
                                       0x2E, 0x1E, 0x1F, 0x20, 0x10, 0x11};

}  // namespace

// Caps each word at its range. For example, a BgmVolume of 150 becomes 100, a pan width of 9
// becomes 4, and a device of 7 becomes 0.
void ClampConfig(TQXCfgRec& cfg) {
  for (uint32_t& device : cfg.PadDevice) {
    if (device > kLastDevice) {
      device = 0;
    }
  }
  // A language word above English becomes not chosen.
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

TCfgLoad LoadConfigFileAsStored() {
  TCfgLoad load;
  // The prefix rule reads at most one record's bytes. A missing file reports kMissing; any other
  // read failure reports kDamaged.
  const platform::FileBytes read = platform::ReadFile(
      platform::DataPath(kConfigFile), sizeof(TQXCfgRec), platform::SizeRule::kPrefix);
  if (!read.ok()) {
    load.error = read.error == platform::FileError::kMissing ? TCfgLoadError::kMissing
                                                             : TCfgLoadError::kDamaged;
    load.reason = read.reason;
    return load;
  }
  // A short file is damaged, and its reason names both sizes, such as "holds 100 bytes, not 120".
  if (read.bytes.size() != sizeof(TQXCfgRec)) {
    load.error = TCfgLoadError::kDamaged;
    load.reason = "the configuration file holds " + std::to_string(read.bytes.size()) +
                  " bytes, not " + std::to_string(sizeof(TQXCfgRec));
    return load;
  }
  // The record's memory layout is the file's layout, so the bytes are copied as they stand.
  std::memcpy(&load.Cfg, read.bytes.data(), sizeof(TQXCfgRec));
  return load;
}

TCfgLoad LoadConfigFile() {
  TCfgLoad load = LoadConfigFileAsStored();
  if (load.ok()) {
    ClampConfig(load.Cfg);
  }
  return load;
}

platform::FileResult SaveConfigFile(const TQXCfgRec& cfg) {
  return platform::WriteFileAtomic(
      platform::DataPath(kConfigFile),
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&cfg), sizeof(cfg)));
}

TQXCfgRec DefaultConfig() {
  // Zero-initialised, so every field not set below, such as the language, the pad devices and auto
  // assignment, starts at 0.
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
    // An out-of-range device shows as 0, the same way ClampConfig reads it.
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
  f.english = LangOf(cfg.Language) == TLang::kEnglish;
  return f;
}

TQXCfgRec FieldsToConfig(const platform::ConfigFields& fields, const platform::ConfigFields& shown,
                         const TQXCfgRec& base) {
  // Starts from Base and copies only fields that differ from Shown. A device stored as 7 shows as
  // 0 and stays 7 unless the player picks another device.
  TQXCfgRec cfg = base;
  for (size_t p = 0; p < fields.pad_device.size(); ++p) {
    if (fields.pad_device[p] != shown.pad_device[p]) {
      cfg.PadDevice[p] = fields.pad_device[p];
    }
  }
  for (size_t i = 0; i < fields.keys.size(); ++i) {
    if (fields.keys[i] != shown.keys[i]) {
      cfg.KeyCodes[i] = fields.keys[i];
    }
  }
  for (size_t j = 0; j < fields.joy_buttons.size(); ++j) {
    for (size_t b = 0; b < fields.joy_buttons[j].size(); ++b) {
      if (fields.joy_buttons[j][b] != shown.joy_buttons[j][b]) {
        cfg.Joy[j].Buttons[b] = fields.joy_buttons[j][b];
      }
    }
  }
  if (fields.auto_assign != shown.auto_assign) {
    cfg.JoyAutoAssign = fields.auto_assign ? 1 : 0;
  }
  if (fields.background != shown.background) {
    cfg.InputInBackground = fields.background ? 1 : 0;
  }
  if (fields.double_size != shown.double_size) {
    // Double size is stored as 0; normal size is stored as 1.
    cfg.WindowSize = fields.double_size ? 0 : kNormalWindow;
  }
  if (fields.english != shown.english) {
    cfg.Language = LanguageCode(fields.english ? TLang::kEnglish : TLang::kJapanese);
  }
  return cfg;
}

}  // namespace qx
