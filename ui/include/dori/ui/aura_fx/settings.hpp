#pragma once
// The look settings of an animated effect. Kill effects use only the
// colour choice: 0 the kind's palette, 1 to 9 the named colours, 10 the
// cycling hue, bit 24 set a custom 0xRRGGBB in the low 24 bits.

#include <cstdint>
#include <string>

namespace dori_core::data::auras {
struct AuraLook;
}

namespace dori_ui::aura_fx {

inline constexpr std::int32_t kCustomColour = 0x1000000;
inline constexpr std::int32_t kCyclingHue = 10;

struct Settings {
  float size = 1.0f;
  float speed = 1.0f;
  float density = 1.0f;
  std::int32_t color = 0;
};

// "Settings { size: 1.0, speed: 1.0, density: 1.0, color: 0 }": each float
// in the shortest decimal that reads back as it (always with a fraction),
// the colour as a signed number. Equal for equal settings only.
std::string to_text(const Settings& s);

// The look's values; a colour choice with no colouring (11 and above
// without the custom bit, as a hand-edited look can hold) becomes the
// kind's palette, 0.
Settings settings_of(const dori_core::data::auras::AuraLook& look);

}  // namespace dori_ui::aura_fx
