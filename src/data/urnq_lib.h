// Small routines shared across the game: stepping a value toward a target,
// clamps and percentages, number texts, the loading dots, the 8-byte kana name
// codes, a file read beside the executable and window-edge snapping.
// All arithmetic is on signed 32-bit values and never overflows: sums are taken
// in 64 bits and clamped back into range.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qx {

// Moves v toward 0 by |step| without crossing it; true when v is then 0.
bool StepTowardZero(int32_t& v, int32_t step);

// Steps v by +step toward a target above it (step >= 1), or by a negative step
// toward a target below it, stopping on the target: true once v equals target.
// When the target lies the other way (or step is 0) v is left as it is: false.
bool IncToward(int32_t& v, int32_t target, int32_t step);

// As IncToward with v - step: a positive step counts down, a negative one up.
bool DecToward(int32_t& v, int32_t target, int32_t step);

// v clamped into the range between a and b, in whichever order they come.
int32_t ClampInt(int32_t v, int32_t a, int32_t b);

// percent > Random(100): draws from the shared match generator, so only match
// code that runs identically on every peer may call it.
bool RandomChance(int32_t percent);

// v * percent / 100, division toward zero; the product wraps to 32 bits the
// same way on every build. percent 100 gives v unchanged.
int32_t ApplyPercent(int32_t v, int32_t percent);

// 10^(n-1) for n >= 2, else 1; saturates at INT32_MAX.
int32_t DigitWeight(int32_t n);

// The last `digits` decimal digits of v with leading zeros ("007"); 11 digits
// or more give the plain decimal text. A negative v counts as 0, negative digits as 0.
std::string ZeroPadStr(int32_t v, int32_t digits);

// "( s.m秒 )" in Shift-JIS: whole seconds and then milliseconds, the
// milliseconds not padded (1.005 s gives "( 1.5秒 )").
std::string MicrosecText(uint32_t micros);

// Ten characters: "!" for positions 1..count, "." after; count clamped to 0..10.
std::string ProgressDots(int32_t count);

// Reads buffer.size() bytes from the start of `name` in the executable's folder.
// A missing file logs name + "が見つかりません" to the display log. A shorter
// file fills what it has, zeroes the rest and gives false.
bool ReadFileBesideExe(std::string_view name, std::span<uint8_t> buffer);

// The program's file version text ("2.5.0.0" form).
std::string GetExeFileVersion();

// The 256 characters of the 8-byte name codes, each one Shift-JIS double-byte
// character: 0 full-width space, 1-81 hiragana, 82-163 katakana, 164-215
// full-width letters, 216-225 digits, 226 "ー", 227 "－", 228-255 "★".
const std::array<std::string, 256>& KanaNameTable();

// Up to 8 double-byte characters of text -> their table indexes (0 for a
// character not in the table, 0 for the unused tail).
std::array<uint8_t, 8> KanaNameToCode(std::string_view text);

// Table characters of code[0..last]; last is clamped to 0..7.
std::string KanaCodeToName(std::span<const uint8_t, 8> code, int32_t last);

// KanaCodeToName of `first` when its byte 0 is not 0, else of `second`.
std::string KanaCodePairToName(std::span<const uint8_t, 8> first,
                               std::span<const uint8_t, 8> second, int32_t last);

// A window rectangle in screen pixels (right and bottom exclusive, as the desktop gives them).
struct TRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// Edges of r within 6 pixels of an edge of t jump onto it (left to left, else
// to right; right to right, else to left; the same vertically), each axis only
// when the rectangles overlap within 6 pixels on the other axis.
void SnapEdges(const TRect& t, TRect& r);

// Shifts r horizontally so that one of its edges meets an edge of t within 6
// pixels (left-left, right-right, left-right, right-left); true when shifted.
bool SnapMoveX(const TRect& t, TRect& r);

// The same vertically (top-top, bottom-bottom, top-bottom, bottom-top).
bool SnapMoveY(const TRect& t, TRect& r);

// While a window is being resized: snaps a copy of rect to the work area, then
// to every other visible window, and takes over only the dragged edges
// (edge 1-8 as the desktop numbers them: left 1,4,7; right 2,5,8; top 3,4,5; bottom 6,7,8).
void SnapSizingRect(const TRect& work_area, std::span<const TRect> other_windows, TRect& rect,
                    int32_t edge);

// While a window is being moved: horizontally onto the work area, else onto the
// first other window that snaps; vertically the same, separately.
void SnapMovingRect(const TRect& work_area, std::span<const TRect> other_windows, TRect& rect);

}  // namespace qx
