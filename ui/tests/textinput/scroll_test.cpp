#include "dori/ui/textinput/scroll.hpp"

#include <gtest/gtest.h>

#include "dori/ui/text/layout.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "dori/ui/textinput/model.hpp"
#include "textinput/input_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::textinput {
namespace {

using testing::TextInput;

double scroll_advance(std::string_view text) {
  return text::layout_text(css::Font::make("Geist", 13.0), text, true, 0, 0)->width;
}

TEST(TextInputScroll, SingleLineFollowsTheCaret) {
  const std::string text = "Play Play Play";
  const double width = scroll_advance(text) - 10;  // the text overflows by 10 px
  TextInput field(text, false, false, width);
  set_caret(field.ui, field.input, text.size(), false);
  EXPECT_NEAR(field.data_of().scroll_x, 10.0, 1e-9);  // the caret on the right edge
  field.data_of().scroll_x = 50;
  scroll_to_caret(field.ui, field.input);
  EXPECT_NEAR(field.data_of().scroll_x, 11.0, 1e-9);  // at most one pixel past the overflow
  set_caret(field.ui, field.input, 0, false);
  EXPECT_EQ(field.data_of().scroll_x, 0.0);

  // A text narrower than the area scrolls back to 0.
  set_caret(field.ui, field.input, text.size(), false);
  select_all(field.ui, field.input);
  insert_text(field.ui, field.input, "Play");
  EXPECT_EQ(field.data_of().scroll_x, 0.0);

  // No width: the scroll values stay.
  field.ui.resize(field.input, 0, 30);
  field.data_of().scroll_x = 7;
  scroll_to_caret(field.ui, field.input);
  EXPECT_EQ(field.data_of().scroll_x, 7.0);
}

TEST(TextInputScroll, TextAreaDrivesItsScrollBar) {
  TextInput area("1\n2\n3\n4\n5\n6", true, false, 100, 52);  // 6 lines of 17 px in a 50 px content box
  layout_input(area.ui, area.input);
  const node::Node& bar = *area.ui.node(area.bar);
  EXPECT_TRUE(bar.visible);
  EXPECT_EQ(bar.width, 12.0);
  EXPECT_EQ(bar.height, 52.0);
  EXPECT_EQ(bar.layout_x, 88.0);
  const node::ScrollBarData& scroll = *bar.kind.get<node::ScrollBarData>();
  EXPECT_EQ(scroll.max, 102 - 52.0);
  EXPECT_NEAR(scroll.visible_amount, 50.0 * 52 / 102, 1e-9);
  // The caret at the end: scrolled as far as the bar goes, no further.
  EXPECT_EQ(area.data_of().scroll_y, 102 - 52.0);
  EXPECT_EQ(scroll.value, scroll.max);
  const node::Node& content = *area.ui.node(area.content);
  EXPECT_EQ(content.width, 100.0);

  // A text that fits hides the bar and scrolls back to the top.
  select_all(area.ui, area.input);
  insert_text(area.ui, area.input, "1");
  layout_input(area.ui, area.input);
  EXPECT_FALSE(area.ui.node(area.bar)->visible);
  EXPECT_EQ(area.data_of().scroll_y, 0.0);
}

TEST(TextInputScroll, TheThumbFollowsTheCaretWithoutALayout) {
  ui::Ui ui;
  const node::NodeId area = ui.text_field("1\n2\n3\n4\n5\n6", true, "text-area", "TextArea");
  ui.set_font(area, css::Font::make("Geist", 13.0));
  const node::NodeId bar = ui.node(area)->children.back();
  ui.set_pref_width(bar, 12);
  const std::size_t w = testing::add_window(ui, area);
  ui.windows()[w].width = 100;
  ui.windows()[w].height = 52;
  ui.resize(area, 100, 52);
  ui.layout();
  const node::ScrollBarData& data = *ui.node(bar)->kind.get<node::ScrollBarData>();
  const auto thumb_y = [&] { return ui.node(data.thumb)->layout_y; };
  const auto scroll_y = [&] { return ui.node(area)->kind.get<node::TextInputData>()->scroll_y; };
  ASSERT_GT(data.track_length, data.thumb_length);
  EXPECT_EQ(scroll_y(), 50.0);
  EXPECT_EQ(data.value, 50.0);
  EXPECT_EQ(thumb_y(), data.track_length - data.thumb_length);
  set_caret(ui, area, 0, false);
  EXPECT_EQ(scroll_y(), 0.0);
  EXPECT_EQ(thumb_y(), 0.0);
  set_caret(ui, area, 3, false);  // on the second line, already in view
  EXPECT_EQ(scroll_y(), 0.0);
  set_caret(ui, area, 11, false);
  EXPECT_EQ(scroll_y(), 50.0);
  EXPECT_EQ(thumb_y(), data.track_length - data.thumb_length);
}

TEST(TextInputScroll, WrappingAreasNeverScrollSideways) {
  TextInput area("Play Play Play Play Play Play", true, false, 60, 200);
  area.data_of().wrap = true;
  set_caret(area.ui, area.input, 29, false);
  EXPECT_EQ(area.data_of().scroll_x, 0.0);
  area.data_of().wrap = false;
  set_caret(area.ui, area.input, 29, false);
  EXPECT_GT(area.data_of().scroll_x, 0.0);
}

}  // namespace
}  // namespace dori_ui::textinput
