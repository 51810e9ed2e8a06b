/*
 * Reads colours from hex text and derives new ones by scaling saturation, brightness and opacity.
 * Both routes calculate in double and finish through unit, so a channel leaves here as a float
 * from 0 to 1 and a NaN becomes 0. Deriving goes from red, green and blue to hue, saturation and
 * brightness, scales those, then converts back by hue sector.
 */
#include "dori/canvas/color.hpp"

#include <algorithm>
#include <cmath>

namespace dori_canvas::color {

namespace {

double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
float unit(double v) { return static_cast<float>(clamp01(v)); }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two bytes at `at`: two hex digits, or a sign and one digit; else 0.
int channel(std::string_view s, std::size_t at) {
  const int hi = hex_digit(s[at]);
  const int lo = hex_digit(s[at + 1]);
  if (lo < 0) return 0;
  if (hi >= 0) return hi * 16 + lo;
  if (s[at] == '+') return lo;
  if (s[at] == '-') return -lo;
  return 0;
}

}  // namespace

Color Color::web(std::string_view text, double opacity) {
  // Every leading '#' is skipped, and text made only of '#' becomes empty, which gives black at
  // the caller's opacity.
  const std::size_t start = text.find_first_not_of('#');
  const std::string_view s = start == std::string_view::npos ? std::string_view{} : text.substr(start);
  const std::size_t n = s.size();
  // A pair cut short by the end of the text counts as 0, so "ff8" gives red 1 and green 0.
  auto at = [&](std::size_t p) { return n >= p + 2 ? channel(s, p) / 255.0 : 0.0; };
  // Digits seven and eight scale the argument instead of replacing it: "ff000080" with opacity 0.5
  // gives 0.5 * 128 / 255, about 0.25.
  const double alpha = n >= 8 ? opacity * at(6) : opacity;
  return Color{unit(at(0)), unit(at(2)), unit(at(4)), unit(alpha)};
}

Color Color::derive_color(double saturation_factor, double brightness_factor, double opacity_factor) const {
  const double r = red, g = green, b = blue;
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  double v = max;
  const double s = max != 0.0 ? (max - min) / max : 0.0;
  double h = 0.0;
  if (s != 0.0) {
    const double rc = (max - r) / (max - min);
    const double gc = (max - g) / (max - min);
    const double bc = (max - b) / (max - min);
    // For (1, 0.5, 0), gc is 0.5 and bc is 1, so h is 0.5 here and 1/12 of a turn after the
    // division.
    if (r == max) {
      h = bc - gc;
    } else if (g == max) {
      h = 2.0 + rc - bc;
    } else {
      h = 4.0 + gc - rc;
    }
    h /= 6.0;
    if (h < 0.0) h += 1.0;
  }
  // Scaling black would leave it black, so brightening starts from 0.05: a factor of 2 gives 0.1.
  if (v == 0.0 && brightness_factor > 1.0) v = 0.05;

  const double sat = clamp01(s * saturation_factor);
  const double bri = clamp01(v * brightness_factor);
  const float alpha = unit(static_cast<double>(opacity) * opacity_factor);

  double degrees = h * 360.0;
  for (int i = 0; i < 2; ++i) degrees = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
  const double turn = degrees / 360.0;
  const double h6 = (turn - std::floor(turn)) * 6.0;

  if (sat == 0.0) return Color{unit(bri), unit(bri), unit(bri), alpha};
  const int sector = std::isnan(h6) ? 0 : static_cast<int>(h6);
  const double f = h6 - std::floor(h6);
  const double p = bri * (1.0 - sat);
  const double q = bri * (1.0 - sat * f);
  const double t = bri * (1.0 - sat * (1.0 - f));
  double rgb[3] = {0.0, 0.0, 0.0};
  switch (sector) {
    case 0: rgb[0] = bri, rgb[1] = t, rgb[2] = p; break;
    case 1: rgb[0] = q, rgb[1] = bri, rgb[2] = p; break;
    case 2: rgb[0] = p, rgb[1] = bri, rgb[2] = t; break;
    case 3: rgb[0] = p, rgb[1] = q, rgb[2] = bri; break;
    case 4: rgb[0] = t, rgb[1] = p, rgb[2] = bri; break;
    case 5: rgb[0] = bri, rgb[1] = p, rgb[2] = q; break;
    default: break;
  }
  return Color{unit(rgb[0]), unit(rgb[1]), unit(rgb[2]), alpha};
}

}  // namespace dori_canvas::color
