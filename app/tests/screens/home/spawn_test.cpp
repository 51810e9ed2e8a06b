// The entrance of a new Home figure on a stage like Home's: the sparks a
// seed gives, where the entrance's nodes sit, the key moments on the clock,
// the clean-up (also after the stage is gone), the wave and the tour's
// wheel or emote; pictured at 500 ms (DORI_UPDATE_GOLDEN=1 writes it anew).

#include "dori/launcher/screens/home/player/spawn.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/splitmix.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_launcher::screens::home_player {
namespace {

using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;
namespace css = dori_ui::css;

// Any fixed value would do. The spark test runs its own generator from the same seed, so both
// sides draw the same numbers.
constexpr std::uint64_t kSeed = 20'260'310;

// A window showing a stage built like Home's (the shadow, then a column
// with the name tag over the figure's holder) with a plain figure placed
// in the holder, on the launcher's sheets, a fake clock and an App whose
// shell is the window.
struct Entrance {
  // Members go in reverse order of declaration, so the clock and the folder outlive the Ui and the
  // app that use them.
  dori::testsupport::FakeClock clock;
  dori::testsupport::TempDir data;
  Ui ui;
  // Index of the only window, the one the constructor adds.
  std::size_t window = 0;
  app::AppPtr app;
  NodeId stage;
  NodeId shadow;
  NodeId holder;
  std::optional<NodeId> tag;
  NodeId figure;

  // Only the height varies. The width stays at 460, which puts the stage's middle at 230, the
  // number the spark test counts from.
  explicit Entrance(double height, bool with_tag = true) {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    const NodeId root = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {"root"});
    ui.set_style(root, "-fx-background-color: #120d10;");
    dori_ui::ui::Window w;
    w.root = root;
    w.width = 460;
    w.height = height;
    ui.windows().push_back(std::move(w));

    app::AppParts parts;
    parts.env.data_dir = data.path();
    app = std::make_shared<app::App>(std::move(parts));
    app::detail::install_app(app);
    shell::Shell handles;
    handles.root = root;
    handles.window_root = root;
    app->set_shell(handles);

