// The lock-step key record on the wire: its layout, and the refusal of bytes
// no sender of ours produces.
#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sound_input/rcv_dt_rec.h"

namespace qx {
namespace {

std::array<uint8_t, kRcvDtRecSize> GoodBytes() {
  std::array<uint8_t, kRcvDtRecSize> b{};
  b[0] = 0x78;  // frame 0x12345678, little-endian
  b[1] = 0x56;
  b[2] = 0x34;
  b[3] = 0x12;
  b[4] = 0xFE;  // lag of member 0: -2
  b[5] = 0xFF;
  b[10] = 0x05;  // lag of member 3: 5
  b[12] = 200;   // hash
  for (int k = 0; k < kRcvInputCount; ++k) {
    b[13 + k] = static_cast<uint8_t>(0x50 + k % 16);  // up-left plus buttons
  }
  b[27] = 0xAF;  // oldest input: right and down, buttons 1 to 4
  return b;
}

TEST(RcvDtRec, DecodesTheWireLayoutAndEncodesItBack) {
  const auto bytes = GoodBytes();
  std::string error;
  const std::optional<TRcvDtRec> rec = DecodeRcvDtRec(bytes, &error);
  ASSERT_TRUE(rec.has_value()) << error;
  EXPECT_EQ(uint32_t{rec->Frame}, 0x12345678u);
  EXPECT_EQ(int16_t{rec->Lag[0]}, -2);
  EXPECT_EQ(int16_t{rec->Lag[3]}, 5);
  EXPECT_EQ(rec->Hash, 200);
  EXPECT_EQ(rec->Inputs[0], 0x50);
  EXPECT_EQ(rec->Inputs[14], 0xAF);
  std::array<uint8_t, kRcvDtRecSize> out{};
  EncodeRcvDtRec(*rec, out);
  EXPECT_EQ(out, bytes);
}

struct BadByte {
  const char* name;
  size_t offset;
  uint8_t value;
  bool accepted;
};
void PrintTo(const BadByte& c, std::ostream* os) {
  *os << c.name;
}

class RcvDtRecBytes : public ::testing::TestWithParam<BadByte> {};

TEST_P(RcvDtRecBytes, RefusesBytesNoSenderProduces) {
  const BadByte& c = GetParam();
  auto bytes = GoodBytes();
  bytes[c.offset] = c.value;
  std::string error;
  const std::optional<TRcvDtRec> rec = DecodeRcvDtRec(bytes, &error);
  EXPECT_EQ(rec.has_value(), c.accepted);
  EXPECT_EQ(error.empty(), c.accepted) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Wire, RcvDtRecBytes,
    ::testing::Values(
        BadByte{"hash_none", 12, 0, true}, BadByte{"hash_1", 12, 1, true},
        BadByte{"hash_251", 12, 251, true}, BadByte{"hash_252", 12, 252, false},
        BadByte{"hash_254", 12, 254, false}, BadByte{"hash_resync", 12, 255, true},
        BadByte{"input_up_and_down", 13, 0x30, false},
        BadByte{"input_left_and_right_oldest", 27, 0xC3, false},
        BadByte{"input_all_directions", 20, 0xF0, false}, BadByte{"input_diagonal", 20, 0x9F, true},
        BadByte{"input_neutral", 20, 0x00, true}, BadByte{"unused_first", 28, 1, false},
        BadByte{"unused_last", 31, 0x80, false}, BadByte{"lag_any_value", 6, 0x80, true},
        BadByte{"frame_any_value", 3, 0xFF, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RcvDtRec, RefusesAWrongSize) {
  const auto good = GoodBytes();
  for (const size_t n : {size_t{0}, size_t{31}, size_t{33}}) {
    std::vector<uint8_t> bytes(good.begin(), good.end());
    bytes.resize(n);
    std::string error;
    EXPECT_FALSE(DecodeRcvDtRec(bytes, &error).has_value()) << n;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace qx
