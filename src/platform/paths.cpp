/*
 * Finds the program folder, either from the SetProgramFolder override or from the /proc/self/exe
 * link, and maps game-style names below a base folder.
 */
#include "platform/paths.h"

#include <mutex>
#include <string>
#include <system_error>

namespace platform {
namespace {

std::mutex folder_lock;
std::filesystem::path folder_override;

}  // namespace

std::filesystem::path ProgramFolder() {
  {
    const std::lock_guard<std::mutex> guard(folder_lock);
    if (!folder_override.empty()) {
      return folder_override;
    }
  }
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    // If the link cannot be read, the current directory is used; if that fails too, the result is
    // an empty path.
    return std::filesystem::current_path(ec);
  }
  return exe.parent_path();
}

void SetProgramFolder(const std::filesystem::path& folder) {
  const std::lock_guard<std::mutex> guard(folder_lock);
  folder_override = folder;
}

std::filesystem::path MapGamePath(const std::filesystem::path& base, std::string_view game_name) {
  std::string name(game_name);
  for (char& c : name) {
    if (c == '\\') {
      c = '/';
    }
  }
  const std::filesystem::path relative(name);
  if (name.empty() || relative.is_absolute() || relative.has_root_name()) {
    return {};
  }
  for (const auto& part : relative) {
    // Backslashes are already slashes here, so "..\a" is checked as "../a" and refused.
    if (part == "..") {
      return {};
    }
  }
  return base / relative;
}

std::filesystem::path DataPath(std::string_view game_name) {
  return MapGamePath(ProgramFolder(), game_name);
}

}  // namespace platform
