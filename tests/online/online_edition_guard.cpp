// Online play belongs to the edition whose title offers the connection choice
// (RegionalEdition and NoRecordMode 0). Linked into the programs that play whole
// sessions: in any other edition they skip every test and say why.
#include <gtest/gtest.h>

#include "data/edition.h"

namespace {

class TOnlineEditionGuard final : public ::testing::Environment {
 public:
  void SetUp() override {
    if constexpr (qx::RegionalEdition == 1 || qx::NoRecordMode == 1) {
      GTEST_SKIP() << "online play is not part of this edition (RegionalEdition "
                   << int{qx::RegionalEdition} << ", NoRecordMode " << int{qx::NoRecordMode}
                   << "): the title offers no connection choice";
    }
  }
};

// gtest owns the guard from here on.
[[maybe_unused]] ::testing::Environment* const kGuard =
    ::testing::AddGlobalTestEnvironment(new TOnlineEditionGuard);

}  // namespace
