/*
 * Builds nodes in a Ui, removes some and checks what their handles and slots do afterwards. A
 * NodeId pairs a slot index with a generation, and a handle counts as live only while its
 * generation matches the slot's. Freed slots are handed out again with the next generation, so the
 * tests mix old and new handles to one slot. Exact indices and generations can be expected because
 * each such test starts with an empty Ui of its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "dori/testsupport/heap_in_use.hpp"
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

  // Removing frees slot 0, and the next region takes it with generation 2. The handles {0, 1} and
  // {0, 2} then share an index and differ only in generation.
  ui.remove(first);
  EXPECT_FALSE(ui.live(first));
  const NodeId reused = ui.region();
  EXPECT_EQ(reused, (NodeId{0, 2}));
  // The old handle stays stale and every operation on it does nothing.
  EXPECT_FALSE(ui.live(first));
  ui.add_class(first, "x");
  ui.set_text(first, "y");
  // Had add_class gone by the index alone, "x" would have landed on the node that now holds slot
  // 0.
  EXPECT_TRUE(ui.classes(reused).empty());
}

TEST(Arena, FreedSlotsAreReusedLastFirst) {
  Ui ui;
  const NodeId a = ui.region();
  const NodeId b = ui.region();
  ui.remove(a);
  ui.remove(b);
  // Slot 1 was freed last and comes back first, then slot 0. Both requests are met from freed
  // slots, so the count stays at 2.
  EXPECT_EQ(ui.region().index, b.index);
  EXPECT_EQ(ui.region().index, a.index);
  EXPECT_EQ(ui.slot_count(), 2u);
}

// As the launcher changes pages: Home, a page of 60,000 nodes opened over
// it, Home closed and built again while the page still stands, then the
// page closed: the heap holds what it held with Home alone, not 60,000
// records of 1 KiB in freed slots.
TEST(Arena, ALargePageGivesItsRecordsBackWhenItCloses) {
  Ui ui;
  // The root counts as one of the nodes, hence the loop from 1: page_of(200) makes a box and 199
  // children.
  const auto page_of = [&ui](std::size_t nodes) {
    const NodeId root = ui.vbox({}, 0);
    for (std::size_t i = 1; i < nodes; ++i) ui.insert_child(root, Ui::kEnd, ui.region());
    return root;
  };
  NodeId home = page_of(200);
  const std::size_t before = dori::testsupport::heap_in_use();
  const NodeId page = page_of(60'000);
  const NodeId stale = ui.node(page)->children.back();
  ui.remove(home);
  home = page_of(200);
  ui.remove(page);
  // The same 200 nodes are live as at `before`. 60,000 slots of 16 bytes add 960,000 bytes, which
  // fits the 2 MiB allowed below.
  const std::size_t after = dori::testsupport::heap_in_use();
  // The slots themselves stay: 16 bytes each with the free list.
  EXPECT_LT(after, before + (std::size_t{2} << 20)) << "60,000 records are 58 MiB";
  EXPECT_EQ(ui.live_count(), 200u);
  EXPECT_TRUE(ui.live(home));
  EXPECT_FALSE(ui.live(stale));
  // Home took its own 200 slots again, so 60,000 are free here. As many new regions use up every
  // one of them, the slot of `stale` included, whatever the order.
  for (int i = 0; i < 60'000; ++i) ui.region();
  EXPECT_FALSE(ui.live(stale)) << "its slot made anew has the next generation";
}

TEST(Arena, HandlesBeyondTheSlotsAndDefaultHandlesAreStale) {
  Ui ui;
  ui.region();
  // Only slot 0 exists, so an index of 5 or 7 lies past the end. Lookups have to check the range
  // before they compare generations.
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
  // The computed style can be read before any style pass has run, since a new node already points
  // at default values.
  EXPECT_EQ(*n.computed->font_family, "System");
  EXPECT_EQ(n.computed->font_size, 13.0);
  EXPECT_EQ(n.computed->font_weight, 400u);
  EXPECT_FALSE(n.computed->fill.has_value());
}

TEST(Arena, CreateSkipsStaleChildren) {
  Ui ui;
  const NodeId gone = ui.region();
  ui.remove(gone);
  // This region takes the slot just freed, so `gone` and `kept` have the same index. Only the
  // generation tells create which child to skip.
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
  auto shared = std::make_shared<int>(3);
  // The weak pointer watches the data without keeping it alive. After the move below the node
  // holds the last owner, so expiry proves that remove released it.
  const std::weak_ptr<int> data = shared;
  ui.set_data(label, std::move(shared));
  ui.remove(label);
  EXPECT_EQ(ui.slots()[label.index], nullptr) << "the record went";
  EXPECT_TRUE(data.expired());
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
