/*
 * Runs the colour picker inside a real window and checks its label, fill, width, layout and popup
 * requests. Colored builds the picker by hand from a label, an arrow and a state object, then
 * counts value changes and popup requests through handlers. The tests set colours through
 * color_picker::set_color or send pointer and key input, lay out again and read the nodes back.
 * One style property and one class change how the box is divided, and both are tried here.
 */
#include "dori/ui/pickers/color_picker.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/pickers/color_name.hpp"
#include "dori/ui/pickers/date_picker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::pickers {
namespace {

// A colour picker assembled as the customization page does, in a "holder"
// Pane of an 800 x 600 window; counts its changes and popup requests.
struct Colored {
  ui::Ui ui;
  NodeId rect = ui.rectangle(12, 12);
  NodeId label = ui.label(node::kLabel, "Label", {"label"}, "");
  NodeId arrow = ui.arrow_button();
  NodeId picker;
  NodeId holder;
  std::size_t window = 0;
  int changes = 0;
  int requests = 0;

  explicit Colored(std::string_view sheet = "") {
    ui.add_stylesheet("test.css", sheet);
    ui.add_class(rect, "picker-color-rect");
    const NodeId swatch = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {"picker-color"}, {rect});
    ui.add_class(label, "color-picker-label");
    ui.set_graphic(label, swatch);
    // press() clicks 5 units inside the picker's corner, where the label lies. Being transparent
    // to the mouse, the label and the arrow leave the picker as the node that is hit.
    ui.node(label)->mouse_transparent = true;
    ui.node(arrow)->mouse_transparent = true;
    picker = ui.create(node::Kind(std::make_shared<ColorPicker>(label, arrow)), "ColorPicker", {}, {label, arrow});
    ui.set_max_height(picker, -std::numeric_limits<double>::infinity());
    ui.set_classes(picker, {"combo-box-base", "color-picker"});
    ui.node(picker)->focus_traversable = true;
    mark_combo_base(ui, picker);
    // The state starts as opaque white and holds the rectangle and the label, the two nodes that
    // show the colour. Its popup callback is null until one is installed below.
    ui.set_data(picker, std::make_shared<ColorPickerState>(ColorPickerState{{1, 1, 1, 1}, rect, label, nullptr}));
    for (auto type : {event::EventType::Pressed, event::EventType::KeyPressed}) {
      ui.add_event_handler(picker, type,
                           [p = picker](ui::Ui& u, event::InputEvent& e) { color_picker_input(u, p, e); });
    }
    holder = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {"holder"}, {picker});
    window = ui.open_window({}, holder);
    ui.relocate(picker, 10, 10);
    // This handler and the callback below capture `this`, so a Colored must stay at the address
    // where it was built. The tests create it in place and don't copy or move it.
    ui.on(picker, event::kValueChanged, [this](ui::Ui&, NodeId) { ++changes; });
    ui.data_of<ColorPickerState>(picker)->popup_callback =
        std::make_shared<const ColorPopupCallback>([this](ui::Ui&, NodeId) { ++requests; });
    ui.layout();
  }
  double pref_width() {
    ui.request_layout(picker);
    return ui.compute_size(picker, 1, 0, -1);
  }
  void press(event::MouseButton button) {
    // The point comes from the current bounds, so it follows the relocation to (10, 10): with that
    // offset the click lands at (15, 15).
    const ui::Bounds b = ui.bounds_in_window(picker);
    testing::Pointer{ui, window}.click_at(b.x + 5, b.y + 5, button);
  }
};

TEST(ColorPicker, TheLabelNamesTheColourAndEverySetFires) {
  Colored c;
  EXPECT_EQ(c.ui.text(c.label), "White");
  const struct {
    color::Color color;
    std::string text;
  } cases[] = {
      {{1, 0, 0, 1}, "Red"},          {{1, 0, 0, 0.5}, "#ff0000"},    {{0, 0, 0, 0}, "Transparent"},
      {{0, 0, 0, 0.5}, "#000000"},    {{0.999, 0, 0, 1}, "Red"},      {{0.998, 0.001, 0, 1}, "#fe0000"},
  };
  for (const auto& k : cases) {
    color_picker::set_color(c.ui, c.picker, k.color);
    c.ui.layout();
    EXPECT_EQ(c.ui.text(c.label), k.text);
    // The fill keeps the colour exactly as given. Red at 0.999 is labelled "Red" like a full 1,
    // but the rectangle still holds 0.999, since rounding to bytes serves the text alone.
    EXPECT_EQ(std::get<color::Color>(**c.ui.node(c.rect)->style.get().fill), k.color) << k.text;
  }
  EXPECT_EQ(c.changes, 6);
  // This is the colour the loop ended with. Setting an equal colour still fires, which takes the
  // count from 6 to 7.
  color_picker::set_color(c.ui, c.picker, {0.998, 0.001, 0, 1});
  EXPECT_EQ(c.changes, 7);
  color_picker::set_color(c.ui, c.label, {0, 0, 1, 1});  // no picker state
  EXPECT_EQ(c.changes, 7);
}

