// The names and fixed texts of the main window: the application name and
// window title by edition and language, and the messages of the start-up and
// the menu commands in Japanese and English (UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// The game's languages, in the order they are offered to the player.
enum class TLang : unsigned char { kJapanese, kEnglish };
// The language of a record's code: kLanguageEnglish English, anything else Japanese.
TLang LangOf(uint32_t language);
// The record's code of a language.
uint32_t LanguageCode(TLang lang);

// "qxz2.5" before a configuration is known; then by edition and language.
std::string GetAppName(bool config_known, TLang lang);
// The main window's caption when no message is shown.
std::string GetWindowTitle(bool config_known, TLang lang);

// The program's name on the command line and as the single-instance socket.
inline constexpr char kProgramName[] = "qxz2.5";

// Messages; both languages where the player has not chosen yet.
std::string CfgMissingText(TLang lang);
std::string CfgMissingBothLanguages();
std::string FormCreateErrorText(TLang lang, std::string_view trace);
std::string InitErrorText(TLang lang, std::string_view utf8_detail);
std::string NotFoundText(TLang lang, std::string_view path);
std::string NewerVersionText(TLang lang, int version);
std::string LanguageQuestionText();
// No data pack beside the program (folder: the program's folder), and how to make it.
std::string DataPackMissingText(TLang lang, std::string_view folder);
std::string DataPackMissingBothLanguages(std::string_view folder);
// The data folder refuses writes: nothing the player changes is kept.
std::string NotWritableText(TLang lang, std::string_view data_folder);

}  // namespace qx
