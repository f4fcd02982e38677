// Where the program's files live. Every file name the game uses is written the
// way its data folder names it ("data\qxcfg.vek"); this one mapping turns it into
// a path below the program's own folder, so no code builds a path by hand.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The folder that holds the running executable.
std::filesystem::path ProgramFolder();

// Points ProgramFolder() elsewhere (tests and tools that play the program's folder).
void SetProgramFolder(const std::filesystem::path& folder);

// "data\x.nk2" -> <program folder>/data/x.nk2. Backslashes become folder
// separators; a name that is absolute or climbs out with ".." is refused and
// gives an empty path.
std::filesystem::path DataPath(std::string_view game_name);

// The same mapping below any base folder.
std::filesystem::path MapGamePath(const std::filesystem::path& base, std::string_view game_name);

}  // namespace platform
