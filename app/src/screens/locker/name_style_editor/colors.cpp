// The COLOURS section of the name-style editor: the swatches of the style's
// colours with "+" and the hex field, the saturation/value square, the hue
// bar and the palette. Dragging recolours the selected colour live; adding,
// removing and selecting run the refresh, which shows the change.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/themes/color_picker.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::locker::name_style_editor {

namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

constexpr std::uint32_t kWhite = 0xFFFFFF;

dori_ui::color::Color colour(std::uint32_t rgb, double opacity = 1) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, opacity};
}

using dori_color_picker::rgb_of;

void fill(Ui& ui, NodeId shape, std::uint32_t rgb) { ui.set_fill(shape, dori_ui::css::Paint{colour(rgb)}); }

void stroke(Ui& ui, NodeId shape, double opacity, double width) {
  ui.set_stroke(shape, dori_ui::css::Paint{colour(kWhite, opacity)});
  if (dori_ui::node::Node* n = ui.node(shape)) n->style.edit().stroke_width = width;
}

void mouse_transparent(Ui& ui, NodeId node) {
  if (dori_ui::node::Node* n = ui.node(node)) n->mouse_transparent = true;
}

double width_of(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n ? n->width : 0;
}
double height_of(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n ? n->height : 0;
}

std::uint32_t color_at(const NameStyle& style, std::size_t index) {
  return index < style.colors.size() ? style.colors[index] : kWhite;
}

// What the handlers of one build share.
struct Picker {
  Hsv hsv;
  std::size_t index = 0;
  std::vector<NodeId> swatches;
  NodeId field;
  NodeId square_pane;
  NodeId square;
  NodeId marker;
  NodeId bar;
  NodeId knob;
};
using PickerPtr = std::shared_ptr<Picker>;

std::string square_style(const Hsv& hsv) {
  return "-fx-background-radius: 8; -fx-cursor: crosshair; -fx-background-color: linear-gradient(to right, white, " +
         hex(to_rgb({hsv.h, 1, 1})) + ");";
}

void sync_visuals(Ui& ui, const Picker& p) {
  ui.set_style(p.square, square_style(p.hsv));
  ui.set_layout_position(p.marker, p.hsv.s * width_of(ui, p.square), (1 - p.hsv.v) * height_of(ui, p.square));
  ui.relocate(p.knob, p.hsv.h * width_of(ui, p.bar) - 3, -3);
}

void live_update(Ui& ui, const Picker& p) {
  const std::uint32_t rgb = to_rgb(p.hsv);
  fill(ui, p.marker, rgb);
  if (p.index < p.swatches.size()) fill(ui, p.swatches[p.index], rgb);
  ui.set_text(p.field, hex(rgb));
  sync_visuals(ui, p);
  NameStyle style = current();
  if (p.index < style.colors.size()) style.colors[p.index] = rgb;
  apply(ui, style);
}

void on_pointer(Ui& ui, NodeId node, std::function<void(Ui&, const InputEvent&)> handler) {
  auto shared = std::make_shared<const std::function<void(Ui&, const InputEvent&)>>(std::move(handler));
  for (const EventType type : {EventType::Pressed, EventType::Dragged}) {
    ui.add_event_handler(node, type, [shared](Ui& u, InputEvent& e) { (*shared)(u, e); });
  }
}

void on_click(Ui& ui, NodeId node, std::function<void(Ui&, const InputEvent&)> handler) {
  ui.add_event_handler(node, EventType::Clicked, [handler = std::move(handler)](Ui& u, InputEvent& e) { handler(u, e); });
}

