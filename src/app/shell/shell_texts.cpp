/*
 * Supplies the shell's player-facing strings in Japanese or English. The configuration's language
 * code maps to a TLang and back. Application names and window titles come from one of two edition
 * rows, or from a fixed fallback when no configuration is known. Message builders splice paths,
 * folders or version numbers into fixed texts. The both-language variants join the Japanese and
 * English forms with a newline, for moments when the player's language is not yet known.
 */
#include "app/shell/shell_texts.h"

#include "data/cfg_rec.h"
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

// RegionalEdition 1 selects the regional row; any other value falls back to the full edition.
const TNames& EditionNames() {
  return RegionalEdition == 1 ? kRegionalEdition : kFullEdition;
}

// A version number as the player reads it: 20600 -> "2.6".
std::string VersionText(int version) {
  // The major number is version/10000, the minor is the next two digits, and a patch part is added
  // only when non-zero: 20503 gives 2, 205%100=5 and 3, so "2.5.3".
  return std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) +
         (version % 100 != 0 ? "." + std::to_string(version % 100) : "");
}

}  // namespace

TLang LangOf(uint32_t language) {
  // Only the English code maps to English; every other code reads as Japanese.
  return language == kLanguageEnglish ? TLang::kEnglish : TLang::kJapanese;
}

uint32_t LanguageCode(TLang lang) {
  return lang == TLang::kEnglish ? kLanguageEnglish : kLanguageJapanese;
}

std::string GetAppName(bool config_known, TLang lang) {
  // Without a configuration the plain program name is used, whatever the language.
  if (!config_known) {
    return kProgramName;
  }
  return lang == TLang::kEnglish ? EditionNames().AppEnglish : EditionNames().AppJapanese;
}

std::string GetWindowTitle(bool config_known, TLang lang) {
  // Without a configuration the title falls back to a fixed one, regardless of edition.
  if (!config_known) {
    return kTitleNoConfig;
  }
  return lang == TLang::kEnglish ? EditionNames().TitleEnglish : EditionNames().TitleJapanese;
}

std::string CfgMissingText(TLang lang) {
  return lang == TLang::kEnglish ? "At first start \"qxztcfg.exe\", and set it."
                                 : "「qxztcfg.exe」を起動して、設定をおこなってください";
}

std::string CfgMissingBothLanguages() {
  return CfgMissingText(TLang::kJapanese) + "\n" + CfgMissingText(TLang::kEnglish);
}

std::string FormCreateErrorText(TLang lang, std::string_view trace) {
  return (lang == TLang::kEnglish ? "Error FormCreate:" : "エラーですな FormCreate:") +
         std::string(trace);
}

std::string InitErrorText(TLang lang, std::string_view utf8_detail) {
  return (lang == TLang::kEnglish ? "Error DDDD1Init:" : "エラーですな DDDD1Init:") +
         std::string(utf8_detail);
}

std::string NotFoundText(TLang lang, std::string_view path) {
  // The path comes first in both languages, so the missing file's name leads the message.
  return std::string(path) + (lang == TLang::kEnglish ? " not found" : " が見つかりません。");
}

std::string NewerVersionText(TLang lang, int version) {
  return lang == TLang::kEnglish ? "The latest version was found: Ver." + VersionText(version) +
                                       "\nGet it from the game's release page."
                                 : "最新バージョンが見つかりました。Ver." + VersionText(version) +
                                       "\nゲームの配布ページから入手してください。";
}

std::string DataPackMissingText(TLang lang, std::string_view folder) {
  // The folder appears twice: as the location ending in /data and as the argument of the build
  // command.
  const std::string at(folder);
  return lang == TLang::kEnglish
             ? "The game's data pack is missing from " + at +
                   "/data.\nMake it with \"qxdata build " + at +
                   "\" (scripts/play makes it and starts the game), then start the game again."
             : "ゲームのデータパックがありません（" + at + "/data）。\n「qxdata build " + at +
                   "」で作ってから（scripts/play "
                   "なら作って起動します）、もう一度起動してください。";
}

std::string DataPackMissingBothLanguages(std::string_view folder) {
  return DataPackMissingText(TLang::kJapanese, folder) + "\n" +
         DataPackMissingText(TLang::kEnglish, folder);
}

std::string NotWritableText(TLang lang, std::string_view data_folder) {
  const std::string at(data_folder);
  return lang == TLang::kEnglish
             ? "The data folder " + at +
                   " is not writable: settings, options and records are not saved"
             : "データフォルダ " + at + " に書き込めません。設定・オプション・記録は保存されません";
}

// Asked before any language is chosen, so one line carries both languages.
std::string LanguageQuestionText() {
  return "言語を選んでください / Choose your language";
}

}  // namespace qx
