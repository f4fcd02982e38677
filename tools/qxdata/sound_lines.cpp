/*
 * Splits sound source text into numbered lines of words and reads the parts every definition
 * header shares: the bank, a range-checked whole number and a name.
 */
#include "sound_lines.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "data_error.h"

namespace qxdata {

namespace {

// Numbers in the se bank run 0..127; SoundBankLast gives every other bank name 0..63.
constexpr int kEffectLast = 127;
constexpr int kShortLast = 63;

}  // namespace

std::vector<SoundLine> SplitSoundLines(std::string_view text) {
  std::vector<SoundLine> lines;
  int number = 0;
  size_t pos = 0;
  // If the text ends in a newline, a last empty line is still counted and then dropped because it
  // has no words; empty text yields no lines.
  while (pos <= text.size()) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view row = text.substr(pos, end - pos);
    ++number;
    pos = end + 1;
    // The text is cut at the first '#' before it is split, so a '#' inside a word also starts a
    // comment.
    row = row.substr(0, std::min(row.find('#'), row.size()));
    std::istringstream words{std::string(row)};
    SoundLine line{number, {}};
    for (std::string w; words >> w;) {
      line.words.push_back(w);
    }
    if (!line.words.empty()) {
      lines.push_back(std::move(line));
    }
    if (end == text.size()) {
      break;
    }
  }
  return lines;
}

int SoundBankLast(std::string_view bank) {
  return bank == "se" ? kEffectLast : kShortLast;
}

double ParseSoundNumber(const std::string& file, int line, const std::string& what,
                        const std::string& text, double lo, double hi) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole word must be consumed, so "12x" fails; "inf" parses but isfinite rejects it.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
    throw DataError(file, line, what + " \"" + text + "\" is not a number");
  }
  if (v < lo || v > hi) {
    std::ostringstream range;
    range << what << " " << text << " is outside " << lo << ".." << hi;
    throw DataError(file, line, range.str());
  }
  return v;
}

SoundSlot ParseSoundSlot(const std::string& file, const SoundLine& header,
                         const std::vector<std::string_view>& banks) {
  const auto& w = header.words;
  // words[0] always exists, because SplitSoundLines keeps only lines that have words.
  if (w.size() != 4) {
    throw DataError(file, header.line, w[0] + " takes a bank, a number and a name");
  }
  bool known = false;
  for (const std::string_view b : banks) {
    known = known || w[1] == b;
  }
  if (!known) {
    throw DataError(file, header.line, "no " + w[0] + " goes into bank \"" + w[1] + "\"");
  }
  const int last = SoundBankLast(w[1]);
  const double n = ParseSoundNumber(file, header.line, "sound number", w[2], 0, last);
  // A value such as "3.5" passes the range check above but fails here.
  if (n != std::floor(n)) {
    throw DataError(file, header.line, "sound number " + w[2] + " is not whole");
  }
  return SoundSlot{w[1], static_cast<int>(n), w[3], header.line};
}

}  // namespace qxdata
