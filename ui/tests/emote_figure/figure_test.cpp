// The emote figure on a Canvas: its layout and clock, the events' particles
// (fired once per cycle, bounded after a long pause, at most 40), the
// loading spinner, when a still or moving figure paints, and its picture.
// Fixed clock, seeded generator. DORI_UPDATE_GOLDEN=1 writes the picture anew.

#include "dori/ui/emote_figure/figure.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "dori/core/json.hpp"
#include "dori/core/download/download.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_random.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "paint/paint_fixture.hpp"
#include "scene3d/scene_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::emote_figure {
namespace {

namespace emotes = dori_core::data::emotes;
using std::chrono::milliseconds;

// An emote of `frames` frames standing in the rest pose, the right arm
// raised and bent towards the end, with the given events.
std::shared_ptr<const Emote> emote_of(int frames, double fps, bool loop, dori_core::Json events = dori_core::Json::array()) {
  dori_core::Json all = dori_core::Json::array(), bends = dori_core::Json::array();
  for (int f = 0; f < frames; ++f) {
    // The lift runs from 0 in the first frame to -2.4 in the last: of 31 frames, frame 15 has
    // -1.2. The divisor is at least 1, so an emote of one frame does not divide by zero.
    const double lift = -2.4 * f / std::max(frames - 1, 1);
    // Six parts of six numbers each, a position followed by turns. The third is the right arm,
    // whose turn about x is the lift.
    all.push_back({{0, 0, 0, 0, 0.2 * lift, 0}, {0, 0, 0, 0, 0, 0}, {-5, 2, 0, lift, 0, 0.3},
                   {5, 2, 0, 0.4, 0, -0.2}, {-1.9, 12, 0, -0.3, 0, 0}, {1.9, 12, 0, 0.3, 0, 0}});
    // The first bend is the right arm's and grows from 0 to 1.2 as the arm goes up.
    bends.push_back({-lift / 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.4, 0, 0, 0, 0});
  }
  auto parsed = emotes::parse_animation(
      dori_core::Json{{"frames", all}, {"bends", bends}, {"fps", fps}, {"loop", loop}, {"events", events}}, "test");
  EXPECT_TRUE(parsed) << parsed.error().message;
  return std::make_shared<const Emote>(std::move(*parsed));
}

// No spread, speed or life is given, so the particle checks below rest on the values the parser
// fills in.
dori_core::Json event(double t, int count, const char* shape = "heart", const char* at = "rhand") {
  return {{"fx", "x"}, {"t", t}, {"count", count}, {"shape", shape}, {"at", at}, {"color", "#ff4060"}};
}

TEST(EmoteFigureClock, LayoutCycleStillPoseAndSpinner) {
  const Layout small = Layout::of(72, 72);
  // With s = 1.5 and the ground at 66, a height y lands at 66 + (y - 24) x 1.5, so -8 gives 18.
  EXPECT_DOUBLE_EQ(small.s, 1.5);
  EXPECT_DOUBLE_EQ(small.gy, 66);
  EXPECT_DOUBLE_EQ(small.screen_y(24), 66) << "the feet on the ground line";
  EXPECT_DOUBLE_EQ(small.screen_y(-8), 66 - 48) << "32 units are 48 points";
  EXPECT_DOUBLE_EQ(Layout::of(NAN, 52).s, 1) << "no width: the height decides";

  const auto looping = emote_of(31, 30, true);
  const auto once = emote_of(31, 30, false);
  // 31 frames have 30 steps between them, so at 30 fps the loop takes 1 second and not 31/30. An
  // emote that plays once gets 0.9 seconds on top before its cycle ends.
  EXPECT_DOUBLE_EQ(cycle_length(*looping), 1);
  EXPECT_DOUBLE_EQ(cycle_length(*once), 1.9);
  // Position 12 at 30 fps is 0.4 seconds. Without an emote the still time is 0.
  EXPECT_DOUBLE_EQ(still_time(once.get()) * once->fps, 12) << "frame position 12";
  EXPECT_DOUBLE_EQ(still_time(nullptr), 0);
  // The figure sways around 28 degrees by up to 12 either way. The sine's argument here is 0.6 x
  // 0.4 = 0.24.
  EXPECT_DOUBLE_EQ(yaw_at(0.4), 28 + 12 * std::sin(0.24));
  EXPECT_DOUBLE_EQ(spinner_angle(0), 0);
  EXPECT_DOUBLE_EQ(spinner_angle(0.25), -90);
  // The spinner makes one turn a second and starts over: 1.75 leaves 0.75 of a turn, -270 and not
  // -630.
  EXPECT_DOUBLE_EQ(spinner_angle(1.75), -270);
}

// Fires events against a figure state without a window. The state remembers how far it has fired,
// so successive calls on one object build on each other, and a test that wants a clean count needs
// a new object.
struct Events {
  FigureState state{.context = dori_canvas::context::Context(72, 72)};
  Layout layout = Layout::of(72, 72);
  // Positions, lives and drifts are random, so the seed is set before anything fires.
  Events() { seed_ui_random(1); }
  // Returns how many particles exist after firing up to t, not how many this call added.
  std::size_t at(const Emote& e, double t) {
    state.fire_events(e, rest_pose(), layout, t);
    return state.particles.size();
  }
};

// A count of 2 makes one particle per firing, so the totals below count the firings directly.
TEST(EmoteFigureEvents, AnEventAtZeroFiresOnTheFirstFrameAndOncePerCycle) {
  Events ev;
  const auto e = emote_of(31, 30, true, dori_core::Json::array({event(0, 2)}));
  EXPECT_EQ(ev.at(*e, 0), 1u) << "the first frame";
  EXPECT_EQ(ev.at(*e, 0.5), 1u);
  EXPECT_EQ(ev.at(*e, 0.999), 1u);
  EXPECT_EQ(ev.at(*e, 1.0), 2u) << "the next cycle";
  // The last call was at 1.0, so the cycles starting at 2, 3 and 4 are still owed: 2 + 3 = 5.
  EXPECT_EQ(ev.at(*e, 4.5), 5u) << "three cycles missed fire together";
  const Particle& p = ev.state.particles.front();
  EXPECT_EQ(p.glyph, "❤");
  EXPECT_DOUBLE_EQ(p.birth, 0);
  EXPECT_GE(p.life, 0.9);
  EXPECT_LT(p.life, 1.4);
  // From the right hand at (-6, 12): screen (27, 48), spread max(r·16·s, 2).
  const double spread = std::max(0.12 * 16 * 1.5, 2.0);
  // The spread is 0.12 x 16 x 1.5 = 2.88 pixels across, so a particle starts at most 1.44 from the
  // hand on each axis.
  EXPECT_LE(std::abs(p.start_x - 27), spread / 2);
  EXPECT_LE(std::abs(p.start_y - 48), spread / 2);
  // The upward drift lies between -22.4 and -12, the lower bound being -60 x 0.04 - 20.
  EXPECT_DOUBLE_EQ(p.drift_y < -12 && p.drift_y >= -60 * 0.04 - 20, true);
}

TEST(EmoteFigureEvents, CountGivesOneToSixParticlesAndFortySurvive) {
  // A firing makes about a third of the count, held between 1 and 6: 9 gives 3, 2 still gives 1,
  // and 100 stops at 6.
  for (const auto& [count, made] : {std::pair{2, 1u}, {3, 1u}, {9, 3u}, {18, 6u}, {100, 6u}}) {
    Events ev;
    EXPECT_EQ(ev.at(*emote_of(31, 30, true, dori_core::Json::array({event(0.5, count)})), 0.5), made) << count;
  }
  Events ev;
  const auto e = emote_of(31, 30, true, dori_core::Json::array({event(0.1, 100), event(0.2, 100)}));
  // Up to 3.5 both events have come round in four cycles, which makes 4 x 2 x 6 = 48 particles, 8
  // above the limit.
  EXPECT_EQ(ev.at(*e, 3.5), 40u) << "48 made, the newest 40 kept";
  // A particle is born at the time of the call that fires it, not at its event's own moment, which
  // would be 3.2 here.
  EXPECT_DOUBLE_EQ(ev.state.particles.back().birth, 3.5);
}

TEST(EmoteFigureEvents, AnHourOffScreenFiresOnlyTheLastCycles) {
  // One frame at 1000 fps loops every millisecond: an hour is 3.6 million
  // cycles and a whole day far more, yet the paint is immediate.
  const auto e = emote_of(1, 1000, true, dori_core::Json::array({event(0, 2)}));
  Events ev;
  // This first call sets the starting point, so that the jump to 1e9 seconds counts as one long
  // pause.
  ev.at(*e, 0);
  // The jump spans 1e12 cycles of a millisecond. Walking through them one by one would not end in
  // time, so the missed cycles must be cut down before firing.
  DORI_ASSERT_ENDS_IN_TIME(20, ev.at(*e, 1e9));
  EXPECT_EQ(ev.at(*e, 1e9), 40u);
}

// A figure in an open window of a headless Ui, on the fixed clock.
struct Shown {
  // Members are built in this order and torn down in reverse, so the fixed clock is in place
  // before the Ui exists and outlasts the figure.
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  node::NodeId root = ui.region();
  std::size_t window = testing::add_window(ui, root);
  node::NodeId node;
  std::shared_ptr<Figure> figure;

