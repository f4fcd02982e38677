#include "app/shell/config_keeper.h"

#include <span>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

namespace {

// Far beyond any configuration file; a longer one is compared by its first bytes.
constexpr size_t kCompareLimit = 64 * 1024;

}  // namespace

std::vector<uint8_t> TConfigKeeper::FileNow() {
  platform::FileBytes read = platform::ReadFile(platform::DataPath(kConfigFile), kCompareLimit,
                                                platform::SizeRule::kPrefix);
  return std::move(read.bytes);
}

TCfgLoad TConfigKeeper::Load() {
  // Remembered first: a save of the tool between the two reads makes the file look
  // changed, which keeps it, never the other way round.
  known_ = FileNow();
  return LoadConfigFile();
}

TCfgSave TConfigKeeper::Save(const TQXCfgRec& cfg, std::string* reason) {
  if (FileNow() != known_) {
    return TCfgSave::kChangedOnDisk;
  }
  if (const platform::FileResult written = SaveConfigFile(cfg); !written.ok()) {
    if (reason != nullptr) {
      *reason = written.reason;
    }
    return TCfgSave::kFailed;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(&cfg);
  known_.assign(bytes, bytes + sizeof cfg);
  return TCfgSave::kSaved;
}

}  // namespace qx
