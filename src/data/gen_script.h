// The message-script stepper: turns a line of full-width Shift-JIS text with
// inline two-byte commands (waits, line breaks, end of message, sound and
// voice numbers, flags) into glyph numbers of the bitmap font, one character
// every few frames so that the text comes up as if typed.
//
// Script lines come from a text file anyone can edit, so the stepper never
// walks past the line: a NUL, the end of the line buffer, or an element cut
// off by either, ends the message as "\e" would.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The glyph of one full-width character, or Number -1 for none. Voiced: a
// digit, letter or kana (these mark GlyphAdded while a voice is set).
struct TScriptGlyph {
  std::int16_t Number;
  bool Voiced;
};
TScriptGlyph ScriptGlyph(std::uint8_t lead, std::uint8_t trail);

class TGenScript {
 public:
  static constexpr int kLineBytes = 512;  // 511 bytes of text and the NUL
  static constexpr int kGlyphCells = 256;

  // Steps lines of `source` (not owned; may be null: a caption has no lines).
  explicit TGenScript(const std::vector<std::string>* source);
  // Owns its lines; Reset then loads line 0.
  explicit TGenScript(std::vector<std::string> owned_source);
  virtual ~TGenScript() = default;
  TGenScript(const TGenScript&) = delete;
  TGenScript& operator=(const TGenScript&) = delete;

  // Registers, line buffer, glyph cells and flags cleared; an owned source
  // loads its line 0.
  virtual void Reset();
  // One frame of typing.
  virtual void Step();

  // Copies text into the line buffer, cut at 511 bytes.
  void SetLine(std::string_view text);
  // The current line as held (up to its NUL).
  std::string_view Line() const;

  std::int32_t LineIndex = 0;                       // current line of the source
  std::int32_t Pos = 0;                             // byte position in the line
  std::int32_t GlyphCount = 0;                      // next glyph cell
  std::int32_t Wait = 0;                            // frames left to wait
  std::int32_t Style = 0;                           // "#L": L - 'A'
  std::uint8_t Switch = 0;                          // "as" 1, "ae" 0
  std::int32_t Voice = -1;                          // "vNNN" 0..999, -1 none
  std::uint8_t GlyphAdded = 0;                      // a voiced glyph was placed this step
  std::uint8_t LineTimed = 0;                       // "lt" seen
  std::uint8_t Finished = 0;                        // "\e" reached
  std::int32_t Sound = -1;                          // "sNNN" during the step that read it, else -1
  std::array<std::uint8_t, 10> Flags{};             // "!d"
  std::array<std::uint16_t, kGlyphCells> Glyphs{};  // glyph numbers by cell; 0 blank

 protected:
  bool OwnsSource() const { return owned_ != nullptr; }

 private:
  // Acts on the element at Pos; true when it ends the step.
  bool StepElement();
  std::uint8_t ByteAt(std::int32_t offset) const;
  void End();
  void LoadNextLine();
  void PlaceEmptyCell();

  std::unique_ptr<std::vector<std::string>> owned_;
  const std::vector<std::string>* source_;
  std::array<char, kLineBytes> line_{};
};

}  // namespace qx
