/*
 * Checks how focus moves inside one window: who is told and in what order, which state bits
 * follow, what a text input loses when it is left, and which nodes a traversal visits. A fresh
 * fixture is built for each test, focus is set straight through the Ui without any key or pointer
 * event, and the outcome is read from the nodes, the window's record and a log. Handlers fill that
 * log while the change is running, so it shows the order of the steps as well as their result.
 */
#include "dori/ui/event/focus.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::event {
namespace {

using node::NodeId;

// root > pane > (a, b), root > input; the window has system focus.
struct Focusable {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  // Members are initialised in declaration order, so the Ui comes before the nodes it creates,
  // children before the parent that lists them, and the root before its window.
  NodeId a = field(), b = field(), pane = ui.create({}, "Pane", {}, {a, b});
  NodeId input = ui.create(node::Kind(node::TextInputData{}), "TextField");
  NodeId root = ui.create({}, "Pane", {}, {pane, input});
  std::size_t window = testing::add_window(ui, root);
  std::vector<std::string> log;

  Focusable() {
    ui.windows()[window].system_focus = true;
    ui.node(input)->focus_traversable = true;
    for (NodeId n : {a, b, input}) {
      ui.on(n, kFocusChanged, [this](ui::Ui& u, NodeId id) {
        // The bit says gained or lost; "!" when the window no longer names it.
        const bool named = u.windows()[window].focused == id;
        const bool bit = (u.node(id)->state & node::kFocused) != 0;
        log.push_back(std::string(id == a ? "a" : id == b ? "b" : "input") + (bit ? "+" : "-") + (named ? "" : "!"));
      });
    }
  }
  NodeId field() {
    const NodeId n = ui.region();
    ui.node(n)->focus_traversable = true;
    return n;
  }
  bool has(NodeId n, std::uint32_t bit) { return (ui.node(n)->state & bit) != 0; }
};

TEST(Focus, MovingFocusFiresOnTheOldNodeFirstAndKeepsSharedAncestorsMarked) {
  Focusable f;
  int owner_changes = 0;
  f.ui.windows()[f.window].handlers.push_back(
      {kWindowFocusOwnerChanged, std::make_shared<const std::function<void(ui::Ui&, std::size_t)>>(
                                     [&](ui::Ui&, std::size_t) { ++owner_changes; })});
  f.ui.focus(f.a);
  f.ui.focus(f.b);
  // The bare "a-" shows that a had lost its bit while the window still named a. Had the window
  // switched to b first, the entry would read "a-!".
  EXPECT_EQ(f.log, (std::vector<std::string>{"a+", "a-", "b+"}));
  EXPECT_FALSE(f.has(f.a, node::kFocused));
  EXPECT_TRUE(f.has(f.b, node::kFocused));
  EXPECT_TRUE(f.has(f.pane, node::kContainsFocus));
  EXPECT_TRUE(f.has(f.root, node::kContainsFocus));
  EXPECT_EQ(owner_changes, 2);
  f.ui.focus(f.b);  // already focused: nothing
  EXPECT_EQ(f.log.size(), 3u);
  EXPECT_EQ(owner_changes, 2);
}

TEST(Focus, ABackgroundWindowNamesTheNodeWithoutTheFocusedBit) {
  Focusable f;
  f.ui.windows()[f.window].system_focus = false;
  f.ui.focus(f.a);
  EXPECT_EQ(f.ui.windows()[f.window].focused, f.a);
  EXPECT_FALSE(f.has(f.a, node::kFocused));
}

TEST(Focus, LeavingATextInputDropsItsCompositionAndRestartsTheCaretBlink) {
  Focusable f;
  f.ui.focus(f.input);
  const auto started = f.ui.caret_blink_start();
  ASSERT_TRUE(started);
  f.ui.node(f.input)->kind.get<node::TextInputData>()->preedit = "ka";
  f.clock.advance(std::chrono::milliseconds(700));
  // Focusing the input it already has must not restart the blink, though the clock has moved on by
  // 700 ms.
  f.ui.focus(f.input);
  EXPECT_EQ(f.ui.caret_blink_start(), started);
  f.ui.focus(f.a);
  EXPECT_EQ(f.ui.node(f.input)->kind.get<node::TextInputData>()->preedit, "");
  // Leaving the input does restart it, at the current time: the first start plus the 700 ms
  // advanced above.
  EXPECT_EQ(f.ui.caret_blink_start(), *started + std::chrono::milliseconds(700));
}

TEST(Focus, DetachedNodesAreIgnoredAndPopupContentIsFoundThroughItsOwner) {
  Focusable f;
  const NodeId loose = f.field();
  f.ui.focus(loose);
  EXPECT_FALSE(f.ui.windows()[f.window].focused);
  const NodeId inner = f.field();
  const NodeId popup = f.ui.create({}, "Pane", {}, {});
  const NodeId owned = f.ui.create({}, "Pane", {}, {inner});
  f.ui.set_clip(popup, owned);  // `owned` now names the popup root as its owner
  // The layer list holds only the popup root, so inner is reached by climbing to owned and from
  // there over the owner link to popup.
  f.ui.windows()[f.window].layers.push_back(popup);
  f.ui.focus(inner);
  EXPECT_EQ(f.ui.windows()[f.window].focused, inner);
}

TEST(Focus, TraversalSkipsHiddenSubtreesAndAnythingUnderADisabledNode) {
  Focusable f;
  EXPECT_EQ(focus_traversal_order(f.ui, f.root), (std::vector<NodeId>{f.a, f.b, f.input}));
  f.ui.node(f.pane)->visible = false;
  EXPECT_EQ(focus_traversal_order(f.ui, f.root), (std::vector<NodeId>{f.input}));
  f.ui.node(f.pane)->visible = true;
  f.ui.node(f.pane)->disabled = true;
  EXPECT_EQ(focus_traversal_order(f.ui, f.root), (std::vector<NodeId>{f.input}));
  EXPECT_EQ(focus_traversal_order(f.ui, f.a), std::vector<NodeId>{});  // disabled above the walk's root
  f.ui.node(f.pane)->disabled = false;
  f.ui.node(f.a)->disabled = true;
  f.ui.node(f.b)->focus_traversable = false;
  // Two separate reasons drop a and b: one is disabled, the other is enabled but not traversable.
  EXPECT_EQ(focus_traversal_order(f.ui, f.root), (std::vector<NodeId>{f.input}));
}

}  // namespace
}  // namespace dori_ui::event
