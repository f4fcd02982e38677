// Every reader of outside bytes hands back its failure in one shape, an
// Outcome (platform/outcome.h). This scans what the headers under src/ and
// server/ let callers reach for the other shapes a reader could slip back
// into: a reader named for what it does with what came from outside (decodes,
// reads, parses, checks, validates, unpacks it), and any function that takes
// outside bytes and answers only true or false, whatever its name. A new one
// fails here and not in a review.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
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
     R"((static )?std::optional<.*> \w*(Check|Validate|Decode|Read|Parse|Unpack)\w*\()"
     R"(.*(std::string_view|std::span<const (std::)?(u?int8_t|byte)(, \w+)?>))"},
    // true or false about bytes from outside, whatever the name, and no
    // reason; what writes or sends bytes is no reader, and a comparison of
    // two values reads neither.
    {"a bool reader of bytes with no reason",
     R"(bool (?!(Write|Send|Save|Put|Store|Encode|Pack|Same|Equal)\w*\())"
     R"(\w+\(.*std::span<const (std::)?(u?int8_t|byte)(, \w+)?>)"},
    // true or false about text from outside, and no reason.
    {"a bool check of text with no reason",
     R"(bool (Check|Validate|Unpack|Decode|Read|Parse)\w*\(.*(std::string_view|const std::string&))"},
};

// Words a declaration may begin with before its return type.
constexpr char kLeadingWords[] =
    R"(^((\[\[[^\]]*\]\] )|(static|virtual|inline|constexpr|friend|explicit) )*)";

// Where a declaration stands: a namespace shows what it declares, a class or
// struct only while its access is public or protected, an enum or a
// function body nothing.
enum class ScopeKind : std::uint8_t { kNamespace, kClass, kHidden };
struct Scope {
  ScopeKind kind;
  bool shown;  // a class's current access lets callers outside it in
};

// The code without comments and preprocessor lines; string and character
// literals become "" and '' so their contents cut nothing.
std::string CodeOf(const std::string& text) {
  std::string code;
  bool line_start = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (text.compare(i, 2, "//") == 0 || (line_start && c == '#')) {
      // A preprocessor line may go on past a backslash at its end.
      do {
        i = text.find('\n', i + 1);
      } while (c == '#' && i != std::string::npos && text[i - 1] == '\\');
      if (i == std::string::npos) {
        break;
      }
      code += '\n';
      line_start = true;
      continue;
    }
    if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i);
      if (i == std::string::npos) {
        break;
      }
      ++i;
      continue;
    }
    const bool digit_separator =
        c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])) != 0;
    if ((c == '"' || c == '\'') && !digit_separator) {
      size_t end = i + 1;
      while (end < text.size() && text[end] != c) {
        end += text[end] == '\\' ? 2 : 1;
      }
      code += c;
      code += c;
      i = end;
      line_start = false;
      continue;
    }
    if (c == '\n') {
      line_start = true;
    } else if (c != ' ' && c != '\t') {
      line_start = false;
    }
    code += c;
  }
  return code;
}

// Takes the access labels off the front of a declaration; the last one sets
// whether the enclosing class shows what follows.
void TakeAccessLabels(std::string& declaration, std::vector<Scope>& scopes) {
  static const std::regex label("^(public|protected|private) ?: ?");
  std::smatch found;
  while (std::regex_search(declaration, found, label)) {
    if (!scopes.empty() && scopes.back().kind == ScopeKind::kClass) {
      scopes.back().shown = found[1] != "private";
    }
    declaration = found.suffix();
  }
}

// The kind of scope a head before '{' opens.
Scope Opened(const std::string& head) {
  static const std::regex namespace_head(R"(^((inline )?namespace\b|extern ""))");
  static const std::regex enum_head(R"(^(\w+ )*enum\b)");
  static const std::regex class_head(R"(^(template ?<.*> ?)?(class|struct|union)\b)");
  if (head.empty() || std::regex_search(head, namespace_head)) {
    return {ScopeKind::kNamespace, true};
  }
  if (std::regex_search(head, enum_head)) {
    return {ScopeKind::kHidden, false};
  }
  std::smatch found;
  if (std::regex_search(head, found, class_head)) {
    return {ScopeKind::kClass, found[2] != "class"};
  }
  return {ScopeKind::kHidden, false};
}

