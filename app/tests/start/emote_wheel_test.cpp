// The emote wheel in the started shell against the loopback service: which
// slot the pointer picks, the segments' outlines, the selection's texts and
// scales, opening and closing, and playback with the party emote.
// DORI_UPDATE_GOLDEN=1 writes the description and the picture anew.

#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/app/activity.hpp"
#include "dori/launcher/app/root_input.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/ui_random.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/emote_world.hpp"

namespace dori_launcher::screens::emote_wheel {
namespace {

namespace emotes = dori_core::data::emotes;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using testing::WheelWorld;

// Slots are 45 degree sectors centred on multiples of 45, clockwise from the top, so slot 0 covers
// 22.5 degrees to either side of straight up and the borders lie halfway between neighbours.
TEST(EmoteWheelPointer, TheDirectionPicksTheSlot) {
  const auto towards = [](double degrees_clockwise_from_top, double distance = 100) {
    // The angle is turned into an offset from the disc's centre with y growing downwards: 0
    // degrees gives (0, -100), straight up, and 90 degrees gives (100, 0), to the right.
    const double a = degrees_clockwise_from_top * std::numbers::pi / 180;
    return slot_at(distance * std::sin(a), -distance * std::cos(a));
  };
  const struct {
    double degrees;
    // The pairs near 22.5 degrees pin a border from both sides. Negative angles and 359 check the
    // wrap at the top: -22.6 is the same direction as 337.4 and falls just past the border into
    // slot 7, while -91 is 269 and lands in slot 6, which reaches from 247.5 to 292.5.
    int slot;
  } cases[] = {{0, 0}, {90, 2}, {180, 4}, {270, 6}, {22.4, 0}, {22.6, 1}, {-0.5, 0}, {-22.6, 7}, {-91, 6}, {359, 0}};
  for (const auto& c : cases) EXPECT_EQ(towards(c.degrees), c.slot) << c.degrees;
  // The dead zone includes its rim: a distance of exactly 24 still picks nothing, and the smallest
  // step beyond it picks by direction again.
  EXPECT_EQ(towards(90, 24), -1) << "within 24 points: none";
  EXPECT_EQ(towards(90, 24.01), 2);
  EXPECT_EQ(slot_at(0, 0), -1);
}

TEST(EmoteWheelPointer, SegmentOutlinesInPlainDecimal) {
  // Here angles count from the right-hand side, so slot 0 is centred on -90. Its outline starts
  // 21.6 degrees before that, not 22.5, which leaves a gap of 1.8 degrees between neighbouring
  // segments.
  const double a = -111.6 * std::numbers::pi / 180;
  const std::string path = segment_path(0);
  char start[64];
  std::snprintf(start, sizeof start, "M %.6f", 210 + 86 * std::cos(a));
  // The inner radius is 86 around a centre at 210, so the path begins near "M 178.34". Comparing
  // ten characters checks four decimals and leaves the number of further digits open.
  EXPECT_EQ(path.substr(0, 10), std::string(start).substr(0, 10));
  std::size_t numbers = 0;
  for (int slot = 0; slot < 8; ++slot) {
    const std::string p = segment_path(slot);
    EXPECT_EQ(p.find('e'), std::string::npos) << "no exponent: " << p;
    EXPECT_EQ(p.back(), 'Z');
    // The outer arc runs with sweep flag 1 and the inner one comes back with 0; with equal flags
    // the outline would not close into a ring segment.
    EXPECT_NE(p.find(" A 206 206 0 0 1 "), std::string::npos) << p;
    EXPECT_NE(p.find(" A 86 86 0 0 0 "), std::string::npos) << p;
    numbers = std::count(p.begin(), p.end(), ' ');
  }
  // M and both L take two numbers, each A takes seven and Z none: 3 + 3 + 8 + 3 + 8 + 1 = 26
  // tokens, hence 25 spaces between them.
  EXPECT_EQ(numbers, 25u) << "M, L, A, L, A and Z with their numbers";
  // Segment 2 starts at -21.6 degrees: its inner start point.
  const double b = -21.6 * std::numbers::pi / 180;
  // The rfind at position 0 is a prefix test. 210 + 86 * cos(-21.6 degrees) is about 289.96, so
  // the outline of segment 2 has to begin with "M 289.96".
  EXPECT_EQ(segment_path(2).rfind("M " + std::to_string(210 + 86 * std::cos(b)).substr(0, 6), 0), 0u);
}

TEST(EmoteWheel, OpenWithThreeFilledSlots) {
  WheelWorld w;
  w.shell.app->state().borrow_mut()->page = "home";
  w.open();
  ASSERT_TRUE(is_open());
  EXPECT_EQ(w.centre(), "Emotes");
  EXPECT_EQ(w.sub(), "Point at one");
  EXPECT_EQ(w.ui().lookup_all(w.scrim(), ".emote-wheel-seg").size(), 8u);
  const std::vector<NodeId> plus = w.ui().lookup_all(w.scrim(), ".emote-wheel-empty");
  // The default world fills slots 0, 2 and 3, which leaves five of the eight empty.
  ASSERT_EQ(plus.size(), 5u);
  EXPECT_EQ(w.ui().text(plus.front()), "+");
  EXPECT_EQ(w.ui().lookup_all(w.scrim(), ".canvas").size(), 3u) << "a figure in each filled slot";
  const dori_ui::ui::Bounds cell = w.ui().bounds_in_window(w.cell(2));
  const dori_ui::ui::Bounds disc = w.ui().bounds_in_window(w.disc());
  // Slot 2 points right, so its cell is centred 146 from the disc's centre, midway between the
  // radii 86 and 206. Taking off half the cell's size, 36, gives its corner at (320, 174).
  EXPECT_DOUBLE_EQ(cell.x - disc.x, 210 + 146 - 36);
  EXPECT_DOUBLE_EQ(cell.y - disc.y, 210 - 36);
  // The description is taken before the pointer moves, because pointing changes the texts, classes
  // and scales.
  testing::expect_description(testing::describe_subtree(w.ui(), w.scrim()), "emote_wheel_open");

  w.point(2);
  EXPECT_EQ(w.centre(), "Dance");
  EXPECT_EQ(w.sub(), "Let go of B to play");
  // Only the wave is waited for: the dance's file is never served and the nod has none. Without
  // the wait the picture would depend on how fast the load was.
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    return dori_ui::emote_figure::figure_of(w.ui(), w.ui().children(w.cell(0)).front())->has_emote;
  })) << "the wave's animation arrives";
  ASSERT_TRUE(w.shell.settle_motion());
  // Each figure a third of a second into its clock, its glyphs from a known seed.
  dori_ui::seed_ui_random(9);
  for (const NodeId canvas : w.ui().lookup_all(w.scrim(), ".canvas")) {
    const auto f = dori_ui::emote_figure::figure_of(w.ui(), canvas);
    // State left from earlier frames is dropped before the clock is set. At 330 ms the wave, at 4
    // frames a second, is 1.32 frames in and past its event at 0.1 s.
    f->state.previous.reset();
    f->state.particles.clear();
    f->start = dori::clock::steady_now() - std::chrono::milliseconds(330);
    dori_ui::emote_figure::paint(*f, w.ui(), false);
  }
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "emote_wheel_hover_x1", 40));
}

