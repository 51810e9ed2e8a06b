#pragma once
// The text a colour picker shows for a colour: a name for the common
// colours, else the hexadecimal code.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dori/ui/color.hpp"

namespace dori_ui::pickers {

struct NamedColor {
  std::string_view name;
  std::uint32_t rgba;  // 0xRRGGBBAA
};

inline constexpr std::array<NamedColor, 30> NAMED_COLORS = {{
    {"Transparent", 0x00000000}, {"Black", 0x000000FF},        {"Blue", 0x0000FFFF},
    {"Cyan", 0x00FFFFFF},        {"Dark Blue", 0x00008BFF},    {"Dark Cyan", 0x008B8BFF},
    {"Dark Gray", 0xA9A9A9FF},   {"Dark Green", 0x006400FF},   {"Dark Magenta", 0x8B008BFF},
    {"Teal", 0x008080FF},        {"Dark Red", 0x8B0000FF},     {"Gray", 0x808080FF},
    {"Green", 0x008000FF},       {"Light Blue", 0xADD8E6FF},   {"Light Cyan", 0xE0FFFFFF},
    {"Light Gray", 0xD3D3D3FF},  {"Light Green", 0x90EE90FF},  {"Light Yellow", 0xFFFFE0FF},
    {"Lime", 0x00FF00FF},        {"White", 0xFFFFFFFF},        {"Magenta", 0xFF00FFFF},
    {"Maroon", 0x800000FF},      {"Medium Blue", 0x0000CDFF},  {"Navy", 0x000080FF},
    {"Olive", 0x808000FF},       {"Orange", 0xFFA500FF},       {"Pink", 0xFFC0CBFF},
    {"Purple", 0x800080FF},      {"Red", 0xFF0000FF},          {"Yellow", 0xFFFF00FF},
}};

// A channel of 0 to 1 as 0 to 255, rounded half up (NaN counts as 0).
std::uint8_t channel_byte(double value);

// The name of NAMED_COLORS whose four bytes equal the colour's, else
// "#rrggbb" in lower case without the alpha.
std::string color_name(const color::Color& color);

}  // namespace dori_ui::pickers
