// Small node operations: shape outlines, bounds in the parent, text input
// caret and prompt, text-flow layouts and the managed and spacing setters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/paint/shape.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;

TEST(NodeHelpers, ShapeOutlinesOfRoundedRectanglesAndWholeArcs) {
  const auto plain = paint::shape_path(node::Shape{node::Rectangle{0, 0, 40, 20, 0, 0}});
  const auto rounded = paint::shape_path(node::Shape{node::Rectangle{0, 0, 40, 20, 10, 10}});
  // The rectangle takes corner diameters, so 10 and 0 mean radii of 5 and 0.
  const auto flat_corners = paint::shape_path(node::Shape{node::Rectangle{0, 0, 40, 20, 10, 0}});
  ASSERT_TRUE(plain && rounded);
  // Accepts either kind of curve, so the test does not depend on which one the path builder uses
  // for corners.
  auto curved = [](const dori_canvas::gfx::Path& p) {
    return std::any_of(p.verbs().begin(), p.verbs().end(), [](dori_canvas::gfx::Path::Verb v) {
      return v == dori_canvas::gfx::Path::Verb::Cubic || v == dori_canvas::gfx::Path::Verb::Quad;
    });
  };
  EXPECT_FALSE(curved(*plain));
  EXPECT_TRUE(curved(*rounded));
  ASSERT_TRUE(flat_corners);
  EXPECT_DOUBLE_EQ(flat_corners->bounds().width(), 40) << "radii 5 and 0 keep the box";
  // The centre is (50, 40) and the radii are 30 and 20, so the left edge is 50 - 30 = 20 and the
  // bottom 40 + 20 = 60. The sweep of -360 closes the outline although the type is Open.
  const auto oval = paint::shape_path(node::Shape{node::Arc{50, 40, 30, 20, 90, -360, node::ArcType::Open}});
  ASSERT_TRUE(oval);
  EXPECT_EQ(oval->verbs().back(), dori_canvas::gfx::Path::Verb::Close) << "a whole turn is a closed oval";
  const dori_canvas::gfx::Rect b = oval->bounds();
  EXPECT_NEAR(b.left, 20, 1e-6);
  EXPECT_NEAR(b.bottom, 60, 1e-6);
}

TEST(NodeHelpers, ATurnedNodeReportsItsBoundsTurnedInItsParent) {
  Ui ui;
  const NodeId node = ui.region();
  ui.resize(node, 100, 40);
  // A quarter turn swaps the sides, so 100 by 40 becomes 40 by 100; the small tolerance absorbs
  // the error of the trigonometry.
  ui.set_transform_field(node, &node::Node::rotate, 90);
  const Bounds b = ui.bounds_in_parent(node);
  EXPECT_NEAR(b.width, 40, 1e-9);
  EXPECT_NEAR(b.height, 100, 1e-9);
  // An id that names no node gives empty bounds.
  EXPECT_EQ(ui.bounds_in_parent(NodeId{}), Bounds{});
}

TEST(NodeHelpers, TheCaretCountsCharactersAndThePromptIsAnInputsOwn) {
  Ui ui;
  const NodeId field = ui.text_field("a\xC3\xA9z", false, "text-field", "TextField");  // three characters, 4 bytes
  // The caret is set in characters but stored as a byte offset. Index 2 lies after the one-byte a
  // and the two-byte letter, so it gives 1 + 2 = 3. Index 9 is past the end and stops at 4.
  const struct {
    std::uint64_t index, byte;
  } cases[] = {{3, 4}, {2, 3}, {1, 1}, {9, 4}};
  for (const auto& c : cases) {
    ui.set_caret(field, c.index);
    const node::TextInputData* input = ui.node(field)->kind.get<node::TextInputData>();
    EXPECT_EQ(input->caret, c.byte) << c.index;
    // The anchor moves along with the caret, so no selection is left behind.
    EXPECT_EQ(input->anchor, c.byte) << c.index;
  }
  ui.set_input_prompt(field, "Name");
  EXPECT_EQ(ui.input_prompt(field), "Name");
  // A node that is no text input answers with no value, which differs from an input whose prompt
  // is empty.
  EXPECT_EQ(ui.input_prompt(ui.label(0, "Label", {}, "x")), std::nullopt);
  ui.set_preedit(field, "ka");
  ui.set_preedit(field, "");
  EXPECT_TRUE(ui.node(field)->kind.get<node::TextInputData>()->preedit.empty());
}

TEST(NodeHelpers, OnlyATextInsideATextFlowHasAFlowLayout) {
  Ui ui;
  const NodeId inside = ui.text_node("inside");
  const NodeId outside = ui.text_node("outside");
  const NodeId flow = ui.create(node::Kind::plain(node::KindTag::TextFlow), "TextFlow", {}, {inside});
  ui.layout_text_flow(flow, 200);
  // Puts a result in by hand, so the checks below test the lookup and not the text layout itself.
  ui.node(inside)->kind.get<node::TextData>()->laid_out = std::make_shared<const text::FlowText>();
  EXPECT_NE(ui.flow_layout(inside), nullptr);
  EXPECT_EQ(ui.flow_layout(outside), nullptr);
  EXPECT_EQ(ui.flow_layout(flow), nullptr);
}

TEST(NodeHelpers, ManagedAndSpacingSetters) {
  Ui ui;
  const NodeId child = ui.region();
  const NodeId box = ui.vbox({child}, 0);
  ui.layout_node(box);
  // Clears the flag by hand, so the checks that follow see just what set_managed does.
  ui.node(box)->layout_dirty = false;
  ui.set_managed(child, true);  // unchanged
  EXPECT_FALSE(ui.node(box)->layout_dirty);
  ui.set_managed(child, false);
  EXPECT_TRUE(ui.node(box)->layout_dirty);
  const NodeId alone = ui.region();
  // This node has no parent to mark for layout; the setter still has to store the value.
  ui.set_managed(alone, false);
  EXPECT_FALSE(ui.node(alone)->managed);

  ui.set_spacing(box, 8);
  // The restyle, the node's flag and the Ui's flag are all settled first, or the checks below
  // could pass on leftovers.
  ui.restyle_subtree(box, true);
  ui.node(box)->css_dirty = false;
  ui.clear_needs_restyle();
  ui.set_spacing(box, 8);  // the same value restyles all the same
  EXPECT_TRUE(ui.node(box)->css_dirty);
  EXPECT_TRUE(ui.needs_restyle());
  // An empty id must be accepted without a crash.
  ui.set_spacing(NodeId{}, 3);
}

}  // namespace
}  // namespace dori_ui::ui
