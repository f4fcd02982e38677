// Pictures of a headless match: the match drawn as the match scene draws it
// onto a display without a window, and its back buffer written as PNG files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "match/headless_match.h"

namespace qx {

class TSimFrameWriter {
 public:
  // Builds a windowless display and loads the textures of the match's two sides and court
  // from the data folder the match was loaded from.
  explicit TSimFrameWriter(THeadlessMatch& match);
  ~TSimFrameWriter();
  TSimFrameWriter(const TSimFrameWriter&) = delete;
  TSimFrameWriter& operator=(const TSimFrameWriter&) = delete;

  // Draws the current state and writes it; false with the reason in Why.
  bool Write(const std::filesystem::path& file, std::string& why);

 private:
  struct TParts;
  std::unique_ptr<TParts> parts_;
};

}  // namespace qx
