// The main of a test program that makes one Qt application for all its tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace qxtest {

// The application draws offscreen unless the environment names another platform. Listing
// the tests, as ctest's discovery does, makes no application and so needs no display.
template <typename Application>
int RunWithOffscreenApplication(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application app(argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace qxtest
