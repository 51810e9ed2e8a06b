// Labelled layout in the embedded Geist at 13 px: a text line is 17 px high
// (snapped metrics), "Play" 26.065 px wide, 27 once snapped up.

#include "dori/ui/controls/labelled.hpp"

#include <gtest/gtest.h>

#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;

struct Labelled {
  Ui ui;
  NodeId label;
  NodeId graphic;

  explicit Labelled(std::string_view text, std::string_view style = "") {
    label = ui.label(node::kLabel, "Label", {"label"}, text);
    // The rectangle is only created here; it takes part in the layout once a test calls
    // set_graphic.
    graphic = ui.rectangle(16, 16);
    ui.set_font(label, css::Font::make("Geist", 13.0));
    ui.set_graphic_text_gap(label, 4);
    ui.set_style(label, style);
  }
  const controls::LabelledLayout& layout(css::Pos pos = css::Pos::Center, double w = 100, double h = 100) {
    // The style has to be applied first, or the layout would run without the padding, wrapping and
    // overrun it sets.
    ui.apply_css(label);
    ui.layout_labelled(label, pos, 0, 0, w, h);
    // Holding the record here keeps the returned reference valid after the call. The next call
    // replaces it, so results should be read before laying out again.
    record = ui.data_of<controls::LabelledLayout>(label);
    return *record;
  }
  Bounds graphic_box() const {
    const node::Node* g = ui.node(graphic);
    return {g->layout_x, g->layout_y, g->width, g->height};
  }
  std::shared_ptr<controls::LabelledLayout> record;
};

TEST(LabelledLayout, GraphicAndTextByContentDisplay) {
  struct Case {
    css::ContentDisplay display;
    double graphic_x, graphic_y, text_x, text_y;
  };
  // Center alignment in a 100 x 100 box; graphic 16 x 16, gap 4, text 27 x 17.
  const Case cases[] = {
      {css::ContentDisplay::Left, 27, 42, 47, 42},   {css::ContentDisplay::Right, 58, 42, 27, 42},
      {css::ContentDisplay::Top, 42, 32, 37, 52},    {css::ContentDisplay::Bottom, 42, 53, 37, 32},
      {css::ContentDisplay::Center, 42, 42, 37, 42},
  };
  // Left, for one: the block is 16 + 4 + 27 = 47 wide, so it starts at (100 - 47) / 2 = 26.5,
  // snapped to 27, and the text follows at 27 + 20 = 47. Top stacks 16 + 4 + 17 = 37, starting at
  // 31.5, snapped to 32, with the text at 52. Across the stacking direction each part is centred
  // by itself: 42 for the graphic, 37 for the text.
  for (const Case& c : cases) {
    Labelled l("Play");
    l.ui.set_graphic(l.label, l.graphic);
    l.ui.set_content_display(l.label, c.display);
    const controls::LabelledLayout& r = l.layout();
    SCOPED_TRACE(static_cast<int>(c.display));
    EXPECT_EQ(r.display_text, "Play");
    EXPECT_EQ(r.text_width, 27.0);
    EXPECT_EQ(r.text_height, 17.0);
    EXPECT_EQ(r.text_x, c.text_x);
    EXPECT_EQ(r.text_y, c.text_y);
    EXPECT_EQ(l.graphic_box().x, c.graphic_x);
    EXPECT_EQ(l.graphic_box().y, c.graphic_y);
    EXPECT_FALSE(r.clipped);
  }
}

TEST(LabelledLayout, TextOnlyGraphicOnlyAndEmptyText) {
  {
    Labelled l("Play");
    l.ui.set_graphic(l.label, l.graphic);
    // Puts the graphic where no layout would, so finding it there afterwards shows that TextOnly
    // leaves it alone.
    l.ui.relocate(l.graphic, 5, 6);
    l.ui.set_content_display(l.label, css::ContentDisplay::TextOnly);
    const controls::LabelledLayout& r = l.layout();
    EXPECT_EQ(r.text_x, 37.0);  // no gap, no graphic in the block
    EXPECT_EQ(l.graphic_box().x, 5.0);
    EXPECT_EQ(l.graphic_box().y, 6.0);
  }
  {
    Labelled l("Play", "-fx-label-padding: 10");
    l.ui.set_graphic(l.label, l.graphic);
    l.ui.set_content_display(l.label, css::ContentDisplay::GraphicOnly);
    const controls::LabelledLayout& r = l.layout(css::Pos::TopLeft);
    EXPECT_EQ(r.display_text, "");
    EXPECT_EQ(r.text_width, 0.0);
    EXPECT_EQ(l.graphic_box().x, 0.0);  // the label padding is not applied
    // With the padding of 10 on both sides this would be 80.
    EXPECT_EQ(r.available_width, 100.0);
  }
  {
    // An empty text with a resizable graphic stretches it within its limits.
    Labelled l("");
    const NodeId region = l.ui.region();
    // The region could fill the 100 x 100 box but stops at its maximum, and is then centred at
    // (100 - 50) / 2 = 25 and (100 - 30) / 2 = 35.
    l.ui.set_max_size(region, 50, 30);
    l.ui.set_graphic(l.label, region);
    l.layout();
    const node::Node* g = l.ui.node(region);
    EXPECT_EQ(g->width, 50.0);
    EXPECT_EQ(g->height, 30.0);
    EXPECT_EQ(g->layout_x, 25.0);
    EXPECT_EQ(g->layout_y, 35.0);
  }
}

