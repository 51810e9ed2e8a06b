// The import page in its real window on an X server (run under Xvfb),
// driven with xdotool: a Prism instance's tile, "Bring it over", the result
// card's line and "Open profile", with the source tree left as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/tree_state.hpp"
#include "live/live_shell.hpp"
#include "start/import_trees.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Reply;

// The whole sentence has to match, "1 worlds" included. The two mods are the two jars served
// below, and the quoted name is the one the saved profile must carry.
constexpr const char* kLine = "Imported keybinds & settings, server list, 2 mods, 1 worlds. Into \"From Prism / MultiMC\".";

// The button whose graphic or text shows the text.
NodeId button_showing(Ui& u, const std::string& text) {
  // Starts at the text's own node and climbs through the parents to the nearest Button. Only the
  // one node find_text gives is tried, so text outside a button yields an empty NodeId.
  std::optional<NodeId> at = find_text(u, content_host(), text);
  while (at && u.node(*at)) {
    if (u.node(*at)->type_name == "Button") return *at;
    at = u.node(*at)->parent;
  }
  return NodeId{};
}

TEST(LiveClientImport, APrismInstanceBroughtOverInTheRealWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  LiveShell::World& world = shell.world();
  const fs::path home = world.home.path();
  // Both variables point into the temporary home before the window runs, so a lookup through them
  // finds the trees built here and not the user's own folders. They last until the test ends.
  dori::testsupport::ScopedEnv data("XDG_DATA_HOME", (home / ".local/share").string());
  dori::testsupport::ScopedEnv config("XDG_CONFIG_HOME", (home / ".config").string());
  const ImportTrees trees{home};
  trees.prism(false);
  trees.serve_catalogue(world.server);
  // Each jar is served with the bytes of the instance's own copy, so a download equals its source.
  // This needs trees.prism to have written the mods first.
  for (const char* file : {"sodium-fabric-0.6.jar", "lithium-fabric-0.14.jar"}) {
    world.server.route("GET", std::string("/files/") + file,
                       Reply::text(dori::testsupport::read_file(trees.prism_game() / "mods" / file)));
  }
  // Taken once the instance is complete and before the launcher runs, so any difference at the end
  // comes from the import.
  const auto before = dori::testsupport::tree_state(trees.data() / "PrismLauncher");

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "client-import"); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(button_showing(u, "Prism / MultiMC")); }))
        << "the tiles never came";
    click_at_rest(wake, window, [](Ui& u) { return button_showing(u, "Prism / MultiMC"); });
    click_at_rest(wake, window, [](Ui& u) { return button_showing(u, "Bring it over"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), kLine).has_value(); }))
        << "no result line";
    // Checked once without waiting: the heading has to be there by the time the result line is.
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { EXPECT_TRUE(find_text(u, content_host(), "All set!")); }));
    click_at_rest(wake, window, [](Ui& u) { return button_showing(u, "Open profile"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "2 mods").has_value(); }))
        << "Open profile did not open it";
  });

  // Read back from the data folder after the window's run has ended, which proves the profile was
  // saved and not just shown. The size is asserted before the first entry is used.
  const auto profiles = dori_core::instance::load_all(world.home.data_dir());
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].name, "From Prism / MultiMC");
  EXPECT_EQ(dori::testsupport::tree_state(trees.data() / "PrismLauncher"), before) << "the source is never changed";
}

}  // namespace
}  // namespace dori_launcher::testing
