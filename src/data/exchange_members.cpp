/*
 * Keeps the exchange's members as bits of one atomic byte; indices outside 0..kMembers-1 are
 * ignored on add and read as absent.
 */
#include "data/exchange_members.h"

namespace qx {

void TExchangeMembers::Add(int32_t member) {
  if (member >= 0 && member < kMembers) {
    mask_.fetch_or(Bit(member));
  }
}

void TExchangeMembers::Clear() {
  mask_.store(0);
}

bool TExchangeMembers::Has(int32_t member) const {
  return member >= 0 && member < kMembers && (mask_.load() & Bit(member)) != 0;
}

}  // namespace qx
