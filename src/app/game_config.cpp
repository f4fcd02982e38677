/*
 * Checks, loads, saves and converts the game's configuration record. The record goes to and from
 * the data folder as its raw bytes. Loading accepts only a file of exactly the record's size, then
 * pulls out-of-range fields back in range with ClampConfig. DefaultConfig gives the values for a
 * fresh record. ConfigToFields and FieldsToConfig translate between the record and the platform's
 * ConfigFields; FieldsToConfig keeps the Base record's other fields and clamps its result.
 */
#include "app/game_config.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

namespace {

constexpr uint32_t kLastDevice = 4;  // joystick 4
constexpr uint16_t kNormalWindow = 1;
constexpr uint32_t kLastLanguage = 2;
constexpr uint16_t kMaxVolume = 100;
constexpr uint16_t kMaxSpread = 4;

// Record key codes of the default keyboard layout: up, down, left, right, then buttons 1-8.
constexpr uint16_t kDefaultKeys[12] = {0xC8, 0xD0, 0xCB, 0xCD, 0x2C, 0x2D,
                                       0x2E, 0x1E, 0x1F, 0x20, 0x10, 0x11};

}  // namespace

// Fields are unsigned, so only the upper bounds matter. A device above 4 and a language above 2
// both become 0. Volumes are capped, so 150 becomes 100, and the pan width is capped at 4.
void ClampConfig(TQXCfgRec& Cfg) {
  for (uint32_t& device : Cfg.PadDevice) {
    if (device > kLastDevice) {
      device = 0;
    }
  }
  if (Cfg.Language > kLastLanguage) {
    Cfg.Language = 0;
  }
  if (Cfg.BgmVolume > kMaxVolume) {
    Cfg.BgmVolume = kMaxVolume;
  }
  if (Cfg.SeVolume > kMaxVolume) {
    Cfg.SeVolume = kMaxVolume;
  }
  if (Cfg.SePanWidth > kMaxSpread) {
    Cfg.SePanWidth = kMaxSpread;
  }
}

// Out is zeroed first, so a Missing or Damaged result still leaves a defined record. Read errors
// other than a missing file, and any size other than the record's own, count as Damaged.
TCfgLoad LoadConfigFile(TQXCfgRec* Out) {
  *Out = TQXCfgRec{};
  const platform::FileBytes read = platform::ReadFile(
      platform::DataPath(kConfigFile), sizeof(TQXCfgRec) + 1, platform::SizeRule::kRefuse);
  if (!read.ok()) {
    return read.error == platform::FileError::kMissing ? TCfgLoad::Missing : TCfgLoad::Damaged;
  }
  if (read.bytes.size() != sizeof(TQXCfgRec)) {
    return TCfgLoad::Damaged;
  }
  std::memcpy(Out, read.bytes.data(), sizeof(TQXCfgRec));
  ClampConfig(*Out);
  return TCfgLoad::Loaded;
}

bool SaveConfigFile(const TQXCfgRec& Cfg, std::string* Reason) {
  const platform::FileResult written = platform::WriteFileAtomic(
      platform::DataPath(kConfigFile),
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&Cfg), sizeof(Cfg)));
  // Reason is written only on failure and only when the caller passed one.
  if (!written.ok() && Reason != nullptr) {
    *Reason = written.reason;
  }
  return written.ok();
}

TQXCfgRec DefaultConfig() {
  TQXCfgRec cfg{};
  // The 12 default codes fill KeyCodes in order: the four directions, then buttons 1-8.
  for (size_t i = 0; i < std::size(kDefaultKeys); ++i) {
    cfg.KeyCodes[i] = kDefaultKeys[i];
  }
  // Each joystick entry maps its first three slots to buttons 0, 1 and 2.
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

platform::ConfigFields ConfigToFields(const TQXCfgRec& Cfg) {
  platform::ConfigFields f;
  for (size_t p = 0; p < f.pad_device.size(); ++p) {
    // A device number out of range shows as 0 rather than being passed on.
    f.pad_device[p] = Cfg.PadDevice[p] <= kLastDevice ? Cfg.PadDevice[p] : 0;
  }
  for (size_t i = 0; i < f.keys.size(); ++i) {
    f.keys[i] = Cfg.KeyCodes[i];
  }
  for (size_t j = 0; j < f.joy_buttons.size(); ++j) {
    for (size_t b = 0; b < f.joy_buttons[j].size(); ++b) {
      f.joy_buttons[j][b] = Cfg.Joy[j].Buttons[b];
    }
  }
  f.auto_assign = Cfg.JoyAutoAssign != 0;
  f.background = Cfg.InputInBackground != 0;
  // WindowSize 0 is the double-size setting, the same rule that gives the window a scale of 2.
  f.double_size = Cfg.WindowSize == 0;
  // Only language 2 is shown as itself; 0, 1 and any other value show as 1.
  f.language = Cfg.Language == kLastLanguage ? kLastLanguage : 1;
  return f;
}

TQXCfgRec FieldsToConfig(const platform::ConfigFields& Fields, const TQXCfgRec& Base) {
  TQXCfgRec cfg = Base;
  for (size_t p = 0; p < Fields.pad_device.size(); ++p) {
    cfg.PadDevice[p] = Fields.pad_device[p];
  }
  for (size_t i = 0; i < Fields.keys.size(); ++i) {
    cfg.KeyCodes[i] = Fields.keys[i];
  }
  for (size_t j = 0; j < Fields.joy_buttons.size(); ++j) {
    for (size_t b = 0; b < Fields.joy_buttons[j].size(); ++b) {
      cfg.Joy[j].Buttons[b] = Fields.joy_buttons[j][b];
    }
  }
  cfg.JoyAutoAssign = Fields.auto_assign ? 1 : 0;
  cfg.InputInBackground = Fields.background ? 1 : 0;
  // Double size is stored as 0 and normal size as 1.
  cfg.WindowSize = Fields.double_size ? 0 : kNormalWindow;
  cfg.Language = Fields.language;
  // Clamping here means a device or language out of range in Fields comes back as 0.
  ClampConfig(cfg);
  return cfg;
}

}  // namespace qx