TEST(EmoteWheel, PointingMovesTheSelection) {
  WheelWorld w;
  w.open();
  w.point(3);
  EXPECT_EQ(w.centre(), "Nod");
  EXPECT_TRUE(w.ui().has_class(w.segment(3), "emote-wheel-seg-hover"));
  EXPECT_DOUBLE_EQ(w.ui().node(w.cell(3))->scale_x, 1.12);
  w.point(4);
  EXPECT_FALSE(w.ui().has_class(w.segment(3), "emote-wheel-seg-hover")) << "slot 3 restored first";
  EXPECT_DOUBLE_EQ(w.ui().node(w.cell(3))->scale_x, 1);
  EXPECT_TRUE(w.ui().has_class(w.segment(4), "emote-wheel-seg-hover"));
  EXPECT_EQ(w.centre(), "Empty slot");
  EXPECT_EQ(w.sub(), "Equip emotes in Locker");
  // A distance of 10 lies inside the 24 point dead zone, so slot 4 is deselected although the
  // direction still points at it.
  w.point(4, 10);
  EXPECT_EQ(w.centre(), "Emotes") << "the middle selects nothing";
  EXPECT_EQ(w.sub(), "Point at one");

  w.point(4);
  // The id is kept before the release, since scrim() only finds the scrim of an open wheel.
  // is_open() turns false at once, while the node lives on until its fade has ended.
  const NodeId scrim = w.scrim();
  EXPECT_TRUE(w.release_b());
  EXPECT_FALSE(is_open());
  EXPECT_TRUE(w.picked.empty()) << "an empty slot plays nothing";
  EXPECT_TRUE(w.gone(scrim));

  w.open();
  w.point(0);
  EXPECT_TRUE(w.release_b());
  // The callback receives the name as the slot holds it, "wave", not the catalogue's id
  // "emote_wave".
  EXPECT_EQ(w.picked, (std::vector<std::string>{"wave"}));
  EXPECT_FALSE(w.release_b()) << "closed: the release is not taken";
}

