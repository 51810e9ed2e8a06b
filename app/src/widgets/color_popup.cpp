// The colour field's popup: the saturation-brightness area, the hue strip,
// the old and new colours, the hex input and the ready dots.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/paint.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/pickers/color_picker.hpp"
#include "dori/ui/popup.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::dori_color_picker {

namespace {

namespace gfx = dori_canvas::gfx;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

constexpr double kAreaWidth = 216;
constexpr double kAreaHeight = 140;
constexpr double kStripHeight = 12;
constexpr double kEdge = 8; // the popup keeps this far from the window's edges
constexpr double kGap = 6;  // between the field and the popup

constexpr std::array<const char *, 12> kDots = {
    "#D7262D", "#FF7A3D", "#F7C548", "#22C17A", "#2EC4B6", "#4F7DFF",
    "#8B5CF6", "#EC4899", "#FFFFFF", "#BDBDBD", "#6B6B6B", "#000000"};

using Painter = std::function<void(gfx::Canvas &, double, double)>;

Color field_color(const Ui &ui, NodeId field) {
  const auto data = ui.data_of<dori_ui::pickers::ColorPickerState>(field);
  return data ? data->color : Color{1, 1, 1, 1};
}

bool focused(const Ui &ui, NodeId node) {
  const dori_ui::node::Node *n = ui.node(node);
  return n && (n->state & dori_ui::node::kFocused) != 0;
}

std::array<int, 3> channels(const Color &c) {
  const std::uint32_t rgb = rgb_of(c);
  return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
          static_cast<int>(rgb & 0xFF)};
}

// The area picture for a hue: white to the pure hue across, dark downwards.
dori_ui::image::Image area_picture(double hue) {
  const std::array<int, 3> pure = channels(from_hsb({hue, 1, 1}));
  const int w = static_cast<int>(kAreaWidth), h = static_cast<int>(kAreaHeight);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const double v = 1 - y / (kAreaHeight - 1);
    for (int x = 0; x < w; ++x) {
      const double s = x / (kAreaWidth - 1);
      std::uint32_t argb = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const double channel = (pure[c] / 255.0 * s + (1 - s)) * v * 255;
        argb |= static_cast<std::uint32_t>(std::lround(channel))
                << (16 - 8 * c);
      }
      pixels[static_cast<std::size_t>(y) * w + x] = argb;
    }
  }
  return *dori_ui::image::Image::from_argb(w, h, pixels);
}

gfx::Rgba rgba(double r, double g, double b, double a = 1) {
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
          static_cast<float>(a)};
}

gfx::Paint stroke_paint(gfx::Rgba colour, double width) {
  gfx::Paint paint;
  paint.color = colour;
  paint.style = gfx::Paint::Style::Stroke;
  paint.stroke.width = width;
  return paint;
}

gfx::RRect rounded(const gfx::Rect &rect, double radius) {
  return gfx::RRect::make(rect, {gfx::Point{radius, radius},
                                 {radius, radius},
                                 {radius, radius},
                                 {radius, radius}});
}

Painter paint_sv_area(dori_ui::image::Image picture, double saturation,
                      double brightness) {
  return [picture = std::move(picture), saturation,
          brightness](gfx::Canvas &canvas, double, double) {
    if (!picture.frames().empty())
      canvas.draw_image(picture.frames().front().image, 0, 0,
                        gfx::Sampling::Nearest, {});
    const bool dark = brightness > 0.6 && saturation < 0.5;
    const double x = saturation * kAreaWidth,
                 y = (1 - brightness) * kAreaHeight;
    canvas.draw_oval(gfx::Rect::xywh(x - 6, y - 6, 12, 12),
                     stroke_paint(dark ? rgba(0, 0, 0) : rgba(1, 1, 1), 2));
  };
}

