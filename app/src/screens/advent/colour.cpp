// The calendar's colour derivation in hue, saturation and brightness.

#include <algorithm>
#include <cmath>

#include "dori/launcher/screens/advent/calendar.hpp"

namespace dori_launcher::screens::advent {

namespace {

double to_byte_fraction(double v) { return std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0) / 255; }

}  // namespace

dori_ui::color::Color derive_color(const dori_ui::color::Color& colour, double saturation, double brightness,
                                   double opacity) {
  const double r = to_byte_fraction(colour.red);
  const double g = to_byte_fraction(colour.green);
  const double b = to_byte_fraction(colour.blue);
  const dori_ui::color::Hsb hsb = dori_ui::color::rgb_to_hsb(r, g, b);
  const double s = std::clamp(hsb.saturation * saturation, 0.0, 1.0);
  const double v = std::min(hsb.brightness * brightness, 1.0);
  const double a = std::clamp(colour.alpha * opacity, 0.0, 1.0);
  return dori_ui::color::hsb_to_rgb(hsb.hue, s, v, a);
}

}  // namespace dori_launcher::screens::advent
