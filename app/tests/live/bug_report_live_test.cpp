// The bug report dialog in the real window on an X server (run under Xvfb),
// driven with xdotool: Shift+Ctrl+B opens it with the summary focused, the
// typed summary is sent with Enter to the loopback service, and the thanks
// show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dori/core/json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;

TEST(LiveBugReport, ShiftCtrlBTypeASummaryAndSendIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  LiveShell::World& world = shell.world();
  dori::testsupport::write_file(world.home.data_dir() / "config/network.json",
                                R"({"serverUrl": ")" + world.server.base_url() + "\"}");
  world.server.route("GET", "/v1/reports/mine", Reply::json(R"({"reports":[]})"));
  world.server.route("POST", "/v1/reports", Reply::json(R"({"id":7})"));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    xdotool({"key", "--window", window, "shift+ctrl+b"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto focused = u.focused_node(app::app()->shell_handles().window);
      return in_layers(u, "YOUR REPORTS").has_value() && focused && u.node(*focused)->type_name == "TextField";
    }));
    xdotool({"type", "--delay", "40", "Play does nothing"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return in_layers(u, "Play does nothing").has_value(); }));
    xdotool({"key", "Return"});
    ASSERT_TRUE(until_on_ui(
        wake, [](Ui& u) { return in_layers(u, "Thanks! Report #7 reached the Dori team.").has_value(); }));
    ASSERT_EQ(world.server.count("POST", "/v1/reports"), 1u);
    const auto sent = world.server.requests();
    const auto report = std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.path == "/v1/reports"; });
    ASSERT_NE(report, sent.end());
    const dori_core::Json body = dori_core::Json::parse(report->body);
    EXPECT_EQ(body["title"], "Play does nothing");
    EXPECT_EQ(body["area"], "launcher");
    xdotool({"key", "--window", window, "Escape"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !in_layers(u, "YOUR REPORTS").has_value(); }));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
