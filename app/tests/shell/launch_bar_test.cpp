/*
 * Tests the launch bar from its text functions up to its nodes. build creates the nodes in a Ui
 * and returns a LaunchBar with their ids and some shared state; show_target and show_run_state
 * then put a profile and a run state onto them, and the tests read texts, classes and visibility
 * back from the Ui. Some parts react by themselves: pressing Stop changes the button, and setting
 * a status text or showing the progress value changes which rows are visible.
 */
#include "dori/launcher/shell/launch_bar.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::launch_bar {
namespace {

using dori_ui::ui::Ui;

// Versions have to be compared by number: as text, 1.21.4 would sort after 1.21.11 and wrongly get
// a renderer. Below 1.21.11 the given renderer is ignored, and "default" reads as Vulkan on 26.2.
TEST(LaunchBarText, SubTextAddsTheRendererOnlyWhereAChoiceIsOffered) {
  const struct {
    const char* version;
    const char* renderer;
    const char* want;
  } cases[] = {
      {"1.21.4", "vulkan", "1.21.4 · Fabric"},
      {"1.21.10", "opengl", "1.21.10 · Fabric"},
      {"1.21.11", "opengl", "1.21.11 · Fabric · OpenGL"},
      {"1.21.11", "vulkan", "1.21.11 · Fabric · Vulkan"},
      {"26.1", "opengl", "26.1 · Fabric · OpenGL"},
      {"26.2", "default", "26.2 · Fabric · Vulkan"},
      {"27.0", "opengl", "27.0 · Fabric · OpenGL"},
  };
  for (const auto& c : cases) EXPECT_EQ(sub_text(c.version, c.renderer), c.want) << c.version << " " << c.renderer;
}

// Part seconds are cut off, not rounded, so 3,599,999 ms is still 59:59. 3,909,000 ms is 3909 s,
// or 1 h, 5 min and 9 s. A negative time counts as zero.
TEST(LaunchBarText, UptimeShowsHoursFromTheFirstFullHour) {
  const struct {
    std::int64_t elapsed_ms;
    const char* want;
  } cases[] = {
      {0, "Running  00:00"},
      {309'000, "Running  05:09"},
      {3'599'000, "Running  59:59"},
      {3'599'999, "Running  59:59"},
      {3'600'000, "Running  1:00:00"},
      {3'909'000, "Running  1:05:09"},
      {-5'000, "Running  00:00"},  // a clock set back before the start
  };
  constexpr std::int64_t kStart = 1'700'000'000'000;
  for (const auto& c : cases) EXPECT_EQ(uptime_text(kStart, kStart + c.elapsed_ms), c.want) << c.elapsed_ms;
}

TEST(LaunchBarText, ModsIntoAndCaption) {
  EXPECT_EQ(mods_text(0), "0 mods");
  EXPECT_EQ(mods_text(1), "1 mod");
  EXPECT_EQ(mods_text(12), "12 mods");
  EXPECT_EQ(into_text(true, std::string("Hypixel")), "into Hypixel");
  EXPECT_EQ(into_text(true, std::nullopt), "to the title screen");
  // When the first argument is false, the server is ignored even though one is given.
  EXPECT_EQ(into_text(false, std::string("Hypixel")), "to start playing");
  EXPECT_EQ(caption_case("PLAY"), "Play");
  EXPECT_EQ(caption_case("SIGN IN"), "Sign in");
  // The first letter is handled apart from the rest, so the empty text is a case of its own.
  EXPECT_EQ(caption_case(""), "");
}

// The bar's visible state after show_target and show_run_state.
struct Shown {
  std::string play;
  bool caret = false;
  bool solo = false;
  bool run_box = false;
  std::string stop;
  bool tip = false;
};

// Reads everything from the nodes, so it sees what the bar shows and not what it was told.
Shown shown(Ui& ui, const LaunchBar& bar) {
  return {ui.text(bar.play), ui.node(bar.caret)->visible, ui.has_class(bar.play, "play-button-solo"),
          ui.node(bar.run_box)->visible, ui.text(bar.stop), ui.node(bar.stop)->tooltip != nullptr};
}

TEST(LaunchBarStates, EachStateShowsItsButtonCaretAndRunBox) {
  // The states need callbacks to pass on, but no button is pressed here.
  const auto noop = std::make_shared<const std::function<void(Ui&)>>([](Ui&) {});
  const struct {
    const char* state;
    const char* action;
    bool signed_in;
    bool running;
    bool stop_requested;
    Shown want;
  } cases[] = {
      {"No profile", "CREATE PROFILE", false, false, false, {"CREATE PROFILE", false, true, false, "Stop", false}},
      {"Signed out", "SIGN IN", false, false, false, {"SIGN IN", false, true, false, "Stop", false}},
      {"Ready", "PLAY", true, false, false, {"PLAY", true, false, false, "Stop", false}},
      {"Running", "PLAY", true, true, false, {"PLAY", true, false, true, "Stop", false}},
      {"Stopping", "PLAY", true, true, true, {"PLAY", true, false, true, "Kill", true}},
  };
  for (const auto& c : cases) {
    // A new Ui and bar for each case, so no state can lean on what the one before left behind.
    Ui ui;
    const LaunchBar bar = build(ui);
    show_target(bar, ui, {"Survival", "1.21.4 · Fabric", c.action, std::nullopt, c.signed_in});
    // Called after show_target, and neither may undo the other: a running game keeps PLAY and its
    // caret beside the run box.
    show_run_state(bar, ui, c.running, 0, noop, noop, c.stop_requested);
    const Shown s = shown(ui, bar);
    EXPECT_EQ(s.play, c.want.play) << c.state;
    EXPECT_EQ(s.caret, c.want.caret) << c.state;
    EXPECT_EQ(s.solo, c.want.solo) << c.state;
    EXPECT_EQ(s.run_box, c.want.run_box) << c.state;
    EXPECT_EQ(s.stop, c.want.stop) << c.state;
    EXPECT_EQ(s.tip, c.want.tip) << c.state;
  }
}

TEST(LaunchBarStates, TheLabelFlagMovesTheActionToTheCaptionAndHidesTheCaret) {
  Ui ui;
  LaunchBar bar = build(ui);
  *bar.label_flag = true;
  // The flag is set before this call, which acts on it. Signed in with PLAY would otherwise show
  // the caret, so it is the flag that hides it.
  show_target(bar, ui, {"Survival", "", "PLAY", std::nullopt, true});
  EXPECT_EQ(ui.text(bar.caret_label), "Play");
  EXPECT_EQ(ui.text(bar.play), "");
  EXPECT_FALSE(ui.node(bar.caret)->visible);
  EXPECT_TRUE(ui.has_class(bar.play, "play-button-solo"));
}

TEST(LaunchBarStop, StopTwiceAsksToCloseThenKills) {
  Ui ui;
  const LaunchBar bar = build(ui);
  int stops = 0;
  int kills = 0;
  show_run_state(bar, ui, true, 0, std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++stops; }),
                 std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++kills; }), false);
  // The first press calls stop and turns the button into Kill by itself, with no further
  // show_run_state.
  ui.fire_action(bar.stop);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(kills, 0);
  EXPECT_EQ(ui.text(bar.stop), "Kill");
  ASSERT_NE(ui.node(bar.stop)->tooltip, nullptr);
  EXPECT_EQ(*ui.node(bar.stop)->tooltip->text, kKillTip);
  ui.fire_action(bar.stop);
  // The second press must call kill alone and not ask to stop again.
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(kills, 1);
  // A refresh after the game ended hides the run box and offers Stop again.
  show_run_state(bar, ui, false, 0, nullptr, nullptr, false);
  EXPECT_FALSE(ui.node(bar.run_box)->visible);
  EXPECT_EQ(ui.text(bar.stop), "Stop");
  EXPECT_EQ(ui.node(bar.stop)->tooltip, nullptr);
}

