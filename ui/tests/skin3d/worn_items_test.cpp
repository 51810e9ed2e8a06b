/*
 * Checks when builds of worn items start, merge and stop, mostly by reading the counters
 * builds_started and builds_running. Viewers attaches small scenes and runs the UI's posted tasks
 * by hand, so a test decides when a finished build is taken in. Targets, mailbox and wear context
 * are shared by the whole process, so the fixture resets them on both ends.
 */
#include "dori/ui/skin3d/worn_items.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/wait.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "scene3d/scene_fixture.hpp"
#include "skin3d/wear_fixture.hpp"

namespace dori_ui::skin3d::wear3d {
namespace {

using scene3d::SceneNodeId;
using scene3d::view::SubScene;

// Viewers of one UI thread over an empty data folder: every build finds
// nothing to wear and installs no piece.
struct Viewers {
  testing::RenderSwitches in_place{false};
  testing::WearWorld world;
  ui::Ui ui;
  std::vector<std::shared_ptr<SubScene>> subs;

  explicit Viewers(bool context = true) {
    reset_targets_for_tests();
    forget_mailbox_for_tests();
    set_wear_context(context ? world.shared_context() : nullptr);
    world.catalog({});
  }
  // Runs before the members are destroyed, so the context is withdrawn while world still exists.
  ~Viewers() {
    set_wear_context(nullptr);
    forget_mailbox_for_tests();
    reset_targets_for_tests();
  }
  // Gives the viewer's id, or nothing when attach registers none. The subscene is kept in subs in
  // both cases.
  std::optional<std::uint64_t> add() {
    scene3d::Scene3D scene;
    const SceneNodeId root = scene.add_node(scene3d::Group{});
    const SceneNodeId camera = scene.add_node(scene3d::Camera{});
    scene.attach(root, camera);
    subs.push_back(SubScene::create(ui, std::move(scene), root, camera));
    return attach(ui, subs.back(), root, std::nullopt, false);
  }
  std::size_t registered() {
    std::size_t n = 0;
    visit_targets([&](std::vector<WearTarget>& targets) { n = targets.size(); });
    return n;
  }
  // Runs posted tasks until no build runs.
  void settle() {
    // Tasks run before the count is read, since a finished build may start the one that was
    // waiting for it.
    ASSERT_TRUE(dori::testsupport::eventually([&] {
      ui.stage_posted_tasks();
      ui.run_posted_tasks();
      return builds_running() == 0;
    }));
  }
  // The rebuild task of a wear change, run.
  void wear_changed() {
    dori_core::data::wear::changed().notify();
    ui.stage_posted_tasks();
    ui.run_posted_tasks();
  }
};

TEST(WornItems, EveryLiveViewerIsBuiltAgainAfterAWearChangeAndGoneOnesArePruned) {
  Viewers v;
  // The counter carries over from earlier tests, so only differences from here count.
  const std::uint64_t start = builds_started();
  ASSERT_TRUE(v.add());
  ASSERT_TRUE(v.add());
  EXPECT_EQ(builds_started() - start, 2u) << "one build each";
  EXPECT_EQ(builds_running(), 2u);
  // A request during a running build would only wait for its end, and the next count would fall
  // short.
  v.settle();
  v.wear_changed();
  EXPECT_EQ(builds_started() - start, 4u) << "two viewers, two builds";
  v.settle();

  v.ui.destroy(v.subs[0]->host);
  v.wear_changed();
  EXPECT_EQ(v.registered(), 1u) << "the deleted viewer is pruned";
  EXPECT_EQ(builds_started() - start, 5u);
  v.settle();
}

TEST(WornItems, TenRequestsDuringOneBuildRunOneMoreBuild) {
  Viewers v;
  const std::uint64_t start = builds_started();
  const std::optional<std::uint64_t> id = v.add();
  ASSERT_TRUE(id);
  // These requests merge into one waiting build.
  for (int i = 0; i < 10; ++i) rebuild(v.ui, *id);
  EXPECT_EQ(builds_started() - start, 1u) << "the first still runs";
  v.settle();
  EXPECT_EQ(builds_started() - start, 2u) << "one more after its install, and no other";
  rebuild(v.ui, *id + 1000);
  EXPECT_EQ(builds_started() - start, 2u) << "no such viewer";
}

TEST(WornItems, NothingIsRegisteredOrPostedWithoutAContextOrAViewer) {
  {
    // Scoped so that its destructor has reset the shared state before the second fixture sets its
    // own.
    Viewers v;
    rebuild_all();
    v.ui.stage_posted_tasks();
    EXPECT_EQ(v.ui.local_task_count(), 0u) << "before any viewer: nothing posted";
  }
  Viewers v(false);
  const std::uint64_t start = builds_started();
  EXPECT_FALSE(v.add());
  EXPECT_EQ(v.registered(), 0u);
  {
    // The borrow ends with this block, before the wear change runs tasks.
    const SubScene::Borrow state = v.subs[0]->borrow();
    EXPECT_EQ(state->scene.node(state->root).children.size(), 1u) << "no group, the camera alone";
  }
  v.wear_changed();
  EXPECT_EQ(builds_started() - start, 0u) << "never registered";
}

}  // namespace
}  // namespace dori_ui::skin3d::wear3d
