/*
 * Makes a join nonce from a keyed hash, under the room's secret, of the address, port and time
 * slice, each written little-endian. Answer hashes the current slice. SliceOfDigest makes the
 * nonces of the current and previous slices again and compares their join digests. Renew must draw
 * the secret before answers are made.
 */
#include "online/transport/join_nonce.h"

#include <vector>

#include "online/transport/join_password.h"

namespace qx {

namespace {

constexpr int kBitsPerByte = 8;

// The little-endian bytes of `value` appended to `bytes`.
template <typename T>
void PutLittleEndian(std::vector<uint8_t>& bytes, T value) {
  // The bytes go low byte first: an ip or port of type uint32_t gives 4 bytes and the int64_t
  // slice gives 8, so 16 bytes in all are hashed.
  for (size_t i = 0; i < sizeof(T); ++i)
    bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (i * kBitsPerByte)));
}

}  // namespace

platform::Outcome<platform::RandomError> TJoinNonces::Renew() {
  return platform::FillSecretRandom(secret_);
}

int64_t TJoinNonces::Slice() const {
  return platform::NowMs(clock_) / kSliceMs;
}

uint32_t TJoinNonces::Nonce(uint32_t ip, uint32_t port, int64_t slice) const {
  std::vector<uint8_t> bytes;
  PutLittleEndian(bytes, ip);
  PutLittleEndian(bytes, port);
  PutLittleEndian(bytes, slice);
  const platform::KeyedHashDigest hash = platform::KeyedHash(secret_, bytes);
  uint32_t nonce = 0;
  // The nonce is the hash's first four bytes, read little-endian.
  for (size_t i = 0; i < sizeof(nonce); ++i)
    nonce |= static_cast<uint32_t>(hash[i]) << (i * kBitsPerByte);
  return nonce;
}

uint32_t TJoinNonces::Answer(const platform::NetAddress& from) const {
  return Nonce(from.ip, from.port, Slice());
}

std::optional<int64_t> TJoinNonces::SliceOfDigest(uint32_t ip, uint32_t port,
                                                  std::span<const uint8_t, 32> digest,
                                                  std::string_view password) const {
  const int64_t now = Slice();
  // With kSliceMs at 10,000 and a clock of 25,000 ms, slice 2 is tried and then slice 1, so a
  // nonce made at any time from 10,000 to 19,999 is still taken up to 29,999.
  for (const int64_t slice : {now, now - 1}) {
    if (SameDigest(JoinDigest(Nonce(ip, port, slice), password), digest))
      return slice;
  }
  return std::nullopt;
}

}  // namespace qx
