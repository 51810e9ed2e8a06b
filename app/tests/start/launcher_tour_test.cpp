// The launcher tour over the built shell: its ten stops and their texts,
// the buttons and keys, the spotlight over its targets, where the card
// goes, the way back to Home, one tour at a time, the pulse and motion,
// its end (the done marker and the removal of its layer), and stop 2
// painted (DORI_UPDATE_GOLDEN=1 writes it anew).

#include "dori/launcher/screens/settings/launcher_tour.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "paint/paint_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::launcher_tour {
namespace {

namespace fs = std::filesystem;
using dori_ui::node::NodeId;

// Title and text of each stop, in tour order: the index here is the tour's current step, so a stop
// added or moved in the tour must change in the same place here.
const std::pair<const char*, const char*> kStops[] = {
    {"Welcome to Dori", "A quick look around - ten seconds a stop. Skip any time, Settings can show it again."},
    {"Play", "Starts your profile. The chips under it pick where you land: the title screen or straight onto a server."},
    {"Profiles", "Your Minecraft versions, modpacks and mods. Dori keeps every profile fast and tuned."},
    {"Locker", "Cloaks, wings, auras, emotes and your skin - everything you own, equipped with one click."},
    {"Store", "Cloaks, wings, auras, pets and emotes. Dori Coins come free from playing, daily rewards and quests."},
    {"Friends & party",
     "Add friends, chat, and start a party - your party stands next to you on Home and joins your server with you."},
    {"Clips", "Your clips and screenshots from the game (F8 saves the last moments). Share them with a link."},
    {"Customize", "Backgrounds, colours and fonts for your title screen, pause menu and loading screen."},
    {"Settings", "Theme, memory, Java and everything else - and this tour again, if you ever want it."},
    {"Two little secrets", "On Home, hold B for emotes and press W, A, S or D for a small game. Have fun!"},
};

// Checks the placement as plain arithmetic, without a shell. The card is 330 wide and, in these
// cases, 150 high; it keeps 16 from the spotlight and 12 from the window's edges.
TEST(LauncherTourCard, PlacementBesideAboveBelowAndWithinTheEdges) {
  struct Case {
    const char* what;
    double width, height;
    Spot spot;
    double x, y;
  };
  // Worked cases: centred, x is (1240 - 330) / 2 = 455. To the right, x is 100 + 50 + 16 = 166 and
  // y is 100 + 20 - 75 = 45. To the left, x is 1000 - 330 - 16 = 654, as the right side has no
  // room. Above, y is 400 - 150 - 16 = 234; below, 50 + 40 + 16 = 106. Near the bottom, y would be
  // 645 and is held at 790 - 150 - 12 = 628.
  const Case cases[] = {
      {"no spotlight: centred", 1240, 790, {620, 395, 0, 0, 0}, 455, 320},
      {"right of it", 1240, 790, {100, 100, 50, 40, 0}, 166, 45},
      {"left of it", 1240, 790, {1000, 300, 100, 40, 0}, 654, 245},
      {"above it", 400, 790, {100, 400, 200, 40, 0}, 35, 234},
      {"below it: no room above", 400, 790, {100, 50, 200, 40, 0}, 35, 106},
      {"right, held 12 above the bottom", 400, 790, {10, 700, 20, 40, 0}, 46, 628},
      {"held 12 from the top left", 1240, 790, {-100, -100, 50, 20, 0}, 12, 12},
      {"above, held 12 from the right", 360, 790, {300, 400, 50, 40, 0}, 18, 234},
  };
  for (const Case& c : cases) {
    // The card's height is passed in because it varies with the text of the stop.
    const dori_canvas::gfx::Point at = place_card(c.width, c.height, c.spot, 150);
    EXPECT_EQ(at.x, c.x) << c.what;
    EXPECT_EQ(at.y, c.y) << c.what;
  }
}

// A tour over the shell; the tour's own end is waited for after each test,
// so one tour never leaks into the next.
struct TourOverShell : ::testing::Test {
  explicit TourOverShell(bool scripted = false) : shell(scripted) {
    // Starts from Home at rest, so a test that opens a tour does not also measure a page change.
    shell.app->navigate(ui(), "home");
    settle();
  }
  ~TourOverShell() override {
    if (const auto t = running()) {
      // A tour that a test has already sent to its end must not be finished twice; it is just
      // waited for. The shell is a member and so still alive while this body runs.
      if (!t->ending) finish(t, ui());
      EXPECT_TRUE(shell.world.pulse_until([] { return !running(); }));
    }
  }

