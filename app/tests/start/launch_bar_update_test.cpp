// The launch bar refreshed from the App over a real data folder: each of
// its states, the kill toast, the relaunch completion and the name of the
// server Play goes into.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/listed_game.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::shell::launch_bar {
namespace {

using testing::BuiltShell;
using testing::ListedGame;

// Matches whole strings: a text that merely contains the wanted words does not count.
bool has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// What the bar shows after update.
struct Shown {
  std::string name;
  std::string sub;
  std::string play;
  bool caret = false;
  bool solo = false;
  // Empty when the label is hidden, so a hidden label and a visible one without text compare
  // equal.
  std::string into;
  std::string status;
  std::string mods;  // "" when hidden
  bool run_box = false;
  std::string stop;
  // Compares the fields one by one, so a new field joins the check by itself; PrintTo and shown
  // must be extended by hand.
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a readable line when a comparison
// fails. Caret, solo and the run box appear as words when true.
void PrintTo(const Shown& s, std::ostream* out) {
  *out << "{" << s.name << " | " << s.sub << " | " << s.play << (s.caret ? " caret" : "") << (s.solo ? " solo" : "")
       << " | " << s.into << " | " << s.status << " | " << s.mods << (s.run_box ? " | run box " : " | ") << s.stop
       << "}";
}

Shown shown(dori_ui::ui::Ui& ui, const LaunchBar& bar) {
  // The node pointer is used without a null test, so the bar's nodes must be live when this is
  // called.
  const auto visible = [&](NodeId n) { return ui.node(n)->visible; };
  // Filled by position: the order must follow the fields of Shown. Two swapped texts would still
  // compile and show up as a wrong state.
  return {ui.text(bar.name),
          ui.text(bar.sub),
          ui.text(bar.play),
          visible(bar.caret),
          ui.has_class(bar.play, "play-button-solo"),
          visible(bar.into) ? ui.text(bar.into) : "",
          ui.text(bar.status),
          visible(bar.mods) ? ui.text(bar.mods) : "",
          visible(bar.run_box),
          ui.text(bar.stop)};
}

TEST(LaunchBarUpdate, EachStateOfTheBar) {
  const struct {
    const char* state;
    bool profile;
    bool signed_in;
    bool running;
    bool stop_requested;
    Shown want;
  } cases[] = {
      {"No profile", false, true, false, false,
       {"No profiles yet", "Create one to start playing", "CREATE PROFILE", false, true, "", "", "", false, "Stop"}},
      {"Signed out", true, false, false, false,
       {"Survival", "1.21.4 · Fabric", "SIGN IN", false, true, "to start playing", "Signed out", "2 mods", false,
        "Stop"}},
      {"Ready", true, true, false, false,
       {"Survival", "1.21.4 · Fabric", "PLAY", true, false, "to the title screen", "Ready", "2 mods", false, "Stop"}},
      {"Running", true, true, true, false,
       {"Survival", "1.21.4 · Fabric", "PLAY", true, false, "to the title screen", "", "2 mods", true, "Stop"}},
      {"Stopping", true, true, true, true,
       {"Survival", "1.21.4 · Fabric", "PLAY", true, false, "to the title screen", "", "2 mods", true, "Kill"}},
  };
  // A new shell for each state keeps the profile, the sign-in and the game of one row out of the
  // next.
  for (const auto& c : cases) {
    BuiltShell shell;
    // Three files go in and the rows expect "2 mods": the two jars count, notes.txt does not.
    if (c.profile) shell.add_profile(testing::survival_profile(), {"a.jar", "b.jar", "notes.txt"});
    if (c.signed_in) shell.sign_in();
    // Declared outside the if so that the listed game lives until the end of the pass, through the
    // update and the checks on the run box.
    std::optional<ListedGame> listed;
    if (c.running) {
      listed.emplace(shell.world.home.path(), testing::survival_profile());
      ASSERT_TRUE(listed->game) << c.state;
      // Set directly, without pressing Stop: this flag alone separates the rows "Running" and
      // "Stopping", and turns the caption from "Stop" to "Kill".
      listed->game->close_requested = c.stop_requested;
    }
    update(*shell.app, shell.ui());
    EXPECT_EQ(shown(shell.ui(), *shell.handles.launch_bar), c.want) << c.state;
    if (c.running) {
      // rfind with position 0 tests the start of the text. The rest is left open because the
      // elapsed time depends on how fast the test runs.
      EXPECT_EQ(shell.ui().text(shell.handles.launch_bar->uptime).rfind("Running  00:0", 0), 0u) << c.state;
    }
  }
}

TEST(LaunchBarUpdate, AnUpdateLeavesNoNodeBehind) {
  BuiltShell shell;
  shell.add_profile(testing::survival_profile());
  update(*shell.app, shell.ui());
  // Counted after a first update, so nodes made once by that update are part of the baseline. One
  // node left behind per update would then give before + 3.
  const std::size_t before = shell.ui().live_count();
  for (int i = 0; i < 3; ++i) update(*shell.app, shell.ui());
  EXPECT_EQ(shell.ui().live_count(), before);
}

// The outline the Play button's icon draws.
std::string glyph_outline(dori_ui::ui::Ui& ui, NodeId icon) {
  // Goes down through the first child at each level until a node draws an SVG path. A dead node or
  // a childless one without a path ends the walk with an empty string; a shape of another geometry
  // is passed through.
  for (NodeId at = icon;;) {
    const dori_ui::node::Node* n = ui.node(at);
    if (!n) return "";
    if (const auto* shape = n->kind.get<dori_ui::node::Shape>()) {
      // Returns a copy of the path, so the outline stays valid after the icon is destroyed, which
      // outline_of depends on.
      if (const auto* path = std::get_if<dori_ui::node::SvgPath>(&shape->geometry)) return std::string(*path->path);
    }
    if (n->children.empty()) return "";
    at = n->children.front();
  }
}

// Signed out, the button signs in: the player's icon, not the triangle;
// signed in it plays again, and the swap leaves no node behind.
TEST(LaunchBarUpdate, SignInShowsThePlayerAndPlayTheTriangle) {
  BuiltShell shell;
  dori_ui::ui::Ui& ui = shell.ui();
  shell.add_profile(testing::survival_profile());
  const LaunchBar& bar = *shell.handles.launch_bar;
  const auto button_glyph = [&] {
    // Gives an empty string when the button is no label or has no graphic, so a missing icon fails
    // the comparison with a real outline.
    const auto* label = ui.node(bar.play)->kind.get<dori_ui::node::LabelData>();
    return label && label->graphic ? glyph_outline(ui, *label->graphic) : std::string();
  };
  const auto outline_of = [&](const char* name) {
    const NodeId icon = ui.icon(name, {1, 1, 1, 1}, 16, 1.9);
    const std::string outline = glyph_outline(ui, icon);
    // The reference icon is destroyed at once; left alive, it would raise the live count compared
    // at the end of the test.
    ui.destroy(icon);
    return outline;
  };
  update(*shell.app, ui);
  EXPECT_EQ(ui.text(bar.play), "SIGN IN");
  EXPECT_EQ(button_glyph(), outline_of("user"));
  // Home's card takes the button, its icon beside the caption: the same.
  screens::home::show(shell.app, ui);
  ui.layout();
  EXPECT_EQ(ui.text(bar.caret_label), "Sign in");
  EXPECT_EQ(button_glyph(), outline_of("user"));
  // Taken once Home has placed the button, so the final comparison covers just the sign-in and the
  // icon swap it causes.
  const std::size_t before = ui.live_count();
  shell.sign_in();
  update(*shell.app, ui);
  EXPECT_EQ(ui.text(bar.caret_label), "Play");
  EXPECT_EQ(button_glyph(), outline_of("play"));
  EXPECT_TRUE(ui.live(bar.caret_label)) << "the caption stays beside the new icon";
  EXPECT_EQ(ui.live_count(), before);
}

TEST(LaunchBarUpdate, StopThenKillEndsTheGameAndSaysSo) {
  BuiltShell shell;
  shell.add_profile(testing::survival_profile());
  shell.sign_in();
  ListedGame listed(shell.world.home.path(), testing::survival_profile());
  ASSERT_TRUE(listed.game);
  update(*shell.app, shell.ui());
  const LaunchBar& bar = *shell.handles.launch_bar;

  // The first press asks the game to close and changes the caption at once, before another update
  // runs.
  shell.ui().fire_action(bar.stop);
  EXPECT_TRUE(listed.game->close_requested);
  EXPECT_EQ(shell.ui().text(bar.stop), "Kill");
  // This update rebuilds the bar from the game's state; it must not turn "Kill" back into "Stop".
  update(*shell.app, shell.ui());
  EXPECT_EQ(shell.ui().text(bar.stop), "Kill") << "the stop request is remembered";
  // The toast must be absent here, or finding it after the second press would prove nothing.
  EXPECT_FALSE(has(shell.texts(), "Survival killed"));

  shell.ui().fire_action(bar.stop);
  EXPECT_TRUE(has(shell.texts(), "Survival killed"));
  // Waits up to 20 seconds for the process to exit, so the kill is checked on the process and not
  // just by its toast.
  ASSERT_TRUE(listed.game->process->wait_timeout(std::chrono::seconds(20)));
}

TEST(LaunchBarUpdate, RelaunchThatTimedOutGivesTheButtonsBack) {
  BuiltShell shell;
  const LaunchBar& bar = *shell.handles.launch_bar;
  ListedGame listed(shell.world.home.path(), testing::survival_profile());
  ASSERT_TRUE(listed.game);
  // Sets up by hand how the bar looks during a relaunch, both buttons disabled and the caption
  // changed, so relaunch_done can be tested without waiting for a real timeout.
  for (const NodeId b : {bar.stop, bar.relaunch}) shell.ui().set_disable(b, true);
  shell.ui().set_text(bar.relaunch, "Closing...");

  // The last argument says whether the game ended. With true the caption is left alone and no
  // popup opens.
  relaunch_done(*shell.app, shell.ui(), *listed.game, true);
  EXPECT_TRUE(shell.ui().popups().empty()) << "an ended game starts again, no message";
  EXPECT_EQ(shell.ui().text(bar.relaunch), "Closing...");

  relaunch_done(*shell.app, shell.ui(), *listed.game, false);
  EXPECT_FALSE(shell.ui().node(bar.stop)->disabled);
  EXPECT_FALSE(shell.ui().node(bar.relaunch)->disabled);
  EXPECT_EQ(shell.ui().text(bar.relaunch), "Relaunch");
  // The first call opened no popup, so this one belongs to the timeout.
  EXPECT_EQ(shell.ui().popups().size(), 1u);
  const auto texts = shell.texts();
  EXPECT_TRUE(has(texts, "Couldn't relaunch"));
  EXPECT_TRUE(has(texts, "The game is taking long to close. Close it yourself, then press Play."));
}

TEST(LaunchBarUpdate, TheServerNameComesFromTheSavedList) {
  BuiltShell shell;
  // The list covers the edge cases: a port other than 25565, an entry without a name, and a fourth
  // entry that repeats the first address in other letter case.
  shell.save_servers({{"Hypixel", "mc.hypixel.net", 25565},
                      {"Home", "home.example.org", 25566},
                      {"", "nameless.example.org", 25565},
                      {"Second", "MC.Hypixel.net", 25565}});
  const struct {
    const char* address;
    const char* want;
  } cases[] = {
      {"MC.HYPIXEL.NET", "Hypixel"},  // letter case aside, the first match names it
      {"home.example.org:25566", "Home"},
      {"home.example.org", "home.example.org"},  // another port
      {"nameless.example.org", "nameless.example.org"},
      {"play.example.com", "play.example.com"},
  };
  // An address without a port is looked up with 25565, so "home.example.org" misses the entry
  // saved with 25566. With no match, or a match without a name, the address itself comes back as
  // it was given.
  for (const auto& c : cases) EXPECT_EQ(app::server_for_target(shell.data_dir(), c.address), c.want) << c.address;
}

}  // namespace
}  // namespace dori_launcher::shell::launch_bar
