// The Datapacks tab in its real window on an X server (run under Xvfb),
// driven with xdotool: a click on a catalogue result opens the datapack's
// page in the tab's left column, and its Back button brings the world
// picker back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Reply;

// The node showing the text inside the first node of the class, once shown.
std::optional<NodeId> text_in(Ui& u, std::string_view selector, std::string_view text) {
  const std::vector<NodeId> found = u.lookup_all(content_host(), selector);
  if (found.empty()) return std::nullopt;
  return find_text(u, found.front(), text);
}

TEST(LiveDatapacks, ADatapacksPageOpensFromTheAddPanelAndBackShowsThePicker) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  LiveShell::World& world = shell.world();
  const fs::path data = world.home.data_dir();

  save_live_profile(data, "live-datapacks");
  dori::testsupport::write_level(dori_core::instance::saves_dir(data, "live-datapacks") / "survival",
                                 {.name = "Survival", .last_played = 1'700'000'000'000});

  world.server.route("GET", "/v2/search",
                     Reply::json(R"({"hits":[{"project_id":"P1","slug":"terralith","title":"Terralith",)"
                                 R"("description":"New worldgen","author":"Stardust","downloads":5,)"
                                 R"("project_type":"datapack"}],"offset":0,"limit":20,"total_hits":1})"));
  world.server.route("GET", "/v2/project/P1",
                     Reply::json(R"({"id":"P1","slug":"terralith","title":"Terralith","description":)"
                                 R"("Overworld reimagined","body":"A new overworld.","downloads":12,"followers":3})"));
  world.server.route("GET", "/v2/project/P1/version", Reply::json("[]"));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "profile"); }));
    click_at_rest(wake, window, [](Ui& u) { return find_text(u, content_host(), "Datapacks").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return text_in(u, ".add-panel", "Terralith").has_value(); }))
        << "no catalogue result";
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Pick a world").has_value(); }));

    // The result's title, not its Add button: the page opens on the left.
    click_at_rest(wake, window,
                  [](Ui& u) { return text_in(u, ".add-panel", "Terralith").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Overworld reimagined").has_value(); }))
        << "the datapack's page never opened";
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      EXPECT_FALSE(find_text(u, content_host(), "Pick a world")) << "the page took the picker's place";
      EXPECT_TRUE(find_text(u, content_host(), "No version"));
    }));

    click_at_rest(wake, window, [](Ui& u) {
      for (const NodeId panel : u.lookup_all(content_host(), ".profile-section-panel")) {
        if (u.has_class(panel, "add-panel")) continue;
        const std::vector<NodeId> back = u.lookup_all(panel, ".back-icon-button");
        if (!back.empty()) return back.front();
      }
      return NodeId{};
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return find_text(u, content_host(), "Pick a world") && !find_text(u, content_host(), "Overworld reimagined");
    })) << "Back did not bring the picker back";
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Survival  \u00b7  0 datapacks").has_value(); }));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