NodeId swatch_row(Ui& ui, const NameStyle& style, const PickerPtr& picker, const Refresh& refresh) {
  std::vector<NodeId> row;
  for (std::size_t i = 0; i < style.colors.size(); ++i) {
    const NodeId swatch = ui.circle(15);
    fill(ui, swatch, style.colors[i]);
    if (i == picker->index) {
      stroke(ui, swatch, 1, 3);
    } else {
      stroke(ui, swatch, 0.15, 1);
    }
    ui.set_style(swatch, "-fx-cursor: hand;");
    on_click(ui, swatch, [i, refresh](Ui& u, const InputEvent& e) {
      NameStyle now = current();
      if (e.button == dori_ui::event::MouseButton::Secondary && now.colors.size() > 1 && i < now.colors.size()) {
        now.colors.erase(now.colors.begin() + static_cast<std::ptrdiff_t>(i));
        set_selected_color(std::min(selected_color(), now.colors.size() - 1));
        apply(u, now, refresh);
        return;
      }
      set_selected_color(i);
      if (refresh) (*refresh)(u);
    });
    picker->swatches.push_back(swatch);
    row.push_back(swatch);
  }
  if (style.colors.size() <= 5) {
    const NodeId add = ui.button("+");
    ui.add_class(add, "ghost-button");
    ui.set_style(add, "-fx-background-radius: 16; -fx-border-radius: 16; -fx-min-width: 32px; -fx-min-height: 32px; "
                      "-fx-padding: 0;");
    widgets::on_action(ui, add, [refresh](Ui& u) {
      NameStyle now = current();
      now.colors.push_back(toward_white(now.colors.empty() ? kWhite : now.colors.back()));
      set_selected_color(now.colors.size() - 1);
      apply(u, now, refresh);
    });
    row.push_back(add);
  }
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, 2);
  row.push_back(spacer);

  picker->field = ui.text_field(hex(color_at(style, picker->index)), false, "text-field", "TextField");
  if (auto* input = ui.node(picker->field)->kind.get<dori_ui::node::TextInputData>()) input->columns = 7;
  ui.set_style(picker->field, "-fx-font-family: 'Geist Mono';");
  ui.add_event_handler(picker->field, EventType::Action, [picker](Ui& u, InputEvent&) {
    const std::string typed(dori::unicode_space::trim(u.text(picker->field)));
    if (const auto parsed = dori_ui::color::parse_hex(typed)) {
      picker->hsv = to_hsv(rgb_of(*parsed));
      live_update(u, *picker);
    } else {
      u.set_text(picker->field, hex(color_at(current(), picker->index)));
    }
  });
  row.push_back(picker->field);

  const NodeId box = ui.hbox(row, 10);
  ui.set_alignment(box, dori_ui::css::Pos::CenterLeft);
  return box;
}

NodeId pane(Ui& ui, const std::vector<NodeId>& children) {
  return ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane", {}, children);
}

NodeId square_pane(Ui& ui, const PickerPtr& picker) {
  picker->square = ui.region();
  ui.set_min_height(picker->square, 120);
  ui.set_pref_height(picker->square, 120);
  ui.set_style(picker->square, square_style(picker->hsv));
  const NodeId shade = ui.region();
  ui.set_style(shade, "-fx-background-color: linear-gradient(to bottom, transparent, black); -fx-background-radius: 8;");
  mouse_transparent(ui, shade);
  picker->marker = ui.circle(7);
  fill(ui, picker->marker, to_rgb(picker->hsv));
  stroke(ui, picker->marker, 1, 2.5);
  mouse_transparent(ui, picker->marker);
  ui.set_managed(picker->marker, false);
  picker->square_pane = pane(ui, {picker->square, shade, picker->marker});

  ui.on(picker->square_pane, dori_ui::event::kWidthChanged, [picker, shade](Ui& u, NodeId) {
    const double width = width_of(u, picker->square_pane);
    u.set_pref_width(picker->square, width);
    u.set_pref_width(shade, width);
  });
  // The marker stands where the colour lies in the square as it is laid
  // out, not as it was before the pane's new width reached it.
  ui.on(picker->square, dori_ui::event::kWidthChanged, [picker](Ui& u, NodeId) { sync_visuals(u, *picker); });
  ui.on(picker->square, dori_ui::event::kHeightChanged, [picker, shade](Ui& u, NodeId) {
    u.set_pref_height(shade, height_of(u, picker->square));
    sync_visuals(u, *picker);
  });
  on_pointer(ui, picker->square, [picker](Ui& u, const InputEvent& e) {
    picker->hsv.s = std::clamp(e.x / std::max(width_of(u, picker->square), 1.0), 0.0, 1.0);
    picker->hsv.v = std::clamp(1 - e.y / std::max(height_of(u, picker->square), 1.0), 0.0, 1.0);
    live_update(u, *picker);
  });
  return picker->square_pane;
}

