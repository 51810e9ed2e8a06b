#include "dori/launcher/screens/color_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dori/launcher/res.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/pickers/color_picker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::dori_color_picker {
namespace {

using dori_ui::ui::Ui;

TEST(ColorConversions, HueSaturationBrightnessBothWays) {
  const struct {
    std::uint32_t rgb;
    Hsb hsb;
  } cases[] = {
      {0xFF0000, {0, 1, 1}},   {0x00FF00, {120, 1, 1}},
      {0x0000FF, {240, 1, 1}}, {0x808080, {0, 0, 128 / 255.0}},
      {0x000000, {0, 0, 0}},   {0xFF00FF, {300, 1, 1}},
  };
  for (const auto &c : cases) {
    const Hsb got = to_hsb(c.rgb);
    EXPECT_NEAR(got.hue, c.hsb.hue, 1e-9) << std::hex << c.rgb;
    EXPECT_NEAR(got.saturation, c.hsb.saturation, 1e-9) << std::hex << c.rgb;
    EXPECT_NEAR(got.brightness, c.hsb.brightness, 1e-9) << std::hex << c.rgb;
    EXPECT_EQ(rgb_of(from_hsb(got)), c.rgb)
        << "the round trip keeps " << std::hex << c.rgb;
  }
  EXPECT_EQ(rgb_of(from_hsb({360, 1, 1})), 0xFF0000u)
      << "360 degrees is red again";
  EXPECT_EQ(rgb_of(from_hsb({-120, 1, 1})), 0x0000FFu)
      << "a negative hue wraps";
  EXPECT_EQ(hex_text({0.843, 0.149, 0.176, 0.2}), "#D7262D")
      << "upper case, no opacity";
  EXPECT_EQ(swatch_style({0, 0, 0, 1}), "-fx-background-color: #000000;");
}

// A field at (x, y) of a window of the given size, styled as the
// launcher styles it; it records what its listener heard and how often the
// field's value changed.
struct Field : dori_ui::testing::Scene {
  NodeId field;
  std::vector<std::string> heard;
  int changes = 0;

