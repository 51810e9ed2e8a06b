// The colour field node, its picker state and the colour conversions the
// popup uses.

#include "dori/launcher/widgets/color_field.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/pickers/color_name.hpp"
#include "dori/ui/pickers/color_picker.hpp"
#include "dori/ui/pickers/combo_base.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::dori_color_picker {

using dori_ui::ui::Ui;

Hsb to_hsb(std::uint32_t rgb) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0;
  const double g = ((rgb >> 8) & 0xFF) / 255.0;
  const double b = (rgb & 0xFF) / 255.0;
  const double max = std::max({r, g, b});
  const double d = max - std::min({r, g, b});
  double hue = 0;
  if (d > 0) {
    if (max == r) {
      hue = 60 * ((g - b) / d);
    } else if (max == g) {
      hue = 60 * ((b - r) / d + 2);
    } else {
      hue = 60 * ((r - g) / d + 4);
    }
  }
  if (hue < 0)
    hue += 360;
  return {hue, max > 0 ? d / max : 0, max};
}

Color from_hsb(const Hsb &hsb) {
  const double h = std::fmod(std::fmod(hsb.hue, 360.0) + 360.0, 360.0);
  const double sixth = std::floor(h / 60);
  const int sector = std::isnan(sixth) ? 0 : static_cast<int>(sixth) % 6;
  const double f = h / 60 - sixth;
  const double v = hsb.brightness, s = hsb.saturation;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
  case 0:
    return {v, t, p, 1};
  case 1:
    return {q, v, p, 1};
  case 2:
    return {p, v, t, 1};
  case 3:
    return {p, q, v, 1};
  case 4:
    return {t, p, v, 1};
  default:
    return {v, p, q, 1};
  }
}

namespace {

// floor(c * 255 + 0.5) within 0 ... 255; NaN as 0.
std::uint32_t rgb_channel(double c) {
  const double v = std::floor(c * 255 + 0.5);
  return v > 0 ? static_cast<std::uint32_t>(std::min(v, 255.0)) : 0;
}

}  // namespace

std::uint32_t packed_rgb(double red, double green, double blue) {
  return rgb_channel(red) << 16 | rgb_channel(green) << 8 | rgb_channel(blue);
}

std::uint32_t rgb_of(const Color &color) {
  return packed_rgb(color.red, color.green, color.blue);
}

std::string hex_text(const Color &color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X",
                static_cast<unsigned>(rgb_of(color)));
  return text;
}

std::string swatch_style(const Color &color) {
  return "-fx-background-color: " + hex_text(color) + ";";
}

NodeId color_field(Ui &ui, const Color &color) {
  namespace node = dori_ui::node;
  namespace pickers = dori_ui::pickers;
  const NodeId swatch = ui.rectangle(12, 12);
  ui.add_class(swatch, "picker-color-rect");
  ui.set_fill(swatch, dori_ui::css::Paint{color});
  const NodeId holder = ui.create(node::Kind::plain(node::KindTag::StackPane),
                                  "StackPane", {"picker-color"}, {swatch});
  const NodeId label =
      ui.label(node::kLabel, "Label", {"label"}, pickers::color_name(color));
  ui.add_class(label, "color-picker-label");
  ui.set_graphic(label, holder);
  const NodeId arrow = ui.arrow_button();
  const NodeId field = ui.create(
      node::Kind(std::make_shared<pickers::ColorPicker>(label, arrow)),
      "ColorPicker", {}, {label, arrow});
  ui.set_max_height(field, -std::numeric_limits<double>::infinity());
  ui.set_classes(field, {"combo-box-base", "color-picker"});
  ui.node(field)->focus_traversable = true;
  ui.node(label)->mouse_transparent = true;
  ui.node(arrow)->mouse_transparent = true;
  pickers::mark_combo_base(ui, field);

  auto data = std::make_shared<pickers::ColorPickerState>(
      pickers::ColorPickerState{color, swatch, label, nullptr});
  ui.set_data(field, data);
  for (const auto type : {dori_ui::event::EventType::Pressed,
                          dori_ui::event::EventType::KeyPressed}) {
    ui.add_event_handler(field, type,
                         [field](Ui &u, dori_ui::event::InputEvent &e) {
                           pickers::color_picker_input(u, field, e);
                         });
  }
  auto state = std::make_shared<PickerState>();
  state->field = field;
  ui.set_data(field, state);
  // The hook holds the state weakly: the field's own data keeps it alive.
  data->popup_callback = std::make_shared<const pickers::ColorPopupCallback>(
      [weak = std::weak_ptr<PickerState>(state)](Ui &u, NodeId) {
        if (const PickerStatePtr s = weak.lock())
          open_popup(s, u);
      });
  return field;
}

PickerStatePtr picker_state(const Ui &ui, NodeId field) {
  return ui.data_of<PickerState>(field);
}

void add_listener(Ui &ui, NodeId field, ColorListener listener) {
  if (const PickerStatePtr state = picker_state(ui, field)) {
    state->listeners.push_back(
        std::make_shared<const ColorListener>(std::move(listener)));
  }
}

} // namespace dori_launcher::screens::dori_color_picker
