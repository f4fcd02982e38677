// The smallest data folder the game starts with: the hand-made archives of
// the match tests and the two pictures whose absence stops the start-up (the
// item sheet and the font), each a small blank picture.
#pragma once

#include <filesystem>
#include <vector>

#include <fstream>
#include "app/shell/game_config.h"
#include "data/qd_arc.h"
#include "match/support/hand_data_pack.h"
#include "platform/image_codec.h"

namespace qx::test {

// The configuration the tool would write, normal size, in a language (a kLanguage... code).
inline void WriteStartConfig(const std::filesystem::path& folder,
                             uint32_t language = kLanguageEnglish) {
  TQXCfgRec cfg = DefaultConfig();
  cfg.Language = language;
  std::ofstream(folder / "data" / "qxcfg.vek", std::ios::binary)
      .write(reinterpret_cast<const char*>(&cfg), sizeof cfg);
}

inline void WriteStartData(const std::filesystem::path& folder) {
  THandDataPack{}.Write(folder);
  const std::filesystem::path bmp = folder / "data" / "bmp";
  std::filesystem::create_directories(bmp);
  const std::vector<uint32_t> pixels(64 * 64, 0);
  for (const char* name :
       {"qxitem.png", "qxop.png", "qxope.png", "qxbg0.png", "qxbg1.png", "qxbg2.png", "font.png"}) {
    platform::WritePngRgb(bmp / name, 64, 64, pixels.data(), 64);
  }
  const std::vector<uint8_t> pal = QdaWriteArchive("PAL", 0, 1, 0, false, {}).bytes;
  std::ofstream(folder / "data" / "pal.nk2", std::ios::binary)
      .write(reinterpret_cast<const char*>(pal.data()), static_cast<std::streamsize>(pal.size()));
}

}  // namespace qx::test