Painter paint_hue_strip(double hue) {
  return [hue](gfx::Canvas &canvas, double, double) {
    std::vector<gfx::GradientStop> stops;
    const gfx::Rgba colours[] = {rgba(1, 0, 0), rgba(1, 1, 0), rgba(0, 1, 0),
                                 rgba(0, 1, 1), rgba(0, 0, 1), rgba(1, 0, 1),
                                 rgba(1, 0, 0)};
    for (std::size_t i = 0; i < std::size(colours); ++i)
      stops.push_back({i / 6.0, colours[i]});
    gfx::Paint bar;
    bar.shader = gfx::Shader::linear({0, 0}, {kAreaWidth, 0}, stops,
                                     gfx::TileMode::Clamp);
    canvas.draw_rrect(
        rounded(gfx::Rect::xywh(0, 0, kAreaWidth, kStripHeight), 6), bar);
    const double m =
        std::clamp(hue / 360 * kAreaWidth - 3, 1.0, kAreaWidth - 7);
    canvas.draw_rrect(rounded(gfx::Rect{m, 1, m + 6, 11}, 2),
                      stroke_paint(rgba(1, 1, 1), 2));
  };
}

void set_painter(Ui &ui, NodeId canvas, Painter painter) {
  dori_ui::node::Node *n = ui.node(canvas);
  auto *data = n ? n->kind.get<dori_ui::node::CanvasData>() : nullptr;
  if (!data)
    return;
  data->painter = std::make_shared<const Painter>(std::move(painter));
  data->painter_draws_with_time = false;  // a value drawn; a new one comes with a new painter
  ui.request_paint(canvas);
}

void pick(Ui &ui, const PickerStatePtr &state, const InputEvent &e, bool area) {
  const double sx = std::clamp(e.x / kAreaWidth, 0.0, 1.0);
  if (area) {
    state->hsb.saturation = sx;
    state->hsb.brightness = 1 - std::clamp(e.y / kAreaHeight, 0.0, 1.0);
  } else {
    state->hsb.hue = sx * 360;
  }
  refresh(ui, state, true);
}

void on_click(Ui &ui, NodeId node, std::function<void(Ui &)> action) {
  ui.add_event_handler(node, EventType::Clicked,
                       [action = std::move(action)](Ui &u, InputEvent &e) {
                         if (e.button != dori_ui::event::MouseButton::Primary)
                           return;
                         action(u);
                         e.consumed = true;
                       });
}

void set_cursor(Ui &ui, NodeId node, dori_ui::css::Cursor cursor) {
  if (dori_ui::node::Node *n = ui.node(node))
    n->style.edit().cursor = cursor;
}

NodeId picking_canvas(Ui &ui, const PickerStatePtr &state, double height,
                      bool area) {
  const NodeId canvas = ui.canvas(kAreaWidth, height).node;
  set_cursor(ui, canvas, area ? dori_ui::css::Cursor::Crosshair : dori_ui::css::Cursor::Hand);
  for (const EventType type : {EventType::Pressed, EventType::Dragged}) {
    ui.add_event_handler(canvas, type, [state, area](Ui &u, InputEvent &e) {
      if (e.button != dori_ui::event::MouseButton::Primary &&
          e.type == EventType::Pressed)
        return;
      pick(u, state, e, area);
      e.consumed = true;
    });
  }
  ui.add_event_handler(canvas, EventType::Released,
                       [state](Ui &u, InputEvent &e) {
                         apply(u, state);
                         e.consumed = true;
                       });
  return canvas;
}

NodeId swatch_region(Ui &ui, double size) {
  const NodeId region = ui.region();
  ui.set_pref_size(region, size, size);
  return region;
}

