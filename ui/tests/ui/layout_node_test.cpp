/*
 * Checks which nodes ui.layout_node visits, in what order, and what a plain Pane does to its
 * children. Recorder nodes write their tags to one shared log, so the log shows both the order and
 * the skipped nodes. The Pane test compares rectangles instead.
 */
#include <gtest/gtest.h>

#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;
using testing::Rect;

// Records the order in which nodes lay out their children.
struct Recorder : node::Custom {
  // The log is kept by reference, so the vector has to be alive whenever a layout runs.
  Recorder(std::vector<int>& into, int order) : log(into), tag(order) {}
  std::type_index type_identity() const override { return typeid(Recorder); }
  void layout_children(Ui&, NodeId) override { log.push_back(tag); }
  std::vector<int>& log;
  int tag;
};

TEST(LayoutNode, ParentsFirstThenChildrenThenTheClipNeverTheInvisible) {
  Ui ui;
  std::vector<int> log;
  auto custom = [&](int tag) { return ui.create(node::Kind(std::make_shared<Recorder>(log, tag)), "Custom"); };
  const NodeId parent = custom(0);
  const NodeId child = custom(1);
  const NodeId hidden = custom(3);
  const NodeId grandchild = custom(4);
  ui.insert_child(parent, Ui::kEnd, child);
  ui.insert_child(parent, Ui::kEnd, hidden);
  ui.insert_child(child, Ui::kEnd, grandchild);
  ui.set_clip(parent, custom(2));
  ui.set_visible(hidden, false);
  ui.layout_node(parent);
  // The clip, 2, comes after the whole subtree of the child, 1 and 4. The hidden 3 is missing.
  EXPECT_EQ(log, (std::vector<int>{0, 1, 4, 2}));

  // Only a descendant dirty: the parent's own step is skipped.
  log.clear();
  // The two subtree flags lead the walk from the parent down to the one node whose own step is
  // due.
  ui.node(parent)->layout_subtree_dirty = true;
  ui.node(child)->layout_subtree_dirty = true;
  ui.node(grandchild)->layout_dirty = true;
  ui.layout_node(parent);
  EXPECT_EQ(log, (std::vector<int>{4}));
  log.clear();
  ui.layout_node(parent);  // nothing dirty
  EXPECT_TRUE(log.empty());
  ui.set_visible(hidden, true);
  ui.layout_node(parent);
  // Showing a node makes its parent's step due as well as its own, while the sibling 1 stays
  // untouched.
  EXPECT_EQ(log, (std::vector<int>{0, 3}));
}

TEST(LayoutNode, PanesSizeTheirChildrenWithoutMovingThem) {
  Laid t;
  const NodeId child = t.fixed(40, 30);
  const NodeId loose = t.fixed(10, 10);
  const NodeId pane = t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {child, loose});
  t.ui.relocate(child, 5, 6);
  t.ui.set_managed(loose, false);
  t.ui.resize(loose, 3, 3);
  t.show(pane, 100, 100);
  // The pane gives the child its preferred 40 by 30 and leaves the position set by relocate.
  EXPECT_EQ(t.at(child), (Rect{5, 6, 40, 30}));
  EXPECT_EQ(t.at(loose), (Rect{0, 0, 3, 3}));  // keeps what its owner gave it
}

}  // namespace
}  // namespace dori_ui::ui