    stage = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {"home-stage"});
    // The minimum heights of zero here and on the column, holder and figure let a low stage, such
    // as the one of 80, shrink below what its contents ask for.
    ui.set_min_height(stage, 0);
    shadow = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Region), "Region", {"home-player-shadow"});
    ui.set_max_size(shadow, 240, 30);
    ui.set_child_alignment(shadow, css::Pos::BottomCenter);
    holder = ui.stack_pane({});
    ui.set_max_width(holder, 460);
    ui.set_min_size(holder, 0, 0);
    const NodeId column = ui.vbox({}, 4);
    ui.set_alignment(column, css::Pos::BottomCenter);
    ui.set_min_height(column, 0);
    if (with_tag) {
      tag = widgets::name_tag(ui, "Steve", "dori");
      // Added before the holder, since a column stacks its children from the top and the tag
      // belongs above the figure.
      ui.insert_child(column, Ui::kEnd, *tag);
    }
    // The holder takes whatever height the name tag leaves.
    ui.set_vgrow(holder, static_cast<std::uint8_t>(css::Priority::Always));
    ui.insert_child(column, Ui::kEnd, holder);
    // Children of a stack pane paint in order, so the shadow goes in first to lie behind the
    // column.
    ui.insert_child(stage, Ui::kEnd, shadow);
    ui.insert_child(stage, Ui::kEnd, column);
    ui.insert_child(root, Ui::kEnd, stage);

    figure::Look look;
    look.skin = figure::default_skin();
    // The model kept first: the maker then makes the 3-D figure at once,
    // not a holder that a worker fills whenever it gets to it.
    dori_ui::skin3d::idle::prepare_idle_model(*look.skin.png, look.skin.slim, dori_ui::skin3d::idle::party_hat_day());
    figure = *figure::maker().idle_viewer(ui, look);
    ui.set_min_size(figure, 0, 0);
    ui.replace_children(holder, {figure});
    // Needed before play(), because the entrance places its nodes by the stage's measured size,
    // and tests read those positions without another layout.
    ui.layout();
    frame(0);  // the first pulse starts the animation clock
  }
  ~Entrance() {
    app::detail::forget_app();
    // Whether the wheel is open is kept for the whole process, so a wheel left open would reach
    // the next test. The check matters: toggling a closed wheel would open it.
    if (emote_wheel::is_open()) emote_wheel::toggle(ui, NodeId{}, nullptr);
  }
  Entrance(const Entrance&) = delete;
  Entrance& operator=(const Entrance&) = delete;

  // The entrance from now: its records' first pulse is behind them.
  void play(std::uint64_t seed = kSeed) {
    play_entrance(ui, figure, StageContext{tag, holder, stage}, seed);
    // A pulse without any time passing starts the new records at this moment, so the milliseconds
    // given to run_for() afterwards count from the entrance's start.
    frame(0);
  }
  // Advances the clock and runs one animation pulse.
  void frame(double ms) {
    // Goes through microseconds so that fractions of a millisecond are not lost.
    clock.advance(std::chrono::microseconds(static_cast<long long>(ms * 1000)));
    anim::run_actions(ui, anim::step_animations(ui, false));
  }
  // Pulses of 10 ms until `ms` have passed.
  void run_for(double ms) {
    // Only whole steps are run, so a remainder under 10 ms is dropped. Small pulses let delayed
    // parts begin close to their due time, where one long jump would pass over them.
    for (int i = 0; i < static_cast<int>(ms / 10); ++i) frame(10);
  }
  const dori_ui::node::Node& n(NodeId id) const { return *ui.node(id); }
  // Relies on the sparks' pane being the stage's last child, so it is valid only between play()
  // and the clean-up.
  std::vector<NodeId> sparks() const { return ui.children(ui.children(stage).back()); }
  // The running timeline that moves the node's vertical translation.
  const anim::Animation* rise_of(NodeId node) const {
    // Recognises the timeline by its last key frame, the one that holds the end of the movement.
    // Slots of freed animations are null and are passed over.
    for (std::size_t i = 0; i < ui.animation_count(); ++i) {
      const anim::Animation* a = ui.animation(i);
      if (!a || a->kind != anim::AnimationKind::Timeline || a->key_frames.empty()) continue;
      for (const anim::KeyValue& v : a->key_frames.back().values) {
        if (v.target.kind == anim::Target::Kind::TranslateY && v.target.node == node) return a;
      }
    }
    return nullptr;
  }
  std::size_t records() const {
    std::size_t count = 0;
    // Counts occupied slots only, since animation_count() also covers slots whose animation has
    // been freed.
    for (std::size_t i = 0; i < ui.animation_count(); ++i) count += ui.animation(i) ? 1 : 0;
    return count;
  }
};

double value_of(const anim::KeyValue& v) { return std::get<double>(v.value); }

