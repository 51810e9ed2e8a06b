/*
 * Builds small node trees, makes one call, then reads the marks, counts and listener calls it left
 * behind. Layout and style marks climb from the changed node to its ancestors, and a paint request
 * ends at the window whose tree or layer holds the node. The listener tests share one idea: a fire
 * works through the listeners it began with, whatever those do to the list or the node. The last
 * tests cover data kept on a node, a size copied by an event, the order of scene events, and trace
 * keys with their counters.
 */
#include <gtest/gtest.h>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui/trace_key.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;

// root > a > b > c > d
struct Chain {
  // Declared before the handles, because their initialisers below create nodes in it and members
  // are initialised in declaration order.
  Ui ui;
  NodeId root = ui.region(), a = ui.region(), b = ui.region(), c = ui.region(), d = ui.region();
  Chain() {
    ui.insert_child(root, Ui::kEnd, a);
    ui.insert_child(a, Ui::kEnd, b);
    ui.insert_child(b, Ui::kEnd, c);
    ui.insert_child(c, Ui::kEnd, d);
    // Settled after the last insertion, so that what a test finds later comes from its own call
    // and not from building the tree.
    for (NodeId n : {root, a, b, c, d}) testing::settle(ui, n);
  }
};

TEST(Invalidation, RequestLayoutMarksTheNodeAndItsAncestorsAndDropsCachedSizes) {
  Chain t;
  // Plants a usable cached size in each node, so that its loss after the request can be seen.
  for (NodeId n : {t.root, t.a, t.b, t.c, t.d}) t.ui.node(n)->size_cache[1] = {5, 40};
  t.ui.request_layout(t.d);
  const node::Node& d = *t.ui.node(t.d);
  EXPECT_TRUE(d.layout_dirty);
  // The subtree mark means that something below is dirty, so the asking leaf goes without it while
  // its ancestors carry both marks.
  EXPECT_FALSE(d.layout_subtree_dirty);
  for (NodeId n : {t.root, t.a, t.b, t.c}) {
    EXPECT_TRUE(t.ui.node(n)->layout_dirty && t.ui.node(n)->layout_subtree_dirty);
  }
  for (NodeId n : {t.root, t.a, t.b, t.c, t.d}) EXPECT_FALSE(t.ui.node(n)->size_cache[1].valid());
  EXPECT_TRUE(t.ui.needs_layout());
  EXPECT_EQ(d.paint_requests, 1u);
}

TEST(Invalidation, MarksWalkUpThroughTheOwnerOfAClip) {
  Chain t;
  const NodeId clip = t.ui.rectangle(4, 4);
  t.ui.set_clip(t.b, clip);
  // Attaching the clip is a change too; settling again keeps its marks from passing for those of
  // the requests below.
  for (NodeId n : {t.root, t.a, t.b}) testing::settle(t.ui, n);
  t.ui.request_layout(clip);
  EXPECT_TRUE(t.ui.node(t.b)->layout_subtree_dirty);
  EXPECT_TRUE(t.ui.node(t.root)->layout_subtree_dirty);
  // The style walk takes the same way up, but an ancestor learns just that something below it
  // needs styling. Its own css_dirty stays off.
  t.ui.restyle(clip);
  EXPECT_TRUE(t.ui.node(t.root)->css_subtree_dirty);
  EXPECT_FALSE(t.ui.node(t.a)->css_dirty);
}

