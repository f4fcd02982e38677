// The configuration file "data\qxcfg.vek" beside the program: one 120-byte
// record, read whole and written atomically. The game and the configuration
// tool both use these.
#pragma once

#include "data/cfg_rec.h"
#include "platform/config_dialog.h"
#include "platform/file_io.h"
#include "platform/outcome.h"

namespace qx {

inline constexpr char kConfigFile[] = "data\\qxcfg.vek";

enum class TCfgLoadError : unsigned char {
  kNone = 0,
  kMissing,  // no configuration file
  kDamaged,  // unreadable, or of any other size than 120 bytes
};

struct TCfgLoad : platform::Outcome<TCfgLoadError> {
  TQXCfgRec Cfg{};  // all zero unless ok()
};

// Reads the record: the first 120 bytes of the file (a longer file's tail is not read; a
// shorter one is damaged). Words out of their range are clamped (device words to 0..4,
// window size and language to their values).
TCfgLoad LoadConfigFile();
// The same bytes as they stand, nothing clamped (the tool keeps what it does not edit).
TCfgLoad LoadConfigFileAsStored();

// The record into the file (temporary file renamed over the old one). When it
// could not be written the old file is untouched.
platform::FileResult SaveConfigFile(const TQXCfgRec& cfg);

// The values a player's first configuration starts from: keyboard for both
// pads, arrows and Z X C A S D Q W, volumes 25/50, spread 2, normal window size.
TQXCfgRec DefaultConfig();

// Out-of-range words set to what the game reads them as.
void ClampConfig(TQXCfgRec& cfg);

// The record's fields as the configuration tool edits them, and back. FieldsToConfig writes
// into Base only the fields the player changed (Fields differing from Shown, what the dialog
// showed at first): every byte the tool does not show (volumes, spread, unused bytes) and
// every value it shows but could not show as it stands (a button number past the dialog's
// range, a language not chosen yet) stays as it was.
platform::ConfigFields ConfigToFields(const TQXCfgRec& cfg);
TQXCfgRec FieldsToConfig(const platform::ConfigFields& fields, const platform::ConfigFields& shown,
                         const TQXCfgRec& base);

}  // namespace qx
