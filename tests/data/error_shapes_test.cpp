// Every reader of outside bytes hands back its failure in one shape, an
// Outcome (platform/outcome.h). A reader is named for what it does with what
// came from outside: it decodes, reads, parses or loads it, or checks,
// validates or unpacks it. This scans the public headers under src/ for the
// other shapes a reader could slip back into, so a new one fails here and not
// in a review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct OldShape {
  const char* name;
  const char* pattern;  // matched against one declaration, blanks folded to one space
};

const OldShape kOldShapes[] = {
    // "" on success or the reason, and the decoded value in a reference
    // parameter or read from bytes.
    {"a decoder returning its error as a std::string",
     R"((static )?std::string (Decode|Read|Parse|Load)\w*\((.*std::span<const (std::)?u?int8_t>|(.*, )?(\w+::)*\w+& \w+))"},
    // true or false, and the reason in a string parameter.
    {"a bool reader with the reason in a std::string& or std::string*",
     R"((virtual )?bool (Check|Validate|Unpack|Decode|Read|Parse|Load)\w*\(.*std::string[&*])"},
    // a value or nothing, and the reason in a string parameter.
    {"an optional decoder with an error out-parameter",
     R"((static )?std::optional<.*> \w+\(.*std::string[&*])"},
    // "" when what came from outside may be used, else the reason.
    {"a check returning its verdict as a std::string",
     R"((static )?std::string (Check|Validate|Unpack)\w*\()"},
    // a value or nothing, and no reason.
    {"an optional reader of text or bytes with no reason",
     R"((static )?std::optional<.*> \w*(Decode|Read|Parse|Unpack)\w*\()"
     R"(.*(std::string_view|std::span<const (std::)?u?int8_t>))"},
};

// A declaration may follow "public:" and the like, which ends at no ';'.
constexpr char kAccessLabel[] = "^((public|protected|private): )?";

// The text without comments, cut into declarations at ';', '{' and '}', each
// on one line with its blanks folded.
std::vector<std::string> Declarations(const std::string& text) {
  std::string code;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) {
        break;
      }
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i);
      if (i == std::string::npos) {
        break;
      }
      ++i;
      continue;
    }
    code += text[i];
  }
  std::vector<std::string> out;
  std::string current;
  for (const char c : code) {
    if (c == ';' || c == '{' || c == '}') {
      if (!current.empty()) {
        out.push_back(current);
      }
      current.clear();
      continue;
    }
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (blank) {
      if (!current.empty() && current.back() != ' ') {
        current += ' ';
      }
      continue;
    }
    current += c;
  }
  // "Image &out", "Image&out" and "Image& out" read the same.
  const std::regex around_mark(R"( ?([&*]) ?)");
  for (std::string& declaration : out) {
    declaration = std::regex_replace(declaration, around_mark, "$1 ");
  }
  return out;
}

// What a header declares in one of the old shapes: "file: declaration (shape)".
std::vector<std::string> OldShapesIn(const fs::path& header, const fs::path& root) {
  std::ifstream in(header, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> found;
  static const std::vector<std::regex> patterns = [] {
    std::vector<std::regex> compiled;
    for (const OldShape& shape : kOldShapes) {
      compiled.emplace_back(std::string(kAccessLabel) + shape.pattern);
    }
    return compiled;
  }();
  for (const std::string& declaration : Declarations(text)) {
    for (size_t i = 0; i < std::size(kOldShapes); ++i) {
      const OldShape& shape = kOldShapes[i];
      if (std::regex_search(declaration, patterns[i])) {
        found.push_back(fs::relative(header, root).string() + ": " + declaration + " (" +
                        shape.name + ")");
      }
    }
  }
  return found;
}

fs::path SourceRoot() {
  const char* root = std::getenv("QX_SOURCE_DIR");
  return fs::path(root != nullptr ? root : ".");
}

TEST(ErrorShapes, ThePatternsCatchEachOldShape) {
  const struct {
    const char* declaration;
    bool old_shape;
  } cases[] = {
      {"std::string DecodePng(std::span<const uint8_t> bytes, Image& out);", true},
      {"std::string ReadBmp(std::span<const uint8_t> bytes,\n    platform::Image &out);", true},
      {"bool LoadOptionFile(TSceneData& data, const std::filesystem::path& file, "
       "std::string& error);",
       true},
      {"bool Load(std::string* error, int threads = 0);", true},
      {"std::optional<TRcvDtRec> DecodeRcvDtRec(std::span<const uint8_t> bytes,\n"
       "    std::string* error = nullptr);",
       true},
      {"DecodedImage DecodePng(std::span<const uint8_t> bytes);", false},
      {"std::string ReadName(const Image& in, int n);", false},
      {"std::string ReadString(std::string_view section, std::string_view name, "
       "std::string_view def) const;",
       false},
      {"platform::FileResult LoadOptionFile(TSceneData& data, const std::filesystem::path& "
       "file);",
       false},
      {"std::optional<int> ParseVersionFile(std::string_view text);", true},
      {"std::optional<int32_t> ParseWholeNumber(std::string_view text);", true},
      {"static std::string CheckSnapshot(const TQXSnapshot& s, bool skip_rosters);", true},
      {"std::string CheckShotTable(std::span<const TQXShotRec> table);", true},
      {"bool ValidateMotionMember(std::span<const std::uint8_t> member, std::string& why);", true},
      {"TVersionFile ParseVersionFile(std::string_view text);", false},
      {"TSnapshotCheck SnapshotLoadPacked(std::span<const uint8_t> stream, int32_t& frame);",
       false},
      {"bool WriteFile(std::span<const uint8_t> bytes);", false},
      {"bool LoadTableMember(const char* loader, std::span<uint8_t> target);", false},
      {"std::optional<int32_t> Number(std::string_view key) const;", false},
      {"std::string ReadString(std::string_view section) const;", false},
  };
  const fs::path scratch = fs::temp_directory_path() / "qx_error_shapes_test";
  fs::create_directories(scratch);
  for (const auto& c : cases) {
    const fs::path header = scratch / "case.h";
    std::ofstream(header, std::ios::binary | std::ios::trunc)
        << "// a comment: bool Load(std::string& e);\n"
        << c.declaration << '\n';
    EXPECT_EQ(!OldShapesIn(header, scratch).empty(), c.old_shape) << c.declaration;
  }
  fs::remove_all(scratch);
}

TEST(ErrorShapes, NoPublicHeaderDeclaresAReaderInAnOldShape) {
  const fs::path src = SourceRoot() / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src << " (QX_SOURCE_DIR names the repository)";
  std::vector<std::string> found;
  int headers = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    if (entry.is_regular_file() && entry.path().extension() == ".h") {
      ++headers;
      const std::vector<std::string> here = OldShapesIn(entry.path(), src);
      found.insert(found.end(), here.begin(), here.end());
    }
  }
  EXPECT_GT(headers, 0);
  for (const std::string& f : found) {
    ADD_FAILURE() << f << ": return an Outcome (platform/outcome.h) instead";
  }
}

}  // namespace
