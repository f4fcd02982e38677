// A locked room keeps a salted hash that opens with the password only.
#include "room_lock.h"

#include <gtest/gtest.h>

namespace qxlobby {
namespace {

constexpr int kIterations = 100;

TEST(RoomLock, OpensWithThePasswordOnly) {
  const TMadeLock made = MakeRoomLock("kagi77", kIterations);
  ASSERT_TRUE(made.Result.ok()) << made.Result.reason;
  EXPECT_TRUE(OpensRoomLock(made.Lock, "kagi77", kIterations));
  EXPECT_FALSE(OpensRoomLock(made.Lock, "kagi78", kIterations));
  EXPECT_FALSE(OpensRoomLock(made.Lock, "", kIterations));
  EXPECT_FALSE(OpensRoomLock(made.Lock, "kagi77 ", kIterations));
}

TEST(RoomLock, SamePasswordGetsAnotherSaltAndHash) {
  const TMadeLock first = MakeRoomLock("kagi77", kIterations);
  const TMadeLock second = MakeRoomLock("kagi77", kIterations);
  EXPECT_NE(first.Lock.Salt, second.Lock.Salt);
  EXPECT_NE(first.Lock.Hash, second.Lock.Hash);
}

}  // namespace
}  // namespace qxlobby
