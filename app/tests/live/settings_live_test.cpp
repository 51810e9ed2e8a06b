// The Settings page in the launcher's real window on an X server (run under
// Xvfb), driven with xdotool: the rail opens it, typing "mem" narrows it to
// the rows about memory, and once cleared a click switches "Performance
// mode"; the page opened again from the rail shows the box still switched.
// Once nothing moves, the open page paints nothing and takes no processor time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/ui/render_gate.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

// The titles of the cards that show.
std::vector<std::string> shown_cards(Ui& u) {
  std::vector<std::string> out;
  for (const NodeId card : u.lookup_all(content_host(), ".settings-card")) {
    if (u.node(card)->visible) out.push_back(u.text(u.children(card).front()));
  }
  return out;
}

// The row titled `title`; none before the page shows it.
NodeId settings_row_of(Ui& u, const std::string& title) {
  for (const NodeId row : u.lookup_all(content_host(), ".settings-row")) {
    const std::vector<NodeId> labels = u.lookup_all(row, ".settings-row-label");
    if (!labels.empty() && u.text(labels.front()) == title) return row;
  }
  return {};
}

// The check box of the row titled `title`.
NodeId row_box(Ui& u, const std::string& title) {
  const std::vector<NodeId> boxes = u.lookup_all(settings_row_of(u, title), ".check-box");
  return boxes.empty() ? NodeId{} : boxes.front();
}

NodeId settings_item(Ui&) { return app::app()->shell_handles().rail->item_for("settings").value_or(NodeId{}); }

TEST(LiveSettings, ASearchedSwitchStaysSwitchedWhenThePageOpensAgain) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    click_at_rest(wake, window, settings_item);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return shown_cards(u).size() == 10; })) << "the ten cards never came";
    bool before = true;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { before = widgets::is_selected(u, row_box(u, "Performance mode")); }));

    click_at_rest(wake, window, [](Ui& u) {
      const auto found = u.lookup_all(content_host(), ".topbar-search-field");
      return found.empty() ? NodeId{} : found.front();
    });
    xdotool({"type", "--delay", "40", "mem"});
    // The memory card by its title, the updates card by the row whose hint
    // frees memory; the switch's own row is hidden.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return shown_cards(u) == std::vector<std::string>{"Updates & system", "Memory & performance"} &&
             !u.node(settings_row_of(u, "Performance mode"))->visible;
    })) << "typing never narrowed the page: " << [&] {
      std::string seen;
      (void)on_ui(wake, [&](Ui& u) {
        const auto found = u.lookup_all(content_host(), ".topbar-search-field");
        seen = "'" + (found.empty() ? std::string("no field") : u.text(found.front())) + "'";
        for (const std::string& t : shown_cards(u)) seen += " " + t;
      });
      return seen;
    }();
    xdotool({"key", "--delay", "40", "BackSpace", "BackSpace", "BackSpace"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return shown_cards(u).size() == 10; })) << "clearing never showed all";
    click_at_rest(wake, window, [](Ui& u) {
      const NodeId box = row_box(u, "Performance mode");
      return u.live(box) && u.node(settings_row_of(u, "Performance mode"))->visible && scroll_to(u, box) ? box : NodeId{};
    });
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return widgets::is_selected(u, row_box(u, "Performance mode")) != before; }))
        << "the click never switched the box";

    click_at_rest(wake, window, [](Ui&) { return app::app()->shell_handles().rail->item_for("home").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.lookup_all(content_host(), ".settings-page").empty(); }));
    click_at_rest(wake, window, settings_item);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const NodeId box = row_box(u, "Performance mode");
      return u.live(box) && widgets::is_selected(u, box) != before;
    })) << "the page opened again without the switch";
    std::filesystem::path data;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) { data = app::app()->env().data_dir; }));
    EXPECT_EQ(dori_core::settings::Settings::load(data).performance_mode, !before);
  });
}

TEST(LiveSettings, AnOpenPageAtRestPaintsNothing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    click_at_rest(wake, window, settings_item);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return shown_cards(u).size() == 10 && !finite_motion_under(u, app::app()->shell_handles().window_root);
    }));
    // The backdrop's own endless motion pauses once the window has seen no
    // input for 30 s: the last input is moved back by that much.
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      dori_ui::render_gate::gate().last_activity = dori::clock::steady_now() - std::chrono::seconds(31);
      dori_ui::render_gate::tick(u);
    }));
    const AtRest rest = measure_at_rest(wake, std::chrono::seconds(3));
    std::printf("Settings at rest over %.1f s: %.2f%% of one core, %llu frames painted\n", rest.seconds, rest.percent,
                static_cast<unsigned long long>(rest.frames));
    EXPECT_LT(rest.percent, 2.0);
    EXPECT_EQ(rest.frames, 0u);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
