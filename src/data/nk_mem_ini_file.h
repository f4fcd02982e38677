// A whole ini file held in memory that keeps its comment lines: the comments
// before a section header stay with the section, those before a key with the
// key, and those after the last key at the end of the file. The developer
// edition reads and writes the tuning constants through it, with a description
// comment on every section and key. Texts are Shift-JIS bytes, unconverted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/nk_hashed_string_list.h"
#include "platform/file_io.h"
#include "platform/outcome.h"

namespace qx {

// Why a write was refused; the reason is the ini file's own text.
enum class IniError : std::uint8_t {
  kNone = 0,
  kInvalidSection,  // an empty section name, or one holding a line break
  kInvalidValue,    // a value holding a CR or an LF
  kInvalidName,     // an empty name, "=" or a line break in it, or ";" or "[" at its start
};
using IniResult = platform::Outcome<IniError>;

class TNkMemIniFile {
 public:
  // Holds the unnamed section; loads the file when the name is not empty and
  // the file exists (a missing file gives an empty ini, no error).
  explicit TNkMemIniFile(std::filesystem::path file_name);
  ~TNkMemIniFile();
  TNkMemIniFile(const TNkMemIniFile&) = delete;
  TNkMemIniFile& operator=(const TNkMemIniFile&) = delete;

  // Parses ini text into the sections (used by the constructor; CR, LF or CR LF line ends).
  void ParseText(std::string_view text);
  // The file's text: sections with comments, headers, one blank line after
  // each header and each section, CR LF line ends; the unnamed section's
  // comments last.
  std::string BuildText() const;
  // Writes BuildText() over the file (via a temporary file).
  platform::FileResult UpdateFile() const;

  // The value of the key, one level of double quotes removed, or def.
  std::string ReadString(std::string_view section, std::string_view name,
                         std::string_view def) const;
  // Sets the key, adding the section and key at the end when new; an existing
  // key keeps its place and comment. A refused value or section changes
  // nothing; a refused name still adds a new section.
  IniResult WriteString(std::string_view section, std::string_view name, std::string_view value);
  // Optional sign, then decimal or "0x" hexadecimal, the whole text, within
  // 32 bits; anything else gives def.
  std::int32_t ReadInteger(std::string_view section, std::string_view name, std::int32_t def) const;
  IniResult WriteInteger(std::string_view section, std::string_view name, std::int32_t value);

  // Replace the comment lines of an existing section or key (nothing happens
  // when it does not exist). The text is split at CR, LF or CR LF; a line whose
  // trimmed text does not begin with ";" gets one in front.
  void SetSectionComment(std::string_view section, std::string_view text);
  void SetKeyComment(std::string_view section, std::string_view name, std::string_view text);

  bool SectionExists(std::string_view section) const;
  const std::filesystem::path& FileName() const { return file_name_; }

 private:
  struct Section;

  Section* FindSection(std::string_view trimmed_name) const;
  Section& FindOrAddSection(std::string_view trimmed_name);
  // Writes name=value into the section (the name trimmed and checked by the
  // caller). Returns the key's position.
  static int WriteValue(Section& section, std::string_view name, std::string_view value);

  std::filesystem::path file_name_;
  TNkHashedStringList section_names_{false};
  std::vector<std::unique_ptr<Section>> sections_;  // parallel to section_names_; 0 is unnamed
};

// Blanks are the bytes up to the space (tabs, control codes).
std::string_view IniTrim(std::string_view text);

}  // namespace qx
