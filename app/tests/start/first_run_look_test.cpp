// The first run's look step over the main window's shell: the look defaults
// written before the card, the steps it opens at, its entrance and close,
// and the Getting-started card that follows once per data folder (its
// marker, its rows, its close), described and pictured (DORI_UPDATE_GOLDEN=1
// writes them anew).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/guards.hpp"
#include "dori/launcher/screens/customize/first_run.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/customize/getting_started.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "held_look_writer.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/primary_click.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::customize {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_or_empty;
using dori::testsupport::write_file;
using dori_core::data::client_import::Source;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using testing::BuiltShell;

// One offered source is enough to add the second step, "Bring your stuff". With an empty offer the
// step list holds "Sign in" alone.
std::vector<Source> one_launcher() { return {{.label = "Lunar", .name = "Lunar profile"}}; }

// Owns a shell and looks up what the step and the card leave in it. With scripted true there is no
// entrance motion, no marker and no card, so the tests that need the card or a real fade pass
// false.
struct FirstRun {
  BuiltShell shell;
  // Nothing chosen yet, as on a first run.
  explicit FirstRun(bool scripted) : shell(scripted) { testing::forget_menu_looks(shell.data_dir()); }
  Ui& ui() { return shell.ui(); }
  // Builds the path only. Whether the file is there is for the test to check.
  fs::path config(const std::string& name) { return shell.data_dir() / "config" / name; }
  // The Getting-started cards in the content area.
  std::vector<NodeId> cards() { return ui().lookup_all(shell.handles.content_host, ".warm-up-holder"); }
  // The state outlives the nodes it names, so the overlay's id can still be asked about after the
  // fade has removed the node.
  bool gone(const onboarding::StatePtr& state) { return !ui().live(*state->overlay); }
  // The card shown after a fresh fade's end, its marker looked at first.
  void show() {
    // A bare region stands in for the overlay that has just faded. Settling is needed because the
    // card is added only after the marker has been looked at away from the UI thread.
    show_getting_started(ui(), ui().region(), shell.handles.window_root);
    EXPECT_TRUE(shell.world.settle());
  }
  NodeId in_card(NodeId card, const std::string& text) {
    // A missing text is recorded as a failure and an empty id returned: the ASSERT macros return
    // without a value and can't be used in a function that returns one.
    const auto found = testing::find_text(ui(), card, text);
    EXPECT_TRUE(found) << text;
    return found.value_or(NodeId{});
  }
};

TEST(FirstRunLook, NothingChosenWritesBothDefaultsBeforeTheCardAndChosenLooksStay) {
  FirstRun w(true);
  {
    // While this scope lasts the writer is held back, so the two absence checks don't race with
    // it. They show that the step itself writes neither file on the UI thread.
    testing::HeldWriter held;
    const auto on_ui = dori::thread::mark_ui_thread();  // as the onboarding opens it
    first_run_look_step(w.ui(), {}, 0);
    EXPECT_FALSE(fs::exists(w.config("dori-screens.json"))) << "the look writer's to write";
    EXPECT_FALSE(fs::exists(w.config("menu-theme.json")));
  }
  // The held writer was let go at the end of the block above. Both files are waited for here,
  // before they are read.
  ASSERT_TRUE(w.shell.world.settle());
  // The whole text is compared, so key order, indentation and the lack of a final newline count
  // too.
  EXPECT_EQ(read_or_empty(w.config("dori-screens.json")),
            "{\n  \"advancements\": true,\n  \"controls\": true,\n  \"statistics\": true,\n"
            "  \"resourcePacks\": true,\n  \"title\": true,\n  \"pause\": true,\n  \"servers\": true,\n"
            "  \"worlds\": true,\n  \"dialogs\": true,\n  \"chosen\": true\n}");
  EXPECT_EQ(read_or_empty(w.config("menu-theme.json")), R"({"theme":"glass","chosen":true})");

  // These looks differ from the defaults (servers off, classic for glass), so an overwrite would
  // show. Settling before the files are read gives a late write time to land and be caught.
  FirstRun again(true);
  write_file(again.config("dori-screens.json"), R"({"servers":false,"chosen":true})");
  write_file(again.config("menu-theme.json"), R"({"theme":"classic","chosen":true})");
  first_run_look_step(again.ui(), {}, 0);
  ASSERT_TRUE(again.shell.world.settle());
  EXPECT_EQ(read_or_empty(again.config("dori-screens.json")), R"({"servers":false,"chosen":true})");
  EXPECT_EQ(read_or_empty(again.config("menu-theme.json")), R"({"theme":"classic","chosen":true})");
}

