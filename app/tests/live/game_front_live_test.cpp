// Bringing a running game's window to the front on the test's X display
// with openbox: the game's process tree is walked (the window belongs to a
// child of the listed process, as behind a sandbox's wrapper), a click on
// the Running card's row makes that window the active one, and without a
// window of the game the running-game page opens and Back returns Home.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "dori/core/files/files.hpp"
#include "dori/launcher/screens/home/game_front.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/proc_table.hpp"
#include "start/home_cards_fixture.hpp"
#include "start/listed_game.hpp"
#include "x_window.hpp"

namespace dori_launcher::testing {
namespace {

namespace panels = screens::home::panels;
namespace proc_table = dori_system::proc_table;

// A game whose listed process is a shell that starts the real one.
constexpr const char* kWrapper = "sleep 600 &\nwait\n";

// The listed process's child running `sleep`, once it runs.
std::optional<pid_t> sleeping_child(pid_t parent) {
  std::optional<pid_t> found;
  const bool ran = StartWorld::wait_for([&] {
    const std::vector<pid_t> tree = proc_table::descendants(proc_table::snapshot(), parent);
    for (const pid_t pid : tree) {
      const auto cmdline = dori_core::files::read_file("/proc/" + std::to_string(pid) + "/cmdline");
      if (pid != parent && cmdline && cmdline->starts_with("sleep")) found = pid;
    }
    return found.has_value();
  });
  return ran ? found : std::nullopt;
}

TEST(GameFront, TheWalkFindsTheChildOfTheListedProcess) {
  dori::testsupport::TempDir dir;
  ListedGame game(dir.path(), game_profile("Wrapped", "1.21.4"), std::nullopt, kWrapper);
  ASSERT_TRUE(game.game);
  const std::optional<pid_t> child = sleeping_child(game.game->process->pid());
  ASSERT_TRUE(child);
  const std::vector<pid_t> tree = proc_table::descendants(proc_table::snapshot(), game.game->process->pid());
  EXPECT_EQ(tree.front(), game.game->process->pid());
  EXPECT_NE(std::find(tree.begin(), tree.end(), *child), tree.end());
}

TEST(GameFront, AnEndedGameIsNotLookedFor) {
  dori::testsupport::TempDir dir;
  ListedGame game(dir.path(), game_profile("Quick", "1.21.4"), std::nullopt, "exit 0\n");
  ASSERT_TRUE(game.game);
  ASSERT_TRUE(game.game->process->wait_timeout(std::chrono::seconds(20)));
  EXPECT_FALSE(screens::home::bring_to_front(*game.game->process));
}

class GameFrontOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!manager_.running() || !manager_.ready()) GTEST_SKIP() << "no openbox (scripts/install-deps installs it)";
    panel_ = shell_.running_card(card_);
    panel_.show_window = screens::home::show_running_window;
  }
  void TearDown() override {
    EXPECT_TRUE(shell_.world.settle());
  }
  // The row of the only game, clicked.
  void click_row() {
    panels::running(panel_, shell_.ui());
    const std::vector<NodeId> rows = shell_.ui().children(panel_.list_box);
    ASSERT_EQ(rows.size(), 1u);
    shell_.click(with_class(shell_.ui(), rows[0], "run-name").at(0));
  }
  bool shows(std::string_view cls) { return shell_.ui().has_class(shell_.page(), cls); }

  WindowManager manager_;
  CardsShell shell_;
  NodeId card_;
  panels::RunningPanel panel_;
};

TEST_F(GameFrontOnX, ARowClickMakesTheWindowOfTheGamesChildActive) {
  ListedGame game(shell_.world.home.path(), game_profile("Wrapped", "1.21.4"), std::nullopt, kWrapper);
  ASSERT_TRUE(game.game);
  const std::optional<pid_t> child = sleeping_child(game.game->process->pid());
  ASSERT_TRUE(child);
  ClientWindow game_window("Fake game", *child);
  ClientWindow other("Other program", ::getpid());
  ASSERT_TRUE(game_window.open() && other.open());
  // Another program has the focus; asked again until the window manager has
  // mapped it (a busy openbox may still be placing the windows).
  ASSERT_TRUE(StartWorld::wait_for([&] {
    if (active_window_title() == "Other program") return true;
    other.activate();
    return false;
  })) << "another program's window never became the active one";

  const NodeId card_page = shell_.page();
  click_row();
  EXPECT_TRUE(shell_.world.pulse_until([] { return active_window_title() == "Fake game"; }));
  shell_.world.pulses(3);
  EXPECT_EQ(shell_.page(), card_page) << "the running-game page stays closed";
}

TEST_F(GameFrontOnX, WithoutAWindowTheRunningGamePageOpensAndBackReturnsHome) {
  ListedGame game(shell_.world.home.path(), game_profile("Windowless", "1.21.4"), std::nullopt, kWrapper);
  ASSERT_TRUE(game.game);
  click_row();
  ASSERT_TRUE(shell_.world.pulse_until([&] { return shows("run-page"); }));
  const std::vector<NodeId> back = with_class(shell_.ui(), shell_.page(), "back-icon-button");
  ASSERT_EQ(back.size(), 1u);
  shell_.click(back[0]);
  EXPECT_TRUE(shell_.world.pulse_until([&] { return shows("home-glass"); }));
}

}  // namespace
}  // namespace dori_launcher::testing
