#include "data/nk_mem_ini_file.h"

#include <cstdint>
#include <span>

#include "data/game_text.h"
#include "platform/file_io.h"

namespace qx {

namespace {

// Ini files are a few kilobytes; this only bounds what a stray file can cost.
constexpr std::size_t kMaxIniBytes = 16u << 20;

bool IsBlank(char c) {
  return static_cast<std::uint8_t>(c) <= 0x20;
}

// True when the last byte of text is the given ASCII byte standing alone, not
// the second byte of a Shift-JIS character.
bool EndsWithAscii(std::string_view text, char c) {
  std::size_t i = 0;
  std::size_t last_start = std::string_view::npos;
  while (i < text.size()) {
    last_start = i;
    i += IsSjisLeadByte(static_cast<std::uint8_t>(text[i])) ? 2 : 1;
  }
  return last_start == text.size() - 1 && text.back() == c;
}

// True when text ends in a Shift-JIS lead byte without its second byte.
bool EndsInLoneLeadByte(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSjisLeadByte(static_cast<std::uint8_t>(text[i])) && i + 1 == text.size()) {
      return true;
    }
    i += IsSjisLeadByte(static_cast<std::uint8_t>(text[i])) ? 2 : 1;
  }
  return false;
}

// The header line of a section. A name ending in a lone lead byte gets a blank before the
// "]", which the reader trims away again: written right after the name, the "]" would be
// taken for the lead byte's second byte and the line would read back as no header at all.
std::string SectionHeader(std::string_view name) {
  return "[" + std::string(name) + (EndsInLoneLeadByte(name) ? " ]" : "]");
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// One level of double quotes removed: a text that starts with a quote is read
// up to its closing quote, a doubled quote standing for one.
std::string Dequote(std::string_view v) {
  if (v.empty() || v.front() != '"') {
    return std::string(v);
  }
  std::string out;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i] == '"') {
      if (i + 1 < v.size() && v[i + 1] == '"') {
        out += '"';
        ++i;
        continue;
      }
      break;
    }
    out += v[i];
  }
  return out;
}

// Values with a blank or a quote in them, or blank at either end (which a
// reload would trim away), are stored between quotes.
std::string QuoteIfNeeded(std::string_view v) {
  if (v.empty()) {
    return {};
  }
  const bool needs = v.find(' ') != std::string_view::npos ||
                     v.find('"') != std::string_view::npos || IsBlank(v.front()) ||
                     IsBlank(v.back());
  if (!needs) {
    return std::string(v);
  }
  std::string out = "\"";
  for (const char c : v) {
    out += c;
    if (c == '"') {
      out += '"';
    }
  }
  out += '"';
  return out;
}

std::vector<std::string> CommentLines(std::string_view text) {
  std::vector<std::string> out;
  for (const std::string_view line : SplitTextLines(text)) {
    const std::string_view t = IniTrim(line);
    if (!t.empty() && t.front() == ';') {
      out.emplace_back(line);
    } else {
      out.push_back(";" + std::string(line));
    }
  }
  return out;
}

// Whether a trimmed key name can be written as a key line that reads back as itself.
IniResult CheckName(std::string_view name) {
  if (name.empty()) {
    return {IniError::kInvalidName, "空の名前"};
  }
  if (name.find('=') != std::string_view::npos) {
    return {IniError::kInvalidName, "名前が \"=\" を含んでいる"};
  }
  if (name.front() == ';') {
    return {IniError::kInvalidName, "名前の先頭が \";\""};
  }
  // A key line "[a=b]" would come back as a section header.
  if (name.front() == '[') {
    return {IniError::kInvalidName, "名前の先頭が \"[\""};
  }
  // A line break would split the key line in two.
  if (HasLineBreak(name)) {
    return {IniError::kInvalidName, "名前が改行を含む"};
  }
  return {};
}

}  // namespace

std::string_view IniTrim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

