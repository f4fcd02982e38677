/*
 * Makes and checks room locks with OpenSSL's PBKDF2-HMAC-SHA256: a lock is made once from a fresh
 * random salt, and a later password opens it only when hashing it under the same salt and
 * iteration count gives the same 32 bytes.
 */
#include "room_lock.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "secure_random.h"

namespace qxlobby {
namespace {

bool HashPassword(std::string_view password, const TRoomLock& salted, int iterations,
                  std::array<std::uint8_t, kLockHashBytes>& hash) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salted.Salt.data(),
                           static_cast<int>(salted.Salt.size()), iterations, EVP_sha256(),
                           static_cast<int>(hash.size()), hash.data()) == 1;
}

}  // namespace

TMadeLock MakeRoomLock(std::string_view password, int iterations) {
  TMadeLock made;
  if (!FillRandom(made.Lock.Salt).ok()) {
    made.Result = {TRoomLockError::kNoRandom, "no random salt"};
    return made;
  }
  if (!HashPassword(password, made.Lock, iterations, made.Lock.Hash)) {
    made.Result = {TRoomLockError::kHashFailed, "the password hash failed"};
  }
  return made;
}

// The iteration count must be the one the lock was made with, or even the right password fails.
bool OpensRoomLock(const TRoomLock& lock, std::string_view password, int iterations) {
  std::array<std::uint8_t, kLockHashBytes> hash{};
  if (!HashPassword(password, lock, iterations, hash)) {
    return false;
  }
  return CRYPTO_memcmp(hash.data(), lock.Hash.data(), hash.size()) == 0;
}

}  // namespace qxlobby