  testing::BuiltShell shell;
  dori_ui::ui::Ui& ui() { return shell.ui(); }

  // Returns the tour that is running, which is null if none started; the tests assert on it before
  // use.
  std::shared_ptr<Tour> start(std::size_t step) {
    Tour::show(shell.app, ui(), step);
    settle();
    return running();
  }
  // A fatal assertion leaves just this function: the test that called it is marked failed but runs
  // on.
  void settle() { ASSERT_TRUE(shell.settle_motion()); }
  std::string text(NodeId node) { return ui().text(node); }
  bool visible(NodeId node) { return ui().node(node)->visible; }
  // Sends the press and the release, so a key acting on both would move the tour two stops and be
  // noticed.
  void type(dori_ui::event::Key k) {
    dori_ui::event::handle_key_event(ui(), shell.handles.window, k, true, {});
    dori_ui::event::handle_key_event(ui(), shell.handles.window, k, false, {});
    settle();
  }
  void press(NodeId button) {
    ui().fire_action(button);
    settle();
  }
  std::size_t layers() { return ui().lookup_all(shell.handles.window_root, ".tour-root").size(); }
  // The spotlight is kept in the layer's own coordinates, so the node's corner is converted to
  // them. Width and height are taken over unchanged, which holds as long as the layer is not
  // scaled.
  dori_ui::ui::Bounds in_layer(const Tour& t, NodeId node) {
    const dori_ui::ui::Bounds b = ui().bounds_in_scene(node);
    const auto at = ui().scene_to_local(t.root, b.x, b.y);
    return {at.x, at.y, b.width, b.height};
  }
};

// Passes true for the flag the other tests leave false; under it the tour creates no pulse.
struct ReducedMotionTour : TourOverShell {
  ReducedMotionTour() : TourOverShell(true) {}
};

TEST_F(TourOverShell, TenStopsWithTheirTextsCounterAndButtons) {
  const auto t = start(0);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->steps.size(), 10u);
  EXPECT_EQ(layers(), 1u);
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t->current, i);
    EXPECT_EQ(text(t->counter), std::to_string(i + 1) + " / 10");
    EXPECT_EQ(text(t->title), kStops[i].first);
    EXPECT_EQ(text(t->text), kStops[i].second);
    EXPECT_EQ(visible(t->back), i > 0) << "Back is hidden on the first stop only";
    EXPECT_EQ(text(t->next), i == 9 ? "Let's go" : "Next");
    EXPECT_EQ(text(t->skip), "Skip tour");
    EXPECT_EQ(ui().node(t->text_block)->opacity, 1);
    // Focus must be on Next at each stop, including after a press.
    EXPECT_EQ(ui().windows()[shell.handles.window].focused, std::optional<NodeId>(t->next));
    // Not pressed on the last stop, so the tour is still open when the marker is checked to be
    // absent.
    if (i < 9) press(t->next);
  }
  const fs::path marker = shell.data_dir() / "config" / "launcher-tour-done";
  EXPECT_FALSE(fs::exists(marker));
  press(t->next);
  // The end of the tour and the marker are awaited together, so the test does not depend on which
  // comes first.
  ASSERT_TRUE(shell.world.pulse_until([&] { return !running() && fs::exists(marker); }));
  EXPECT_EQ(layers(), 0u) << "the layer is gone";
  // The shared pointer held here keeps the Tour object alive after its end, so its root id can
  // still be looked up.
  EXPECT_FALSE(ui().live(t->root));
}

