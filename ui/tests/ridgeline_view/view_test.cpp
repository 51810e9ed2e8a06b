/*
 * Drives one view through its life against a real Ui and the global render gate. Each test makes a
 * Ridgeline, which puts the view in a window and lays it out; layout only queues a build, and
 * run_posted_tasks or later frames carry it out. The results are read from the shared ViewState,
 * the children of its stage and the gate's own lists. Window flags are set by hand and the
 * matching event fired afterwards, as the handlers act on the event. The last test covers the
 * random generator and the grain tile.
 */
#include "dori/ui/ridgeline_view/view.hpp"

#include <gtest/gtest.h>

#include "anim/anim_fixture.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/splitmix.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ridgeline_view {
namespace {

using node::NodeId;

// A view filling a window of the size, with a fresh render gate.
struct Ridgeline : testing::Animated {
  NodeId view;
  // Held here as well as by the view, so a test can still read it after the view's page has been
  // destroyed.
  std::shared_ptr<ViewState> state;
  std::size_t window = 0;

  // The gate is one global object, so it is replaced before the view exists: whatever the view
  // registers during set-up lands in the fresh one. The window must be there before resize, which
  // writes to it by index.
  explicit Ridgeline(double width = 400, double height = 300) {
    render_gate::gate() = render_gate::Gate{};
    view = View::create(ui, color::Color::parse("#D7262D"), color::Color::parse("#0C0A0A"));
    state = View::state_of(ui, view);
    window = testing::add_window(ui, view);
    resize(width, height);
  }
  // Drops what the gate still holds from this fixture, so the next test does not meet listeners of
  // a Ui that is gone.
  ~Ridgeline() { render_gate::gate() = render_gate::Gate{}; }

