/*
 * Names a colour by rounding its channels to bytes, packing them as RGBA and searching the named
 * colours, with "#rrggbb" as the fallback.
 */
#include "dori/ui/pickers/color_name.hpp"

#include <cmath>

namespace dori_ui::pickers {

std::uint8_t channel_byte(double value) {
  const double scaled = std::floor(value * 255 + 0.5);
  // The negated test also sends NaN to 0. A value of 0.5 scales to 128.
  if (!(scaled > 0)) return 0;
  return scaled >= 255 ? 255 : static_cast<std::uint8_t>(scaled);
}

std::string color_name(const color::Color& color) {
  const std::uint8_t r = channel_byte(color.red);
  const std::uint8_t g = channel_byte(color.green);
  const std::uint8_t b = channel_byte(color.blue);
  const std::uint32_t rgba = (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) |
                             channel_byte(color.alpha);
  for (const NamedColor& named : NAMED_COLORS) {
    if (named.rgba == rgba) return std::string(named.name);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  // Alpha takes part in the lookup above but is left out of the hex form.
  for (std::uint8_t byte : {r, g, b}) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
  return out;
}

}  // namespace dori_ui::pickers
