#include "dori/ui/aura_fx/settings.hpp"

#include <charconv>
#include <cmath>

#include "dori/core/data/auras.hpp"

namespace dori_ui::aura_fx {

namespace {

// The shortest text that reads back as the same float, always with a
// fractional part ("1.0", "0.25"); "NaN", "inf" and "-inf" as they are.
std::string float_text(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
  std::string out(text, end);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

}  // namespace

std::string to_text(const Settings& s) {
  return "Settings { size: " + float_text(s.size) + ", speed: " + float_text(s.speed) +
         ", density: " + float_text(s.density) + ", color: " + std::to_string(s.color) +
         " }";
}

Settings settings_of(const dori_core::data::auras::AuraLook& look) {
  return Settings{look.size, look.speed, look.density, dori_core::data::auras::normalized_color(look.color)};
}

}  // namespace dori_ui::aura_fx
