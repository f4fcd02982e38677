/*
 * Small helpers shared across the program. They step an integer toward a target without
 * overshooting, clamp, draw percent chances from the shared generator and format fixed-width
 * number text. Others read a data file into a zero-filled buffer and convert names between
 * two-byte Shift-JIS characters and one-byte codes. The rest snap window rectangles to a work area
 * and other windows. The name codes index KanaNameTable, which is built once. Resizing builds on
 * SnapEdges and moving on SnapMoveX and SnapMoveY, all within kSnapDistance.
 */
#include "data/urnq_lib.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "data/display_log.h"
#include "data/random.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {
namespace {

// Pixels within which an edge snaps, and also the gap still counted as overlap.
constexpr int64_t kSnapDistance = 6;

// Keeps shifted edges inside the int32 range.
int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool Near(int32_t a, int32_t b) {
  return std::llabs(static_cast<int64_t>(a) - static_cast<int64_t>(b)) <= kSnapDistance;
}

// R overlaps T vertically, allowing 6 pixels of gap.
bool OverlapsVertically(const TRect& t, const TRect& r) {
  return static_cast<int64_t>(r.bottom) + kSnapDistance >= t.top &&
         static_cast<int64_t>(r.top) - kSnapDistance <= t.bottom;
}

bool OverlapsHorizontally(const TRect& t, const TRect& r) {
  return static_cast<int64_t>(r.right) + kSnapDistance >= t.left &&
         static_cast<int64_t>(r.left) - kSnapDistance <= t.right;
}

// High byte first, the order a two-byte Shift-JIS character is stored in.
std::string DoubleByte(uint16_t code) {
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// Fills 228 entries in order: space, 81 hiragana, 82 katakana, 26 upper and 26 lower letters, 10
// digits, long vowel mark and minus; the remaining 28 codes all get the star. Index 0 is the
// space, so code 0 reads as a space.
std::array<std::string, 256> BuildKanaTable() {
  std::array<std::string, 256> table;
  int i = 0;
  table[i++] = DoubleByte(0x8140);               // full-width space
  for (uint16_t c = 0x829F; c <= 0x82F1; ++c) {  // hiragana, without wi and we
    if (c != 0x82EE && c != 0x82EF) {
      table[i++] = DoubleByte(c);
    }
  }
  for (uint16_t c = 0x8340; c <= 0x8394; ++c) {  // katakana, without WI and WE
    if (c != 0x837F && c != 0x8390 && c != 0x8391) {
      table[i++] = DoubleByte(c);
    }
  }
  for (uint16_t c = 0x8260; c <= 0x8279; ++c) {  // A..Z
    table[i++] = DoubleByte(c);
  }
  for (uint16_t c = 0x8281; c <= 0x829A; ++c) {  // a..z
    table[i++] = DoubleByte(c);
  }
  for (uint16_t c = 0x824F; c <= 0x8258; ++c) {  // 0..9
    table[i++] = DoubleByte(c);
  }
  table[i++] = DoubleByte(0x815B);  // long vowel mark
  table[i++] = DoubleByte(0x817C);  // full-width minus
  while (i < 256) {
    table[i++] = DoubleByte(0x819A);  // black star
  }
  return table;
}

std::string CodeToName(std::span<const uint8_t, 8> code, int32_t last) {
  const auto& table = KanaNameTable();
  // last is the index of the final character, clamped to 0..7, so one to eight characters come
  // out: last 3 gives four.
  const int32_t end = std::clamp(last, 0, 7);
  std::string name;
  for (int32_t i = 0; i <= end; ++i) {
    name += table[code[static_cast<size_t>(i)]];
  }
  return name;
}

}  // namespace

// The sign of step is ignored and v never crosses zero: v 5, step 3 gives 2 (false), then 0
// (true); v -5, step -3 gives -2.
bool StepTowardZero(int32_t& v, int32_t step) {
  if (v == 0) {
    return true;
  }
  const int64_t size = std::llabs(static_cast<int64_t>(step));
  if (v > 0) {
    const int64_t next = static_cast<int64_t>(v) - size;
    v = next <= 0 ? 0 : static_cast<int32_t>(next);
  } else {
    const int64_t next = static_cast<int64_t>(v) + size;
    v = next >= 0 ? 0 : static_cast<int32_t>(next);
  }
  return v == 0;
}

// Moves only when step's sign points at target, so a step of 0 never moves; otherwise v is left as
// it is and false returned. v 8, target 10, step 3 lands on 10 and returns true.
bool IncToward(int32_t& v, int32_t target, int32_t step) {
  if (v == target) {
    return true;
  }
  const int64_t next = static_cast<int64_t>(v) + step;
  if (step >= 1 && target > v) {
    if (next >= target) {
      v = target;
      return true;
    }
    v = static_cast<int32_t>(next);
    return false;
  }
  if (step < 0 && target < v) {
    if (next <= target) {
      v = target;
      return true;
    }
    v = static_cast<int32_t>(next);
    return false;
  }
  return false;
}

// Mirror of IncToward that subtracts step: a positive step moves down toward a lower target, a
// negative one up toward a higher one; v 10, target 8, step 3 stops at 8.
bool DecToward(int32_t& v, int32_t target, int32_t step) {
  if (v == target) {
    return true;
  }
  const int64_t next = static_cast<int64_t>(v) - step;
  if (step >= 1 && target < v) {
    if (next <= target) {
      v = target;
      return true;
    }
    v = static_cast<int32_t>(next);
    return false;
  }
  if (step < 0 && target > v) {
    if (next >= target) {
      v = target;
      return true;
    }
    v = static_cast<int32_t>(next);
    return false;
  }
  return false;
}

// The bounds may come in either order: ClampInt(15, 10, 0) is 10.
int32_t ClampInt(int32_t v, int32_t a, int32_t b) {
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

// Random(100) is 0..99, so percent 0 never succeeds and 100 or more always does. Each call
// advances the shared seed, so calls must come in the same order on every peer.
bool RandomChance(int32_t percent) {
  return percent > Random(100);
}

// Division truncates toward zero: ApplyPercent(-7, 50) is -350 / 100 = -3. Percent 100 returns v
// before any multiply.
int32_t ApplyPercent(int32_t v, int32_t percent) {
  if (percent == 100) {
    return v;
  }
  // The 32-bit product wraps exactly as a 32-bit multiply would, but without
  // the undefined signed overflow.
  const int64_t product = static_cast<int64_t>(v) * static_cast<int64_t>(percent);
  const auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(product)));
  return wrapped / 100;
}

