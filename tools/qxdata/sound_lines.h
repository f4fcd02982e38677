// The lines of a sound source (effects or music): "#" starts a comment,
// blanks separate words. A definition starts with a header line
// ("effect se 6 hit", "track bgm 0 title") and runs to the next header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qxdata {

struct SoundLine {
  int line = 0;  // from 1
  std::vector<std::string> words;
};

// The lines that hold words, comments removed.
std::vector<SoundLine> SplitSoundLines(std::string_view text);

// Where a definition's sound goes: a bank ("se", "sse" or "bgm") and a number in it.
struct SoundSlot {
  std::string bank;
  int number = 0;
  std::string name;
  int line = 0;
};

// Reads "KIND BANK NUMBER NAME" (words[0] is the kind); `banks` lists the banks the kind may
// name. Throws DataError.
SoundSlot ParseSoundSlot(const std::string& file, const SoundLine& header,
                         const std::vector<std::string_view>& banks);

// The highest number a bank holds (127 for the effect layers, 63 for sse and bgm).
int SoundBankLast(std::string_view bank);

// A decimal number in [lo, hi]; throws DataError naming the file, line and what it is.
double ParseSoundNumber(const std::string& file, int line, const std::string& what,
                        const std::string& text, double lo, double hi);

}  // namespace qxdata
