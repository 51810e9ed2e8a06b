// A launcher toggle of the Settings page in the launcher's real window on an
// X server (run under Xvfb), on a stand-in card: a click stores it, and the
// card built again from the stored settings shows it as clicked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dori/core/settings/settings.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/settings/controls.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori_core::settings::Settings;

TEST(LiveSettingsToggle, AClickedSwitchIsKeptWhenTheCardIsBuiltAgain) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    NodeId box;
    // The card as the page builds it, from the stored settings.
    const auto build = [&box](Ui& u) {
      Settings stored;
      {
        const dori::thread::AllowBlocking small_config_record;
        stored = Settings::load(app::app()->env().data_dir);
      }
      const NodeId card = u.vbox({widgets::text_label(u, "settings-card-title", "Updates & system")}, 2);
      u.add_class(card, "settings-card");
      box = u.check_box("");
      u.set_selected(box, stored.auto_update);
      widgets::on_action(u, box, [b = box](Ui& ui) {
        screens::settings::setting_toggle(ui, b, &Settings::auto_update);
      });
      screens::settings::row(u, card, "Automatic updates", "Downloads updates in the background - you just restart",
                             std::nullopt, {box});
      app::app()->set_content(u, card);
    };
    std::filesystem::path data;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      data = app::app()->env().data_dir;
      build(u);
    }));
    const bool before = Settings::load(data).auto_update;
    click_at_rest(wake, window, [&](Ui&) { return box; });
    ASSERT_TRUE(StartWorld::wait_for([&] { return Settings::load(data).auto_update != before; }))
        << "the click was never stored";
    ASSERT_TRUE(on_ui(wake, build));
    bool shown = before;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { shown = widgets::is_selected(u, box); }));
    EXPECT_EQ(shown, !before);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
