#include "dori/ui/scene3d/view.hpp"

#include <gtest/gtest.h>

#include "layout/layout_fixture.hpp"

namespace dori_ui::scene3d::view {
namespace {

using node::NodeId;
using testing::Laid;

// A SubScene whose host fills a pane shown in a window of the size.
struct Hosted {
  Laid t;
  std::shared_ptr<SubScene> sub = SubScene::create(t.ui, Scene3D{{box_mesh(1, 1, 1)}}, 7);
  NodeId pane = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {sub->host});

  std::pair<double, double> canvas_size() const {
    const auto* c = t.ui.node(sub->canvas)->kind.get<node::CanvasData>();
    return {c->width, c->height};
  }
  // Runs the posted tasks; whether a frame was rendered.
  bool rendered() {
    const auto before = sub->last_render_start;
    t.ui.run_posted_tasks();
    return sub->last_render_start != before;
  }
};

TEST(SubScene, HostCanvasAndInitialState) {
  Hosted h;
  const node::Node* host = h.t.ui.node(h.sub->host);
  EXPECT_EQ(host->type_name, "StackPane");
  EXPECT_EQ(host->children, std::vector<NodeId>{h.sub->canvas});
  EXPECT_EQ(h.t.ui.node(h.sub->canvas)->type_name, "Canvas");
  EXPECT_EQ(h.t.ui.node(h.sub->canvas)->classes, std::vector<std::string>{"canvas"});
  EXPECT_EQ(h.canvas_size(), std::make_pair(10.0, 10.0));
  EXPECT_EQ(h.t.ui.data_of<SubScene>(h.sub->host), h.sub) << "found from the host";
  EXPECT_EQ(*h.sub->interval, 16.0);
  EXPECT_EQ(h.sub->fill, (std::array<double, 4>{}));
  EXPECT_EQ(h.sub->root, 7u);
  EXPECT_EQ(h.sub->scene.meshes.size(), 1u);
  EXPECT_FALSE(h.sub->last_render_start);
  EXPECT_TRUE(h.sub->pending) << "asks for its first frame at once";
  EXPECT_TRUE(h.rendered());
  EXPECT_FALSE(h.sub->pending);
}

TEST(SubScene, TheCanvasFollowsTheHostAndManyChangesAskForOneFrame) {
  Hosted h;
  h.t.show(h.pane, 300, 200);
  EXPECT_EQ(h.canvas_size(), std::make_pair(300.0, 200.0));
  EXPECT_TRUE(h.sub->pending);
  EXPECT_EQ(h.t.ui.local_task_count(), 1u) << "width, height and the first request make one frame";
  EXPECT_TRUE(h.rendered());
  EXPECT_FALSE(h.rendered()) << "nothing changed";

  h.t.ui.windows()[0].width = 320;
  h.t.ui.layout();
  EXPECT_EQ(h.canvas_size(), std::make_pair(320.0, 200.0));
  EXPECT_TRUE(h.rendered());

  // Taken out of its window: one more frame.
  h.t.ui.detach(h.sub->host);
  EXPECT_TRUE(h.sub->pending);
  EXPECT_EQ(h.t.ui.local_task_count(), 1u);
  EXPECT_TRUE(h.rendered());
}

TEST(SubScene, LivesWhileItsHostDoes) {
  std::weak_ptr<SubScene> weak;
  Laid t;
  NodeId host;
  {
    const std::shared_ptr<SubScene> sub = SubScene::create(t.ui, Scene3D{}, 0);
    weak = sub;
    host = sub->host;
    t.ui.run_posted_tasks();
  }
  EXPECT_FALSE(weak.expired()) << "the host's handlers and data keep it";
  t.ui.destroy(host);
  t.ui.run_posted_tasks();
  EXPECT_TRUE(weak.expired());
}

TEST(ViewerState, StartValues) {
  Laid t;
  const NodeId a = t.ui.region();
  const NodeId b = t.ui.region();
  std::shared_ptr<SubScene> sub = SubScene::create(t.ui, Scene3D{}, 0);
  const SubScene* raw = sub.get();
  const ViewerState state(std::move(sub), 2.5, a, b);
  EXPECT_EQ(state.sub_scene.get(), raw);
  EXPECT_EQ(*state.value, 2.5);
  EXPECT_EQ(*state.elapsed, 0.0);
  EXPECT_EQ(state.first_node, a);
  EXPECT_EQ(state.second_node, b);
}

}  // namespace
}  // namespace dori_ui::scene3d::view
