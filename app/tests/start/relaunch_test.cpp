// Relaunching a running game from the launch bar: the buttons while it
// closes, the close request or the stop, and the start that follows.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "start/listed_game.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::app {
namespace {

namespace fs = std::filesystem;
using testing::BuiltShell;
using testing::ListedGame;

// A game that ends once its close request is written.
constexpr const char* kClosesOnRequest =
    "while [ ! -e \"$(dirname \"$0\")/profile/dori/close-request\" ]; do sleep 0.05; done\n";

TEST(Relaunch, TheGameClosesThenStartsAgain) {
  const struct {
    const char* name;
    const char* script;
    bool request_writable;
  } cases[] = {
      {"the close request", kClosesOnRequest, true},
      {"a close request that cannot be written: the stop", "exec sleep 600\n", false},
  };
  for (const auto& c : cases) {
    BuiltShell shell;
    const shell::launch_bar::LaunchBar& bar = *shell.handles.launch_bar;
    const fs::path dir = shell.world.home.path() / "game";
    fs::create_directories(dir);
    // A file where the profile folder would be: nothing can be written under it.
    if (!c.request_writable) dori::testsupport::write_file(dir / "profile", "");
    ListedGame listed(dir, testing::survival_profile(), "mc.example.net", c.script);
    ASSERT_TRUE(listed.game) << c.name;

    const std::size_t before = widgets::completions::waiting();
    shell.app->relaunch_running(shell.ui(), listed.game);
    EXPECT_EQ(shell.ui().text(bar.relaunch), "Closing...") << c.name;
    EXPECT_TRUE(shell.ui().node(bar.relaunch)->disabled) << c.name;
    EXPECT_TRUE(shell.ui().node(bar.stop)->disabled) << c.name;
    EXPECT_EQ(fs::exists(dir / "profile/dori/close-request"), c.request_writable) << c.name;

    ASSERT_TRUE(shell.world.pulse_until([&] { return widgets::completions::waiting() == before; })) << c.name;
    EXPECT_TRUE(listed.game->process->exit_status().has_value()) << c.name;
    EXPECT_TRUE(shell.ui().popups().empty()) << c.name << ": ended, so no message";
  }
}

TEST(Relaunch, WithoutALaunchBarNothingHappens) {
  testing::StartWorld world;
  const AppPtr app = world.set_up();
  const fs::path dir = world.home.path() / "game";
  fs::create_directories(dir);
  ListedGame listed(dir, testing::survival_profile());
  ASSERT_TRUE(listed.game);
  const std::size_t before = widgets::completions::waiting();
  app->relaunch_running(world.ui, listed.game);
  EXPECT_EQ(widgets::completions::waiting(), before);
  EXPECT_FALSE(fs::exists(dir / "profile/dori/close-request"));
  EXPECT_TRUE(listed.game->is_running());
}

}  // namespace
}  // namespace dori_launcher::app
