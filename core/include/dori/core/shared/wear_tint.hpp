#pragma once
// The colour a player picks for a wearable, stored per item as one number
// (0 none, 1 to 360 a hue, 0x01RRGGBB a colour), as a tint colour; and the
// recolouring of a wearable's texture through its mask, which keeps the
// texture's light and dark around the tint, highlights drifting to white.

#include <cstdint>
#include <optional>
#include <span>

namespace dori_core::shared::wear_tint {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Whether the value recolours a wearable: a hue 1 to 360 or a colour
// 0x01000000 to 0x01FFFFFF.
bool is_valid(std::uint32_t value);
// The colour of a hue angle in degrees at saturation 0.85 and value 1.
Rgb hue_color(float degrees);
// The tint of a valid value (a hue value v is the angle v - 1, 359 at
// most); none for any other.
std::optional<Rgb> color_of(std::uint32_t value);

// A picture of 0xAARRGGBB words (straight alpha), row by row.
struct Pixels {
  std::span<const std::uint32_t> argb;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Recolours the texture in place by the valid value, each pixel as far as
// the red of the mask pixel over it (the mask stretched over the texture)
// says; a pixel the mask holds no data for weighs 0. Alpha never changes;
// an invalid value changes nothing.
void tint(std::span<std::uint32_t> texture, std::uint32_t width, std::uint32_t height, Pixels mask,
          std::uint32_t value);

}  // namespace dori_core::shared::wear_tint
