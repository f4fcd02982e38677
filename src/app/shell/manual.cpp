/*
 * Maps the language to the manual's path under the data folder; every language other than English
 * gets the Japanese file.
 */
#include "app/shell/manual.h"

#include "platform/paths.h"

namespace qx {

namespace {

constexpr char kManualEnglish[] = "manual\\manual_ENG.txt";
constexpr char kManualJapanese[] = "manual\\manual_JPN.txt";

}  // namespace

std::filesystem::path ManualPath(TLang lang) {
  return platform::DataPath(lang == TLang::kEnglish ? kManualEnglish : kManualJapanese);
}

}  // namespace qx
