// The test binary doubles as the sandbox helper: the real sandbox runs
// start it again inside bubblewrap with the helper arguments.

#include <gtest/gtest.h>

#include "dori/sandbox/helper.hpp"

int main(int argc, char** argv) {
  if (auto code = modrinth_sandbox::run_helper_if_requested(argc, argv)) return *code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