PopupNodes build_popup(Ui &ui, const PickerStatePtr &state,
                       std::size_t window) {
  PopupNodes nodes;
  nodes.area = picking_canvas(ui, state, kAreaHeight, true);
  nodes.hue_strip = picking_canvas(ui, state, kStripHeight, false);
  nodes.old_swatch = swatch_region(ui, 26);
  nodes.new_swatch = swatch_region(ui, 26);
  on_click(ui, nodes.old_swatch, [state](Ui &u) {
    set_from_color(u, state, state->old_color);
    apply(u, state);
  });
  const NodeId pair = ui.hbox({nodes.old_swatch, nodes.new_swatch}, 0);
  ui.set_style(pair, "-fx-background-radius: 7; -fx-border-radius: 7; "
                     "-fx-border-color: rgba(255,255,255,0.16);");

  nodes.hex_input = ui.text_field("", false, "text-field", "TextField");
  if (auto *input =
          ui.node(nodes.hex_input)->kind.get<dori_ui::node::TextInputData>())
    input->columns = 7;
  ui.set_style(
      nodes.hex_input,
      "-fx-background-color: #0C0A0A; -fx-text-fill: #F4EFEE; "
      "-fx-background-radius: 7; "
      "-fx-border-radius: 7; -fx-border-color: rgba(255,255,255,0.14); "
      "-fx-font-family: 'JetBrains Mono', monospace; -fx-font-size: 12px; "
      "-fx-padding: 5 8;");
  ui.add_event_handler(nodes.hex_input, EventType::Action,
                       [state](Ui &u, InputEvent &) { commit_hex(u, state); });
  ui.on(nodes.hex_input, dori_ui::event::kFocusChanged,
        [state](Ui &u, NodeId input) {
          if (!focused(u, input))
            commit_hex(u, state);
        });
  const NodeId hex_label =
      ui.label(dori_ui::node::kLabel, "Label", {"label"}, "HEX");
  ui.set_style(hex_label, "-fx-text-fill: rgba(244,239,238,0.55); "
                          "-fx-font-size: 11px; -fx-font-weight: bold;");
  const NodeId hex_row = ui.hbox({pair, hex_label, nodes.hex_input}, 8);
  ui.set_alignment(hex_row, dori_ui::css::Pos::CenterLeft);

  std::vector<NodeId> dots;
  for (const char *text : kDots) {
    const Color colour = Color::parse(text);
    const NodeId dot = swatch_region(ui, 13);
    ui.set_style(dot, swatch_style(colour) +
                          " -fx-background-radius: 99; -fx-border-radius: 99; "
                          "-fx-border-color: rgba(255,255,255,0.18);");
    set_cursor(ui, dot, dori_ui::css::Cursor::Hand);
    on_click(ui, dot, [state, colour](Ui &u) {
      set_from_color(u, state, colour);
      apply(u, state);
    });
    dots.push_back(dot);
  }
  // Twelve 13 px dots 5 apart (211 px) fill one line of the area's width.
  const NodeId dot_flow = ui.flow_pane(dots, 5, 6);
  if (auto *flow = ui.node(dot_flow)->kind.get<dori_ui::node::FlowPaneData>())
    flow->pref_wrap_length = kAreaWidth;

  nodes.root = ui.vbox({nodes.area, nodes.hue_strip, hex_row, dot_flow}, 10);
  ui.set_padding(nodes.root, {12, 12, 12, 12});
  ui.add_class(nodes.root, "root");
  // A popup is its own layer: the theme's colour variables come with the
  // window root's inline style.
  std::string style;
  if (const dori_ui::node::Node *root = ui.node(ui.windows()[window].root);
      root && root->inline_style) {
    style = *root->inline_style + " ";
  }
  ui.set_style(
      nodes.root,
      style +
          "-fx-background-color: #141011; -fx-background-radius: 12; "
          "-fx-border-radius: 12; "
          "-fx-border-color: rgba(255,255,255,0.12); "
          "-fx-effect: dropshadow(gaussian, rgba(0,0,0,0.55), 24, 0.2, 0, 8);");
  return nodes;
}

} // namespace