// The place value of the n-th digit: n of 1 or less gives 1, n 3 gives 100, n 10 gives
// 1,000,000,000, and from n 11 on it is capped at the int32 maximum.
int32_t DigitWeight(int32_t n) {
  int64_t weight = 1;
  for (int32_t i = 1; i < n; ++i) {
    weight *= 10;
    if (weight > std::numeric_limits<int32_t>::max()) {
      return std::numeric_limits<int32_t>::max();
    }
  }
  return static_cast<int32_t>(weight);
}

// Negative values print as 0. A longer number keeps its last digits (12345 with 3 gives "345") and
// a shorter one is left-padded (7 with 3 gives "007"). Digits 0 or less gives "", and 11 or more
// returns the number unpadded.
std::string ZeroPadStr(int32_t v, int32_t digits) {
  const std::string plain = std::to_string(std::max(v, 0));
  if (digits >= 11) {
    return plain;
  }
  const auto wanted = static_cast<size_t>(std::max(digits, 0));
  if (plain.size() >= wanted) {
    return plain.substr(plain.size() - wanted);
  }
  return std::string(wanted - plain.size(), '0') + plain;
}

// Whole seconds, a dot and the milliseconds below them: 1,234,567 gives "( 1.234" followed by the
// seconds sign and " )".
std::string MicrosecText(uint32_t micros) {
  // "秒" (seconds) in Shift-JIS.
  return "( " + std::to_string(micros / 1000000u) + "." + std::to_string(micros / 1000u % 1000u) +
         "\x95\x62 )";
}

// count is clamped to 0..10: 3 gives "!!!" followed by seven dots.
std::string ProgressDots(int32_t count) {
  const int32_t filled = std::clamp(count, 0, 10);
  return std::string(static_cast<size_t>(filled), '!') + std::string(10 - filled, '.');
}

// The buffer is always zero-filled past whatever was read. With no data path or a negative read
// result, a line is logged and false returned. Otherwise the result is true only when the file
// filled the whole buffer, so a short file gives false without a log line.
bool ReadFileBesideExe(std::string_view name, std::span<uint8_t> buffer) {
  const std::filesystem::path file = platform::DataPath(name);
  const int64_t got = file.empty() ? -1 : platform::ReadFilePrefix(file, buffer);
  const size_t kept = got > 0 ? static_cast<size_t>(got) : 0;
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(kept), buffer.end(), uint8_t{0});
  if (got < 0) {
    // "が見つかりません" (not found) in Shift-JIS.
    DisplayLog().Add(std::string(name) +
                     "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
    return false;
  }
  return kept == buffer.size();
}

std::string GetExeFileVersion() {
  return "2.5.0.0";
}

const std::array<std::string, 256>& KanaNameTable() {
  static const std::array<std::string, 256> table = BuildKanaTable();
  return table;
}

std::array<uint8_t, 8> KanaNameToCode(std::string_view text) {
  // Built once on first use. Codes 228 and up all repeat the star, so the star maps back to 228.
  static const std::unordered_map<std::string, uint8_t> index_of = [] {
    std::unordered_map<std::string, uint8_t> map;
    const auto& table = KanaNameTable();
    for (int i = 0; i < 256; ++i) {
      map.emplace(table[static_cast<size_t>(i)], static_cast<uint8_t>(i));  // first one wins
    }
    return map;
  }();
  std::array<uint8_t, 8> code{};
  // Two bytes per character, at most eight characters. An odd last byte is dropped, an unknown
  // character becomes 0 (the space) and codes past the text stay 0.
  const size_t characters = std::min<size_t>(text.size() / 2, 8);
  for (size_t i = 0; i < characters; ++i) {
    const auto found = index_of.find(std::string(text.substr(2 * i, 2)));
    code[i] = found != index_of.end() ? found->second : 0;
  }
  return code;
}