TEST_F(TourOverShell, BackGoesOneStopBackAndStartingPastTheEndShowsTheLastStop) {
  // The steps run from 0 to 9, so 12 is brought down to 9; going back from there gives step 8,
  // shown as "9 / 10".
  const auto t = start(12);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->current, 9u);
  EXPECT_EQ(text(t->title), "Two little secrets");
  EXPECT_EQ(text(t->next), "Let's go");
  EXPECT_TRUE(visible(t->back));
  press(t->back);
  EXPECT_EQ(text(t->title), "Settings");
  EXPECT_EQ(text(t->counter), "9 / 10");
  press(t->skip);
  ASSERT_TRUE(shell.world.pulse_until([] { return !running(); }));
  // Skipping writes the marker just as going through to the end does.
  EXPECT_TRUE(fs::exists(shell.data_dir() / "config" / "launcher-tour-done"));
}

TEST_F(TourOverShell, EnterAndRightGoOnLeftGoesBackEscapeSkips) {
  namespace key = dori_ui::event::key;
  const auto t = start(0);
  ASSERT_TRUE(t);
  type(key::kLeft);
  EXPECT_EQ(t->current, 0u) << "nothing before the first stop";
  type(key::kRight);
  EXPECT_EQ(t->current, 1u);
  // Next has the focus, so Enter could count once as a button press and once as a tour key. It
  // must move from 1 to 2, not to 3.
  type(key::kEnter);
  EXPECT_EQ(t->current, 2u) << "one stop a press";
  EXPECT_EQ(text(t->title), "Profiles");
  type(key::kLeft);
  EXPECT_EQ(t->current, 1u);
  type(key::letter('q'));
  EXPECT_EQ(t->current, 1u) << "other keys pass on";
  type(key::kEscape);
  ASSERT_TRUE(shell.world.pulse_until([] { return !running(); }));
  EXPECT_EQ(layers(), 0u);
}

TEST_F(TourOverShell, EnterOnTheLastStopEndsTheTour) {
  const auto t = start(9);
  ASSERT_TRUE(t);
  type(dori_ui::event::key::kEnter);
  ASSERT_TRUE(shell.world.pulse_until([] { return !running(); }));
  EXPECT_TRUE(fs::exists(shell.data_dir() / "config" / "launcher-tour-done"));
}

TEST_F(TourOverShell, TheSpotlightSitsOnItsTargetGrownBy8AndTheCardBesideIt) {
  const auto t = start(1);
  ASSERT_TRUE(t);
  const NodeId play = shell.handles.launch_bar->play;
  const dori_ui::ui::Bounds b = in_layer(*t, play);
  const Spot& s = *t->spot;
  // The target grows by 8 on each side: the corner moves by 8 and the size gains 16.
  EXPECT_NEAR(s.x, b.x - 8, 0.01);
  EXPECT_NEAR(s.y, b.y - 8, 0.01);
  EXPECT_NEAR(s.w, b.width + 16, 0.01);
  EXPECT_NEAR(s.h, b.height + 16, 0.01);
  EXPECT_TRUE(visible(t->ring));
  EXPECT_TRUE(visible(t->pulse_ring));
  const dori_ui::node::Node* card = ui().node(t->card);
  const dori_ui::node::Node* root = ui().node(t->root);
  // Uses the card's height after layout, so the expected place follows the text of this stop.
  const dori_canvas::gfx::Point want = place_card(root->width, root->height, s, card->height);
  EXPECT_NEAR(card->layout_x, want.x, 0.01);
  EXPECT_NEAR(card->layout_y, want.y, 0.01);
  EXPECT_EQ(card->width, 330);

  press(t->next);
  // The rail knows the page by the key "library", while the stop is titled "Profiles".
  const NodeId library = *shell.handles.rail->item_for("library");
  const dori_ui::ui::Bounds l = in_layer(*t, library);
  EXPECT_NEAR(t->spot->x, l.x - 8, 0.01);
  EXPECT_NEAR(t->spot->y, l.y - 8, 0.01);
  EXPECT_NEAR(t->spot->w, l.width + 16, 0.01);
}