TEST(SpawnEntrance, SparksFollowTheSeedOnTallAndLowStages) {
  // The base is the lowest start of a spark, 26 above the floor: 400 - 26 = 374 and 80 - 26 = 54.
  // On the low stage the sparks also get a smaller random part to their rise, 60 instead of 220.
  const struct {
    double height;
    double base;
    double rise_range;
  } cases[] = {{400, 374, 220}, {80, 54, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    Entrance e(c.height);
    e.play();
    const std::vector<NodeId> sparks = e.sparks();
    ASSERT_EQ(sparks.size(), 22u);
    dori_ui::SplitMix64 random(kSeed);
    int white = 0;
    for (std::size_t i = 0; i < sparks.size(); ++i) {
      SCOPED_TRACE(i);
      double r[7];
      // Each spark uses exactly seven draws, in a fixed order: size, x, y, rise, duration, drift,
      // delay. One draw more or fewer, or a swap, would shift the numbers of the sparks that
      // follow.
      for (double& d : r) d = random.next_double();
      const NodeId s = sparks[i];
      const bool third = i % 3 == 0;
      white += e.ui.has_class(s, "spawn-spark-white") ? 1 : 0;
      EXPECT_EQ(e.ui.has_class(s, "spawn-spark-white"), third);
      EXPECT_EQ(e.ui.has_class(s, "spawn-spark"), !third);
      // Outside the pane's own layout, so that a later layout pass does not move the spark from
      // its place.
      EXPECT_FALSE(e.n(s).managed);
      const double size = e.n(s).width;
      EXPECT_TRUE(size == 3 || size == 5 || size == 7) << size;
      // The draw is below 1, so the floor gives 0, 1 or 2 and the size 3, 5 or 7. A draw of 0.5
      // gives 2 * 1 + 3 = 5.
      EXPECT_EQ(size, 2 * std::floor(3 * r[0]) + 3);
      EXPECT_EQ(e.n(s).height, size);
      // Up to 85 to either side of the middle, so from 145 to 315.
      EXPECT_DOUBLE_EQ(e.n(s).layout_x, 230 + (r[1] - 0.5) * 170);
      EXPECT_DOUBLE_EQ(e.n(s).layout_y, c.base - 18 * r[2]);
      EXPECT_GE(e.n(s).layout_y, c.base - 18);
      EXPECT_LE(e.n(s).layout_y, c.base);
      EXPECT_EQ(e.n(s).opacity, 0);
      const anim::Animation* a = e.rise_of(s);
      ASSERT_TRUE(a);
      // Whole milliseconds from 80 to 459: the draw never reaches 1, so 380 * r rounds down to 379
      // at most.
      EXPECT_EQ(a->delay, std::floor(380 * r[6]) + 80);
      EXPECT_GE(a->delay, 80);
      EXPECT_LE(a->delay, 459);
      // Between 900 and 1499 ms. Together with the longest delay a spark is done by 1958 ms, ahead
      // of the clean-up at 2400.
      EXPECT_EQ(a->duration, std::floor(600 * r[4]) + 900);
      const std::vector<anim::KeyFrame>& frames = a->key_frames;
      ASSERT_EQ(frames.size(), 3u);
      EXPECT_EQ(frames[1].time, 120);
      // Y grows downwards, so an upward movement is stored as a negative number and turned round
      // here.
      const double rise = -value_of(frames[2].values[0]);
      EXPECT_DOUBLE_EQ(rise, r[3] * c.rise_range + 120);
      EXPECT_GE(rise, 120);
      EXPECT_LE(rise, c.rise_range + 120);
      // Between -20 and 20, as the draw is centred on zero before it is scaled.
      EXPECT_DOUBLE_EQ(value_of(frames[2].values[1]), (r[5] - 0.5) * 40);
    }
    // Indices 0, 3, 6 up to 21 make eight of the 22.
    EXPECT_EQ(white, 8);
  }
}

TEST(SpawnEntrance, GlowAndRingGoBehindTheShadowAndTheSparksInFrontOfAll) {
  Entrance e(400);
  // Taken before the entrance starts: the shadow and the column, to which the glow, the ring and
  // the sparks' pane are added.
  const std::vector<NodeId> before = e.ui.children(e.stage);
  e.play();
  const std::vector<NodeId> children = e.ui.children(e.stage);
  ASSERT_EQ(children.size(), before.size() + 3);
  const NodeId glow = children[0];
  const NodeId ring = children[1];
  const NodeId layer = children.back();
  EXPECT_TRUE(e.ui.has_class(glow, "spawn-glow"));
  EXPECT_TRUE(e.ui.has_class(ring, "spawn-ring"));
  EXPECT_EQ(children[2], e.shadow);
  EXPECT_EQ(e.n(layer).type_name, "Pane");
  EXPECT_EQ(e.n(glow).max_width, 320);
  EXPECT_EQ(e.n(glow).max_height, 120);
  EXPECT_EQ(e.n(ring).max_width, 260);
  EXPECT_EQ(e.n(ring).max_height, 52);
  // None of the added nodes may catch clicks meant for the figure, least of all the sparks' pane,
  // which lies in front of everything.
  for (const NodeId node : {glow, ring, layer}) EXPECT_TRUE(e.n(node).mouse_transparent);
  EXPECT_EQ(e.n(layer).pick_on_bounds, 0);
  EXPECT_EQ(e.n(glow).opacity, 0);
  EXPECT_EQ(e.n(ring).scale_x, 0.15);
  EXPECT_EQ(e.n(ring).scale_y, 0.15);
  // The ring and glow stand on the stage's floor, centred.
  EXPECT_DOUBLE_EQ(e.n(ring).layout_x, (460 - 260) / 2.0);
  // The ring is 52 high and its lower edge is at 400, so it starts at 348.
  EXPECT_DOUBLE_EQ(e.n(ring).layout_y + 52, 400);
  // The figure starts below its place, smaller and unseen.
  EXPECT_EQ(e.n(e.figure).opacity, 0);
  EXPECT_EQ(e.n(e.figure).scale_x, 0.82);
  EXPECT_EQ(e.n(e.figure).scale_y, 0.82);
  EXPECT_EQ(e.n(e.figure).translate_y, 46);
}

TEST(SpawnEntrance, KeyMomentsOnTheClock) {
  Entrance e(400);
  e.play();
  const std::vector<NodeId> children = e.ui.children(e.stage);
  const NodeId glow = children[0];
  const NodeId ring = children[1];
  // References into the tree, good for the whole test because neither the figure nor the tag is
  // destroyed by the entrance.
  const dori_ui::node::Node& fig = e.n(e.figure);
  const dori_ui::node::Node& tag = e.n(*e.tag);
  // Each run adds to the ones before, so the times in the comments are totals since play().
  e.run_for(150);
  EXPECT_EQ(fig.opacity, 0) << "unseen until 160 ms";
  EXPECT_EQ(e.n(glow).opacity, 1) << "the glow at full strength at 150 ms";
  EXPECT_EQ(tag.opacity, 0);
  EXPECT_EQ(tag.translate_y, -10);
  e.run_for(470);  // 620 ms
  // A tolerance, unlike the exact check at 150 ms, because at 620 ms the tag's movement is just
  // about to start.
  EXPECT_NEAR(tag.translate_y, -10, 1e-9) << "the name tag waits until 620 ms";
  EXPECT_GT(fig.opacity, 0.99);
  e.run_for(280);  // 900 ms
  EXPECT_EQ(e.n(ring).opacity, 0);
  // The ring has grown from 0.15 to 1.7 by the time it has faded out entirely.
  EXPECT_NEAR(e.n(ring).scale_x, 1.7, 1e-9);
  EXPECT_NEAR(e.n(ring).scale_y, 1.7, 1e-9);
  e.run_for(20);  // 920 ms
  EXPECT_EQ(fig.opacity, 1);
  EXPECT_NEAR(fig.scale_x, 1, 1e-9);
  EXPECT_NEAR(fig.translate_y, 0, 1e-9);
  e.run_for(130);  // 1050 ms
  EXPECT_EQ(tag.opacity, 1);
  EXPECT_NEAR(tag.translate_y, 0, 1e-9);
  e.run_for(250);  // 1300 ms
  EXPECT_EQ(e.n(glow).opacity, 0);
}

TEST(SpawnEntrance, NothingIsLeftAfter2400Ms) {
  for (const bool with_tag : {true, false}) {
    SCOPED_TRACE(with_tag ? "with a name tag" : "without a name tag");
    Entrance e(400, with_tag);
    const std::vector<NodeId> before = e.ui.children(e.stage);
    // The idle figure may have animations of its own, so the count is compared with this one and
    // not with zero.
    const std::size_t records = e.records();
    e.play();
    const std::vector<NodeId> sparks = e.sparks();
    // Stops one pulse short of 2400 ms, where the three added nodes must still be there. The 20 ms
    // after that go past the moment.
    e.run_for(2390);
    EXPECT_EQ(e.ui.children(e.stage).size(), before.size() + 3);
    EXPECT_NEAR(e.n(e.figure).translate_y, 0, 1e-9);
    e.run_for(20);
    EXPECT_EQ(e.ui.children(e.stage), before);
    for (const NodeId s : sparks) EXPECT_FALSE(e.ui.live(s));
    EXPECT_EQ(e.records(), records) << "every record of the entrance is freed";
    EXPECT_EQ(e.n(e.figure).opacity, 1);
  }
}

// The clean-up takes the glow, the ring and the sparks' pane one by one: one
// already gone leaves the others to it.
TEST(SpawnEntrance, AGlowRemovedEarlyLeavesTheRingAndSparksToTheCleanUp) {
  Entrance e(400);
  const std::vector<NodeId> before = e.ui.children(e.stage);
  e.play();
  const std::vector<NodeId> added = e.ui.children(e.stage);
  ASSERT_EQ(added.size(), before.size() + 3);
  const NodeId glow = added[0];
  // Makes sure the first child really is the glow, or the test would remove some other node and
  // prove nothing.
  ASSERT_NE(std::find(e.n(glow).classes.begin(), e.n(glow).classes.end(), "spawn-glow"), e.n(glow).classes.end());
  e.run_for(500);
  e.ui.destroy(glow);
  // 500 + 1910 makes 2410 ms, just past the clean-up.
  e.run_for(1910);
  EXPECT_EQ(e.ui.children(e.stage), before);
}

TEST(SpawnEntrance, LeavingHomeMidwayLeavesTheCleanUpNothingToDo) {
  Entrance e(400);
  const std::size_t records = e.records();
  e.play();
  const std::vector<NodeId> children = e.ui.children(e.stage);
  e.run_for(500);
  // Home goes: the figure is kept, the stage destroyed.
  e.ui.detach(e.figure);
  // The figure had to be detached before this, because destroying the stage destroys everything
  // beneath it.
  e.ui.destroy(e.stage);
  for (const NodeId node : children) EXPECT_FALSE(e.ui.live(node));
  // Runs to 2500 ms, past both the wave and the clean-up, which now find the stage gone.
  e.run_for(2000);
  EXPECT_TRUE(e.ui.live(e.figure));
  EXPECT_EQ(e.records(), records);
  EXPECT_EQ(figure::idle_state(e.ui, e.figure)->waves, 1u) << "the kept figure still waves";
}

TEST(SpawnEntrance, TheFigureIsAskedToWaveAt950Ms) {
  Entrance e(400);
  e.play();
  const std::shared_ptr<figure::IdleFigure> state = figure::idle_state(e.ui, e.figure);
  // The two runs stop at 940 and 960 ms, one on each side of the moment.
  e.run_for(940);
  EXPECT_FALSE(state->wave_requested);
  e.run_for(20);
  EXPECT_TRUE(state->wave_requested);
  EXPECT_EQ(state->waves, 1u);
  const auto idle = e.ui.data_of<dori_ui::skin3d::idle::IdleState>(e.figure);
  ASSERT_TRUE(idle) << "the 3-D idle figure";
  // Either sign will do: the request may still be waiting in the control, or a pulse may already
  // have turned it into a started wave.
  EXPECT_TRUE(idle->control->wave || idle->wave_start) << "the wave reached the figure's control";
  e.run_for(2000);
  // One entrance asks for one wave, even long after the clean-up.
  EXPECT_EQ(state->waves, 1u);
}

TEST(SpawnEntrance, TheTourOpensTheWheelOrPlaysItsEmoteAt1400Ms) {
  // An open wheel takes the place of the emote: in the first row "wave" is set but not played.
  // Only the exact text "true" opens it, so with "yes" the emote is played instead.
  const struct {
    const char* wheel;
    const char* emote;
    bool opens;
    std::vector<std::string> emotes;
  } cases[] = {
      {"true", "wave", true, {}},
      {"yes", "wave", false, {"wave"}},
      {"", "dance", false, {"dance"}},
      {"", "", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.wheel) + "/" + c.emote);
    dori_system::properties::set("dori.tourWheel", c.wheel);
    dori_system::properties::set("dori.tourEmote", c.emote);
    Entrance e(400);
    e.play();
    const std::shared_ptr<figure::IdleFigure> state = figure::idle_state(e.ui, e.figure);
    // Stops at 1390 ms to show that neither has happened yet, and the next run goes on to 1410.
    e.run_for(1390);
    EXPECT_FALSE(emote_wheel::is_open());
    EXPECT_TRUE(state->emotes.empty());
    e.run_for(20);
    EXPECT_EQ(emote_wheel::is_open(), c.opens);
    EXPECT_EQ(state->emotes, c.emotes);
  }
  // Properties last beyond the test, so both are put back for the ones that follow.
  dori_system::properties::set("dori.tourWheel", "");
  dori_system::properties::set("dori.tourEmote", "");
}

TEST(SpawnEntrance, SeedIsTheWallClockInNanosecondsOrSevenBeforeTheEpoch) {
  dori::testsupport::FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::seconds(1'773'154'800) + std::chrono::microseconds(250)));
  // 1,773,154,800 s and 250 µs written out in nanoseconds. The microseconds are there to show that
  // the part below a second is kept.
  EXPECT_EQ(entrance_seed(), 1'773'154'800'000'250'000u);
  clock.set_wall(dori::clock::WallTime(-std::chrono::seconds(5)));
  // A time before 1970 would be negative and has no place in an unsigned seed, so a fixed one is
  // used.
  EXPECT_EQ(entrance_seed(), 7u);
}

TEST(SpawnLook, TheEntranceAt500Ms) {
  Entrance e(400);
  // The stored picture belongs to this seed: another one would move the sparks and no longer match
  // it.
  e.play(42);
  e.run_for(500);
  // The pulses only change values on the nodes, so a layout is run before painting to have every
  // position up to date.
  e.ui.layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(e.ui, e.window)->snapshot(),
                                               "home_spawn_500ms_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::home_player