  // Runs the layout but no queued task, so a test can look at the queue between a change of size
  // and the build it causes.
  void resize(double width, double height) {
    ui.windows()[window].width = width;
    ui.windows()[window].height = height;
    ui.layout();
  }
  // Installs a builder that counts its calls and makes an empty pane.
  int* count_builds() {
    // Shared by the builder and the fixture: the returned raw pointer stays good even if the view
    // lets go of the builder. A second call replaces `counter`, so use only the newest pointer.
    auto calls = std::make_shared<int>(0);
    View::set_scene_builder(state, ui, std::make_shared<const std::function<SceneOut(ui::Ui&, double, double)>>(
                                           [calls](ui::Ui& u, double, double) {
                                             ++*calls;
                                             return SceneOut{{}, u.region(), 0.5, 0};
                                           }));
    counter = calls;
    return calls.get();
  }
  // A reference into the stage node; fetch it again after a rebuild.
  const std::vector<NodeId>& scene() const { return ui.node(state->stage)->children; }
  std::shared_ptr<int> counter;
};

// At 9 px wide the view has built nothing, so the four widths all come before the first build. The
// task takes the size it finds when it runs, hence 460 and not 400.
TEST(RidgelineView, ManyChangesInOneTurnQueueOneRebuild) {
  Ridgeline r(9, 500);
  int* builds = r.count_builds();
  for (double w : {400.0, 420.0, 440.0, 460.0}) r.resize(w, 300);
  EXPECT_EQ(r.ui.local_task_count(), 1u);
  r.ui.run_posted_tasks();
  EXPECT_EQ(*builds, 1);
  EXPECT_EQ(r.state->built_width, 460);
  EXPECT_EQ(r.scene().size(), 1u);
  r.ui.layout();
  EXPECT_EQ(r.ui.local_task_count(), 0u) << "built: nothing more is queued";
}

// The lower limit lies between 9 and 10 px: 9 x 500 queues nothing in spite of its height, while
// 10 x 10 builds.
TEST(RidgelineView, SmallViewsBuildNothingAndResizesAreDebounced) {
  Ridgeline r(9, 500);
  EXPECT_EQ(r.ui.local_task_count(), 0u);
  r.resize(10, 10);
  r.ui.run_posted_tasks();
  EXPECT_EQ(r.state->built_width, 10);
  EXPECT_FALSE(r.scene().empty());

  // A new builder brings one build although the size is still 10 x 10. The counts below start from
  // this 1.
  int* builds = r.count_builds();
  r.ui.layout();
  r.ui.run_posted_tasks();
  ASSERT_EQ(*builds, 1);
  r.resize(11, 10);
  r.frame(200);
  EXPECT_EQ(*builds, 1) << "a change of 1 px does not rebuild";
  // The first frame after a pause is played starts it.
  r.resize(13, 10);
  r.frame(16);
  r.frame(60);
  // The pause is 60 ms old here. Were it not restarted, it would reach 60 + 16 + 100 = 176 ms and
  // build too early. Restarted, the 16 ms frame starts it, 100 ms is still short of 120, and the
  // last 30 ms bring it to 130.
  r.resize(15, 10);
  r.frame(16);
  r.frame(100);
  EXPECT_EQ(*builds, 1) << "every change restarts the 120 ms pause";
  r.frame(30);
  EXPECT_EQ(*builds, 2);
  EXPECT_EQ(r.state->built_width, 15);
}

TEST(RidgelineView, TheDefaultSceneDependsOnlyOnItsSize) {
  // Plain copies, because the fixture and its nodes are gone when build_at returns.
  struct Built {
    std::size_t layers;
    std::size_t clouds;
    std::vector<double> far_ridge;
  };
  const auto build_at = [](double width) {
    Ridgeline r(width, 300);
    r.ui.run_posted_tasks();
    const std::vector<NodeId>& layers = r.scene();
    // Sky, 40 stars, moon, streak, clouds, three ridges, mist, ground, grain.
    const NodeId clouds = layers[43];
    // Sky 0, stars 1 to 40, moon 41 and streak 42 put the clouds at 43 and the first ridge at 44.
    // A new layer in front of these shifts both indexes.
    const NodeId far = r.ui.node(layers[44])->children[0];
    const auto& points = std::get<node::Polygon>(r.ui.node(far)->kind.get<node::Shape>()->geometry).points;
    return Built{layers.size(), r.ui.node(clouds)->children.size(), points};
  };
  const Built first = build_at(689);
  EXPECT_EQ(first.layers, 50u);
  EXPECT_EQ(first.clouds, 5u * 4) << "two rectangles a cloud, two copies";
  EXPECT_EQ(build_at(1150).clouds, 10u * 4);
  const Built again = build_at(689);
  EXPECT_EQ(again.far_ridge, first.far_ridge);
  ASSERT_GT(first.far_ridge.size(), 4u);
  // The points are x, y pairs in one flat list, so the last x is the second value from the end:
  // 689 * 2 + 2 = 1380.
  EXPECT_EQ(first.far_ridge.front(), -2);
  EXPECT_EQ(first.far_ridge[first.far_ridge.size() - 2], 689 * 2 + 2) << "two copies across";
  // Odd indexes are heights. The loop starts at the second point and stops before the last one,
  // leaving out the heights of both end points.
  for (std::size_t i = 3; i + 2 < first.far_ridge.size(); i += 2) {
    EXPECT_EQ(std::fmod(first.far_ridge[i], 4), 0) << "steps snap to the step size";
  }
}

TEST(RidgelineView, TheGateStartsAndPausesTheScene) {
  Ridgeline r;
  r.ui.run_posted_tasks();
  ASSERT_FALSE(r.state->scene_animations.empty());
  const std::size_t first = r.state->scene_animations.front();
  EXPECT_TRUE(r.state->gate_open);
  EXPECT_EQ(r.ui.animation(first)->state, anim::State::Running);
  r.ui.windows()[r.window].minimized = true;
  r.ui.fire_with(r.window, event::kWindowMinimizedChanged);
  EXPECT_FALSE(r.state->gate_open);
  EXPECT_EQ(r.ui.animation(first)->state, anim::State::Paused);
  r.ui.windows()[r.window].minimized = false;
  r.ui.fire_with(r.window, event::kWindowMinimizedChanged);
  EXPECT_EQ(r.ui.animation(first)->state, anim::State::Running);
  // A rebuild frees the old scene's animations.
  const std::vector<std::size_t> old = r.state->scene_animations;
  // Called directly, so neither the queue nor the pause comes into it. Old animations left with
  // the gate would make screen_managed larger than one scene's worth.
  rebuild(r.state, r.ui);
  EXPECT_EQ(r.state->scene_animations.size(), old.size());
  EXPECT_EQ(render_gate::gate().screen_managed.size(), old.size());
}

TEST(RidgelineView, TheSceneRestsWhileTheViewIsOutOfItsWindow) {
  Ridgeline r;
  r.ui.run_posted_tasks();
  ASSERT_FALSE(r.state->scene_animations.empty());
  // The view moves into a page of the window's page host.
  const NodeId host = r.ui.region();
  const NodeId page = r.ui.region();
  r.ui.windows()[r.window].root = host;
  r.ui.insert_child(host, ui::Ui::kEnd, page);
  r.ui.insert_child(page, ui::Ui::kEnd, r.view);
  const std::size_t first = r.state->scene_animations.front();
  EXPECT_EQ(r.ui.animation(first)->state, anim::State::Running);
  // The view keeps its parent; only the page above it leaves the window. The scene has to notice
  // an ancestor going, not just its own removal.
  r.ui.detach(page);
  EXPECT_EQ(r.ui.animation(first)->state, anim::State::Paused) << "its page left";
  r.ui.insert_child(host, ui::Ui::kEnd, page);
  EXPECT_EQ(r.ui.animation(first)->state, anim::State::Running) << "back";
  r.ui.replace_children(host, {r.ui.region()});
  EXPECT_FALSE(r.ui.live(page));
  EXPECT_EQ(r.ui.animation(first)->state, anim::State::Paused) << "its page was replaced";
}

TEST(RidgelineView, ViewsThatWentGiveBackTheirAnimationsAndHooks) {
  Ridgeline r;
  const NodeId host = r.ui.region();
  r.ui.windows()[r.window].root = host;
  // No longer the window's root, the view takes its size from this preference.
  r.ui.set_pref_size(r.view, 200, 150);
  r.ui.insert_child(host, ui::Ui::kEnd, r.view);
  r.ui.layout();
  r.ui.run_posted_tasks();
  ASSERT_FALSE(r.state->scene_animations.empty());
  // Counts occupied slots only, since a slot can be empty while animation_count still includes it.
  const auto records = [&r] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < r.ui.animation_count(); ++i) n += r.ui.animation(i) != nullptr;
    return n;
  };
  const std::size_t animations = records();
  const std::size_t listeners = render_gate::gate().listeners.size();
  const std::size_t handlers = r.ui.windows()[r.window].handlers.size();
  const std::size_t managed = render_gate::gate().screen_managed.size();
  // A page with its own scene opened and closed again, five times.
  for (int visit = 0; visit < 5; ++visit) {
    const NodeId page = View::create(r.ui, color::Color::parse("#D7262D"), color::Color::parse("#0C0A0A"));
    r.ui.set_pref_size(page, 200, 150);
    r.ui.insert_child(host, ui::Ui::kEnd, page);
    r.ui.layout();
    r.ui.run_posted_tasks();
    // Makes sure each page had animations to give back; otherwise equal counts below would prove
    // nothing.
    ASSERT_FALSE(View::state_of(r.ui, page)->scene_animations.empty());
    r.ui.destroy(page);
  }
  // Fired once the pages are gone and before anything is counted, so the remaining listeners have
  // had their turn. The window is not minimised, so the scene keeps running.
  r.ui.fire_with(r.window, event::kWindowMinimizedChanged);
  EXPECT_EQ(records(), animations);
  EXPECT_EQ(render_gate::gate().listeners.size(), listeners);
  EXPECT_EQ(r.ui.windows()[r.window].handlers.size(), handlers);
  EXPECT_EQ(render_gate::gate().screen_managed.size(), managed);
  // The view that stayed still follows its window.
  const std::size_t first = r.state->scene_animations.front();
  EXPECT_EQ(r.ui.animation(first)->state, anim::State::Running);
  r.ui.windows()[r.window].minimized = true;
  r.ui.fire_with(r.window, event::kWindowMinimizedChanged);
  EXPECT_EQ(r.ui.animation(first)->state, anim::State::Paused);
}

