#pragma once
// The toolkit's colours as style sheets and data files write them:
// hexadecimal forms, named colours, rgb()/rgba(), hsb()/hsba(), derive(),
// ladder() and looked-up names whose value is found elsewhere.

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace dori_ui::color {

// Red, green, blue and alpha on the scale 0 to 1. The parser never clamps
// the three colour channels; painting limits them.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  // A colour stored in settings and data files: "0x" hexadecimal, any
  // style-sheet colour, or bare hexadecimal digits; opaque black otherwise.
  static Color parse(std::string_view text);

  friend bool operator==(const Color&, const Color&) = default;
};

// The text a looked-up name stands for, or nothing. The text must stay
// valid while the parse that asked for it runs.
using Lookup = std::function<std::optional<std::string_view>(std::string_view name)>;

// Nested expressions deeper than this are not read, which also ends cycles
// of looked-up names ("-a" standing for "-b" standing for "-a").
inline constexpr unsigned kMaxDepth = 16;

// Reads a colour; `depth` is 0 for a top-level call. The text is used as
// given (callers trim it). Nothing when it is not a colour.
std::optional<Color> parse_color(std::string_view text, const Lookup& lookup, unsigned depth = 0);

// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa".
std::optional<Color> parse_hex(std::string_view text);

// One of the 37 named colours; the name must be in lower case.
std::optional<Color> named_color(std::string_view lower_case_name);

Color hsb_to_rgb(double hue_degrees, double saturation, double brightness, double alpha);

// Hue in degrees (0 to below 360), saturation and brightness (the largest
// component; saturation 0 when it is 0) of red, green and blue in 0..1.
struct Hsb {
  double hue = 0;
  double saturation = 0;
  double brightness = 0;
};
Hsb rgb_to_hsb(double red, double green, double blue);

// A brighter (amount > 0) or darker (amount < 0) shade.
Color derive(const Color& color, double amount);

struct LadderStop {
  Color color;
  double offset = 0;
};

// The stop colour chosen (and blended) by the brightness of `color`;
// nothing for an empty list.
std::optional<Color> ladder(const Color& color, std::span<const LadderStop> stops);

}  // namespace dori_ui::color
