/*
 * Picks the program name, the window caption and the message texts by edition and language.
 * EditionNames chooses one of two name rows by the RegionalEdition setting. Before any
 * configuration is known, the fixed program name and the default caption are used instead. The
 * message functions join a fixed Japanese or English text with the caller's detail, path or
 * version.
 */
#include "app/shell_texts.h"

#include "data/edition.h"

namespace qx {

namespace {

constexpr char kTitleNoConfig[] = "Pellmarrow!! (Ver.2.5)";

// One row per edition: English name, Japanese name, English title, Japanese title.
struct TNames {
  const char* AppEnglish;
  const char* AppJapanese;
  const char* TitleEnglish;
  const char* TitleJapanese;
};
constexpr TNames kFullEdition = {"qxa2.5", "qxz2.5", "Pellmarrow!! (Ver.2.5)",
                                 "Ketterwick!! (Ver.2.5)"};
constexpr TNames kRegionalEdition = {"qxa2.5t", "qxz2.5t", "Corvastel!! (Ver.2.5)",
                                     "Orrinsby!! (Ver.2.5)"};

const TNames& EditionNames() {
  // Only a RegionalEdition equal to 1 selects the regional row; any other value gives the full
  // edition.
  return RegionalEdition == 1 ? kRegionalEdition : kFullEdition;
}

// A version number as the player reads it: 20600 -> "2.6".
std::string VersionText(int Version) {
  // 20600 gives "2.6" and 20501 gives "2.5.1": the last two digits appear only when they are
  // nonzero.
  return std::to_string(Version / 10000) + "." + std::to_string(Version / 100 % 100) +
         (Version % 100 != 0 ? "." + std::to_string(Version % 100) : "");
}

}  // namespace

TLang LangOf(unsigned Language) {
  // Only the code 2 means English; every other code, 0 included, gives Japanese.
  return Language == 2 ? TLang::English : TLang::Japanese;
}

std::string GetAppName(bool ConfigKnown, TLang Lang) {
  if (!ConfigKnown) {
    return kProgramName;
  }
  return Lang == TLang::English ? EditionNames().AppEnglish : EditionNames().AppJapanese;
}

std::string GetWindowTitle(bool ConfigKnown, TLang Lang) {
  if (!ConfigKnown) {
    return kTitleNoConfig;
  }
  return Lang == TLang::English ? EditionNames().TitleEnglish : EditionNames().TitleJapanese;
}

std::string CfgMissingText(TLang Lang) {
  return Lang == TLang::English ? "At first start \"qxztcfg.exe\", and set it."
                                : "「qxztcfg.exe」を起動して、設定をおこなってください";
}

std::string CfgMissingBothLanguages() {
  // Used before the player has chosen a language, so both lines are shown, Japanese first.
  return CfgMissingText(TLang::Japanese) + "\n" + CfgMissingText(TLang::English);
}

std::string FormCreateErrorText(TLang Lang, std::string_view Trace) {
  return (Lang == TLang::English ? "Error FormCreate:" : "エラーですな FormCreate:") +
         std::string(Trace);
}

std::string InitErrorText(TLang Lang, std::string_view Utf8Detail) {
  return (Lang == TLang::English ? "Error DDDD1Init:" : "エラーですな DDDD1Init:") +
         std::string(Utf8Detail);
}

std::string NotFoundText(TLang Lang, std::string_view Path) {
  // The path comes first in both languages.
  return std::string(Path) + (Lang == TLang::English ? " not found" : " が見つかりません。");
}

std::string NewerVersionText(TLang Lang, int Version) {
  // The version is shown through VersionText, so 20600 reads Ver.2.6.
  return Lang == TLang::English ? "The latest version was found: Ver." + VersionText(Version) +
                                      "\nGet it from the game's release page."
                                : "最新バージョンが見つかりました。Ver." + VersionText(Version) +
                                      "\nゲームの配布ページから入手してください。";
}

std::string LanguageQuestionText() {
  return "言語を選んでください / Choose your language";
}

}  // namespace qx