TEST(LaunchBarStop, RefreshingWhileRunningKeepsOneTicker) {
  Ui ui;
  const LaunchBar bar = build(ui);
  show_run_state(bar, ui, true, 0, nullptr, nullptr, false);
  // Taken after the first call, so the ticker is already counted; a second ticker from any of the
  // 20 refreshes would raise the number.
  const std::size_t first = ui.animation_count();
  for (int i = 0; i < 20; ++i) show_run_state(bar, ui, true, 0, nullptr, nullptr, false);
  EXPECT_EQ(ui.animation_count(), first);
  show_run_state(bar, ui, false, 0, nullptr, nullptr, false);
  // Ending the run must also drop the ticker from the shared run state.
  EXPECT_FALSE(bar.run->borrow()->ticker.has_value());
}

TEST(LaunchBarNodes, ChildrenInTheirOrder) {
  Ui ui;
  const LaunchBar bar = build(ui);
  const std::vector<NodeId> children = ui.children(bar.root);
  // The order of the children is the order in the bar. Child 3 is covered only by the count.
  ASSERT_EQ(children.size(), 8u);
  EXPECT_EQ(children[0], bar.switcher);
  EXPECT_EQ(children[1], bar.hairline);
  EXPECT_EQ(children[2], bar.status_row);
  EXPECT_EQ(children[4], bar.status_line);
  EXPECT_EQ(children[5], bar.run_box);
  EXPECT_EQ(children[6], bar.mods_button);
  EXPECT_EQ(children[7], bar.play_stack);
  EXPECT_TRUE(ui.has_class(bar.root, "launchbar"));
  EXPECT_EQ(ui.children(bar.play_stack), (std::vector<NodeId>{bar.play_row, bar.progress_box}));
  EXPECT_EQ(ui.children(bar.play_row), (std::vector<NodeId>{bar.play, bar.caret}));
  ASSERT_NE(ui.node(bar.switcher)->tooltip, nullptr);
  EXPECT_EQ(*ui.node(bar.switcher)->tooltip->text, "Switch profile");
  EXPECT_TRUE(ui.has_class(bar.switcher, "profile-switcher"));
  EXPECT_TRUE(ui.has_class(bar.mods_button, "launch-mods"));
}

