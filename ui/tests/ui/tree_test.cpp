/*
 * Exercises the edits a Ui makes to its node tree: linking and unlinking children, clips and
 * graphics, freeing subtrees, and the lookups that read the result. Each test builds its own Ui,
 * wires up a few bare nodes, makes an edit and reads back links, marks or the order of events.
 * Listeners are attached, and marks settled, after the setup, so that what the test sees comes
 * from the edit it is about. Expected event strings carry raw kind numbers: 15 is a parent change,
 * 3 a scene change, 16 a children change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::KindTag;
using node::NodeId;

// Copies the raw child list, inner parts and stale handles included, whereas Ui::children leaves
// inner parts out. The id must name a live node, since the result of the lookup is dereferenced
// unchecked.
std::vector<NodeId> kids(const Ui& ui, NodeId id) { return ui.node(id)->children; }

// Records change events as "kind@name".
struct EventLog {
  std::vector<std::string> lines;

  // The handlers keep a pointer to this log, so it must stay where it is for as long as the
  // watched nodes can still change. The kind is promoted to int by to_string and so prints as
  // "15", not as a character.
  void watch(Ui& ui, NodeId id, const std::string& name) {
    for (std::uint8_t kind : {event::kSceneChanged, event::kParentChanged, event::kChildrenChanged}) {
      ui.on(id, kind, [this, kind, name](Ui&, NodeId) { lines.push_back(std::to_string(kind) + "@" + name); });
    }
  }
};

TEST(Tree, InsertAppendsMovesAndClampsThePosition) {
  Ui ui;
  const NodeId p = ui.region();
  const NodeId a = ui.region();
  const NodeId b = ui.region();
  ui.insert_child(p, Ui::kEnd, a);
  // With one child present, 99 is past the end and is clamped to an append.
  ui.insert_child(p, 99, b);
  EXPECT_EQ(kids(ui, p), (std::vector<NodeId>{a, b}));
  // Moving within the parent counts positions without the child.
  ui.insert_child(p, 0, b);
  EXPECT_EQ(kids(ui, p), (std::vector<NodeId>{b, a}));
  // Without b the list is {a}, so position 1 is the place after a and b ends up last.
  ui.insert_child(p, 1, b);
  EXPECT_EQ(kids(ui, p), (std::vector<NodeId>{a, b}));
  EXPECT_EQ(ui.node(b)->parent, p);
}

TEST(Tree, InsertRefusesCyclesAndStaleHandlesWithoutEvents) {
  Ui ui;
  const NodeId top = ui.region();
  const NodeId mid = ui.region();
  const NodeId leaf = ui.region();
  ui.insert_child(top, Ui::kEnd, mid);
  ui.insert_child(mid, Ui::kEnd, leaf);
  EventLog log;
  for (NodeId n : {top, mid, leaf}) log.watch(ui, n, "n");

  ui.insert_child(leaf, Ui::kEnd, top);  // under its own descendant
  ui.insert_child(mid, Ui::kEnd, mid);   // under itself
  // A freed handle is tried on both sides, as the parent and as the child; neither call may touch
  // leaf or top.
  const NodeId gone = ui.region();
  ui.remove(gone);
  ui.insert_child(gone, Ui::kEnd, leaf);
  ui.insert_child(top, Ui::kEnd, gone);

  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(kids(ui, top), std::vector<NodeId>{mid});
  EXPECT_EQ(kids(ui, mid), std::vector<NodeId>{leaf});
  EXPECT_TRUE(kids(ui, leaf).empty());
}

TEST(Tree, InsertFiresDetachThenInsertEventsInOrder) {
  Ui ui;
  const NodeId old_parent = ui.region();
  const NodeId new_parent = ui.region();
  const NodeId child = ui.region();
  const NodeId grandchild = ui.region();
  const NodeId quiet = ui.region();  // no listener: no scene event
  // The subtree is put together before the log exists, so these inserts leave no lines in it.
  ui.insert_child(child, Ui::kEnd, grandchild);
  ui.insert_child(child, Ui::kEnd, quiet);
  ui.insert_child(old_parent, Ui::kEnd, child);
  EventLog log;
  log.watch(ui, old_parent, "old");
  log.watch(ui, new_parent, "new");
  log.watch(ui, child, "child");
  ui.on(grandchild, event::kSceneChanged, [&](Ui&, NodeId) { log.lines.push_back("3@grandchild"); });

  // Moving a node is a detach followed by an insert, each telling its own story: the child's
  // parent change, the scene change down the subtree, then the children change of the parent
  // concerned. The first four lines belong to the old parent and the last four to the new one, so
  // a handler on the child runs once while it has no parent at all.
  ui.insert_child(new_parent, Ui::kEnd, child);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"15@child", "3@child", "3@grandchild", "16@old", "15@child",
                                                 "3@child", "3@grandchild", "16@new"}));
}

TEST(Tree, DetachClearsRegionSlotsAndPointerState) {
  Ui ui;
  const NodeId pane = ui.create(node::Kind(node::BorderPaneData{}), "BorderPane");
  const NodeId center = ui.region();
  ui.set_center(pane, center);
  // The bits are set by hand, without pointer input. The detach must clear hover and press but
  // leave focus, which is not the pointer's.
  ui.node(center)->state |= node::kHover | node::kPressed | node::kFocused;
  testing::settle(ui, pane);

  ui.detach(center);
  // The pane names its center in a slot of its own besides the child list; a slot left filled
  // would point at a node that is no longer its child.
  EXPECT_FALSE(ui.node(pane)->kind.get<node::BorderPaneData>()->center.has_value());
  EXPECT_FALSE(ui.node(center)->parent.has_value());
  EXPECT_EQ(ui.node(center)->state, node::kFocused);
  EXPECT_TRUE(ui.node(pane)->layout_dirty);
  EXPECT_TRUE(ui.live(center));
}

// A detached subtree lets go of all it held, node by node: the pointer's
// hover and press (with their looks), the painted marks as far down as
// painting went through it, and its scene listeners hear the change once,
// between the parent change and the old parent's children change.
TEST(Tree, DetachLetsGoOfPointerLooksAndPaintAndTellsTheSubtree) {
  Ui ui;
  const NodeId p = ui.region();
  const NodeId a = ui.region();
  const NodeId b = ui.region();
  const NodeId c = ui.region();
  const NodeId d = ui.region();
  ui.insert_child(p, Ui::kEnd, a);
  ui.insert_child(a, Ui::kEnd, b);
  ui.insert_child(a, Ui::kEnd, c);
  ui.insert_child(b, Ui::kEnd, d);
  // One node's painted mark and state bits, used both to set up the tree and to state what the
  // detach must leave.
  struct Held {
    NodeId id;
    bool painted;
    std::uint32_t state;
  };
  // The tree is p over a, a over b and c, and b over d. The unpainted b sits between two painted
  // nodes, which shows where the clearing of painted marks stops.
  const std::vector<Held> before{{a, true, node::kFocused | node::kHover},
                                 {b, false, node::kPressed},
                                 {c, true, node::kHover | node::kPressed},
                                 {d, true, node::kPressed}};
  for (const Held& h : before) {
    ui.node(h.id)->painted = h.painted;
    ui.node(h.id)->state |= h.state;
    // Settling after the state is set clears css_dirty, so a mark found at the end was made by the
    // detach.
    testing::settle(ui, h.id);
  }
  EventLog log;
  log.watch(ui, p, "p");
  log.watch(ui, a, "a");
  // These two listen for the scene change alone, and c for nothing, which is why c is missing from
  // the expected lines. The lambda copies the pointer to the name, a literal that outlives the
  // loop.
  for (const auto& [id, name] : {std::pair{b, "b"}, std::pair{d, "d"}}) {
    ui.on(id, event::kSceneChanged,
          [&log, who = name](Ui&, NodeId) { log.lines.push_back(std::string("3@") + who); });
  }
  const std::uint64_t edits = ui.tree_edits();

  ui.detach(a);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"15@a", "3@a", "3@b", "3@d", "16@p"}));
  // The whole detach counts as one edit, however many nodes hang below a.
  EXPECT_EQ(ui.tree_edits(), edits + 1);
  // Below b, never painted since it came in, nothing was painted through
  // it: d keeps its mark.
  const std::vector<Held> after{{a, false, node::kFocused}, {b, false, 0}, {c, false, 0}, {d, true, 0}};
  for (const Held& h : after) {
    EXPECT_EQ(ui.node(h.id)->painted, h.painted) << h.id.index;
    EXPECT_EQ(ui.node(h.id)->state, h.state) << h.id.index;
    EXPECT_TRUE(ui.node(h.id)->css_dirty) << "a pointer look outlasts its state: " << h.id.index;
  }
  EXPECT_TRUE(ui.needs_restyle());
}

TEST(Tree, DetachLosesEveryEntryAndKeepsALinkToAStaleParent) {
  Ui ui;
  const NodeId p = ui.region();
  const NodeId c = ui.region();
  ui.insert_child(p, Ui::kEnd, c);
  // Written straight into the list, because insert_child would move the existing entry instead of
  // adding a second. The detach has to erase both.
  ui.node(p)->children.push_back(c);  // listed twice by other code
  ui.detach(c);
  EXPECT_TRUE(kids(ui, p).empty());

  ui.insert_child(p, Ui::kEnd, c);
  // This makes the handle in c's parent link stale. The detach then has no parent to take c out of
  // and leaves the link as it was.
  ui.node(p)->occupied = false;  // the parent's slot is gone
  ui.detach(c);
  EXPECT_EQ(ui.node(c)->parent, p);
}

TEST(Tree, RemoveFreesTheSubtreeClipIncludedAndForgetsPointerTargets) {
  Ui ui;
  const NodeId root = ui.region();
  const NodeId child = ui.region();
  const NodeId grandchild = ui.region();
  const NodeId clip = ui.rectangle(10, 10);
  ui.insert_child(root, Ui::kEnd, child);
  ui.insert_child(child, Ui::kEnd, grandchild);
  // The clip is not in any child list, so the removal has to follow the clip link to free it.
  ui.set_clip(child, clip);
  const std::size_t w = testing::add_window(ui, root);
  ui.windows()[w].focused = grandchild;
  // The path mixes a node about to be freed with one that stays, so the removal must drop single
  // entries and not the whole path.
  ui.pointer().under_pointer = {grandchild, root};
  ui.pointer().pressed = grandchild;

  ui.remove(child);
  for (NodeId n : {child, grandchild, clip}) EXPECT_FALSE(ui.live(n));
  // No detach: the parent still lists a stale handle, which walks skip.
  EXPECT_EQ(kids(ui, root), std::vector<NodeId>{child});
  // Unlike the raw list, this view leaves out the stale entry.
  EXPECT_TRUE(ui.managed_children(root).empty());
  EXPECT_FALSE(ui.windows()[w].focused.has_value());
  EXPECT_EQ(ui.pointer().under_pointer, std::vector<NodeId>{root});
  EXPECT_FALSE(ui.pointer().pressed.has_value());
}

// Letting go of a detached subtree drops every hold the Ui has on a node
// of it, reached through children and clips, and keeps the holds on the
// nodes around it; the nodes and their links stay.
TEST(Tree, LetGoDropsTheHoldsOnTheSubtreeAndKeepsTheRest) {
  Ui ui;
  const NodeId root = ui.region();
  const NodeId page = ui.region();
  const NodeId sibling = ui.region();
  const NodeId child = ui.region();
  const NodeId grandchild = ui.region();
  const NodeId clip = ui.region();
  const NodeId in_clip = ui.region();
  ui.insert_child(root, Ui::kEnd, page);
  ui.insert_child(root, Ui::kEnd, sibling);
  ui.insert_child(page, Ui::kEnd, child);
  ui.insert_child(child, Ui::kEnd, grandchild);
  ui.set_clip(child, clip);
  ui.insert_child(clip, Ui::kEnd, in_clip);
  const std::size_t w = testing::add_window(ui, root);

  // One way the Ui can hold on to a node: take sets the hold up, held asks whether it is still
  // there.
  struct Hold {
    const char* name;
    std::function<void(NodeId)> take;
    std::function<bool(NodeId)> held;
  };
  // The hover check compares the whole path, so it also fails if root is lost along with the node.
  // For a node inside the page, {root, n} must shrink and no longer match.
  const std::vector<Hold> holds = {
      {"hover", [&](NodeId n) { ui.pointer().under_pointer = {root, n}; },
       [&](NodeId n) { return ui.pointer().under_pointer == std::vector<NodeId>{root, n}; }},
      {"press", [&](NodeId n) { ui.pointer().pressed = n; }, [&](NodeId n) { return ui.pointer().pressed == n; }},
      {"target", [&](NodeId n) { ui.pointer().target = n; }, [&](NodeId n) { return ui.pointer().target == n; }},
      {"popup closed", [&](NodeId n) { ui.pointer().popup_closed_at[n] = {}; },
       [&](NodeId n) { return ui.pointer().popup_closed_at.contains(n); }},
      {"slider track", [&](NodeId n) { ui.set_slider_track(n, {1, 2, 3}); },
       [&](NodeId n) { return ui.slider_track(n).has_value(); }},
      {"focus", [&](NodeId n) { ui.windows()[w].focused = n; }, [&](NodeId n) { return ui.windows()[w].focused == n; }},
  };
  // The flag says whether the node is reached from page through children or clips. For instance,
  // in_clip is reached by page, child, clip and then in_clip, while root and sibling lie outside.
  const std::vector<std::pair<NodeId, bool>> places = {{page, true},     {child, true},    {grandchild, true},
                                                       {clip, true},     {in_clip, true},  {root, false},
                                                       {sibling, false}};
  // Six holds on seven nodes give 42 rounds, all on the same tree.
  for (const Hold& hold : holds) {
    for (const auto& [at, inside] : places) {
      SCOPED_TRACE(std::string(hold.name) + " on node " + std::to_string(at.index));
      // Each round puts the page back and detaches it again, since letting go is for a detached
      // subtree. The hold is taken after the detach, so that its loss can only come from let_go.
      ui.insert_child(root, 0, page);
      ui.detach(page);
      hold.take(at);
      ui.let_go(page);
      EXPECT_EQ(hold.held(at), !inside);
      // Clears the pointer state and the focus, so that a hold kept on root or sibling does not
      // leak into the next round.
      ui.pointer() = {};
      ui.windows()[w].focused.reset();
    }
  }
  // Letting go frees nothing: the nodes stay live and their parent and owner links still stand.
  for (const NodeId n : {page, child, grandchild, clip, in_clip}) EXPECT_TRUE(ui.live(n));
  EXPECT_EQ(ui.node(grandchild)->parent, child);
  EXPECT_EQ(ui.node(clip)->owner, child);
  EXPECT_EQ(ui.node(in_clip)->parent, clip);
}

TEST(Tree, AClipThatWouldCloseALoopIsRefused) {
  Ui ui;
  const NodeId top = ui.region();
  const NodeId below = ui.region();
  ui.insert_child(top, Ui::kEnd, below);
  // Here top is already the parent of below. As its clip it would also be owned by below, and
  // walking up would go from below to top and back for ever.
  ui.set_clip(below, top);
  ui.set_clip(below, below);
  EXPECT_FALSE(ui.node(below)->clip.has_value());
  EXPECT_FALSE(ui.node(top)->owner.has_value());
  // Marks still end at the top.
  ui.request_layout(below);
  // The child link survived the refused clips, so removing top still frees below.
  ui.remove(top);
  EXPECT_FALSE(ui.live(below));
}

// Parent and clip-owner links together never close a loop: an insert that
// would is refused, and the marks that walk up still end.
TEST(TreeDeathTest, AnInsertThatWouldLoopThroughAClipIsRefused) {
  // The order of the fields matters: both places that build this fill it by position, with a
  // rectangle as the clip and two regions after it.
  struct Nodes {
    NodeId clip, owner, holder;
  };
  struct Case {
    const char* name;
    void (*edits)(Ui&, const Nodes&);
  };
  const Case cases[] = {
      {"under the node it clips",
       [](Ui& ui, const Nodes& n) {
         // The owner is above its clip through the owner link, so putting it under the clip would
         // close the loop with just two nodes.
         ui.set_clip(n.owner, n.clip);
         ui.insert_child(n.clip, Ui::kEnd, n.owner);
       }},
      {"under a clip that has a parent too",
       [](Ui& ui, const Nodes& n) {
         ui.set_clip(n.owner, n.clip);
         // The clip now has two links upward, to its parent holder and to its owner. A check that
         // followed the parent alone would end at holder and miss the loop through the owner.
         ui.insert_child(n.holder, Ui::kEnd, n.clip);
         ui.insert_child(n.clip, Ui::kEnd, n.owner);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = [&c](Ui& ui, const Nodes& n) {
      c.edits(ui, n);
      // Marks are passed upward from both nodes, which would never end if the refused insert had
      // gone through.
      ui.restyle(n.clip);
      ui.request_layout(n.owner);
      ui.restyle(n.owner);
    };
    // The same edits run first in a child process under a 30 second alarm. If they hang, the
    // assertion leaves the test here, before the run below can stall it. The child's tree cannot
    // be read from this process, so the edits are repeated for the checks on links.
    DORI_ASSERT_ENDS_IN_TIME(30, Ui ui; run(ui, Nodes{ui.rectangle(4, 4), ui.region(), ui.region()}));
    Ui ui;
    const Nodes n{ui.rectangle(4, 4), ui.region(), ui.region()};
    run(ui, n);
    EXPECT_FALSE(ui.node(n.owner)->parent.has_value());
    EXPECT_EQ(ui.node(n.clip)->children, std::vector<NodeId>{});
    EXPECT_EQ(ui.node(n.owner)->clip, n.clip);
  }
}

TEST(Tree, AGraphicRefusedAsACycleIsNotRecorded) {
  Ui ui;
  const NodeId outer = ui.region();
  const NodeId label = ui.label(node::kLabel, "Label", {}, "x");
  ui.insert_child(outer, Ui::kEnd, label);
  // The label already lies inside outer, so the insert is refused. The graphic slot has to stay
  // empty too, or it would name a node that is not among the label's children.
  ui.set_graphic(label, outer);
  EXPECT_FALSE(ui.node(label)->kind.get<node::LabelData>()->graphic.has_value());
  EXPECT_TRUE(ui.node(label)->children.empty());
}

TEST(Tree, AClipOnAStaleNodeLeavesTheClipAlone) {
  Ui ui;
  const NodeId holder = ui.region();
  const NodeId clip = ui.rectangle(1, 1);
  ui.insert_child(holder, Ui::kEnd, clip);
  const NodeId gone = ui.region();
  ui.remove(gone);
  // Setting a clip takes it away from its parent, so a stale target must be noticed before that
  // step; otherwise the clip would lose its holder and gain no owner.
  ui.set_clip(gone, clip);
  EXPECT_EQ(ui.node(clip)->parent, holder);
  EXPECT_FALSE(ui.node(clip)->owner.has_value());
}

TEST(Tree, ClipNodesAreOwnedNotChildren) {
  Ui ui;
  const NodeId n = ui.region();
  const NodeId holder = ui.region();
  const NodeId first = ui.rectangle(1, 1);
  const NodeId second = ui.rectangle(2, 2);
  ui.insert_child(holder, Ui::kEnd, first);
  // Becoming a clip moves the node out of holder's children: it now has an owner and no parent.
  ui.set_clip(n, first);
  EXPECT_EQ(ui.node(first)->owner, n);
  EXPECT_FALSE(ui.node(first)->parent.has_value());
  // Setting another clip releases the first, which stays live but is owned by nobody.
  ui.set_clip(n, second);
  EXPECT_FALSE(ui.node(first)->owner.has_value());
  EXPECT_EQ(ui.node(n)->clip, second);
  ui.set_clip(n, std::nullopt);
  EXPECT_FALSE(ui.node(n)->clip.has_value());
  EXPECT_TRUE(ui.live(second));
}

TEST(Tree, SetGraphicDetachesTheOldGraphicAndFollowsWrappers) {
  Ui ui;
  const NodeId label = ui.label(node::kLabel, "Label", {"label"}, "x");
  const NodeId a = ui.region();
  const NodeId b = ui.region();
  ui.set_graphic(label, a);
  EXPECT_EQ(kids(ui, label), std::vector<NodeId>{a});
  testing::settle(ui, label);
  ui.set_graphic(label, a);  // the same graphic: nothing
  EXPECT_FALSE(ui.node(label)->layout_dirty);
  ui.set_graphic(label, b);
  EXPECT_EQ(kids(ui, label), std::vector<NodeId>{b});
  // The old graphic is detached and not destroyed, so it can be used again further down.
  EXPECT_TRUE(ui.live(a));
  EXPECT_FALSE(ui.node(a)->parent.has_value());
  ui.set_graphic(label, std::nullopt);
  EXPECT_FALSE(ui.node(label)->kind.get<node::LabelData>()->graphic.has_value());
  ui.set_graphic(ui.region(), a);  // not a label
  EXPECT_FALSE(ui.node(a)->parent.has_value());

  node::WrapperData wrapper;
  wrapper.content = ui.label(node::kLabel, "Label", {"label"}, "inner");
  const NodeId menu = ui.create(node::Kind(std::move(wrapper)), "MenuButton");
  ui.set_graphic(menu, a);
  // The menu hands the graphic on to the label it wraps. The content is read back from the node
  // because the local wrapper was moved from.
  EXPECT_EQ(ui.node(a)->parent, ui.node(menu)->kind.get<node::WrapperData>()->content);
}

TEST(Tree, LabelDisplayText) {
  struct Case {
    std::uint8_t flavour;
    bool mnemonic;
    std::string text;
    std::string shown;
  };
  // Where mnemonics are parsed, a double underscore shows as one and a single one vanishes. So
  // "a__b_c_" gives "a", "_", "b", then "c" with both later underscores dropped: "a_bc". The flag
  // has no effect on the plain label flavour, which shows its text as written.
  const Case cases[] = {
      {node::kCheckBox, true, "a__b_c_", "a_bc"},
      {node::kCheckBox, false, "a__b_c_", "a__b_c_"},
      {node::kLabel, true, "a__b_c_", "a__b_c_"},
      {node::kButton, true, "_Save", "Save"},
      {node::kButton, true, "plain", "plain"},
      {node::kButton, true, "_", ""},
  };
  Ui ui;
  for (const Case& c : cases) {
    const NodeId id = ui.label(c.flavour, "Label", {}, c.text);
    ui.node(id)->kind.get<node::LabelData>()->mnemonic_parsing = c.mnemonic;
    EXPECT_EQ(ui.label_display_text(id), c.shown) << c.text;
  }
  EXPECT_EQ(ui.label_display_text(ui.region()), "");
}

TEST(Tree, SetChildrenKeepsInnerPartsAndReplaceChildrenDestroysTheRest) {
  Ui ui;
  const NodeId box = ui.label(node::kCheckBox, "CheckBox", {"check-box"}, "");
  const NodeId part = ui.region();
  ui.insert_child(box, Ui::kEnd, part);
  // Marking the node as an inner part keeps it through set_children and replace_children and hides
  // it from children().
  ui.node(part)->internal = true;
  const NodeId a = ui.region();
  const NodeId b = ui.region();
  const NodeId c = ui.region();
  ui.set_children(box, {a, b});
  EXPECT_EQ(kids(ui, box), (std::vector<NodeId>{part, a, b}));
  EXPECT_EQ(ui.children(box), (std::vector<NodeId>{a, b}));

  // Here a is left out of the new list and only detached; replace_children below destroys b for
  // the same reason, but keeps c, which is listed again.
  ui.set_children(box, {b, c});
  EXPECT_EQ(ui.children(box), (std::vector<NodeId>{b, c}));
  EXPECT_TRUE(ui.live(a));

  ui.replace_children(box, {c});
  EXPECT_FALSE(ui.live(b));
  EXPECT_EQ(kids(ui, box), (std::vector<NodeId>{part, c}));

  // A node listed twice ends at its last place.
  ui.set_children(box, {a, c, a});
  EXPECT_EQ(ui.children(box), (std::vector<NodeId>{c, a}));
  ui.set_children(box, {});
  EXPECT_EQ(kids(ui, box), std::vector<NodeId>{part});
}

TEST(Tree, ChildLookupsReadTheStoreInnerPartsIncluded) {
  Ui ui;
  const NodeId part = ui.region();
  const NodeId a = ui.region();
  const NodeId b = ui.region();
  const NodeId box = ui.create({}, "Pane", {}, {part, a, b});
  ui.node(part)->internal = true;
  const NodeId outside = ui.region();
  const NodeId gone = ui.region();
  ui.remove(gone);
  // The free functions read the slots directly, so the inner part counts: b has index 2 here,
  // though it would be second in children().
  EXPECT_EQ(children_in(ui.slots(), box), (std::vector<NodeId>{part, a, b}));
  EXPECT_EQ(children_in(ui.slots(), gone), std::vector<NodeId>{});
  struct Case {
    NodeId parent;
    NodeId child;
    std::optional<std::size_t> index;
  };
  // Besides hits, the table asks for a node with no parent, for a freed parent, and for a sibling
  // in place of a child; these find no index.
  const Case cases[] = {{box, part, 0}, {box, b, 2}, {box, outside, std::nullopt}, {gone, a, std::nullopt},
                        {a, b, std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(child_index(ui.slots(), c.parent, c.child), c.index) << c.parent.index << "/" << c.child.index;
  }
  // A handle of a freed slot that was taken again names the new node only.
  const NodeId reused = ui.region();
  // The checks below mean something only if the freed slot really was taken again, hence an
  // assertion that ends the test.
  ASSERT_EQ(reused.index, gone.index);
  ui.insert_child(reused, Ui::kEnd, outside);
  EXPECT_EQ(children_in(ui.slots(), gone), std::vector<NodeId>{});
  EXPECT_EQ(child_index(ui.slots(), reused, outside), 0u);
}

TEST(Tree, ReplaceChildrenKeepsANodeThatFoundAnotherParent) {
  Ui ui;
  const NodeId p = ui.region();
  const NodeId other = ui.region();
  const NodeId a = ui.region();
  ui.insert_child(p, Ui::kEnd, a);
  ui.on(a, event::kParentChanged, [&](Ui& u, NodeId self) {
    // The insert fires the parent change again, this time with a parent set. The check for no
    // parent stops the handler from inserting once more from inside itself.
    if (!u.node(self)->parent) u.insert_child(other, Ui::kEnd, self);
  });
  // The handler gives a new parent to a node that is being dropped, so the parent has to be looked
  // at again after the detach and before anything is destroyed.
  ui.replace_children(p, {});
  EXPECT_TRUE(ui.live(a));
  EXPECT_EQ(ui.node(a)->parent, other);
}

TEST(Tree, LookupAllMatchesIdsClassesAndTypesInDocumentOrder) {
  Ui ui;
  const NodeId root = ui.create(node::Kind::plain(KindTag::Pane), "Pane", {"card"});
  const NodeId first = ui.create(node::Kind(), "Button", {"x"});
  const NodeId inner = ui.create(node::Kind(), "Region", {"card"});
  const NodeId second = ui.create(node::Kind(), "Button", {"card"});
  ui.insert_child(root, Ui::kEnd, first);
  ui.insert_child(first, Ui::kEnd, inner);
  ui.insert_child(root, Ui::kEnd, second);
  ui.node(inner)->internal = true;  // inner parts are searched too
  ui.set_id(second, "play");
  // The search includes the root and goes depth first: inner lies under first, so it comes before
  // second. A dot asks for a class, a hash for an id and a bare word for the type name, with case
  // respected.
  EXPECT_EQ(ui.lookup_all(root, ".card"), (std::vector<NodeId>{root, inner, second}));
  EXPECT_EQ(ui.lookup_all(root, "#play"), std::vector<NodeId>{second});
  EXPECT_EQ(ui.lookup_all(root, "Button"), (std::vector<NodeId>{first, second}));
  EXPECT_TRUE(ui.lookup_all(root, ".Card").empty());
}

TEST(Tree, TextOfLabelsTextsInputsAndWrappers) {
  Ui ui;
  node::TextInputData input;
  input.text = "typed";
  node::WrapperData wrapper;
  // A wrapper has no text of its own and answers with that of its content label.
  wrapper.content = ui.label(node::kLabel, "Label", {}, "menu");
  EXPECT_EQ(ui.text(ui.label(node::kLabel, "Label", {}, "a_b")), "a_b");
  EXPECT_EQ(ui.text(ui.text_node("t")), "t");
  EXPECT_EQ(ui.text(ui.create(node::Kind(std::move(input)), "TextField")), "typed");
  EXPECT_EQ(ui.text(ui.create(node::Kind(std::move(wrapper)), "MenuButton")), "menu");
  EXPECT_EQ(ui.text(ui.create(node::Kind(node::ComboBoxData{}), "ComboBox")), "");
}

TEST(Tree, ListSelectionMarksRowsAndFiresOnce) {
  Ui ui;
  const NodeId row0 = ui.region();
  const NodeId row1 = ui.region();
  node::ListViewData data;
  // Each cell pairs a row index with the node showing that row, which is how the selection finds
  // the node to mark.
  data.cells = {{0, row0}, {1, row1}};
  const NodeId list = ui.create(node::Kind(std::move(data)), "ListView");
  int fired = 0;
  ui.on(list, event::kValueChanged, [&](Ui&, NodeId) { ++fired; });

  ui.set_list_selection(list, 1);
  EXPECT_EQ(ui.node(row1)->state & node::kSelected, node::kSelected);
  EXPECT_EQ(ui.node(row0)->state & node::kSelected, 0u);
  ui.set_list_selection(list, 1);
  EXPECT_EQ(fired, 1);
  // Clearing the selection is a change as well and fires, while choosing row 1 a second time did
  // not.
  ui.set_list_selection(list, std::nullopt);
  EXPECT_EQ(ui.node(row1)->state & node::kSelected, 0u);
  EXPECT_EQ(fired, 2);
}

}  // namespace
}  // namespace dori_ui::ui