TEST(ColorPicker, ThePreferredWidthFitsTheWidestNameUnlessTheLabelIsHidden) {
  Colored c;
  const double white = c.pref_width();
  color_picker::set_color(c.ui, c.picker, {1, 0, 0, 1});
  EXPECT_EQ(c.pref_width(), white);
  // These channels are the bytes 51, 102 and 153. The width must stay that of white whatever text
  // the label shows, so that picking a colour doesn't resize the box.
  color_picker::set_color(c.ui, c.picker, {0.2, 0.4, 0.6, 1});
  EXPECT_EQ(c.pref_width(), white);

  // The first sheet sets the property on the picker's parent, so it has to be inherited; the
  // second sets it on the picker itself, with extra spaces and capitals that must not matter.
  for (std::string_view sheet : {".holder { -fx-color-label-visible: false; }",
                                 ".color-picker { -fx-color-label-visible:  FALSE ; }"}) {
    Colored hidden(sheet);
    EXPECT_EQ(hidden.ui.text(hidden.label), "") << sheet;
    EXPECT_LT(hidden.pref_width(), white) << sheet;
  }
  Colored shown(".holder { -fx-color-label-visible: true; }");
  EXPECT_EQ(shown.ui.text(shown.label), "White");
}

TEST(ColorPicker, TheButtonClassHidesTheArrowAndGivesTheLabelTheBox) {
  Colored c;
  int visibility = 0;
  c.ui.on(c.arrow, event::kVisibilityChanged, [&](ui::Ui&, NodeId) { ++visibility; });
  const ui::Bounds arrow = c.ui.bounds_in_window(c.arrow);
  // Without the class the label ends exactly where the arrow begins.
  EXPECT_EQ(c.ui.bounds_in_window(c.label).x + c.ui.bounds_in_window(c.label).width, arrow.x);

  c.ui.add_class(c.picker, "button");
  c.ui.request_layout(c.picker);
  c.ui.layout();
  // A second pass with the class unchanged must not fire the visibility event again: the count is
  // still 1 below.
  c.ui.request_layout(c.picker);
  c.ui.layout();
  EXPECT_FALSE(c.ui.node(c.arrow)->visible);
  EXPECT_EQ(visibility, 1);
  const ui::Bounds box = c.ui.bounds_in_window(c.picker);
  const ui::Bounds label = c.ui.bounds_in_window(c.label);
  EXPECT_EQ(label.x, box.x);
  EXPECT_EQ(label.width, box.width);

  c.ui.remove_class(c.picker, "button");
  c.ui.request_layout(c.picker);
  c.ui.layout();
  EXPECT_TRUE(c.ui.node(c.arrow)->visible);
  EXPECT_EQ(visibility, 2);
}

TEST(ColorPicker, PrimaryPressesEnterAndSpaceAskForThePopup) {
  Colored c;
  c.press(event::MouseButton::Primary);
  EXPECT_EQ(c.requests, 1);
  c.press(event::MouseButton::Secondary);
  EXPECT_EQ(c.requests, 1);
  c.ui.focus(c.picker);
  // Enter and Space add one request each, from 1 to 3, and A adds none. The releases add none
  // either, as the fixture listens for KeyPressed and not for a release.
  for (event::Key k : {event::key::kEnter, event::key::kSpace, event::key::kA}) {
    event::handle_key_event(c.ui, c.window, k, true, {});
    event::handle_key_event(c.ui, c.window, k, false, {});
  }
  EXPECT_EQ(c.requests, 3);

  // The callback may replace itself while it runs.
  auto state = c.ui.data_of<ColorPickerState>(c.picker);
  std::vector<std::string> calls;
  state->popup_callback = std::make_shared<const ColorPopupCallback>([&](ui::Ui& u, NodeId p) {
    calls.push_back("first");
    // This assignment drops the state's reference to the function that is running, so the caller
    // needs a reference of its own until the call returns. The inner lambda's `calls` refers to
    // the test's vector, not to the outer lambda, and so stays valid after the swap.
    u.data_of<ColorPickerState>(p)->popup_callback =
        std::make_shared<const ColorPopupCallback>([&](ui::Ui&, NodeId) { calls.push_back("second"); });
  });
  open_color_popup(c.ui, c.picker);
  open_color_popup(c.ui, c.picker);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

  // The parent is disabled, not the picker, so a disabled ancestor is enough to stop the request.
  c.ui.set_disable(c.holder, true);
  open_color_popup(c.ui, c.picker);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace dori_ui::pickers
