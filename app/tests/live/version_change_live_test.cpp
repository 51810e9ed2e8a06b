// The version change in the launcher's real window on an X server (run
// under Xvfb), driven with xdotool: the profile settings' "Minecraft
// version" row, a target tile, the plan of a profile without mods, the
// move to its done view, and the Library's card showing the new version.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

TEST(LiveVersionChange, TheSettingsRowMovesTheProfileAndTheLibraryShowsIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  const auto data = shell.world().home.data_dir();
  const dori_core::instance::Instance profile = save_live_profile(data, "moving");
  const auto window_root = [](Ui&) { return app::app()->shell_handles().window_root; };

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "library"); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "1.21.4 \u00b7 0 mods").has_value(); }));
    const auto back_to_library = std::make_shared<const std::function<void(Ui&)>>(
        [](Ui& u) { app::app()->navigate(u, "library"); });
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { screens::instance_settings::show(u, profile, back_to_library); }));
    click_label(wake, window, "Minecraft version", window_root);
    click_label(wake, window, "1.21.1", window_root);
    click_label(wake, window, "Change this profile", window_root);
    click_label(wake, window, "Downgrade to 1.21.1", window_root);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return find_text(u, app::app()->shell_handles().window_root, "\"Live\" is on 1.21.1").has_value();
    })) << "the run never reached its done view";
    click_label(wake, window, "Done", window_root);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return u.lookup_all(app::app()->shell_handles().window_root, ".migrate-card").empty() &&
             find_text(u, content_host(), "1.21.1 \u00b7 0 mods").has_value();
    })) << "the Library's card did not show the new version";
  });
  EXPECT_EQ(app::find_profile(data, "moving")->mc_version, "1.21.1");
}

}  // namespace
}  // namespace dori_launcher::testing
