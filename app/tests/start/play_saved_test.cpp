// Play starts what the player saved and chose, once: a version saved in the
// profile dialog and memory saved in the settings reach the start and the
// launch bar without anything else reading the Play data again, and a
// profile whose game is starting or running never starts a second game.

#include <gtest/gtest.h>

#include <string>

#include "dori/core/launch/game_command.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/screens/profile/edit/instance_edit.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/system/game/game.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "start/play_fixture.hpp"
#include "start/settings_card.hpp"

namespace dori_launcher::launch {
namespace {

using testing::PlayShell;

std::uint64_t sixteen_gb() { return 16ull << 30; }

TEST(PlaySaved, TheVersionAndMemoryLastSavedAreWhatStarts) {
  PlayShell w;
  const auto previous = dori_core::launch::set_installed_memory_source(&sixteen_gb);
  dori::testsupport::write_zip(w.shell.world.resources / "gamejars/1.21.1.jar",
                               {{"fabric.mod.json", R"({"schemaVersion": 1, "id": "dori", "version": "2.0.0"})"}});
  w.app()->navigate(w.ui(), "home");
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.ui().text(w.shell.handles.launch_bar->sub).substr(0, 6), "1.21.4");

  // Edit Profile: the version changes.
  screens::instance_edit::save_profile(w.ui(), w.profile, {"Survival", "1.21.1", dori_core::instance::Icon::builtin("diamond")});
  ASSERT_TRUE(w.shell.settle_motion());
  // Memory & Java: automatic memory off is a fixed maximum, saved at once.
  screens::instance_settings::show(w.ui(), app::find_profile(w.shell.data_dir(), "survival").value(), nullptr);
  ASSERT_TRUE(w.shell.settle_motion());
  dori_launcher::testing::SettingsCard card{w.shell};
  card.section("Memory & Java");
  w.ui().activate(card.control("Automatic memory"));
  w.ui().set_input_text(card.control("Java arguments"), "-Dfoo=bar");
  // The close button saves what was typed.
  w.ui().fire_action(w.ui().lookup_all(*card.card(), ".icon-button-flat").front());
  ASSERT_TRUE(w.shell.settle_motion());
  ASSERT_FALSE(card.card());

  EXPECT_TRUE(w.shell.world.pulse_until(
      [&] { return w.ui().text(w.shell.handles.launch_bar->sub).substr(0, 6) == "1.21.1"; }))
      << "the launch bar follows the save: " << w.ui().text(w.shell.handles.launch_bar->sub);

  on_play(w.app(), w.ui());
  ASSERT_TRUE(w.wait_started());
  const dori_core::instance::Instance started = w.last_seen().profile;
  EXPECT_EQ(started.mc_version, "1.21.1");
  EXPECT_TRUE(started.ram_max_mb) << "the fixed memory";
  EXPECT_EQ(started.extra_jvm_args, "-Dfoo=bar");
  dori_core::launch::set_installed_memory_source(previous);
}

TEST(PlaySaved, AProfileStartingOrRunningNeverStartsASecondGame) {
  PlayShell w;
  const auto stop = w.shell.world.home.path() / "stop-game";
  w.game("echo '[10:00:00] [Render thread/INFO]: LWJGL Version: 3.3.3'; while [ ! -e '" + stop.string() +
         "' ]; do sleep 0.05; done; exit 0");
  w.app()->navigate(w.ui(), "home");
  ASSERT_TRUE(w.shell.settle_motion());

  // Three quick presses: the first starts, the others find it starting.
  for (int press = 0; press < 3; ++press) {
    on_play(w.app(), w.ui());
    w.shell.world.pulses(2);
  }
  ASSERT_TRUE(w.wait_started());
  // However far the first start got by then, the others were refused.
  const auto refused = [&] {
    return w.logged("[INFO] [play] Survival: already starting - click ignored") +
           w.logged("[INFO] [play] Survival: already running - click ignored");
  };
  EXPECT_EQ(refused(), 2u);

  // While it runs, a press from any road starts nothing and says why.
  const std::size_t running_before = w.logged("[INFO] [play] Survival: already running - click ignored");
  on_play(w.app(), w.ui());
  play_profile(w.ui(), w.profile);
  EXPECT_EQ(w.logged("[INFO] [play] Survival: already running - click ignored"), running_before + 2);
  EXPECT_TRUE(w.shell.find_text(w.shell.handles.window_root, "Survival is already running."));
  w.shell.world.pulses(5);
  EXPECT_EQ(w.starts(), 1u);
  EXPECT_EQ(dori_system::game::is_running("survival"), 1u);

  dori::testsupport::write_file(stop, "");
  ASSERT_TRUE(w.shell.world.pulse_until([] { return dori_system::game::running_games().empty(); }));
  // Its game gone, the profile starts again.
  on_play(w.app(), w.ui());
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.starts() == 2u; }));
}

}  // namespace
}  // namespace dori_launcher::launch