TEST_F(TourOverShell, AHiddenTargetCentresTheCardWithNoRing) {
  ui().set_visible(shell.handles.launch_bar->play, false);
  ui().layout();
  const auto t = start(1);
  ASSERT_TRUE(t);
  const dori_ui::node::Node* root = ui().node(t->root);
  const dori_ui::node::Node* card = ui().node(t->card);
  // A spotlight without width stands for no target: it sits in the middle of the layer and
  // place_card then centres the card.
  EXPECT_EQ(t->spot->w, 0);
  EXPECT_EQ(t->spot->x, root->width / 2);
  EXPECT_FALSE(visible(t->ring));
  EXPECT_FALSE(visible(t->pulse_ring));
  EXPECT_NEAR(card->layout_x, (root->width - 330) / 2, 0.01);
  EXPECT_NEAR(card->layout_y, (root->height - card->height) / 2, 0.01);
}

TEST_F(TourOverShell, AResizedWindowResizesTheDimLayerAtOnceAndTheSpotlightStays) {
  const auto t = start(1);
  ASSERT_TRUE(t);
  // A copy, not a reference: the tour changes its spotlight in place, and a reference would
  // compare the value with itself.
  const Spot before = *t->spot;
  ui().set_window_size(shell.handles.window, 1400, 900);
  ui().layout();
  // The dim layer is a canvas with a size of its own, so it has to be resized to go on covering a
  // larger window.
  const auto* dim = ui().node(t->dim)->kind.get<dori_ui::node::CanvasData>();
  EXPECT_EQ(dim->width, 1400);
  EXPECT_EQ(dim->height, 900);
  EXPECT_EQ(t->spot->x, before.x) << "until the next stop";
  EXPECT_EQ(t->spot->w, before.w);
}

TEST_F(TourOverShell, ASecondShowDoesNothingAndANewOneWorksAfterTheEnd) {
  const auto first = start(0);
  ASSERT_TRUE(first);
  Tour::show(shell.app, ui(), 3);
  settle();
  EXPECT_EQ(running(), first);
  EXPECT_EQ(layers(), 1u);
  EXPECT_EQ(first->current, 0u);
  // Fired directly, because press would also settle the motion and could run past the fade that
  // the next lines need.
  ui().fire_action(first->skip);
  shell.world.pulse();
  // A show during the fade is refused; accepting it would put a second layer above the one still
  // going away.
  Tour::show(shell.app, ui(), 3);
  EXPECT_EQ(running(), first) << "still fading out";
  EXPECT_EQ(layers(), 1u);
  ASSERT_TRUE(shell.world.pulse_until([] { return !running(); }));
  const auto second = start(3);
  ASSERT_TRUE(second);
  // The first tour is still held here, so its address cannot be reused and different pointers do
  // mean a different tour.
  EXPECT_NE(second, first);
  EXPECT_EQ(layers(), 1u);
  EXPECT_EQ(text(second->title), "Locker");
}

TEST_F(TourOverShell, AnotherPageSwitchesToHomeFirstAtEveryStop) {
  shell.app->navigate(ui(), "store");
  settle();
  ASSERT_EQ(shell.app->state().borrow()->page, "store");
  const auto t = start(0);
  ASSERT_TRUE(t);
  EXPECT_EQ(shell.app->state().borrow()->page, "home");
  // The page is changed while the tour is open. The next stop has to bring Home back, as its
  // target is looked for there.
  shell.app->navigate(ui(), "settings");
  settle();
  press(t->next);
  EXPECT_EQ(shell.app->state().borrow()->page, "home");
  EXPECT_EQ(text(t->title), "Play");
}

