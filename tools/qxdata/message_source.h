// The battle-message script "qxmsg.txt" (UTF-8 in the sources, Shift-JIS in
// the data folder), kept line for line.
#pragma once

#include <string>
#include <string_view>

namespace qxdata {

// The Shift-JIS file. Refuses, with the line, a character that has no
// Shift-JIS form and a line longer than the script's 511-byte line buffer.
std::string BuildMessageFile(std::string_view file, std::string_view utf8);

}  // namespace qxdata
