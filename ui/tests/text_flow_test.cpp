// Text flows in the embedded Geist at 13 px: ascent 13.065, descent 3.835,
// no line gap, so a line of text is 16.9 px high.

#include "dori/ui/text_flow.hpp"

#include <gtest/gtest.h>

#include "dori/ui/text/layout.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;

// Built with the same family and size as the layout tests, so the metrics quoted at the top of the
// file hold for every text node that uses it.
const css::Font kFlowGeist = css::Font::make("Geist", 13.0);

// The advance counts trailing spaces, unlike a line's visible width: "Play " gives 29.315 where
// the visible part is 26.065. Wrap 0 keeps the text on one line.
double advance(std::string_view text) { return text::layout_text(kFlowGeist, text, true, 0, 0)->lines[0].advance; }

// A Ui with one TextFlow node to fill. The member order matters: flow is created through ui, so ui
// has to be initialised first.
struct Flow {
  Ui ui;
  NodeId flow = ui.create(node::Kind::plain(node::KindTag::TextFlow), "TextFlow");

  NodeId text(std::string_view t) {
    const NodeId n = ui.text_node(t);
    ui.set_font(n, kFlowGeist);
    ui.insert_child(flow, Ui::kEnd, n);
    return n;
  }
  NodeId inline_node(double width, double height) {
    const NodeId n = ui.region();
    ui.set_pref_size(n, width, height);
    ui.insert_child(flow, Ui::kEnd, n);
    return n;
  }
  // The style has to be set and applied before the layout, which reads line spacing and alignment
  // from it. The tests pass wrap 0 for a flow that breaks at line feeds only.
  text_flow::FlowLayout layout(double wrap, std::string_view style = "") {
    ui.set_style(flow, style);
    ui.apply_css(flow);
    return ui.layout_text_flow(flow, wrap);
  }
};

TEST(TextFlow, EmptyFlows) {
  Flow f;
  text_flow::FlowLayout empty = f.layout(100);
  EXPECT_EQ(empty.width, 0.0);
  EXPECT_EQ(empty.height, 0.0);
  f.text("");
  empty = f.layout(100);
  // A text node without characters still has its entry, so entries keep matching the children by
  // index.
  ASSERT_EQ(empty.children.size(), 1u);
  EXPECT_EQ(empty.children[0].has_bounds, 0u);
  EXPECT_EQ(empty.height, 0.0);
}

TEST(TextFlow, WrapsWordsAndKeepsTrailingSpacesOnTheLine) {
  Flow f;
  f.text("Play Play");
  const text_flow::FlowLayout out = f.layout(40);
  const text_flow::ChildFlow& c = out.children[0];
  ASSERT_EQ(c.pieces.size(), 2u);
  EXPECT_EQ(*c.pieces[0].text, "Play ");
  EXPECT_EQ(*c.pieces[1].text, "Play");
  EXPECT_NEAR(c.pieces[0].baseline, 13.065, 1e-4);
  EXPECT_NEAR(c.pieces[1].baseline, 16.9 + 13.065, 1e-4);
  EXPECT_NEAR(c.pieces[0].width, advance("Play "), 1e-9);
  // The flow is as wide as its widest line, not as the wrap width of 40, which shape_text reports
  // once it has wrapped.
  EXPECT_NEAR(out.width, advance("Play "), 1e-9);
  EXPECT_NEAR(out.height, 33.8, 1e-4);
  EXPECT_NEAR(c.height, 33.8, 1e-4);

  // A word that fits only without its trailing spaces stays on the line.
  Flow g;
  g.text("Play Play   ");
  EXPECT_EQ(g.layout(advance("Play Play") + 0.0005).children[0].pieces.size(), 1u);
}

TEST(TextFlow, InlineNodesSitOnTheBaseline) {
  Flow f;
  f.text("ab ");
  const NodeId icon = f.inline_node(20, 30);
  f.text("cd");
  const text_flow::FlowLayout out = f.layout(0);
  ASSERT_EQ(out.children.size(), 3u);
  const text_flow::ChildFlow& box = out.children[1];
  EXPECT_EQ(box.has_bounds, 1u);
  EXPECT_NEAR(box.x, advance("ab "), 1e-9);
  EXPECT_EQ(box.y, 0.0);  // no baseline: its bottom on the baseline, the line 30 high above it
  EXPECT_EQ(box.width, 20.0);
  EXPECT_EQ(box.height, 30.0);
  // The 30 px box is taller than the ascent of 13.065, so it pushes the baseline of the whole line
  // down, also for the text before it.
  EXPECT_NEAR(out.children[0].pieces[0].baseline, 30.0, 1e-9);
  EXPECT_NEAR(out.children[2].pieces[0].x, advance("ab ") + 20, 1e-9);
  // Above the baseline the box decides, below it the text's descent: 30 + 3.835 = 33.835.
  EXPECT_NEAR(out.height, 30 + 3.835, 1e-4);
  EXPECT_TRUE(f.ui.live(icon));
}

TEST(TextFlow, LineFeedsLongWordsSpacingAndAlignment) {
  {
    Flow f;
    f.text("a\n");
    EXPECT_NEAR(f.layout(0).height, 2 * 16.9, 1e-4);  // the last line as high as the one before
  }
  {
    Flow f;
    f.text("Minecraft");
    const text_flow::FlowLayout out = f.layout(20);
    std::vector<std::string> pieces;
    for (const auto& p : out.children[0].pieces) pieces.push_back(*p.text);
    // A word too long for the width breaks between glyphs, at the same places as in shape_text.
    EXPECT_EQ(pieces, (std::vector<std::string>{"Mi", "ne", "cra", "ft"}));
  }
  {
    Flow f;
    f.text("a\nb");
    // The spacing goes between lines and not after the last one: 33.8 + 5 = 38.8.
    EXPECT_NEAR(f.layout(0, "-fx-line-spacing: 5").height, 2 * 16.9 + 5, 1e-4);
  }
  {
    struct Case {
      const char* alignment;
      double x;
    };
    // Measured without the trailing space of the text below, since alignment leaves that space
    // out: "Play" is 26.065 wide, so right alignment starts at 73.935 and centre at 36.9675.
    const double used = advance("Play");
    for (const Case& c : {Case{"left", 0}, Case{"justify", 0}, Case{"center", (100 - used) / 2}, Case{"right", 100 - used}}) {
      Flow f;
      f.text("Play ");
      const text_flow::FlowLayout out = f.layout(100, std::string("-fx-text-alignment: ") + c.alignment);
      EXPECT_NEAR(out.children[0].pieces[0].x, c.x, 1e-4) << c.alignment;
    }
  }
}

}  // namespace
}  // namespace dori_ui::ui
