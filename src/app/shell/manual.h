// The manual the Manual menu item opens: a text file in the player's language
// in the "manual" folder beside the program, shipped with the data pack.
#pragma once

#include <filesystem>

#include "app/shell/shell_texts.h"

namespace qx {

// "manual\manual_ENG.txt" or "manual\manual_JPN.txt" beside the program.
std::filesystem::path ManualPath(TLang lang);

}  // namespace qx
