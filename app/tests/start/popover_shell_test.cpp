// The Play-into popover opened from the launch bar's caret in the shell at
// 1240 x 790: its rows, place, style, entrance and picture.
// DORI_UPDATE_GOLDEN=1 writes the picture anew.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "paint/paint_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::shell::popover {
namespace {

using dori_ui::ui::Ui;
using testing::BuiltShell;

// A shell with a profile, three saved servers and the launch bar placed at
// the foot of the content area, as Home places it.
struct PlayIntoShell {
  BuiltShell shell;
  const launch_bar::LaunchBar& bar;

  explicit PlayIntoShell(bool scripted) : shell(scripted), bar(*shell.handles.launch_bar) {
    shell.add_profile(testing::survival_profile());
    shell.save_servers({{"Hypixel", "mc.hypixel.localhost", 25565},
                        {"Home server", "home.localhost", 25566},
                        {"", "play.localhost", 25565}});
    shell.sign_in();

    const NodeId grow = ui().region();
    ui().set_vgrow(grow, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
    const NodeId page = ui().vbox({grow, bar.root}, 0);
    ui().insert_child(shell.handles.content_host, Ui::kEnd, page);
    launch_bar::update(*shell.app, ui());
    shell.world.pulses(2);
  }
  Ui& ui() { return shell.ui(); }
  // Presses the caret until the popover shows (a press within 300 ms of a
  // close on the same caret is swallowed once); its panel, or none.
  std::optional<NodeId> open() {
    for (int press = 0; press < 2 && !panel(); ++press) ui().fire_action(bar.caret);
    return panel();
  }
  // The open popover's panel, or none.
  std::optional<NodeId> panel() {
    if (ui().popups().empty()) return std::nullopt;
    return ui().popups().back().content;
  }
};

TEST(PopoverInShell, PlayIntoRowsPlaceStyleAndPicture) {
  PlayIntoShell w(true);
  const auto panel = w.open();
  w.shell.world.pulses(2);
  // The profile's icon is decoded on a worker: the picture waits for it.
  ASSERT_TRUE(w.shell.world.settle());
  ASSERT_TRUE(panel);
  EXPECT_EQ(w.shell.texts_under(*panel),
            (std::vector<std::string>{"PLAY SURVIVAL INTO", "Title screen", "No server, just the game", "Hypixel",
                                      "mc.hypixel.localhost", "Home server", "home.localhost:25566",
                                      "play.localhost"}));
  const auto caret = w.ui().bounds_in_scene(w.bar.caret);
  const auto box = w.ui().bounds_in_scene(*panel);
  EXPECT_EQ(box.width, 320);
  EXPECT_NEAR(box.x + box.width, caret.x + caret.width, 0.5) << "right edges aligned";
  EXPECT_NEAR(box.y + box.height + kGap, caret.y, 0.5) << "above the caret";
  const NodeId scroll = w.ui().children(*panel).front();
  EXPECT_EQ(w.ui().bounds_in_scene(scroll).height, 52 * 4 + 40);

  const std::string style = *w.ui().node(*panel)->inline_style;
  EXPECT_EQ(style.rfind("-dori-background: ", 0), 0u) << "the theme's colours come along: " << style;
  EXPECT_EQ(style.find("-fx-background-color: -dori-background;"), std::string::npos);
  EXPECT_TRUE(style.ends_with(kTint));
  EXPECT_EQ(w.ui().node(*panel)->opacity, 1) << "no entrance with reduced motion";

  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "popover_play_into_x1"));
}

TEST(PopoverInShell, EntersUnlessMotionIsReduced) {
  PlayIntoShell w(false);
  const auto panel = w.open();
  ASSERT_TRUE(panel);
  EXPECT_EQ(w.ui().node(*panel)->opacity, 0);
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().node(*panel)->opacity == 1; }));
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().node(*panel)->translate_y == 0; }));
}

TEST(PopoverInShell, TheCaretTogglesAndClosedPanelsAreFreed) {
  PlayIntoShell w(true);
  const std::size_t before = w.ui().live_count();
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(w.open()) << round;
    w.shell.world.pulses(2);
    w.ui().fire_action(w.bar.caret);
    EXPECT_FALSE(w.panel()) << "the second press closes it, round " << round;
    w.shell.world.pulses(2);
    EXPECT_EQ(w.ui().live_count(), before) << "round " << round;
  }
}

}  // namespace
}  // namespace dori_launcher::shell::popover