TEST_F(TourOverShell, ThePulseRunsWithoutEndAndRedrawsThePulseRing) {
  const auto t = start(1);
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->pulse);
  const dori_ui::anim::Animation* pulse = ui().animation(*t->pulse);
  ASSERT_TRUE(pulse);
  // A cycle count of -1 repeats without end, so the pulse goes on until the tour stops it.
  EXPECT_EQ(pulse->cycle_count, -1);
  EXPECT_EQ(pulse->duration, 1500);
  const double phase = t->spot->phase;
  shell.world.pulses(10);
  EXPECT_NE(t->spot->phase, phase);
  // The ring fades as the phase grows: 0.7 at phase 0, 0.35 at 0.5 and nothing at 1.
  EXPECT_NEAR(ui().node(t->pulse_ring)->opacity, 0.7 * (1 - t->spot->phase), 1e-9);
}

TEST_F(ReducedMotionTour, NoPulseButTheSpotlightStillGlides) {
  const auto t = start(0);
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->pulse);
  // Fired without settling, since settling would carry the glide to its end before it can be seen
  // halfway.
  ui().fire_action(t->next);
  // The first stop has no target and a width of 0, so any width above 0 means the glide has begun.
  ASSERT_TRUE(shell.world.pulse_until([&] { return t->spot->w > 0; })) << "the glide starts";
  // Still narrower than the target plus its 16, which shows that the spotlight grows and does not
  // jump there.
  EXPECT_LT(t->spot->w, shell.ui().bounds_in_scene(shell.handles.launch_bar->play).width + 16) << "mid-glide";
  settle();
  EXPECT_EQ(t->spot->phase, 0);
  EXPECT_NEAR(t->spot->w, shell.ui().bounds_in_scene(shell.handles.launch_bar->play).width + 16, 0.01);
}

TEST_F(ReducedMotionTour, StopTwoPainted) {
  const auto t = start(1);
  ASSERT_TRUE(t);
  // The launch bar's glyph is decoded off the UI thread.
  ASSERT_TRUE(shell.world.settle());
  // Painted under reduced motion: with no pulse the phase stays 0, so the ring looks the same in
  // each run.
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), shell.handles.window)->snapshot(), "launcher_tour_play_x1"));
}

TEST(LauncherTour, FinishMakesConfigWritesTheTimeAndRemovesTheLayer) {
  testing::BuiltShell shell;
  dori_ui::ui::Ui& ui = shell.ui();
  // Without the folder, writing the marker can succeed just if finish creates the folder first.
  fs::remove_all(shell.data_dir() / "config");
  // Built by hand with a root and a pulse and nothing else, so finish has to cope with a tour
  // whose card and buttons were never made.
  auto tour = std::make_shared<Tour>();
  tour->root = ui.region();
  ui.insert_child(shell.handles.window_root, dori_ui::ui::Ui::kEnd, tour->root);
  const std::size_t pulse = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, 1000);
  // Endless, so the animation cannot end by itself; if it is gone afterwards, finish removed it.
  ui.animation(pulse)->set_cycle_count(-1);
  ui.play(pulse);
  tour->pulse = pulse;

  const fs::path marker = shell.data_dir() / "config" / "launcher-tour-done";
  EXPECT_EQ(done_path(), marker);
  const std::int64_t before = dori::clock::now_millis();
  finish(tour, ui);
  shell.world.pulse();
  // One pulse later the layer is still there: it is removed after the fade, not at the call.
  EXPECT_TRUE(ui.live(tour->root)) << "fading";
  ASSERT_TRUE(shell.world.pulse_until([&] { return fs::exists(marker) && !ui.live(tour->root); }));
  const std::int64_t after = dori::clock::now_millis();

  const std::string written = dori::testsupport::read_file(marker);
  ASSERT_FALSE(written.empty());
  // Digits alone, with no sign, space or newline, so stoll below reads the whole text.
  EXPECT_EQ(written.find_first_not_of("0123456789"), std::string::npos) << written;
  // The clock was read on both sides of the call, so the written time in milliseconds must lie
  // between the two, limits included.
  EXPECT_GE(std::stoll(written), before);
  EXPECT_LE(std::stoll(written), after);
  EXPECT_FALSE(tour->pulse);
  EXPECT_EQ(ui.animation(pulse), nullptr) << "the pulse is stopped and freed";
}

}  // namespace
}  // namespace dori_launcher::screens::launcher_tour
