// What a room password is, for every part of the game that handles one: empty
// (an open room) or at most eight printable ASCII characters, '!' to '~'. Each
// character is one byte in every encoding the game speaks (the edit's text,
// Shift-JIS, the lobby's form), so the password edit, the room request, the
// lobby service and the join digest all hold the whole of it, byte for byte.
// The lobby service keeps its own copy of the limit (server/lobby_state.h).
#pragma once

#include <cstddef>

namespace platform {

inline constexpr std::size_t kRoomPasswordChars = 8;  // and so 8 bytes
inline constexpr char kRoomPasswordFirstChar = '!';
inline constexpr char kRoomPasswordLastChar = '~';

}  // namespace platform