TEST(EmoteWheel, EmptyWheelAsksForTheStoreUntilASegmentIsLeft) {
  // All three emotes are still owned in this world, so the opening hint goes by the empty slots
  // and not by what the player owns.
  WheelWorld w(std::vector<std::optional<std::string>>{});
  w.open();
  EXPECT_EQ(w.sub(), "Get some in the Store");
  w.point(1);
  EXPECT_EQ(w.sub(), "Equip emotes in Locker");
  // Leaving a segment for the middle brings the general hint; the Store hint does not come back.
  w.point(1, 0);
  EXPECT_EQ(w.sub(), "Point at one");
}

TEST(EmoteWheel, EscapeAClickBesideTheDiscOrToggleCloseIt) {
  WheelWorld w;
  w.open();
  EXPECT_TRUE(w.escape());
  EXPECT_FALSE(is_open());
  w.open();
  dori_ui::testing::Pointer{w.ui(), w.shell.handles.window}.click_at(5, 5);
  EXPECT_FALSE(is_open()) << "a click on the scrim";
  w.open();
  dori_ui::testing::Pointer{w.ui(), w.shell.handles.window}.click(w.disc());
  EXPECT_TRUE(is_open()) << "a click in the disc's hub";
  bool second = false;
  // On an open wheel toggle acts as a close. The pick made after reopening must reach only the
  // callback given at that opening, which is why `second` is checked last.
  toggle(w.ui(), w.shell.handles.window_root, [&](Ui&, const std::string&) { second = true; });
  EXPECT_FALSE(is_open());
  w.open();
  w.point(2);
  EXPECT_TRUE(w.release_b());
  EXPECT_EQ(w.picked, (std::vector<std::string>{"dance"}));
  EXPECT_FALSE(second) << "the callback toggle was given when closing is dropped";
}

// B on Home is a letter while a text field has the focus, empty or not: in
// the top bar's search it types "b" and opens no wheel.
TEST(EmoteWheel, BInTheSearchFieldTypesB) {
  WheelWorld w;
  Ui& ui = w.ui();
  const std::size_t window = w.shell.handles.window;
  w.shell.app->state().borrow_mut()->page = "home";
  ASSERT_TRUE(w.shell.app->account());
  app::install_home_key_bindings(w.shell.app, ui);
  app::install_search_shortcut(ui, window);
  ui.windows()[window].system_focus = true;
  dori_ui::event::Modifiers ctrl;
  ctrl.command = true;
  // Command and K move the focus into the search field by the installed shortcut, so the field is
  // reached as a player reaches it. The asserts below make sure that it has the focus and is still
  // empty before B is pressed.
  dori_ui::event::handle_key_event(ui, window, dori_ui::event::key::letter('k'), true, ctrl);
  dori_ui::event::handle_key_event(ui, window, dori_ui::event::key::letter('k'), false, {});
  const NodeId field = w.shell.handles.top_bar->search_field;
  ASSERT_EQ(ui.focused_node(window), field);
  ASSERT_EQ(ui.text(field), "");
  // Key down, typed text and key up are sent separately, in the order a keyboard delivers them,
  // because the wheel listens to the key and the field takes the text.
  dori_ui::event::handle_key_event(ui, window, dori_ui::event::key::kB, true, {});
  dori_ui::event::handle_typed_text(ui, window, "b");
  dori_ui::event::handle_key_event(ui, window, dori_ui::event::key::kB, false, {});
  EXPECT_FALSE(is_open());
  EXPECT_EQ(ui.text(field), "b");
}

// ---- Playback ---------------------------------------------------------------

// A node carrying what an idle player viewer has.
NodeId player_figure(Ui& ui) {
  const NodeId n = ui.region();
  // Playback reaches a figure through figure::idle_state and idle::control_of, so a bare region
  // holding these two objects is enough to stand for a viewer.
  ui.set_data(n, std::make_shared<figure::IdleFigure>());
  ui.set_data(n, std::make_shared<dori_ui::skin3d::idle::IdleControl>());
  return n;
}

// Adds to the wheel's world a look at a figure's running clip, the bodies posted to the party, and
// a switch between a party of the player alone and no party.
struct PlayWorld : WheelWorld {
  std::shared_ptr<dori_ui::skin3d::idle::IdleControl> control(NodeId n) {
    return dori_ui::skin3d::idle::control_of(ui(), n);
  }
  std::vector<Json> posts() { return bodies("/v1/party/emote"); }
  void in_party(bool yes) {
    serve(yes ? std::optional(testing::party_record(testing::kSelf, {testing::party_member(testing::kSelf, "Steve", true, true)}))
              : std::nullopt);
  }
};