void open_popup(const PickerStatePtr &state, Ui &ui) {
  const std::optional<std::size_t> window = ui.window_of(state->field);
  if (!window)
    return;
  if (!state->nodes || !ui.live(state->nodes->root))
    state->nodes = build_popup(ui, state, *window);
  state->old_color = field_color(ui, state->field);
  state->hsb = to_hsb(rgb_of(state->old_color));
  ui.set_style(state->nodes->old_swatch, swatch_style(state->old_color));
  refresh(ui, state, false);

  dori_ui::popup::PopupOptions options;
  options.close_on_outside_press = true;
  options.close_on_escape = true;
  const NodeId root = state->nodes->root;
  const dori_ui::ui::Bounds b = ui.bounds_in_window(state->field);
  state->popup =
      ui.show_popup(*window, root, options, b.x, b.y + b.height + kGap);
  // Placed once its size is known: inside the window, above the field when
  // there is no room below.
  ui.layout();
  const dori_ui::ui::Bounds size = ui.bounds_in_window(root);
  const double w = ui.windows()[*window].width,
               h = ui.windows()[*window].height;
  const double left = std::max(kEdge, std::min(b.x, w - size.width - kEdge));
  double top = b.y + b.height + kGap;
  if (top + size.height > h)
    top = b.y - size.height - kGap;
  ui.move_popup(*state->popup, left, std::max(kEdge, top));
  if (dori_ui::popup::Popup *shown = ui.find_popup(*state->popup)) {
    // Closed, the nodes go; the next opening builds them again.
    shown->on_close =
        std::make_shared<const std::function<void(Ui &)>>([root](Ui &u) {
          u.destroy_popup_content_later(
              root, "dori_launcher::screens::dori_color_picker::open_popup");
        });
  }
}

void refresh(Ui &ui, const PickerStatePtr &state, bool live) {
  if (!state->nodes)
    return;
  const PopupNodes &nodes = *state->nodes;
  const Hsb hsb = state->hsb;
  if (!state->image_cache || state->image_cache->first != hsb.hue) {
    state->image_cache.emplace(hsb.hue, area_picture(hsb.hue));
  }
  set_painter(ui, nodes.area,
              paint_sv_area(state->image_cache->second, hsb.saturation,
                            hsb.brightness));
  set_painter(ui, nodes.hue_strip, paint_hue_strip(hsb.hue));
  const Color colour = from_hsb(hsb);
  ui.set_style(nodes.new_swatch, swatch_style(colour));
  // What the player is typing is never overwritten.
  if (!focused(ui, nodes.hex_input))
    ui.set_text(nodes.hex_input, hex_text(colour));
  if (live)
    dori_ui::color_picker::set_color(ui, state->field, colour);
}

void apply(Ui &ui, const PickerStatePtr &state) {
  const Color colour = from_hsb(state->hsb);
  dori_ui::color_picker::set_color(ui, state->field, colour);
  // A copy: a listener may add listeners.
  const auto listeners = state->listeners;
  for (const auto &listener : listeners)
    (*listener)(ui, colour);
}

void set_from_color(Ui &ui, const PickerStatePtr &state, const Color &color) {
  state->hsb = to_hsb(rgb_of(color));
  refresh(ui, state, true);
}

void commit_hex(Ui &ui, const PickerStatePtr &state) {
  if (!state->nodes)
    return;
  std::string text(dori::unicode_space::trim(ui.text(state->nodes->hex_input)));
  if (!text.starts_with('#'))
    text.insert(0, "#");
  const bool accepted =
      text.size() == 7 &&
      std::all_of(text.begin() + 1, text.end(),
                  [](unsigned char c) { return std::isxdigit(c) != 0; });
  if (!accepted) {
    ui.set_text(state->nodes->hex_input, hex_text(from_hsb(state->hsb)));
    return;
  }
  const Color parsed = Color::parse(text);
  const Color now = field_color(ui, state->field);
  if (rgb_of(parsed) == rgb_of(now) && std::lround(now.alpha * 255) == 255)
    return;
  set_from_color(ui, state, parsed);
  apply(ui, state);
}

} // namespace dori_launcher::screens::dori_color_picker
