// The lobby's own lines for the game's lobby log (the reply's msg) and its chat notices, in
// Japanese as every online window of the game speaks, sent in Shift-JIS as every lobby text.
#pragma once

#include <string_view>

namespace qxlobby {

enum class TLobbyWord {
  kWelcome,
  kLoggedOut,
  kRoomOpened,
  kEnteredRoom,
  kLeftRoom,
  kWithdrawn,         // a withdrawal was taken
  kRequestWithdrawn,  // a request its sender withdrew did nothing
  kNoRequestWord,
  kUnknownRequest,
  kNotLoggedIn,
  kBadValue,  // followed by the field's name
  kNoName,
  kNameTaken,
  kNameUndecodable,
  kNameControl,
  kNameEdgeSpace,
  kNameChatMark,
  kNameNotice,
  kLobbyFull,
  kAddressFull,
  kLastPlacesShared,
  kServiceFault,
  kPasswordTooLong,
  kTooManyTries,
  kRoomTooSmall,
  kCloseOwnRoomFirst,
  kNoSuchRoom,
  kRoomFull,
  kWrongPassword,
  kChatNotOwnName,
  kTooManyChatLines,
  kLoginNotice,   // after the name: " さんがログインしました"
  kLogoutNotice,  // after the name: " さんがログアウトしました"
  kCount,
};

// The line in Shift-JIS.
std::string_view Said(TLobbyWord word);

}  // namespace qxlobby
