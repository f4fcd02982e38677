// The TCP stream of a connection: whole messages out, however the bytes were cut.
#include "online/transport/msg_reassembler.h"

#include <gtest/gtest.h>

#include <cstring>

#include "online/transport/net_msg.h"

namespace qx {
namespace {

std::vector<uint8_t> Text(uint32_t sender, std::string_view text) {
  std::vector<uint8_t> msg(kHeaderBytes + text.size());
  const TNetMsgHeader head{nmChatToHost, sender, static_cast<uint32_t>(text.size())};
  std::memcpy(msg.data(), &head, sizeof(head));
  std::memcpy(msg.data() + kHeaderBytes, text.data(), text.size());
  return msg;
}

// A join record taken whole as RecordBytes gives it, with no sender and a declared payload length
// of zero.
std::vector<uint8_t> Join() {
  TNetJoinMsg join{{nmJoin, kNoSender, 0}, kNetProtocol};
  const auto bytes = RecordBytes(join);
  return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(MsgReassembler, NineMessagesInOneReadAreAllDelivered) {
  constexpr int kMessages = 9;
  std::vector<std::vector<uint8_t>> sent;
  for (int i = 0; i < kMessages; ++i)
    sent.push_back(Text(1, "line " + std::to_string(i)));
  TMsgReassembler stream;
  stream.Append(Concat(sent));
  ASSERT_FALSE(stream.Bad());
  std::vector<std::vector<uint8_t>> got = stream.Take();
  // One Take hands out at most kMessagesPerRead messages. The second Take must give the rest in
  // order, and nothing may be left kept.
  EXPECT_EQ(got.size(), TMsgReassembler::kMessagesPerRead);
  const std::vector<std::vector<uint8_t>> rest = stream.Take();
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, sent);
  EXPECT_EQ(stream.Kept(), 0u);
}

TEST(MsgReassembler, AMessageCutAtEveryBytePositionIsReassembled) {
  // The empty Text checks that a message with a zero-length payload still comes out as its own
  // message.
  const std::vector<std::vector<uint8_t>> sent = {Join(), Text(2, "hello"), Text(3, "")};
  const std::vector<uint8_t> all = Concat(sent);
  // The cut runs from 0 to all.size() inclusive, so a first Append with no bytes and a second
  // Append with no bytes are both tried.
  for (size_t cut = 0; cut <= all.size(); ++cut) {
    TMsgReassembler stream;
    std::vector<std::vector<uint8_t>> got;
    stream.Append(std::span(all).first(cut));
    ASSERT_FALSE(stream.Bad());
    for (auto& m : stream.Take())
      got.push_back(m);
    stream.Append(std::span(all).subspan(cut));
    ASSERT_FALSE(stream.Bad());
    for (auto& m : stream.Take())
      got.push_back(m);
    EXPECT_EQ(got, sent) << "cut at " << cut;
    EXPECT_FALSE(stream.Bad());
  }
}

TEST(MsgReassembler, OneByteAtATimeIsReassembled) {
  const std::vector<std::vector<uint8_t>> sent = {Text(1, "a"), Join(), Text(1, "bc")};
  const std::vector<uint8_t> all = Concat(sent);
  TMsgReassembler stream;
  std::vector<std::vector<uint8_t>> got;
  for (const uint8_t b : all) {
    // Take is called after every single byte, so a message must come out exactly when its last
    // byte arrives.
    stream.Append(std::span(&b, 1));
    ASSERT_FALSE(stream.Bad());
    for (auto& m : stream.Take())
      got.push_back(m);
  }
  EXPECT_EQ(got, sent);
}

TEST(MsgReassembler, AHeaderDeclaringMoreThanTheLimitPoisonsTheStream) {
  std::vector<uint8_t> over(kHeaderBytes);
  const TNetMsgHeader head{nmTeam, 0, kMaxPayload + 1};
  std::memcpy(over.data(), &head, sizeof(head));
  TMsgReassembler stream;
  const std::vector<uint8_t> first = Text(1, "before");
  stream.Append(Concat({first, over}));
  // Append alone leaves Bad unset. The oversized header is judged only when Take reaches it, after
  // it has handed out the message before it.
  ASSERT_FALSE(stream.Bad());
  const auto got = stream.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], first);
  EXPECT_TRUE(stream.Bad());
}

TEST(MsgReassembler, AMessageOfTheLargestSizeIsTaken) {
  std::vector<uint8_t> big(kMaxNetMessage, 0);
  // The declared length is kMaxPayload itself, one below the refused case above, so the limit is
  // inclusive.
  const TNetMsgHeader head{nmTeam, 0, kMaxPayload};
  std::memcpy(big.data(), &head, sizeof(head));
  TMsgReassembler stream;
  stream.Append(big);
  ASSERT_FALSE(stream.Bad());
  const auto got = stream.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), kMaxNetMessage);
}

TEST(MsgReassembler, APeerThatFloodsBeyondTheKeptLimitIsCutOff) {
  TMsgReassembler stream;
  const std::vector<uint8_t> chunk(TMsgReassembler::kMaxKeptBytes, 0);
  stream.Append(std::span(chunk).first(kHeaderBytes));
  EXPECT_FALSE(stream.Bad());
  // Without any Take between, the kept bytes grow to kHeaderBytes plus kMaxKeptBytes, past the
  // limit, and Append itself sets Bad.
  stream.Append(chunk);
  EXPECT_TRUE(stream.Bad());
}

}  // namespace
}  // namespace qx
