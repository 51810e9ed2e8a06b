// The focus across a tree built again: the node in the same place of the
// new tree takes it back when it is the same kind of node with the same
// text; a changed node there, or a focus that went elsewhere, is left alone.

#include "dori/launcher/widgets/focus_spot.hpp"

#include <gtest/gtest.h>

#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::node::NodeId;

struct FocusWindow {
  dori_ui::testing::Laid t;
  NodeId host = t.ui.stack_pane({});
  std::size_t window = dori_ui::testing::add_window(t.ui, host);

  // A page of a title, a row of two buttons and a field.
  NodeId page(const char* second) {
    const NodeId row = t.ui.hbox({t.ui.button("One"), t.ui.button(second)}, 4);
    return t.ui.vbox({t.ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Title"), row, t.ui.text_field("", false, "text-field", "TextField")}, 8);
  }
  NodeId button(NodeId page, std::size_t i) { return t.ui.children(t.ui.children(page).at(1)).at(i); }
  void show(NodeId page) {
    t.ui.replace_children(host, {page});
    t.ui.layout();
  }
  std::optional<NodeId> focused() { return t.ui.focused_node(window); }
};

TEST(FocusSpot, TheSameNodeOfTheNewTreeTakesTheFocusBack) {
  FocusWindow w;
  const NodeId old = w.page("Two");
  w.show(old);
  EXPECT_FALSE(focus_spot(w.t.ui, old)) << "nothing focused";
  w.t.ui.focus(w.button(old, 1));
  const std::optional<FocusSpot> spot = focus_spot(w.t.ui, old);
  ASSERT_TRUE(spot);

  const NodeId again = w.page("Two");
  w.show(again);
  EXPECT_FALSE(w.focused()) << "the focused node went with the old tree";
  EXPECT_TRUE(refocus(w.t.ui, again, *spot));
  EXPECT_EQ(w.focused(), w.button(again, 1));

  // A focus under another root is no spot of this one.
  EXPECT_FALSE(focus_spot(w.t.ui, w.t.ui.children(again).at(0)));
}

TEST(FocusSpot, AChangedNodeOrAFocusElsewhereIsLeftAlone) {
  FocusWindow w;
  const NodeId old = w.page("Two");
  w.show(old);
  w.t.ui.focus(w.button(old, 1));
  const FocusSpot spot = *focus_spot(w.t.ui, old);

  const NodeId changed = w.page("Other");
  w.show(changed);
  EXPECT_FALSE(refocus(w.t.ui, changed, spot)) << "another text at that place";
  EXPECT_FALSE(w.focused());

  const NodeId again = w.page("Two");
  w.show(again);
  const NodeId field = w.t.ui.children(again).at(2);
  w.t.ui.focus(field);
  EXPECT_FALSE(refocus(w.t.ui, again, spot)) << "the focus found a home meanwhile";
  EXPECT_EQ(w.focused(), field);

  const NodeId shorter = w.t.ui.vbox({}, 0);
  w.show(shorter);
  EXPECT_FALSE(refocus(w.t.ui, shorter, spot)) << "no node at that place";
}

}  // namespace
}  // namespace dori_launcher::widgets
