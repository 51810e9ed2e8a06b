// The arcade record: its frame step, the transition and its midpoint
// actions, showing, leaving, closing and stopping, and the frame it draws.

#include "dori/world/arcade/arcade.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "canvas_support.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::arcade {
namespace {

using testing::expect_golden;

// Step times count nanoseconds, so this is one millisecond and the usual 16 * kMs advance is one
// frame at about 60 a second.
constexpr std::uint64_t kMs = 1'000'000;
// Both colours keep alpha in the top byte, which is why the tests shift a pixel right by 24 to ask
// whether anything was drawn there.
constexpr std::uint32_t kBackground = 0xFF121015;
constexpr std::uint32_t kAccent = 0xFFD7262D;

// The last argument makes the arcade quiet: it neither reads nor writes a save, so its folder need
// not exist. As a member it is built before the constructor's body registers the fonts, but both
// are done before a test body draws.
struct Quiet : ::testing::Test {
  Quiet() { testing::register_arcade_fonts(); }
  Arcade a{"/nonexistent", kBackground, kAccent, true};
};

using ArcadeStep = Quiet;

// A step gets an absolute time and works out its own gap. The first has no earlier time to
// subtract, so it counts 1/60 s whatever value it is given; later gaps are cut to 50 ms.
TEST_F(ArcadeStep, FirstStepIsOneSixtiethAndALongGapOnly50Ms) {
  a.show();
  a.step(5000 * kMs);
  EXPECT_DOUBLE_EQ(a.clock, 1.0 / 60);
  a.step(7000 * kMs);
  EXPECT_DOUBLE_EQ(a.clock, 1.0 / 60 + 0.05) << "a 2 s gap";
  // 10 ms after the step before, so 0.01 s is added to the 0.05. The 1.95 s cut from the long gap
  // are dropped, not caught up later, while `ui.now` keeps the uncut time.
  a.step(7010 * kMs);
  EXPECT_NEAR(a.clock, 1.0 / 60 + 0.06, 1e-12);
  EXPECT_EQ(a.ui.now, 7010 * kMs);
}

TEST_F(ArcadeStep, ATransitionRunsItsActionOnceWhereProgressCrosses1AndEndsAt2) {
  a.resize(64, 48);
  a.show();
  // Progress falls below 0 once a transition is over. The opening one has to finish first, or its
  // own midpoint would mix with the switch measured below.
  for (std::uint64_t now = 1; a.shared.progress >= 0; now += 16 * kMs) a.step(now);  // the opening one
  a.start_transition(kSwitchGame, kSnake, std::nullopt);
  std::vector<double> switched;  // the clock where the game changed
  const double from = a.clock;
  // This lies far beyond the last opening step, so the first gap below is cut to 50 ms. The test
  // therefore measures with the arcade's clock, which advances by the cut gap, and not with `now`.
  std::uint64_t now = 10'000 * kMs;
  int frames = 0;
  // The frame limit ends the loop even if progress never drops below 0, so a broken transition
  // fails the checks below instead of hanging the run.
  while (a.shared.progress >= 0 && frames < 200) {
    const std::uint64_t before = a.game;
    a.step(now += 16 * kMs);
    ++frames;
    if (a.game != before) switched.push_back(a.clock - from);
  }
  ASSERT_EQ(switched.size(), 1u);
  // Progress goes from 0 to 2 in one second, so it crosses 1 after 0.5 s. The tolerance of 0.02 s
  // leaves room for one 16 ms step of overshoot.
  EXPECT_NEAR(switched[0], 0.5, 0.02);
  EXPECT_NEAR(a.clock - from, 1.0, 0.02) << "ends where it reaches 2";
  EXPECT_EQ(a.game, kSnake);
  EXPECT_TRUE(a.ui.chrome);
  EXPECT_EQ(a.shared.transition, -1);
  // The switch sets the delay to 0.5 s and the steps count it down. The second half of the
  // transition lasts just as long, so at its end the delay stands at 0 or less than one step below
  // it.
  EXPECT_LE(a.shared.save_in, 0) << "the save came half a second after the switch";
  EXPECT_GT(a.shared.save_in, -0.02);
}

TEST_F(ArcadeStep, LeavingDungeon1WithoutAReturnSpotLandsBesideItsGate) {
  a.world.reset(99);
  a.show();
  a.start_transition(kEnterDungeon, 1, std::nullopt);
  // Put just short of the midpoint, so that one step is enough: the first step counts 1/60 s, and
  // at 2 a second progress reaches about 1.023 and runs the action.
  a.shared.progress = 0.99;
  a.step(1 * kMs);
  ASSERT_EQ(a.world.level.dungeon, std::optional<std::uint8_t>(1));
  EXPECT_EQ(a.world.banner, "Sunken Foundry");
  EXPECT_EQ(a.world.banner_time, 3.2);
  const auto& d = a.world.dungeon(1);
  // Half a cell is added to stand in the middle of the entrance's column, and 0.001 is taken off
  // the row so that the player stays just short of its edge.
  EXPECT_EQ(a.world.px, d.entrance_x + 0.5) << "respawned at the entrance";
  EXPECT_EQ(a.world.py, d.entrance_y - 0.001);
  a.start_transition(kLeaveDungeon, 0, std::nullopt);
  a.shared.progress = 0.99;
  a.step(2 * kMs);
  // An empty dungeon number means the overworld.
  EXPECT_FALSE(a.world.level.dungeon);
  const auto [gx, gy] = world_game::gate_cell(a.world.overworld, 1);
  EXPECT_EQ(a.world.overworld.block_at(gx, gy), 30u) << "the gate tile stands there";
  // The gate's column plus 2.5 is the middle of the cell two to the right: a gate in column 10
  // puts the player at 12.5. Landing there keeps the player out of the gate's own cell.
  EXPECT_EQ(a.world.px, gx + 2.5) << "the spot it went in from was (0, 0)";
  EXPECT_EQ(a.world.py, gy + 1 - 0.001);
}

TEST_F(ArcadeStep, ShowingWhileOpenStartsNoOpeningTransition) {
  a.show();
  EXPECT_TRUE(a.open);
  EXPECT_TRUE(a.shared.active);
  EXPECT_TRUE(a.fullscreen) << "the arcade opens over the whole window";
  EXPECT_TRUE(a.shared.reveal);
  EXPECT_EQ(a.shared.progress, 0);
  // In each pair the first number tells what changed and the second its new state: 0 stands for
  // shown or hidden, 1 for fullscreen on or off. Showing is reported before fullscreen, and
  // leaving reports them the other way round.
  EXPECT_EQ(a.events, (std::vector<Event>{{0, 1}, {1, 1}}));
  for (std::uint64_t now = 1; a.shared.progress >= 0; now += 16 * kMs) a.step(now);
  EXPECT_FALSE(a.shared.reveal) << "cleared at the midpoint";
  // Emptied so that the second show is judged by its own events alone.
  a.events.clear();
  a.show();
  EXPECT_EQ(a.shared.progress, -1) << "already open";
  EXPECT_EQ(a.events, (std::vector<Event>{{0, 1}})) << "fullscreen already";
}

TEST(ArcadeSound, ShowingWhileOpenPlaysOpenAt06AndFromClosedTheWhoosh) {
  Arcade a{"/nonexistent", kBackground, kAccent, false};
  // The starter does nothing with the record it gets, so no sound output runs and the voices stay
  // in the mixer's list to be inspected.
  a.shared.audio.set_output_starter([](audio::OutputRecord) {});
  // The music the arcade asks for is taken as playing already: no loop is
  // rendered for this test.
  a.shared.audio.mixer->mixer.theme = "world";
  a.show();
  // Voices are listed in the order they were started. Each is known by the address of its samples,
  // so comparing with `named` tells which sound plays without comparing any audio.
  const auto voices = [&] {
    std::vector<std::pair<const audio::Samples*, float>> out;
    for (const audio::Voice& v : a.shared.audio.mixer->mixer.voices) out.emplace_back(v.samples.get(), v.gain);
    return out;
  };
  const auto named = [&](std::string_view name) { return a.shared.audio.mixer->mixer.sounds.at(std::string(name)).get(); };
  EXPECT_EQ(voices(), (std::vector<std::pair<const audio::Samples*, float>>{{named("whoosh"), 1.0F}, {named("open"), 1.0F}}))
      << "the opening sound, then fullscreen's";
  // Without this the two voices of the first show would still be in the list compared next.
  a.shared.audio.mixer->mixer.voices.clear();
  a.show();
  EXPECT_EQ(voices(), (std::vector<std::pair<const audio::Samples*, float>>{{named("open"), 0.6F}}));
  a.stop();
}

// Leaving needs two things at once: 6 s without input and an idle rule that holds. For a finished
// round of this game the rule asks that it has been over for more than 4 s.
TEST_F(ArcadeStep, SixSecondsWithoutInputLeaveOnlyWhileTheIdleRuleHolds) {
  a.resize(32, 32);
  a.show();
  a.game = kBlocks;
  a.blocks.started = true;  // a round runs
  std::uint64_t now = 0;
  const auto run = [&](double seconds) {
    // Steps of 50 ms are the longest that count in full, so 20 of them make one second of arcade
    // time. Longer steps would be cut and the run would fall short.
    for (int i = 0; i < seconds * 20; ++i) a.step(now += 50 * kMs);
  };
  run(8);
  EXPECT_TRUE(a.shared.active) << "a running round never idles out";
  a.blocks.over = true;
  run(3);
  EXPECT_TRUE(a.shared.active) << "over for 3 s only";
  // Only 5 s have passed since the round ended, less than the 6 s without input. The time while
  // the round still ran must therefore count towards those 6 s.
  run(2);
  EXPECT_FALSE(a.shared.active) << "over for more than 4 s, 6 s without input";
  EXPECT_TRUE(a.closing);
  a.show();
  // Set directly and not by a key, since a key is input and would disturb the idle time compared
  // below.
  a.ui.pause_open = true;
  a.game = kWorld;
  const double idle = a.idle;
  run(8);
  EXPECT_TRUE(a.shared.active) << "the pause menu: neither the game nor idle runs";
  EXPECT_EQ(a.idle, idle);
}

TEST_F(ArcadeStep, TheWorldIdlesOutOnlyWithNoFightingMobWithin12Tiles) {
  a.game = kWorld;
  world_game::WorldGame& w = a.world;
  // Standing on the ground without sideways speed is part of the rule. Both are set here so that
  // the mob alone decides each case.
  w.grounded = true;
  w.vx = 0;
  const struct {
    const char* name;
    std::uint32_t kind;
    double dx;
    bool in_dungeon;
    bool idles;
  } cases[] = {
      {"no mob", 0, 0, false, true},
      {"a zombie 11.9 tiles off", 5, 11.9, false, false},
      {"a zombie 12 tiles off the other side", 5, -12, false, false},
      {"a zombie 12.5 tiles off", 5, 12.5, false, true},
      {"kind 11 beside", 11, 1, false, true},
      {"kind 12 on the spot", 12, 0, false, true},
      {"a zombie beside, in another area", 5, 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without any area's mobs, or the zombie of an earlier case would decide a
    // later one.
    w.sims.clear();
    if (c.kind != 0) {
      // Mobs belong to an area. One put into dungeon 0 stands at the same coordinates but must not
      // count while the player is in another area.
      sim::Sim& area = w.ensure_sim(c.in_dungeon ? world_game::Level::in_dungeon(0) : w.level);
      area.push_mob(sim::Mob(area.next_id++, c.kind, w.px + c.dx, w.py));
    }
    EXPECT_EQ(a.idle_rule(), c.idles);
  }
  w.sims.clear();
  w.vx = 0.2;
  EXPECT_FALSE(a.idle_rule()) << "still moving";
}

TEST_F(ArcadeStep, CloseWhileActiveLeavesFirstAndClearsTheCanvasAtOnce) {
  a.resize(40, 30);
  a.show();
  for (std::uint64_t now = 1; a.shared.progress >= 0; now += 16 * kMs) a.step(now);
  EXPECT_NE(testing::pixel(a.canvas, 20, 15) >> 24, 0u) << "the world's backdrop";
  EXPECT_TRUE(a.world.terrain_picture) << "the frames keep the terrain";
  a.events.clear();
  // Close has to empty the particles too, so there must be some for the check below to mean
  // anything.
  shared::spawn_particles(a.shared, {1, 1, 1, 1}, 3, 10, 10, 0);
  a.close();
  EXPECT_EQ(a.events, (std::vector<Event>{{1, 0}, {0, 0}}));
  EXPECT_FALSE(a.open);
  EXPECT_FALSE(a.animating);
  EXPECT_FALSE(a.closing);
  EXPECT_EQ(a.shared.progress, -1);
  EXPECT_TRUE(a.shared.particles.empty());
  // No frame follows a close, so the canvas must be transparent already when the call returns.
  for (const std::uint32_t px : a.canvas.read_pixels()) ASSERT_EQ(px >> 24, 0u);
  EXPECT_FALSE(a.world.terrain_picture) << "what the frames kept goes with them";
  EXPECT_FALSE(a.shared.palette.sky_picture);
}

TEST_F(ArcadeStep, AfterStopNothingAnswers) {
  a.resize(40, 30);
  a.show();
  a.stop();
  EXPECT_TRUE(a.stopped);
  EXPECT_FALSE(a.shared.active);
  EXPECT_FALSE(a.animating);
  EXPECT_FALSE(a.shared.skin);
  EXPECT_EQ(a.canvas.canvas(), nullptr) << "the surface is let go";
  EXPECT_FALSE(a.on_key(kEscapeKey, 0, 0, false));
  a.resize(80, 60);
  EXPECT_EQ(a.canvas.canvas(), nullptr);
  a.frame();
  a.step(100 * kMs);
  // No step ran between show and stop, so the clock is still at 0 and a step after stop adds
  // nothing.
  EXPECT_EQ(a.clock, 0);
  // A fresh target starts out with all pixels at 0, so one drawn pixel would show.
  auto target = dori_canvas::context::Context(8, 8);
  a.paint(*target.canvas());
  for (const std::uint32_t px : target.read_pixels()) ASSERT_EQ(px, 0u) << "paint draws nothing";
  a.stop();  // twice: nothing more
}

TEST_F(ArcadeStep, TheCanvasFollowsTheCardInWholePixelsAndAnIdleOpenArcadeDrawsAtOnce) {
  a.resize(0, 0);
  EXPECT_EQ(a.canvas.width(), 1);
  EXPECT_EQ(a.canvas.height(), 1);
  // The canvas takes the whole part of each side, 800.9 becoming 800, and never less than 1 by 1.
  // The record keeps the unrounded size.
  a.resize(800.9, 600.2);
  EXPECT_EQ(a.canvas.width(), 800);
  EXPECT_EQ(a.canvas.height(), 600);
  EXPECT_EQ(a.width, 800.9);
  // Set without `show`, so no frames are running. The resize has to draw by itself, or the new
  // canvas would stay empty.
  a.open = true;  // shown, not animating
  a.resize(64.4, 48.7);
  EXPECT_NE(testing::pixel(a.canvas, 32, 40) >> 24, 0u) << "drawn at once";
}

TEST_F(ArcadeStep, AOneByOneCanvasDrawsNothing) {
  a.resize(1, 1);
  a.show();
  a.step(1);
  ASSERT_NE(a.canvas.canvas(), nullptr);
  EXPECT_EQ(a.canvas.read_pixels(), std::vector<std::uint32_t>{0u});
}

TEST_F(ArcadeStep, ParticlesMoveFallAndGoAndEffectsFade) {
  a.show();
  // The first particle moves 60 / 60 = 1 to the right and 1 up, and its speed then becomes -60 +
  // 600 / 60 = -50. The second has 0.01 s to live, less than the step's 1/60 s, and is removed.
  a.shared.particles = {{{1, 0, 0, 1}, 10, 20, 60, -60, 3, 1.0, 600}, {{1, 0, 0, 1}, 0, 0, 0, 0, 3, 0.01, 0}};
  a.shared.shake = 0.3;
  a.shared.flash = 0.5;
  a.step(1);  // dt 1/60
  ASSERT_EQ(a.shared.particles.size(), 1u);
  const shared::Particle& p = a.shared.particles[0];
  EXPECT_NEAR(p.x, 11, 1e-9);
  // Gravity applied before the move would give 20 - 50 / 60, about 19.17, so this value fixes the
  // order.
  EXPECT_NEAR(p.y, 19, 1e-9);
  EXPECT_NEAR(p.vy, -50, 1e-9) << "moved with the speed before gravity";
  EXPECT_NEAR(p.life, 1.0 - 1.0 / 60, 1e-9);
  // The step takes 30 / 60 = 0.5 from a shake of 0.3, which would end below 0 without the limit.
  EXPECT_EQ(a.shared.shake, 0) << "30 a second, never below 0";
  EXPECT_NEAR(a.shared.flash, 0.5 - 2.5 / 60, 1e-12);
}

// Under the pause menu a waiting game's picture is the one drawn last: a
// step draws nothing (the canvas counts every drawing) until something
// moves or a call may have changed it, and the arcade says when its frames
// may stop.
struct Paused : Quiet {
  // The number says nothing by itself; two readings are compared to learn whether the canvas was
  // drawn on between them. It needs a live canvas, so it can't be called after `stop`.
  std::uint64_t drawings() { return a.canvas.canvas()->generation(); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) a.step(now += 16 * kMs);
  }
  // Kept across calls of `steps`, so that time runs on when a test shows the arcade several times.
  std::uint64_t now = 1;
};

TEST_F(Paused, AWaitingGameIsNotDrawnAgainUntilSomethingMoves) {
  for (const std::uint64_t game : {kWorld, kSnake, kBlocks}) {
    a.resize(96, 64);
    a.show();
    a.game = game;
    // 80 steps of 16 ms are 1.28 s, more than the one second a transition takes.
    steps(80);  // the opening transition is over
    ASSERT_LT(a.shared.progress, 0);
    ASSERT_TRUE(a.on_key(kEscapeKey, 0, kPressed, false));
    ASSERT_TRUE(a.ui.pause_open);
    // A key asks for a frame because it may have changed the picture. That frame has to be over
    // before the count is read, or the comparison below would include it.
    steps(1);  // the key's frame
    const std::uint64_t drawn = drawings();
    const std::vector<std::uint32_t> picture = a.canvas.read_pixels();
    steps(60);
    EXPECT_EQ(drawings(), drawn) << game << ": a second under the menu draws nothing";
    EXPECT_EQ(a.canvas.read_pixels(), picture) << game;
    EXPECT_FALSE(a.changed) << game << ": nothing to paint";
    EXPECT_TRUE(a.still()) << game << ": the frames may stop";
    // A burst of particles is drawn while it lasts, and once more gone.
    shared::spawn_particles(a.shared, {1, 1, 1, 1}, 3, 40, 30, 0);
    EXPECT_FALSE(a.still()) << game;
    steps(1);
    EXPECT_GT(drawings(), drawn) << game;
    EXPECT_TRUE(a.changed) << game;
    steps(60);
    EXPECT_TRUE(a.shared.particles.empty()) << game;
    const std::uint64_t settled = drawings();
    steps(5);
    EXPECT_EQ(drawings(), settled) << game;
    EXPECT_TRUE(a.still()) << game;
    // A key may change it: one frame.
    const std::uint64_t frames = a.frames_drawn;
    // A key that does nothing under the menu still costs one frame, since the arcade doesn't work
    // out whether a key changed the picture. The three steps after it draw once between them.
    a.on_key(kEscapeKey + 100, 0, kPressed, false);
    EXPECT_FALSE(a.still()) << game;
    steps(3);
    EXPECT_EQ(a.frames_drawn, frames + 1) << game;
    EXPECT_GT(drawings(), settled) << game;
    // The menu closed: the game runs and every step draws.
    ASSERT_TRUE(a.on_key(kEscapeKey, 0, kPressed, false));
    const std::uint64_t running = drawings();
    steps(4);
    // Four steps must give at least four drawings, one for each.
    EXPECT_GT(drawings(), running + 3) << game;
    EXPECT_FALSE(a.still()) << game;
    // Closed so that the next game's `show` starts from a closed arcade and runs the opening
    // again.
    a.close();
  }
}

TEST_F(Paused, AMovingOverlayIsPaintedWithoutDrawingTheGame) {
  a.resize(96, 64);
  a.show();
  steps(80);
  a.toggle_menu();  // opened without a key: no call that changes the picture
  steps(1);
  const std::uint64_t drawn = drawings();
  // The menu pops in for 260 ms: painted, not drawn.
  steps(10);
  EXPECT_TRUE(a.changed) << "the pop moves";
  EXPECT_FALSE(a.still());
  steps(10);
  EXPECT_FALSE(a.changed) << "the pop is over";
  EXPECT_TRUE(a.still());
  EXPECT_EQ(drawings(), drawn);
  // The world's delayed save needs the steps, not the picture.
  a.shared.save_in = 0.1;
  EXPECT_FALSE(a.still());
  steps(10);
  EXPECT_TRUE(a.still());
  EXPECT_EQ(drawings(), drawn);
}

TEST(ArcadeColours, TheLabelOnTheAccentIsWhiteFromAContrastOf3) {
  // The pairs close in on the limit from both sides: by the WCAG formula 7F7F7F has a contrast of
  // about 4.0 with white and AAAAAA about 2.3, so the second takes the dark text.
  const struct {
    std::uint32_t accent;
    bool white;
  } cases[] = {{0xD7262D, true}, {0x000000, true}, {0x7F7F7F, true},
               {0xAAAAAA, false}, {0xFFFFFF, false}, {0xF5C542, false}};
  for (const auto& c : cases) {
    const ui::Colour text = ui::accent_text(shared::unpack(c.accent));
    const ui::Colour dark{21 / 255.0F, 23 / 255.0F, 28 / 255.0F, 1};
    EXPECT_EQ(text, (c.white ? ui::Colour{1, 1, 1, 1} : dark)) << std::hex << c.accent;
  }
}

// The eased part runs from 0 to 1 and scales the way from `fade` to `fade_to`: half way, at 130
// ms, it is 0.5 and the value 0.4 + 0.6 * 0.5 = 0.7. Before the start and after the end the value
// stays at its end points.
TEST(ArcadeFade, EasesFromWhereItWas) {
  ui::UiState ui;
  ui.fade = 0.4;
  ui.fade_to = 1;
  ui.fade_start = 1000 * kMs;
  ui.fade_ms = 260;
  const struct {
    double ms;
    double eased;
  } cases[] = {{-10, 0}, {0, 0}, {26, 0.03125}, {130, 0.5}, {234, 0.96875}, {260, 1}, {900, 1}};
  for (const auto& c : cases) {
    // The sum is made in double and cast afterwards, so the case of -10 ms gives 990 ms instead of
    // wrapping an unsigned number.
    const auto now = static_cast<std::uint64_t>(1000 * kMs + c.ms * kMs);
    EXPECT_NEAR(ui::tween_value(ui, now), 0.4 + 0.6 * c.eased, 1e-9) << c.ms;
  }
  EXPECT_TRUE(ui::tween_running(ui, 1259 * kMs));
  EXPECT_FALSE(ui::tween_running(ui, 1260 * kMs));
}

// The frames of the opening, as a player sees them at 640 x 360.
struct ArcadeFrames : Quiet {
  // Show sets up the opening, then the pattern and the progress are overwritten: a fixed pattern
  // gives the same squares on every run. `frame` draws without a step, so progress stays exactly
  // where it was put.
  void at(double progress) {
    a.resize(640, 360);
    a.show();
    a.shared.pattern = 0x5EED;
    a.shared.progress = progress;
    a.frame();
  }
};

TEST_F(ArcadeFrames, TheOpeningSquaresAt06) {
  at(0.6);
  expect_golden(a.canvas, "arcade_transition_06");
}

TEST_F(ArcadeFrames, TheTitleAtTheMidpointOverTheCoveredScreen) {
  at(1.0);
  // The midpoint's action normally clears this, but no step runs here. It is cleared by hand and
  // the frame drawn again to get the picture of the second half.
  a.shared.reveal = false;  // past the midpoint
  a.frame();
  expect_golden(a.canvas, "arcade_title_midpoint");
}

}  // namespace
}  // namespace dori_world::arcade
