// The kinds of the game's error text; each gives the text its prefix.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace qx {

enum class TErrorKind : int32_t {
  kFileNotFound = 0,  // "File Not Found : "
  kInitFailed = 1,    // "Init Failed : "
  kFileVerErr = 2,    // "File Ver Err : "
  kALibErr = 3,       // "ALib Err : "
  kOther = 4,         // "Err : "
};

// The kind's prefix followed by name ("File Not Found : QXData.nk2").
std::string ErrorText(TErrorKind kind, std::string_view name);

// Why a game-data table (constants, cells, motions) was not loaded or saved;
// the reason is the game's error text ("File Not Found : data\\QXData.nk2").
enum class GameDataError : std::uint8_t {
  kNone = 0,
  kFileNotFound,  // the archive, its member or the file is missing
  kFileVerErr,    // unreadable, damaged, or a table the match could not use
  kWriteFailed,   // a save could not write its file
};
using GameDataResult = platform::Outcome<GameDataError>;

// Why loaded numbers cannot be used: a table, block or record whose values or size break the
// ranges the game keeps; the reason names the first one.
enum class TRangeError : std::uint8_t {
  kNone = 0,
  kOutOfRange,  // a value outside its range
  kWrongCount,  // not the number of records the table holds
};
using TRangeCheck = platform::Outcome<TRangeError>;

// kFileNotFound for TErrorKind::kFileNotFound, kFileVerErr for the others.
GameDataError GameDataErrorOf(TErrorKind kind);

// The failure with the game's text: ErrorText(kind, name).
GameDataResult GameDataFailure(TErrorKind kind, std::string_view name);

}  // namespace qx