  explicit Field(Color colour, double x = 20, double y = 20, double width = 800,
                 double height = 600)
      : Scene(width, height) {
    res::register_fonts();
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    ui.set_style(root, "-fx-background-color: -dori-background;");
    ui.add_class(root, "root");
    ui.windows()[window].system_focus = true;
    field = color_field(ui, colour);
    ui.insert_child(root, Ui::kEnd, field);
    ui.relocate(field, x, y);
    ui.layout();
    add_listener(ui, field, [this](Ui &, const Color &c) {
      heard.push_back(hex_text(c));
    });
    ui.on(field, dori_ui::event::kValueChanged,
          [this](Ui &, NodeId) { ++changes; });
  }
  PickerStatePtr state() { return picker_state(ui, field); }
  dori_ui::testing::Pointer pointer() { return {ui, window}; }
  void open() {
    pointer().click(field);
    ui.layout();
    ASSERT_TRUE(state()->nodes);
  }
  std::string shown() {
    return hex_text(
        ui.data_of<dori_ui::pickers::ColorPickerState>(field)->color);
  }
  void type_hex(std::string_view text) {
    ui.set_text(state()->nodes->hex_input, text);
    commit_hex(ui, state());
  }
};

TEST(ColorField, AClickOpensThePopupWithTheFieldsColour) {
  Field f({1, 0, 0, 1}, 20, 20, 300, 340);
  EXPECT_EQ(
      f.ui.text(
          f.ui.data_of<dori_ui::pickers::ColorPickerState>(f.field)->label),
      "Red");
  f.open();
  const PickerStatePtr s = f.state();
  EXPECT_NEAR(s->hsb.hue, 0, 1e-9);
  EXPECT_NEAR(s->hsb.saturation, 1, 1e-9);
  EXPECT_NEAR(s->hsb.brightness, 1, 1e-9);
  EXPECT_EQ(f.ui.text(s->nodes->hex_input), "#FF0000");
  const dori_ui::ui::Bounds field = f.ui.bounds_in_window(f.field);
  const dori_ui::ui::Bounds popup = f.ui.bounds_in_window(s->nodes->root);
  EXPECT_DOUBLE_EQ(popup.x, field.x);
  EXPECT_DOUBLE_EQ(popup.y, field.y + field.height + 6) << "below the field";
  EXPECT_TRUE(f.heard.empty()) << "opening commits nothing";
  EXPECT_TRUE(
      dori_ui::testing::matches_golden(f.paint(), "color_field_popup_x1"));
}

TEST(ColorField, NearTheEdgesThePopupMovesInside) {
  Field f({1, 1, 1, 1}, 760, 560);
  f.open();
  const dori_ui::ui::Bounds field = f.ui.bounds_in_window(f.field);
  const dori_ui::ui::Bounds popup =
      f.ui.bounds_in_window(f.state()->nodes->root);
  EXPECT_LE(popup.x + popup.width, 800 - 8 + 0.5) << "moved left";
  EXPECT_NEAR(popup.y + popup.height, field.y - 6, 0.5) << "above the field";
  EXPECT_GE(popup.x, 8);
}

TEST(ColorField, HexTextsThatAreAndAreNotColours) {
  const struct {
    std::string typed;
    std::string field; // the field's colour afterwards
    std::string input; // the hex input's text afterwards
    bool heard;
  } cases[] = {
      {"#22c17a", "#22C17A", "#22C17A", true},
      {"  4f7dff ", "#4F7DFF", "#4F7DFF", true}, // six digits without "#"
      {"#12345", "#FF0000", "#FF0000", false},   // five digits
      {"#12345G", "#FF0000", "#FF0000", false},  // not hex
      {"#abc", "#FF0000", "#FF0000", false}, // three-digit forms are not taken
      {"#FF0000", "#FF0000", "#FF0000", false}, // the field's colour again
  };
  for (const auto &c : cases) {
    Field f({1, 0, 0, 1});
    f.open();
    f.type_hex(c.typed);
    EXPECT_EQ(f.shown(), c.field) << c.typed;
    EXPECT_EQ(f.ui.text(f.state()->nodes->hex_input), c.input) << c.typed;
    EXPECT_EQ(f.heard, c.heard ? std::vector<std::string>{c.field}
                               : std::vector<std::string>{})
        << c.typed;
  }
}

TEST(ColorField, DraggingFollowsLiveAndOnlyTheReleaseCommits) {
  Field f({1, 0, 0, 1});
  f.open();
  const NodeId area = f.state()->nodes->area;
  const dori_ui::ui::Bounds at = f.ui.bounds_in_window(area);
  const int before = f.changes;
  f.pointer().press(at.x + 108, at.y + 70);
  f.pointer().move(at.x + 400, at.y - 50); // past the area's top right corner
  EXPECT_GT(f.changes, before) << "the field follows the drag";
  EXPECT_TRUE(f.heard.empty()) << "no listener while dragging";
  EXPECT_NEAR(f.state()->hsb.saturation, 1, 1e-9) << "held within the area";
  EXPECT_NEAR(f.state()->hsb.brightness, 1, 1e-9);
  f.pointer().release();
  EXPECT_EQ(f.heard, std::vector<std::string>{"#FF0000"});

  f.heard.clear();
  const dori_ui::ui::Bounds strip =
      f.ui.bounds_in_window(f.state()->nodes->hue_strip);
  f.pointer().click_at(strip.x + 72,
                       strip.y + 6); // a third of the way: hue 120
  EXPECT_EQ(f.heard, std::vector<std::string>{"#00FF00"});
  EXPECT_EQ(f.shown(), "#00FF00");
}

TEST(ColorField, ADotAndTheOldColourCommit) {
  Field f({1, 0, 0, 1});
  f.open();
  const NodeId root = f.state()->nodes->root;
  const NodeId dots = f.ui.children(root).back();
  f.pointer().click(f.ui.children(dots)[5]); // "#4F7DFF"
  EXPECT_EQ(f.heard, std::vector<std::string>{"#4F7DFF"});
  EXPECT_EQ(f.shown(), "#4F7DFF");
  f.pointer().click(f.state()->nodes->old_swatch);
  EXPECT_EQ(f.heard, (std::vector<std::string>{"#4F7DFF", "#FF0000"}))
      << "back to the colour at opening";
}

TEST(ColorField, TypedTextSurvivesADragAndLosingFocusCommitsIt) {
  Field f({1, 0, 0, 1});
  f.open();
  const PickerStatePtr s = f.state();
  f.ui.focus(s->nodes->hex_input);
  f.ui.set_text(s->nodes->hex_input, "#8B5CF6");
  s->hsb.saturation = 0.5;
  refresh(f.ui, s, true);
  EXPECT_EQ(f.ui.text(s->nodes->hex_input), "#8B5CF6")
      << "what the player types is kept";
  f.ui.focus(f.field);
  EXPECT_EQ(f.heard, std::vector<std::string>{"#8B5CF6"});
}

TEST(ColorField, AFieldInNoWindowOpensNothing) {
  Ui ui;
  const NodeId field = color_field(ui, {0, 0, 0, 1});
  open_popup(picker_state(ui, field), ui);
  EXPECT_FALSE(picker_state(ui, field)->nodes);
  EXPECT_FALSE(picker_state(ui, ui.region()))
      << "another node has no picker state";
}

} // namespace
} // namespace dori_launcher::screens::dori_color_picker