std::string KanaCodeToName(std::span<const uint8_t, 8> code, int32_t last) {
  return CodeToName(code, last);
}

std::string KanaCodePairToName(std::span<const uint8_t, 8> first,
                               std::span<const uint8_t, 8> second, int32_t last) {
  // The first code is used unless its first byte is 0, in which case the second is used.
  return CodeToName(first[0] != 0 ? first : second, last);
}

// On an axis where r overlaps t along the other axis, each edge of r snaps to the same edge of t
// if within 6 pixels, else to the opposite edge. For example, t.left 100 pulls r.left 104 to 100.
// The size of r may change.
void SnapEdges(const TRect& t, TRect& r) {
  if (OverlapsVertically(t, r)) {
    if (Near(r.left, t.left)) {
      r.left = t.left;
    } else if (Near(r.left, t.right)) {
      r.left = t.right;
    }
    if (Near(r.right, t.right)) {
      r.right = t.right;
    } else if (Near(r.right, t.left)) {
      r.right = t.left;
    }
  }
  if (OverlapsHorizontally(t, r)) {
    if (Near(r.top, t.top)) {
      r.top = t.top;
    } else if (Near(r.top, t.bottom)) {
      r.top = t.bottom;
    }
    if (Near(r.bottom, t.bottom)) {
      r.bottom = t.bottom;
    } else if (Near(r.bottom, t.top)) {
      r.bottom = t.top;
    }
  }
}

namespace {

// Shifts the pair (lo, hi) by the first offset in `offsets` within 6 pixels.
bool ShiftByFirstNear(const std::array<int64_t, 4>& offsets, int32_t& lo, int32_t& hi) {
  // Both ends move by the same d, keeping the size; offsets earlier in the array win.
  for (const int64_t d : offsets) {
    if (std::llabs(d) <= kSnapDistance) {
      lo = ClampToInt32(lo + d);
      hi = ClampToInt32(hi + d);
      return true;
    }
  }
  return false;
}

}  // namespace

bool SnapMoveX(const TRect& t, TRect& r) {
  if (!OverlapsVertically(t, r)) {
    return false;
  }
  // Aligning like edges comes before abutting: r.left to t.left, r.right to t.right, then r.left
  // to t.right and r.right to t.left.
  const std::array<int64_t, 4> offsets = {
      static_cast<int64_t>(t.left) - r.left, static_cast<int64_t>(t.right) - r.right,
      static_cast<int64_t>(t.right) - r.left, static_cast<int64_t>(t.left) - r.right};
  return ShiftByFirstNear(offsets, r.left, r.right);
}

bool SnapMoveY(const TRect& t, TRect& r) {
  if (!OverlapsHorizontally(t, r)) {
    return false;
  }
  const std::array<int64_t, 4> offsets = {
      static_cast<int64_t>(t.top) - r.top, static_cast<int64_t>(t.bottom) - r.bottom,
      static_cast<int64_t>(t.bottom) - r.top, static_cast<int64_t>(t.top) - r.bottom};
  return ShiftByFirstNear(offsets, r.top, r.bottom);
}

void SnapSizingRect(const TRect& work_area, std::span<const TRect> other_windows, TRect& rect,
                    int32_t edge) {
  // Snapping runs on a copy, first against the work area and then against each other window in
  // order, each starting from the previous result; only the edges being dragged take the snapped
  // values.
  TRect snapped = rect;
  SnapEdges(work_area, snapped);
  for (const TRect& other : other_windows) {
    SnapEdges(other, snapped);
  }
  // Edge 1, 4 or 7 drags the left side, 2, 5 or 8 the right, 3, 4 or 5 the top and 6, 7 or 8 the
  // bottom; any other value changes nothing.
  if (edge == 1 || edge == 4 || edge == 7) {
    rect.left = snapped.left;
  }
  if (edge == 2 || edge == 5 || edge == 8) {
    rect.right = snapped.right;
  }
  if (edge == 3 || edge == 4 || edge == 5) {
    rect.top = snapped.top;
  }
  if (edge == 6 || edge == 7 || edge == 8) {
    rect.bottom = snapped.bottom;
  }
}

void SnapMovingRect(const TRect& work_area, std::span<const TRect> other_windows, TRect& rect) {
  // Each axis snaps to the work area first and tries the other windows only if that fails,
  // stopping at the first that snaps. The two axes are independent, so x may snap to one window
  // and y to another.
  if (!SnapMoveX(work_area, rect)) {
    for (const TRect& other : other_windows) {
      if (SnapMoveX(other, rect)) {
        break;
      }
    }
  }
  if (!SnapMoveY(work_area, rect)) {
    for (const TRect& other : other_windows) {
      if (SnapMoveY(other, rect)) {
        break;
      }
    }
  }
}

}  // namespace qx
