// The display's diagnostic log, seen from the data layer. The shared helpers
// and the global state write trace lines here; the display component installs
// the real sink once it exists. Until then lines go nowhere.
#pragma once

#include <string_view>

namespace qx {

class TDisplayLog {
 public:
  virtual ~TDisplayLog() = default;
  // Appends one trace line (Shift-JIS text); called from any thread, never fails.
  virtual void Add(std::string_view text) = 0;
};

// Installs the sink every later DisplayLog() call writes to (not owned; nullptr
// for none). The sink must outlive its installation.
void SetDisplayLog(TDisplayLog* sink);

// The installed sink, or a sink that drops every line.
TDisplayLog& DisplayLog();

}  // namespace qx