bool Shown(const std::vector<Scope>& scopes) {
  for (const Scope& scope : scopes) {
    if (scope.kind == ScopeKind::kHidden || !scope.shown) {
      return false;
    }
  }
  return true;
}

// The declarations a caller outside the header can reach, cut at ';', '{'
// and '}', each on one line with its blanks folded: functions with or
// without a body, and the rest; nothing from inside a body, an enum or a
// class's private part.
std::vector<std::string> Declarations(const std::string& text) {
  std::vector<std::string> out;
  std::vector<Scope> scopes;
  std::string current;
  for (const char c : CodeOf(text)) {
    if (c == ';' || c == '{' || c == '}') {
      if (!current.empty() && current.back() == ' ') {
        current.pop_back();
      }
      TakeAccessLabels(current, scopes);
      const bool function_head = current.find('(') != std::string::npos;
      if (Shown(scopes) && !current.empty() && (c == ';' || function_head)) {
        out.push_back(current);
      }
      if (c == '{') {
        scopes.push_back(Shown(scopes) ? Opened(current) : Scope{ScopeKind::kHidden, false});
      } else if (c == '}' && !scopes.empty()) {
        scopes.pop_back();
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
      compiled.emplace_back(std::string(kLeadingWords) + shape.pattern);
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
      {"bool QdaCheckDigest(std::span<const std::uint8_t> file, int n_words);", true},
      {"bool WholeOggPages(std::span<const uint8_t> ogg);", true},
      {"[[nodiscard]] inline bool Append(std::span<const std::byte, 8> bytes);", true},
      {"bool CheckHeader(std::string_view tag, std::uint8_t v0) const;", true},
      {"bool ValidateName(const std::string& typed);", true},
      {"std::optional<int> CheckVersion(std::string_view address);", true},
      {"#pragma once\n#include <span>\nbool Open(std::span<const uint8_t> file);", true},
      {"struct TOgg {\n  bool Open(std::span<const uint8_t> f) { return f.empty(); }\n};", true},
      {"class TOgg {\n public:\n  void Close();\n  virtual bool Open(std::span<const "
       "uint8_t> file);\n};",
       true},
      {"QdaResult QdaCheckDigest(std::span<const std::uint8_t> file, int n_words);", false},
      {"bool SendRecord(std::span<const uint8_t> packed_record, uint32_t slot);", false},
      {"bool LoadTexture(TALTexture& texture, std::string_view file_name);", false},
      {"bool SameDigest(std::span<const uint8_t, 32> a, std::span<const uint8_t, 32> b);", false},
      {"class TOgg {\n  bool Open(std::span<const uint8_t> file);\n};", false},
      {"class TAl {\n public:\n  void Flush();\n\n private:\n  bool ReadPicture(std::string_view "
       "name, Image& picture);\n};",
       false},
      {"enum class TKind : uint8_t { kOne = '{', kTwo = 1'000 };\nbool Valid(int kind);", false},
      {"inline bool Empty(int n) {\n  const auto f = [](std::span<const uint8_t> b) { return "
       "b.empty(); };\n  return f({});\n}",
       false},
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
  std::vector<std::string> found;
  int headers = 0;
  // The game's code and the lobby service both read bytes from outside.
  for (const char* folder : {"src", "server"}) {
    const fs::path root = SourceRoot() / folder;
    ASSERT_TRUE(fs::is_directory(root)) << root << " (QX_SOURCE_DIR names the repository)";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file() && entry.path().extension() == ".h") {
        ++headers;
        const std::vector<std::string> here = OldShapesIn(entry.path(), SourceRoot());
        found.insert(found.end(), here.begin(), here.end());
      }
    }
  }
  EXPECT_GT(headers, 0);
  for (const std::string& f : found) {
    ADD_FAILURE() << f << ": return an Outcome (platform/outcome.h) instead";
  }
}

}  // namespace
