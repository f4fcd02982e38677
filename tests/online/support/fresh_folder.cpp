/*
 * Makes a new folder for one peer under the system temporary folder.
 */
#include "fresh_folder.h"

#include <random>

namespace qx::test {

std::filesystem::path FreshFolder(const std::string& kind, const std::string& name) {
  std::random_device rd;
  // The random number in the name makes a clash between runs of the same kind and name unlikely.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (kind + "_" + name + "_" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace qx::test
