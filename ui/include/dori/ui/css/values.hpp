#pragma once
// The value types of the style engine: insets, positions, the one-byte
// style enumerations, paints, shadows and other effects, and font specs.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dori/ui/color.hpp"
#include "dori/ui/image.hpp"

namespace dori_ui::css {

// Top, right, bottom, left, in pixels.
struct Insets {
  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;

  friend bool operator==(const Insets&, const Insets&) = default;
};

// Alignments in rows, then the baseline ones. A node keeps an unset one as
// the byte kUnset.
enum class Pos : std::uint8_t {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  CenterLeft = 3,
  Center = 4,
  CenterRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
  BaselineLeft = 9,
  BaselineCenter = 10,
  BaselineRight = 11,
};

inline constexpr std::uint8_t kUnset = 255;

// Grow priority of a child in a box or grid track.
enum class Priority : std::uint8_t { Never = 0, Sometimes = 1, Always = 2 };

enum class Cursor : std::uint8_t {
  Default = 0,
  Hand = 1,
  Text = 2,
  OpenHand = 3,
  ClosedHand = 4,
  Move = 5,
  Crosshair = 6,
  Wait = 7,
  None = 8,
  HResize = 9,
  VResize = 10,
  NResize = 11,
  SResize = 12,
  EResize = 13,
  WResize = 14,
  NeResize = 15,
  NwResize = 16,
  SeResize = 17,
  SwResize = 18,
};

enum class ContentDisplay : std::uint8_t {
  Left = 0,
  Right = 1,
  Top = 2,
  Bottom = 3,
  Center = 4,
  GraphicOnly = 5,
  TextOnly = 6,
};

enum class TextAlignment : std::uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
enum class StrokeLineCap : std::uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class StrokeLineJoin : std::uint8_t { Miter = 0, Round = 1, Bevel = 2 };
enum class ScrollBarPolicy : std::uint8_t { AsNeeded = 0, Always = 1, Never = 2 };

struct Stop {
  color::Color color;
  double offset = 0;  // a fraction of the gradient line; neither clamped nor sorted

  friend bool operator==(const Stop&, const Stop&) = default;
};

struct LinearGradient {
  std::vector<Stop> stops;
  double start_x = 0;
  double start_y = 0;
  double end_x = 0;
  double end_y = 1;
  bool proportional = true;  // coordinates are fractions of the painted box
  bool reflect = false;
  bool repeat = false;

  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

struct RadialGradient {
  std::vector<Stop> stops;
  double focus_angle = 0;     // degrees
  double focus_distance = 0;  // a fraction of the radius
  double center_x = 0.5;
  double center_y = 0.5;
  double radius = 0.5;
  bool center_proportional = true;
  bool radius_proportional = true;

  friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
};

// Set from code only; no style text makes one.
struct ImagePattern {
  image::Image image;
  double x = 0;
  double y = 0;
  double width = 1;
  double height = 1;
  bool proportional = true;

  friend bool operator==(const ImagePattern&, const ImagePattern&) = default;
};

// A colour, a gradient or an image pattern. The larger records are shared.
using Paint = std::variant<color::Color, std::shared_ptr<const LinearGradient>,
                           std::shared_ptr<const RadialGradient>, std::shared_ptr<const ImagePattern>>;

// Same colour, or the same gradient or pattern values.
bool same_paint(const Paint& a, const Paint& b);

// A drop shadow (inner false) or an inner shadow.
struct Shadow {
  color::Color color;
  double radius = 0;
  double spread = 0;  // the choke of an inner shadow
  double offset_x = 0;
  double offset_y = 0;
  bool inner = false;

  friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct GaussianBlur {
  double radius = 0;

  friend bool operator==(const GaussianBlur&, const GaussianBlur&) = default;
};

struct ColorAdjust {
  double hue = 0;
  double saturation = 0;
  double brightness = 0;
  double contrast = 0;

  friend bool operator==(const ColorAdjust&, const ColorAdjust&) = default;
};

struct Effect;
using EffectPtr = std::shared_ptr<const Effect>;

struct PerspectiveTransform {
  EffectPtr input;  // the effect it wraps, if any
  double upper_left_x = 0, upper_left_y = 0;
  double upper_right_x = 0, upper_right_y = 0;
  double lower_right_x = 0, lower_right_y = 0;
  double lower_left_x = 0, lower_left_y = 0;
};

// A node effect. Style sheets make only shadows; the other kinds are set
// from code. Effects are immutable and shared, so a copy is a clone.
struct Effect {
  std::variant<Shadow, GaussianBlur, ColorAdjust, PerspectiveTransform> value;
};

// The font part of a style: family, size in pixels, weight 1 to 1000,
// italic.
struct Font {
  std::shared_ptr<const std::string> family;
  double size = 13.0;
  std::uint32_t weight = 400;
  bool italic = false;
  double letter_spacing = 0;  // px after every character

  // Weight 400, upright.
  static Font make(std::string_view family, double size);
};

}  // namespace dori_ui::css