  Shown(bool still, double w = 72, double h = 72, std::shared_ptr<const Emote> emote = nullptr) {
    // The gate is shared by the whole process. It is reset here and in the destructor, so that an
    // opening time set by one test does not hold back the paints of another.
    render_gate::gate() = render_gate::Gate{};
    seed_ui_random(3);
    emotes::EmoteOffer entry;
    entry.id = "wave";
    entry.accent = "#4aa3ff";
    node = create_with(ui, {}, entry, still, w, h);
    ui.insert_child(root, ui::Ui::kEnd, node);
    figure = figure_of(ui, node);
    // An emote handed in is put in the slot after the figure was made, so an explicit paint is
    // needed to show it at once instead of at the next tick.
    if (emote) {
      fill_slot(figure->slot, std::move(emote));
      paint(*figure, ui, still);
    }
  }
  ~Shown() { render_gate::gate() = render_gate::Gate{}; }
  // Runs one tick at the given time and returns how many paints it caused. The tick takes
  // nanoseconds and does not read the fake clock, which stands still unless a test advances it.
  std::uint64_t painted_at(std::uint64_t ms) {
    const std::uint64_t before = figure->paints;
    tick(*figure, ui, ms * 1'000'000);
    return figure->paints - before;
  }
  // Sets the state bit directly, with no pointer event, so the figure learns of it only at its
  // next tick.
  void hover(bool on) {
    node::Node* n = ui.node(node);
    n->state = on ? n->state | node::kHover : n->state & ~node::kHover;
  }
  std::optional<image::Image> picture() const { return ui.node(node)->kind.get<node::CanvasData>()->image; }
};

TEST(EmoteFigurePaint, AStillFigurePaintsOnlyOnHoverScaleOrArrival) {
  Shown s(true);
  EXPECT_EQ(s.figure->paints, 1u) << "the first frame at once";
  EXPECT_FALSE(s.figure->has_emote);
  // The pacing is the wait between looks in milliseconds: 100 while the figure is still, 33 while
  // it moves.
  EXPECT_DOUBLE_EQ(*s.figure->pacing, 100);
  EXPECT_EQ(s.painted_at(200), 0u);
  s.hover(true);
  EXPECT_EQ(s.painted_at(300), 1u) << "hovered: it moves";
  EXPECT_DOUBLE_EQ(*s.figure->pacing, 33);
  EXPECT_EQ(s.painted_at(310), 0u) << "at most every 33 ms";
  s.hover(false);
  // Only 20 ms have passed since the paint at 300, yet the return to the still pose is not held
  // back by the 33 ms limit.
  EXPECT_EQ(s.painted_at(320), 1u) << "left: the still pose again";
  EXPECT_DOUBLE_EQ(*s.figure->pacing, 100);
  EXPECT_EQ(s.painted_at(420), 0u);
  s.ui.set_window_scale(s.window, 2);
  EXPECT_EQ(s.painted_at(520), 1u) << "another window scale";
  // 72 points at scale 2 are 144 pixels.
  EXPECT_EQ(s.picture()->width(), 144);
  EXPECT_EQ(s.painted_at(620), 0u);
  fill_slot(s.figure->slot, emote_of(31, 30, false));
  EXPECT_EQ(s.painted_at(720), 1u) << "the emote arrived";
  EXPECT_TRUE(s.figure->has_emote);
  EXPECT_EQ(s.painted_at(820), 0u);
}

TEST(EmoteFigurePaint, AMovingFigurePaintsEvery33MsUnlessTheGateJustOpened) {
  Shown s(false);
  EXPECT_DOUBLE_EQ(*s.figure->pacing, 33);
  EXPECT_EQ(s.painted_at(20), 0u);
  EXPECT_EQ(s.painted_at(33), 1u);
  // Pacing counts from the last paint: 60 is 27 ms after 33 and too early, 66 is exactly 33 ms
  // after it and enough.
  EXPECT_EQ(s.painted_at(60), 0u);
  EXPECT_EQ(s.painted_at(66), 1u);
  render_gate::gate().last_opened = dori::clock::steady_now();
  EXPECT_EQ(s.painted_at(200), 0u) << "the gate opened a moment ago";
  // The opening time was taken from the clock and not from the tick's argument, so the clock has
  // to move as well before painting resumes.
  s.clock.advance(milliseconds(150));
  EXPECT_EQ(s.painted_at(233), 1u);
}

TEST(EmoteFigureLoading, EightFiguresOfOneEmoteShareOneLoad) {
  const std::string body = R"({"frames": [[[0, 0, 0, 0, 0, 0]], [[0, 0, 0, 0, 0, 0]]], "fps": 8, "name": "eight"})";
  dori::testsupport::FixtureServer server;
  // The file is named by the hash of its content, so the body and the route must change together.
  const std::string file = dori_core::download::sha256_hex(body);
  server.route("GET", "/v1/assets/file/" + file, dori::testsupport::Reply::text(body));
  const dori::testsupport::ScopedEnv url("DORI_SERVER_URL", server.base_url());
  // An empty folder of its own holds no earlier copy, so the first load has to ask the server.
  const dori::testsupport::TempDir data;
  emotes::EmoteOffer entry;
  entry.id = "eight";
  entry.anim = file;
  ui::Ui ui;
  std::vector<std::shared_ptr<Figure>> figures;
  for (int i = 0; i < 8; ++i) figures.push_back(figure_of(ui, create_with(ui, data.path(), entry, false, 72, 72)));
  const auto filled = [&] {
    return std::all_of(figures.begin(), figures.end(), [](const auto& f) {
      // The load may fill a slot while this polls, so each slot is read under its mutex.
      std::lock_guard lock(f->slot->mutex);
      return f->slot->emote != nullptr;
    });
  };
  ASSERT_TRUE(dori::testsupport::eventually(filled));
  EXPECT_EQ(server.count("GET", "/v1/assets/file/" + file), 1u) << "one read for all eight";
  for (const auto& f : figures) EXPECT_EQ(f->slot->emote, figures.front()->slot->emote) << "one parsed emote shared";
  // Filling the slot does not repaint. The flag belongs to the last paint, and no tick has run
  // since.
  EXPECT_FALSE(figures.front()->has_emote) << "painted before it came";

  const auto late = figure_of(ui, create_with(ui, data.path(), entry, true, 72, 72));
  EXPECT_TRUE(late->has_emote) << "a parsed emote is there for the first paint";
  EXPECT_EQ(server.count("GET", "/v1/assets/file/" + file), 1u);
}

// Inside the window's event loop the render worker draws the figure: none
// as it is made (a tile off screen costs no drawing), its first picture
// once it is on screen, one drawing at a time, and a paint asked for
// meanwhile after it; the UI thread draws nothing. The worker's picture is
// the one drawn in place.
TEST(EmoteFigureWorker, TheWorkerDrawsItOnceOnScreenAndTheUiThreadNone) {
  std::vector<std::uint32_t> in_place;
  {
    // Drawn before the worker is switched on, with the same emote, size and still pose, as the
    // reference for the worker's picture. The block ends the figure before the second one is made.
    Shown here(true, 72, 72, emote_of(31, 30, false));
    ASSERT_TRUE(here.picture());
    in_place = here.picture()->to_argb();
  }
  const testing::RenderSwitches worker(true);
  scene3d::view::set_defer_to_pulse(true);
  // Read after the reference was drawn, so the comparison at the end counts only what follows.
  const std::uint64_t drawn = pictures_drawn_here();
  Shown s(true);
  EXPECT_FALSE(s.picture()) << "nothing drawn as it is made";
  EXPECT_EQ(s.figure->paints, 0u);
  fill_slot(s.figure->slot, emote_of(31, 30, false));

  EXPECT_EQ(s.painted_at(100), 1u) << "its first picture on its first frame";
  // The paint is counted when the drawing is handed over, since it is still in flight here.
  EXPECT_TRUE(s.figure->in_flight);
  s.hover(true);
  EXPECT_EQ(s.painted_at(200), 0u) << "one drawing at a time";
  ASSERT_TRUE(s.figure->again);
  const auto drawn_all = [&] {
    // No event loop runs in the test, so the finished drawing reaches the figure only when the
    // posted tasks are run by hand. The waiting second paint starts from there too.
    s.ui.run_posted_tasks();
    return !s.figure->in_flight;
  };
  ASSERT_TRUE(dori::testsupport::eventually(drawn_all));
  EXPECT_EQ(s.figure->paints, 2u) << "the paint asked for meanwhile follows the first";
  // The reference shows the still pose, so the hover has to end before the pictures can be
  // compared.
  s.hover(false);
  EXPECT_EQ(s.painted_at(300), 1u) << "left: the still pose again";
  ASSERT_TRUE(dori::testsupport::eventually(drawn_all));
  ASSERT_TRUE(s.picture());
  EXPECT_EQ(s.picture()->to_argb(), in_place);
  EXPECT_EQ(pictures_drawn_here(), drawn) << "the UI thread drew none";
  // This switch is global and would otherwise stay on for the tests that follow.
  scene3d::view::set_defer_to_pulse(false);
}

TEST(EmoteFigurePaint, NoSurfaceGivesNoPicture) {
  Shown s(true, 0, 40);
  EXPECT_FALSE(s.picture());
  EXPECT_EQ(s.figure->paints, 0u);
}

TEST(EmoteFigurePaint, GoldenStoreTile) {
  // Both events come before the still pose's 0.4 seconds. The seed set by the fixture keeps
  // anything random in the picture the same from run to run.
  const auto e = emote_of(31, 30, false, dori_core::Json::array({event(0.1, 9, "notes", "head"), event(0.3, 2, "star", "rhand")}));
  Shown s(true, 200, 170, e);
  const std::optional<image::Image> picture = s.picture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 200);
  EXPECT_EQ(picture->height(), 170);
  EXPECT_TRUE(testing::matches_golden(picture->frames()[0].image, "emote_figure_200x170"));
}

}  // namespace
}  // namespace dori_ui::emote_figure
