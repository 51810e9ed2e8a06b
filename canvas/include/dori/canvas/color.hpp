#pragma once
// Straight-alpha RGBA colours read from hexadecimal texts, with shades
// derived in the hue, saturation and brightness model.

#include <string_view>

namespace dori_canvas::color {

struct Color {
  // Each from 0 to 1; the colour is not multiplied by the opacity.
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float opacity = 1.0f;

  // "#rrggbb" or "#rrggbbaa" (any number of leading '#'); the alpha digits
  // scale `opacity`. Digits that do not parse count as 0; never fails.
  static Color web(std::string_view text, double opacity);

  // The same hue with saturation, brightness and opacity scaled, each
  // clamped to 0..1. Black brightened (factor above 1) starts from 0.05.
  Color derive_color(double saturation_factor, double brightness_factor, double opacity_factor) const;

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace dori_canvas::color