TEST(LaunchBarNodes, StatusTextsShowTheirRowsOnlyWhileNotEmpty) {
  Ui ui;
  const LaunchBar bar = build(ui);
  // Both flags must be set for a row to count as shown.
  const auto visible = [&](NodeId n) { return ui.node(n)->visible && ui.node(n)->managed; };
  EXPECT_FALSE(visible(bar.status_line));
  EXPECT_FALSE(visible(bar.hairline));
  EXPECT_FALSE(visible(bar.status_row));
  // Setting the text is enough to show the row. status controls status_line, while status_text
  // controls the hairline and status_row together.
  ui.set_text(bar.status, "Ready");
  EXPECT_TRUE(visible(bar.status_line));
  ui.set_text(bar.status_text, "Joining");
  EXPECT_TRUE(visible(bar.hairline));
  EXPECT_TRUE(visible(bar.status_row));
  ui.set_text(bar.status, "");
  ui.set_text(bar.status_text, "");
  EXPECT_FALSE(visible(bar.status_line));
  EXPECT_FALSE(visible(bar.hairline));
}

TEST(LaunchBarNodes, ShowingTheProgressValueSwapsThePlayRowForTheProgressBox) {
  Ui ui;
  const LaunchBar bar = build(ui);
  const auto visible = [&](NodeId n) { return ui.node(n)->visible; };
  EXPECT_TRUE(visible(bar.play_row));
  EXPECT_FALSE(visible(bar.progress_box));
  // The visibility of this one node is the switch: play row and progress box follow it, and
  // exactly one of the two is shown.
  ui.set_visible(bar.progress_value, true);
  EXPECT_FALSE(visible(bar.play_row));
  EXPECT_TRUE(visible(bar.progress_box));
  // The fill is measured against the box's width, so the box gets one by hand: 0.25 of 200 is 50.
  ui.resize(bar.progress_box, 200, 50);
  ui.set_progress(bar.progress_value, 0.25);
  EXPECT_EQ(ui.node(bar.progress_fill)->max_width, 50);
  ui.set_visible(bar.progress_value, false);
  EXPECT_TRUE(visible(bar.play_row));
  EXPECT_FALSE(visible(bar.progress_box));
}

}  // namespace
}  // namespace dori_launcher::shell::launch_bar
