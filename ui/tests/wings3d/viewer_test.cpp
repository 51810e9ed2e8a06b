/*
 * Drives the wing viewer from the UI side and checks what it leaves behind: the wing shown, the
 * clock, where loads run, which calls are refused and when a store card gets its stage. Asking for
 * a look may start a load on another thread, and its result is taken in only when the UI's posted
 * tasks run, so the tests ask, run tasks, then look. The viewer record and the scene sit in cells
 * that refuse a second borrow, so borrows are kept short. Where a result is expected within the
 * call, the model is put in the cache first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>

#include "dori/testsupport/wait.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"
#include "scene3d/scene_fixture.hpp"
#include "wings3d/wing_scene.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
using dori_ui::node::NodeId;
using dori_ui::scene3d::SceneNodeId;
using dori_ui::scene3d::view::SubScene;
using wings3d_test::square_part;

// A viewer under a group of a scene that also holds a camera and a marker
// node, and the wing files of "plain" and "neon"; "ghost" is a wing
// without files.
struct Viewer {
  dori_ui::testing::RenderSwitches in_place{false};
  dori_ui::testing::Laid t;
  wings3d_test::WingFolders folders{{"plain", "neon", "ghost"}};
  SceneNodeId group = 0, camera = 0, marker = 0;
  w3::SubSceneHandle sub;
  w3::WingsHandle wings;

  Viewer() {
    folders.write_wing("plain", {square_part()});
    folders.write_wing("neon", {square_part(1), square_part(-1)});
    dori_ui::scene3d::Scene3D scene;
    const SceneNodeId top = scene.add_node(dori_ui::scene3d::Group{});
    group = scene.add_node(dori_ui::scene3d::Group{});
    camera = scene.add_node(dori_ui::scene3d::Camera{});
    marker = scene.add_node(dori_ui::scene3d::Group{});
    for (const SceneNodeId n : {group, camera, marker}) scene.attach(top, n);
    sub = SubScene::create(t.ui, std::move(scene), top, camera);
    std::tie(sub, wings) = w3::create(t.ui, folders.env, sub, group);
    // Runs what creation posted, so pending() starts out false and a test that later finds it true
    // knows that its own calls set it.
    t.ui.run_posted_tasks();
  }
  // Asks for the wing and lets a background load, if one starts, finish.
  void set_look(const std::string& id) {
    w3::set_look(sub, wings, t.ui, id);
    // A fatal assertion returns from this method only: when a load does not finish, the test is
    // marked failed but goes on.
    ASSERT_TRUE(dori::testsupport::eventually([this] {
      // A look that needs no load passes at once. Otherwise each round runs the posted tasks,
      // where a finished load is taken in, and looks again through a new borrow; one held across
      // the tasks would make the viewer's own borrow throw.
      if (!wings->borrow()->loading) return true;
      t.ui.run_posted_tasks();
      return !wings->borrow()->loading;
    }));
  }
  // A copy of the viewer record's state.
  std::optional<std::string> shown() { return wing() ? std::optional(wing()->id) : std::nullopt; }
  // Returns a copy, so the borrow ends with the call and the viewer may be used again straight
  // away.
  std::optional<dori_core::data::wings::Wing> wing() { return wings->borrow()->wing; }
  std::size_t transforms() { return sub->borrow()->scene.transforms.size(); }
  bool pending() { return sub->borrow()->pending; }
};

TEST(WingsViewer, SetLookBuildsOnceKeepsAWingWithoutFilesAndClearsForNoWing) {
  Viewer v;
  v.set_look("plain");
  ASSERT_EQ(v.shown(), "plain");
  const std::size_t after_first = v.transforms();
  // Kept beside the transform count: a second build would add transforms or put other nodes in
  // place of these.
  const auto nodes = v.wings->borrow()->build.nodes;
  v.set_look("plain");
  EXPECT_EQ(v.transforms(), after_first) << "built once";
  EXPECT_EQ(v.wings->borrow()->build.nodes, nodes);

  v.set_look("ghost");
  EXPECT_EQ(v.shown(), "plain") << "the model is missing: the shown wing stays";
  EXPECT_EQ(v.transforms(), after_first);

  // Empties the queue first, so that the pending state checked below comes from taking the wing
  // away.
  v.t.ui.run_posted_tasks();
  v.set_look("no such wing");
  EXPECT_FALSE(v.shown());
  EXPECT_TRUE(v.pending());
  // This borrow ends with the statement. The scene's borrow on the next line lasts to the end of
  // the test, which is why pending(), which borrows the scene too, is asked before it.
  const SceneNodeId root = v.wings->borrow()->root;
  const auto state = v.sub->borrow();
  EXPECT_TRUE(state->scene.node(root).children.empty());
  EXPECT_EQ(state->scene.node(root).parent, v.group);
  EXPECT_TRUE(std::holds_alternative<dori_ui::scene3d::Camera>(state->scene.node(v.camera).kind));
  EXPECT_EQ(state->scene.node(v.marker).parent, state->root);
}

TEST(WingsViewer, AFiguresDefaultWingsShowTheDefaultLookAtRest) {
  Viewer v;
  w3::load_wing_model(v.folders.env, "neon");  // as the figure's warm-up does
  // Adds a second wings record to the same scene, under the marker instead of the group. No posted
  // tasks run before the checks, so the wing must come from the cached model within this call.
  const auto [sub, wings] = w3::attach_default(v.t.ui, v.folders.env, v.sub, v.marker, "neon");
  EXPECT_EQ(sub, v.sub);
  const w3::WingsCell::Borrow w = wings->borrow();
  ASSERT_TRUE(w->wing);
  EXPECT_EQ(w->wing->id, "neon");
  EXPECT_TRUE(w->look.is_default());
  EXPECT_EQ(w->mode, 0);
  EXPECT_EQ(sub->borrow()->scene.node(w->root).parent, v.marker);
}

TEST(WingsViewer, FramesStartAtZeroAndResumeAtMostATenthOfASecondOn) {
  Viewer v;
  // No wing: the time is kept, nothing is asked for.
  w3::frame(v.sub, *v.wings, v.t.ui, 1'000'000'000);
  EXPECT_EQ(v.wings->borrow()->last_tick, 1'000'000'000u);
  EXPECT_FALSE(v.pending()) << "an empty viewer renders nothing";

  v.set_look("neon");
  // Without this the first frame below would count from the tick at 1 s, and its 6 s gap would
  // move the clock instead of leaving it at 0.
  v.wings->borrow()->last_tick.reset();  // as after a rebuild of a new viewer
  v.t.ui.run_posted_tasks();
  const std::uint64_t t0 = 7'000'000'000;
  // Borrows anew at each call and lets go, since frame() takes the record itself.
  const auto wall = [&v] { return v.wings->borrow()->clocks.wall; };
  w3::frame(v.sub, *v.wings, v.t.ui, t0);
  EXPECT_EQ(wall(), 0) << "the first frame uses 0 s";
  EXPECT_TRUE(v.pending());
  // 16,000,000 ns after the last tick is 0.016 s, below the limit, so it counts in full.
  w3::frame(v.sub, *v.wings, v.t.ui, t0 + 16'000'000);
  EXPECT_NEAR(wall(), 0.016, 1e-6);
  // Back on screen after 5 s.
  w3::frame(v.sub, *v.wings, v.t.ui, t0 + 5'016'000'000);
  // The gap is 5 s but only 0.1 s of it counts: 0.016 + 0.1 = 0.116.
  EXPECT_NEAR(wall(), 0.116, 1e-6);
  // The tick kept is the real time, not the shortened one, so the next frame does not work off the
  // rest of the gap.
  EXPECT_EQ(v.wings->borrow()->last_tick, t0 + 5'016'000'000);
}

// Load jobs held by the test, run when it says so on a thread of their own.
class HeldLoads {
 public:
  HeldLoads() {
    // The runner holds a pointer to this object, hence no copying, and the destructor has to take
    // the runner out again.
    w3::set_load_runner_for_tests([this](std::function<void()> job) { jobs_.push_back(std::move(job)); });
  }
  ~HeldLoads() { w3::set_load_runner_for_tests(nullptr); }
  HeldLoads(const HeldLoads&) = delete;
  HeldLoads& operator=(const HeldLoads&) = delete;
  std::size_t size() const { return jobs_.size(); }
  // Runs every held job away from this thread, in order.
  void run_all() {
    // The exchange leaves jobs_ empty, so size() afterwards counts only the loads asked for since.
    std::thread worker([jobs = std::exchange(jobs_, {})] {
      for (const auto& job : jobs) job();
    });
    // After the join the files have been read, but the viewer shows the result only once the UI's
    // posted tasks run.
    worker.join();
  }

 private:
  std::vector<std::function<void()>> jobs_;
};

TEST(WingsViewer, AWingNotLoadedYetIsReadAwayFromTheUiThread) {
  Viewer v;
  HeldLoads loads;
  // "plain" has no files yet when it is asked for: a read on this thread
  // would find none.
  v.folders.remove_resource("wings/plain.vmesh");
  w3::set_look(v.sub, v.wings, v.t.ui, "plain");
  w3::set_look(v.sub, v.wings, v.t.ui, "plain");
  ASSERT_EQ(loads.size(), 1u) << "one load for the id however often it is asked for";
  EXPECT_FALSE(v.shown()) << "nothing to show before the load is done";
  // Written after the asking and before the job runs, so finding the wing proves that the files
  // are read inside the job.
  v.folders.write_wing("plain", {square_part()});
  loads.run_all();
  v.t.ui.run_posted_tasks();
  EXPECT_EQ(v.shown(), "plain");
  EXPECT_TRUE(v.pending());

  // A load whose wing is no longer wanted builds nothing; the shown wing
  // stays while the next one loads.
  w3::set_look(v.sub, v.wings, v.t.ui, "neon");
  ASSERT_EQ(loads.size(), 1u);
  loads.run_all();
  v.t.ui.run_posted_tasks();
  ASSERT_EQ(v.shown(), "neon");
  // Makes "plain" need a load again, though it was shown earlier.
  w3::clear_assets_cache();
  w3::set_look(v.sub, v.wings, v.t.ui, "plain");
  EXPECT_EQ(v.shown(), "neon");
  w3::set_look(v.sub, v.wings, v.t.ui, "neon");
  // The one job is the load of "plain": "neon" is still shown, so going back to it asks for none.
  ASSERT_EQ(loads.size(), 1u);
  loads.run_all();
  v.t.ui.run_posted_tasks();
  EXPECT_EQ(v.shown(), "neon") << "plain was superseded";
  EXPECT_FALSE(v.wings->borrow()->loading);
}

TEST(WingsViewer, TakingTheViewerOrItsSceneWhileTheyAreTakenIsRefused) {
  Viewer v;
  v.set_look("plain");
  // With the model cached, set_look goes on to the rebuild within the call, so a refusal reaches
  // the test as an exception rather than coming later from a posted task.
  w3::load_wing_model(v.folders.env, "neon");
  {
    const w3::WingsCell::Borrow held = v.wings->borrow();
    EXPECT_THROW((void)v.wings->borrow(), std::logic_error);
    EXPECT_THROW(w3::set_look(v.sub, v.wings, v.t.ui, "neon"), std::logic_error);
    EXPECT_THROW(w3::frame(v.sub, *v.wings, v.t.ui, 5), std::logic_error);
  }
  {
    // The scene taken by someone else while the wing would be rebuilt.
    const auto scene = v.sub->borrow();
    EXPECT_THROW(w3::set_look(v.sub, v.wings, v.t.ui, "neon"), std::logic_error);
  }
  // Here set_look had the scene refused to it after the record was free to take, so this also
  // checks that the exception released the record.
  EXPECT_FALSE(v.wings->borrowed()) << "a refused call leaves nothing taken";
  EXPECT_EQ(v.shown(), "plain") << "and the shown wing whole";
  v.set_look("neon");
  EXPECT_EQ(v.shown(), "neon");
}

// A store card with a canvas host of the size, hovered or not.
struct Card {
  dori_ui::testing::Laid& t;
  NodeId host, card, placeholder;
  w3::HoverStage stage;

  Card(dori_ui::testing::Laid& laid, double w, double h, bool hovered) : t(laid) {
    host = t.ui.canvas(w, h).node;
    placeholder = t.ui.region();
    card = t.ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {}, {host, placeholder});
    // Sets the state bit directly; no pointer event is sent.
    if (hovered) t.ui.node(card)->state |= dori_ui::node::kHover;
    // The last member is a shared slot, empty until a stage is made. Copies of the stage share it,
    // so the test sees a node that a callback puts there.
    stage = {"neon", host, card, placeholder, std::make_shared<std::optional<NodeId>>()};
  }
  std::size_t children() const { return t.ui.node(host)->children.size(); }
};

TEST(HoverStage, MadeOnceForAHoveredCardOfAtLeastEightByEight) {
  Viewer v;
  // 7 fails on either side alone, whatever the other measures; 8 x 8 is the smallest card that
  // passes, and only while hovered.
  const struct {
    double w, h;
    bool hovered;
    bool made;
  } cases[] = {{7, 300, true, false}, {300, 7, true, false}, {8, 8, true, true}, {8, 8, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + (c.hovered ? " hovered" : " left"));
    Card card(v.t, c.w, c.h, c.hovered);
    w3::load_wing_model(v.folders.env, "neon");  // the warm-up's work
    w3::hover_stage(v.t.ui, v.folders.env, card.stage);
    EXPECT_EQ(card.children(), c.made ? 1u : 0u);
    EXPECT_EQ(card.stage.made->has_value(), c.made);
    EXPECT_EQ(v.t.ui.node(card.placeholder)->opacity, c.made ? 0.0 : 1.0);
    // Runs the load's callback as well: it must not add a second stage to a card that has one, nor
    // make one for a card that is too small or was left.
    w3::hover_stage_done(v.folders.env, card.stage)(v.t.ui, std::nullopt);
    EXPECT_EQ(card.children(), c.made ? 1u : 0u) << "once";
  }
  Card unknown(v.t, 50, 50, true);
  unknown.stage.wing_id = "ghost";
  w3::load_wing_model(v.folders.env, "ghost");
  w3::hover_stage(v.t.ui, v.folders.env, unknown.stage);
  EXPECT_EQ(unknown.children(), 0u) << "no model";
}

TEST(HoverStage, TheCameraFramesTheWings) {
  // The greater span decides: radius 1 gives a width of 2 against a height of 1, so z is -1.15 /
  // tan 15°, about -4.29. Radius 0.2 gives 0.4 against a height of 3, so z is about -6.44. A
  // radius that is not a number drops out and the height decides.
  EXPECT_NEAR(w3::stage_camera_z(1, 0, 1), -2 * 1.15 * 0.5 / std::tan(15 * M_PI / 180), 1e-9);
  EXPECT_NEAR(w3::stage_camera_z(0.2, -1, 2), -3 * 1.15 * 0.5 / 0.2679491924311227, 1e-12);
  EXPECT_NEAR(w3::stage_camera_z(std::nan(""), -1, 2), -3 * 1.15 * 0.5 / 0.2679491924311227, 1e-12);

  Viewer v;
  Card card(v.t, 120, 160, true);
  w3::load_wing_model(v.folders.env, "neon");
  // The callback alone makes the stage here, without hover_stage before it.
  w3::hover_stage_done(v.folders.env, card.stage)(v.t.ui, std::nullopt);
  ASSERT_TRUE(card.stage.made->has_value());
  const auto sub = dori_ui::scene3d::view::viewer_handle_of<SubScene>(v.t.ui, **card.stage.made);
  ASSERT_TRUE(sub);
  const auto state = sub->borrow();
  const auto& scene = state->scene;
  const auto& root = scene.node(state->root);
  // The turned group is the root's first child, the camera its second.
  const SceneNodeId turned = root.children.at(0);
  ASSERT_EQ(root.children.at(1), state->camera);
  dori_ui::scene3d::RadialExtent extent;
  // Measured with the identity as the outer transform, in the same space as the camera's
  // translation, so the two can be compared directly.
  scene.radial_extent(turned, dori_ui::scene3d::kIdentity, extent);
  ASSERT_TRUE(extent.has_value);
  const auto& at = scene.node(state->camera).translate;
  EXPECT_EQ(at[0], 0);
  EXPECT_DOUBLE_EQ(at[1], (extent.min_y + extent.max_y) * 0.5);
  EXPECT_DOUBLE_EQ(at[2], w3::stage_camera_z(extent.radius, extent.min_y, extent.max_y));
  EXPECT_TRUE(v.t.ui.node(sub->host)->mouse_transparent);
}

}  // namespace
