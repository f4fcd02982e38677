/*
 * Keeps the installed sink in an atomic pointer so any thread may swap or read it, and falls back
 * to a sink that drops every line while none is set.
 */
#include "data/display_log.h"

#include <atomic>

namespace qx {
namespace {

class NullDisplayLog final : public TDisplayLog {
 public:
  void Add(std::string_view) override {}
};

NullDisplayLog null_log;
std::atomic<TDisplayLog*> installed_log{nullptr};

}  // namespace

void SetDisplayLog(TDisplayLog* sink) {
  installed_log.store(sink);
}

TDisplayLog& DisplayLog() {
  TDisplayLog* const sink = installed_log.load();
  return sink != nullptr ? *sink : null_log;
}

}  // namespace qx