TEST(RidgelineView, AnAnchorSurvivesRebuildsWearingTheHat) {
  Ridgeline r;
  const NodeId figure = r.ui.region();
  r.ui.set_pref_size(figure, 32, 48);
  r.state->anchor = figure;
  r.count_builds();
  r.ui.layout();
  r.ui.run_posted_tasks();
  // The second pass sees the result of a rebuild: the figure must be the same live node, in a
  // group under the stage with a hat again.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(r.ui.live(figure));
    const NodeId group = *r.ui.node(figure)->parent;
    EXPECT_EQ(r.ui.node(group)->parent, r.state->stage);
    // The builder's 0.5 of 400 px is 200, less half the figure's 32 px. Its 0 less the figure's
    // height gives -48.
    EXPECT_EQ(r.ui.node(group)->layout_x, 200 - 16);
    EXPECT_EQ(r.ui.node(group)->layout_y, -48);
    const NodeId hat = r.ui.node(group)->children[1];
    const auto& image = r.ui.node(hat)->kind.get<node::ImageViewData>()->image;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 24) << "cells of 2 x 2 pixels for a figure 32 wide";
    // Centred on the figure: (32 - 24) / 2 = 4.
    EXPECT_EQ(r.ui.node(hat)->layout_x, 4);
    EXPECT_EQ(r.ui.node(hat)->layout_y, -14);
    rebuild(r.state, r.ui);
  }
}

TEST(SplitMix64, DrawsAsTheReferenceGenerator) {
  // Seed 0 is first advanced by this constant and then mixed, so this is also the first raw draw
  // of the generator below.
  EXPECT_EQ(SplitMix64::mix(0x9e3779b97f4a7c15ULL), 0xe220a8397b1dcdafULL);
  SplitMix64 a(0);
  // The upper 53 bits, as many as a double holds exactly, scaled by 2^-53 into the range from 0 up
  // to but not including 1.
  EXPECT_EQ(a.next_double(), static_cast<double>(0xe220a8397b1dcdafULL >> 11) * 0x1.0p-53);
  SplitMix64 b(42);
  SplitMix64 c(42);
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t r = b.next_int(3);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 3);
    EXPECT_EQ(r, c.next_int(3));
  }
  const image::Image& tile = grain_tile();
  EXPECT_EQ(&tile, &grain_tile()) << "made once";
  EXPECT_EQ(tile.width(), 128);
}

}  // namespace
}  // namespace dori_ui::ridgeline_view
