// Labels, text fields, text nodes and text flows measured in the embedded
// Geist at 13 px.

#include <gtest/gtest.h>

#include <cmath>

#include "dori/ui/text/layout.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;

const css::Font kGeist = css::Font::make("Geist", 13.0);

// Lays text out without any node, so expected sizes come from the text engine itself and no glyph
// widths are written down here. A wrap of 0 leaves the text unwrapped.
text::TextLayoutPtr laid(std::string_view text, double wrap = 0, double spacing = 0) {
  return text::layout_text(kGeist, text, true, wrap, spacing);
}

// Restyles at once because most callers measure the label without a layout pass, and the padding
// in the style has to be applied by then.
NodeId geist_label(Laid& t, std::string_view text, std::string_view style = "") {
  const NodeId label = t.ui.label(node::kButton, "Button", {}, text);
  t.ui.set_font(label, kGeist);
  t.ui.set_style(label, style);
  t.ui.restyle_subtree(label, true);
  return label;
}

TEST(LabelSize, TextWidthPlusInsetsAndLabelPadding) {
  Laid t;
  const NodeId ok = geist_label(t, "OK", "-fx-padding: 4 6; -fx-label-padding: 0 3");
  // Left and right together: 6 + 6 of padding and 3 + 3 of label padding.
  const double insets = 12 + 6;
  // Guards the checks below: if the font measured every text as equally wide, they could pass
  // without proving anything.
  ASSERT_GT(laid("OK")->width, laid("O")->width);
  EXPECT_DOUBLE_EQ(t.ui.compute_size(ok, 1, 0, -1), laid("OK")->width + insets);
  // A label may shrink to an ellipsis, but a text narrower than the ellipsis is its own minimum.
  EXPECT_DOUBLE_EQ(t.ui.compute_size(ok, 0, 0, -1), std::min(laid("OK")->width, laid("...")->width) + insets);
  EXPECT_DOUBLE_EQ(t.ui.compute_size(ok, 1, 1, -1), laid("OK")->height + 8);
  // A trailing line feed adds no line.
  const NodeId one = geist_label(t, "Word\n");
  EXPECT_DOUBLE_EQ(t.ui.compute_size(one, 1, 1, -1), laid("Word")->height);
  // A wrapping label is measured at the width less its insets and padding.
  const std::string long_text = "Several words that wrap onto more than one line";
  const NodeId wrapping = geist_label(t, long_text, "-fx-wrap-text: true; -fx-padding: 5");
  EXPECT_EQ(t.ui.content_bias(wrapping), node::kBiasHorizontal);
  // 100 less 5 of padding on each side leaves 90 to wrap in; the same 10 comes back in the height.
  EXPECT_DOUBLE_EQ(t.ui.compute_size(wrapping, 1, 1, 100), laid(long_text, 90)->height + 10);
  EXPECT_GT(t.ui.compute_size(wrapping, 1, 1, 100), t.ui.compute_size(wrapping, 1, 1, 1000));
}

TEST(LabelBaseline, GraphicsBesideOrAboveMoveTheText) {
  Laid t;
  const double plain = *t.ui.baseline_offset(geist_label(t, "Play"));
  EXPECT_DOUBLE_EQ(plain, laid("Play")->ascent);
  const double text_height = laid("Play")->height;
  const NodeId beside = geist_label(t, "Play");
  t.ui.set_graphic(beside, t.fixed(32, 32));
  // The graphic is taller than the text and sets the height, so the text is centred beside it and
  // its baseline drops by half the difference.
  EXPECT_DOUBLE_EQ(*t.ui.baseline_offset(beside) - plain, (32 - text_height) * 0.5);
  const NodeId above = geist_label(t, "Play", "-fx-content-display: top; -fx-graphic-text-gap: 4");
  t.ui.set_graphic(above, t.fixed(32, 32));
  // With the graphic on top the text starts below it and the gap: 32 + 4 = 36.
  EXPECT_DOUBLE_EQ(*t.ui.baseline_offset(above) - plain, 36);
  // An empty text answers the empty line's baseline plus the top inset,
  // without the label padding.
  const NodeId empty = geist_label(t, "", "-fx-padding: 3; -fx-label-padding: 10");
  EXPECT_DOUBLE_EQ(*t.ui.baseline_offset(empty), laid("")->ascent + 3);
}

