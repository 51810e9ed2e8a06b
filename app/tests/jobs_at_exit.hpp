#pragma once
// A test program ends only once no background job runs. A job still working
// while the program's statics are destroyed would touch them; the launcher
// itself ends with _exit and destroys none, a test program returns from main.
// Included by the shared fixtures: the inline variable registers it once a
// program.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"

namespace dori_launcher::testing {

class JobsAtExit final : public ::testing::Environment {
 public:
  // The longest a job's request may take (20 s), with room for a loaded machine.
  static constexpr std::chrono::seconds kLimit{60};
  void TearDown() override {
    if (!dori::testsupport::eventually([] { return widgets::completions::running() == 0; }, kLimit)) {
      std::fprintf(stderr, "background jobs still ran as the tests ended\n");
      return;
    }
    // A job that outlived its test and wrote its log into the test's home
    // made that folder again.
    dori::testsupport::remove_temp_folders_made_again();
  }
};

inline ::testing::Environment* const kJobsAtExit =
    ::testing::AddGlobalTestEnvironment(std::make_unique<JobsAtExit>().release());

}  // namespace dori_launcher::testing
