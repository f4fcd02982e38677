// Any bytes as an ini file: what the reader keeps must be written back so that
// the next read finds the same sections, keys and comments, and a value set
// through the writer must read back from the saved file as it was set.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/nk_mem_ini_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qx::TNkMemIniFile first("");
  first.ParseText(bytes);
  const std::string written = first.BuildText();
  qx::TNkMemIniFile again("");
  again.ParseText(written);
  qx::fuzz::Require(again.BuildText() == written, "a written ini file reads back differently");

  // The last three lines of the input name a section, a key and a value to set.
  std::string_view rest = bytes;
  std::string_view parts[3];
  for (int i = 2; i >= 0; --i) {
    const std::size_t nl = rest.rfind('\n');
    parts[i] = nl == std::string_view::npos ? rest : rest.substr(nl + 1);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(0, nl);
  }
  const std::filesystem::path file = qx::fuzz::ScratchFolder() / "fuzz.ini";
  qx::TNkMemIniFile saved(file);
  saved.ParseText(bytes);
  if (const qx::IniResult set = saved.WriteString(parts[0], parts[1], parts[2]); !set.ok()) {
    qx::fuzz::Require(!set.reason.empty(), "a refused write without a reason");
    return 0;  // refused names and values leave the keys as they were
  }
  qx::fuzz::Require(saved.UpdateFile().ok(), "the ini file could not be saved");
  const qx::TNkMemIniFile reread(file);
  qx::fuzz::Require(reread.ReadString(parts[0], parts[1], "\x01-unset") == parts[2],
                    "a value set and saved reads back differently");
  qx::fuzz::Require(reread.BuildText() == saved.BuildText(),
                    "a saved ini file reads back differently");
  return 0;
}
