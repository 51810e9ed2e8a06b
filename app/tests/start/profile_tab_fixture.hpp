#pragma once
// The profile page of "Survival" opened on one tab in the started shell over
// a temporary data folder and the loopback services, and what the tab tests
// read of it: texts by class, texts shown anywhere, nodes by their text,
// dialogs over the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "start/page_fixture.hpp"
#include "start/profile_page_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

class ProfileTabTest : public PageTest {
 protected:
  explicit ProfileTabTest(const std::string& tab) {
    w_.add_profile(survival_profile());
    screens::instance::last_tab()["survival"] = tab;
  }

  std::filesystem::path profile_dir() { return dori_core::instance::dir(w_.data_dir(), "survival"); }

  // The page on its tab, every background task ended and nothing moving.
  void open() {
    w_.app->navigate(ui(), "profile");
    settle();
  }

  screens::instance::FreshPageState fresh_;
};

}  // namespace dori_launcher::testing
