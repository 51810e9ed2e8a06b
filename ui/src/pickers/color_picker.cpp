// The colour picker node: its label text, layout and sizes, the popup
// request and setting the colour.

#include "dori/ascii.hpp"
#include "dori/ui/pickers/color_picker.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "dori/ui/css/cascade.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/pickers/color_name.hpp"
#include "dori/ui/text/layout.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::pickers {

namespace {

using ui::Ui;

constexpr int kPreferredExtent = 1;

// Trims the text and compares it without regard to case, so " FALSE " counts as false. Blank text
// does not, which leaves the label shown.
bool is_false_text(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\n\r\f\v");
  if (start == std::string_view::npos) return false;
  text = text.substr(start, text.find_last_not_of(" \t\n\r\f\v") - start + 1);
  return dori::ascii::equal_ignoring_case(text, "false");
}

// NaN stands for a text that could not be laid out; callers must let it drop out of their
// comparisons.
double text_width(const css::Font& font, std::string_view text) {
  const text::TextLayoutPtr laid_out = text::layout_text(font, text, true, 0, 0);
  return laid_out ? laid_out->width : std::nan("");
}

// The widest text the label can show: "#000000" or a colour name.
double widest_color_text(const css::Font& font) {
  double widest = text_width(font, "#000000");
  for (const NamedColor& named : NAMED_COLORS) {
    const double w = text_width(font, named.name);
    // A NaN held so far gives way to the next width, while a NaN width never compares greater and
    // so cannot replace a real one.
    if (std::isnan(widest) || w > widest) widest = w;
  }
  return widest;
}

}  // namespace

// Brings the label's text in line with the picker's colour and returns whether the label is shown.
// A hidden label gets empty text. Both layout and measuring call this, so the text is set only
// when it differs.
bool update_color_label(Ui& ui, NodeId label, NodeId picker) {
  bool shown = true;
  if (const node::Node* n = ui.node(picker)) {
    const std::optional<std::string_view> visible = css::lookup_value(
        ui, n->parent ? n->parent : n->anchor, n->computed->declared.get(), "-fx-color-label-visible");
    shown = !(visible && is_false_text(*visible));
  }
  std::string wanted;
  if (shown) {
    const auto state = ui.data_of<ColorPickerState>(picker);
    // A picker without state is named as opaque white.
    wanted = color_name(state ? state->color : color::Color{1, 1, 1, 1});
  }
  if (ui.text(label) != wanted) ui.set_text(label, wanted);
  return shown;
}

void open_color_popup(Ui& ui, NodeId picker) {
  if (!ui.live(picker) || event::disabled_in_chain(ui, picker)) return;
  const auto state = ui.data_of<ColorPickerState>(picker);
  if (!state) return;
  // A copy: the callback may replace itself.
  const std::shared_ptr<const ColorPopupCallback> callback = state->popup_callback;
  // Holding the shared pointer keeps the function alive until the call returns.
  if (callback) (*callback)(ui, picker);
}

void color_picker_input(Ui& ui, NodeId picker, event::InputEvent& e) {
  const bool press = e.type == event::EventType::Pressed && e.button == event::MouseButton::Primary;
  const bool key = e.type == event::EventType::KeyPressed && (e.key == event::key::kEnter || e.key == event::key::kSpace);
  if (!press && !key) return;
  open_color_popup(ui, picker);
  // The event is consumed even when no popup was opened, as with a disabled picker or one without
  // a callback.
  e.consumed = true;
}

void ColorPicker::layout_children(Ui& ui, NodeId node) {
  update_color_label(ui, field_, node);
  const bool button_styled = ui.has_class(node, "button");
  // The arrow is to be visible exactly when the picker lacks the "button" class. The body runs
  // only while the two disagree, so the change is announced once and not on each layout.
  if (node::Node* arrow = ui.node(arrow_); arrow && arrow->visible == button_styled) {
    arrow->visible = !button_styled;
    ui.request_layout(arrow_);
    if (button_styled) ui.clear_pointer_state(arrow_);
    ui.fire(arrow_, event::kVisibilityChanged);
  }
  if (!button_styled) {
    FieldWithArrow::layout_children(ui, node);
    return;
  }
  const node::Node* n = ui.node(node);
  const css::Insets in = ui.insets(node);
  // With the arrow hidden, the field takes the whole area inside the insets.
  ui.resize(field_, n->width - in.left - in.right, n->height - in.top - in.bottom);
  ui.relocate(field_, in.left, in.top);
}

std::optional<double> ColorPicker::min_width(Ui& ui, NodeId node, double /*height*/) {
  const css::Insets in = ui.insets(node);
  return in.left + in.right;
}

std::optional<double> ColorPicker::pref_width(Ui& ui, NodeId node, double /*height*/) {
  // The text is updated before the field is measured, so that the size belongs to the current
  // colour.
  const bool shown = update_color_label(ui, field_, node);
  double width = ui.compute_size(field_, kPreferredExtent, 0, -1);
  if (shown) {
    // The font read below comes from the computed style, so the CSS is applied first.
    ui.apply_css(field_);
    const node::Node* label = ui.node(field_);
    const css::Font font =
        label && label->computed ? label->computed->font() : css::Font::make("System", 13.0);
    const double widest = widest_color_text(font);
    const double current = text_width(font, ui.text(field_));
    // Swaps the current text's width for the widest one, so the picker keeps its width as the
    // colour changes: a field of 80 with a text of 50 and a widest text of 70 gives 100. If a
    // measurement is NaN the comparison fails and the measured width stands.
    width = std::max(width, width - current + widest);
  }
  const css::Insets in = ui.insets(node);
  const double arrow = ui.has_class(node, "button") ? 0 : ui.compute_size(arrow_, kPreferredExtent, 0, -1);
  // Only the field's part is rounded up: 80.2 with insets of 3 on each side and an arrow of 20
  // gives 107.
  return std::ceil(width) + in.left + arrow + in.right;
}

}  // namespace dori_ui::pickers

namespace dori_ui::color_picker {

void set_color(ui::Ui& ui, node::NodeId picker, const color::Color& color) {
  const auto state = ui.data_of<pickers::ColorPickerState>(picker);
  if (!state) return;
  // State and swatch change before the event fires, so its handlers already see the new colour.
  // The event fires on each call, also for the colour already held.
  state->color = color;
  ui.set_fill(state->swatch, css::Paint{color});
  ui.request_layout(picker);
  ui.fire(picker, event::kValueChanged);
}

}  // namespace dori_ui::color_picker
