#pragma once
// The Locker opened on one kind in the main window's shell, its refreshes
// and motion waited for (start tests).

#include <cstdint>

#include <gtest/gtest.h>

#include "dori/launcher/screens/locker/view.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

// Selects the kind, opens the page and lays it out; returns the page.
inline dori_ui::node::NodeId open_locker(BuiltShell& shell, std::uint8_t kind) {
  screens::locker::view::state()->selected_kind = kind;
  shell.app->navigate(shell.ui(), "locker");
  EXPECT_TRUE(shell.settle_motion());
  shell.ui().layout();
  return shell.shown_page();
}

}  // namespace dori_launcher::testing