TEST(EmotePlayback, ThePartyHearsOfEveryPickAndHomePlaysWhatLoads) {
  PlayWorld w;
  w.in_party(true);
  trigger(w.ui(), "wave");
  // The post is sent away from the test's thread, so its arrival at the service is waited for.
  ASSERT_TRUE(testing::StartWorld::wait_for([&] { return w.posts().size() == 1; })) << "Home not shown: the POST alone";
  EXPECT_EQ(w.posts().front(), (Json{{"payload", {{"name", "wave"}}}}));

  const NodeId figure = player_figure(w.ui());
  play(w.ui(), figure, "wave");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.control(figure)->clip != nullptr; }));
  EXPECT_EQ(w.control(figure)->clip->name, "wave");
  EXPECT_EQ(figure::idle_state(w.ui(), figure)->emotes, (std::vector<std::string>{"wave"}));

  // Parsed already: no load, the clip is there at the next turn.
  w.control(figure)->clip.reset();
  play(w.ui(), figure, "wave");
  EXPECT_EQ(w.control(figure)->clip, nullptr) << "only the next turn changes the figure";
  // Posted tasks are staged first and then run, which makes exactly the one turn that hands over
  // the cached clip, without waiting for a load.
  w.ui().stage_posted_tasks();
  w.ui().run_posted_tasks();
  EXPECT_NE(w.control(figure)->clip, nullptr);
  EXPECT_LE(w.service.server().count("GET", "/v1/assets/file/" + w.wave_file), 1u)
      << "read once in the process at most (an earlier test may have read it)";

  // A missing animation file and one without a file: nothing changes.
  w.control(figure)->clip.reset();
  // Three ways to have no animation: a file the service does not serve, an emote without a file,
  // and a name that is not in the catalogue.
  play(w.ui(), figure, "dance");
  play(w.ui(), figure, "nod");
  play(w.ui(), figure, "unknown");
  // The worker runs jobs in order: one after the load has seen it through.
  std::atomic<bool> done = false;
  emotes::post_job([&] { done = true; });
  ASSERT_TRUE(testing::StartWorld::wait_for([&] { return done.load(); }));
  // The worker being through is not enough: what it hands back to the interface needs a turn to
  // show. The pulses give it that, so a null clip means that nothing came.
  w.shell.world.pulses(2);
  EXPECT_EQ(w.control(figure)->clip, nullptr);
  // A failed load leaves no entry that could pass for a parsed animation.
  EXPECT_EQ(emotes::cached(*emotes::find(w.shell.app->env(), "dance")), nullptr);

  EXPECT_EQ(w.posts().size(), 1u) << "playing alone (the tour's way) tells nobody";
  w.in_party(false);
  trigger(w.ui(), "dance");
  w.in_party(true);
  trigger(w.ui(), "dance");
  // The two posts are the first wave and this dance; the five calls of play and the trigger
  // outside the party add none.
  ASSERT_TRUE(testing::StartWorld::wait_for([&] { return w.posts().size() == 2; }));
  EXPECT_EQ(w.posts().back(), (Json{{"payload", {{"name", "dance"}}}})) << "outside a party nothing was sent";
}

// When the emote worker could not be started, playing an emote whose
// animation is not loaded fails: the figure keeps its idle pose and nothing
// is left waiting for the animation; once there is a worker it plays.
TEST(EmotePlayback, WithoutTheEmoteWorkerTheFigureKeepsItsIdlePose) {
  PlayWorld w;
  const NodeId figure = player_figure(w.ui());
  {
    std::lock_guard lock(emotes::animations().mutex);
    // The animations are shared by the whole process and keyed by the file's id, which is the same
    // in each world. Were the wave still loaded, play would need no worker and the refusal would
    // go untested.
    emotes::animations().loaded.erase(w.wave_file);  // loaded by an earlier test of the process
  }
  emotes::refuse_jobs_for_tests(true);
  play(w.ui(), figure, "wave");
  w.shell.world.pulses(3);
  // The answer is copied out under the lock, and the lock ends with the lambda, so it is not held
  // during the play and pulses below.
  const bool waiting = [&] {
    std::lock_guard lock(emotes::animations().mutex);
    return emotes::animations().waiting.contains(w.wave_file);
  }();
  // The refusal is lifted before the assert, because a failing ASSERT leaves the test at once and
  // later tests in the process would find their jobs refused.
  emotes::refuse_jobs_for_tests(false);
  ASSERT_FALSE(waiting) << "nothing may wait for ever";
  EXPECT_EQ(w.control(figure)->clip, nullptr) << "idle";
  // The same figure and emote again, now with a worker: the refused attempt must not block a later
  // one.
  play(w.ui(), figure, "wave");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.control(figure)->clip != nullptr; }));
  EXPECT_EQ(w.control(figure)->clip->name, "wave");
}

}  // namespace
}  // namespace dori_launcher::screens::emote_wheel