TEST(FirstRunLook, TheStartStepIsKeptWithinTheSteps) {
  // A start past the end becomes the last step. One source makes two steps, so 5 becomes index 1;
  // an empty offer makes one step, so 5 becomes index 0.
  const struct {
    std::vector<Source> offer;
    std::size_t start;
    std::size_t current;
    std::vector<std::string> steps;
  } cases[] = {
      {{}, 0, 0, {"1", "Sign in"}},
      {{}, 5, 0, {"1", "Sign in"}},
      {one_launcher(), 0, 0, {"1", "Sign in", "2", "Bring your stuff"}},
      {one_launcher(), 5, 1, {"Sign in", "2", "Bring your stuff"}},  // a tick for the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    FirstRun w(true);
    const onboarding::StatePtr state = first_run_look_step(w.ui(), c.offer, c.start);
    EXPECT_EQ(state->current, c.current);
    EXPECT_EQ(w.shell.texts_under(state->step_list), c.steps);
  }
}

TEST(FirstRunLook, TheScriptedModeShowsTheCardWithoutMotionWhateverDoriMotionSays) {
  // Set before the shell is built and restored after it is gone, so the request for motion holds
  // for the shell's whole life.
  const dori::testsupport::ScopedEnv motion(dori_system::properties::env_name("dori.motion"), "true");
  FirstRun w(true);
  const onboarding::StatePtr state = first_run_look_step(w.ui(), {}, 0);
  const NodeId card = w.ui().children(*state->overlay).front();
  // Read straight after the step opens, with no pulse between: an entrance would still be at its
  // starting opacity or scale. The last check also rules out one that is waiting to run.
  EXPECT_EQ(w.ui().node(*state->overlay)->opacity, 1);
  EXPECT_EQ(w.ui().node(card)->scale_x, 1);
  EXPECT_FALSE(testing::finite_motion_under(w.ui(), *state->overlay));
}

TEST(FirstRunLook, TwoClosesStartOneFadeAndTheImportOpensDuringIt) {
  FirstRun w(false);
  const onboarding::StatePtr state = first_run_look_step(w.ui(), one_launcher(), 1);
  // The entrance ends first, so the animations counted below aren't mixed with one still bringing
  // the card in.
  ASSERT_TRUE(w.shell.settle_motion());
  // Must be set before the close, which reads it to decide whether to open the import page.
  state->import_chosen = true;
  close_onboarding(w.ui(), state);
  // Counted after the first close, so its fade is included. An equal count after the second close
  // means no other fade was added.
  const std::size_t animations = testing::animation_records(w.ui());
  close_onboarding(w.ui(), state);
  EXPECT_EQ(testing::animation_records(w.ui()), animations) << "the second close starts nothing";
  EXPECT_TRUE(w.ui().live(*state->overlay)) << "still fading";
  EXPECT_EQ(w.ui().lookup_all(w.shell.handles.content_host, ".client-import-page").size(), 1u)
      << "the import page, at once";
  // Six pulses of 16 ms make the 96 ms. The fade's exact length isn't fixed here, only that it is
  // longer than this and does end.
  w.shell.world.pulses(6);
  EXPECT_TRUE(w.ui().live(*state->overlay)) << "96 ms in";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.gone(state); }));
}

// ---- The Getting-started card ---------------------------------------------

TEST(GettingStarted, AfterTheFadeInAFreshFolderTheCardShowsOnceBottomRight) {
  FirstRun w(false);
  const onboarding::StatePtr state = first_run_look_step(w.ui(), {}, 0);
  EXPECT_TRUE(w.cards().empty());
  w.ui().fire_action(*testing::find_text(w.ui(), *state->overlay, "Skip for now"));
  EXPECT_TRUE(w.cards().empty()) << "not before the fade ends";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.gone(state); }));
  // A second wait is needed: the overlay's removal only starts the look at the marker, and the
  // card comes after that.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.cards().empty(); }));
  ASSERT_EQ(w.cards().size(), 1u);
  EXPECT_TRUE(fs::exists(w.config("getting-started-shown")));
  // The marker is an empty file whose existence is what counts. A missing file would also read as
  // empty, hence the existence check before this one.
  EXPECT_EQ(read_or_empty(w.config("getting-started-shown")), "");
  // The close makes the launcher tour due: Home starts it next time.
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return fs::exists(w.config("launcher-tour-pending")); }));
  const NodeId card = w.cards().front();
  EXPECT_EQ(w.shell.texts_under(card),
            (std::vector<std::string>{"Getting started", "Pick your cosmetics", "Choose version and RAM",
                                      "Add your friends", "Got a friend's code?"}));
  // Opacity, place and picture are compared at rest; during the entrance they could differ from
  // run to run.
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.ui().node(card)->opacity, 1);
  const auto area = w.ui().node_bounds(w.shell.handles.content_host);
  const auto box = w.ui().node_bounds(card);
  EXPECT_EQ(box.width, 290);
  // Inside the content area's insets, its margin to the right and bottom.
  const dori_ui::node::Node* placed = w.ui().node(card);
  const dori_ui::css::Insets insets = w.ui().insets(w.shell.handles.content_host);
  // The layout position counts from the content area's own corner. With an area 1000 wide and no
  // right inset, the card's right edge is at 976 and its left at 686.
  EXPECT_DOUBLE_EQ(placed->layout_x + box.width, area.width - insets.right - 24);
  EXPECT_DOUBLE_EQ(placed->layout_y + box.height, area.height - insets.bottom - 110);
  testing::expect_description(testing::describe_subtree(w.ui(), card), "getting_started_card");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "getting_started_card_x1"));

  // A later run of the step: the marker is there, no card.
  const onboarding::StatePtr later = first_run_look_step(w.ui(), {}, 0);
  close_onboarding(w.ui(), later);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.gone(later); }));
  ASSERT_TRUE(w.shell.world.settle());
  // The one card is the first run's, which was never closed. A second would make the count 2.
  EXPECT_EQ(w.cards().size(), 1u);
}

