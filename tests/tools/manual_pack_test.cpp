// The manual ships with the data pack where the Manual menu item looks for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/shell/manual.h"
#include "support/pack_fixture.h"

namespace qxdata::testing {
namespace {

// Reads the whole file into one string as raw bytes, so the text is searched exactly as it is
// stored, with no newline translation.
std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// For each language, the manual must be a real file whose grandparent folder is the installed
// pack's root. Its text must carry that language's keys heading and the pause marker.
TEST(ManualPack, TheManualItemFindsTheManualInEachLanguage) {
  const ScratchFolder folder;
  InstallRepoPack(folder.Path());
  struct Case {
    qx::TLang lang;
    const char* keys_heading;
  };
  for (const Case c : {Case{qx::TLang::kEnglish, "KEYS"}, Case{qx::TLang::kJapanese, "きー"}}) {
    const std::filesystem::path manual = qx::ManualPath(c.lang);
    ASSERT_TRUE(std::filesystem::is_regular_file(manual)) << manual;
    EXPECT_EQ(manual.parent_path().parent_path(), folder.Path());
    const std::string text = Slurp(manual);
    EXPECT_NE(text.find(c.keys_heading), std::string::npos) << manual;
    EXPECT_NE(text.find("- PAUSE -"), std::string::npos) << manual;
  }
}

}  // namespace
}  // namespace qxdata::testing
