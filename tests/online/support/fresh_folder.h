// A folder of its own for one peer of a test: the peer's data, logs and frame log go there.
#pragma once

#include <filesystem>
#include <string>

namespace qx::test {

// A new, empty folder in the system's temporary folder, named `kind`_`name`_ and a random number.
std::filesystem::path FreshFolder(const std::string& kind, const std::string& name);

}  // namespace qx::test
