// The request queue: polls collapse, nothing else is ever replaced or lost,
// and the order is the order asked.
#include "online/lobby/lobby_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

std::vector<TLobbyRequestKind> Drain(TLobbyQueue& queue) {
  std::vector<TLobbyRequestKind> kinds;
  while (const std::optional<TLobbyRequest> next = queue.Pop()) {
    kinds.push_back(next->Kind);
  }
  return kinds;
}

// Three polls pushed with none popped merge into one entry, and each push still reports success.
TEST(LobbyQueue, PollsCollapseIntoTheOneWaiting) {
  TLobbyQueue queue;
  EXPECT_TRUE(queue.Push({.Kind = lrPoll}));
  EXPECT_TRUE(queue.Push({.Kind = lrPoll}));
  EXPECT_TRUE(queue.Push({.Kind = lrPoll}));
  EXPECT_EQ(Drain(queue), std::vector<TLobbyRequestKind>{lrPoll});
}

TEST(LobbyQueue, AnnouncementsClosesAndChatsAreNeverDroppedOrReplaced) {
  TLobbyQueue queue;
  const std::vector<TLobbyRequestKind> asked = {lrPoll, lrRoomMake,  lrPoll,   lrChat, lrChat,
                                                lrPoll, lrRoomClose, lrRoomIn, lrPoll, lrLogout};
  for (const TLobbyRequestKind kind : asked) {
    EXPECT_TRUE(queue.Push({.Kind = kind}));
  }
  // The first poll stays in its place and the polls asked at positions 2, 5 and 8 merge into it
  // while it waits; all other kinds keep their order.
  const std::vector<TLobbyRequestKind> sent = {lrPoll,      lrRoomMake, lrChat,  lrChat,
                                               lrRoomClose, lrRoomIn,   lrLogout};
  EXPECT_EQ(Drain(queue), sent);
}

TEST(LobbyQueue, EachChatKeepsItsOwnText) {
  TLobbyQueue queue;
  queue.Push({.Kind = lrChat, .ChatLine = "first"});
  queue.Push({.Kind = lrChat, .ChatLine = "second"});
  EXPECT_EQ(queue.Pop()->ChatLine, "first");
  EXPECT_EQ(queue.Pop()->ChatLine, "second");
}

// Once a poll went out, the next poll is a new request.
TEST(LobbyQueue, APollAfterTheLastWentOutIsQueuedAgain) {
  TLobbyQueue queue;
  queue.Push({.Kind = lrPoll});
  // Popping the waiting poll means nothing is left to merge into, so the next poll is queued as a
  // new entry.
  EXPECT_EQ(queue.Pop()->Kind, lrPoll);
  queue.Push({.Kind = lrPoll});
  EXPECT_EQ(queue.Size(), 1u);
}

TEST(LobbyQueue, AFullQueueRefusesOnlyPolls) {
  TLobbyQueue queue;
  for (size_t i = 0; i < TLobbyQueue::kCapacity; ++i) {
    ASSERT_TRUE(queue.Push({.Kind = lrChat}));
  }
  // With kCapacity chats waiting, a poll is refused while a close is still taken, so the size ends
  // at kCapacity + 1.
  EXPECT_FALSE(queue.Push({.Kind = lrPoll}));
  EXPECT_TRUE(queue.Push({.Kind = lrRoomClose}));
  EXPECT_EQ(queue.Size(), TLobbyQueue::kCapacity + 1);
}

TEST(LobbyQueue, LoggingOutDropsTheWaitingPollsOnly) {
  TLobbyQueue queue;
  queue.Push({.Kind = lrRoomClose});
  queue.Push({.Kind = lrPoll});
  // Only the waiting poll is removed; the close stays, and the logout pushed afterwards lands
  // behind it.
  queue.DropPolls();
  queue.Push({.Kind = lrLogout});
  EXPECT_EQ(Drain(queue), (std::vector<TLobbyRequestKind>{lrRoomClose, lrLogout}));
}

}  // namespace
}  // namespace qx
