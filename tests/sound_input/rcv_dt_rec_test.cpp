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

// Every parameterized case starts from these bytes and changes one of them. From the test's
// offsets: frame at 0 to 3, 16-bit little-endian lags from 4, hash at 12, inputs from 13 to 27,
// and 28 to 31 left zero.
std::array<uint8_t, kKeyRecordSize> GoodBytes() {
  std::array<uint8_t, kKeyRecordSize> b{};
  b[0] = 0x78;  // frame 0x12345678, little-endian
  b[1] = 0x56;
  b[2] = 0x34;
  b[3] = 0x12;
  b[4] = 0xFE;  // lag of member 0: -2
  b[5] = 0xFF;
  b[10] = 0x05;  // lag of member 3: 5
  b[12] = 200;   // hash
  for (int k = 0; k < kRcvInputCount; ++k) {
    // The high nibble is the same for every input slot, while the low nibble varies by slot.
    b[13 + k] = static_cast<uint8_t>(0x50 + k % 16);  // up-left plus buttons
  }
  // This overwrites the loop's last slot, so the first and the last input differ and their order
  // can be checked.
  b[27] = 0xAF;  // oldest input: right and down, buttons 1 to 4
  return b;
}

TEST(RcvDtRec, DecodesTheWireLayoutAndEncodesItBack) {
  const auto bytes = GoodBytes();
  const TRcvDtDecode decoded = DecodeRcvDtRec(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.reason;
  const TRcvDtRec& rec = decoded.Rec;
  EXPECT_EQ(uint32_t{rec.Frame}, 0x12345678u);
  EXPECT_EQ(int16_t{rec.Lag[0]}, -2);
  EXPECT_EQ(int16_t{rec.Lag[3]}, 5);
  EXPECT_EQ(rec.Hash, 200);
  EXPECT_EQ(rec.Inputs[0], 0x50);
  EXPECT_EQ(rec.Inputs[14], 0xAF);
  std::array<uint8_t, kKeyRecordSize> out{};
  EncodeRcvDtRec(rec, out);
  // Re-encoding must give back every byte, including the negative lag's sign and the zero bytes
  // after the inputs.
  EXPECT_EQ(out, bytes);
}

// Names the cases that must decode without error.
constexpr RcvDtError kAccepted = RcvDtError::kNone;

struct BadByte {
  const char* name;
  size_t offset;
  uint8_t value;
  RcvDtError error;
};
// gtest prints the case's name in failures instead of dumping the struct's bytes.
void PrintTo(const BadByte& c, std::ostream* os) {
  *os << c.name;
}

class RcvDtRecBytes : public ::testing::TestWithParam<BadByte> {};

TEST_P(RcvDtRecBytes, RefusesBytesNoSenderProduces) {
  const BadByte& c = GetParam();
  auto bytes = GoodBytes();
  bytes[c.offset] = c.value;
  const TRcvDtDecode decoded = DecodeRcvDtRec(bytes);
  EXPECT_EQ(decoded.error, c.error) << decoded.reason;
  // The reason text is empty exactly when the decode succeeds.
  EXPECT_EQ(decoded.reason.empty(), decoded.ok()) << decoded.reason;
}

// The hash is accepted from kRcvHashNone up to kRcvHashMax and at kRcvHashResync, and refused in
// between. An input with both bits of one axis set (0x10 with 0x20, or 0x40 with 0x80) is refused,
// while a diagonal such as 0x9F and neutral are accepted. Lag and frame bytes take any value.
INSTANTIATE_TEST_SUITE_P(
    Wire, RcvDtRecBytes,
    ::testing::Values(BadByte{"hash_none", 12, kRcvHashNone, kAccepted},
                      BadByte{"hash_1", 12, 1, kAccepted},
                      BadByte{"hash_251", 12, kRcvHashMax, kAccepted},
                      BadByte{"hash_252", 12, kRcvHashMax + 1, RcvDtError::kHashOutOfRange},
                      BadByte{"hash_254", 12, kRcvHashResync - 1, RcvDtError::kHashOutOfRange},
                      BadByte{"hash_resync", 12, kRcvHashResync, kAccepted},
                      BadByte{"input_up_and_down", 13, 0x30, RcvDtError::kOppositeDirections},
                      BadByte{"input_left_and_right_oldest", 27, 0xC3,
                              RcvDtError::kOppositeDirections},
                      BadByte{"input_all_directions", 20, 0xF0, RcvDtError::kOppositeDirections},
                      BadByte{"input_diagonal", 20, 0x9F, kAccepted},
                      BadByte{"input_neutral", 20, 0x00, kAccepted},
                      BadByte{"unused_first", 28, 1, RcvDtError::kUnusedNotZero},
                      BadByte{"unused_last", 31, 0x80, RcvDtError::kUnusedNotZero},
                      BadByte{"lag_any_value", 6, 0x80, kAccepted},
                      BadByte{"frame_any_value", 3, 0xFF, kAccepted}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RcvDtRec, RefusesAWrongSize) {
  const auto good = GoodBytes();
  // Empty, one byte short and one byte over are all refused, each with a reason.
  for (const size_t n : {size_t{0}, size_t{31}, size_t{33}}) {
    // resize cuts the copy down, or pads it with a zero byte for 33.
    std::vector<uint8_t> bytes(good.begin(), good.end());
    bytes.resize(n);
    const TRcvDtDecode decoded = DecodeRcvDtRec(bytes);
    EXPECT_EQ(decoded.error, RcvDtError::kWrongSize) << n;
    EXPECT_FALSE(decoded.reason.empty());
  }
}

}  // namespace
}  // namespace qx