TEST(GettingStarted, TheScriptedModeWritesNoMarkerAndShowsNoCard) {
  FirstRun w(true);
  const onboarding::StatePtr state = first_run_look_step(w.ui(), {}, 0);
  close_onboarding(w.ui(), state);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.gone(state); }));
  // The card would come after the overlay is gone, so it is given two more pulses to appear before
  // its absence is checked.
  w.shell.world.pulses(2);
  EXPECT_TRUE(w.cards().empty());
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_FALSE(fs::exists(w.config("launcher-tour-pending"))) << "no tour over the scripted steps";
  EXPECT_FALSE(fs::exists(w.config("getting-started-shown")));
}

TEST(GettingStarted, ARowOpensItsPageAndTheCardGoesWithTheChange) {
  FirstRun w(false);
  w.show();
  ASSERT_EQ(w.cards().size(), 1u);
  const NodeId card = w.cards().front();
  const NodeId label = w.in_card(card, "Add your friends");
  // The row is the label's parent, so the click goes there and not to the text.
  testing::primary_click(w.ui(), *w.ui().node(label)->parent);
  // The page changes within the click itself, while the card needs pulses to go.
  EXPECT_EQ(w.shell.app->state().borrow()->page, "friends");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.ui().live(card); }));
  EXPECT_TRUE(w.cards().empty());
}

TEST(GettingStarted, TwoQuickClosesRemoveTheCardOnce) {
  FirstRun w(false);
  w.show();
  ASSERT_EQ(w.cards().size(), 1u);
  const NodeId card = w.cards().front();
  const NodeId close = w.ui().lookup_all(card, ".icon-button-flat").at(0);
  w.ui().fire_action(close);
  // The close removes the card within the action, with no pulse needed.
  EXPECT_FALSE(w.ui().live(card));
  w.ui().fire_action(close);  // the stale button of a second click
  // Made after the card was removed, so it could take the place the card left. The call below
  // passes a flag that already says closed, and must return without removing anything.
  const NodeId other = w.ui().region();
  w.ui().insert_child(w.shell.handles.content_host, Ui::kEnd, other);
  close_getting_started(w.ui(), card, std::make_shared<bool>(true));
  EXPECT_TRUE(w.ui().live(other)) << "a close that ran already touches nothing";
}

TEST(GettingStarted, AnUnwritableMarkerStillShowsTheCard) {
  FirstRun w(false);
  // config/ a file: the marker can be neither read nor written.
  fs::remove_all(w.shell.data_dir() / "config");
  // With a file in the folder's place, every path below it fails to open, whatever rights the user
  // running the test has.
  write_file(w.shell.data_dir() / "config", "not a folder");
  w.show();
  EXPECT_EQ(w.cards().size(), 1u);
}

// The marker is looked at and written beside the UI thread (the guard fails
// the test at a write there); the card follows, once per folder.
TEST(GettingStarted, TheMarkerIsWrittenBesideTheUiThread) {
  FirstRun w(false);
  // The thread counts as the UI thread only during the call. Both guards end with it, so the
  // settling afterwards isn't held to their rule.
  const auto show_on_the_ui_thread = [&w] {
    const auto mark = dori::thread::mark_ui_thread();
    const dori::thread::RefuseAllowances every_file;
    show_getting_started(w.ui(), w.ui().region(), w.shell.handles.window_root);
  };
  show_on_the_ui_thread();
  EXPECT_TRUE(w.cards().empty()) << "the card comes once the marker is looked at";
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.cards().size(), 1u);
  EXPECT_TRUE(fs::exists(w.config("getting-started-shown")));
  // The second call finds the marker the first one wrote, and the count stays at 1.
  show_on_the_ui_thread();
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.cards().size(), 1u) << "once per folder";
}

TEST(GettingStarted, TheOnboardingFrameDescribed) {
  FirstRun w(true);
  const onboarding::StatePtr state = first_run_look_step(w.ui(), one_launcher(), 0);
  const NodeId card = w.ui().children(*state->overlay).front();
  // The brand is found by position: the first child of the card's first child. A node put in front
  // of either changes what is checked here.
  const NodeId brand = w.ui().children(w.ui().children(card).front()).front();
  EXPECT_EQ(w.shell.texts_under(brand), std::vector<std::string>{"Dori Client"});
  testing::expect_description(testing::describe_subtree(w.ui(), *state->overlay), "first_run_frame");
}

}  // namespace
}  // namespace dori_launcher::screens::customize
