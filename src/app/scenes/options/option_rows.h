// The rows of the options screen: for each page which value each row edits, its range
// and step, its labels, help line and value words; and the option record's fields by offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qx {

struct TQXOptionRec;

// One editable row: where its value lives, its range and step, and its texts.
struct TOptionRow {
  enum class TKind : uint8_t { kOption, kBgmVolume, kSeVolume, kSePanWidth };
  TKind Kind;
  size_t Offset;  // byte offset in TQXOptionRec (Kind Option)
  int32_t Min;
  int32_t Max;
  int32_t Step;
  const char* LabelEnglish;
  const char* LabelJapanese;
  const char* Help;          // null: the row keeps the line's text
  const char* const* Words;  // five value words (English, Japanese follow), or null
  bool Time;                 // the value is drawn as a time (match time, attack time)
};

inline constexpr const char* kHelpEnter = "せっていを＿しゅうりょうします";
inline constexpr const char* kHelpSoundDefault = "おんきょうせってい＿を＿でふぉるとに＿もどします";

// The item rows of the game page (its rows depend on the edition) or of the network page.
std::span<const TOptionRow> OptionPageRows(bool net_page);

// A 32-bit field of the option record at a byte offset.
int32_t ReadOptionField(const TQXOptionRec& rec, size_t offset);
void WriteOptionField(TQXOptionRec& rec, size_t offset, int32_t v);

}  // namespace qx