TEST(Invalidation, PaintRequestsMarkTheWindowShowingTheNode) {
  Chain t;
  const std::size_t w = testing::add_window(t.ui, t.root);
  const NodeId popup = t.ui.region();
  const NodeId inside = t.ui.region();
  t.ui.insert_child(popup, Ui::kEnd, inside);
  const std::size_t other = testing::add_window(t.ui, t.ui.region());
  // The popup hangs in the window's layers and not under its root, so a request from inside it has
  // to find the window through that list.
  t.ui.windows()[other].layers.push_back(popup);
  for (Window& win : t.ui.windows()) win.needs_repaint = false;

  t.ui.request_paint(t.d);
  EXPECT_TRUE(t.ui.windows()[w].needs_repaint);
  EXPECT_FALSE(t.ui.windows()[other].needs_repaint);
  t.ui.request_paint(inside);
  EXPECT_TRUE(t.ui.windows()[other].needs_repaint);

  // A detached node only counts its paint requests.
  const NodeId loose = t.ui.region();
  t.ui.windows()[w].needs_repaint = false;
  t.ui.request_paint(loose);
  EXPECT_EQ(t.ui.node(loose)->paint_requests, 1u);
  EXPECT_FALSE(t.ui.windows()[w].needs_repaint);
}

TEST(Invalidation, RepaintAfterKeepsTheEarliestDelayOfTenMillisecondsOrMore) {
  Chain t;
  const std::size_t w = testing::add_window(t.ui, t.root);
  // 100 then 16 gives 16, the earlier of the two. The later 0 is raised to 10, which is still
  // earlier than 16 and replaces it.
  t.ui.repaint_after(t.d, 100);
  t.ui.repaint_after(t.a, 16);
  EXPECT_EQ(t.ui.windows()[w].repaint_after, std::chrono::milliseconds(16));
  t.ui.repaint_after(t.a, 0);
  EXPECT_EQ(t.ui.windows()[w].repaint_after, std::chrono::milliseconds(10));
  t.ui.repaint_after(t.ui.region(), 1);  // in no window
  EXPECT_EQ(t.ui.windows()[w].repaint_after, std::chrono::milliseconds(10));
}

TEST(Events, ListenersRegisteredOrRemovedDuringAFireWaitForTheNextOne) {
  Ui ui;
  const NodeId n = ui.region();
  std::vector<std::string> calls;
  // Declared ahead of the first listener, which captures it by reference. The id is filled in once
  // the second listener is registered, before anything fires.
  std::uint64_t second = 0;
  ui.on(n, event::kTextChanged, [&](Ui& u, NodeId self) {
    calls.push_back("first");
    u.on(self, event::kTextChanged, [&](Ui&, NodeId) { calls.push_back("added"); });
    u.remove_handlers(self, second);
  });
  second = ui.on(n, event::kTextChanged, [&](Ui&, NodeId) { calls.push_back("second"); });
  ui.on(n, event::kValueChanged, [&](Ui&, NodeId) { calls.push_back("other kind"); });

  // The second listener is removed while this fire runs and is still called, whereas the one just
  // added is not. The next fire shows both changes, and the listener added during it waits in
  // turn.
  ui.fire(n, event::kTextChanged);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  calls.clear();
  ui.fire(n, event::kTextChanged);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Events, AListenerMayRemoveItsOwnNode) {
  Ui ui;
  const NodeId n = ui.region();
  int later = 0;
  bool stale_seen = false;
  // The node is gone before the second listener runs. That listener is still called, with a handle
  // that is no longer live, and add_class on such a handle must do nothing.
  ui.on(n, event::kTextChanged, [](Ui& u, NodeId self) { u.remove(self); });
  ui.on(n, event::kTextChanged, [&](Ui& u, NodeId self) {
    ++later;
    stale_seen = !u.live(self);
    u.add_class(self, "ignored");
  });
  ui.fire(n, event::kTextChanged);
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(stale_seen);
}

TEST(Events, RegisteringOnAStaleHandleUsesUpAnId) {
  Ui ui;
  const NodeId gone = ui.region();
  ui.remove(gone);
  const std::uint64_t first = ui.on(gone, 0, [](Ui&, NodeId) {});
  const std::uint64_t second = ui.on(ui.region(), 0, [](Ui&, NodeId) {});
  EXPECT_EQ(first, 1u) << "ids start at 1";
  EXPECT_EQ(second, 2u);
}

