/*
 * Tests how game names with backslashes become paths under a base folder. Absolute names and names
 * that climb out of the base with ".." map to an empty path. SetProgramFolder redirects DataPath,
 * and an empty folder restores a non-empty default.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace {

TEST(PathsTest, MapsGameNamesBelowTheBase) {
  const std::filesystem::path base = "/opt/game";
  struct Case {
    const char* name;
    const char* expected;
  };
  // Backslashes and forward slashes both separate parts. An empty result marks a rejected name.
  const Case cases[] = {
      {"data\\qxcfg.vek", "/opt/game/data/qxcfg.vek"},
      {"data\\bmp\\font.png", "/opt/game/data/bmp/font.png"},
      {"save0.vek", "/opt/game/save0.vek"},
      {"data/wav/se", "/opt/game/data/wav/se"},
      {"", ""},
      {"/etc/passwd", ""},
      {"data\\..\\..\\etc\\passwd", ""},
  };
  for (const Case& c : cases) {
    // The name is streamed so a failing case shows which one failed.
    EXPECT_EQ(platform::MapGamePath(base, c.name), std::filesystem::path(c.expected)) << c.name;
  }
}

TEST(PathsTest, ProgramFolderCanBeRedirected) {
  platform::SetProgramFolder("/tmp/qx-here");
  EXPECT_EQ(platform::DataPath("data\\x.nk2"), std::filesystem::path("/tmp/qx-here/data/x.nk2"));
  platform::SetProgramFolder({});
  EXPECT_FALSE(platform::ProgramFolder().empty());
}

}  // namespace
