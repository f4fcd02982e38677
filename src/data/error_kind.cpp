/*
 * Builds the game's error text from a kind's prefix and a name, and maps the kinds onto the
 * game-data error codes the loaders report.
 */
#include "data/error_kind.h"

namespace qx {

std::string ErrorText(TErrorKind kind, std::string_view name) {
  const char* prefix = "Err : ";
  switch (kind) {
    case TErrorKind::kFileNotFound:
      prefix = "File Not Found : ";
      break;
    case TErrorKind::kInitFailed:
      prefix = "Init Failed : ";
      break;
    case TErrorKind::kFileVerErr:
      prefix = "File Ver Err : ";
      break;
    case TErrorKind::kALibErr:
      prefix = "ALib Err : ";
      break;
    // kOther keeps the "Err : " prefix, as does any value outside the listed kinds.
    case TErrorKind::kOther:
      break;
  }
  return prefix + std::string(name);
}

GameDataError GameDataErrorOf(TErrorKind kind) {
  return kind == TErrorKind::kFileNotFound ? GameDataError::kFileNotFound
                                           : GameDataError::kFileVerErr;
}

GameDataResult GameDataFailure(TErrorKind kind, std::string_view name) {
  return {GameDataErrorOf(kind), ErrorText(kind, name)};
}

}  // namespace qx