TEST(Events, TypedDataAndProperties) {
  Ui ui;
  const NodeId n = ui.region();
  EXPECT_EQ(ui.data_of<int>(n), nullptr);
  // Data is kept by type: the second int replaces the first, and the string sits beside it.
  ui.set_data(n, std::make_shared<int>(1));
  ui.set_data(n, std::make_shared<int>(2));
  ui.set_data(n, std::make_shared<std::string>("s"));
  ASSERT_NE(ui.data_of<int>(n), nullptr);
  EXPECT_EQ(*ui.data_of<int>(n), 2);
  EXPECT_EQ(*ui.data_of<std::string>(n), "s");
  EXPECT_EQ(ui.data_of<double>(n), nullptr);

  EXPECT_FALSE(ui.has_property(n, "dori.motion"));
  ui.set_property(n, "dori.ownGlass", true);
  EXPECT_TRUE(ui.has_property(n, "dori.ownGlass"));
  ui.remove(n);
  EXPECT_FALSE(ui.has_property(n, "dori.ownGlass"));
  EXPECT_EQ(ui.data_of<int>(n), nullptr);
}

TEST(Events, SizeBindingCopiesTheAnchorSize) {
  Ui ui;
  const NodeId anchor = ui.region();
  node::CanvasData canvas;
  const NodeId target = ui.create(node::Kind(std::move(canvas)), "Canvas");
  // One width event copies both dimensions, so the height of 20 arrives without a height event.
  ui.bind_size_to(anchor, event::kWidthChanged, target);
  ui.resize(anchor, 30, 20);
  ui.fire(anchor, event::kWidthChanged);
  const auto* data = ui.node(target)->kind.get<node::CanvasData>();
  EXPECT_EQ(data->width, 30);
  EXPECT_EQ(data->height, 20);
  ui.remove(anchor);
  ui.fire(anchor, event::kWidthChanged);  // a stale anchor has no listeners
  EXPECT_EQ(data->width, 30);
}

TEST(Events, SceneEventsReachOnlyListeningNodesDepthFirstLastChildFirst) {
  Ui ui;
  const NodeId top = ui.region();
  const NodeId left = ui.region();
  const NodeId right = ui.region();
  const NodeId deep = ui.region();
  ui.insert_child(top, Ui::kEnd, left);
  ui.insert_child(top, Ui::kEnd, right);
  ui.insert_child(left, Ui::kEnd, deep);
  std::vector<NodeId> order;
  for (NodeId n : {top, left, right, deep}) {
    ui.on(n, event::kSceneChanged, [&order](Ui&, NodeId self) { order.push_back(self); });
  }
  ui.notify_tree_change(top);
  // Each node comes before its children and siblings run from last to first: right precedes left,
  // and deep follows its parent left.
  EXPECT_EQ(order, (std::vector<NodeId>{top, right, left, deep}));
}

TEST(Trace, KeysNameTheNodeAndItsNearestAncestors) {
  Chain t;
  t.ui.set_classes(t.d, {"card", "hoverable"});
  t.ui.set_classes(t.c, {"grid"});
  t.ui.set_classes(t.a, {"page"});
  // Each node gives its classes joined by dots and then a slash, starting at the node itself. The
  // node b has no classes and leaves an empty part, hence the double slash.
  EXPECT_EQ(trace_key(t.ui, t.d, 4), "card.hoverable/grid//page/");
  EXPECT_EQ(trace_key(t.ui, t.d, 2), "card.hoverable/grid/");
  // The key ends at the root even though five nodes were allowed.
  EXPECT_EQ(trace_key(t.ui, t.root, 5), "/");
  perf::count("x");
  perf::count("x");
  // Taking the counts also clears them, so the second take is empty.
  EXPECT_EQ(perf::take_counts().at("x"), 2u);
  EXPECT_TRUE(perf::take_counts().empty());
}

}  // namespace
}  // namespace dori_ui::ui