NodeId hue_pane(Ui& ui, const PickerPtr& picker) {
  picker->bar = ui.region();
  ui.set_min_height(picker->bar, 12);
  ui.set_pref_height(picker->bar, 12);
  ui.set_style(picker->bar, "-fx-background-radius: 6; -fx-cursor: hand; -fx-background-color: linear-gradient(to "
                            "right, #ff0000, #ffff00, #00ff00, #00ffff, #0000ff, #ff00ff, #ff0000);");
  picker->knob = ui.region();
  ui.set_pref_size(picker->knob, 6, 18);
  ui.set_style(picker->knob, "-fx-background-color: white; -fx-background-radius: 3; -fx-effect: dropshadow(gaussian, "
                             "rgba(0,0,0,0.6), 4, 0, 0, 1);");
  mouse_transparent(ui, picker->knob);
  ui.set_managed(picker->knob, false);
  ui.resize(picker->knob, 6, 18);
  const NodeId holder = pane(ui, {picker->bar, picker->knob});
  ui.on(holder, dori_ui::event::kWidthChanged,
        [picker, holder](Ui& u, NodeId) { u.set_pref_width(picker->bar, width_of(u, holder)); });
  ui.on(picker->bar, dori_ui::event::kWidthChanged, [picker](Ui& u, NodeId) { sync_visuals(u, *picker); });
  on_pointer(ui, picker->bar, [picker](Ui& u, const InputEvent& e) {
    picker->hsv.h = std::clamp(e.x / std::max(width_of(u, picker->bar), 1.0), 0.0, 0.999);
    if (picker->hsv.s < 0.05) picker->hsv.s = 1;
    if (picker->hsv.v < 0.05) picker->hsv.v = 1;
    live_update(u, *picker);
  });
  return holder;
}

NodeId palette_row(Ui& ui, const PickerPtr& picker) {
  std::vector<NodeId> dots;
  for (const std::uint32_t rgb : palette()) {
    const NodeId dot = ui.circle(10);
    fill(ui, dot, rgb);
    stroke(ui, dot, 0.12, 1);
    ui.set_style(dot, "-fx-cursor: hand;");
    on_click(ui, dot, [picker, rgb](Ui& u, const InputEvent&) {
      picker->hsv = to_hsv(rgb);
      live_update(u, *picker);
    });
    dots.push_back(dot);
  }
  return ui.flow_pane(dots, 8, 8);
}

}  // namespace

std::string colours_hint(Effect effect) {
  if (effect == Effect::Rainbow || effect == Effect::Chroma) {
    return std::string(effect_title(effect)) + " makes its own colours - these are used by the other effects.";
  }
  return "Click a colour to edit it, right-click to remove it.";
}

Hsv to_hsv(std::uint32_t rgb) {
  const dori_color_picker::Hsb hsb = dori_color_picker::to_hsb(rgb);
  return {hsb.hue / 360, hsb.saturation, hsb.brightness};
}

std::uint32_t to_rgb(const Hsv& hsv) {
  return dori_color_picker::rgb_of(dori_color_picker::from_hsb({hsv.h * 360, hsv.s, hsv.v}));
}

std::string hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

const std::array<std::uint32_t, 18>& palette() {
  static constexpr std::array<std::uint32_t, 18> kPalette = {
      0xff2d3c, 0xff7a00, 0xffc93c, 0xfff06b, 0x7cff00, 0x3ddc97, 0x00e5ff, 0x2dd4bf, 0x5aa9ff,
      0x3b4cff, 0x7b2ff7, 0xb46cff, 0xff4fd8, 0xffb7c5, 0xffffff, 0xa9a9b3, 0x55555f, 0x111111};
  return kPalette;
}

std::uint32_t toward_white(std::uint32_t rgb) {
  std::uint32_t out = 0;
  for (const int shift : {16, 8, 0}) {
    const double c = (rgb >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::floor(c * 0.5 + 127.5 + 0.5)) << shift;
  }
  return out;
}

NodeId colors(Ui& ui, const Refresh& refresh) {
  const NameStyle style = current();
  const std::size_t last = style.colors.empty() ? 0 : style.colors.size() - 1;
  set_selected_color(std::min(selected_color(), last));

  auto picker = std::make_shared<Picker>();
  picker->index = selected_color();
  picker->hsv = to_hsv(color_at(style, picker->index));

  const NodeId swatches = swatch_row(ui, style, picker, refresh);
  const NodeId square = square_pane(ui, picker);
  const NodeId hue = hue_pane(ui, picker);
  const NodeId dots = palette_row(ui, picker);
  const NodeId note = widgets::text_label(ui, "t-muted", colours_hint(style.effect), true);
  ui.post_task(
      [picker](Ui& u) {
        if (u.live(picker->square_pane)) sync_visuals(u, *picker);
      },
      "name-style colours");
  return ui.vbox({swatches, square, hue, dots, note}, 12);
}

}  // namespace dori_launcher::screens::locker::name_style_editor