struct TNkMemIniFile::Section {
  std::vector<std::string> comments;                // lines before the header
  TNkHashedStringList keys{true};                   // name=value lines
  std::vector<std::vector<std::string>> key_notes;  // comment lines before each key
};

TNkMemIniFile::TNkMemIniFile(std::filesystem::path file_name) : file_name_(std::move(file_name)) {
  section_names_.Add("");
  sections_.push_back(std::make_unique<Section>());
  std::error_code ec;
  if (file_name_.empty() || !std::filesystem::is_regular_file(file_name_, ec)) {
    return;
  }
  const platform::FileBytes read =
      platform::ReadFile(file_name_, kMaxIniBytes, platform::SizeRule::kPrefix);
  if (read.ok()) {
    ParseText(
        std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
  }
}

TNkMemIniFile::~TNkMemIniFile() = default;

TNkMemIniFile::Section* TNkMemIniFile::FindSection(std::string_view trimmed_name) const {
  const int i = section_names_.IndexOf(trimmed_name);
  return i < 0 ? nullptr : sections_[static_cast<std::size_t>(i)].get();
}

TNkMemIniFile::Section& TNkMemIniFile::FindOrAddSection(std::string_view trimmed_name) {
  if (Section* s = FindSection(trimmed_name)) {
    return *s;
  }
  section_names_.Add(std::string(trimmed_name));
  sections_.push_back(std::make_unique<Section>());
  return *sections_.back();
}

bool TNkMemIniFile::SectionExists(std::string_view section) const {
  const std::string_view s = IniTrim(section);
  return !s.empty() && FindSection(s) != nullptr;
}

int TNkMemIniFile::WriteValue(Section& section, std::string_view name, std::string_view value) {
  std::string line = std::string(name) + "=" + QuoteIfNeeded(value);
  const int at = section.keys.IndexOf(name);
  if (at >= 0) {
    section.keys.Put(at, std::move(line));
    return at;
  }
  section.key_notes.emplace_back();
  return section.keys.Add(std::move(line));
}

void TNkMemIniFile::ParseText(std::string_view text) {
  std::vector<std::string> pending;
  Section* current = nullptr;
  for (const std::string_view line : SplitTextLines(text)) {
    const std::string_view t = IniTrim(line);
    if (t.empty()) {
      continue;
    }
    if (t.front() == ';') {
      pending.emplace_back(line);
      continue;
    }
    if (t.size() >= 2 && t.front() == '[' && EndsWithAscii(t, ']')) {
      const std::string_view name = IniTrim(t.substr(1, t.size() - 2));
      if (name.empty()) {
        continue;
      }
      current = &FindOrAddSection(name);
      if (!pending.empty()) {
        current->comments.clear();
        for (const std::string& c : pending) {
          const std::vector<std::string> one = CommentLines(c);
          current->comments.insert(current->comments.end(), one.begin(), one.end());
        }
        pending.clear();
      }
      continue;
    }
    if (current == nullptr) {
      continue;  // keys before the first header belong to no section
    }
    const std::size_t eq = t.find('=');
    const std::string_view name = IniTrim(t.substr(0, eq));
    const std::string value =
        eq == std::string_view::npos ? std::string() : Dequote(IniTrim(t.substr(eq + 1)));
    if (!CheckName(name).ok()) {
      continue;  // a line no write could have made is dropped
    }
    const int at = WriteValue(*current, name, value);
    if (!pending.empty()) {
      current->key_notes[static_cast<std::size_t>(at)] = std::move(pending);
      pending.clear();
    }
  }
  if (!pending.empty()) {
    sections_[0]->comments = std::move(pending);
  }
}

std::string TNkMemIniFile::BuildText() const {
  std::string out;
  const auto put = [&out](std::string_view line) {
    out += line;
    out += "\r\n";
  };
  for (int i = 1; i < section_names_.Count(); ++i) {
    const Section& s = *sections_[static_cast<std::size_t>(i)];
    for (const std::string& c : s.comments) {
      put(c);
    }
    put(SectionHeader(section_names_.Text(i)));
    put("");
    for (int k = 0; k < s.keys.Count(); ++k) {
      for (const std::string& c : s.key_notes[static_cast<std::size_t>(k)]) {
        put(c);
      }
      put(s.keys.Text(k));
    }
    put("");
  }
  for (const std::string& c : sections_[0]->comments) {
    put(c);
  }
  return out;
}

platform::FileResult TNkMemIniFile::UpdateFile() const {
  const std::string text = BuildText();
  std::error_code ec;
  if (file_name_.has_parent_path()) {
    std::filesystem::create_directories(file_name_.parent_path(), ec);
  }
  return platform::WriteFileAtomic(
      file_name_, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                text.size()));
}

