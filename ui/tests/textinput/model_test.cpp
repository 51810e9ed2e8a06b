#include "dori/ui/textinput/model.hpp"

#include <gtest/gtest.h>

#include "dori/ui/text/layout.hpp"
#include "textinput/input_fixture.hpp"

namespace dori_ui::textinput {
namespace {

using testing::TextInput;

double advance(std::string_view text) {
  return text::layout_text(css::Font::make("Geist", 13.0), text, true, 0, 0)->lines[0].advance;
}

TEST(TextInputModel, MaskedTextShowsOneCirclePerCharacter) {
  TextInput field("\xC3\xA9" "a", false, true);  // a two-byte and a one-byte character
  field.data_of().caret = 2;
  const InputLayout laid = *layout(field.ui, field.input);
  EXPECT_EQ(laid.display, "\xE2\x97\x8F\xE2\x97\x8F");
  EXPECT_EQ(display_offset(field.data_of(), 2), 3u);
  EXPECT_EQ(text_offset(field.data_of(), 3), 2u);
  EXPECT_EQ(text_offset(field.data_of(), 6), 3u);
  EXPECT_EQ(caret_position(field.ui, field.input)->x, laid.layout->lines[0].glyphs[1].x);
}

TEST(TextInputModel, SingleLinePlacementByAlignmentAndScroll) {
  TextInput empty("");
  const InputLayout centred = *layout(empty.ui, empty.input);
  ASSERT_EQ(centred.layout->lines.size(), 1u);
  EXPECT_EQ(centred.layout->height, 17.0);
  EXPECT_EQ(centred.origin_y, (30 - 17) / 2.0);
  EXPECT_EQ(centred.content_width, 200.0);

  TextInput wide("Hello, World Hello, World Hello, World", false, false, 100);
  wide.ui.set_style(wide.input, "-fx-alignment: top-right");
  wide.ui.apply_css(wide.input);
  EXPECT_EQ(layout(wide.ui, wide.input)->origin_x, 0.0);  // never a negative offset
  EXPECT_EQ(layout(wide.ui, wide.input)->origin_y, 0.0);
  wide.data_of().scroll_x = 5;
  EXPECT_EQ(layout(wide.ui, wide.input)->origin_x, -5.0);

  TextInput narrow("Play");
  narrow.ui.set_style(narrow.input, "-fx-alignment: bottom-center; -fx-padding: 2 4");
  narrow.ui.apply_css(narrow.input);
  const InputLayout placed = *layout(narrow.ui, narrow.input);
  EXPECT_NEAR(placed.origin_x, 4 + (192 - advance("Play")) / 2, 1e-9);
  EXPECT_EQ(placed.origin_y, 2 + 26 - 17.0);
}

TEST(TextInputModel, TextAreaWrapsInsideItsContentAndBar) {
  TextInput area("Play Play Play Play", true, false, 80, 100);
  area.data_of().wrap = true;
  area.ui.set_style(area.content, "-fx-padding: 3");
  area.ui.apply_css(area.input);
  area.ui.node(area.bar)->visible = true;
  area.ui.resize(area.bar, 12, 100);
  const InputLayout laid = *layout(area.ui, area.input);
  EXPECT_EQ(laid.content_width, 80 - 2 - 6 - 12.0);
  EXPECT_EQ(laid.content_left, 4.0);
  EXPECT_EQ(laid.content_top, 4.0);
  EXPECT_EQ(laid.layout->width, 60.0);  // wrapped at the content width
  EXPECT_EQ(content_padding(area.ui, area.input).left, 3.0);
}

TEST(TextInputModel, CaretAtWrapsLineFeedsAndTrailingSpaces) {
  TextInput area("Play Play\nab  \n", true, false, 40, 200);
  area.data_of().wrap = true;
  const auto caret_at = [&](std::uint64_t offset) {
    area.data_of().caret = offset;
    return *caret_position(area.ui, area.input);
  };
  // "Play " wraps before the second "Play": offset 5 starts line 1.
  EXPECT_EQ(caret_at(5).x, 1.0);
  EXPECT_EQ(caret_at(5).top, 1.0 + 17);
  EXPECT_EQ(caret_at(9).top, 1.0 + 17);  // before the line feed: end of its line
  EXPECT_NEAR(caret_at(9).x, 1 + advance("Play"), 1e-9);
  EXPECT_NEAR(caret_at(14).x, 1 + advance("ab  "), 1e-9);  // after the trailing spaces
  EXPECT_EQ(caret_at(15).top, 1.0 + 3 * 17);                // after the final line feed
  EXPECT_EQ(caret_at(15).x, 1.0);
  EXPECT_EQ(caret_at(15).height, 17.0);
}

TEST(TextInputModel, OtherNodesAreAnErrorValue) {
  ui::Ui ui;
  const node::NodeId region = ui.region();
  EXPECT_FALSE(layout(ui, region));
  EXPECT_FALSE(caret_position(ui, node::NodeId{77, 3}));
  EXPECT_EQ(content_padding(ui, region), css::Insets{});
}

}  // namespace
}  // namespace dori_ui::textinput
