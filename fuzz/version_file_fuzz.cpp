// Any reply of the version address as the version file: the parser either refuses it with a
// reason and no version, or takes it; it never reads past the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/shell/version_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qx::TVersionFile file = qx::ParseVersionFile(text);
  if (!file.ok() && (file.reason.empty() || file.Latest != 0)) {
    std::abort();
  }
  return 0;
}
