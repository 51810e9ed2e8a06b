#include <gtest/gtest.h>

#include <sstream>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::node {
namespace {

using ui::Ui;

TEST(Arena, HandlesAreSlotsWithGenerations) {
  Ui ui;
  const NodeId first = ui.region();
  EXPECT_EQ(first, (NodeId{0, 1}));
  const NodeId second = ui.region();
  EXPECT_EQ(second, (NodeId{1, 1}));

  ui.remove(first);
  EXPECT_FALSE(ui.live(first));
  const NodeId reused = ui.region();
  EXPECT_EQ(reused, (NodeId{0, 2}));
  // The old handle stays stale and every operation on it does nothing.
  EXPECT_FALSE(ui.live(first));
  ui.add_class(first, "x");
  ui.set_text(first, "y");
  EXPECT_TRUE(ui.classes(reused).empty());
}

TEST(Arena, FreedSlotsAreReusedLastFirst) {
  Ui ui;
  const NodeId a = ui.region();
  const NodeId b = ui.region();
  ui.remove(a);
  ui.remove(b);
  EXPECT_EQ(ui.region().index, b.index);
  EXPECT_EQ(ui.region().index, a.index);
  EXPECT_EQ(ui.slot_count(), 2u);
}

TEST(Arena, HandlesBeyondTheSlotsAndDefaultHandlesAreStale) {
  Ui ui;
  ui.region();
  EXPECT_FALSE(ui.live(NodeId{5, 1}));
  EXPECT_FALSE(ui.live(NodeId{}));
  EXPECT_EQ(ui.node(NodeId{7, 1}), nullptr);
  EXPECT_TRUE(ui.children(NodeId{7, 1}).empty());
}

TEST(Arena, NewNodeStartsDirtyVisibleAndManaged) {
  Ui ui;
  const Node& n = *ui.node(ui.region());
  EXPECT_TRUE(n.occupied);
  EXPECT_TRUE(n.css_dirty && n.css_subtree_dirty && n.layout_dirty && n.layout_subtree_dirty);
  EXPECT_TRUE(n.visible && n.managed && n.snap_to_pixel);
  EXPECT_FALSE(n.disabled || n.mouse_transparent || n.focus_traversable || n.internal);
  EXPECT_EQ(n.pick_on_bounds, 2);
  EXPECT_EQ(n.min_width, -1);
  EXPECT_EQ(n.max_height, -1);
  EXPECT_EQ(n.scale_x, 1.0);
  EXPECT_EQ(n.opacity, 1.0);
  EXPECT_EQ(*n.computed->font_family, "System");
  EXPECT_EQ(n.computed->font_size, 13.0);
  EXPECT_EQ(n.computed->font_weight, 400u);
  EXPECT_FALSE(n.computed->fill.has_value());
}

TEST(Arena, CreateSkipsStaleChildren) {
  Ui ui;
  const NodeId gone = ui.region();
  ui.remove(gone);
  const NodeId kept = ui.region();
  const NodeId box = ui.create(Kind::plain(KindTag::Pane), "Pane", {"a", "b"}, {gone, kept});
  EXPECT_EQ(ui.node(box)->children, std::vector<NodeId>{kept});
  EXPECT_EQ(ui.classes(box), (std::vector<std::string>{"a", "b"}));
}

TEST(Arena, RemovedSlotDropsItsPayloadAndHandlers) {
  Ui ui;
  const NodeId label = ui.label(kButton, "Button", {"button"}, "Go");
  int calls = 0;
  ui.on(label, 7, [&](Ui&, NodeId) { ++calls; });
  ui.set_data(label, std::make_shared<int>(3));
  ui.remove(label);
  const Node& slot = ui.slots()[label.index];
  EXPECT_FALSE(slot.occupied);
  EXPECT_EQ(slot.kind.tag(), KindTag::Region);
  EXPECT_TRUE(slot.handlers.empty());
  EXPECT_EQ(slot.user_data, nullptr);
  ui.fire(label, 7);
  EXPECT_EQ(calls, 0);
}

TEST(Arena, DebugForm) {
  std::ostringstream out;
  out << NodeId{3, 1};
  EXPECT_EQ(out.str(), "NodeId { index: 3, generation: 1 }");
}

}  // namespace
}  // namespace dori_ui::node