std::string TNkMemIniFile::ReadString(std::string_view section, std::string_view name,
                                      std::string_view def) const {
  const std::string_view sn = IniTrim(section);
  const Section* s = sn.empty() ? nullptr : FindSection(sn);
  if (s == nullptr) {
    return std::string(def);
  }
  const int at = s->keys.IndexOf(IniTrim(name));
  if (at < 0) {
    return std::string(def);
  }
  return Dequote(s->keys.Value(at));
}

IniResult TNkMemIniFile::WriteString(std::string_view section, std::string_view name,
                                     std::string_view value) {
  const std::string_view sn = IniTrim(section);
  if (sn.empty()) {
    return {IniError::kInvalidSection, "空のセクション名"};
  }
  if (HasLineBreak(sn)) {
    return {IniError::kInvalidSection, "セクション名が改行を含む"};
  }
  if (value.find('\r') != std::string_view::npos) {
    return {IniError::kInvalidValue, "値が CR を含む"};
  }
  if (value.find('\n') != std::string_view::npos) {
    return {IniError::kInvalidValue, "値が LF を含む"};
  }
  // The section is added before the name is looked at: a refused name still leaves it.
  Section& target = FindOrAddSection(sn);
  const std::string_view n = IniTrim(name);
  IniResult checked = CheckName(n);
  if (checked.ok()) {
    WriteValue(target, n, value);
  }
  return checked;
}

std::int32_t TNkMemIniFile::ReadInteger(std::string_view section, std::string_view name,
                                        std::int32_t def) const {
  const std::string text = ReadString(section, name, "");
  std::string_view t = IniTrim(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) {
    return def;
  }
  std::int64_t v = 0;
  for (const char c : t) {
    int d = -1;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    }
    if (d < 0) {
      return def;
    }
    v = v * base + d;
    if (v > (std::int64_t{1} << 31)) {
      return def;
    }
  }
  if (negative) {
    v = -v;
  }
  if (v > INT32_MAX || v < INT32_MIN) {
    return def;
  }
  return static_cast<std::int32_t>(v);
}

IniResult TNkMemIniFile::WriteInteger(std::string_view section, std::string_view name,
                                      std::int32_t value) {
  return WriteString(section, name, std::to_string(value));
}

void TNkMemIniFile::SetSectionComment(std::string_view section, std::string_view text) {
  const std::string_view sn = IniTrim(section);
  if (sn.empty()) {
    return;
  }
  if (Section* s = FindSection(sn)) {
    s->comments = CommentLines(text);
  }
}

void TNkMemIniFile::SetKeyComment(std::string_view section, std::string_view name,
                                  std::string_view text) {
  const std::string_view sn = IniTrim(section);
  Section* s = sn.empty() ? nullptr : FindSection(sn);
  if (s == nullptr) {
    return;
  }
  const int at = s->keys.IndexOf(IniTrim(name));
  if (at >= 0) {
    s->key_notes[static_cast<std::size_t>(at)] = CommentLines(text);
  }
}

}  // namespace qx
