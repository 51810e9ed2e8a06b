/*
 * Provides the colour helpers and the small drawing kit used by the preview painters. Each Sketch
 * shape is created, styled, positioned and then appended to one pane, so the order of calls is the
 * stacking order. Colours are passed by value, so a helper that changes the alpha leaves the
 * caller's colour as it was.
 */
#include "dori/launcher/screens/customize/preview_sketch.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/customize/preview.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/text/layout.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

using dori_ui::node::NodeId;

Color hex(std::string_view text) { return Color::parse(text); }

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

// Replaces the alpha, where times scales it: for a colour at 0.5, at(c, 0.5) stays at 0.5 and
// times(c, 0.5) gives 0.25.
Color at(Color colour, double opacity) {
  colour.alpha = clamp01(opacity);
  return colour;
}

Color times(Color colour, double k) {
  colour.alpha = clamp01(colour.alpha * k);
  return colour;
}

// The top eight bits are ignored; the opacity comes from the second argument alone.
Color argb_color(std::uint32_t argb, double opacity) {
  return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, clamp01(opacity)};
}

// True for a bright colour with little tint, on which white text would be hard to read. #E0262E
// passes a light of 0.85 with 224 / 255 = 0.88, but its spread of 186 / 224 = 0.83 fails a limit
// of 0.2. For a light of 0 or more, testing it first keeps black from dividing by zero.
bool light_grey(const Color& colour, double light, double spread) {
  const auto byte = [](double c) { return std::clamp(std::floor(c * 255 + 0.5), 0.0, 255.0) / 255; };
  const double r = byte(colour.red);
  const double g = byte(colour.green);
  const double b = byte(colour.blue);
  const double hi = std::max({r, g, b});
  const double lo = std::min({r, g, b});
  return hi > light && (hi - lo) / hi < spread;
}

dori_ui::css::Paint vertical(Color top, Color bottom) {
  return std::make_shared<const dori_ui::css::LinearGradient>(
      dori_ui::css::LinearGradient{.stops = {{top, 0}, {bottom, 1}}});
}

NodeId Sketch::add(NodeId node) {
  ui_.insert_child(pane_, dori_ui::ui::Ui::kEnd, node);
  return node;
}

// The corner is used as both arc width and arc height. Without a fill or a stroke that part is
// cleared explicitly.
NodeId Sketch::rect(double x, double y, double width, double height, double corner,
                    std::optional<dori_ui::css::Paint> fill, std::optional<Color> stroke) {
  const NodeId shape = ui_.rectangle(width, height);
  ui_.set_arc_size(shape, corner, corner);
  ui_.set_fill(shape, std::move(fill));
  if (stroke) {
    ui_.set_stroke(shape, *stroke);
    ui_.node(shape)->style.edit().stroke_width = 0.8;
  } else {
    ui_.set_stroke(shape, std::nullopt);
  }
  ui_.set_layout_position(shape, x, y);
  return add(shape);
}

NodeId Sketch::circle(double center_x, double center_y, double radius, Color fill) {
  const NodeId shape = ui_.circle(radius);
  ui_.set_fill(shape, fill);
  ui_.set_layout_position(shape, center_x, center_y);
  return add(shape);
}

NodeId Sketch::text(std::string_view words, const dori_ui::css::Font& font, Color colour, double x, double y) {
  return add(text_at(ui_, words, font, colour, x, y));
}

// Words wider than the span stick out equally on both sides. In a span of 46 from 324.5, words 30
// wide start at 332.5.
NodeId Sketch::centred(std::string_view words, const dori_ui::css::Font& font, Color colour, double x, double span,
                       double y) {
  return text(words, font, colour, x + (span - width(words, font)) / 2, y);
}

// Lays the words out just to measure them; no node is made, so callers can place text by its right
// edge.
double Sketch::width(std::string_view words, const dori_ui::css::Font& font) {
  return dori_ui::text::layout_text(font, words, true, 0, 0)->width;
}

void Sketch::darken(double opacity) { rect(0, 0, kPreviewWidth, kPreviewHeight, 0, at(kBlack, opacity)); }

// The image is requested at the asked size and shown at the other; asking for more than is shown
// keeps detail.
NodeId Sketch::logo(double asked, double size, double x, double y) {
  const NodeId view = ui_.image_view(res::image("logo.png", asked, asked));
  ui_.set_fit_width(view, size);
  ui_.set_fit_height(view, size);
  ui_.set_smooth(view, true);
  ui_.set_layout_position(view, x, y);
  return add(view);
}

}  // namespace dori_launcher::screens::customize