TEST(LabelledLayout, PaddingAlignmentAndLineFeeds) {
  // Padding goes top, right, bottom, left, so the text starts at x 7 and y 10, and 100 - 7 = 93 is
  // left for its width.
  Labelled padded("Play\n", "-fx-label-padding: 10 0 0 7");
  const controls::LabelledLayout& r = padded.layout(css::Pos::TopLeft);
  EXPECT_EQ(r.display_text, "Play");  // the final line feed is dropped
  EXPECT_EQ(r.text_x, 7.0);
  EXPECT_EQ(r.text_y, 10.0);
  // One line's height, not 34: the dropped line feed opens no second line.
  EXPECT_EQ(r.text_height, 17.0);
  EXPECT_EQ(r.available_width, 93.0);

  Labelled right("Play");
  // The snapped text size is taken off the box: 100 - 27 = 73, and 100 - 17 = 83 for the height.
  EXPECT_EQ(right.layout(css::Pos::BottomRight).text_x, 73.0);
  EXPECT_EQ(right.layout(css::Pos::BottomRight).text_y, 83.0);
  EXPECT_EQ(right.layout(css::Pos::BaselineCenter).text_y, 42.0);  // baselines centre like center
}

TEST(LabelledLayout, OverrunWithoutAndWithWrapping) {
  struct Case {
    const char* text;
    const char* style;
    double width, height;
    const char* shown;
  };
  // At 40 px "Play Play Play" wraps onto several lines and a 17 px box holds one, so the first
  // line stays, with dots or, for clip, without; its trailing space is kept. Where the dots or a
  // single line do not fit, or lines have no height, the text is not shortened at all.
  const Case cases[] = {
      {"Hello, World\nPlay", "", 40, 100, "Hell...\nPlay"},  // each line on its own
      {"Hello, World", "-fx-text-overrun: clip", 40, 100, "Hello, "},
      {"Hello, World", "-fx-text-overrun: leading-ellipsis", 40, 100, "...orld"},
      {"Play Play Play", "-fx-wrap-text: true", 40, 17, "Play ..."},
      {"Play Play Play", "-fx-wrap-text: true; -fx-text-overrun: clip", 40, 17, "Play "},
      {"Play Play Play", "-fx-wrap-text: true", 40, 100, "Play Play Play"},  // every line fits
      {"Play Play Play", "-fx-wrap-text: true", 5, 17, "Play Play Play"},    // narrower than "..."
      {"Play Play Play", "-fx-wrap-text: true", 40, 10, "Play Play Play"},   // lower than a line
      {"Play Play Play", "-fx-wrap-text: true; -fx-font-size: 0", 40, 17, "Play Play Play"},  // lines of no height
  };
  for (const Case& c : cases) {
    Labelled l(c.text, c.style);
    const controls::LabelledLayout& r = l.layout(css::Pos::TopLeft, c.width, c.height);
    EXPECT_EQ(r.display_text, c.shown) << c.text << " / " << c.style;
  }
  Labelled clipped("Play Play Play", "-fx-wrap-text: true");
  const controls::LabelledLayout& r = clipped.layout(css::Pos::TopLeft, 40, 10);
  EXPECT_TRUE(r.clipped);
  // No whole line fits, so the height is limited to the box's 10 instead of the line's 17.
  EXPECT_EQ(r.text_height, 10.0);
}

TEST(LabelledLayout, StaleAndOtherNodesAreIgnored) {
  Ui ui;
  const NodeId region = ui.region();
  ui.layout_labelled(region, css::Pos::Center, 0, 0, 10, 10);
  // A node that is not a label gets no layout record, so callers have to expect null here.
  EXPECT_EQ(ui.data_of<controls::LabelledLayout>(region), nullptr);
  // This id was not handed out by the Ui, and there is no result to look at: returning normally is
  // the whole check.
  ui.layout_labelled(NodeId{999, 1}, css::Pos::Center, 0, 0, 10, 10);
}

}  // namespace
}  // namespace dori_ui::ui
