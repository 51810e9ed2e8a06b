#pragma once
// The open profile settings card of a started shell, as a player reads it:
// the card, a row's control by the row's title, and the sections.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

struct SettingsCard {
  BuiltShell& shell;

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  std::optional<dori_ui::node::NodeId> card() {
    const auto found = ui().lookup_all(shell.handles.window_root, ".ps-sidebar");
    if (found.empty()) return std::nullopt;
    return ui().node(found[0])->parent;
  }
  // The row titled so.
  dori_ui::node::NodeId row_of(const std::string& title) {
    const auto label = shell.find_text(*card(), title);
    EXPECT_TRUE(label) << title;
    return *ui().node(*ui().node(*label)->parent)->parent;
  }
  // The last control of the row titled so.
  dori_ui::node::NodeId control(const std::string& title) { return ui().children(row_of(title)).back(); }
  void section(const std::string& name) {
    for (const dori_ui::node::NodeId b : ui().lookup_all(*card(), ".ps-nav")) {
      if (ui().text(b) == name) ui().fire_action(b);
    }
    ASSERT_TRUE(shell.settle_motion());
  }
};

}  // namespace dori_launcher::testing
