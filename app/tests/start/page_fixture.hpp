#pragma once
// A page of the started shell over a temporary data folder and the loopback
// services, and what page tests read of it: texts by class, texts shown
// anywhere, nodes by their text, dialogs over the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

class PageTest : public ::testing::Test {
 protected:
  explicit PageTest(bool scripted = false) : w_(scripted) {}

  dori_ui::ui::Ui& ui() { return w_.ui(); }
  dori::testsupport::FixtureServer& server() { return w_.world.server; }

  // Every background task ended and nothing moving.
  void settle() {
    ASSERT_TRUE(w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; }));
    w_.world.pulses(3);
    ASSERT_TRUE(w_.world.settle());
    w_.world.pulses(2);
    ASSERT_TRUE(w_.world.pulse_until([&] { return !finite_motion_under(ui(), w_.handles.window_root); }));
    ui().layout();
  }
  // The texts of the nodes of a class under the root (the page by default),
  // in tree order.
  std::vector<std::string> texts_of(const std::string& selector, std::optional<dori_ui::node::NodeId> root = {}) {
    std::vector<std::string> out;
    for (const dori_ui::node::NodeId n : ui().lookup_all(root.value_or(w_.handles.content_host), selector)) {
      out.push_back(ui().text(n));
    }
    return out;
  }
  // Whether the window or a layer over it shows exactly the text.
  bool shown(const std::string& text) {
    const auto all = w_.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // The page's node showing the text.
  dori_ui::node::NodeId find(const std::string& text) {
    const auto hit = w_.find_text(w_.handles.content_host, text);
    EXPECT_TRUE(hit) << text;
    return hit.value_or(dori_ui::node::NodeId{});
  }
  // The node showing the text in a layer over the window (a dialog's).
  std::optional<dori_ui::node::NodeId> layer_text(const std::string& text) {
    for (const auto layer : ui().windows()[w_.handles.window].layers) {
      if (auto hit = w_.find_text(layer, text)) return hit;
    }
    return std::nullopt;
  }

  BuiltShell w_;
};

}  // namespace dori_launcher::testing
