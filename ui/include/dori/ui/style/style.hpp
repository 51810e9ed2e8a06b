#pragma once
// The computed style of a node: every style property already converted,
// in one immutable record shared by the node and whoever paints it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/ui/css/values.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/text/overrun.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::css {
class DeclaredMap;
}

namespace dori_ui::value {

// The stored numbers of a unit.
enum class Unit : std::uint8_t { Px = 0, Em = 1, Percent = 2 };

struct Dimension {
  double number = 0;
  Unit unit = Unit::Px;

  friend bool operator==(const Dimension&, const Dimension&) = default;
};

}  // namespace dori_ui::value

namespace dori_ui::style {

// Where a stroke lies against the edge it follows.
enum class StrokePlacement : std::uint8_t { Centered = 0, Inside = 1, Outside = 2 };

// Top-left, top-right, bottom-right, bottom-left; pixels or a percentage
// of the box's smaller side (em is turned into pixels when read).
struct CornerRadii {
  std::array<value::Dimension, 4> corners{};

  friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

struct BackgroundLayer {
  css::Paint paint;
  css::Insets insets;
  CornerRadii radii;
};

struct BorderLayer {
  std::array<css::Paint, 4> paints;  // top, right, bottom, left
  css::Insets widths;
  CornerRadii radii;
  css::Insets insets;
  std::vector<double> dashes;  // empty: a solid line
  bool round_cap = false;
  StrokePlacement placement = StrokePlacement::Inside;
};

enum class BoundsType : std::uint8_t { Logical = 0, LogicalVerticalCenter = 1 };

// The resolved style. A restyle builds a new record; a published one never
// changes. Members without a value were not specified anywhere.
struct Style {
  // Font, inherited from the parent link.
  std::shared_ptr<const std::string> font_family;
  double font_size = 13.0;
  std::uint32_t font_weight = 400;
  bool italic = false;
  double letter_spacing = 0;
  // The font fields as one font.
  css::Font font() const { return css::Font{font_family, font_size, font_weight, italic, letter_spacing}; }

  // The declarations that produced this record; descendants read it for
  // "inherit" and for looked-up names.
  std::shared_ptr<const css::DeclaredMap> declared;
  // The names its computing looked up in the ancestors' declarations (for
  // looked-up values and "inherit"), each once: a change of one of them
  // above restyles the node again.
  std::vector<std::string> looked_up;

  css::Insets padding;
  css::Insets label_padding;
  std::vector<BackgroundLayer> backgrounds;
  std::vector<BorderLayer> borders;

  std::optional<css::Paint> text_fill;
  std::optional<css::Paint> fill;
  std::optional<css::Paint> stroke;
  std::optional<css::Paint> highlight_fill;
  std::optional<css::Paint> highlight_text_fill;
  std::optional<css::Paint> prompt_text_fill;

  std::optional<double> opacity;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> pref_width;
  std::optional<double> pref_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> translate_x;
  std::optional<double> translate_y;
  std::optional<double> scale_x;
  std::optional<double> scale_y;
  std::optional<double> rotate;
  std::optional<double> arc_width;
  std::optional<double> arc_height;

  double spacing = 0;
  double hgap = 0;
  double vgap = 0;
  double graphic_text_gap = 0;
  double line_spacing = 0;
  double stroke_width = 0;

  std::shared_ptr<const std::string> shape;  // SVG path of -fx-shape
  bool scale_shape = false;
  bool position_shape = false;

  std::optional<std::vector<double>> dash_array;
  css::StrokeLineCap stroke_line_cap = css::StrokeLineCap::Butt;
  css::StrokeLineJoin stroke_line_join = css::StrokeLineJoin::Miter;
  StrokePlacement stroke_type = StrokePlacement::Centered;

  css::EffectPtr effect;  // none: no effect

  bool wrap_text = false;
  bool underline = false;
  bool strikethrough = false;
  css::TextAlignment text_alignment = css::TextAlignment::Left;
  text::OverrunStyle text_overrun = text::OverrunStyle::Ellipsis;
  css::ContentDisplay content_display = css::ContentDisplay::Left;
  std::optional<css::Pos> alignment;
  BoundsType bounds_type = BoundsType::Logical;
  bool visibility_hidden = false;
  std::optional<css::Cursor> cursor;
  std::optional<css::ScrollBarPolicy> hbar_policy;
  std::optional<css::ScrollBarPolicy> vbar_policy;
  std::optional<bool> fit_to_width;
  std::optional<bool> fit_to_height;

  // The record of a node that was never restyled: font "System" 13 px,
  // weight 400, upright, and every other member empty, zero or off. A
  // restyle applies the property defaults instead (compute_style), which
  // differ for a few members (fill, stroke width, graphic-text gap, line
  // cap, shape flags); both are the toolkit's defined states.
  static const std::shared_ptr<const Style>& initial();
};

// What each value conversion of a restyle sees.
struct ConvertContext {
  const ui::Ui& ui;
  const css::DeclaredMap& declared;      // the node's own declarations
  double font_size = 13.0;               // the node's computed font size
  std::optional<node::NodeId> parent_link;  // parent, else popup owner
};

}  // namespace dori_ui::style

namespace dori_ui::node {
using ComputedStyle = style::Style;
}

namespace dori_ui::css {
using BackgroundFill = style::BackgroundLayer;
using BorderStroke = style::BorderLayer;
}