TEST(TextFieldSize, ColumnsOfTheLetterW) {
  Laid t;
  const NodeId field = t.ui.text_field("", false, "text-field", "TextField");
  t.ui.set_font(field, kGeist);
  t.ui.set_style(field, "-fx-padding: 4");
  t.ui.restyle_subtree(field, true);
  t.ui.node(field)->kind.get<node::TextInputData>()->columns = 12;
  // The column count was written straight into the node's data, so the layout is requested by
  // hand.
  t.ui.request_layout(field);
  EXPECT_DOUBLE_EQ(t.ui.column_width(field), laid("W")->width);
  // Twelve columns of a W each, plus 4 of padding on both sides. The height comes from an empty
  // line, so an empty field is as high as a filled one.
  EXPECT_DOUBLE_EQ(t.ui.compute_size(field, 1, 0, -1), 12 * laid("W")->width + 8);
  EXPECT_DOUBLE_EQ(t.ui.compute_size(field, 1, 1, -1), laid("")->height + 8);
}

TEST(HBox, BaselineAlignmentLinesUpLabelsOfDifferentSizes) {
  Laid t;
  const NodeId small = geist_label(t, "small");
  const NodeId big = geist_label(t, "BIG");
  t.ui.set_font(big, css::Font::make("Geist", 26.0));
  const NodeId box = t.ui.hbox({small, big}, 4);
  t.ui.set_alignment(box, css::Pos::BaselineLeft);
  t.show(box, 400, 100);
  // A label's baseline offset counts from its own top, so its place in the box is added before the
  // two are compared.
  const double a = t.ui.node(small)->layout_y + *t.ui.baseline_offset(small);
  const double b = t.ui.node(big)->layout_y + *t.ui.baseline_offset(big);
  EXPECT_DOUBLE_EQ(a, b);
  // The box has no padding, so its own baseline is the line its children share.
  EXPECT_EQ(t.ui.baseline_offset(box), b);
}

TEST(TextNode, BoundsStartAboveTheBaselineAndPlaceInAFlow) {
  Laid t;
  const NodeId text = t.ui.text_node("Hello");
  t.ui.set_font(text, kGeist);
  t.ui.restyle_subtree(text, true);
  const Bounds b = t.ui.bounds_in_local(text);
  // A text node's origin lies on its baseline, so its bounds reach up by the ascent and y is
  // negative.
  EXPECT_DOUBLE_EQ(b.y, -laid("Hello")->ascent);
  EXPECT_DOUBLE_EQ(b.width, laid("Hello")->width);
  EXPECT_EQ(t.ui.compute_size(text, 1, 0, -1), b.width);

  const NodeId flow = t.ui.create(node::Kind::plain(node::KindTag::TextFlow), "TextFlow");
  t.ui.set_style(flow, "-fx-padding: 2");
  t.ui.insert_child(flow, Ui::kEnd, text);
  const NodeId inline_box = t.fixed(20, 10);
  t.ui.insert_child(flow, Ui::kEnd, inline_box);
  const NodeId root = t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {flow});
  t.show(root, 400, 300);
  const double line = laid("Hello")->width;
  EXPECT_EQ(t.ui.node(inline_box)->width, 20);
  // The box follows the text on the same line, after the flow's left padding of 2.
  EXPECT_DOUBLE_EQ(t.ui.bounds_in_parent(inline_box).x, 2 + line);
  ASSERT_TRUE(t.ui.node(text)->kind.get<node::TextData>()->laid_out);
  // Once placed in a flow, the text takes its baseline from the flow's layout, counted from the
  // top of its own laid out area.
  EXPECT_DOUBLE_EQ(*t.ui.baseline_offset(text), t.ui.node(text)->kind.get<node::TextData>()->laid_out->pieces[0].baseline -
                                                     t.ui.node(text)->kind.get<node::TextData>()->laid_out->y);
  // Sizes: the widest line unwrapped; taller when narrower.
  EXPECT_EQ(t.ui.compute_size(flow, 1, 0, -1), 4 + std::ceil(line + 20));
  // Only the padding counts in the minimum width, since the contents can wrap.
  EXPECT_EQ(t.ui.compute_size(flow, 0, 0, -1), 4);
  // A width of 30 leaves 26 inside the padding, too little for the word and the 20 wide box side
  // by side, so the box wraps to a second line.
  EXPECT_GT(t.ui.compute_size(flow, 1, 1, 30), t.ui.compute_size(flow, 1, 1, 400));
}

}  // namespace
}  // namespace dori_ui::ui
