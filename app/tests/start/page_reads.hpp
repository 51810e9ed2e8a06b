#pragma once
// What a page test reads of the page its shell shows: a base for the test
// worlds that hold a `BuiltShell shell` (it keeps no data of its own, so the
// world's members are made in their own order).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

template <class World>
struct PageReads {
  BuiltShell& shell_of() { return static_cast<World*>(this)->shell; }
  dori_ui::ui::Ui& ui() { return shell_of().ui(); }
  dori::testsupport::FixtureServer& server() { return shell_of().world.server; }

  // Opens the page by name and waits for its loads and motion.
  dori_ui::node::NodeId open_page(const std::string& name) {
    shell_of().app->navigate(ui(), name);
    settle();
    return page();
  }
  void settle() {
    EXPECT_TRUE(shell_of().settle_motion());
    ui().layout();
  }
  dori_ui::node::NodeId page() { return shell_of().shown_page(); }
  std::vector<std::string> texts() { return shell_of().texts_under(page()); }
  bool shows(const std::string& text) { return shell_of().find_text(page(), text).has_value(); }
  dori_ui::node::NodeId find(const std::string& text) {
    const auto n = shell_of().find_text(page(), text);
    EXPECT_TRUE(n) << text;
    return n.value_or(dori_ui::node::NodeId{});
  }
  // The first node of the selector under the page.
  dori_ui::node::NodeId first(const std::string& selector) {
    const auto all = ui().lookup_all(page(), selector);
    EXPECT_FALSE(all.empty()) << selector;
    return all.empty() ? dori_ui::node::NodeId{} : all.front();
  }
  std::string style(dori_ui::node::NodeId node) {
    const auto* n = ui().node(node);
    return n && n->inline_style ? *n->inline_style : "";
  }
  // Once nothing moves: the window's tree against its description file and,
  // when named, its picture against the golden.
  void expect_shown(const std::string& tree, const std::optional<std::string>& picture = std::nullopt) {
    ASSERT_TRUE(shell_of().world.pulse_until([&] { return !any_finite_motion(ui()); }));
    expect_description(ui().window_info(shell_of().handles.window), tree);
    if (!picture) return;
    ui().set_fixed_clock(0);
    const auto painted = dori_ui::testing::paint_surface(ui(), shell_of().handles.window)->snapshot();
    EXPECT_TRUE(dori_ui::testing::matches_golden(painted, *picture));
  }
  // What a completion costs the UI thread: `build` putting the page in, the
  // layout after it and a paint of the whole window, in milliseconds.
  struct Costs {
    double build = 0;
    double layout = 0;
    double paint = 0;
  };
  Costs ui_thread_costs(const std::function<void()>& build) {
    const auto ms_since = [](std::chrono::steady_clock::time_point t) {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    };
    Costs costs;
    auto begun = std::chrono::steady_clock::now();
    build();
    costs.build = ms_since(begun);
    begun = std::chrono::steady_clock::now();
    ui().layout();
    costs.layout = ms_since(begun);
    begun = std::chrono::steady_clock::now();
    (void)dori_ui::testing::paint_surface(ui(), shell_of().handles.window);
    costs.paint = ms_since(begun);
    return costs;
  }
  // Runs the action and every completion it started.
  void act(dori_ui::node::NodeId node) {
    ui().fire_action(node);
    settle();
  }
};

}  // namespace dori_launcher::testing
