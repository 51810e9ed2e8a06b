// The calendar's colour derivation in hue, saturation and brightness, and
// colours written as style text.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "dori/launcher/screens/advent/calendar.hpp"

namespace dori_launcher::screens::advent {

namespace {

// Derives variants of a colour by scaling its saturation, brightness and opacity, and writes
// colours as #RRGGBB text. Both paths first round a channel to one of 256 levels: 0.5 gives
// floor(127.5 + 0.5) = 128. derive_color turns that level back into a fraction before it converts,
// while hex_rgb splits it into two digits.
double to_byte_fraction(double v) { return std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0) / 255; }

}  // namespace

dori_ui::color::Color derive_color(const dori_ui::color::Color& colour, double saturation, double brightness,
                                   double opacity) {
  const double r = to_byte_fraction(colour.red);
  const double g = to_byte_fraction(colour.green);
  const double b = to_byte_fraction(colour.blue);
  const dori_ui::color::Hsb hsb = dori_ui::color::rgb_to_hsb(r, g, b);
  // A factor of 1 keeps the value; a product above 1 stops at 1.
  const double s = std::clamp(hsb.saturation * saturation, 0.0, 1.0);
  const double v = std::min(hsb.brightness * brightness, 1.0);
  const double a = std::clamp(colour.alpha * opacity, 0.0, 1.0);
  return dori_ui::color::hsb_to_rgb(hsb.hue, s, v, a);
}

// Alpha is not written: half transparent white still gives #FFFFFF.
std::string hex_rgb(const dori_ui::color::Color& colour) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string out = "#";
  for (const double v : {colour.red, colour.green, colour.blue}) {
    const auto byte = static_cast<unsigned>(std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0));
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
  return out;
}

}  // namespace dori_launcher::screens::advent
